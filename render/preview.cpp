/*
 * preview.cpp -- the 3D Preview screen: the game's picture of the level
 * from a camera the user walks, in the game's 256 colours, with the
 * counts of the game's renderer tables under it.
 */
#include "render/render.h"

#include "diagnostics/diagnostics.h"
#include "display/gfx.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "ui/menus.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

/*
 * Walking at the game's own speeds: a player holding a key moves 25 (50
 * running) thrust units a tic against the game's friction, which comes
 * to 25 * 2048 / (1 - 0xE800 / 65536) in 16.16 a tic, and turns 640
 * (1280) angle units of 65536 a tic.  The game runs 35 tics a second.
 */
static const int32_t WalkStep = 546133;     /* 8.33 units a tic */
static const int32_t RunStep = 1092267;
static const uint32_t WalkTurn = 640u << 16;
static const uint32_t RunTurn = 1280u << 16;
static const int TicMs = 1000 / 35;
/* The longest a key word is taken to stand for while it is held: the
   keyboard repeats faster than this, and a first press moves one tic. */
static const int MaxTicsPerKey = 4;
static const uint32_t MouseTurn = 32u << 16;  /* a pixel of mouse travel */
static const int EyeStep = 8;                  /* PgUp, PgDn: map units */
static const int EyeHeight = 41;
static const int IdleMs = 100;

struct PreviewState {
    ViewCamera cam;
    int  eye;               /* over the floor, map units */
    bool detail;            /* 640 x 400 */
    bool limits;            /* the counts line is shown */
    unsigned long lastmove; /* when the last walking key came, ms */
    std::vector<uint8_t> picture, screen;
};

/* The eye at the camera's place: where a player standing there has it,
   or where PgUp and PgDn put it over the floor the body stands on. */
static void FollowFloor(PreviewState *p)
{
    if (p->eye == EyeHeight) {
        p->cam.z = ViewEyeAt(p->cam.x, p->cam.y);
        return;
    }
    int32_t floor, ceil;
    ViewBodyHeights(p->cam.x, p->cam.y, &floor, &ceil);
    p->cam.z = floor + p->eye * 65536;
}

/* The game tics a walking key stands for. */
static int KeyTics(PreviewState *p)
{
    unsigned long now = SysClockMs();
    unsigned long gap = now - p->lastmove;
    p->lastmove = now;
    int tics = (int)(gap / TicMs);
    if (tics < 1 || gap > 250)
        tics = 1;
    return tics > MaxTicsPerKey ? MaxTicsPerKey : tics;
}

static void Walk(PreviewState *p, int32_t step, uint32_t angle, int tics)
{
    double a = angle * (2.0 * M_PI / 4294967296.0);
    for (int i = 0; i < tics; i++) {
        int64_t x = p->cam.x + (int64_t)std::llround(step * std::cos(a));
        int64_t y = p->cam.y + (int64_t)std::llround(step * std::sin(a));
        /* The map's coordinates stop at 16 bits; so does the walk. */
        const int64_t lim = 32767LL * 65536;
        p->cam.x = (int32_t)(x > lim ? lim : x < -lim ? -lim : x);
        p->cam.y = (int32_t)(y > lim ? lim : y < -lim ? -lim : y);
    }
    FollowFloor(p);
}

/* A special key by its scan code, with no character (or the keypad's). */
static bool IsKey(uint16_t key, uint16_t pckey)
{
    int c = KEY_ASCII(key);
    return KEY_SCAN(key) == KEY_SCAN(pckey) && (c == 0 || c == 0xE0);
}

static int16_t TextColour(int over)
{
    return over ? RED : WHITE;
}

/* The counts line: each past its limit in red. */
static void DrawLimits(const ViewCounts &c, int16_t y)
{
    struct { const char *name; int count, limit; } items[] = {
        { "Visplanes", c.visplanes, VIEW_MAX_VISPLANES },
        { "Drawsegs", c.drawsegs, VIEW_MAX_DRAWSEGS },
        { "Vissprites", c.vissprites, VIEW_MAX_VISSPRITES },
        { "Solidsegs", c.solidsegs, VIEW_MAX_SOLIDSEGS },
    };
    int16_t x = 8;
    for (const auto &it : items) {
        char text[40];
        snprintf(text, sizeof text, "%s %d/%d", it.name, it.count, it.limit);
        SetColor(TextColour(it.count > it.limit));
        DrawScreenText(x, y, "%s", text);
        x = (int16_t)(x + 8 * ((int)strlen(text) + 3));
    }
}

