/*
 * sdl_test.cpp -- the SDL back end in a real window: opening, presenting,
 * resizing and hiding it, keys and mouse from synthetic SDL events through
 * the translation table, the shift state, closing the window as Esc,
 * waits that neither spin nor return early, and scripts giving way to the
 * user.  The events are made and the window looked at through the
 * platform's probes, so that SDL stays inside platform/.
 *
 * It needs a display: CMake runs it under xvfb-run with ZAL_DISPLAY=sdl.
 * Run the ordinary way (ZAL_DISPLAY=headless) every case skips itself.
 */
#include "platform/platform.h"
#include "platform/sdl_probe_testing.h"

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

static long MsSince(std::chrono::steady_clock::time_point t0)
{
    return (long)std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now() - t0).count();
}

TEST(SdlWindow, OpensPresentsResizesAndHides)
{
    NEED_WINDOW();
    ASSERT_EQ(SysScreenOpen("VESA", 0), 0) << SysScreenErrorText(-1);
    int id = SysProbeWindowId();
    ASSERT_NE(id, 0);
    int ww, wh;
    ASSERT_EQ(SysProbeWindowSize(&ww, &wh), 0);
    EXPECT_EQ(ww % 640, 0);
    EXPECT_EQ(ww / 640 * 400, wh);              /* a whole-number scale */
    EXPECT_TRUE(SysProbeWindowShown());
    SysScreenSetColor(40);
    SysScreenBar(10, 10, 200, 100);
    SysScreenText(20, 20, "ZAL \xFB");
    SysScreenPresent();
    SysDelay(20);
    /* The window shows the framebuffer in the palette's colours. */
    uint32_t rgb[256];
    const uint8_t *pal = SysScreenPaletteRegisters();
    for (int i = 0; i < 256; i++)
        rgb[i] = (uint32_t)((pal[3 * i] << 2 | pal[3 * i] >> 4) << 16
                            | (pal[3 * i + 1] << 2 | pal[3 * i + 1] >> 4) << 8
                            | (pal[3 * i + 2] << 2 | pal[3 * i + 2] >> 4));
    for (int y : {5, 15, 21, 60}) {
        for (int x : {5, 15, 22, 150}) {
            uint32_t got = 0;
            ASSERT_EQ(SysProbeWindowPixel(x, y, &got), 0);
            int index = SysScreenPixels()[y * 640 + x];
            EXPECT_EQ(got & 0xFFFFFF, rgb[index]) << x << "," << y;
        }
    }

    ASSERT_EQ(SysScreenOpen("VESA", 2), 0);
    EXPECT_EQ(SysProbeWindowId(), id);          /* the same window, resized */
    ASSERT_EQ(SysProbeWindowSize(&ww, &wh), 0);
    EXPECT_EQ(ww % 800, 0);
    EXPECT_EQ(ww / 800 * 600, wh);
    SysScreenPresent();

    SysScreenClose();
    EXPECT_EQ(SysProbeWindowId(), id);          /* hidden, not destroyed */
    EXPECT_FALSE(SysProbeWindowShown());
    /* Without a window a blocking read cannot wait for anyone: Esc. */
    EXPECT_EQ(SysKeyRead(), 0x011B);
}

/* One key press as the window system sends it: the key, then the text it
   typed in the user's layout (none for keys that type nothing). */
struct KeyCase {
    const char *sc;             /* SDL's name of the key's position */
    const char *sym;            /* SDL's name of the key in the layout */
    int mod;
    const char *text;
    int want;                   /* the key word, -1 for none */
};

static void PressAndRead(const KeyCase *cases, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        const KeyCase &c = cases[i];
        ASSERT_EQ(SysProbeKey(c.sc, c.sym, c.mod), 0) << c.sc << " / " << c.sym;
        if (c.text != nullptr) {
            ASSERT_EQ(SysProbeText(c.text), 0) << c.text;
        }
    }
    for (size_t i = 0; i < n; i++) {
        const KeyCase &c = cases[i];
        if (c.want < 0)
            continue;
        int waited = 0;
        while (!SysKeyWaiting() && waited++ < 100) {
        }
        EXPECT_EQ(SysKeyRead(), (uint16_t)c.want)
            << c.sc << " / " << c.sym << " mod " << c.mod << " text "
            << (c.text ? c.text : "(none)");
    }
    EXPECT_EQ(SysKeyWaiting(), 0);
}

