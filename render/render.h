/*
 * render.h -- the 3D Preview: the level drawn from a point inside it as
 * the game draws it, in 16.16 fixed point with the game's fine-angle
 * tables, and the counts of the game's fixed renderer tables for a view.
 */
#ifndef ZAL_RENDER_RENDER_H
#define ZAL_RENDER_RENDER_H

#include "zal.h"

/*
 * A camera in the game's units: x, y and the eye height z in 16.16 fixed
 * point; angle a 32-bit binary angle (0 east, 0x40000000 north).  tic is
 * the game time, for animated flats and walls (0 in the editor).
 */
struct ViewCamera {
    int32_t  x, y, z;
    uint32_t angle;
    int      tic;
};

/* What the game renderer's fixed tables hold for one frame. */
struct ViewCounts {
    int visplanes, drawsegs, vissprites, solidsegs;
};

/* The sizes of those tables: a count above one overflows it. */
enum {
    VIEW_MAX_VISPLANES  = 128,
    VIEW_MAX_DRAWSEGS   = 256,
    VIEW_MAX_VISSPRITES = 128,
    VIEW_MAX_SOLIDSEGS  = 32
};

/*
 * Builds what drawing needs from the level in memory and the open WADs
 * (nodes by ZAL's own builder, as a save with a rebuild would make them;
 * textures, flats, sprites, palette, COLORMAP).  false with a message in
 * *why when the level cannot be drawn.  The level is left as it was.
 */
bool PrepareView(const char **why);
/* Releases what PrepareView built. */
void ForgetView(void);
/*
 * Camera where a player standing at map point (x, y) has its eye
 * (ViewEyeAt), facing angle_degrees rounded down to a multiple of 45 as
 * the game does for Things; false outside every Sector.  Needs
 * PrepareView.
 */
bool CameraAt(int x, int y, int angle_degrees, ViewCamera *cam);
/* The floor height (16.16) of the Sector the game finds under (x, y)
   (16.16), through the nodes; needs PrepareView. */
int32_t ViewFloorAt(int32_t x, int32_t y);
/*
 * The floor a player's body at (x, y) stands on and the ceiling it stands
 * under (16.16): the highest floor and the lowest ceiling of the Sector
 * under the point and of the Sectors on both sides of every LineDef with
 * two SideDefs whose line crosses the body, a square 32 units wide around
 * the point (a line touching it only at its edge or a corner does not).
 * Needs PrepareView.
 */
void ViewBodyHeights(int32_t x, int32_t y, int32_t *floor, int32_t *ceiling);
/* The eye of a player standing at (x, y): 41 over the floor its body
   stands on, at most 4 under the ceiling it stands under (16.16). */
int32_t ViewEyeAt(int32_t x, int32_t y);
/*
 * Draws into pixels (palette indices, width x height: 320 x 200 or
 * 640 x 400) and fills counts (counts may be NULL).
 */
void RenderView(const ViewCamera *cam, uint8_t *pixels, int width, int height,
                ViewCounts *counts);
/* Counts only, drawing no pixel; safe to call from several threads at
   once after PrepareView. */
void CountView(const ViewCamera *cam, ViewCounts *counts);
/* The palette index the preview draws a missing texture in. */
int MissingTextureColour(void);

/*
 * The preview screen: opened from the editor at map point (x, y) facing
 * angle_degrees (45-degree steps); runs until Esc or 3 and leaves the
 * camera's last map position in *endx, *endy.  false, having changed
 * nothing, when there is no Sector at the point or the level cannot be
 * drawn (a notice says why).
 */
bool RunPreview(int16_t x, int16_t y, int16_t angle_degrees, int16_t *endx,
                int16_t *endy);
/* The same facing a 32-bit binary angle (0 east, counter-clockwise), as
   the vanilla limits check's views do: a sixteenth of a turn apart. */
bool RunPreviewFacing(int16_t x, int16_t y, uint32_t angle, int16_t *endx,
                      int16_t *endy);

#endif /* ZAL_RENDER_RENDER_H */
