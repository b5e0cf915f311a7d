/*
 * session_test.cpp -- editing runs through the prompt, as a user starts
 * them: `c 1 2` on an empty level centred on (0, 0), `e` with the level
 * chooser, the log lines of a run, and one short session in the real SDL
 * window under a virtual X server.
 */
#include "editor/loop_helpers.h"
#include "shell/shelltest.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

const std::string kEditorRun =
    "Reading wall texture names\n"
    "Reading floor/ceiling texture names\n"
    "Switching to graphics mode...\n";

/* The bounding box of the pixels of one colour; false when there are none. */
bool BoxOf(const Shot16 &img, int colour, int *x0, int *y0, int *x1, int *y1)
{
    *x0 = *y0 = 1 << 30;
    *x1 = *y1 = -1;
    for (int y = 0; y < img.height; y++)
        for (int x = 0; x < img.width; x++)
            if (img.At(x, y) == colour) {
                *x0 = std::min(*x0, x);
                *y0 = std::min(*y0, y);
                *x1 = std::max(*x1, x);
                *y1 = std::max(*y1, y);
            }
    return *x1 >= 0;
}

}  // namespace

/* c 1 2 empties E1M2 and starts with the bounds -4000..4000, so the first
   view is centred on (0, 0): a Thing inserted at the pointer lands there,
   and its yellow mark is centred on the screen. */
TEST(EditingRuns, CreateStartsAnEmptyLevelCentredOnTheOrigin)
{
    std::string dir = MakeTempDir("create");
    /* With a mouse the editor draws no pointer of its own. */
    WriteFileBytes(dir + "/s.txt", "mouse 319 239 0\nshot empty.png\nkey Ins\n"
                                   "idle 1\nshot one.png\nkey Esc\nkey y\n");
    RunResult r = RunOnFreedoom(dir, "c 1 2\nq\n", {"-d", "-v", "0"}, {"ZAL_EVENTS=s.txt"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), 3u) << r.out;
    EXPECT_EQ(rep[1], kEditorRun);

    Shot16 empty, one;
    ASSERT_TRUE(ReadShot(dir + "/empty.png", &empty));
    ASSERT_TRUE(ReadShot(dir + "/one.png", &one));
    int x0, y0, x1, y1;
    EXPECT_FALSE(BoxOf(empty, YELLOW, &x0, &y0, &x1, &y1)) << "nothing is current";
    ASSERT_TRUE(BoxOf(one, YELLOW, &x0, &y0, &x1, &y1));
    EXPECT_EQ(x0 + x1, 2 * 319);
    EXPECT_EQ(y0 + y1, 2 * 239);
    EXPECT_GT(x1 - x0, 2);

    std::string log = ReadFileBytes(dir + "/ZAL.LOG");
    size_t a = log.find(": Editing E1M2...\n");
    size_t b = log.find(": Finished editing E1M2...\n");
    EXPECT_NE(a, std::string::npos) << log;
    EXPECT_NE(b, std::string::npos) << log;
    EXPECT_LT(a, b);
}

/* e without numbers opens the chooser on E1M1; Esc goes back to the
   prompt without loading anything, a typed name edits that level. */
TEST(EditingRuns, EditWithoutNumbersAsksForTheLevel)
{
    std::string dir = MakeTempDir("chooser");
    WriteFileBytes(dir + "/s.txt", "shot chooser.png\nkey Esc\n"
                                   "key Backspace\nkey 3\nkey Enter\nkey Esc\n");
    RunResult r = RunOnFreedoom(dir, "e\ne\nq\n", {"-d", "-v", "0"}, {"ZAL_EVENTS=s.txt"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), 4u) << r.out;
    EXPECT_EQ(rep[1], kEditorRun);
    EXPECT_EQ(rep[2], kEditorRun);

    Shot16 img;
    ASSERT_TRUE(ReadShot(dir + "/chooser.png", &img));
    /* The box of a 39-character prompt and 4-character names, centred. */
    int x = (639 - (8 * 27 + 110)) / 2, y = (479 - 85) / 2;
    EXPECT_TRUE(TextAt(img, x + 10, y + 8, "Select an episode and a mission number:",
                       WHITE));
    EXPECT_TRUE(TextAt(img, x + 13, y + 31, "E1M1", WHITE));
    std::string log = ReadFileBytes(dir + "/ZAL.LOG");
    EXPECT_EQ(log.find("Editing E1M1"), std::string::npos) << log;
    EXPECT_NE(log.find(": Editing E1M3...\n"), std::string::npos) << log;
}

