/*
 * sdl_test.cpp -- the SDL back end in a real window: opening, presenting,
 * resizing and hiding it, keys and mouse from synthetic SDL events through
 * the translation table, the shift state, closing the window as Esc,
 * waits that neither spin nor return early, and scripts giving way to the
 * user.
 *
 * It needs a display: CMake runs it under xvfb-run with ZAL_DISPLAY=sdl.
 * Run the ordinary way (ZAL_DISPLAY=headless) every case skips itself.
 */
#include "zal.h"
#include "platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#define NEED_WINDOW()                                                         \
    do {                                                                      \
        const char *d = getenv("ZAL_DISPLAY");                                \
        if (d != nullptr && strcmp(d, "headless") == 0)                       \
            GTEST_SKIP() << "runs under xvfb-run with ZAL_DISPLAY=sdl";       \
    } while (0)

/* The program's window (there is only one). */
static SDL_Window *ZalWindow(void)
{
    for (Uint32 id = 1; id < 64; id++)
        if (SDL_Window *w = SDL_GetWindowFromID(id))
            return w;
    return nullptr;
}

static void PushKey(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(ZalWindow());
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

/* Window coordinates of a screen pixel, as the renderer scales it. */
static void ToWindow(int x, int y, int *wx, int *wy)
{
    SDL_Renderer *r = SDL_GetRenderer(ZalWindow());
    SDL_Rect vp;
    float sx, sy;
    SDL_RenderGetViewport(r, &vp);
    SDL_RenderGetScale(r, &sx, &sy);
    *wx = (int)((x + vp.x) * sx + sx / 2);
    *wy = (int)((y + vp.y) * sy + sy / 2);
}

static long MsSince(std::chrono::steady_clock::time_point t0)
{
    return (long)std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now() - t0).count();
}

TEST(SdlWindow, OpensPresentsResizesAndHides)
{
    NEED_WINDOW();
    ASSERT_EQ(SysScreenOpen("VESA", 0), 0) << SysScreenErrorText(-1);
    SDL_Window *w = ZalWindow();
    ASSERT_NE(w, nullptr);
    int ww, wh;
    SDL_GetWindowSize(w, &ww, &wh);
    EXPECT_EQ(ww % 640, 0);
    EXPECT_EQ(ww / 640 * 400, wh);              /* a whole-number scale */
    EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN);
    SysScreenSetColor(40);
    SysScreenBar(10, 10, 200, 100);
    SysScreenText(20, 20, "ZAL \xFB");
    SysScreenPresent();
    SysDelay(20);
    /* The window shows the framebuffer in the palette's colours. */
    SDL_Renderer *r = SDL_GetRenderer(w);
    uint32_t rgb[256];
    const uint8_t *pal = SysScreenPaletteRegisters();
    for (int i = 0; i < 256; i++)
        rgb[i] = (uint32_t)((pal[3 * i] << 2 | pal[3 * i] >> 4) << 16
                            | (pal[3 * i + 1] << 2 | pal[3 * i + 1] >> 4) << 8
                            | (pal[3 * i + 2] << 2 | pal[3 * i + 2] >> 4));
    for (int y : {5, 15, 21, 60}) {
        for (int x : {5, 15, 22, 150}) {
            int wx, wy;
            ToWindow(x, y, &wx, &wy);
            SDL_Rect one = {wx, wy, 1, 1};
            uint32_t got = 0;
            ASSERT_EQ(SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &got, 4), 0);
            int index = SysScreenPixels()[y * 640 + x];
            EXPECT_EQ(got & 0xFFFFFF, rgb[index]) << x << "," << y;
        }
    }

    ASSERT_EQ(SysScreenOpen("VESA", 2), 0);
    EXPECT_EQ(ZalWindow(), w);                  /* the same window, resized */
    SDL_GetWindowSize(w, &ww, &wh);
    EXPECT_EQ(ww % 800, 0);
    EXPECT_EQ(ww / 800 * 600, wh);
    SysScreenPresent();

    SysScreenClose();
    EXPECT_FALSE(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN);
    /* Without a window a blocking read cannot wait for anyone: Esc. */
    EXPECT_EQ(SysKeyRead(), 0x011B);
}

