/*
 * view_test.cpp -- the editor's view in scripted headless sessions: the
 * first view of a level far east opens on it, scrolling stops at the
 * map's bounds and never wraps at 16 bits, a current object scrolled or
 * zoomed off the screen is no longer acted on, the screen follows a
 * larger window with its bars and menus, the info bar's free-memory
 * figure stays in its field, and F7 without a window starts nothing.
 */
#include "editor/loop_helpers.h"
#include "objects/fixture.h"
#include "platform/platform_testing.h"

#include <sys/stat.h>

namespace {

PngImage ReadPng(const std::string &path)
{
    PngImage img;
    EXPECT_TRUE(ReadIndexedPng(path, &img)) << path;
    return img;
}

/* A room of 512 map units with a Thing in it, its south-west corner at
   (x, y); the map bounds are the room's. */
void RoomAt(int x, int y)
{
    ClearLevel();
    AddSector();
    AddSquare(x, y, 512, 0);
    AddThing(x + 256, y + 256);
    MapMinX = (int16_t)x;
    MapMinY = (int16_t)y;
    MapMaxX = (int16_t)(x + 512);
    MapMaxY = (int16_t)(y + 512);
}

}  // namespace

/* The first view is the middle of the map, summed in 32 bits. */
TEST_F(EditorSession, TheFirstViewOfALevelFarEastIsOnIt)
{
    struct Case {
        int minx, maxx, miny, maxy;
    } cases[] = {
        {10000, 24000, -100, 100},
        {20000, 32760, 20000, 32760},
        {-32760, -20000, -32760, -20000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.minx);
        ClearLevel();
        AddSector();
        int16_t v = AddVertex(c.minx, c.miny);
        AddVertex(c.maxx, c.maxy);
        AddWall(v, v + 1, 0);
        MapMinX = (int16_t)c.minx;
        MapMaxX = (int16_t)c.maxx;
        MapMinY = (int16_t)c.miny;
        MapMaxY = (int16_t)c.maxy;
        Run("key Esc\n");
        EXPECT_EQ(OrigX, (c.minx + c.maxx) / 2);
        EXPECT_EQ(OrigY, (c.miny + c.maxy) / 2);
    }
}

/*
 * Each scroll stops at the map's bound: keys held and the pointer resting
 * at an edge for many passes end there, also next to the 16-bit limits
 * where a step used to wrap the view to the far side of the map.
 */
TEST_F(EditorSession, ScrollingStopsAtTheMapsBoundsAndNeverWraps)
{
    InitialScale = 20;
    const int KEEP = 99999;
    struct Case {
        const char *name;
        std::string keys;
        int x, y;               /* the room's corner */
        int wantx, wanty;       /* KEEP: the start's */
    } cases[] = {
        {"End", "key End\n", 32000, 0, 32512, KEEP},
        {"PgUp", "key PgUp\n", 0, 32000, KEEP, 32512},
        {"Home", "key Home\n", -32760, 0, -32760, KEEP},
        {"PgDn", "key PgDn\n", 0, -32760, KEEP, -32760},
        {"right edge", MouseLine(639, 240, 0), 32000, 0, 32512, KEEP},
        {"top edge", MouseLine(320, 0, 0), 0, 32000, KEEP, 32512},
        {"left edge", MouseLine(0, 240, 0), -32760, 0, -32760, KEEP},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RoomAt(c.x, c.y);
        int sx = c.x + 256, sy = c.y + 256;
        std::string script;
        for (int i = 0; i < 200; i++)
            script += c.keys;
        Run(script + MouseLine(320, 240, 0) + "key Esc\n");
        EXPECT_EQ(OrigX, c.wantx == KEEP ? sx : c.wantx);
        EXPECT_EQ(OrigY, c.wanty == KEEP ? sy : c.wanty);
    }
}

/*
 * A Thing current under the pointer, then the view scrolled or zoomed so
 * that it is off the screen: Del finds no current object, and the Thing
 * stays.  Scrolled back before the key, it is
 * acted on as before.
 */
