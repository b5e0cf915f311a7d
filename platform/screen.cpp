/*
 * screen.cpp -- the software screen: display modes, an indexed framebuffer
 * and the drawing operations the program's graphics layer is built on
 * (lines, XOR lines, thick lines, circles, bars, 8x8 text, a clipping
 * window with its own origin, pixels, pixel blocks, colour registers), and
 * screenshots.  The back end only presents what is drawn here.
 *
 * The program computed screen coordinates in 16 bits; here they are ints
 * and are clipped exactly (in 64 and 128 bits), so a point far off the
 * screen stays off it instead of wrapping into view, and a line from
 * (-32768, -32768) to (32767, 32767) costs only the pixels it shows.
 */
#include "platform/sys_local.h"
#include "platform/platform_testing.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

/* The display modes, by driver name and mode number. */
struct ScreenMode {
    const char *driver;
    int         mode;
    int         width, height;
    int         colours;
};

static const ScreenMode ScreenModes[] = {
    {"VGA",    2,  640,  480,  16},
    {"VESA",   0,  640,  400, 256},
    {"VESA",   1,  640,  480, 256},
    {"VESA",   2,  800,  600, 256},
    {"VESA",   3, 1024,  768, 256},
    {"VESA",   4, 1280, 1024, 256},
    {"VGA256", 0,  640,  480, 256},
};