/* The fourth episode of Freedoom's IWAD can be edited. */
TEST(EditingRuns, TheFourthEpisodeOpens)
{
    std::string dir = MakeTempDir("e4");
    WriteFileBytes(dir + "/s.txt", "key Esc\n");
    RunResult r = RunOnFreedoom(dir, "e 4 9\nq\n", {"-d"}, {"ZAL_EVENTS=s.txt"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(ReadFileBytes(dir + "/ZAL.LOG").find(": Editing E4M9...\n"),
              std::string::npos);
}

/*
 * The same kind of run in the real window, in the default 800x600
 * 256-colour mode: under xvfb-run with the SDL back end, the script plays,
 * the editor leaves on Esc and the prompt quits.  Skipped where there is
 * no xvfb-run.
 */
TEST(EditingRuns, ASessionInTheRealWindow)
{
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no xvfb-run";
    std::string dir = MakeTempDir("sdl");
    WriteFileBytes(dir + "/s.txt", "key v\nkey Ins\nidle 3\nshot win.png\n"
                                   "key Esc\nkey y\n");
    WriteFileBytes(dir + "/in.txt", "e 1 1\nq\n");
    /* The X and D-Bus libraries SDL loads keep blocks to the end; ZAL's own
       leaks are looked for by the headless runs. */
    /* The search for a free display starts at a number of this run's own,
       so that runs in parallel do not race for the same one. */
    std::string first = std::to_string(200 + getpid() % 5000);
    std::string cmd = "cd '" + dir + "' && ZAL_DISPLAY=sdl SDL_AUDIODRIVER=dummy "
                      "ASAN_OPTIONS=detect_leaks=0 "
                      "ZAL_EVENTS=s.txt timeout 60 xvfb-run -a -n " + first +
                      " -s '-screen 0 1280x1024x24' '" ZAL_EXE "' -w '" +
                      std::string(FreedoomWad()) + "' < in.txt > out.txt 2>&1";
    int st = std::system(cmd.c_str());
    std::string out = ReadFileBytes(dir + "/out.txt");
    ASSERT_TRUE(WIFEXITED(st)) << out;
    ASSERT_EQ(WEXITSTATUS(st), 0) << out;
    EXPECT_NE(out.find("Goodbye..."), std::string::npos) << out;
    Shot16 img;
    ASSERT_TRUE(ReadShot(dir + "/win.png", &img)) << out;
    EXPECT_EQ(img.width, 800);
    EXPECT_EQ(img.height, 600);
    /* The new Vertex, current, is marked in yellow (the game palette's
       231) at the centre. */
    int yellow = 0;
    for (int y = 279; y <= 319; y++)
        for (int x = 379; x <= 419; x++)
            yellow += img.At(x, y) == 231;
    EXPECT_GT(yellow, 0);
}

/* Every video mode runs the editor at its own resolution: the menu bar
   spans the screen, and a Thing inserted at the pointer on an empty level
   (centred on (0, 0)) is marked at the screen's centre. */
TEST(EditingRuns, EveryVideoModeAtItsOwnResolution)
{
    struct Case {
        const char *mode;
        int width, height, white, yellow;
    } cases[] = {
        {"0", 640, 480, WHITE, YELLOW},
        {"1", 640, 480, 4, 231},
        {"2", 800, 600, 4, 231},
        {"3", 1024, 768, 4, 231},
        {"4", 1280, 1024, 4, 231},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        std::string dir = MakeTempDir("modes");
        std::string centre = std::to_string(c.width / 2 - 1) + " "
                             + std::to_string(c.height / 2 - 1);
        WriteFileBytes(dir + "/s.txt", "mouse " + centre + " 0\nkey Ins\nidle 1\n"
                                       "shot m.png\nkey Esc\nkey y\n");
        RunResult r = RunOnFreedoom(dir, "c 1 1\nq\n", {"-v", c.mode},
                                    {"ZAL_EVENTS=s.txt"});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        Shot16 img;
        ASSERT_TRUE(ReadShot(dir + "/m.png", &img));
        EXPECT_EQ(img.width, c.width);
        EXPECT_EQ(img.height, c.height);
        EXPECT_TRUE(TextAt(img, c.width - 1 - 45, 4, "Help", c.white));
        int x0, y0, x1, y1;
        ASSERT_TRUE(BoxOf(img, c.yellow, &x0, &y0, &x1, &y1));
        EXPECT_EQ(x0 + x1, 2 * (c.width / 2 - 1));
        EXPECT_EQ(y0 + y1, 2 * (c.height / 2 - 1));
    }
}

/* A level no open WAD has, created and saved twice: the first save puts
   it in the master directory, the second sets that file aside. */
TEST(EditingRuns, ACreatedLevelSavedTwice)
{
    std::string dir = MakeTempDir("newsave");
    WriteFileBytes(dir + "/s.txt", "key Ins\nkey F2\nkey Enter\nidle 2\n"
                                   "key Ins\nkey F2\nkey Enter\nidle 2\nkey Esc\n");
    RunResult r = RunZal({"-w", "/usr/share/games/doom/freedoom2.wad", "-v", "0"},
                         "c E4M1\nq\n", dir, {"ZAL_EVENTS=s.txt"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char *file : {"E4M1.BAK", "E4M1.WAD"}) {
        SCOPED_TRACE(file);
        std::vector<WadDirEntry> d = ReadWadDirectory(ReadFileBytes(dir + "/" + file));
        ASSERT_EQ(d.size(), 11u);
        EXPECT_EQ(d[0].name, "E4M1");
        EXPECT_EQ(d[1].name, "THINGS");
        EXPECT_EQ(d[1].size, file[5] == 'B' ? 10 : 20);
    }
}
