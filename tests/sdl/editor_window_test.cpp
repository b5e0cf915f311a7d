/*
 * editor_window_test.cpp -- the editor on Freedoom's E1M1 in the real
 * window, with the events the window system would send: keys typed ahead
 * keep the Shift they were pressed with, wheel turns made while a dialog
 * waits are dropped, Shift pressed and let go around a move of the
 * pointer keeps the current object, a pointer that left the window
 * scrolls nothing, and
 * the info bar's free-memory figure (the machine's own) keeps to its
 * field.  What the editor shows is read back from the framebuffer.
 *
 * Like sdl_test.cpp it runs under xvfb-run with ZAL_DISPLAY=sdl and skips
 * itself otherwise.
 */
#include "zal.h"
#include "display/gfx.h"
#include "editor/editor.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "objects/objects.h"
#include "platform/platform.h"
#include "platform/sdl_probe_testing.h"
#include "wad/wads.h"
#include "support/testutil.h"
#include "sdl/window_setup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

#define NEED_WINDOW()                                                         \
    do {                                                                      \
        const char *d = getenv("ZAL_DISPLAY");                                \
        if (d != nullptr && strcmp(d, "headless") == 0)                       \
            GTEST_SKIP() << "runs under xvfb-run with ZAL_DISPLAY=sdl";       \
    } while (0)

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

/* A key that types a character: the press, then the text it typed. */
void Type(const char *sc, const char *text, int mods)
{
    ASSERT_EQ(SysProbeKey(sc, sc, mods), 0);
    ASSERT_EQ(SysProbeText(text), 0);
}

void Press(const char *sc, int mods = 0)
{
    ASSERT_EQ(SysProbeKey(sc, sc, mods), 0);
}

/*
 * Whether the screen shows exactly this black text on light grey at
 * (x, y): the text drawn again on a cleared field must give the same
 * pixels.  The screen is left as it was.
 */
bool ShowsText(int x, int y, const std::string &text)
{
    int w = (int)text.size() * 8;
    std::vector<uint8_t> was;
    for (int row = 0; row < 8; row++)
        for (int col = 0; col < w; col++)
            was.push_back((uint8_t)SysScreenGetPixel(x + col, y + row));
    SetColor(LIGHTGRAY);
    DrawScreenBox((int16_t)x, (int16_t)y, (int16_t)(x + w - 1), (int16_t)(y + 7));
    SetColor(BLACK);
    DrawScreenText((int16_t)x, (int16_t)y, "%s", text.c_str());
    bool same = true;
    size_t i = 0;
    for (int row = 0; row < 8; row++)
        for (int col = 0; col < w; col++, i++)
            if (SysScreenGetPixel(x + col, y + row) != was[i])
                same = false;
    i = 0;
    for (int row = 0; row < 8; row++)
        for (int col = 0; col < w; col++, i++)
            SysScreenPutPixel(x + col, y + row, was[i]);
    return same;
}

class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *d = getenv("ZAL_DISPLAY");
        if (d != nullptr && strcmp(d, "headless") == 0)
            return;
        OpenE1M1ForTheWindow();
        InitGfx();
        CheckMouseDriver();
        ASSERT_EQ(UseMouse, 1);
        /* The window's own first events (shown, entered) come first. */
        SysDelay(100);
    }

    void TearDown() override
    {
        if (GfxMode == 0)
            return;
        TermGfx();
        ForgetLevelData();
        Level = nullptr;
        CloseWadFiles();
    }

    /* "Scale: 1/S  Grid: G" where the info bar has it. */
    bool InfoBarShows(int scale, int grid)
    {
        return ShowsText(ScrMaxX - 176, ScrMaxY - 8,
                         "Scale: 1/" + std::to_string(scale)
                             + "  Grid: " + std::to_string(grid));
    }
};

}  // namespace

/*
 * Three Shift+G come faster than the editor takes them, and Shift is up
 * again before it does: each keeps its Shift, so the grid goes 8, 16, 32
 * (without, 256, 128, 64).  Then L, and the info bar's free memory (the
 * machine's, often 10 digits or more) leaves the blank before "Scale:".
 */