TEST_F(EditorSession, AnObjectOffTheScreenIsNotCurrent)
{
    ReadLevelData(1, 1);
    StartView v = ViewOfLevel(InitialScale);
    /* A Thing low on the screen: each PgUp takes it 40 pixels lower. */
    int px = -1, py = -1;
    for (int16_t n : PickableAtOwnPlace(v, KIND_THING, 500)) {
        ObjectsNeeded(KIND_THING, 0);
        if (ScrY(v, Things[n].y) > 330 && py < 0) {
            px = ScrX(v, Things[n].x);
            py = ScrY(v, Things[n].y);
        }
    }
    ASSERT_GE(py, 0);
    int16_t before = NumThings;
    int steps = (479 - py) / 40 + 1;
    ASSERT_GT(MapMaxY - v.oy, steps * 160);
    std::string away;
    for (int i = 0; i < steps; i++)
        away += "key PgUp\n";
    std::string back;
    for (int i = 0; i < steps; i++)
        back += "key PgDn\n";
    struct Case {
        std::string between;
        int deleted;
    } cases[] = {
        {away, 0},
        {away + back, 0},       /* came back on the screen: nothing is
                                   current until the pointer picks it */
        {away + back + "shift 0\n" + MouseLine(px + 1, py, 0)
             + MouseLine(px, py, 0) + MouseLine(px, py, 0), 1},
        {"key -\nkey -\nkey -\nkey -\nkey -\nkey -\nkey -\nkey -\n"
         "key -\nkey -\nkey -\nkey -\n", 1},    /* zoomed out: still shown */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.between.substr(0, 40));
        ReadLevelData(1, 1);
        Run(PointAt(px, py) + "shift 2\n" + c.between + "shift 0\nkey Del\n"
            "key Esc\nkey y\n");
        EXPECT_EQ(NumThings, before - c.deleted);
        ForgetLevelData();
    }
    /* Zooming in at the screen's corner takes the centre's Thing away. */
    ReadLevelData(1, 1);
    Run(PointAt(px, py) + MouseLine(20, 40, 0) + "shift 2\n"
        + "key +\nkey +\nkey +\nshift 0\nkey Del\nkey Esc\nkey y\n");
    EXPECT_EQ(NumThings, before);
}

/*
 * In a larger window the screen is the window's size over the largest
 * factor at which 640x480 fits: more map shows, and the menu bar, the
 * info bar and the pull-down Help menu sit at the new edges.
 */
TEST_F(EditorSession, TheScreenFollowsTheWindow)
{
    struct Case {
        int ww, wh;             /* the window */
        int sw, sh;             /* the screen it asks for */
    } cases[] = {
        {1000, 700, 1000, 700},
        {1400, 1000, 700, 500},
        {1279, 959, 1279, 959},
        {500, 300, 640, 480},   /* never smaller than the mode */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ww);
        ReadLevelData(1, 1);
        SysScreenTestWindow(c.ww, c.wh);
        Run("shot " + Shot("big.png") + "\nkey Alt+H\nshot " + Shot("help.png")
            + "\nkey Esc\nkey Esc\n");
        SysScreenTestWindow(0, 0);
        EXPECT_EQ(ScrMaxX, c.sw - 1);
        EXPECT_EQ(ScrMaxY, c.sh - 1);
        PngImage big = ReadPng(Shot("big.png"));
        ASSERT_EQ(big.width, c.sw);
        ASSERT_EQ(big.height, c.sh);
        /* The bars' light grey reaches the right and bottom edges. */
        EXPECT_EQ(big.At(c.sw - 3, 8), LIGHTGRAY);
        EXPECT_EQ(big.At(c.sw / 2, c.sh - 10), LIGHTGRAY);
        EXPECT_EQ(big.At(c.sw - 1, c.sh - 1), DARKGRAY);
        /* "Help" at the new right end of the menu bar. */
        int white = 0;
        for (int x = c.sw - 45; x < c.sw - 13; x++)
            for (int y = 4; y < 12; y++)
                white += big.At(x, y) == WHITE;
        EXPECT_GT(white, 20);
        PngImage help = ReadPng(Shot("help.png"));
        EXPECT_EQ(help.At(c.sw - 10, 30), LIGHTGRAY);
        ForgetLevelData();
    }
    /* Back at the mode's size, the screen is too. */
    ReadLevelData(1, 1);
    Run("key Esc\n");
    EXPECT_EQ(ScrMaxX, 639);
    EXPECT_EQ(ScrMaxY, 479);
}

