/*
 * textures.h -- pictures, flats, wall textures and the browsers for them.
 */
#ifndef ZAL_TEXTURES_TEXTURES_H
#define ZAL_TEXTURES_TEXTURES_H

#include "zal.h"

/* Draws the 64x64 flat with its top-left at (x1, y1), unclipped; the grey
   cross over the rectangle when the master directory lacks it. */
void DisplayFloorTexture(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                         const char *texname);
/* Draws a picture (patch or sprite) with its column 0, row 0 at (x1, y1),
   clipped to (x2, y2); nothing when a key is waiting, the grey cross when
   it is missing.  A damaged lump draws what it holds. */
void DisplayPic(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                const char *picname);
/* Draws a wall texture (TEXTURE1 first, then TEXTURE2) from its patches
   at (x1, y1), clipped to its own size and to (x2, y2), with its "WxH"
   label left of the preview; stops as soon as a key is waiting. */
void DisplayWallTexture(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                        const char *texname);
/* The flat browser: name entry over the sorted list with a 64x64 preview,
   in 256 colours; name ends holding the choice, empty when cancelled. */
void ChooseFloorTexture(int16_t x0, int16_t y0, const char *prompt,
                        int16_t listsize, char **list, char *name);
/* The wall texture browser, as ChooseFloorTexture with a 256x128 preview. */
void ChooseWallTexture(int16_t x0, int16_t y0, const char *prompt,
                       int16_t listsize, char **list, char *name);
/* The sprite viewer, starting at sname (NULL: the first sprite); returns
   when the user leaves it. */
void ChooseSprite(int16_t x0, int16_t y0, const char *prompt,
                  const char *sname);
/* The byte-wise order of two sprite names (char *), for qsort. */
int  SortSprites(const void *a, const void *b);

#endif /* ZAL_TEXTURES_TEXTURES_H */
