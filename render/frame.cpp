/*
 * frame.cpp -- one frame of the preview, by the game's rules: the nodes
 * walked front to back from the eye, walls clipped into screen columns,
 * floors and ceilings gathered into visplanes and drawn as spans, Things
 * projected, sorted by distance and clipped by the walls in front, all in
 * 16.16 fixed point with 8192 fine angles.  The same walk, drawing
 * nothing, gives the counts of the game's fixed tables.
 */
#include "render/render.h"
#include "render/render_local.h"

#include "memory/memory.h"
#include "objects/objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

/* ------------------------------------------------------------------ */
/* The fine-angle tables                                               */
/* ------------------------------------------------------------------ */

/*
 * Each table holds its function at the middle of each fine step, so that
 * no entry is ever exactly 0 and a wall seen edge-on still divides: sine
 * and tangent in 16.16 cut toward zero, the slope's angle rounded.
 */
static Fixed FineSine[FINE_ANGLES * 5 / 4];
// FineSine runs for five quarters of a turn so that this shifted pointer can be read with a
// full-turn index: the last one, 8191, lands on 8191 + 2048 = 10239, the final entry of 10240.
static const Fixed *FineCosine = FineSine + FINE_ANGLES / 4;
// Covers the half turn from -90 to +90 degrees, so a caller adds ANG90 to a signed angle before
// shifting it down to an index. Entry 2048 lies just above zero, and the entries rise with the
// index.
static Fixed FineTangent[FINE_ANGLES / 2];
// Indexed by a slope from 0 to 1, giving 0 to 45 degrees. The extra entry holds the slope of
// exactly 1, and steeper directions are reached by exchanging the axes first.
static Angle TanToAngle[SLOPE_RANGE + 1];
static std::once_flag TablesMade;

static void MakeFineTables(void)
{
    const double turn = 2.0 * M_PI;
    // With the half step added, entry 0 comes out as 25 (65536 times the sine of half a step) and
    // not 0, which is what lets PointToDist and ScaleFromGlobalAngle divide by values taken from
    // here.
    for (int i = 0; i < FINE_ANGLES * 5 / 4; i++)
        FineSine[i] = (Fixed)std::trunc(
            FRAC_UNIT * std::sin((i + 0.5) * turn / FINE_ANGLES));
    // The steepest entries are about 2607 in whole units. They fit 16.16 as they stand, but a
    // product with a picture's half width would not, which is why MakeViewSize sorts out steep
    // tangents before multiplying.
    for (int i = 0; i < FINE_ANGLES / 2; i++)
        FineTangent[i] = (Fixed)std::trunc(
            FRAC_UNIT * std::tan((i - FINE_ANGLES / 4 + 0.5) * turn
                                 / FINE_ANGLES));
    // A full turn is 2 to the 32nd, so angles add and subtract with natural wrap-around. The last
    // entry, slope 1, becomes 0x20000000, an eighth of a turn.
    for (int i = 0; i <= SLOPE_RANGE; i++)
        TanToAngle[i] = (Angle)std::llround(
            std::atan((double)i / SLOPE_RANGE) / turn * 4294967296.0);
}

/* The slope num / den as an index of TanToAngle: eight bits of den are
   dropped first, so a very short den reads as the steepest slope. */
static inline int SlopeDiv(uint32_t num, uint32_t den)
{
    // This also keeps the division below from meeting zero, since den >> 8 is 0 for a den under
    // 256.
    if (den < 512)
        return SLOPE_RANGE;
    // The quotient is the slope times 2048: for num 0x10000 and den 0x20000 it is 524288 / 512 =
    // 1024, a slope of one half.
    uint32_t ans = (num << 3) / (den >> 8);
    return ans <= SLOPE_RANGE ? (int)ans : SLOPE_RANGE;
}

/* The angle from (vx, vy) to (x, y), by octants, each through TanToAngle. */
static Angle PointToAngle(Fixed vx, Fixed vy, Fixed x, Fixed y)
{
    int32_t dx = Wrap((int64_t)x - vx), dy = Wrap((int64_t)y - vy);
    // A point at the eye has no direction; 0 is returned by convention, and callers get no sign
    // that it happened.
    if (dx == 0 && dy == 0)
        return 0;
    uint32_t ux, uy;
    if (dx >= 0) {
        ux = (uint32_t)dx;
        if (dy >= 0) {
            uy = (uint32_t)dy;
            // The longer of the two sides is used as the divisor in each octant, so the slope
            // stays within 0 to 1, the reach of TanToAngle. Past the diagonal the angle is
            // measured back from, or on from, the nearest axis instead.
            if (ux > uy)
                return TanToAngle[SlopeDiv(uy, ux)];
            return ANG90 - 1 - TanToAngle[SlopeDiv(ux, uy)];
        }
        // Negating in unsigned arithmetic keeps the most negative difference valid; as a signed
        // value it has no positive counterpart.
        uy = (uint32_t)0 - (uint32_t)dy;
        if (ux > uy)
            return (Angle)0 - TanToAngle[SlopeDiv(uy, ux)];
        return ANG270 + TanToAngle[SlopeDiv(ux, uy)];
    }
    ux = (uint32_t)0 - (uint32_t)dx;
    if (dy >= 0) {
        uy = (uint32_t)dy;
        if (ux > uy)
            return ANG180 - 1 - TanToAngle[SlopeDiv(uy, ux)];
        return ANG90 + TanToAngle[SlopeDiv(ux, uy)];
    }
    uy = (uint32_t)0 - (uint32_t)dy;
    if (ux > uy)
        return ANG180 + TanToAngle[SlopeDiv(uy, ux)];
    return ANG270 - 1 - TanToAngle[SlopeDiv(ux, uy)];
}

/* |a| of an angle difference read as signed; the half turn stays one. */
static inline Angle AbsAngle(Angle a)
{
    return (int32_t)a < 0 && a != ANG180 ? (Angle)0 - a : a;
}

/* ------------------------------------------------------------------ */
/* The tables of one picture size                                      */
/* ------------------------------------------------------------------ */

#define LIGHT_LEVELS   16
// The index is a scale shifted down by 12, a sixteenth of full size per step, so a scale of 3.0 or
// more reads the last entry.
#define LIGHT_SCALES   48
// The index is a distance shifted down by 20, sixteen map units per step, so the table reaches
// 2048 units and anything farther shares the last entry.
#define LIGHT_DEPTHS   128
#define COLOURMAPS     32
#define FIELD_OF_VIEW  2048     /* fine angles across the picture */

// What depends on the picture size alone. MakeViewSize fills it once and frames then read it
// through a const pointer, so threads can share it without a lock.
struct ViewSize {
    int   width, height;
    int   centerx, centery;
    Fixed centerxfrac, centeryfrac, projection;
    // Read with (angle + ANG90) >> FINE_SHIFT, the angle being relative to the view. Once
    // MakeViewSize is done the values lie in 0 .. width, where width means just past the right
    // edge.
    std::vector<int>   angletox;     /* fine angle (+90 degrees) to column */
    // Holds width + 1 angles, positive left of the centre and negative right of it, the last one
    // for the right edge itself.
    std::vector<Angle> xtoangle;     /* column to angle from the centre */
    Angle clipangle;
    // yslope is the distance at which a plane one unit above or below the eye meets a row;
    // distscale turns that straight-ahead distance into the length along a column's own ray.
    std::vector<Fixed> yslope, distscale;
    int   scalelight[LIGHT_LEVELS][LIGHT_SCALES];  /* COLORMAP numbers */
    int   zlight[LIGHT_LEVELS][LIGHT_DEPTHS];
    // Sky texture rows per screen row: 1.0 in a picture 320 wide and 0.5 in one 640 wide, so the
    // sky covers the same part of both.
    Fixed skyiscale;
};

static ViewSize Size320, Size640;
static std::once_flag SizesMade;

// Needs the fine-angle tables made beforehand. The order inside matters too: angletox is built
// with marks for directions outside the picture, xtoangle is searched from it, and the marks are
// removed only after that.
static void MakeViewSize(ViewSize *v, int w, int h)
{
    v->width = w;
    v->height = h;
    v->centerx = w / 2;
    v->centery = h / 2;
    v->centerxfrac = v->centerx * FRAC_UNIT;
    v->centeryfrac = v->centery * FRAC_UNIT;
    // With a quarter-turn field of view the half width spans a tangent of 1, so the distance to
    // the projection plane equals the half width. A thing 160 units ahead is thus drawn at scale
    // 1.0 in a 320-wide picture.
    v->projection = v->centerxfrac;

    /* Which column each direction lands in, rounding toward the right,
       with the directions beyond the edges held just outside them. */
    v->angletox.assign(FINE_ANGLES / 2, 0);
    // The divisor is the tangent half a step past 45 degrees, a little over 1, so focal ends
    // slightly below the half width.
    Fixed focal = FixedDiv(v->centerxfrac,
                           FineTangent[FINE_ANGLES / 4 + FIELD_OF_VIEW / 2]);
    for (int i = 0; i < FINE_ANGLES / 2; i++) {
        int t;
        // Directions with a tangent beyond 2 lie well outside the picture, whose edges are near 1.
        // Settling them here keeps the product below within the range of 16.16.
        if (FineTangent[i] > FRAC_UNIT * 2)
            t = -1;
        else if (FineTangent[i] < -FRAC_UNIT * 2)
            t = w + 1;
        else {
            t = FixedMul(FineTangent[i], focal);
            // Angles grow to the left while columns grow to the right, hence the subtraction.
            t = (v->centerxfrac - t + FRAC_UNIT - 1) >> FRAC_BITS;
            if (t < -1)
                t = -1;
            else if (t > w + 1)
                t = w + 1;
        }
        v->angletox[(size_t)i] = t;
    }
    /* Each column's angle is the smallest whose direction reaches it. */
    v->xtoangle.assign((size_t)w + 1, 0);
    // angletox falls as its index grows, so the first index whose column is not beyond x is the
    // smallest angle that reaches it. The result is made relative to the view direction by taking
    // ANG90 off.
    for (int x = 0; x <= w; x++) {
        int i = 0;
        while (i < FINE_ANGLES / 2 - 1 && v->angletox[(size_t)i] > x)
            i++;
        v->xtoangle[(size_t)x] = ((Angle)i << FINE_SHIFT) - ANG90;
    }
    // Now that the search is over, the outside marks are pulled onto the edges so that AddLine can
    // use the values as column bounds. Done before the search, column w would have matched index
    // 0, a direction hard to the right, instead of the picture's edge.
    for (int i = 0; i < FINE_ANGLES / 2; i++) {
        if (v->angletox[(size_t)i] == -1)
            v->angletox[(size_t)i] = 0;
        else if (v->angletox[(size_t)i] == w + 1)
            v->angletox[(size_t)i] = w;
    }
    // Half the field of view as the left edge sees it; AddLine and CheckBBox use it for the right
    // edge as well, negated.
    v->clipangle = v->xtoangle[0];

    v->yslope.assign((size_t)h, 0);
    for (int i = 0; i < h; i++) {
        // The distance from the horizon is taken at the middle of the row, so it is at least a
        // half and the division is sound. With h = 200, rows 99 and 100 both give 0.5, and a
        // 320-wide picture has a yslope of 320 there.
        Fixed dy = ((i - h / 2) * FRAC_UNIT) + FRAC_UNIT / 2;
        dy = dy < 0 ? -dy : dy;
        v->yslope[(size_t)i] = FixedDiv((w / 2) * FRAC_UNIT, dy);
    }
    v->distscale.assign((size_t)w, 0);
    for (int x = 0; x < w; x++) {
        // One over the cosine of the column's angle: near 1 at the centre and about 1.41 at the
        // edges.
        Fixed c = FineCosine[v->xtoangle[(size_t)x] >> FINE_SHIFT];
        v->distscale[(size_t)x] = FixedDiv(FRAC_UNIT, c < 0 ? -c : c);
    }

    /* Light: 16 levels, each a run of COLORMAP numbers growing darker
       with distance; walls and Things by their scale, flats by depth.
       The tables are kept for a 320-wide picture's reach, so that a
       wider one is lit alike. */
    for (int i = 0; i < LIGHT_LEVELS; i++) {
        // Level 15 starts at map 0, level 8 at 28 and level 0 at 60. Starts beyond 31 are
        // intended: they are brought into range after the nearness term has been subtracted.
        int start = ((LIGHT_LEVELS - 1 - i) * 2) * COLOURMAPS / LIGHT_LEVELS;
        for (int j = 0; j < LIGHT_SCALES; j++) {
            // The same wall has twice the scale in a 640-wide picture, so its index is doubled and
            // the factor 320 / w halves the effect again. At 320 wide the last entry of level 8 is
            // 28 - 23 = 5.
            int level = start - j * 320 / w / 2;
            v->scalelight[i][j] = std::clamp(level, 0, COLOURMAPS - 1);
        }
        for (int j = 0; j < LIGHT_DEPTHS; j++) {
            // (j + 1) << 20 is sixteen units per step in 16.16. For j = 9 the distance is 160 and
            // the scale 1.0, which becomes 16 after the shift, so level 8 gets 28 - 8 = 20.
            Fixed scale = FixedDiv(160 * FRAC_UNIT, (j + 1) << 20);
            scale >>= 12;
            int level = start - scale / 2;
            v->zlight[i][j] = std::clamp(level, 0, COLOURMAPS - 1);
        }
    }
    v->skyiscale = FRAC_UNIT * 320 / w;
}