TEST(SdlKeyboard, KeysBecomePcKeyWordsThroughTheTable)
{
    NEED_WINDOW();
    ASSERT_EQ(SysScreenOpen("VGA", 2), 0);
    const KeyCase cases[] = {
        /* A modifier alone makes no key word. */
        {"Left Shift", "Left Shift", PROBE_LSHIFT, nullptr, -1},
        {"A", "A", 0, "a", 0x1E61},
        {"A", "A", PROBE_LSHIFT, "A", 0x1E41},
        {"A", "A", PROBE_CAPS, "A", 0x1E41},
        {"A", "A", PROBE_CAPS | PROBE_RSHIFT, "a", 0x1E61},
        /* Alt and Ctrl go by the key; the text X11 sends with Alt is not a
           key of its own. */
        {"F", "F", PROBE_LALT, "f", 0x2100},
        {"Q", "Q", PROBE_LCTRL, nullptr, 0x1011},
        {"2", "2", PROBE_LSHIFT, "@", 0x0340},
        {"=", "=", 0, "=", 0x0D3D},
        {"Tab", "Tab", 0, nullptr, 0x0F09},
        {"Tab", "Tab", PROBE_LSHIFT, nullptr, 0x0F00},
        {"Return", "Return", 0, nullptr, 0x1C0D},
        {"Escape", "Escape", 0, nullptr, 0x011B},
        {"Backspace", "Backspace", 0, nullptr, 0x0E08},
        {"Space", "Space", 0, " ", 0x3920},
        {"F1", "F1", 0, nullptr, 0x3B00},
        {"F10", "F10", 0, nullptr, 0x4400},
        {"Up", "Up", 0, nullptr, 0x4800},
        {"PageDown", "PageDown", 0, nullptr, 0x5100},
        {"Insert", "Insert", PROBE_LSHIFT, nullptr, 0x5200},
        {"Delete", "Delete", 0, nullptr, 0x5300},
        /* The keypad gives its cursor keys whatever Num Lock says. */
        {"Keypad 8", "Keypad 8", PROBE_NUM, "8", 0x4800},
        {"Keypad 8", "Up", 0, nullptr, 0x4800},
        {"Keypad 0", "Keypad 0", PROBE_NUM, "0", 0x5200},
        {"Keypad .", "Keypad .", PROBE_NUM, ".", 0x5300},
        {"Keypad Enter", "Keypad Enter", 0, nullptr, 0x1C0D},
        {"Keypad +", "Keypad +", 0, "+", 0x4E2B},
        {"Keypad -", "Keypad -", 0, "-", 0x4A2D},
    };
    PressAndRead(cases, sizeof cases / sizeof cases[0]);

    SysProbeModState(PROBE_LSHIFT | PROBE_SCROLL | PROBE_LALT);
    EXPECT_EQ(SysShiftState(), 2 | 8 | 16);
    SysProbeModState(PROBE_RSHIFT | PROBE_LCTRL);
    EXPECT_EQ(SysShiftState(), 1 | 4);
    SysProbeModState(PROBE_RALT);               /* AltGr is no Alt */
    EXPECT_EQ(SysShiftState(), 0);
    SysProbeModState(0);
    EXPECT_EQ(SysShiftState(), 0);
    SysScreenClose();
}

/* A German keyboard: characters are the layout's, with the key words of
   the PC keys that type them; AltGr types and opens no menu. */
