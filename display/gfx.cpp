/*
 * gfx.cpp -- the graphics layer: opening and switching the display modes,
 * the game's palette and the standard colours, drawing in map and screen
 * coordinates, panels, meters, text, the editor's own pointer, and three
 * small geometry helpers.  Everything reaches the screen through the
 * Sys...Screen functions of the platform layer.
 */
#include "display/gfx.h"
#include "zal.h"
#include "platform/platform.h"
#include "diagnostics/diagnostics.h"
#include "memory/memory.h"
#include "wad/wads.h"

#include <cmath>
#include <cstring>

int16_t GfxMode = 0;
int16_t ScrMaxX = 639, ScrMaxY = 479;
int16_t ScrCenterX = 319, ScrCenterY = 239;
int16_t OrigX = 0, OrigY = 0;
int16_t Scale = 1;
int16_t PointerX = 0, PointerY = 0;

/* The standard colours' entries in the game's palette. */
static const int16_t DoomColour[16] = {
    0, 202, 118, 194, 183, 253, 144, 88, 96, 197, 112, 193, 176, 250, 231, 4
};

static int16_t FirstStart = 1;
static char ChosenDriver[16] = "VGA";   /* the choice of the first start */
static int ChosenMode = 2;
static int Vga256 = 0;                  /* 0 not installed, 1 installed, -1 failed */
static int16_t TextX = 0, TextY = 0;    /* where DrawScreenText goes on */

/* A fatal error shows the screen a moment, then gives the console back
   for its message. */
static void CloseScreenOnFatal(void)
{
    if (GfxMode != 0) {
        SysDelay(1000);
        TermGfx();
    }
}
[[maybe_unused]] static const bool GfxRegistered =
    (RegisterCleanUp(CloseScreenOnFatal, CLEANUP_SCREEN), true);

int16_t SetScale(int scale)
{
    if (scale < MIN_SCALE)
        scale = MIN_SCALE;
    if (scale > MAX_SCALE)
        scale = MAX_SCALE;
    Scale = (int16_t)scale;
    return Scale;
}

static int IsStandardVga(const char *driver, int mode)
{
    return strcmp(driver, "VGA") == 0 && mode == 2;
}

static void OpenOrDie(const char *driver, int mode)
{
    int err = SysScreenOpen(driver, mode);
    if (err != 0)
        ProgError("graphics error: %s", SysScreenErrorText(err));
}

static void SetScreenGlobals(void)
{
    ScrMaxX = (int16_t)(SysScreenWidth() - 1);
    ScrMaxY = (int16_t)(SysScreenHeight() - 1);
    ScrCenterX = (int16_t)(ScrMaxX / 2);
    ScrCenterY = (int16_t)(ScrMaxY / 2);
}

void InitGfx(void)
{
    printf("Switching to graphics mode...\n");
    fflush(stdout);
    int opened = 0;
    if (FirstStart) {
        /* The driver's mode 2 of "VGA" would be the standard one again. */
        if (VideoMode > 0 && BGIDriver != nullptr
            && SysScreenOpen(BGIDriver, VideoMode) == 0) {
            opened = 1;
            if (SysScreenColours() == 16) {
                strcpy(ChosenDriver, "VGA");
                ChosenMode = 2;
            } else {
                snprintf(ChosenDriver, sizeof ChosenDriver, "%s", BGIDriver);
                ChosenMode = VideoMode;
            }
        } else {
            strcpy(ChosenDriver, "VGA");
            ChosenMode = 2;
        }
    }
    if (!opened)
        OpenOrDie(ChosenDriver, ChosenMode);
    if (IsStandardVga(ChosenDriver, ChosenMode)) {
        GfxMode = 2;
    } else {
        GfxMode = (int16_t)-ChosenMode;
        SetDoomPalette(0);
    }
    SysScreenSetThickLines(0);
    SysScreenSetXorMode(0);
    SysScreenSetBkColor(TranslateToDoomColor(BLACK));
    FirstStart = 0;
    SetScreenGlobals();
}

int GfxAvailable(void)
{
    char why[200];
    if (SysDisplayAvailable(why, sizeof why))
        return 1;
    printf("[No window can open: %s.  To run without one, set "
           "ZAL_DISPLAY=headless and give the keys in a ZAL_EVENTS script.]\n",
           why);
    return 0;
}