/*
 * The info bar's figure ends before "Scale:" in every mode, also when the
 * machine has more free bytes than the field has digits (then it is in
 * K, M or G); headless the figure is the fixed 4 MB in bytes.
 */
TEST_F(EditorSession, TheFreeMemoryFigureStaysInItsField)
{
    ReadLevelData(1, 1);
    Run("key l\nshot " + Shot("l.png") + "\nkey Esc\n");
    PngImage l = ReadPng(Shot("l.png"));
    int y0 = 479 - 8;
    /* The blank before "Scale:" holds no black of the figure's. */
    for (int x = 639 - 176 - 8; x < 639 - 176; x++)
        for (int y = y0; y < y0 + 8; y++)
            ASSERT_EQ(l.At(x, y), LIGHTGRAY) << x << "," << y;
    /* Seven digits of 4194304 after "Free mem: " at 309. */
    int black = 0;
    for (int x = 309 + 80; x < 309 + 80 + 56; x++)
        for (int y = y0; y < y0 + 8; y++)
            black += l.At(x, y) == BLACK;
    EXPECT_GT(black, 40);
}

/* Headless, F7 says it needs the window and runs no engine. */
TEST_F(EditorSession, TestPlayHeadlessGivesANoticeAndStartsNothing)
{
    std::string engine = dir + "/engine.sh";
    WriteFileBytes(engine, "#!/bin/sh\ntouch " + dir + "/ran\n");
    chmod(engine.c_str(), 0755);
    const char *saved = PortProgram;
    PortProgram = engine.c_str();
    ReadLevelData(1, 1);
    Run("key F7\nshot " + Shot("f7.png") + "\nkey Enter\nkey Esc\n");
    PortProgram = saved;
    EXPECT_FALSE(FileExists(dir + "/ran"));
    /* The notice's panel in the middle of the screen. */
    PngImage s = ReadPng(Shot("f7.png"));
    EXPECT_EQ(s.At(320, 240), LIGHTGRAY);
}

/*
 * With no display at all (over ssh, say), `e 1 1` and `v` say in one
 * bracketed line what is missing and how to run without a window, and
 * the prompt comes back at once.
 */