// The fine tables come first because MakeViewSize reads them. Views may run on several threads;
// call_once makes latecomers wait until the tables are complete and costs little afterwards.
static void MakeTables(void)
{
    std::call_once(TablesMade, MakeFineTables);
    std::call_once(SizesMade, [] {
        MakeViewSize(&Size320, 320, 200);
        MakeViewSize(&Size640, 640, 400);
    });
}

/* ------------------------------------------------------------------ */
/* The frame's state                                                   */
/* ------------------------------------------------------------------ */

#define SIL_BOTTOM 1
#define SIL_TOP    2
#define SIL_BOTH   3
#define NO_COLUMN  0x7fff       /* a masked column already drawn */
#define UNUSED_TOP 0xffff       /* a visplane column it does not cover */

// Both ends are inclusive. The list in Frame is sorted, and ranges that touch are merged, so
// neighbours have at least one open column between them; CheckBBox depends on that.
struct ClipRange { int first, last; };

// One visible piece of a wall, kept after its solid parts are drawn. StoreWallRange appends them
// in front-to-back order, and the masked pass goes through them backwards to clip Things and to
// draw the see-through middle textures.
struct DrawSeg {
    int   seg;
    int   x1, x2;
    // Scales at x1 and x2 and the change per column, so that RenderMaskedSegRange can find the
    // scale at a column between them without the angles.
    Fixed scale1, scale2, scalestep;
    int   silhouette;
    // A Thing whose foot is at bsilheight or higher is not cut from below by this wall, and one
    // whose top is at tsilheight or lower is not cut from above. FIXED_MAX and FIXED_MIN therefore
    // mean that height gives no escape.
    Fixed bsilheight, tsilheight;
    // A base is the block's first entry less x1, so base + x is the entry of screen column x.
    // Indices are kept because the vector can move as it grows.
    int   sprtopclip, sprbottomclip;   /* bases into openings, -1 none */
    int   maskedcol;                   /* base into openings, -1 none */
};

// An area of floor or ceiling of one height, flat and light, with at most one run of rows per
// column. While minx is greater than maxx it covers nothing.
struct Visplane {
    Fixed height;
    int   pic, light;
    int   minx, maxx;
    // An offset and not a pointer, since planerows may be reallocated when a later plane is added.
    size_t cols;                /* its top and bottom rows in PlaneRows */
};

// A Thing's picture placed on the screen, with x1 and x2 already cut to the picture's width. Its
// rows are clipped later, in DrawSprite, when the walls in front are known.
struct VisSprite {
    int   x1, x2;
    Fixed gx, gy, gz, gzt;
    // startfrac is the picture column shown at x1 and xiscale the step to the next screen column,
    // negative for a mirrored picture.
    Fixed startfrac, scale, xiscale, texturemid;
    int   picture;
    int   colormap;             /* COLORMAP number, -1 the shadow */
};

// Everything one view needs, passed by reference through the whole walk. SetUpFrame resets it,
// RenderNode fills planes, drawsegs and sprites, and DrawPlanes and DrawMasked then use them up.
// The vectors keep their memory for the next view.
struct Frame {
    const ViewSize *vs;
    const RScene   *sc;
    bool     draw;
    uint8_t *out;
    Fixed    viewx, viewy, viewz;
    Angle    viewangle;
    Fixed    viewsin, viewcos;
    int      tic;
    ViewCounts counts;

    // For each column, the last row covered from above and the first row covered from below. The
    // rows strictly between them are still open, and the walk only ever narrows them.
    std::vector<int16_t> ceilingclip, floorclip;
    std::vector<ClipRange> solid;
    int      solidend;
    std::vector<DrawSeg> drawsegs;
    // A pool for saved clip rows and masked texture columns. lastopening is the first free entry;
    // the first two widths hold constants set by SetUpFrame.
    std::vector<int16_t> openings;
    int      lastopening;
    std::vector<Visplane> planes;
    std::vector<uint16_t> planerows;    /* top then bottom, width + 2 each */
    std::vector<VisSprite> sprites;
    // A Sector counts as seen when its entry equals seenmark. Raising seenmark for each frame
    // makes the old marks stale without clearing the vector.
    std::vector<int> sectorseen;
    std::vector<int> light;     /* each Sector's light at the frame's tic */
    int      seenmark;
    // For each row, the column where the run being gathered by DrawPlanes began.
    std::vector<int> spanstart;

    /* The subsector being walked. */
    int      frontsector;
    // Indices into planes, or -1 when the surface faces away from the eye. StoreWallRange replaces
    // them when CheckPlane has to start another plane, so later walls of the subsector continue on
    // the new one.
    int      floorplane, ceilingplane;
    int      curseg;
    // The direction from the eye to the Seg's first vertex, not relative to the view; AddLine sets
    // it for StoreWallRange.
    Angle    rw_angle1;
    // How far a flat moves per screen column at distance 1; MapPlane multiplies these by a row's
    // distance.
    Fixed    basexscale, baseyscale;
};

// The pointer is set one entry in, so that indices -1 and width are valid too; DrawPlanes puts end
// marks there. It goes stale as soon as NewPlane enlarges planerows.
static uint16_t *PlaneTop(Frame &f, const Visplane &p)
{
    return f.planerows.data() + p.cols + 1;
}
// The bottom rows follow the width + 2 top rows, and one more entry is skipped for index -1: width
// + 3 in all.
static uint16_t *PlaneBottom(Frame &f, const Visplane &p)
{
    return f.planerows.data() + p.cols + (size_t)f.vs->width + 3;
}

// planerows is not emptied between frames, so the block taken here can hold rows of an earlier
// view; both halves are overwritten before the plane is used.
static int NewPlane(Frame &f, Fixed height, int pic, int light, int minx,
                    int maxx)
{
    size_t per = 2 * ((size_t)f.vs->width + 2);
    Visplane p;
    p.height = height;
    p.pic = pic;
    p.light = light;
    p.minx = minx;
    p.maxx = maxx;
    p.cols = f.planes.size() * per;
    if (f.planerows.size() < p.cols + per)
        f.planerows.resize(p.cols + per);
    std::fill(f.planerows.begin() + (ptrdiff_t)p.cols,
              f.planerows.begin() + (ptrdiff_t)(p.cols + per / 2), UNUSED_TOP);
    std::fill(f.planerows.begin() + (ptrdiff_t)(p.cols + per / 2),
              f.planerows.begin() + (ptrdiff_t)(p.cols + per), 0);
    f.planes.push_back(p);
    return (int)f.planes.size() - 1;
}

/* A floor or ceiling area joins a visplane of the same height, flat and
   light; every sky is one plane whatever its height and light. */
static int FindPlane(Frame &f, Fixed height, int pic, int light)
{
    // The test on pic keeps a negative skyflat, meaning no sky, from matching a negative flat
    // number.
    if (pic == f.sc->skyflat && pic >= 0) {
        height = 0;
        light = 0;
    }
    for (size_t i = 0; i < f.planes.size(); i++) {
        const Visplane &p = f.planes[i];
        if (p.height == height && p.pic == pic && p.light == light)
            return (int)i;
    }
    // The plane starts empty, with minx past the right edge and maxx before the left one.
    // CheckPlane then finds no columns in common and simply widens it to the first wall piece.
    return NewPlane(f, height, pic, light, f.vs->width, -1);
}

/* The plane, widened to start .. stop when none of those columns is
   taken yet, else a new plane of the same kind for them. */
static int CheckPlane(Frame &f, int pl, int start, int stop)
{
    Visplane p = f.planes[(size_t)pl];
    int intrl, intrh, unionl, unionh;
    // Works out the columns shared with the plane and the columns of both together. For a plane
    // over 10 .. 50 and a piece over 40 .. 80 these are 40 .. 50 and 10 .. 80.
    if (start < p.minx) {
        intrl = p.minx;
        unionl = start;
    } else {
        unionl = p.minx;
        intrl = start;
    }
    if (stop > p.maxx) {
        intrh = p.maxx;
        unionh = stop;
    } else {
        unionh = p.maxx;
        intrh = stop;
    }
    const uint16_t *top = PlaneTop(f, p);
    int x = intrl;
    for (; x <= intrh; x++)
        if (top[x] != UNUSED_TOP)
            break;
    // A column can store one run of rows, so a single taken column among the shared ones rules out
    // reuse. When the ranges do not meet, intrl exceeds intrh, the loop does nothing and the plane
    // is widened.
    if (x > intrh) {
        f.planes[(size_t)pl].minx = unionl;
        f.planes[(size_t)pl].maxx = unionh;
        return pl;
    }
    return NewPlane(f, p.height, p.pic, p.light, start, stop);
}

/* ------------------------------------------------------------------ */
/* Columns and spans                                                   */
/* ------------------------------------------------------------------ */

/*
 * One column of a wall, sky or Thing: rows yl .. yh from source, stepping
 * iscale texture rows a screen row, texturemid at the horizon.  Rows wrap
 * at 128, as the game's column drawer wraps them.
 */
static void DrawColumn(Frame &f, int x, int yl, int yh, Fixed iscale,
                       Fixed texturemid, const uint8_t *source,
                       const uint8_t *colormap)
{
    // Rows are limited before frac is computed, so a column that starts above the picture still
    // shows the right texture row at row 0.
    if (yl < 0)
        yl = 0;
    if (yh >= f.vs->height)
        yh = f.vs->height - 1;
    if (yh < yl || x < 0 || x >= f.vs->width)
        return;
    int w = f.vs->width;
    uint8_t *dest = f.out + (size_t)yl * w + x;
    // The texture row follows from the distance to the horizon: with texturemid 64 and iscale 0.5,
    // ten rows above the centre read texture row 64 - 5 = 59.
    Fixed frac = Wrap((int64_t)texturemid
                      + (int64_t)(yl - f.vs->centery) * iscale);
    for (int y = yl; y <= yh; y++) {
        *dest = colormap[source[(frac >> FRAC_BITS) & 127]];
        dest += w;
        frac = Wrap((int64_t)frac + iscale);
    }
}

static const uint8_t *ColourMap(const Frame &f, int n)
{
    return f.sc->colormap.data() + 256 * n;
}

/* ------------------------------------------------------------------ */
/* Textures                                                            */
/* ------------------------------------------------------------------ */

static int MissingTexture(const Frame &f)
{
    return (int)f.sc->textures.size() - 1;
}