int FollowScreenSize(void)
{
    if (GfxMode == 0 || !SysScreenFollowWindow())
        return 0;
    SetScreenGlobals();
    if (UseMouse)
        ResetMouseLimits();
    return 1;
}

void TermGfx(void)
{
    if (GfxMode != 0) {
        SysScreenClose();
        GfxMode = 0;
    }
}

/*
 * When the 256-colour driver fails, the 16-colour screen is reopened and
 * the program stays in the 16-colour state (GfxMode 2, return 0), so that
 * colours are never translated for a palette the display does not show.
 */
int SwitchToVGA256(void)
{
    if (GfxMode <= 0 || Vga256 < 0)
        return 0;
    Vga256 = 1;
    if (UseMouse)
        HideMousePointer();
    SysScreenClose();
    int ok = SysScreenOpen("VGA256", 0) == 0;
    if (!ok) {
        Vga256 = -1;
        OpenOrDie("VGA", 2);
    }
    if (UseMouse)
        ShowMousePointer();
    SetScreenGlobals();
    if (!ok)
        return 0;
    GfxMode = -1;
    SetDoomPalette(0);
    return 1;
}

int SwitchToVGA16(void)
{
    if (GfxMode != -1)
        return 0;
    if (UseMouse)
        HideMousePointer();
    SysScreenClose();
    OpenOrDie("VGA", 2);
    if (UseMouse)
        ShowMousePointer();
    GfxMode = 2;
    SetScreenGlobals();
    return 1;
}

void ClearScreen(void)
{
    SysScreenClear();
}

void SetColor(int16_t colour)
{
    SysScreenSetColor(TranslateToDoomColor(colour));
}

int16_t TranslateToDoomColor(int16_t colour)
{
    if (GfxMode < 0 && colour >= 0 && colour < 16)
        return DoomColour[colour];
    return colour;
}

void SetDoomPalette(int16_t playpalnum)
{
    if (playpalnum < 0 || playpalnum > 13)
        return;
    MasterEntry *e = FindMasterDir(MasterDir, "PLAYPAL");
    /* A lump too short for the palette asked for is left alone, rather
       than read past its end into whatever follows. */
    if (e == nullptr || e->entry.size < 768 * (int32_t)(playpalnum + 1))
        return;
    uint8_t *buf = (uint8_t *)GetFarMemory(768);
    BasicWadSeek(e->wad, e->entry.offset);
    for (int n = 0; n <= playpalnum; n++)
        BasicWadRead(e->wad, buf, 768);
    for (int i = 0; i < 768; i++)
        buf[i] /= 4;
    SysScreenSetPalette(buf);
    FreeFarMemory(buf);
}

void DrawMapLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    SysScreenLine(ScreenX(x1), ScreenY(y1), ScreenX(x2), ScreenY(y2));
}

void DrawMapCircle(int16_t x, int16_t y, int16_t r)
{
    SysScreenCircle(ScreenX(x), ScreenY(y), ScreenLen(r));
}

void DrawMapVector(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    int sx1 = ScreenX(x1), sy1 = ScreenY(y1);
    int sx2 = ScreenX(x2), sy2 = ScreenY(y2);
    double dx = sx1 - sx2, dy = sy1 - sy2;
    double r = sqrt(dx * dx + dy * dy);
    int hx = 0, hy = 0;
    if (r >= 1.0) {
        hx = (int)(dx * 16 / r / Scale);
        hy = (int)(dy * 16 / r / Scale);
    }
    SysScreenLine(sx1, sy1, sx2, sy2);
    int bx = sx2 + 2 * hx, by = sy2 + 2 * hy;
    SysScreenLine(bx - hy, by + hx, sx2, sy2);
    SysScreenLine(bx + hy, by - hx, sx2, sy2);
}

void DrawScreenLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    SysScreenLine(x1, y1, x2, y2);
}

void DrawScreenBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    SysScreenBar(x1, y1, x2, y2);
}

/* The panel and the field share a shape: edges, and inner edges when
   both sides are longer than 20 pixels. */