TEST(SdlKeyboard, CharactersComeFromTheUsersLayout)
{
    NEED_WINDOW();
    ASSERT_EQ(SysScreenOpen("VGA", 2), 0);
    const KeyCase cases[] = {
        {"/", "-", 0, "-", 0x0C2D},                 /* US '/' types '-' */
        {"/", "-", PROBE_LSHIFT, "_", 0x0C5F},
        {"Z", "Y", 0, "y", 0x1579},                 /* Y and Z swap */
        {"Y", "Z", PROBE_LSHIFT, "Z", 0x2C5A},
        {"Y", "Z", PROBE_LCTRL, nullptr, 0x2C1A},   /* Ctrl+Z by its letter */
        {"Q", "Q", PROBE_RALT, "@", 0x0340},        /* AltGr+Q */
        {"-", "-", PROBE_RALT, "\\", 0x2B5C},       /* AltGr+sharp s */
        {"8", "8", PROBE_RALT, "[", 0x1A5B},
        {"F", "F", PROBE_RALT, "\xC4\x91", -1},     /* not ASCII: nothing */
        {"F", "F", PROBE_LALT, "f", 0x2100},        /* the left Alt: menu */
        {"]", "+", PROBE_LSHIFT, "*", 0x092A},
        {";", ";", 0, "\xC3\xB6", -1},              /* o umlaut */
        {"1", "1", PROBE_LSHIFT, "!", 0x0221},
        {"Keypad 8", "Keypad 8", PROBE_NUM, "8", 0x4800},
        {"A", "A", 0, "a", 0x1E61},
    };
    PressAndRead(cases, sizeof cases / sizeof cases[0]);
    SysScreenClose();
}

TEST(SdlKeyboard, ClosingTheWindowIsEsc)
{
    NEED_WINDOW();
    ASSERT_EQ(SysScreenOpen("VGA", 2), 0);
    ASSERT_EQ(SysProbeClose(), 0);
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
    ASSERT_EQ(SysProbeMouseMove(100, 50), 0);
    ASSERT_EQ(SysProbeMouseButton(100, 50, 2, 1), 0);
    int x, y, b;
    SysMouseGet(&x, &y, &b);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(b, 2);
    ASSERT_EQ(SysProbeMouseButton(100, 50, 2, 0), 0);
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
    EXPECT_EQ(SysProbeCursorShown(), 1);
    SysMouseHide();
    EXPECT_EQ(SysProbeCursorShown(), 0);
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
    ASSERT_EQ(SysProbeKey("X", "X", 0), 0);     /* typed during the script */
    ASSERT_EQ(SysProbeText("x"), 0);
    EXPECT_EQ(SysKeyRead(), 0x1E61);
    ASSERT_EQ(SysProbeKey("B", "B", 0), 0);
    ASSERT_EQ(SysProbeText("b"), 0);
    EXPECT_EQ(SysKeyRead(), 0x3062);

    /* Closing the window ends a script at once. */
    SysEventsFromText("idle 100000\nkey z\n");
    ASSERT_EQ(SysProbeClose(), 0);
    int waited = 0;
    while (!SysKeyWaiting() && waited++ < 100) {
    }
    EXPECT_EQ(SysKeyRead(), 0x011B);
    SysEventsFromText(nullptr);
    SysScreenClose();
}

TEST(SdlScripts, ClosingTheWindowMidScriptIsOneEscWheneverItIsSeen)
{
    NEED_WINDOW();
    ASSERT_EQ(SysScreenOpen("VGA", 2), 0);
    /* The close may reach the program at a poll, or while it waits (a
       delay, a tone, an idle poll): either way the script ends and the
       program gets one Esc, not the keys typed at the script meanwhile. */
    for (int during_wait : {0, 1}) {
        SCOPED_TRACE(during_wait ? "seen during a wait" : "seen at a poll");
        SysEventsFromText("idle 100000\nkey z\n");
        EXPECT_EQ(SysKeyWaiting(), 0);
        ASSERT_EQ(SysProbeKey("X", "X", 0), 0);
        ASSERT_EQ(SysProbeText("x"), 0);
        ASSERT_EQ(SysProbeClose(), 0);
        if (during_wait)
            SysDelay(20);
        int waited = 0;
        while (!SysKeyWaiting() && waited++ < 100) {
        }
        EXPECT_EQ(SysKeyRead(), 0x011B);
        EXPECT_EQ(SysKeyWaiting(), 0);
    }
    SysEventsFromText(nullptr);
    SysScreenClose();
}