/* The 16 standard colours of the 16-colour mode, 6-bit components. */
static const uint8_t StandardRgb6[16][3] = {
    { 0,  0,  0}, { 0,  0, 42}, { 0, 42,  0}, { 0, 42, 42},
    {42,  0,  0}, {42,  0, 42}, {42, 21,  0}, {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

enum {
    SCREEN_ERR_DRIVER = -3,     /* no such driver */
    SCREEN_ERR_MODE   = -10,    /* the driver has no such mode */
    SCREEN_ERR_WINDOW = -11     /* the back end could not show it */
};

unsigned long SysScreenChanges;

static std::vector<uint8_t> Frame;      /* Width x Height colour indices */
static int Width, Height, Colours;
static int ModeWidth, ModeHeight;       /* the mode's own size */
static int Open;
static int Colour, BkColour;            /* already masked to the mode */
static int Xor, Thick;
static int64_t OrgX, OrgY;              /* clipping window's origin */
static int64_t ClipX1, ClipY1, ClipX2, ClipY2;  /* inclusive, on screen */
static uint8_t Registers[768];          /* the colour registers, 6-bit */
static char ErrorText[200];
static std::string FailDriver;          /* tests: this driver refuses */

static int Mask(int colour)
{
    return colour & (Colours - 1);
}

/* Sets one pixel at absolute coordinates known to be inside the clip. */
static inline void Plot(int64_t x, int64_t y, int colour, int xormode)
{
    uint8_t &p = Frame[(size_t)(y * Width + x)];
    p = xormode ? (uint8_t)(p ^ colour) : (uint8_t)colour;
}

static inline int InClip(int64_t x, int64_t y)
{
    return x >= ClipX1 && x <= ClipX2 && y >= ClipY1 && y <= ClipY2;
}

static void DefaultRegisters(void)
{
    for (int i = 0; i < 256; i++) {
        uint8_t grey = (uint8_t)(i * 63 / 255);
        for (int c = 0; c < 3; c++)
            Registers[3 * i + c] = i < 16 ? StandardRgb6[i][c] : grey;
    }
}

int SysScreenOpen(const char *driver, int mode)
{
    const ScreenMode *m = nullptr;
    int known = 0;
    for (const ScreenMode &s : ScreenModes) {
        if (driver != nullptr && strcasecmp(s.driver, driver) == 0) {
            known = 1;
            if (s.mode == mode)
                m = &s;
        }
    }
    if (!known) {
        snprintf(ErrorText, sizeof ErrorText,
                 "no display driver named \"%s\"", driver ? driver : "");
        return SCREEN_ERR_DRIVER;
    }
    if (m == nullptr) {
        snprintf(ErrorText, sizeof ErrorText,
                 "display driver %s has no mode %d", driver, mode);
        return SCREEN_ERR_MODE;
    }
    if (!FailDriver.empty() && strcasecmp(FailDriver.c_str(), driver) == 0) {
        snprintf(ErrorText, sizeof ErrorText,
                 "display driver %s refused to start", driver);
        return SCREEN_ERR_WINDOW;
    }
    if (Open)
        SysScreenClose();

    char err[160];
    if (SysBackendOf()->Open(m->width, m->height, err, sizeof err) != 0) {
        snprintf(ErrorText, sizeof ErrorText, "cannot open a window: %s", err);
        return SCREEN_ERR_WINDOW;
    }
    ModeWidth = m->width;
    ModeHeight = m->height;
    SysBackendOf()->ScreenSize(ModeWidth, ModeHeight, &Width, &Height);
    Colours = m->colours;
    Frame.assign((size_t)Width * Height, 0);
    Open = 1;
    Colour = Colours - 1;
    BkColour = 0;
    Xor = 0;
    Thick = 0;
    SysScreenViewportReset();
    DefaultRegisters();
    SysScreenChanges++;
    return 0;
}

const char *SysScreenErrorText(int code)
{
    if (code == 0)
        return "no error";
    return ErrorText[0] ? ErrorText : "graphics error";
}

void SysScreenFailDriver(const char *driver)
{
    FailDriver = driver ? driver : "";
}

void SysScreenClose(void)
{
    if (!Open)
        return;
    Open = 0;
    SysBackendOf()->Close();
}

int SysScreenFollowWindow(void)
{
    if (!Open)
        return 0;
    int w, h;
    SysBackendOf()->ScreenSize(ModeWidth, ModeHeight, &w, &h);
    if (w == Width && h == Height)
        return 0;
    Width = w;
    Height = h;
    Frame.assign((size_t)Width * Height, (uint8_t)BkColour);
    SysScreenViewportReset();
    SysScreenChanges++;
    return 1;
}

int SysScreenShown(void)
{
    return Open && SysBackendOf()->live;
}

int SysDisplayAvailable(char *why, size_t size)
{
    char err[200] = "";
    if (SysBackendOf()->Available(err, sizeof err))
        return 1;
    if (size > 0)
        snprintf(why, size, "%s", err);
    return 0;
}

int SysScreenIsOpen(void)   { return Open; }
int SysScreenWidth(void)    { return Width; }
int SysScreenHeight(void)   { return Height; }
int SysScreenColours(void)  { return Colours ? Colours : 16; }

void SysScreenClear(void)
{
    if (!Open)
        return;
    memset(Frame.data(), BkColour, Frame.size());
    SysScreenChanges++;
    SysScreenBusy();
}

void SysScreenSetColor(int colour)
{
    if (Open)
        Colour = Mask(colour);
}

void SysScreenSetBkColor(int colour)
{
    if (Open)
        BkColour = Mask(colour);
}

void SysScreenSetXorMode(int on)     { Xor = on != 0; }
void SysScreenSetThickLines(int on)  { Thick = on != 0; }

/* Floor and ceiling of a / b for b > 0. */
static __int128 FloorDiv(__int128 a, __int128 b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
static __int128 CeilDiv(__int128 a, __int128 b)
{
    return -FloorDiv(-a, b);
}

/*
 * One thin line in absolute coordinates.  Along the major axis u the line
 * has one pixel per step i = 0 .. du, the minor coordinate being v1 + the
 * nearest integer to i * dv / du (halves away from the start); the ends
 * are put in a fixed order first so that both directions agree.  The
 * visible steps are found by solving for them, not by walking to them.
 */
static void ThinLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    int64_t adx = x2 > x1 ? x2 - x1 : x1 - x2;
    int64_t ady = y2 > y1 ? y2 - y1 : y1 - y2;
    int xmajor = adx >= ady;
    int64_t u1 = xmajor ? x1 : y1, v1 = xmajor ? y1 : x1;
    int64_t u2 = xmajor ? x2 : y2, v2 = xmajor ? y2 : x2;
    int64_t ulo = xmajor ? ClipX1 : ClipY1, uhi = xmajor ? ClipX2 : ClipY2;
    int64_t vlo = xmajor ? ClipY1 : ClipX1, vhi = xmajor ? ClipY2 : ClipX2;
    if (u1 > u2 || (u1 == u2 && v1 > v2)) {
        int64_t t = u1; u1 = u2; u2 = t;
        t = v1; v1 = v2; v2 = t;
    }
    int64_t du = u2 - u1, dv = v2 - v1;
    int64_t adv = dv < 0 ? -dv : dv;
    int sv = dv < 0 ? -1 : 1;

    /* Steps whose u is visible. */
    int64_t ia = ulo - u1 > 0 ? ulo - u1 : 0;
    int64_t ib = uhi - u1 < du ? uhi - u1 : du;
    if (ia > ib)
        return;

    /* Steps whose v offset q(i) lies in [klo, khi]. */
    int64_t klo = sv > 0 ? vlo - v1 : v1 - vhi;
    int64_t khi = sv > 0 ? vhi - v1 : v1 - vlo;
    if (adv == 0) {
        if (klo > 0 || khi < 0)
            return;
    } else {
        __int128 d2 = (__int128)2 * adv;
        __int128 lo = CeilDiv((__int128)2 * du * klo - du, d2);
        __int128 hi = CeilDiv((__int128)2 * du * (khi + 1) - du, d2) - 1;
        if (lo > ia)
            ia = lo > ib ? ib + 1 : (int64_t)lo;
        if (hi < ib)
            ib = hi < ia ? ia - 1 : (int64_t)hi;
        if (ia > ib)
            return;
    }

    /* q(i) = floor((2 i adv + du) / (2 du)), stepped with its remainder. */
    int64_t q = 0, rem = 0, twodu = 2 * du, step = 2 * adv;
    if (du > 0) {
        __int128 num = (__int128)2 * ia * adv + du;
        q = (int64_t)(num / twodu);
        rem = (int64_t)(num % twodu);
    }
    for (int64_t i = ia; i <= ib; i++) {
        int64_t u = u1 + i, v = v1 + sv * q;
        if (xmajor)
            Plot(u, v, Colour, Xor);
        else
            Plot(v, u, Colour, Xor);
        rem += step;
        if (rem >= twodu) {
            rem -= twodu;
            q++;
        }
    }
}

void SysScreenLine(int x1, int y1, int x2, int y2)
{
    if (!Open)
        return;
    int64_t ax1 = OrgX + x1, ay1 = OrgY + y1, ax2 = OrgX + x2, ay2 = OrgY + y2;
    if (!Thick) {
        ThinLine(ax1, ay1, ax2, ay2);
    } else {
        /* Two neighbours across the minor axis: three disjoint lines. */
        int64_t adx = ax2 > ax1 ? ax2 - ax1 : ax1 - ax2;
        int64_t ady = ay2 > ay1 ? ay2 - ay1 : ay1 - ay2;
        for (int k = -1; k <= 1; k++) {
            if (adx >= ady)
                ThinLine(ax1, ay1 + k, ax2, ay2 + k);
            else
                ThinLine(ax1 + k, ay1, ax2 + k, ay2);
        }
    }
    SysScreenChanges++;
}

/* The circle's y for x in its first octant: the y whose midpoint test
   (x^2 + (y - 1/2)^2 <= r^2) is last met. */
static int64_t CircleY(int64_t r, int64_t x)
{
    int64_t d = 4 * (r * r - x * x);
    int64_t s = (int64_t)__builtin_sqrt((double)d);
    while (s > 0 && s * s > d)
        s--;
    while ((s + 1) * (s + 1) <= d)
        s++;
    return (s + 1) / 2;
}

/* The x range [lo, hi] (within 0 .. max) whose +x or -x lands in [a, b]
   around centre c; lo > hi when none does. */
static void MirroredRange(int64_t c, int64_t a, int64_t b, int64_t max,
                          int64_t *lo, int64_t *hi)
{
    int64_t p = a - c, q = b - c;       /* +x must be in [p, q] */
    int64_t l, h;
    if (p <= 0 && q >= 0) {
        l = 0;
        h = q > -p ? q : -p;
    } else if (p > 0) {
        l = p;
        h = q;
    } else {
        l = -q;
        h = -p;
    }
    *lo = l;
    *hi = h < max ? h : max;
}

void SysScreenCircle(int x, int y, int r)
{
    if (!Open || r < 0 || r > (1 << 30))
        return;
    int64_t cx = OrgX + x, cy = OrgY + y;
    SysScreenChanges++;
    if (r == 0) {
        if (InClip(cx, cy))
            Plot(cx, cy, Colour, Xor);
        return;
    }
    if (cx + r < ClipX1 || cx - r > ClipX2 || cy + r < ClipY1 || cy - r > ClipY2)
        return;

    /* The first octant runs from x = 0 while x <= y. */
    int64_t lo = 0, hi = r;
    while (lo < hi) {
        int64_t mid = lo + (hi - lo + 1) / 2;
        if (mid <= CircleY(r, mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    int64_t xmax = lo;

    /* Points (cx +- t, cy +- y(t)): only the t whose screen x is visible. */
    int64_t a, b;
    MirroredRange(cx, ClipX1, ClipX2, xmax, &a, &b);
    for (int64_t t = a; t <= b; t++) {
        int64_t s = CircleY(r, t);
        int64_t pts[4][2] = {{cx + t, cy + s}, {cx - t, cy + s},
                             {cx + t, cy - s}, {cx - t, cy - s}};
        for (int k = 0; k < 4; k++) {
            if (t == 0 && (k & 1))
                continue;
            if (InClip(pts[k][0], pts[k][1]))
                Plot(pts[k][0], pts[k][1], Colour, Xor);
        }
    }
    /* Points (cx +- y(t), cy +- t): only the t whose screen y is visible;
       t == y(t) was drawn above. */
    MirroredRange(cy, ClipY1, ClipY2, xmax, &a, &b);
    for (int64_t t = a; t <= b; t++) {
        int64_t s = CircleY(r, t);
        if (s == t)
            continue;
        int64_t pts[4][2] = {{cx + s, cy + t}, {cx + s, cy - t},
                             {cx - s, cy + t}, {cx - s, cy - t}};
        for (int k = 0; k < 4; k++) {
            if (t == 0 && (k & 1))
                continue;
            if (InClip(pts[k][0], pts[k][1]))
                Plot(pts[k][0], pts[k][1], Colour, Xor);
        }
    }
}

void SysScreenBar(int x1, int y1, int x2, int y2)
{
    if (!Open)
        return;
    int64_t ax1 = OrgX + (x1 < x2 ? x1 : x2), ax2 = OrgX + (x1 < x2 ? x2 : x1);
    int64_t ay1 = OrgY + (y1 < y2 ? y1 : y2), ay2 = OrgY + (y1 < y2 ? y2 : y1);
    if (ax1 < ClipX1) ax1 = ClipX1;
    if (ay1 < ClipY1) ay1 = ClipY1;
    if (ax2 > ClipX2) ax2 = ClipX2;
    if (ay2 > ClipY2) ay2 = ClipY2;
    for (int64_t yy = ay1; yy <= ay2; yy++)
        if (ax1 <= ax2)
            memset(&Frame[(size_t)(yy * Width + ax1)], Colour,
                   (size_t)(ax2 - ax1 + 1));
    SysScreenChanges++;
    SysScreenBusy();
}

const uint8_t *SysFontGlyph(unsigned char c)
{
    return SysFont8x8[c];
}

void SysScreenText(int x, int y, const char *text)
{
    if (!Open || text == nullptr)
        return;
    int64_t ax = OrgX + x, ay = OrgY + y;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++, ax += 8) {
        if (ax > ClipX2 || ay > ClipY2 || ay + 7 < ClipY1)
            break;
        if (ax + 7 < ClipX1)
            continue;
        const uint8_t *glyph = SysFont8x8[*p];
        for (int row = 0; row < 8; row++)
            for (int col = 0; col < 8; col++)
                if ((glyph[row] & (0x80 >> col)) && InClip(ax + col, ay + row))
                    Plot(ax + col, ay + row, Colour, 0);
    }
    SysScreenChanges++;
    SysScreenBusy();
}

void SysScreenViewport(int x1, int y1, int x2, int y2)
{
    OrgX = x1;
    OrgY = y1;
    ClipX1 = x1 > 0 ? x1 : 0;
    ClipY1 = y1 > 0 ? y1 : 0;
    ClipX2 = x2 < Width - 1 ? x2 : Width - 1;
    ClipY2 = y2 < Height - 1 ? y2 : Height - 1;
}

void SysScreenViewportReset(void)
{
    SysScreenViewport(0, 0, Width - 1, Height - 1);
}

void SysScreenPutPixel(int x, int y, int colour)
{
    if (!Open)
        return;
    int64_t ax = OrgX + x, ay = OrgY + y;
    if (InClip(ax, ay)) {
        Plot(ax, ay, Mask(colour), 0);
        SysScreenChanges++;
    }
}

int SysScreenGetPixel(int x, int y)
{
    int64_t ax = OrgX + x, ay = OrgY + y;
    if (Frame.empty() || ax < 0 || ay < 0 || ax >= Width || ay >= Height)
        return 0;
    return Frame[(size_t)(ay * Width + ax)];
}

void SysScreenPutBlock(int x, int y, int w, int h, const uint8_t *pixels)
{
    if (!Open || pixels == nullptr || w <= 0 || h <= 0)
        return;
    for (int row = 0; row < h; row++) {
        int64_t ay = OrgY + y + row;
        if (ay < ClipY1 || ay > ClipY2)
            continue;
        for (int col = 0; col < w; col++) {
            int64_t ax = OrgX + x + col;
            if (ax >= ClipX1 && ax <= ClipX2)
                Plot(ax, ay, Mask(pixels[(size_t)row * w + col]), 0);
        }
    }
    SysScreenChanges++;
    SysScreenBusy();
}

void SysScreenSetPalette(const uint8_t *rgb6)
{
    for (int i = 0; i < 768; i++)
        Registers[i] = rgb6[i] & 63;
    SysScreenChanges++;
}

const uint8_t *SysScreenPaletteRegisters(void)
{
    return Registers;
}

const uint8_t *SysScreenPixels(void)
{
    return Frame.empty() ? nullptr : Frame.data();
}

/* A 6-bit component as the 8 bits the display shows. */
static uint8_t Expand6(uint8_t v)
{
    return (uint8_t)(v << 2 | v >> 4);
}

void SysScreenRgb(uint32_t rgb[256])
{
    for (int i = 0; i < 256; i++) {
        const uint8_t *c = Colours == 256 ? &Registers[3 * i]
                                          : StandardRgb6[i & 15];
        rgb[i] = (uint32_t)Expand6(c[0]) << 16 | (uint32_t)Expand6(c[1]) << 8
                 | Expand6(c[2]);
    }
}

int SysScreenShot(const char *pngfile)
{
    if (Frame.empty())
        return -1;
    return SysWritePng(pngfile, Frame.data(), Width, Height);
}

int SysWritePng(const char *pngfile, const uint8_t *pixels, int width,
                int height)
{
    if (pngfile == nullptr || pixels == nullptr || width <= 0 || height <= 0
        || SysFileRefused(pngfile))
        return -1;
    FILE *f = fopen(pngfile, "wb");
    if (f == nullptr)
        return -1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr,
                                              nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        fclose(f);
        remove(pngfile);
        return -1;
    }
    png_init_io(png, f);
    int ncolours = Colours == 256 ? 256 : 16;
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    uint32_t rgb[256];
    SysScreenRgb(rgb);
    png_color pal[256];
    for (int i = 0; i < ncolours; i++) {
        pal[i].red = (png_byte)(rgb[i] >> 16);
        pal[i].green = (png_byte)(rgb[i] >> 8);
        pal[i].blue = (png_byte)rgb[i];
    }
    png_set_PLTE(png, info, pal, ncolours);
    png_write_info(png, info);
    for (int row = 0; row < height; row++)
        png_write_row(png, pixels + (size_t)row * width);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return fclose(f) == 0 ? 0 : -1;
}

void SysScreenPresent(void)
{
    SysBackendOf()->Present(PRESENT_FORCE);
}

void SysScreenBusy(void)
{
    SysBackendOf()->Present(PRESENT_BUSY);
}