/* The picture a texture or flat number shows at the frame's tic. */
static int AnimatedTexture(const Frame &f, int t)
{
    // Number 0 means no texture and has to stay 0, since callers test for it after this call.
    if (t <= 0 || t >= (int)f.sc->texanimlen.size())
        return t;
    int len = f.sc->texanimlen[(size_t)t];
    if (len <= 1)
        return t;
    int base = f.sc->texanimbase[(size_t)t];
    // The picture changes every 8 tics, and textures of one sequence stay a step apart. With base
    // 10, length 3, t 11 and tic 16 the result is 10 + (2 + 11) % 3 = 11.
    return base + (f.tic / 8 + t) % len;
}

static int AnimatedFlat(const Frame &f, int p)
{
    // Unlike textures, flat 0 is a real flat and may be animated; only a negative number is passed
    // through here.
    if (p < 0 || p >= (int)f.sc->flatanimlen.size())
        return p;
    int len = f.sc->flatanimlen[(size_t)p];
    if (len <= 1)
        return p;
    int base = f.sc->flatanimbase[(size_t)p];
    return base + (f.tic / 8 + p) % len;
}

/* What the column drawer reads for column col of texture t. */
static const uint8_t *TextureColumn(const Frame &f, int t, int col)
{
    const RTexture &tex = f.sc->textures[(size_t)t];
    if (!tex.composed || tex.column.empty())
        return f.sc->missingflat.data();
    // The mask repeats the texture sideways and also brings negative columns into range: with a
    // mask of 63, column -1 becomes 63.
    col &= tex.widthmask;
    if (col >= (int)tex.column.size())
        col = 0;
    return tex.column[(size_t)col];
}

/* ------------------------------------------------------------------ */
/* Masked columns: two-sided middle textures and Things                */
/* ------------------------------------------------------------------ */

struct MaskedColumn {
    // Both are read at the absolute screen column, and both are exclusive: the first row drawn is
    // ceilingclip + 1 and the last is floorclip - 1.
    const int16_t *floorclip, *ceilingclip;   /* indexed by column */
    // sprtopscreen is where texture row 0 falls on the screen and spryscale is screen rows per
    // texture row; iscale is the inverse, used to step through the source.
    Fixed sprtopscreen, spryscale, iscale, texturemid;
    const uint8_t *colormap;    /* nullptr: the shadow */
};

/* Draws the posts of one picture column between the clips.  end bounds
   the bytes the posts may be read from. */
static void DrawPosts(Frame &f, int x, const MaskedColumn &m,
                      const uint8_t *col, const uint8_t *end)
{
    // A post is a top row, a length, one byte of padding, the pixels and another byte of padding,
    // which is why it advances by len + 4. A top of 0xff ends the column, and so does running out
    // of bytes for a header.
    while (col + 4 <= end && col[0] != 0xff) {
        int top = col[0], len = col[1];
        Fixed topscreen = Wrap((int64_t)m.sprtopscreen
                               + (int64_t)m.spryscale * top);
        Fixed bottomscreen = Wrap((int64_t)topscreen
                                  + (int64_t)m.spryscale * len);
        // The first row is rounded up and the last one ends just before the bottom edge, so posts
        // that meet neither overlap nor leave a gap: a shared edge at 10.25 ends one at row 10 and
        // starts the next at row 11.
        int yl = (int)((topscreen + (int64_t)FRAC_UNIT - 1) >> FRAC_BITS);
        int yh = (int)(((int64_t)bottomscreen - 1) >> FRAC_BITS);
        if (yh >= m.floorclip[x])
            yh = m.floorclip[x] - 1;
        if (yl <= m.ceilingclip[x])
            yl = m.ceilingclip[x] + 1;
        // A post whose pixels would run past end is left out, though its header was readable.
        if (yl <= yh && col + 3 + len <= end) {
            // The source begins at the post's first pixel and not at row 0 of the picture, so the
            // texture's midpoint moves by the post's top row.
            Fixed mid = Wrap((int64_t)m.texturemid - (int64_t)top * FRAC_UNIT);
            if (m.colormap)
                DrawColumn(f, x, yl, yh, m.iscale, mid, col + 3, m.colormap);
            else
                DrawColumn(f, x, yl, yh, m.iscale, mid, col + 3,
                           ColourMap(f, 6));
        }
        col += len + 4;
    }
}

/* The bytes the posts of texture t's column col lie in. */
static void MaskedTextureColumn(const Frame &f, int t, int col,
                                const uint8_t **posts, const uint8_t **end)
{
    const RTexture &tex = f.sc->textures[(size_t)t];
    *posts = nullptr;
    *end = nullptr;
    // posts stays null for a texture without columns, and the caller then draws nothing.
    if (!tex.composed || tex.column.empty())
        return;
    col &= tex.widthmask;
    if (col >= (int)tex.column.size())
        return;
    // The number of the one picture that supplies this column, or a negative value when the column
    // was put together in the composite. It decides which buffer bounds the reading.
    int pic = tex.patchof[(size_t)col];
    const uint8_t *c = tex.column[(size_t)col];
    /* A composed column read as posts, as the game reads it: the three
       bytes before it are taken for a post's header. */
    if (pic >= 0) {
        const RPicture &p = f.sc->pictures[(size_t)pic];
        *end = p.bytes.data() + p.size;
    } else {
        *end = tex.composite.data() + tex.composite.size() - 260;
    }
    *posts = c - 3;
}

// Light 0 .. 255 becomes a level 0 .. 15, and walls along the x axis get one level less, walls
// along the y axis one more, so that corners stand out. Light 160 gives level 10, or 9 and 11 for
// those two directions.
static int WallLight(const Frame &f, const RSeg &seg, int sector)
{
    const RScene &s = *f.sc;
    int light = f.light[(size_t)sector] >> 4;
    const RVertex &a = s.vertices[(size_t)seg.v1], &b = s.vertices[(size_t)seg.v2];
    if (a.y == b.y)
        light--;
    else if (a.x == b.x)
        light++;
    return std::clamp(light, 0, LIGHT_LEVELS - 1);
}

// Draws a wall piece's see-through middle texture for columns x1 .. x2, which must lie within the
// piece. DrawSprite calls it for walls behind a Thing and DrawMasked for what remains; columns
// already done are skipped.
static void RenderMaskedSegRange(Frame &f, DrawSeg &ds, int x1, int x2)
{
    const RScene &s = *f.sc;
    const RSeg &seg = s.segs[(size_t)ds.seg];
    if (seg.back < 0)
        return;
    const RSector &front = s.sectors[(size_t)seg.front];
    const RSector &back = s.sectors[(size_t)seg.back];
    const RSide &side = s.sides[(size_t)seg.side];
    int tex = AnimatedTexture(f, side.mid);
    if (tex <= 0)
        return;
    const int *lights = f.vs->scalelight[WallLight(f, seg, seg.front)];
    Fixed step = ds.scalestep;
    // x1 may lie to the right of the piece's own start, so the scale is carried forward to it.
    Fixed scale = Wrap((int64_t)ds.scale1 + (int64_t)(x1 - ds.x1) * step);
    MaskedColumn m;
    // Both bases are valid here, because StoreWallRange sets them for every wall with a masked
    // middle texture.
    m.floorclip = f.openings.data() + ds.sprbottomclip;
    m.ceilingclip = f.openings.data() + ds.sprtopclip;
    const RLine &line = s.lines[(size_t)seg.line];
    Fixed mid;
    // With flag 16 the texture stands on the higher of the two floors; otherwise it hangs from the
    // lower of the two ceilings. Either way mid is its top edge relative to the eye.
    if (line.flags & 16) {
        mid = std::max(front.floorh, back.floorh);
        mid = Wrap((int64_t)mid + s.textures[(size_t)tex].heightfix - f.viewz);
    } else {
        mid = std::min(front.ceilh, back.ceilh);
        mid = Wrap((int64_t)mid - f.viewz);
    }
    mid = Wrap((int64_t)mid + side.rowoff);
    m.texturemid = mid;
    int16_t *cols = f.openings.data() + ds.maskedcol;
    for (int x = x1; x <= x2; x++) {
        if (cols[x] != NO_COLUMN) {
            int index = scale >> 12;
            if (index >= LIGHT_SCALES)
                index = LIGHT_SCALES - 1;
            if (index < 0)
                index = 0;
            m.colormap = ColourMap(f, lights[index]);
            m.spryscale = scale;
            m.sprtopscreen = Wrap((int64_t)f.vs->centeryfrac
                                  - FixedMul(mid, scale));
            // The reciprocal in 16.16, since 1.0 squared is 2 to the 32nd: a scale of 0x20000
            // (2.0) gives 0x7fff, just under a half.
            m.iscale = scale > 0 ? (Fixed)(0xffffffffu / (uint32_t)scale)
                                 : FIXED_MAX;
            const uint8_t *posts, *end;
            MaskedTextureColumn(f, tex, cols[x], &posts, &end);
            if (posts)
                DrawPosts(f, x, m, posts, end);
            // Without this mark a column drawn behind one Thing would be drawn again later, over
            // that Thing.
            cols[x] = NO_COLUMN;
        }
        // Stepped for skipped columns as well, so the scale keeps matching x.
        scale = Wrap((int64_t)scale + step);
    }
}

/* ------------------------------------------------------------------ */
/* Walls                                                               */
/* ------------------------------------------------------------------ */

static Fixed PointToDist(const Frame &f, Fixed x, Fixed y)
{
    // The distance is the longer side divided by the cosine of the angle it makes with the line to
    // the point. For sides 4 and 3 the slope is 0.75, the cosine 0.8 and the result 5, near enough
    // for the tables' precision.
    int64_t dx = std::llabs((int64_t)x - f.viewx);
    int64_t dy = std::llabs((int64_t)y - f.viewy);
    if (dy > dx)
        std::swap(dx, dy);
    // The longer side is 0 only when the point is at the eye; the ratio below would then divide by
    // zero.
    if (dx == 0)
        return 0;
    Fixed ratio = FixedDiv(Wrap(dy), Wrap(dx));
    uint32_t idx = (uint32_t)ratio >> 5;
    if (idx > SLOPE_RANGE)
        idx = SLOPE_RANGE;
    // Adding a quarter turn makes the sine table return the cosine.
    Angle angle = (TanToAngle[idx] + ANG90) >> FINE_SHIFT;
    return FixedDiv(Wrap(dx), FineSine[angle]);
}

// The scale of a wall where the ray visangle meets it: the projection distance divided by the
// depth there. The depth comes from the wall's perpendicular distance and the ray's angles to the
// wall's normal and to the view direction, with no crossing point worked out.
static Fixed ScaleFromGlobalAngle(const Frame &f, Angle visangle,
                                  Angle normalangle, Fixed distance)
{
    Angle anglea = ANG90 + (visangle - f.viewangle);
    Angle angleb = ANG90 + (visangle - normalangle);
    Fixed sinea = FineSine[anglea >> FINE_SHIFT];
    Fixed sineb = FineSine[angleb >> FINE_SHIFT];
    Fixed num = FixedMul(f.vs->projection, sineb);
    Fixed den = FixedMul(distance, sinea);
    // Admits only quotients that fit 16.16. Anything nearer gets the largest scale, 64, and the
    // smallest scale allowed is 256, or 1/256.
    if (den > num >> 16) {
        Fixed scale = FixedDiv(num, den);
        if (scale > 64 * FRAC_UNIT)
            scale = 64 * FRAC_UNIT;
        else if (scale < 256)
            scale = 256;
        return scale;
    }
    return 64 * FRAC_UNIT;
}

/* Keeps the base of a block of openings for columns start .. stop. */
static int TakeOpenings(Frame &f, int start, int stop)
{
    int n = stop - start + 1;
    // Growing may move the vector, so pointers into openings must be taken after the last call
    // that could come before their use.
    if ((size_t)(f.lastopening + n) > f.openings.size())
        f.openings.resize((size_t)(f.lastopening + n) * 2);
    int base = f.lastopening - start;
    f.lastopening += n;
    return base;
}