static void Draw(PreviewState *p)
{
    int sw = SysScreenWidth(), sh = SysScreenHeight();
    int w = 320, h = 200;
    if (p->detail && sw >= 640 && sh >= 400) {
        w = 640;
        h = 400;
    }
    int factor = std::min(sw / w, sh / h);
    if (factor < 1)
        factor = 1;
    ViewCounts counts;
    p->picture.assign((size_t)w * h, 0);
    RenderView(&p->cam, p->picture.data(), w, h, &counts);
    int dw = std::min(w * factor, sw), dh = std::min(h * factor, sh);
    p->screen.assign((size_t)dw * dh, 0);
    for (int y = 0; y < dh; y++) {
        const uint8_t *src = p->picture.data() + (size_t)(y / factor) * w;
        uint8_t *dst = p->screen.data() + (size_t)y * dw;
        for (int x = 0; x < dw; x++)
            dst[x] = src[x / factor];
    }
    int x0 = (sw - dw) / 2, y0 = (sh - dh) / 2;
    ClearScreen();
    SysScreenPutBlock(x0, y0, dw, dh, p->screen.data());
    /* The words go in the black above and below the picture when there
       is room, else over its top and bottom rows. */
    int16_t top = (int16_t)(y0 >= 12 ? (y0 - 8) / 2 : 2);
    int16_t bottom = (int16_t)(sh - y0 >= 12 + dh
                                   ? y0 + dh + (sh - y0 - dh - 8) / 2
                                   : sh - 10);
    unsigned degrees = (unsigned)(((uint64_t)p->cam.angle * 360 + (1u << 31)) >> 32) % 360;
    SetColor(LIGHTGRAY);
    DrawScreenText(8, top, "3D Preview  (%d, %d) facing %u, eye %d%s   "
                   "F1 keys, Esc back",
                   p->cam.x >> 16, p->cam.y >> 16, degrees, p->eye,
                   p->detail && w == 640 ? ", double detail" : "");
    if (p->limits)
        DrawLimits(counts, bottom);
}

/* The keys of the preview, over the picture until a key is pressed. */
static void DrawHelp(void)
{
    static const char *const lines[] = {
        "3D Preview keys",
        "",
        "Up, Down       walk forward, back",
        "Left, Right    turn",
        ", and .        step aside",
        "Shift          run (with the keys above)",
        "mouse          turn",
        "PgUp, PgDn     raise, lower the eye",
        "Home           the eye back at 41 over the floor",
        "F5 or D        double detail (640 x 400)",
        "L              the limits line on or off",
        "Esc or 3       back to the map, centred here",
        "",
        "Press any key...",
    };
    int n = (int)(sizeof lines / sizeof lines[0]);
    int16_t x0 = (int16_t)(ScrCenterX - 224), y0 = (int16_t)(ScrCenterY - 8 * n - 10);
    DrawScreenBox3D(x0, y0, (int16_t)(x0 + 448), (int16_t)(y0 + 16 * n + 20));
    for (int i = 0; i < n; i++) {
        SetColor(i == 0 ? BLUE : BLACK);
        DrawScreenText((int16_t)(x0 + 16), (int16_t)(y0 + 12 + 16 * i), "%s", lines[i]);
    }
}

static bool RunPreviewAt(int16_t x, int16_t y, int16_t angle_degrees,
                         const uint32_t *angle, int16_t *endx, int16_t *endy);

bool RunPreview(int16_t x, int16_t y, int16_t angle_degrees, int16_t *endx,
                int16_t *endy)
{
    return RunPreviewAt(x, y, angle_degrees, nullptr, endx, endy);
}

bool RunPreviewFacing(int16_t x, int16_t y, uint32_t angle, int16_t *endx,
                      int16_t *endy)
{
    return RunPreviewAt(x, y, 0, &angle, endx, endy);
}

