/*
 * events_test.cpp -- input scripts: every form of line, the order in which
 * keys and mouse lines are taken, idle polls, shift states, screenshots,
 * the end of the script, malformed scripts, and the mouse layer over them.
 */
#include "zal.h"
#include "platform/platform.h"
#include "display/gfx.h"
#include "display_helpers.h"
#include "support/testutil.h"

#include <cstdlib>

// Scripts are loaded as text with SysEventsFromText, then drained through the calls a program
// polls with: SysKeyWaiting looks, SysKeyRead takes a key, SysMouseGet takes a mouse line. The
// script, its position and the shift state are shared by the whole process, so each test loads its
// own text before polling, and the order of the polls decides which line is met next. Cases that
// end in a fatal exit run in a child process, where the exit status and printed text can be
// checked while the test program goes on.
TEST(EventScripts, EveryKeyFormGivesItsPcKeyWordAndShiftState)
{
    struct Case {
        const char *line;
        // The high byte is the scan code and the low byte the character: 'v' is 0x2F and 0x76.
        // Keys without a character, such as Up or Alt+F, have a zero low byte.
        uint16_t key;
        // Bits add up: Shift is 2, Ctrl 4, Alt 8, so Shift+Alt+x gives 10. A bare character that
        // needs Shift on the keyboard, such as "key V" or "key +", still leaves the state at 0; a
        // written prefix is what sets it.
        int shift;
    } cases[] = {
        {"key v", 0x2F76, 0},          {"key V", 0x2F56, 0},
        {"key +", 0x0D2B, 0},          {"key 3", 0x0433, 0},
        {"key #", 0x0423, 0},          {"key =", 0x0D3D, 0},
        {"key <", 0x333C, 0},          {"key _", 0x0C5F, 0},
        {"key Enter", 0x1C0D, 0},      {"key Esc", 0x011B, 0},
        {"key Tab", 0x0F09, 0},        {"key Backspace", 0x0E08, 0},
        {"key Space", 0x3920, 0},      {"key Up", 0x4800, 0},
        {"key Down", 0x5000, 0},       {"key Left", 0x4B00, 0},
        {"key Right", 0x4D00, 0},      {"key PgUp", 0x4900, 0},
        {"key PgDn", 0x5100, 0},       {"key Home", 0x4700, 0},
        {"key End", 0x4F00, 0},        {"key Ins", 0x5200, 0},
        {"key Del", 0x5300, 0},        {"key F1", 0x3B00, 0},
        {"key F5", 0x3F00, 0},         {"key F10", 0x4400, 0},
        {"key enter", 0x1C0D, 0},      {"  key   pgdn  ", 0x5100, 0},
        {"key Shift+Tab", 0x0F00, 2},  {"key Shift+Ins", 0x5200, 2},
        {"key Alt+F", 0x2100, 8},      {"key Alt+f", 0x2100, 8},
        {"key Alt+H", 0x2300, 8},      {"key Alt+3", 0x7A00, 8},
        {"key Alt+F10", 0x7100, 8},    {"key Shift+F1", 0x5400, 2},
        {"key Shift+a", 0x1E41, 2},    {"key Shift+1", 0x0221, 2},
        {"key Ctrl+a", 0x1E01, 4},     {"key Shift+Alt+x", 0x2D00, 10},
        {"key Shift++", 0x0D2B, 2},
    };
    // The cases form one script, so a line that yields no key or two keys puts the later cases out
    // of step and shows up there too.
    std::string script;
    for (const Case &c : cases)
        script += std::string(c.line) + "\n";
    SysEventsFromText(script.c_str());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(SysKeyWaiting(), 1);
        EXPECT_EQ(SysShiftState(), c.shift);    /* held while it waits */
        EXPECT_EQ(SysKeyRead(), c.key);
        EXPECT_EQ(SysShiftState(), c.shift);    /* and when it is read */
    }
}

TEST(EventScripts, TypeGivesOneKeyPerCharacterOfTheRestOfTheLine)
{
    // Both spaces before the line end count as keys, while the \r does not. The bare "type" gives
    // no key, so x follows the second space directly.
    SysEventsFromText("type Hi, 5!  \r\ntype\nkey x\n");
    uint16_t want[] = {0x2348, 0x1769, 0x332C, 0x3920, 0x0635, 0x0221,
                       0x3920, 0x3920, 0x2D78};
    for (uint16_t w : want)
        EXPECT_EQ(SysKeyRead(), w);
}