// Draws the open part of the current Seg over columns start .. stop, marks the floor and ceiling
// rows next to it, narrows the clips and records a DrawSeg. It relies on AddLine having set curseg
// and rw_angle1 and on Subsector having set the front sector and planes.
static void StoreWallRange(Frame &f, int start, int stop)
{
    // Counted ahead of the limit test, so the count goes on past the table's size and shows by how
    // much a view exceeds it.
    f.counts.drawsegs++;
    if (f.drawsegs.size() >= VIEW_MAX_DRAWSEGS)
        return;     /* the game's table is full: the wall is not drawn */
    if (start > stop)
        return;
    const RScene &s = *f.sc;
    const ViewSize &v = *f.vs;
    const RSeg &seg = s.segs[(size_t)f.curseg];
    const RSide &side = s.sides[(size_t)seg.side];
    const RLine &line = s.lines[(size_t)seg.line];
    const RSector &front = s.sectors[(size_t)f.frontsector];
    const RSector *back = seg.back >= 0 ? &s.sectors[(size_t)seg.back] : nullptr;
    const RVertex &v1 = s.vertices[(size_t)seg.v1];
    const int W = v.width, H = v.height;

    // The perpendicular distance from the eye to the wall's line: the distance to the first vertex
    // times the cosine of the angle between that direction and the wall's normal.
    Angle normalangle = seg.angle + ANG90;
    Angle offsetangle = AbsAngle(normalangle - f.rw_angle1);
    if (offsetangle > ANG90)
        offsetangle = ANG90;
    Angle distangle = ANG90 - offsetangle;
    Fixed hyp = PointToDist(f, v1.x, v1.y);
    Fixed sineval = FineSine[distangle >> FINE_SHIFT];
    Fixed distance = FixedMul(hyp, sineval);

    DrawSeg ds;
    ds.seg = f.curseg;
    ds.x1 = start;
    ds.x2 = stop;
    int stopx = stop + 1;
    Fixed scale = ScaleFromGlobalAngle(f, f.viewangle + v.xtoangle[(size_t)start],
                                       normalangle, distance);
    ds.scale1 = scale;
    Fixed scalestep = 0;
    if (stop > start) {
        ds.scale2 = ScaleFromGlobalAngle(f, f.viewangle + v.xtoangle[(size_t)stop],
                                         normalangle, distance);
        // The reciprocal of depth changes linearly across the screen, so the scale is computed at
        // the two ends and stepped between them.
        scalestep = (ds.scale2 - scale) / (stop - start);
    } else
        ds.scale2 = ds.scale1;
    ds.scalestep = scalestep;

    Fixed worldtop = Wrap((int64_t)front.ceilh - f.viewz);
    Fixed worldbottom = Wrap((int64_t)front.floorh - f.viewz);
    Fixed worldhigh = 0, worldlow = 0;
    int midtex = 0, toptex = 0, bottomtex = 0;
    bool masked = false, markfloor = false, markceiling = false;
    Fixed midtexmid = 0, toptexmid = 0, bottomtexmid = 0;
    // The -1 bases mean not set yet: near the end, the clips are copied only where no constant
    // block has been chosen.
    ds.maskedcol = -1;
    ds.sprtopclip = ds.sprbottomclip = -1;
    ds.silhouette = 0;
    ds.bsilheight = ds.tsilheight = 0;
    int missing = MissingTexture(f);
    auto texheight = [&](int t) { return s.textures[(size_t)t].heightfix; };

    if (back == nullptr) {
        midtex = AnimatedTexture(f, side.mid);
        if (midtex <= 0)
            midtex = missing;
        // Nothing lies beyond a one-sided wall, so its floor and ceiling end here and must be
        // marked now.
        markfloor = markceiling = true;
        if (line.flags & 16) {
            /* Lower unpegged: the texture's foot on the floor. */
            midtexmid = Wrap((int64_t)front.floorh + texheight(side.mid > 0 ? side.mid : missing)
                             - f.viewz);
        } else
            midtexmid = worldtop;
        midtexmid = Wrap((int64_t)midtexmid + side.rowoff);
        ds.silhouette = SIL_BOTH;
        ds.sprtopclip = W;          /* the screen's height in every column */
        ds.sprbottomclip = 0;       /* -1 in every column */
        ds.bsilheight = FIXED_MAX;
        ds.tsilheight = FIXED_MIN;
    } else {
        // A floor that drops beyond the wall hides the feet of Things standing lower than the near
        // floor. A far floor above the eye hides them whatever their height.
        if (front.floorh > back->floorh) {
            ds.silhouette = SIL_BOTTOM;
            ds.bsilheight = front.floorh;
        } else if (back->floorh > f.viewz) {
            ds.silhouette = SIL_BOTTOM;
            ds.bsilheight = FIXED_MAX;
        }
        if (front.ceilh < back->ceilh) {
            ds.silhouette |= SIL_TOP;
            ds.tsilheight = front.ceilh;
        } else if (back->ceilh < f.viewz) {
            ds.silhouette |= SIL_TOP;
            ds.tsilheight = FIXED_MIN;
        }
        // The opening is shut from this side, so Things beyond it are cut in full, using the
        // constant block in place of a copy.
        if (back->ceilh <= front.floorh) {
            ds.sprbottomclip = 0;
            ds.bsilheight = FIXED_MAX;
            ds.silhouette |= SIL_BOTTOM;
        }
        if (back->floorh >= front.ceilh) {
            ds.sprtopclip = W;
            ds.tsilheight = FIXED_MIN;
            ds.silhouette |= SIL_TOP;
        }
        worldhigh = Wrap((int64_t)back->ceilh - f.viewz);
        worldlow = Wrap((int64_t)back->floorh - f.viewz);
        /* Between two skies there is no upper wall. */
        if (front.ceilpic == s.skyflat && back->ceilpic == s.skyflat
            && s.skyflat >= 0)
            worldtop = worldhigh;
        // A floor that is the same on both sides need not be marked here: its rows stay open and a
        // later wall marks them. Comparing the light too keeps areas of different brightness in
        // separate planes.
        markfloor = worldlow != worldbottom || back->floorpic != front.floorpic
                    || f.light[(size_t)seg.back] != f.light[(size_t)f.frontsector];
        markceiling = worldhigh != worldtop || back->ceilpic != front.ceilpic
                      || f.light[(size_t)seg.back] != f.light[(size_t)f.frontsector];
        // AddLine treats such a shut opening as solid, so no later wall will get the chance to
        // mark these rows.
        if (back->ceilh <= front.floorh || back->floorh >= front.ceilh)
            markceiling = markfloor = true;
        // The far ceiling is lower, so an upper wall shows. The pegging uses the height of the
        // Seg's own texture and not of the current animation picture, so the wall does not shift
        // as it animates.
        if (worldhigh < worldtop) {
            toptex = AnimatedTexture(f, side.top);
            int pegtex = side.top;
            if (toptex <= 0)
                toptex = pegtex = missing;
            if (line.flags & 8)     /* upper unpegged: from the ceiling */
                toptexmid = worldtop;
            else
                toptexmid = Wrap((int64_t)back->ceilh + texheight(pegtex) - f.viewz);
        }
        if (worldlow > worldbottom) {
            bottomtex = AnimatedTexture(f, side.bottom);
            if (bottomtex <= 0)
                bottomtex = missing;
            if (line.flags & 16)    /* lower unpegged: as if from the ceiling */
                bottomtexmid = worldtop;
            else
                bottomtexmid = worldlow;
        }
        toptexmid = Wrap((int64_t)toptexmid + side.rowoff);
        bottomtexmid = Wrap((int64_t)bottomtexmid + side.rowoff);
        // Reserves one entry per column for the texture column numbers. The texture cannot be
        // drawn yet, since what lies behind it is still to come.
        if (side.mid > 0) {
            masked = true;
            ds.maskedcol = TakeOpenings(f, start, stop);
        }
    }

    bool textured = midtex || toptex || bottomtex || masked;
    Fixed rw_offset = 0, rw_distance = distance;
    Angle centerangle = 0;
    const int *lights = nullptr;
    if (textured) {
        // Finds how far along the wall the foot of the perpendicular from the eye lies from the
        // first vertex. The sign tells on which side of that vertex it falls; the column loop then
        // adds the tangent term to reach each ray's crossing.
        offsetangle = normalangle - f.rw_angle1;
        if (offsetangle > ANG180)
            offsetangle = (Angle)0 - offsetangle;
        if (offsetangle > ANG90)
            offsetangle = ANG90;
        sineval = FineSine[offsetangle >> FINE_SHIFT];
        rw_offset = FixedMul(hyp, sineval);
        if (normalangle - f.rw_angle1 < ANG180)
            rw_offset = -rw_offset;
        /* A scrolling wall has moved a unit a tic since the start. */
        Fixed texoff = Wrap((int64_t)side.texoff
                            + (int64_t)side.scroll * (f.tic + 1) * FRAC_UNIT);
        rw_offset = Wrap((int64_t)rw_offset + texoff + seg.offset);
        centerangle = ANG90 + f.viewangle - normalangle;
        lights = v.scalelight[WallLight(f, seg, f.frontsector)];
    }

    // A floor at or above the eye, or a ceiling at or below it, cannot be seen. The sky is
    // excepted, because it is drawn without regard to its height.
    if (front.floorh >= f.viewz)
        markfloor = false;
    if (front.ceilh <= f.viewz && !(front.ceilpic == s.skyflat && s.skyflat >= 0))
        markceiling = false;

    // Four fraction bits are given up so that the products with scale have sixteen times more
    // room. Screen rows from here on have 12 fraction bits, hence the shifts by 12 in the loop.
    worldtop >>= 4;
    worldbottom >>= 4;
    Fixed cy4 = v.centeryfrac >> 4;
    // Rows grow downward, so a height above the eye moves up, to smaller rows, as the scale
    // increases.
    Fixed topstep = -FixedMul(scalestep, worldtop);
    Fixed topfrac = Wrap((int64_t)cy4 - FixedMul(worldtop, scale));
    Fixed bottomstep = -FixedMul(scalestep, worldbottom);
    Fixed bottomfrac = Wrap((int64_t)cy4 - FixedMul(worldbottom, scale));
    Fixed pixhigh = 0, pixhighstep = 0, pixlow = 0, pixlowstep = 0;
    if (back) {
        worldhigh >>= 4;
        worldlow >>= 4;
        if (worldhigh < worldtop) {
            pixhigh = Wrap((int64_t)cy4 - FixedMul(worldhigh, scale));
            pixhighstep = -FixedMul(scalestep, worldhigh);
        }
        if (worldlow > worldbottom) {
            pixlow = Wrap((int64_t)cy4 - FixedMul(worldlow, scale));
            pixlowstep = -FixedMul(scalestep, worldlow);
        }
    }

    // Both calls may add a plane and move planerows. They have to be finished before the row
    // pointers below are fetched, or the first pair could point into freed memory.
    if (markceiling && f.ceilingplane >= 0)
        f.ceilingplane = CheckPlane(f, f.ceilingplane, start, stopx - 1);
    if (markfloor && f.floorplane >= 0)
        f.floorplane = CheckPlane(f, f.floorplane, start, stopx - 1);
    /* The game marks no plane it has none for. */
    bool markc = markceiling && f.ceilingplane >= 0;
    bool markf = markfloor && f.floorplane >= 0;
    uint16_t *ctop = nullptr, *cbot = nullptr, *ftop = nullptr, *fbot = nullptr;
    if (markc) {
        ctop = PlaneTop(f, f.planes[(size_t)f.ceilingplane]);
        cbot = PlaneBottom(f, f.planes[(size_t)f.ceilingplane]);
    }
    if (markf) {
        ftop = PlaneTop(f, f.planes[(size_t)f.floorplane]);
        fbot = PlaneBottom(f, f.planes[(size_t)f.floorplane]);
    }
    // Taken after this wall's masked block was reserved; the next TakeOpenings comes after the
    // loop, so the pointer holds throughout it.
    int16_t *maskedcols = masked ? f.openings.data() + ds.maskedcol : nullptr;
    int16_t *cclip = f.ceilingclip.data(), *fclip = f.floorclip.data();

    // For each column the ceiling and floor rows are marked with the clips as earlier walls left
    // them; then the wall parts are drawn and the clips narrowed for whatever lies behind.
    for (int x = start; x < stopx; x++) {
        // Rounded up, while yh below is rounded down: a top edge at 50.25 starts the wall at row
        // 51 and leaves row 50 to the ceiling.
        int yl = (int)(((int64_t)topfrac + (1 << 12) - 1) >> 12);
        if (yl < cclip[x] + 1)
            yl = cclip[x] + 1;
        // The ceiling fills the open rows above the wall: from just under the upper clip to just
        // over yl, and not past the lower clip.
        if (markceiling) {
            int top = cclip[x] + 1, bottom = yl - 1;
            if (bottom >= fclip[x])
                bottom = fclip[x] - 1;
            if (top <= bottom && markc) {
                ctop[x] = (uint16_t)top;
                cbot[x] = (uint16_t)bottom;
            }
        }
        int yh = bottomfrac >> 12;
        if (yh >= fclip[x])
            yh = fclip[x] - 1;
        // The floor fills the open rows beneath the wall in the same way, kept below the upper
        // clip so the two surfaces do not claim one row.
        if (markfloor) {
            int top = yh + 1, bottom = fclip[x] - 1;
            if (top <= cclip[x])
                top = cclip[x] + 1;
            if (top <= bottom && markf) {
                ftop[x] = (uint16_t)top;
                fbot[x] = (uint16_t)bottom;
            }
        }
        int texcol = 0;
        const uint8_t *cmap = nullptr;
        Fixed iscale = 0;
        if (textured) {
            // The tangent of the ray's angle to the normal, times the distance, is how far from
            // the perpendicular's foot the ray meets the wall. Taken from rw_offset it gives the
            // texture column.
            Angle angle = (centerangle + v.xtoangle[(size_t)x]) >> FINE_SHIFT;
            angle &= FINE_ANGLES / 2 - 1;
            texcol = Wrap((int64_t)rw_offset
                          - FixedMul(FineTangent[angle], rw_distance));
            texcol >>= FRAC_BITS;
            int index = scale >> 12;
            if (index >= LIGHT_SCALES)
                index = LIGHT_SCALES - 1;
            if (index < 0)
                index = 0;
            cmap = ColourMap(f, lights[index]);
            iscale = scale > 0 ? (Fixed)(0xffffffffu / (uint32_t)scale) : FIXED_MAX;
        }
        if (midtex) {
            if (f.draw)
                DrawColumn(f, x, yl, yh, iscale, midtexmid,
                           TextureColumn(f, midtex, texcol),
                           midtex == missing ? ColourMap(f, 0) : cmap);
            // Leaves no open row in the column: the upper clip is at the bottom of the picture and
            // the lower clip above its top.
            cclip[x] = (int16_t)H;
            fclip[x] = -1;
        } else {
            if (toptex) {
                // The last row of the upper wall. pixhigh is stepped in each column even when
                // nothing of the upper wall is visible there, so that it stays in line with x.
                int mid = pixhigh >> 12;
                pixhigh = Wrap((int64_t)pixhigh + pixhighstep);
                if (mid >= fclip[x])
                    mid = fclip[x] - 1;
                if (mid >= yl) {
                    if (f.draw)
                        DrawColumn(f, x, yl, mid, iscale, toptexmid,
                                   TextureColumn(f, toptex, texcol),
                                   toptex == missing ? ColourMap(f, 0) : cmap);
                    cclip[x] = (int16_t)mid;
                } else
                    cclip[x] = (int16_t)(yl - 1);
            } else if (markceiling)
                cclip[x] = (int16_t)(yl - 1);
            if (bottomtex) {
                // Rounded up like yl, so the upper edge of the lower wall belongs to the wall and
                // not to the opening.
                int mid = (int)(((int64_t)pixlow + (1 << 12) - 1) >> 12);
                pixlow = Wrap((int64_t)pixlow + pixlowstep);
                // cclip was already lowered for the upper wall in this column, so the lower wall
                // cannot overlap it.
                if (mid <= cclip[x])
                    mid = cclip[x] + 1;
                if (mid <= yh) {
                    if (f.draw)
                        DrawColumn(f, x, mid, yh, iscale, bottomtexmid,
                                   TextureColumn(f, bottomtex, texcol),
                                   bottomtex == missing ? ColourMap(f, 0) : cmap);
                    fclip[x] = (int16_t)mid;
                } else
                    fclip[x] = (int16_t)(yh + 1);
            } else if (markfloor)
                fclip[x] = (int16_t)(yh + 1);
            if (masked)
                maskedcols[x] = (int16_t)texcol;
        }
        scale = Wrap((int64_t)scale + scalestep);
        topfrac = Wrap((int64_t)topfrac + topstep);
        bottomfrac = Wrap((int64_t)bottomfrac + bottomstep);
    }

    /* What a Thing behind this wall is clipped by. */
    if (((ds.silhouette & SIL_TOP) || masked) && ds.sprtopclip < 0) {
        // The clips are copied after the loop has narrowed them: they describe the opening through
        // this wall, while later walls go on changing the live clips.
        int base = TakeOpenings(f, start, stop);
        std::copy(f.ceilingclip.begin() + start, f.ceilingclip.begin() + stopx,
                  f.openings.begin() + base + start);
        ds.sprtopclip = base;
    }
    if (((ds.silhouette & SIL_BOTTOM) || masked) && ds.sprbottomclip < 0) {
        int base = TakeOpenings(f, start, stop);
        std::copy(f.floorclip.begin() + start, f.floorclip.begin() + stopx,
                  f.openings.begin() + base + start);
        ds.sprbottomclip = base;
    }
    // A masked wall has clips saved for both ends, so both silhouette bits are set, with heights
    // that exempt no Thing. Things beyond then stay within the opening.
    if (masked && !(ds.silhouette & SIL_TOP)) {
        ds.silhouette |= SIL_TOP;
        ds.tsilheight = FIXED_MIN;
    }
    if (masked && !(ds.silhouette & SIL_BOTTOM)) {
        ds.silhouette |= SIL_BOTTOM;
        ds.bsilheight = FIXED_MAX;
    }
    f.drawsegs.push_back(ds);
}