/* Keys typed faster than they are read keep the shift state they were
   pressed with, whatever is held when the program takes them. */
TEST(SdlKeyboard, KeysTypedAheadKeepTheirShiftState)
{
    NEED_WINDOW();
    ASSERT_EQ(SysScreenOpen("VGA", 2), 0);
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(SysProbeKey("G", "G", PROBE_LSHIFT), 0);
        ASSERT_EQ(SysProbeText("G"), 0);
    }
    ASSERT_EQ(SysProbeKey("F", "F", PROBE_LALT), 0);
    ASSERT_EQ(SysProbeText("f"), 0);
    ASSERT_EQ(SysProbeKey("Insert", "Insert", PROBE_RSHIFT), 0);
    ASSERT_EQ(SysProbeKey("G", "G", 0), 0);
    ASSERT_EQ(SysProbeText("g"), 0);
    SysProbeModState(0);                        /* all released by now */
    const struct {
        uint16_t key;
        int shift;
    } want[] = {
        {0x2247, 2}, {0x2247, 2}, {0x2247, 2}, {0x2100, 8}, {0x5200, 1},
        {0x2267, 0},
    };
    for (const auto &w : want) {
        int waited = 0;
        while (!SysKeyWaiting() && waited++ < 100) {
        }
        EXPECT_EQ(SysKeyRead(), w.key);
        EXPECT_EQ(SysKeyShiftState(), w.shift) << std::hex << w.key;
        EXPECT_EQ(SysShiftState(), 0);
    }
    SysScreenClose();
}

/* Wheel turns that no mouse read took before a key is read (made while
   a dialog waited for it) are dropped; those a mouse read takes count. */
TEST(SdlMouse, WheelTurnsWhileAKeyIsAwaitedAreDropped)
{
    NEED_WINDOW();
    ASSERT_EQ(SysScreenOpen("VGA", 2), 0);
    ASSERT_EQ(SysMouseReset(), 1);
    int x, y, b;
    ASSERT_EQ(SysProbeWheel(1), 0);
    ASSERT_EQ(SysProbeWheel(1), 0);
    SysMouseGet(&x, &y, &b);
    EXPECT_EQ(SysMouseWheel(), 2);
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(SysProbeWheel(1), 0);
    ASSERT_EQ(SysProbeKey("Space", "Space", 0), 0);
    ASSERT_EQ(SysProbeText(" "), 0);
    EXPECT_EQ(SysKeyRead(), 0x3920);
    SysMouseGet(&x, &y, &b);
    EXPECT_EQ(SysMouseWheel(), 0);
    SysScreenClose();
}

/* The pointer is inside only over the picture: not after leaving the
   window, not on the black border around a picture smaller than it. */
TEST(SdlMouse, InsideOnlyOverThePicture)
{
    NEED_WINDOW();
    ASSERT_EQ(SysScreenOpen("VGA", 2), 0);
    ASSERT_EQ(SysMouseReset(), 1);
    int ww, wh;
    ASSERT_EQ(SysProbeWindowSize(&ww, &wh), 0);
    int f = ww / 640;
    /* A window 40 pixels wider than the picture at its factor; the screen
       keeps its size until it is asked to follow. */
    ASSERT_EQ(SysProbeResize(640 * f + 40, 480 * f), 0);
    SysDelay(50);
    SysScreenPresent();
    int x, y, b;
    const struct {
        int wx;                 /* window x */
        int inside;
    } cases[] = {{5, 0}, {19, 0}, {20, 1}, {20 + 320 * f, 1},
                 {20 + 640 * f - 1, 1}, {20 + 640 * f, 0}};
    for (const auto &c : cases) {
        ASSERT_EQ(SysProbeWindowMouseMove(c.wx, 100), 0);
        SysMouseGet(&x, &y, &b);
        EXPECT_EQ(SysMouseInside(), c.inside) << c.wx;
    }
    ASSERT_EQ(SysProbeMouseMove(320, 240), 0);
    SysMouseGet(&x, &y, &b);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(SysMouseInside(), 1);
    ASSERT_EQ(SysProbeMouseLeave(), 0);
    SysMouseGet(&x, &y, &b);
    EXPECT_EQ(SysMouseInside(), 0);
    ASSERT_EQ(SysProbeResize(640 * f, 480 * f), 0);
    SysDelay(50);
    SysScreenClose();
}