/* The preview's run; a binary angle, when given, overrides the degrees. */
static bool RunPreviewAt(int16_t x, int16_t y, int16_t angle_degrees,
                         const uint32_t *angle, int16_t *endx, int16_t *endy)
{
    const char *why = nullptr;
    if (!PrepareView(&why)) {
        Beep();
        Notify(-1, -1, "The 3D Preview cannot draw this level:",
               why ? why : "");
        return false;
    }
    PreviewState p;
    if (!CameraAt(x, y, angle_degrees, &p.cam)) {
        ForgetView();
        Beep();
        Notify(-1, -1, "There is no Sector at this point:",
               "the 3D Preview stands on a floor.");
        return false;
    }
    if (angle != nullptr)
        p.cam.angle = *angle;
    p.eye = EyeHeight;
    p.detail = false;
    p.limits = true;
    p.lastmove = 0;
    FollowFloor(&p);

    if (UseMouse)
        HideMousePointer();
    SwitchToVGA256();
    int cx = ScrCenterX, cy = ScrCenterY;
    if (UseMouse)
        SetMouseCoords((int16_t)cx, (int16_t)cy);
    bool redraw = true, help = false, leave = false;
    while (!leave) {
        if (redraw) {
            Draw(&p);
            if (help)
                DrawHelp();
            redraw = false;
        }
        if (UseMouse) {
            int16_t mx, my, b;
            GetMouseCoords(&mx, &my, &b);
            if (mx != cx) {
                p.cam.angle -= (uint32_t)(mx - cx) * MouseTurn;
                SetMouseCoords((int16_t)cx, (int16_t)cy);
                redraw = true;
                continue;
            }
        }
        if (!SysKeyWaiting()) {
            SysWaitForInput(IdleMs);
            continue;
        }
        uint16_t key = SysKeyRead();
        /* Shift as the key was pressed: keys typed ahead keep theirs. */
        int shift = SysKeyShiftState();
        bool run = (shift & (SHIFT_LEFT | SHIFT_RIGHT)) != 0;
        int c = KEY_ASCII(key);
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        redraw = true;
        if (help) {
            help = false;
            continue;
        }
        if (key == PCKEY_ESC || c == '3') {
            leave = true;
        } else if (IsKey(key, PCKEY_UP)) {
            Walk(&p, run ? RunStep : WalkStep, p.cam.angle, KeyTics(&p));
        } else if (IsKey(key, PCKEY_DOWN)) {
            Walk(&p, -(run ? RunStep : WalkStep), p.cam.angle, KeyTics(&p));
        } else if (IsKey(key, PCKEY_LEFT)) {
            p.cam.angle += (run ? RunTurn : WalkTurn) * (uint32_t)KeyTics(&p);
        } else if (IsKey(key, PCKEY_RIGHT)) {
            p.cam.angle -= (run ? RunTurn : WalkTurn) * (uint32_t)KeyTics(&p);
        } else if (c == ',' || c == '<' || c == '.' || c == '>') {
            /* Side steps are 24 (40 running) thrust units, as the game's. */
            int32_t step = run ? RunStep * 40 / 50 : WalkStep * 24 / 25;
            Walk(&p, step, p.cam.angle + (c == ',' || c == '<' ? 0x40000000u
                                                               : 0xc0000000u),
                 KeyTics(&p));
        } else if (IsKey(key, PCKEY_PGUP)) {
            p.eye += EyeStep;
            FollowFloor(&p);
        } else if (IsKey(key, PCKEY_PGDN)) {
            if (p.eye - EyeStep >= 1)
                p.eye -= EyeStep;
            FollowFloor(&p);
        } else if (IsKey(key, PCKEY_HOME)) {
            p.eye = EyeHeight;
            FollowFloor(&p);
        } else if ((IsKey(key, PCKEY_F5)) || c == 'D') {
            p.detail = !p.detail;
        } else if (c == 'L') {
            p.limits = !p.limits;
        } else if (IsKey(key, PCKEY_F1)) {
            help = true;
        } else {
            Beep();
            redraw = false;
        }
    }
    SwitchToVGA16();
    if (UseMouse)
        ShowMousePointer();
    *endx = (int16_t)(p.cam.x >> 16);
    *endy = (int16_t)(p.cam.y >> 16);
    ForgetView();
    return true;
}