/* ------------------------------------------------------------------ */
/* The columns already walled off                                      */
/* ------------------------------------------------------------------ */

static void NoteSolidCount(Frame &f)
{
    // Keeps the largest number of ranges reached at one time, both end guards included, since
    // merging can lower solidend again.
    if (f.solidend > f.counts.solidsegs)
        f.counts.solidsegs = f.solidend;
}

/* A wall that hides what is behind it: its uncovered pieces are drawn
   and join the ranges walled off. */
static void ClipSolidWall(Frame &f, int first, int last)
{
    // StoreWallRange does not touch f.solid, so this pointer survives those calls; only the resize
    // below moves the array. With 100 .. 150 walled off, a wall over 50 .. 200 draws 50 .. 99 and
    // 151 .. 200 and leaves one range, 50 .. 200.
    ClipRange *r = f.solid.data();
    int start = 0;
    // Finds the first range that overlaps the wall or touches its left side. The right-hand guard
    // ends the search.
    while (r[start].last < first - 1)
        start++;
    if (first < r[start].first) {
        if (last < r[start].first - 1) {
            /* Wholly visible: a range of its own. */
            StoreWallRange(f, first, last);
            if ((size_t)f.solidend + 1 >= f.solid.size()) {
                f.solid.resize(f.solid.size() * 2);
                r = f.solid.data();
            }
            // Later ranges move up by one to keep the list sorted; the growth above has made sure
            // there is room.
            for (int k = f.solidend; k > start; k--)
                r[k] = r[k - 1];
            f.solidend++;
            r[start].first = first;
            r[start].last = last;
            NoteSolidCount(f);
            return;
        }
        StoreWallRange(f, first, r[start].first - 1);
        r[start].first = first;
    }
    // What remains of the wall is behind this range, which already had its left end moved out if
    // that was needed.
    if (last <= r[start].last)
        return;
    int next = start;
    // The wall reaches or touches the next range, so the gap between the two is drawn and closed.
    // This repeats until the wall's right end is inside a range or in open columns.
    while (last >= r[next + 1].first - 1) {
        StoreWallRange(f, r[next].last + 1, r[next + 1].first - 1);
        next++;
        if (last <= r[next].last) {
            r[start].last = r[next].last;
            goto crunch;
        }
    }
    StoreWallRange(f, r[next].last + 1, last);
    r[start].last = last;
crunch:
    if (next == start)
        return;
    /* The ranges swallowed go; the rest move down. */
    {
        // Ranges start + 1 to next are now part of range start. Swallowing two of six, for
        // instance, moves the rest down two places and leaves four.
        int to = start + 1, from = next + 1;
        while (from < f.solidend)
            r[to++] = r[from++];
        f.solidend = to;
    }
}

/* A wall one sees past: its uncovered pieces are drawn, nothing is
   walled off. */
static void ClipPassWall(Frame &f, int first, int last)
{
    // Same search and gap drawing as ClipSolidWall, but the list is left unchanged, so walls seen
    // through the opening can still be drawn in these columns.
    const ClipRange *r = f.solid.data();
    int start = 0;
    while (r[start].last < first - 1)
        start++;
    if (first < r[start].first) {
        if (last < r[start].first - 1) {
            StoreWallRange(f, first, last);
            return;
        }
        StoreWallRange(f, first, r[start].first - 1);
    }
    if (last <= r[start].last)
        return;
    while (last >= r[start + 1].first - 1) {
        StoreWallRange(f, r[start].last + 1, r[start + 1].first - 1);
        start++;
        r = f.solid.data();
        if (last <= r[start].last)
            return;
    }
    StoreWallRange(f, r[start].last + 1, last);
}

/* ------------------------------------------------------------------ */
/* The walk                                                            */
/* ------------------------------------------------------------------ */

static void AddLine(Frame &f, int segnum)
{
    const RScene &s = *f.sc;
    const ViewSize &v = *f.vs;
    const RSeg &seg = s.segs[(size_t)segnum];
    f.curseg = segnum;
    const RVertex &a = s.vertices[(size_t)seg.v1], &b = s.vertices[(size_t)seg.v2];
    Angle angle1 = PointToAngle(f.viewx, f.viewy, a.x, a.y);
    Angle angle2 = PointToAngle(f.viewx, f.viewy, b.x, b.y);
    Angle span = angle1 - angle2;
    /* Its back is toward the eye. */
    if (span >= ANG180)
        return;
    // Saved before the view angle is taken off, as StoreWallRange compares it with the wall's
    // normal in map directions.
    f.rw_angle1 = angle1;
    angle1 -= f.viewangle;
    angle2 -= f.viewangle;
    Angle clip = v.clipangle;
    // In unsigned angles one comparison covers both sides of the view. With clip at 45 degrees, an
    // end at 60 gives 105, which is 15 beyond the left edge: a span of 10 is wholly outside, a
    // span of 30 is cut to 45.
    Angle tspan = angle1 + clip;
    if (tspan > 2 * clip) {
        tspan -= 2 * clip;
        if (tspan >= span)
            return;
        angle1 = clip;
    }
    // The same test mirrored for the right-hand end and the right edge.
    tspan = clip - angle2;
    if (tspan > 2 * clip) {
        tspan -= 2 * clip;
        if (tspan >= span)
            return;
        angle2 = (Angle)0 - clip;
    }
    angle1 = (angle1 + ANG90) >> FINE_SHIFT;
    angle2 = (angle2 + ANG90) >> FINE_SHIFT;
    int x1 = v.angletox[angle1 & (FINE_ANGLES / 2 - 1)];
    int x2 = v.angletox[angle2 & (FINE_ANGLES / 2 - 1)];
    // The wall falls between two column centres; skipping it leaves no gap, as its neighbours
    // share these bounds.
    if (x1 == x2)
        return;
    const RSector &front = s.sectors[(size_t)f.frontsector];
    if (seg.back < 0) {
        ClipSolidWall(f, x1, x2 - 1);
        return;
    }
    const RSector &back = s.sectors[(size_t)seg.back];
    // A shut opening, such as a closed door, hides what is behind it just as a one-sided wall
    // does.
    if (back.ceilh <= front.floorh || back.floorh >= front.ceilh) {
        ClipSolidWall(f, x1, x2 - 1);
        return;
    }
    /* Nothing changes across it: no wall at all. */
    if (back.ceilh == front.ceilh && back.floorh == front.floorh
        && back.ceilpic == front.ceilpic && back.floorpic == front.floorpic
        && f.light[(size_t)seg.back] == f.light[(size_t)f.frontsector]
        && s.sides[(size_t)seg.side].mid == 0)
        return;
    // x2 is the first column of the adjoining wall, so this one ends a column earlier.
    ClipPassWall(f, x1, x2 - 1);
}