/*
 * The screen follows the window at the largest whole factor the mode
 * fits, and shows there; the window cannot be made smaller than the mode.
 */
TEST(SdlWindow, TheScreenFollowsTheWindowNeverSmallerThanTheMode)
{
    NEED_WINDOW();
    ASSERT_EQ(SysScreenOpen("VGA", 2), 0);
    EXPECT_EQ(SysScreenFollowWindow(), 0);     /* as opened */
    const struct {
        int ww, wh, sw, sh;
    } cases[] = {
        {1400, 1000, 700, 500},
        {1000, 700, 1000, 700},
        {300, 200, 640, 480},
        {1280, 960, 640, 480},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ww);
        ASSERT_EQ(SysProbeResize(c.ww, c.wh), 0);
        SysDelay(50);
        int ww, wh;
        ASSERT_EQ(SysProbeWindowSize(&ww, &wh), 0);
        EXPECT_GE(ww, 640);
        EXPECT_GE(wh, 480);
        SysScreenFollowWindow();
        EXPECT_EQ(SysScreenWidth(), c.sw);
        EXPECT_EQ(SysScreenHeight(), c.sh);
        /* The corners show what the framebuffer holds there. */
        SysScreenSetColor(12);
        SysScreenBar(c.sw - 10, c.sh - 10, c.sw - 1, c.sh - 1);
        SysScreenSetColor(10);
        SysScreenBar(0, 0, 9, 9);
        SysScreenPresent();
        uint32_t rgb = 0;
        ASSERT_EQ(SysProbeWindowPixel(c.sw - 1, c.sh - 1, &rgb), 0);
        EXPECT_EQ(rgb, 0xFF5555u);
        ASSERT_EQ(SysProbeWindowPixel(0, 0, &rgb), 0);
        EXPECT_EQ(rgb, 0x55FF55u);
    }
    SysScreenClose();
}

/* After a frame, only a few rows change; the window shows them, and the
   rows around as they were.  A new palette shows everywhere at once. */
TEST(SdlWindow, ChangedRowsAndPalettesShow)
{
    NEED_WINDOW();
    ASSERT_EQ(SysScreenOpen("VESA", 0), 0);
    SysScreenSetColor(40);
    SysScreenBar(0, 0, 639, 399);
    SysScreenPresent();
    SysScreenSetColor(41);
    SysScreenBar(100, 200, 101, 201);
    SysScreenPresent();
    uint8_t pal[768];
    memcpy(pal, SysScreenPaletteRegisters(), 768);
    auto colour = [&](int i) {
        return (uint32_t)((pal[3 * i] << 2 | pal[3 * i] >> 4) << 16
                          | (pal[3 * i + 1] << 2 | pal[3 * i + 1] >> 4) << 8
                          | (pal[3 * i + 2] << 2 | pal[3 * i + 2] >> 4));
    };
    const struct {
        int x, y, index;
    } at[] = {{100, 200, 41}, {101, 201, 41}, {102, 200, 40}, {100, 199, 40},
              {100, 202, 40}, {639, 399, 40}};
    for (const auto &a : at) {
        uint32_t rgb = 0;
        ASSERT_EQ(SysProbeWindowPixel(a.x, a.y, &rgb), 0);
        EXPECT_EQ(rgb, colour(a.index)) << a.x << "," << a.y;
    }
    pal[3 * 40] = 63;
    pal[3 * 40 + 1] = 0;
    pal[3 * 40 + 2] = 0;
    SysScreenSetPalette(pal);
    SysScreenPresent();
    uint32_t rgb = 0;
    ASSERT_EQ(SysProbeWindowPixel(600, 20, &rgb), 0);
    EXPECT_EQ(rgb, 0xFF0000u);
    SysScreenClose();
}