static void Box3D(int x1, int y1, int x2, int y2, int16_t fill,
                  int16_t lower, int16_t upper)
{
    SetColor(fill);
    SysScreenBar(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    SetColor(lower);
    SysScreenLine(x1, y2, x2, y2);
    SysScreenLine(x2, y1, x2, y2);
    if (x2 - x1 > 20 && y2 - y1 > 20) {
        SysScreenLine(x1 + 1, y2 - 1, x2 - 1, y2 - 1);
        SysScreenLine(x2 - 1, y1 + 1, x2 - 1, y2 - 1);
        SetColor(upper);
        SysScreenLine(x1 + 1, y1 + 1, x1 + 1, y2 - 1);
        SysScreenLine(x1 + 1, y1 + 1, x2 - 1, y1 + 1);
    }
    SetColor(upper);
    SysScreenLine(x1, y1, x2, y1);
    SysScreenLine(x1, y1, x1, y2);
}

void DrawScreenBox3D(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    Box3D(x1, y1, x2, y2, LIGHTGRAY, DARKGRAY, WHITE);
    SetColor(BLACK);
}

void DrawScreenBoxHollow(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    Box3D(x1, y1, x2, y2, BLACK, WHITE, DARKGRAY);
    SetColor(WHITE);
}

/* An empty meter shows no green at all (not a one-pixel column). */
void DrawScreenMeter(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                     float fraction)
{
    if (fraction < 0.0f)
        fraction = 0.0f;
    if (fraction > 1.0f)
        fraction = 1.0f;
    int w = (int)((float)(x2 - x1 - 2) * fraction);
    SetColor(BLACK);
    SysScreenBar(x1 + 1 + w, y1 + 1, x2 - 1, y2 - 1);
    if (fraction > 0.0f) {
        SetColor(LIGHTGREEN);
        SysScreenBar(x1 + 1, y1 + 1, x1 + 1 + w, y2 - 1);
    }
}

/* Text is formatted into 1024 characters, more than the widest screen
   shows, so nothing visible is ever cut. */
void DrawScreenText(int16_t x, int16_t y, const char *fmt, ...)
{
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (x < 0)
        x = TextX;
    if (y < 0)
        y = TextY;
    SysScreenText(x, y, text);
    TextX = x;
    TextY = (int16_t)(y + 10);
}

void DrawPointer(int16_t rulers)
{
    SysScreenSetXorMode(1);
    if (rulers) {
        SetColor(MAGENTA);
        int r = 512 / Scale;
        SysScreenCircle(PointerX, PointerY, r);
        SysScreenCircle(PointerX, PointerY, r / 2);
        SysScreenCircle(PointerX, PointerY, r / 4);
        SysScreenCircle(PointerX, PointerY, r / 8);
        int r2 = 1024 / Scale;
        SysScreenLine(PointerX - r2, PointerY, PointerX + r2, PointerY);
        SysScreenLine(PointerX, PointerY - r2, PointerX, PointerY + r2);
    } else {
        SetColor(YELLOW);
        SysScreenLine(PointerX - 15, PointerY - 13, PointerX + 15, PointerY + 13);
        SysScreenLine(PointerX - 15, PointerY + 13, PointerX + 15, PointerY - 13);
    }
    SysScreenSetXorMode(0);
}

/* A double truncated toward zero and cut to 16 bits: angles, distances and
   coordinates are 16-bit fields of the level format and wrap as they do.
   A value beyond 32 bits has no defined cut and gives 0. */
static int16_t Trunc16(double v)
{
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return 0;
    return (int16_t)(int32_t)v;
}

int16_t ComputeAngle(int16_t dx, int16_t dy)
{
    return Trunc16(atan2((double)dy, (double)dx) * 10430.37835 + 0.5);
}

int16_t ComputeDist(int16_t dx, int16_t dy)
{
    return Trunc16(sqrt((double)dx * dx + (double)dy * dy) + 0.5);
}

void RotateAndScaleCoords(int16_t *x, int16_t *y, double angle, double scale)
{
    double r = sqrt((double)*x * *x + (double)*y * *y);
    double t = atan2((double)*y, (double)*x);
    *x = Trunc16(r * scale * cos(t + angle) + 0.5);
    *y = Trunc16(r * scale * sin(t + angle) + 0.5);
}