/* Whether some of the box may show: a box around the eye always may. */
static bool CheckBBox(Frame &f, const Fixed *box)
{
    /* The two corners that bound the box as seen from each of the nine
       places of the eye around it (top, bottom, left, right). */
    static const int corners[11][4] = {
        { 3, 0, 2, 1 }, { 3, 0, 2, 0 }, { 3, 1, 2, 0 }, { 0, 0, 0, 0 },
        { 2, 0, 2, 1 }, { 0, 0, 0, 0 }, { 3, 1, 3, 0 }, { 0, 0, 0, 0 },
        { 2, 0, 3, 1 }, { 2, 1, 3, 1 }, { 2, 1, 3, 0 }
    };
    const ViewSize &v = *f.vs;
    // Entries 0 to 3 of the box are its top, bottom, left and right. Together the two codes number
    // the nine places of the eye; 5, the middle one, means the eye is inside.
    int boxx = f.viewx <= box[2] ? 0 : f.viewx < box[3] ? 1 : 2;
    int boxy = f.viewy >= box[0] ? 0 : f.viewy > box[1] ? 1 : 2;
    int pos = (boxy << 2) + boxx;
    if (pos == 5)
        return true;
    const int *c = corners[pos];
    Angle angle1 = PointToAngle(f.viewx, f.viewy, box[c[0]], box[c[1]]) - f.viewangle;
    Angle angle2 = PointToAngle(f.viewx, f.viewy, box[c[2]], box[c[3]]) - f.viewangle;
    Angle span = angle1 - angle2;
    // The corners do not appear in left-to-right order, so the box cannot be judged by its span
    // and is taken as visible.
    if (span >= ANG180)
        return true;
    Angle clip = v.clipangle;
    Angle tspan = angle1 + clip;
    if (tspan > 2 * clip) {
        tspan -= 2 * clip;
        if (tspan >= span)
            return false;
        angle1 = clip;
    }
    tspan = clip - angle2;
    if (tspan > 2 * clip) {
        tspan -= 2 * clip;
        if (tspan >= span)
            return false;
        angle2 = (Angle)0 - clip;
    }
    angle1 = (angle1 + ANG90) >> FINE_SHIFT;
    angle2 = (angle2 + ANG90) >> FINE_SHIFT;
    int sx1 = v.angletox[angle1 & (FINE_ANGLES / 2 - 1)];
    int sx2 = v.angletox[angle2 & (FINE_ANGLES / 2 - 1)];
    if (sx1 == sx2)
        return false;
    sx2--;
    const ClipRange *r = f.solid.data();
    int k = 0;
    // Finds the first range that reaches the box's last column. Since touching ranges are merged,
    // the box is hidden only if this one range covers it from end to end.
    while (r[k].last < sx2)
        k++;
    if (sx1 >= r[k].first && sx2 <= r[k].last)
        return false;
    return true;
}

/* 0 when (x, y) is on the right of the line from (lx, ly) along
   (ldx, ldy) (the front of a node or a Seg), 1 on its left. */
static int PointOnSide(Fixed x, Fixed y, Fixed lx, Fixed ly, Fixed ldx,
                       Fixed ldy)
{
    // Lines along an axis are decided by comparison alone. A point exactly on a vertical line
    // going up counts as left, as does one on a horizontal line going left.
    if (ldx == 0) {
        if (x <= lx)
            return ldy > 0;
        return ldy < 0;
    }
    if (ldy == 0) {
        if (y <= ly)
            return ldx < 0;
        return ldx > 0;
    }
    Fixed dx = Wrap((int64_t)x - lx), dy = Wrap((int64_t)y - ly);
    // When the two products would have opposite signs, the signs settle the matter without
    // multiplying.
    if ((ldy ^ ldx ^ dx ^ dy) & (int32_t)0x80000000) {
        if ((ldy ^ dx) & (int32_t)0x80000000)
            return 1;
        return 0;
    }
    // The line's direction is reduced to whole units to keep the products in range. Equal
    // products, a point on the line, give 1.
    Fixed left = FixedMul(ldy >> FRAC_BITS, dx);
    Fixed right = FixedMul(dy, ldx >> FRAC_BITS);
    return right < left ? 0 : 1;
}

static void ProjectSprite(Frame &f, const RThing &t, const int *lights)
{
    const RScene &s = *f.sc;
    const ViewSize &v = *f.vs;
    // Turns the offset from the eye into view directions: tz is the depth straight ahead and tx
    // the distance to the right.
    Fixed trx = Wrap((int64_t)t.x - f.viewx), try_ = Wrap((int64_t)t.y - f.viewy);
    Fixed gxt = FixedMul(trx, f.viewcos), gyt = -FixedMul(try_, f.viewsin);
    Fixed tz = Wrap((int64_t)gxt - gyt);
    // The minimum depth also limits the scale: at 4 units it is 160 / 4 = 40 in a 320-wide
    // picture.
    if (tz < 4 * FRAC_UNIT)
        return;     /* behind the eye or at it */
    Fixed xscale = FixedDiv(v.projection, tz);
    gxt = -FixedMul(trx, f.viewsin);
    gyt = FixedMul(try_, f.viewcos);
    Fixed tx = -Wrap((int64_t)gyt + gxt);
    // The picture's edges are where tx equals tz; four times that leaves generous room for wide
    // pictures while dropping far-off Things before their frames are looked up.
    if (std::llabs((int64_t)tx) > ((int64_t)tz << 2))
        return;     /* too far to a side */
    const RSpriteFrame &fr = s.frames[(size_t)t.frame];
    int rot = 0;
    if (fr.rotate) {
        Angle ang = PointToAngle(f.viewx, f.viewy, t.x, t.y);
        // The added 202.5 degrees is half a turn plus half of one 45-degree sector, and the top
        // three bits pick one of eight. A Thing facing the eye has a difference of 180, giving
        // 382.5, or 22.5, and so rotation 0.
        rot = (int)((ang - t.angle + (Angle)(ANG45 / 2) * 9) >> 29);
    }
    int pic = fr.lump[rot];
    bool flip = fr.flip[rot];
    if (pic < 0)
        return;
    const RPicture &p = s.pictures[(size_t)pic];
    tx = Wrap((int64_t)tx - p.leftoffset);
    int x1 = (int)(((int64_t)v.centerxfrac + FixedMul(tx, xscale)) >> FRAC_BITS);
    if (x1 > v.width)
        return;
    tx = Wrap((int64_t)tx + (int64_t)p.width * FRAC_UNIT);
    int x2 = (int)((((int64_t)v.centerxfrac + FixedMul(tx, xscale)) >> FRAC_BITS) - 1);
    if (x2 < 0)
        return;
    // Counted before the limit test, as with drawsegs, so the count can go past the table's size.
    f.counts.vissprites++;
    if (f.sprites.size() >= VIEW_MAX_VISSPRITES)
        return;     /* the game's table is full: the Thing is not drawn */
    VisSprite vis;
    vis.scale = xscale;
    vis.gx = t.x;
    vis.gy = t.y;
    vis.gz = t.z;
    vis.gzt = Wrap((int64_t)t.z + p.topoffset);
    vis.texturemid = Wrap((int64_t)vis.gzt - f.viewz);
    vis.x1 = x1 < 0 ? 0 : x1;
    vis.x2 = x2 >= v.width ? v.width - 1 : x2;
    Fixed iscale = FixedDiv(FRAC_UNIT, xscale);
    if (flip) {
        // A mirrored picture is read from just inside its last column backwards.
        vis.startfrac = p.width * FRAC_UNIT - 1;
        vis.xiscale = -iscale;
    } else {
        vis.startfrac = 0;
        vis.xiscale = iscale;
    }
    // Skips the picture columns cut off at the left edge: a Thing starting at column -5 begins
    // five steps of xiscale into its picture.
    if (vis.x1 > x1)
        vis.startfrac = Wrap((int64_t)vis.startfrac
                             + (int64_t)vis.xiscale * (vis.x1 - x1));
    vis.picture = pic;
    if (t.shadow)
        vis.colormap = -1;
    else if (t.fullbright)
        vis.colormap = 0;
    else {
        int index = xscale >> 12;
        if (index >= LIGHT_SCALES)
            index = LIGHT_SCALES - 1;
        vis.colormap = lights[index];
    }
    f.sprites.push_back(vis);
}

static void AddSprites(Frame &f, int sector)
{
    // A Sector is usually split into several subsectors, and its Things must be projected just
    // once per frame.
    if (f.sectorseen[(size_t)sector] == f.seenmark)
        return;
    f.sectorseen[(size_t)sector] = f.seenmark;
    const RScene &s = *f.sc;
    int light = std::clamp(f.light[(size_t)sector] >> 4, 0,
                           LIGHT_LEVELS - 1);
    /* A Sector lists its Things newest first. */
    for (size_t i = s.things.size(); i-- > 0;)
        if (s.things[i].sector == sector)
            ProjectSprite(f, s.things[i], f.vs->scalelight[light]);
}

static void Subsector(Frame &f, int num)
{
    const RScene &s = *f.sc;
    const RSub &sub = s.subs[(size_t)num];
    f.frontsector = sub.sector;
    const RSector &sec = s.sectors[(size_t)sub.sector];
    // A floor is given a plane only when it lies below the eye. These settings hold for the
    // AddLine calls that follow, until the next subsector replaces them.
    f.floorplane = sec.floorh < f.viewz
                       ? FindPlane(f, sec.floorh, sec.floorpic, f.light[(size_t)sub.sector]) : -1;
    f.ceilingplane = sec.ceilh > f.viewz
                             || (sec.ceilpic == s.skyflat && s.skyflat >= 0)
                         ? FindPlane(f, sec.ceilh, sec.ceilpic, f.light[(size_t)sub.sector])
                         : -1;
    AddSprites(f, sub.sector);
    for (int i = 0; i < sub.count; i++)
        AddLine(f, sub.first + i);
}

static void RenderNode(Frame &f, int num)
{
    // A set LEAF_BIT means the rest of the number is a subsector; otherwise it is a node.
    if (num & LEAF_BIT) {
        Subsector(f, num & ~LEAF_BIT);
        return;
    }
    const RNode &n = f.sc->nodes[(size_t)num];
    int side = PointOnSide(f.viewx, f.viewy, n.x, n.y, n.dx, n.dy);
    // The side holding the eye goes first. Front-to-back order is what the solid ranges, the clips
    // and the DrawSeg list are built on.
    RenderNode(f, n.child[side]);
    // Tested after the near side is finished, so that its walls can already hide the whole far
    // box.
    if (CheckBBox(f, n.box[side ^ 1]))
        RenderNode(f, n.child[side ^ 1]);
}

/* ------------------------------------------------------------------ */
/* Floors, ceilings and sky                                            */
/* ------------------------------------------------------------------ */

struct PlaneDraw {
    const uint8_t *flat;
    const int     *zlight;
    Fixed          height;
};