TEST(NoDisplay, TheEditorSaysWhatIsMissingAndStaysAtThePrompt)
{
    std::string dir = MakeTempDir("nodisplay");
    for (const char *cmd : {"e 1 1", "v"}) {
        SCOPED_TRACE(cmd);
        RunResult r = RunZal({"-w", FreedoomWad()}, std::string(cmd) + "\nq\n", dir,
                             {"ZAL_DISPLAY=sdl", "DISPLAY", "WAYLAND_DISPLAY",
                              "SDL_VIDEODRIVER"},
                             30);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        size_t at = r.out.find("[No window can open: there is no X or Wayland "
                               "display (DISPLAY and WAYLAND_DISPLAY are not "
                               "set).  To run without one, set "
                               "ZAL_DISPLAY=headless and give the keys in a "
                               "ZAL_EVENTS script.]\n");
        ASSERT_NE(at, std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Switching to graphics mode"), std::string::npos);
        /* The prompt again after the line. */
        EXPECT_NE(r.out.find("[? for help]> ", at), std::string::npos) << r.out;
    }
}

/*
 * SDL is loaded only when a window is asked for; when it cannot be (no
 * such library, or one that lacks a function the back end calls), `e`
 * and `v` say why in the same bracketed line, the loader's reason in it,
 * and the prompt comes back each time.
 */
TEST(NoDisplay, AnSdlThatCannotBeLoadedIsNamedAndThePromptStays)
{
    std::string dir = MakeTempDir("nosdl");
    struct {
        const char *library, *reason;
    } cases[] = {
        {"libzal-no-such-sdl.so.0",
         "libzal-no-such-sdl.so.0: cannot open shared object file"},
        {"libm.so.6", "libm.so.6: undefined symbol: SDL_"},
    };
    const std::string opening = "[No window can open: SDL cannot be loaded (";
    const std::string closing = ").  To run without one, set ZAL_DISPLAY="
                                "headless and give the keys in a ZAL_EVENTS "
                                "script.]\n\n[? for help]> ";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.library);
        RunResult r = RunZal({"-w", FreedoomWad()}, "e 1 1\nv\nq\n", dir,
                             {"ZAL_DISPLAY=sdl", "DISPLAY=:7919",
                              "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                              std::string("ZAL_SDL_LIBRARY=") + c.library},
                             30);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        size_t at = 0;
        for (const char *cmd : {"e", "v"}) {
            SCOPED_TRACE(cmd);
            at = r.out.find(opening, at);
            ASSERT_NE(at, std::string::npos) << r.out;
            size_t end = r.out.find(closing, at);
            ASSERT_NE(end, std::string::npos) << r.out;
            EXPECT_NE(r.out.substr(at, end - at).find(c.reason),
                      std::string::npos) << r.out;
            at = end;
        }
        EXPECT_EQ(r.out.find("Switching to graphics mode"), std::string::npos);
        EXPECT_NE(r.out.find("Goodbye...", at), std::string::npos) << r.out;
    }
}

/*
 * The selection box stays drawn while the pointer rests (the editor then
 * sleeps rather than blinking it), follows the pointer, and goes without
 * a trace when Esc drops it.
 */
TEST_F(EditorSession, TheSelectionBoxStaysWhileThePointerRestsAndLeavesNoTrace)
{
    ReadLevelData(1, 1);
    SysDelayLogTake();
    Run(PointAt(100, 100) + "shot " + Shot("before.png") + "\nshift 2\nkey m\n"
        "shift 0\n" + MouseLine(300, 300, 0) + "idle 20\nshot " + Shot("box.png")
        + "\nidle 20\nshot " + Shot("still.png") + "\n" + MouseLine(200, 250, 0)
        + "idle 5\nshot " + Shot("moved.png") + "\nkey Esc\nidle 5\nshot "
        + Shot("after.png") + "\nkey Esc\n");
    /* Shown 50 ms at each of the two places it was drawn, not every pass. */
    EXPECT_EQ(SysDelayLogTake(), 100);
    PngImage before = ReadPng(Shot("before.png")), box = ReadPng(Shot("box.png"));
    PngImage still = ReadPng(Shot("still.png")), moved = ReadPng(Shot("moved.png"));
    PngImage after = ReadPng(Shot("after.png"));
    /* The box's outline, XORed in cyan over what was there. */
    auto outline = [](int x1, int y1, int x2, int y2) {
        std::vector<std::pair<int, int>> p;
        for (int x = x1 + 1; x < x2; x++) {
            p.push_back({x, y1});
            p.push_back({x, y2});
        }
        for (int y = y1 + 1; y < y2; y++) {
            p.push_back({x1, y});
            p.push_back({x2, y});
        }
        return p;
    };
    for (auto [x, y] : outline(100, 100, 300, 300)) {
        ASSERT_EQ(box.At(x, y), before.At(x, y) ^ CYAN) << x << "," << y;
        ASSERT_EQ(still.At(x, y), box.At(x, y)) << x << "," << y;
    }
    for (auto [x, y] : outline(100, 100, 200, 250))
        ASSERT_EQ(moved.At(x, y), before.At(x, y) ^ CYAN) << x << "," << y;
    /* The old corner's lines are gone where the new box does not run. */
    for (int x = 210; x < 300; x++)
        ASSERT_EQ(moved.At(x, 100), before.At(x, 100)) << x;
    for (auto [x, y] : outline(100, 100, 200, 250))
        ASSERT_EQ(after.At(x, y), before.At(x, y)) << x << "," << y;
}