TEST(EventScripts, CommentsBlankLinesAndLineEnds)
{
    // The script mixes \r\n with \n and ends without a newline; the last line must still be read.
    SysEventsFromText("# a comment\n\n   # indented comment\r\nkey a\r\n\n"
                      "key c");
    EXPECT_EQ(SysKeyRead(), 0x1E61);
    EXPECT_EQ(SysKeyRead(), 0x2E63);
    /* '#' starts a comment only at the start of a line. */
    ChildResult r = InChild([] {
        SysEventsFromText("# one\n\nkey b # two\n");
    });
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.out.find("bad input event on line 3"), std::string::npos) << r.out;
}

TEST(EventScripts, MouseReadsTakeOneLineAndKeyTestsWaitForKeyLines)
{
    OpenScreen("VGA", 2, 2);
    SysEventsFromText("mouse 10 20 1\n"
                      "mouse 30 40 0\n"
                      "key a\n"
                      "mouse 50 60 2\n"
                      "idle 2\n"
                      "mouse 70 80 4\n"
                      "key b\n"
                      "key c\n");
    ASSERT_EQ(SysMouseReset(), 1);
    int x, y, b;
    SysMouseGet(&x, &y, &b);
    // Position and buttons are packed into one number, so a single comparison covers the three:
    // 10, 20, 1 becomes 100201.
    EXPECT_EQ(x * 10000 + y * 10 + b, 10 * 10000 + 20 * 10 + 1);
    EXPECT_EQ(SysKeyWaiting(), 0);              /* a mouse line is next */
    SysMouseGet(&x, &y, &b);
    EXPECT_EQ(x * 10000 + y * 10 + b, 30 * 10000 + 40 * 10 + 0);
    SysMouseGet(&x, &y, &b);                    /* a key is next: no change */
    EXPECT_EQ(x * 10000 + y * 10 + b, 30 * 10000 + 40 * 10 + 0);
    EXPECT_EQ(SysKeyWaiting(), 1);
    EXPECT_EQ(SysKeyWaiting(), 1);
    EXPECT_EQ(SysKeyRead(), 0x1E61);
    /* A blocking read passes mouse lines (taking their state) and idles. */
    EXPECT_EQ(SysKeyRead(), 0x3062);
    SysMouseGet(&x, &y, &b);
    // The read of b went past "mouse 50 60 2" and "idle 2" and took the state of the last mouse
    // line before the key. With "key c" next, this poll changes nothing and still sees 700804.
    EXPECT_EQ(x * 10000 + y * 10 + b, 70 * 10000 + 80 * 10 + 4);
    EXPECT_EQ(SysKeyRead(), 0x2E63);
}

TEST(EventScripts, IdleLinesPassThatManyPollsOfEitherKind)
{
    OpenScreen("VGA", 2, 2);
    // The first three polls, two for keys and one for the mouse, use up "idle 3", and the fourth
    // finds x. "idle 0" costs no poll, so after x a single empty poll comes before y.
    SysEventsFromText("idle 3\nkey x\nidle 0\nidle 1\nkey y\n");
    int x, y, b;
    EXPECT_EQ(SysKeyWaiting(), 0);
    SysMouseGet(&x, &y, &b);
    EXPECT_EQ(SysKeyWaiting(), 0);
    EXPECT_EQ(SysKeyWaiting(), 1);
    EXPECT_EQ(SysKeyRead(), 0x2D78);
    EXPECT_EQ(SysKeyWaiting(), 0);
    EXPECT_EQ(SysKeyWaiting(), 1);
    EXPECT_EQ(SysKeyRead(), 0x1579);
}

TEST(EventScripts, ShiftLinesSetTheStateFromTheNextPollOn)
{
    OpenScreen("VGA", 2, 2);
    SysEventsFromText("shift 16\nkey a\nshift 3\nmouse 1 1 1\nkey Alt+x\n"
                      "shift 0\nkey b\n");
    // Loading the script leaves the shift state alone; "shift 16" takes effect when the following
    // read walks past it to reach key a.
    EXPECT_EQ(SysShiftState(), 0);              /* not yet polled */
    EXPECT_EQ(SysKeyRead(), 0x1E61);
    EXPECT_EQ(SysShiftState(), 16);
    int x, y, b;
    SysMouseGet(&x, &y, &b);
    EXPECT_EQ(b, 1);
    // One mouse poll passes "shift 3" and then takes the mouse line behind it.
    EXPECT_EQ(SysShiftState(), 3);
    EXPECT_EQ(SysKeyWaiting(), 1);
    // The Alt of "Alt+x" is added to the bits set by the shift line, 3 | 8 = 11. It stays on after
    // the key is read, until a later poll moves the script on.
    EXPECT_EQ(SysShiftState(), 3 | 8);
    EXPECT_EQ(SysKeyRead(), 0x2D00);
    EXPECT_EQ(SysShiftState(), 3 | 8);
    EXPECT_EQ(SysKeyRead(), 0x3062);
    EXPECT_EQ(SysShiftState(), 0);
}