static void MapPlane(Frame &f, const PlaneDraw &pd, int y, int x1, int x2)
{
    const ViewSize &v = *f.vs;
    if (x2 < x1 || x1 < 0 || x2 >= v.width || y < 0 || y >= v.height)
        return;
    // For a floor 41 units below the eye, row 150 of a 200-row picture is 50.5 rows under the
    // horizon: yslope is about 3.17 and the distance about 130.
    Fixed distance = FixedMul(pd.height, v.yslope[(size_t)y]);
    Fixed xstep = FixedMul(distance, f.basexscale);
    Fixed ystep = FixedMul(distance, f.baseyscale);
    Fixed length = FixedMul(distance, v.distscale[(size_t)x1]);
    Angle angle = (f.viewangle + v.xtoangle[(size_t)x1]) >> FINE_SHIFT;
    Fixed xfrac = Wrap((int64_t)f.viewx + FixedMul(FineCosine[angle], length));
    // Negated because rows of a flat run against the map's y axis.
    Fixed yfrac = Wrap(-(int64_t)f.viewy - FixedMul(FineSine[angle], length));
    int index = distance >> 20;
    if (index >= LIGHT_DEPTHS)
        index = LIGHT_DEPTHS - 1;
    if (index < 0)
        index = 0;
    const uint8_t *cmap = ColourMap(f, pd.zlight[index]);
    /* The span walks x and y together in one word, six bits of whole
       flat unit and ten of fraction each, as the game's span drawer does. */
    uint32_t position = (((uint32_t)xfrac << 10) & 0xffff0000u)
                        | (((uint32_t)yfrac >> 6) & 0x0000ffffu);
    uint32_t step = (((uint32_t)xstep << 10) & 0xffff0000u)
                    | (((uint32_t)ystep >> 6) & 0x0000ffffu);
    uint8_t *dest = f.out + (size_t)y * v.width + x1;
    for (int x = x1; x <= x2; x++) {
        // Builds the index row * 64 + column from the packed word: the y part is shifted so its
        // six whole bits sit above the column's six. Column 3 of row 2 is 131.
        uint32_t ytemp = (position >> 4) & 0x0fc0;
        uint32_t xtemp = position >> 26;
        *dest++ = cmap[pd.flat[xtemp | ytemp]];
        position += step;
    }
}

static void DrawPlanes(Frame &f)
{
    const RScene &s = *f.sc;
    const ViewSize &v = *f.vs;
    for (size_t i = 0; i < f.planes.size(); i++) {
        Visplane &p = f.planes[i];
        // FindPlane makes planes for surfaces that no wall piece may end up marking; those have no
        // columns.
        if (p.minx > p.maxx)
            continue;
        uint16_t *top = PlaneTop(f, p), *bottom = PlaneBottom(f, p);
        if (p.pic == s.skyflat && s.skyflat >= 0) {
            /* The sky: full bright, its columns fixed to the view angle. */
            for (int x = p.minx; x <= p.maxx; x++) {
                if (top[x] == UNUSED_TOP || top[x] > bottom[x])
                    continue;
                // The shift leaves ten bits, 1024 texture columns for a full turn, so a
                // quarter-turn view spans 256 of them.
                Angle angle = (f.viewangle + v.xtoangle[(size_t)x]) >> 22;
                const uint8_t *src = s.skytexture >= 0
                    ? TextureColumn(f, s.skytexture, (int)angle)
                    : s.missingflat.data();
                DrawColumn(f, x, top[x], bottom[x], v.skyiscale,
                           100 * FRAC_UNIT, src, ColourMap(f, 0));
            }
            continue;
        }
        PlaneDraw pd;
        int pic = AnimatedFlat(f, p.pic);
        pd.flat = pic >= 0 && !s.flats[(size_t)pic].empty()
                      ? s.flats[(size_t)pic].data() : s.missingflat.data();
        // Floors lie below the eye and ceilings above it; the distance needs just the size of the
        // difference.
        pd.height = std::abs((int32_t)Wrap((int64_t)p.height - f.viewz));
        int light = std::clamp(p.light >> 4, 0, LIGHT_LEVELS - 1);
        pd.zlight = v.zlight[light];
        // Marks both neighbours as uncovered. The loop goes one column past maxx, where this mark
        // closes the runs still open; the two spare entries per block make the writes valid at the
        // picture's edges.
        top[p.maxx + 1] = UNUSED_TOP;
        top[p.minx - 1] = UNUSED_TOP;
        /* Rows whose run ends at a column are drawn there; rows that
           begin there are noted. */
        int *spanstart = f.spanstart.data();
        // Turns column runs into row spans. A row covered in columns 10 .. 14 has 10 noted in
        // spanstart at column 10 and is drawn as 10 .. 14 when column 15 no longer covers it.
        for (int x = p.minx; x <= p.maxx + 1; x++) {
            int t1 = top[x - 1], b1 = bottom[x - 1];
            int t2 = top[x], b2 = bottom[x];
            // A top of 0xffff with a bottom of 0 is an empty run for the four loops below.
            if (t1 == UNUSED_TOP)
                b1 = 0;
            if (t2 == UNUSED_TOP)
                b2 = 0;
            while (t1 < t2 && t1 <= b1) {
                MapPlane(f, pd, t1, spanstart[t1], x - 1);
                t1++;
            }
            while (b1 > b2 && b1 >= t1) {
                MapPlane(f, pd, b1, spanstart[b1], x - 1);
                b1--;
            }
            // t1 and b1 have by now moved past the rows just drawn, so these two loops note rows
            // the previous column did not cover and leave continuing rows with their old start.
            while (t2 < t1 && t2 <= b2) {
                spanstart[t2] = x;
                t2++;
            }
            while (b2 > b1 && b2 >= t2) {
                spanstart[b2] = x;
                b2--;
            }
        }
    }
}

/* ------------------------------------------------------------------ */
/* Things and two-sided middle textures                                */
/* ------------------------------------------------------------------ */

static void DrawVisSprite(Frame &f, const VisSprite &vis, const int16_t *clipbot,
                          const int16_t *cliptop)
{
    const RPicture &p = f.sc->pictures[(size_t)vis.picture];
    MaskedColumn m;
    m.floorclip = clipbot;
    m.ceilingclip = cliptop;
    m.colormap = vis.colormap < 0 ? nullptr : ColourMap(f, vis.colormap);
    // Mirroring affects the order of columns alone; down the column the step is positive either
    // way.
    Fixed xi = vis.xiscale < 0 ? -vis.xiscale : vis.xiscale;
    m.iscale = xi;
    m.texturemid = vis.texturemid;
    m.spryscale = vis.scale;
    m.sprtopscreen = Wrap((int64_t)f.vs->centeryfrac
                          - FixedMul(vis.texturemid, vis.scale));
    Fixed frac = vis.startfrac;
    const uint8_t *end = p.bytes.data() + p.size;
    for (int x = vis.x1; x <= vis.x2; x++) {
        // A null column is skipped, but frac still advances so that the rest stays in place.
        const uint8_t *col = p.Column(frac >> FRAC_BITS);
        if (col)
            DrawPosts(f, x, m, col, end);
        frac = Wrap((int64_t)frac + vis.xiscale);
    }
}

static void DrawSprite(Frame &f, const VisSprite &spr, int16_t *clipbot,
                       int16_t *cliptop)
{
    const RScene &s = *f.sc;
    for (int x = spr.x1; x <= spr.x2; x++)
        clipbot[x] = cliptop[x] = -2;
    /* The walls drawn in front of the Thing, nearest first, clip it. */
    for (size_t i = f.drawsegs.size(); i-- > 0;) {
        // The list is in front-to-back order and is read from its end. Clips only narrow during
        // the walk, so the first wall found in front of the Thing has the tightest copy, and a
        // column keeps the first value it gets.
        DrawSeg &ds = f.drawsegs[i];
        if (ds.x1 > spr.x2 || ds.x2 < spr.x1
            || (!ds.silhouette && ds.maskedcol < 0))
            continue;
        int r1 = std::max(ds.x1, spr.x1), r2 = std::min(ds.x2, spr.x2);
        Fixed lowscale, scale;
        if (ds.scale1 > ds.scale2) {
            lowscale = ds.scale2;
            scale = ds.scale1;
        } else {
            lowscale = ds.scale1;
            scale = ds.scale2;
        }
        const RSeg &seg = s.segs[(size_t)ds.seg];
        const RVertex &a = s.vertices[(size_t)seg.v1], &b = s.vertices[(size_t)seg.v2];
        // A wall is behind the Thing when even its nearer end has a smaller scale, or when only
        // its farther end does and the Thing stands on the wall's front side.
        if (scale < spr.scale
            || (lowscale < spr.scale
                && !PointOnSide(spr.gx, spr.gy, a.x, a.y,
                                Wrap((int64_t)b.x - a.x), Wrap((int64_t)b.y - a.y)))) {
            /* The wall is behind: its middle texture goes first. */
            if (ds.maskedcol >= 0)
                RenderMaskedSegRange(f, ds, r1, r2);
            continue;
        }
        int sil = ds.silhouette;
        // Beyond a 24-unit step up toward the eye, a Thing with its foot at 24 or higher is not
        // cut, while one at 0 loses its lower rows.
        if (spr.gz >= ds.bsilheight)
            sil &= ~SIL_BOTTOM;
        if (spr.gzt <= ds.tsilheight)
            sil &= ~SIL_TOP;
        const int16_t *bot = f.openings.data() + ds.sprbottomclip;
        const int16_t *top = f.openings.data() + ds.sprtopclip;
        for (int x = r1; x <= r2; x++) {
            // -2 stands for a column not clipped yet. It cannot be mistaken for a saved clip,
            // since those run from -1 to the picture's height.
            if ((sil & SIL_BOTTOM) && clipbot[x] == -2)
                clipbot[x] = bot[x];
            if ((sil & SIL_TOP) && cliptop[x] == -2)
                cliptop[x] = top[x];
        }
    }
    // Columns with no wall in front are open from top to bottom.
    for (int x = spr.x1; x <= spr.x2; x++) {
        if (clipbot[x] == -2)
            clipbot[x] = (int16_t)f.vs->height;
        if (cliptop[x] == -2)
            cliptop[x] = -1;
    }
    DrawVisSprite(f, spr, clipbot, cliptop);
}

static void DrawMasked(Frame &f)
{
    /* Farthest first; equals in the order they were found. */
    std::stable_sort(f.sprites.begin(), f.sprites.end(),
                     [](const VisSprite &a, const VisSprite &b) {
                         // Scale falls with distance, so ascending scale is back-to-front order
                         // and nearer Things are painted over farther ones.
                         return a.scale < b.scale;
                     });
    // One pair of clip rows serves all the Things in turn; DrawSprite resets the columns it uses.
    std::vector<int16_t> clipbot((size_t)f.vs->width), cliptop((size_t)f.vs->width);
    for (const VisSprite &spr : f.sprites)
        DrawSprite(f, spr, clipbot.data(), cliptop.data());
    // Draws the middle textures that no Thing caused to be drawn, going back to front. Columns
    // already done carry NO_COLUMN and are passed over.
    for (size_t i = f.drawsegs.size(); i-- > 0;)
        if (f.drawsegs[i].maskedcol >= 0)
            RenderMaskedSegRange(f, f.drawsegs[i], f.drawsegs[i].x1,
                                 f.drawsegs[i].x2);
}

/* ------------------------------------------------------------------ */
/* Frames                                                              */
/* ------------------------------------------------------------------ */

/* A glowing light after runs tics: down 8 a tic to just over its
   darkest, then up to just under its brightest, and down again. */
int GlowLight(const RSector &sec, int runs)
{
    int light = sec.maxlight, dir = -1;
    for (int i = 0; i < runs; i++) {
        // At a turning point the step is undone, so the level stays for one tic. With 128 and 160
        // as limits the levels run 152, 144, 136, 136, 144, 152, 152, 144.
        if (dir < 0) {
            light -= 8;
            if (light <= sec.minlight) {
                light += 8;
                dir = 1;
            }
        } else {
            light += 8;
            if (light >= sec.maxlight) {
                light -= 8;
                dir = -1;
            }
        }
    }
    return light;
}

/*
 * A Sector's light after tic + 1 tics of the game, for the lights that
 * change the same way in every game: the strobes that blink in step (dark
 * for darktime tics, bright for 5, starting dark on the first tic) and
 * the glow (8 a tic down to the darkest neighbour and back up).  Lights
 * that change at random keep their level.
 */