TEST_F(EditorWindow, KeysTypedAheadKeepTheirShift)
{
    NEED_WINDOW();
    for (int i = 0; i < 3; i++)
        Type("G", "G", PROBE_LSHIFT);
    Type("L", "l", 0);
    Press("Escape");
    SysProbeModState(0);
    EditorLoop(1, 1);
    EXPECT_TRUE(InfoBarShows(8, 32));
    EXPECT_FALSE(InfoBarShows(8, 256));
    int y = ScrMaxY - 8;
    for (int x = ScrMaxX - 176 - 8; x < ScrMaxX - 176; x++)
        for (int row = 0; row < 8; row++)
            ASSERT_EQ(SysScreenGetPixel(x, y + row), LIGHTGRAY) << x;
    EXPECT_GT(SysFreeMemory(), 0UL);
}

/* F1's help waits for a key; the wheel turned meanwhile zooms nothing. */
TEST_F(EditorWindow, WheelTurnsMadeWhileADialogWaitsAreDropped)
{
    NEED_WINDOW();
    Press("F1");
    std::thread user([] {
        Sleep(400);
        for (int i = 0; i < 4; i++)
            SysProbeWheel(1);
        Sleep(200);
        Type("Space", " ", 0);
        Sleep(300);
        Press("Escape");
    });
    EditorLoop(1, 1);
    user.join();
    EXPECT_EQ(Scale, 8);
    EXPECT_TRUE(InfoBarShows(8, 0));
}

/*
 * The pointer rests at the screen's left edge, then leaves the window
 * there: the map does not scroll off to its bound while it is away.
 */
TEST_F(EditorWindow, APointerOutsideTheWindowScrollsNothing)
{
    NEED_WINDOW();
    int16_t startx = (int16_t)(((int)MapMinX + MapMaxX) / 2);
    std::thread user([] {
        Sleep(300);
        SysProbeMouseMove(320, 240);
        Sleep(100);
        int ww, wh;
        SysProbeWindowSize(&ww, &wh);
        SysProbeWindowMouseMove(-6, wh / 2);
        SysProbeMouseLeave();
        Sleep(800);
        Press("Escape");
    });
    EditorLoop(1, 1);
    user.join();
    EXPECT_EQ(OrigX, startx);
}

/*
 * The pointer rests on one Thing; then, faster than a pass, Shift goes
 * down, the pointer moves onto another Thing, Del is pressed and Shift
 * comes up again.  The move was made with Shift held: the first Thing
 * stays current, and Del deletes it, not the second.
 */
TEST_F(EditorWindow, ShiftHeldAroundAMoveKeepsTheCurrentObject)
{
    NEED_WINDOW();
    int16_t ox = (int16_t)(((int)MapMinX + MapMaxX) / 2);
    int16_t oy = (int16_t)(((int)MapMinY + MapMaxY) / 2);
    auto sx = [&](int x) { return (x - ox) / 8 + 319; };
    auto sy = [&](int y) { return (oy - y) / 8 + 239; };
    auto picked = [&](int px, int py) {
        return GetCurObject(KIND_THING, (int16_t)(ox + (px - 4 - 319) * 8),
                            (int16_t)(oy + (239 - py - 4) * 8),
                            (int16_t)(ox + (px + 4 - 319) * 8),
                            (int16_t)(oy + (239 - py + 4) * 8));
    };
    std::vector<int16_t> found;
    std::vector<std::pair<int, int>> at;
    for (int16_t n = 0; n < NumThings && found.size() < 2; n++) {
        ObjectsNeeded(KIND_THING, 0);
        int px = sx(Things[n].x), py = sy(Things[n].y);
        if (px > 60 && px < 580 && py > 60 && py < 420 && picked(px, py) == n) {
            found.push_back(n);
            at.push_back({px, py});
        }
    }
    ASSERT_EQ(found.size(), 2u);
    ObjectsNeeded(KIND_THING, 0);
    Thing second = Things[found[1]];
    int16_t before = NumThings;
    std::thread user([&] {
        Sleep(300);
        SysProbeMouseMove(at[0].first + 1, at[0].second);
        Sleep(100);
        SysProbeMouseMove(at[0].first, at[0].second);
        Sleep(200);
        SysProbeKey("Left Shift", "Left Shift", PROBE_LSHIFT);
        SysProbeMouseMove(at[1].first, at[1].second);
        Press("Delete", PROBE_LSHIFT);
        SysProbeKeyUp("Left Shift", "Left Shift", 0);
        SysProbeModState(0);
        Sleep(300);
        Press("Escape");
        Sleep(200);
        Type("Y", "y", 0);
    });
    EditorLoop(1, 1);
    user.join();
    ObjectsNeeded(KIND_THING, 0);
    ASSERT_EQ(NumThings, before - 1);
    EXPECT_EQ(Things[found[1] - 1].x, second.x);
    EXPECT_EQ(Things[found[1] - 1].y, second.y);
}