TEST(EventScripts, ShotLinesWriteTheScreenAsItIsWhenTheProgramPolls)
{
    std::string dir = MakeTempDir("evshot");
    OpenScreen("VGA", 2, 2);
    SysScreenClear();
    // The shot stands between two keys, so it belongs to the poll that fetches b, after the
    // program has acted on a.
    std::string script = "key a\nshot " + dir + "/one.png\nkey b\n";
    SysEventsFromText(script.c_str());
    EXPECT_EQ(SysKeyRead(), 0x1E61);
    SysScreenSetColor(LIGHTMAGENTA);
    SysScreenBar(5, 5, 50, 50);
    // Reading a must not run ahead into the shot line. If it did, the picture would lack the bar
    // drawn just above.
    EXPECT_FALSE(FileExists(dir + "/one.png"));
    EXPECT_EQ(SysKeyRead(), 0x3062);
    PngImage img;
    ASSERT_TRUE(ReadIndexedPng(dir + "/one.png", &img));
    EXPECT_EQ(img.pixels, Snapshot());
    EXPECT_EQ(img.pixels[5 * 640 + 5], LIGHTMAGENTA);
}

TEST(EventScripts, TheEndOfTheScriptEndsAHeadlessRun)
{
    struct Case {
        const char *script;
        int what;                       /* 0 key test, 1 key read, 2 mouse */
    } cases[] = {
        {"key a\n", 0}, {"key a\n", 1}, {"key a\nmouse 1 2 0\n", 2},
        {"key a\nidle 2\n", 0}, {nullptr, 1},
    };
    for (const Case &c : cases) {
        ChildResult r = InChild([&] {
            OpenScreen("VGA", 2, 2);
            SysEventsFromText(c.script);
            if (c.script != nullptr)
                printf("read %04X\n", SysKeyRead());
            // Ten polls are more than any of these scripts can feed; the longest idle line lasts
            // two. A run that fails to stop therefore reaches "still running" instead of hanging
            // the test.
            for (int i = 0; i < 10; i++) {
                int x, y, b;
                if (c.what == 0)
                    printf("waiting %d\n", SysKeyWaiting());
                else if (c.what == 1)
                    printf("read %04X\n", SysKeyRead());
                else
                    SysMouseGet(&x, &y, &b);
            }
            printf("still running\n");
        });
        SCOPED_TRACE(c.script ? c.script : "(no script)");
        EXPECT_EQ(r.status, 5) << r.out;
        EXPECT_NE(r.out.find("Program Error: *** end of input events ***"),
                  std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("still running"), std::string::npos) << r.out;
        if (c.script != nullptr) {
            // The key before the end must have been delivered, and its output must come first, at
            // position 0.
            EXPECT_EQ(r.out.find("read 1E61\n"), 0u) << r.out;
        }
    }
    /* The idle polls pass before the end is noticed. */
    ChildResult r = InChild([] {
        SysEventsFromText("idle 2\n");
        for (int i = 0; i < 5; i++)
            printf("waiting %d\n", SysKeyWaiting());
    });
    // "idle 2" answers two polls with 0, and the third one ends the run.
    EXPECT_EQ(r.out.find("waiting 0\nwaiting 0\n\nProgram Error"), 0u) << r.out;
}

TEST(EventScripts, MalformedLinesAreFatalWithTheirLineNumber)
{
    // The list holds missing, surplus and non-numeric arguments, values out of range (buttons 8,
    // shift 300), unknown keys and bytes outside ASCII. "Key a" is refused because the command
    // word is case-sensitive, although key names are not: "key enter" is accepted elsewhere.
    const char *bad[] = {
        "key", "key NoSuchKey", "key F11", "key Shift+", "key \xE9",
        "mouse 1 2", "mouse 1 2 8", "mouse a b c", "mouse 1 2 3 4",
        "shift", "shift 300", "idle -1", "idle x", "shot", "jump 3",
        "Key a", "type caf\xE9",
    };
    for (const char *line : bad) {
        ChildResult r = InChild([&] {
            std::string s = std::string("key a\n# fine\n") + line + "\nkey b\n";
            SysEventsFromText(s.c_str());
            printf("accepted\n");
        });
        EXPECT_EQ(r.status, 5) << line;
        EXPECT_NE(r.out.find("bad input event on line 3"), std::string::npos)
            << line << ": " << r.out;
    }
}