static int SectorLightAt(const RSector &sec, int tic)
{
    int runs = tic + 1;
    switch (sec.lightkind) {
    case LIGHT_STROBE: {
        int period = sec.darktime + 5;
        // With a darktime of 15 the period is 20: tics 0 to 14 are dark and 15 to 19 bright.
        return (runs - 1) % period < sec.darktime ? sec.minlight : sec.maxlight;
    }
    case LIGHT_GLOW:
        // Reduces runs to 1 .. glowperiod so that a late tic does not cost a long loop. With a
        // period of 6, run 7 is worked out as run 1.
        return GlowLight(sec, sec.glowperiod > 0 ? (runs - 1) % sec.glowperiod + 1
                                                 : runs);
    default:
        return sec.light;
    }
}

// Prepares the thread's Frame for one view. Each per-view field is set afresh, since the Frame
// still holds what the previous view left, perhaps of another size or scene.
static void SetUpFrame(Frame &f, const ViewCamera *cam, const ViewSize *vs,
                       bool draw, uint8_t *out)
{
    const RScene &s = SceneData();
    f.vs = vs;
    f.sc = &s;
    f.draw = draw;
    f.out = out;
    f.viewx = cam->x;
    f.viewy = cam->y;
    f.viewz = cam->z;
    f.viewangle = cam->angle;
    f.tic = cam->tic < 0 ? 0 : cam->tic;
    f.viewsin = FineSine[cam->angle >> FINE_SHIFT];
    f.viewcos = FineCosine[cam->angle >> FINE_SHIFT];
    f.counts = ViewCounts{ 0, 0, 0, 0 };
    int W = vs->width, H = vs->height;
    f.ceilingclip.assign((size_t)W, -1);
    f.floorclip.assign((size_t)W, (int16_t)H);
    f.solid.assign((size_t)W + 8, ClipRange{ 0, 0 });
    // Guards for the columns left and right of the picture. They let the searches in the clip
    // functions stop without checking the list's end, and they are part of the reported count.
    f.solid[0] = { -0x7fffffff, -1 };
    f.solid[1] = { W, 0x7fffffff };
    f.solidend = 2;
    f.counts.solidsegs = 2;
    f.drawsegs.clear();
    f.drawsegs.reserve(VIEW_MAX_DRAWSEGS);
    if (f.openings.size() < (size_t)W * 64)
        f.openings.resize((size_t)W * 64);
    // Two constant blocks: -1 from index 0 and the height from index W. Used as lower and upper
    // clip by solid walls, they leave no row of a Thing visible.
    for (int x = 0; x < W; x++) {
        f.openings[(size_t)x] = -1;
        f.openings[(size_t)(W + x)] = (int16_t)H;
    }
    f.lastopening = 2 * W;
    f.planes.clear();
    f.sprites.clear();
    // Another number of Sectors means another scene, so the marks start again from zero.
    if (f.sectorseen.size() != s.sectors.size()) {
        f.sectorseen.assign(s.sectors.size(), 0);
        f.seenmark = 0;
    }
    f.seenmark++;
    f.light.resize(s.sectors.size());
    // Worked out once per frame, so walls, flats and Things of a Sector agree on its light.
    for (size_t i = 0; i < s.sectors.size(); i++)
        f.light[i] = SectorLightAt(s.sectors[i], f.tic);
    f.spanstart.assign((size_t)H, 0);
    // The direction a quarter turn right of the view is the way a flat is crossed from one screen
    // column to the next. Dividing by the half width gives the movement per column at distance 1.
    Angle a = (f.viewangle - ANG90) >> FINE_SHIFT;
    f.basexscale = FixedDiv(FineCosine[a], vs->centerxfrac);
    f.baseyscale = -FixedDiv(FineSine[a], vs->centerxfrac);
}

static void WalkFrame(Frame &f)
{
    // The same walk serves RenderView and CountView, so the counts come from the code that draws.
    RenderNode(f, f.sc->root);
    f.counts.visplanes = (int)f.planes.size();
}

/* Each thread keeps its frame's blocks from one view to the next. */
static thread_local Frame ThreadFrame;

static Frame &GetFrame(void)
{
    return ThreadFrame;
}

void RenderView(const ViewCamera *cam, uint8_t *pixels, int width, int height,
                ViewCounts *counts)
{
    MakeTables();
    // The large tables need both dimensions to be reached; 640 x 300, for example, is drawn from
    // the small ones.
    const ViewSize *vs = width >= 640 && height >= 400 ? &Size640 : &Size320;
    if (!SceneData().ready) {
        memset(pixels, 0, (size_t)width * height);
        if (counts)
            *counts = ViewCounts{ 0, 0, 0, 0 };
        return;
    }
    Frame &f = GetFrame();
    /* Drawn in a picture of the table's size; the caller's may be taller
       or wider only by what the tables do not cover, which stays black. */
    std::vector<uint8_t> own;
    uint8_t *out = pixels;
    // The drawing functions step by the table's width, so a caller's buffer of another shape
    // cannot be drawn into directly.
    if (width != vs->width || height != vs->height) {
        own.assign((size_t)vs->width * vs->height, 0);
        out = own.data();
    }
    memset(out, 0, (size_t)vs->width * vs->height);
    SetUpFrame(f, cam, vs, true, out);
    WalkFrame(f);
    // Planes are complete only when the walk has ended, since later walls can still widen them.
    // Things and middle textures come last because they are painted over both walls and flats.
    DrawPlanes(f);
    DrawMasked(f);
    if (out != pixels) {
        memset(pixels, 0, (size_t)width * height);
        for (int y = 0; y < height && y < vs->height; y++)
            memcpy(pixels + (size_t)y * width, out + (size_t)y * vs->width,
                   (size_t)std::min(width, vs->width));
    }
    if (counts)
        *counts = f.counts;
}

void CountView(const ViewCamera *cam, ViewCounts *counts)
{
    MakeTables();
    if (!SceneData().ready) {
        *counts = ViewCounts{ 0, 0, 0, 0 };
        return;
    }
    Frame &f = GetFrame();
    // A null picture is acceptable since draw is false, which keeps StoreWallRange from calling
    // DrawColumn, and the plane and masked passes are not run. Counts are taken at 320 x 200
    // whatever size is previewed.
    SetUpFrame(f, cam, &Size320, false, nullptr);
    WalkFrame(f);
    *counts = f.counts;
}

/* ------------------------------------------------------------------ */
/* Where the eye stands                                                */
/* ------------------------------------------------------------------ */

int ScenePointInSub(Fixed x, Fixed y)
{
    MakeTables();
    const RScene &s = SceneData();
    // The scene must be ready; ViewFloorAt and ViewBodyHeights test that first. A root that is
    // itself a leaf is returned without entering the loop.
    int n = s.root;
    while (!(n & LEAF_BIT)) {
        const RNode &node = s.nodes[(size_t)n];
        n = node.child[PointOnSide(x, y, node.x, node.y, node.dx, node.dy)];
    }
    return n & ~LEAF_BIT;
}

int32_t ViewFloorAt(int32_t x, int32_t y)
{
    const RScene &s = SceneData();
    if (!s.ready)
        return 0;
    return s.sectors[(size_t)s.subs[(size_t)ScenePointInSub(x, y)].sector].floorh;
}

/*
 * Whether the segment from a to b meets the open square of half-side r
 * around (x, y).  A segment along the square's edge, or through one of
 * its corners only, does not: the game's body touches such a line without
 * standing across it.  Exact in 64 bits: the ends are whole map units.
 */
static bool LineCrossesBox(const RVertex &a, const RVertex &b, Fixed x, Fixed y,
                           Fixed r)
{
    int64_t left = (int64_t)x - r, right = (int64_t)x + r;
    int64_t bottom = (int64_t)y - r, top = (int64_t)y + r;
    // Comparing with equality included is what makes a line that merely touches the square's edge
    // fail here.
    if (right <= std::min(a.x, b.x) || left >= std::max(a.x, b.x)
        || top <= std::min(a.y, b.y) || bottom >= std::max(a.y, b.y))
        return false;
    /* The sides of the line the corners lie on: the line crosses the
       square when one corner lies strictly on each side. */
    int64_t dx = ((int64_t)b.x - a.x) >> FRAC_BITS, dy = ((int64_t)b.y - a.y) >> FRAC_BITS;
    bool front = false, back = false;
    for (int64_t cx : { left, right })
        for (int64_t cy : { bottom, top }) {
            // The sign tells on which side of the line a corner lies, and 0 means on it. Corners
            // on the line set neither flag, so a line through one corner alone does not count as
            // crossing.
            int64_t cross = (cx - a.x) * dy - (cy - a.y) * dx;
            front = front || cross > 0;
            back = back || cross < 0;
        }
    return front && back;
}

void ViewBodyHeights(int32_t x, int32_t y, int32_t *floor, int32_t *ceiling)
{
    const RScene &s = SceneData();
    if (!s.ready) {
        *floor = *ceiling = 0;
        return;
    }
    // Begins with the Sector under the centre, so a body that crosses no line gets just that floor
    // and ceiling.
    const RSector &at = s.sectors[(size_t)s.subs[(size_t)ScenePointInSub(x, y)].sector];
    Fixed high = at.floorh, low = at.ceilh;
    const Fixed radius = 16 * FRAC_UNIT;
    const size_t nv = s.vertices.size(), ns = s.sides.size(), nsec = s.sectors.size();
    for (const RLine &ld : s.lines) {
        /* A LineDef with one SideDef stops the body before it crosses;
           the preview walks through walls and takes it for none. */
        if (ld.side[0] < 0 || ld.side[1] < 0 || (size_t)ld.side[0] >= ns
            || (size_t)ld.side[1] >= ns || ld.v1 < 0 || (size_t)ld.v1 >= nv
            || ld.v2 < 0 || (size_t)ld.v2 >= nv)
            continue;
        if (!LineCrossesBox(s.vertices[(size_t)ld.v1], s.vertices[(size_t)ld.v2], x, y,
                            radius))
            continue;
        // Both sides of a crossed line count: a body at floor 0 whose square reaches over a
        // 24-unit step rests at 24.
        for (int side : ld.side) {
            int sec = s.sides[(size_t)side].sector;
            if (sec < 0 || (size_t)sec >= nsec)
                continue;
            high = std::max(high, s.sectors[(size_t)sec].floorh);
            low = std::min(low, s.sectors[(size_t)sec].ceilh);
        }
    }
    *floor = high;
    *ceiling = low;
}

int32_t ViewEyeAt(int32_t x, int32_t y)
{
    Fixed floor, ceil;
    ViewBodyHeights(x, y, &floor, &ceil);
    int64_t z = (int64_t)floor + 41 * FRAC_UNIT;
    // The ceiling has the last word: with the floor at 0 and the ceiling at 40 the eye is at 36
    // and not 41.
    if (z > (int64_t)ceil - 4 * FRAC_UNIT)
        z = (int64_t)ceil - 4 * FRAC_UNIT;
    return Wrap(z);
}

int MissingTextureColour(void)
{
    return SceneData().missingcolour;
}

bool CameraAt(int x, int y, int angle_degrees, ViewCamera *cam)
{
    if (!SceneData().ready)
        return false;
    // The point is passed as both corners, and a negative result means it lies in no Sector. cam
    // is left untouched on either failure.
    if (GetCurObject(KIND_SECTOR, (int16_t)x, (int16_t)y, (int16_t)x,
                     (int16_t)y) < 0)
        return false;
    cam->x = x * FRAC_UNIT;
    cam->y = y * FRAC_UNIT;
    cam->z = ViewEyeAt(cam->x, cam->y);
    // Whole division drops the angle to a multiple of 45 toward zero, so 100 becomes 90. A
    // negative one wraps as an unsigned angle: -45 becomes 315.
    cam->angle = ANG45 * (uint32_t)(angle_degrees / 45);
    cam->tic = 0;
    return true;
}