TEST(SdlKeyboard, KeysBecomePcKeyWordsThroughTheTable)
{
    NEED_WINDOW();
    ASSERT_EQ(SysScreenOpen("VGA", 2), 0);
    struct Case {
        SDL_Scancode sc;
        SDL_Keycode sym;
        Uint16 mod;
        uint16_t want;
    } cases[] = {
        {SDL_SCANCODE_A, SDLK_a, 0, 0x1E61},
        {SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, 0x1E41},
        {SDL_SCANCODE_A, SDLK_a, KMOD_CAPS, 0x1E41},
        {SDL_SCANCODE_A, SDLK_a, KMOD_CAPS | KMOD_RSHIFT, 0x1E61},
        {SDL_SCANCODE_F, SDLK_f, KMOD_LALT, 0x2100},
        {SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL, 0x1011},
        {SDL_SCANCODE_2, SDLK_2, KMOD_LSHIFT, 0x0340},
        {SDL_SCANCODE_EQUALS, SDLK_EQUALS, 0, 0x0D3D},
        {SDL_SCANCODE_TAB, SDLK_TAB, 0, 0x0F09},
        {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, 0x0F00},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 0x1C0D},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 0x011B},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, 0x0E08},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, 0, 0x3920},
        {SDL_SCANCODE_F1, SDLK_F1, 0, 0x3B00},
        {SDL_SCANCODE_F10, SDLK_F10, 0, 0x4400},
        {SDL_SCANCODE_UP, SDLK_UP, 0, 0x4800},
        {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, 0x5100},
        {SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_LSHIFT, 0x5200},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, 0, 0x5300},
        /* The keypad gives its cursor keys whatever Num Lock says. */
        {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, 0x4800},
        {SDL_SCANCODE_KP_8, SDLK_UP, 0, 0x4800},
        {SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, 0x5200},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, 0x5300},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, 0x1C0D},
        {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0, 0x4E2B},
        {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 0, 0x4A2D},
    };
    /* A modifier alone makes no key word. */
    PushKey(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
    for (const Case &c : cases)
        PushKey(c.sc, c.sym, c.mod);
    for (const Case &c : cases) {
        int waited = 0;
        while (!SysKeyWaiting() && waited++ < 100) {
        }
        EXPECT_EQ(SysKeyRead(), c.want) << SDL_GetScancodeName(c.sc) << " mod " << c.mod;
    }
    EXPECT_EQ(SysKeyWaiting(), 0);

    SDL_SetModState((SDL_Keymod)(KMOD_LSHIFT | KMOD_SCROLL | KMOD_LALT));
    EXPECT_EQ(SysShiftState(), 2 | 8 | 16);
    SDL_SetModState((SDL_Keymod)(KMOD_RSHIFT | KMOD_LCTRL));
    EXPECT_EQ(SysShiftState(), 1 | 4);
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(SysShiftState(), 0);
    SysScreenClose();
}

TEST(SdlKeyboard, ClosingTheWindowIsEsc)
{
    NEED_WINDOW();
    ASSERT_EQ(SysScreenOpen("VGA", 2), 0);
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(ZalWindow());
    SDL_PushEvent(&e);
    EXPECT_EQ(SysKeyRead(), 0x011B);
    EXPECT_EQ(SysKeyWaiting(), 0);              /* one Esc, not two */
    SysScreenClose();
}

TEST(SdlMouse, PositionInScreenPixelsAndButtons)
{
    NEED_WINDOW();
    ASSERT_EQ(SysScreenOpen("VESA", 0), 0);
    ASSERT_EQ(SysMouseReset(), 1);
    SysMouseLimits(0, 0, 639, 399);
    /* Let the server's own pointer events (entering the window) pass. */
    SysMouseSet(100, 50);
    SysDelay(100);
    int wx, wy;
    ToWindow(100, 50, &wx, &wy);
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(ZalWindow());
    e.motion.x = wx;
    e.motion.y = wy;
    SDL_PushEvent(&e);
    SDL_zero(e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(ZalWindow());
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.state = SDL_PRESSED;
    e.button.x = wx;
    e.button.y = wy;
    SDL_PushEvent(&e);
    int x, y, b;
    SysMouseGet(&x, &y, &b);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(b, 2);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    SysMouseGet(&x, &y, &b);
    EXPECT_EQ(b, 0);

    SysMouseSet(300, 200);
    SysMouseGet(&x, &y, &b);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);
    /* Reported positions stay inside the limits. */
    SysMouseLimits(0, 0, 99, 99);
    SysMouseGet(&x, &y, &b);
    EXPECT_EQ(x, 99);
    EXPECT_EQ(y, 99);
    SysMouseShow();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    SysMouseHide();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    SysScreenClose();
}

TEST(SdlTiming, WaitsLastTheirTimeAndIdlePollsDoNotSpin)
{
    NEED_WINDOW();
    ASSERT_EQ(SysScreenOpen("VGA", 2), 0);
    auto t0 = std::chrono::steady_clock::now();
    SysDelay(60);
    EXPECT_GE(MsSince(t0), 60);
    t0 = std::chrono::steady_clock::now();
    SysTone(440, 60);
    EXPECT_GE(MsSince(t0), 60);
    EXPECT_LT(MsSince(t0), 2000);
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; i++)
        EXPECT_EQ(SysKeyWaiting(), 0);
    long ms = MsSince(t0);
    EXPECT_GE(ms, 25) << "an idle poll should wait a little";
    EXPECT_LT(ms, 2000);
    EXPECT_GT(SysFreeMemory(), 1000000UL);
    SysScreenClose();
}

TEST(SdlScripts, AScriptGivesWayToTheUserWhenItEnds)
{
    NEED_WINDOW();
    ASSERT_EQ(SysScreenOpen("VGA", 2), 0);
    SysEventsFromText("key a\n");
    PushKey(SDL_SCANCODE_X, SDLK_x, 0);         /* typed during the script */
    EXPECT_EQ(SysKeyRead(), 0x1E61);
    PushKey(SDL_SCANCODE_B, SDLK_b, 0);
    EXPECT_EQ(SysKeyRead(), 0x3062);

    /* Closing the window ends a script at once. */
    SysEventsFromText("idle 100000\nkey z\n");
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(ZalWindow());
    SDL_PushEvent(&e);
    int waited = 0;
    while (!SysKeyWaiting() && waited++ < 100) {
    }
    EXPECT_EQ(SysKeyRead(), 0x011B);
    SysEventsFromText(nullptr);
    SysScreenClose();
}