TEST(EventScripts, NumbersAreDecimalEvenWithLeadingZerosOrHexWith0x)
{
    // Read as octal, 010 would be 8 and 08 no number at all; the expected output has 10 and 8. The
    // third mouse line gives x = -8, which the left screen edge turns into 0.
    ChildResult r = InChild([] {
        OpenScreen("VGA", 2, 2);
        SysEventsFromText("mouse 010 020 01\n"
                          "mouse 0x10 0X20 0x4\n"
                          "mouse -08 +09 0\n"
                          "shift 010\n"
                          "idle 08\n"
                          "key a\n");
        SysMouseReset();
        for (int i = 0; i < 3; i++) {
            int x, y, b;
            SysMouseGet(&x, &y, &b);
            printf("mouse %d %d %d\n", x, y, b);
        }
        int idle = 0;
        // Counts the polls answered with 0 before key a appears. The shift line is passed along
        // the way, so its value is in force when the loop ends.
        while (!SysKeyWaiting())
            idle++;
        printf("shift %d idle %d\n", SysShiftState(), idle);
    });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "mouse 10 20 1\nmouse 16 32 4\nmouse 0 9 0\nshift 10 idle 8\n");
}

TEST(EventScripts, AProgramThatNeverTakesTheNextLineIsStoppedWithAReason)
{
    ChildResult r = InChild([] {
        SysEventsFromText("key a\nmouse 1 1 0\n");
        SysKeyRead();
        for (;;)
            SysKeyWaiting();
    });
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.out.find("input events stalled at line 2"), std::string::npos) << r.out;
}

TEST(EventScripts, ZalEventsNamesAScriptFileForTheWholeRun)
{
    // In this style the child runs the test program again from its start, so ZAL_EVENTS is set in
    // a process that has not yet polled for input.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string dir = MakeTempDir("evfile");
    WriteFileBytes(dir + "/run.txt", "# a session\nkey q\nkey Alt+E\n");
    std::string path = dir + "/run.txt";
    // EXPECT_EXIT compares the pattern with stderr, which is why MessagesToStderr comes before the
    // printed lines.
    EXPECT_EXIT(
        {
            setenv("ZAL_EVENTS", path.c_str(), 1);
            MessagesToStderr();
            printf("got %04X\n", SysKeyRead());
            printf("got %04X\n", SysKeyRead());
            fflush(stdout);
            SysKeyWaiting();
        },
        testing::ExitedWithCode(5), "got 1071\ngot 1200\n.*end of input events");
    EXPECT_EXIT(
        {
            setenv("ZAL_EVENTS", (dir + "/missing.txt").c_str(), 1);
            MessagesToStderr();
            SysKeyWaiting();
        },
        testing::ExitedWithCode(5), "cannot read input events from .*missing.txt");
}

TEST(EventMouse, PresenceComesFromTheScriptsMouseLines)
{
    OpenScreen("VGA", 2, 2);
    SysEventsFromText("key a\n");
    CheckMouseDriver();
    EXPECT_EQ(UseMouse, 0);
    // A new script replaces the old one together with its unread key; otherwise the single key
    // read below would not bring the mouse line to the front.
    SysEventsFromText("key a\nmouse 5 5 0\n");
    CheckMouseDriver();
    EXPECT_EQ(UseMouse, 1);
    /* A reset puts the pointer in the middle of the screen. */
    int16_t x = -1, y = -1, b = -1;
    // Key a is next, so this poll takes no mouse line and shows the reset position: 639 / 2 = 319
    // and 479 / 2 = 239.
    GetMouseCoords(&x, &y, &b);
    EXPECT_EQ(x, 319);
    EXPECT_EQ(y, 239);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(SysKeyRead(), 0x1E61);
    GetMouseCoords(&x, &y, nullptr);            /* no buttons wanted */
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5);
}

TEST(EventMouse, LimitsConfineThePointerAndFollowTheMode)
{
    OpenScreen("VGA", 2, 2);
    SysEventsFromText("mouse 700 -5 1\nmouse 1200 1000 2\nkey a\n");
    CheckMouseDriver();
    ResetMouseLimits();
    int16_t x, y, b;
    GetMouseCoords(&x, &y, &b);
    // The script asked for 700, -5, which the 640x480 limits turn into 639, 0.
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(b, 1);
    OpenScreen("VESA", 4, -4);
    // The limits are taken again from the larger screen, so 1200, 1000 passes unchanged in
    // 1280x1024.
    ResetMouseLimits();
    GetMouseCoords(&x, &y, &b);
    EXPECT_EQ(x, 1200);
    EXPECT_EQ(y, 1000);
    EXPECT_EQ(b, 2);
    /* Moving the pointer holds until the next mouse line; clamped too. */
    SetMouseCoords(100, 2000);
    GetMouseCoords(&x, &y, &b);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 1023);
    EXPECT_EQ(b, 2);
    SysMouseLimits(10, 10, 20, 20);
    // No mouse line is next; narrowing the limits by itself pulls the pointer from 100, 1023 to
    // 20, 20.
    GetMouseCoords(&x, &y, nullptr);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(SysKeyRead(), 0x1E61);
}
