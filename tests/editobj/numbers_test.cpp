/*
 * numbers_test.cpp -- the number entry dialogs for object numbers,
 * cross-references and pairs of numbers, driven by scripted keys and
 * checked on the headless screen.
 */
#include "zal.h"
#include "display/gfx.h"
#include "editobj/editobj.h"
#include "ui/screen_check.h"

using namespace screencheck;

namespace {

// Feeds the number dialogs scripted keys and checks three things they leave behind: the returned
// value, the count of refused keys and the picture on the headless screen. A test queues its keys
// with Script, calls a dialog, which uses them up, and then looks at pixels that stay after the
// dialog has ended. The global object counts set before each test supply the ranges that the
// dialogs enforce and print. Tests run either tables of key scripts or one script whose frame,
// prompts and fields are measured from the box's top left corner.
class NumberDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenScreen();
        // The highest number accepted is one below the count, so these allow Things 0 to 9,
        // SideDefs 0 to 24 and Vertexes 0 to 49. The prompts and expected results below depend on
        // them.
        NumThings = 10;
        NumSideDefs = 25;
        NumVertexes = 50;
    }
    void TearDown() override
    {
        // The counts are globals that outlive the fixture, so they go back to zero before another
        // test runs.
        NumThings = NumSideDefs = NumVertexes = 0;
    }
};

TEST_F(NumberDialogTest, ObjectNumberEndsOnlyOnEnterOrEsc)
{
    // The dialog starts at 3, and the first typed digit replaces it: "type 7" gives 7, not 37. In
    // the third script 12 is refused with a beep, Backspace leaves 1, and the next Enter returns
    // that. Tab and Up are refused with one beep each. Esc returns -32768 whatever has been typed.
    struct {
        const char *script;
        int16_t want;
        int beeps;
    } cases[] = {
        {"key Enter", 3, 0},
        {"type 7\nkey Enter", 7, 0},
        {"type 12\nkey Enter\nkey Backspace\nkey Enter", 1, 1},  /* 12 > 9 */
        {"key Tab\nkey Up\ntype 5\nkey Enter", 5, 2},
        {"type 5\nkey Esc", -32768, 0},
    };
    for (const auto &c : cases) {
        Script(c.script);
        EXPECT_EQ(InputObjectNumber(-1, -1, KIND_THING, 3), c.want) << c.script;
        EXPECT_EQ(BeepsHeard(), c.beeps) << c.script;
    }

    // The screen still shows the last case, so the field holds its typed 5 although Esc discarded
    // it. The 37 characters make w = 25 + 296 = 321, which puts the centred box at (159, 212).
    const char *prompt = "Enter a Thing number between 0 and 9:";
    int w = 25 + 8 * (int)strlen(prompt);
    int x0 = (639 - w) / 2, y0 = (479 - 55) / 2;
    EXPECT_TRUE(IsRaised(x0, y0, x0 + w, y0 + 55));
    EXPECT_TRUE(ShowsText(x0 + 10, y0 + 8, prompt, WHITE));
    EXPECT_TRUE(IsSunken(x0 + 10, y0 + 28, x0 + 71, y0 + 41));
    EXPECT_TRUE(ShowsText(x0 + 13, y0 + 31, "5", WHITE));
}

TEST_F(NumberDialogTest, CrossReferenceAcceptsMinusOneOnlyWhenAllowed)
{
    // A refused value keeps the dialog open, so those scripts need an Esc, or a correction, to
    // end. In the last one "-1" is refused, two Backspaces remove both characters, and 0 is then
    // accepted.
    struct {
        int16_t kind, allownone;
        const char *script;
        int16_t want;
    } cases[] = {
        {KIND_SIDEDEF, 1, "type -1\nkey Enter", -1},
        {KIND_SIDEDEF, 1, "type 24\nkey Enter", 24},
        {KIND_SIDEDEF, 1, "type 25\nkey Enter\nkey Esc", -32768},
        {KIND_SIDEDEF, 0, "type -1\nkey Enter\nkey Esc", -32768},
        {KIND_SIDEDEF, 0, "type -1\nkey Enter\nkey Backspace\nkey Backspace"
                          "\ntype 0\nkey Enter", 0},
    };
    for (const auto &c : cases) {
        Script(c.script);
        EXPECT_EQ(InputObjectXRef(-1, -1, c.kind, c.allownone, 5), c.want)
            << c.allownone << ": " << c.script;
    }
}

TEST_F(NumberDialogTest, CrossReferenceLayoutWithNone)
{
    // Explicit coordinates place the box at (10, 10) instead of centring it, so the positions
    // below are plain numbers. The "or -1 for none:" line takes 10 pixels, hence a height of 85
    // rather than 75.
    Script("key Esc");
    InputObjectXRef(10, 10, KIND_SIDEDEF, 1, 5);
    const char *prompt = "Enter a SideDef number between 0 and 24,";
    int w = 25 + 8 * (int)strlen(prompt);
    EXPECT_TRUE(IsRaised(10, 10, 10 + w, 10 + 85));
    EXPECT_TRUE(ShowsText(20, 18, prompt, WHITE));
    EXPECT_TRUE(ShowsText(20, 28, "or -1 for none:", WHITE));
    EXPECT_TRUE(IsSunken(20, 48, 81, 61));
    EXPECT_TRUE(ShowsText(23, 51, "5", WHITE));
    EXPECT_TRUE(ShowsText(20, 70, "Warning: modifying the cross-references",
                          RED));
    EXPECT_TRUE(ShowsText(20, 80, "between some objects may crash the game.",
                          RED));
}

TEST_F(NumberDialogTest, CrossReferenceIsCentredByItsHeight)
{
    struct {
        int16_t allownone;
        int h, fieldy;
    } cases[] = {{1, 85, 38}, {0, 75, 28}};
    for (const auto &c : cases) {
        // Without this the taller box of the first case would still surround the second one and
        // could disturb its checks.
        ClearScreen();
        Script("key Esc");
        EXPECT_EQ(InputObjectXRef(-1, -1, KIND_SIDEDEF, c.allownone, 5),
                  -32768);
        /* Both prompts are 40 characters long. */
        int x0 = (639 - 345) / 2, y0 = (479 - c.h) / 2;
        EXPECT_TRUE(IsRaised(x0, y0, x0 + 345, y0 + c.h)) << c.allownone;
        int fy = y0 + c.fieldy;
        EXPECT_TRUE(IsSunken(x0 + 10, fy, x0 + 71, fy + 13)) << c.allownone;
        EXPECT_TRUE(ShowsText(x0 + 10, y0 + c.h - 15,
                              "between some objects may crash the game.", RED))
            << c.allownone;
    }
}

TEST_F(NumberDialogTest, ShortCrossReferencePromptGetsRoomForTheWarning)
{
    Script("key Esc");
    InputObjectXRef(10, 10, KIND_THING, 0, 5);
    /* The 37-character prompt ends with ':'; the box is 40 wide. */
    EXPECT_TRUE(IsRaised(10, 10, 10 + 25 + 8 * 40, 10 + 75));
    EXPECT_TRUE(ShowsText(20, 18, "Enter a Thing number between 0 and 9:",
                          WHITE));
    // Looks at the strip where "or -1 for none:" would stand; the field moves up 10 pixels to take
    // its place.
    EXPECT_EQ(Count(20, 28, 200, 35, WHITE), 0);        /* no second line */
    EXPECT_TRUE(IsSunken(20, 38, 81, 51));
    EXPECT_TRUE(ShowsText(20, 60, "Warning: modifying the cross-references",
                          RED));
    EXPECT_TRUE(ShowsText(20, 70, "between some objects may crash the game.",
                          RED));
}

// Esc stores -32768 in the field being edited and leaves the other as it stands, even out of
// range: 999, Tab, Esc ends with 999 and -32768.
struct TwoCase {
    const char *script;
    int ok;
    int16_t v1, v2;             /* the values after the dialog */
    int beeps;                  /* refused keys */
};

/* The width/height dialog (at most 255 and 100) from the values a and b. */
void ExpectTwoNumbers(const TwoCase &c, int16_t a, int16_t b)
{
    // The dialog writes into this function's own copies of a and b, so each case starts from the
    // same pair.
    Script(c.script);
    EXPECT_EQ(Input2Numbers(-1, -1, "width", "height", 255, 100, &a, &b),
              c.ok)
        << c.script;
    EXPECT_EQ(a, c.v1) << c.script;
    EXPECT_EQ(b, c.v2) << c.script;
    EXPECT_EQ(BeepsHeard(), c.beeps) << c.script;
}

TEST_F(NumberDialogTest, TwoNumbersKeys)
{
    // Enter on the first field moves to the second, and there it confirms both. Tab, Shift+Tab,
    // Left and Right switch fields without a range check and wrap around, so Left from the first
    // field reaches the second. Up and Down beep.
    const TwoCase cases[] = {
        {"key Enter\nkey Enter", 1, 10, 20, 0},
        {"type 5\nkey Enter\ntype 7\nkey Enter", 1, 5, 7, 0},
        {"key Tab\ntype 7\nkey Shift+Tab\ntype 3\nkey Right\nkey Enter", 1, 3,
         7, 0},
        {"key Left\ntype 9\nkey Enter", 1, 10, 9, 0},
        {"key Tab\nkey Tab\ntype 4\nkey Enter\nkey Enter", 1, 4, 20, 0},
        /* Out of range, the field itself refuses Enter. */
        {"type 999\nkey Enter\nkey Backspace\nkey Enter\ntype 5\nkey Enter", 1,
         99, 5, 1},
        /* Enter on the second field with the first out of range beeps. */
        {"type 999\nkey Tab\nkey Enter\nkey Esc", 0, 999, -32768, 1},
        {"key Up\nkey Down\nkey Enter\nkey Enter", 1, 10, 20, 2},
        {"key Esc", 0, -32768, 20, 0},
        {"key Enter\nkey Esc", 0, 10, -32768, 0},
    };
    for (const TwoCase &c : cases)
        ExpectTwoNumbers(c, 10, 20);
}

/* The values are judged when Enter arrives: a second value that starts out
   of range and is corrected confirms with that one Enter. */
TEST_F(NumberDialogTest, TwoNumbersJudgedAtEnter)
{
    // The trailing Esc is a guard: had the last Enter not confirmed, Esc would cancel and the
    // result would be 0 instead of 1.
    const TwoCase cases[] = {
        {"key Enter\ntype 50\nkey Enter\nkey Esc", 1, 10, 50, 0},
        {"key Tab\ntype 9\nkey Shift+Tab\ntype 0\nkey Enter\nkey Enter\n"
         "key Esc", 1, 0, 9, 0},
        /* Still out of range: the field refuses, Esc leaves. */
        {"key Enter\nkey Enter\nkey Esc", 0, 10, -32768, 1},
    };
    for (const TwoCase &c : cases)
        ExpectTwoNumbers(c, 10, 200);   /* b starts above its maximum 100 */
    int16_t a = 300, b = 200;       /* both out of range in the vertex pair */
    Script("type 3\nkey Tab\ntype 4\nkey Enter\nkey Esc");
    EXPECT_TRUE(Input2VertexNumbers(-1, -1, "Two vertices", &a, &b));
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
}

TEST_F(NumberDialogTest, TwoNumbersLayout)
{
    // Leaving 999 by Tab shows an idle out-of-range field and an active one in the same picture.
    // Esc sets b to -32768, but the screen keeps the 20 drawn before it.
    int16_t a = 10, b = 20;
    Script("type 999\nkey Tab\nkey Esc");
    EXPECT_FALSE(Input2Numbers(-1, -1, "width", "height", 255, 100, &a, &b));

    const char *title = "Give the width and height for the object:";
    int w = 25 + 8 * (int)strlen(title);
    int x0 = (639 - w) / 2, y0 = (479 - 75) / 2;
    EXPECT_TRUE(IsRaised(x0, y0, x0 + w, y0 + 75));
    EXPECT_TRUE(ShowsText(x0 + 10, y0 + 8, title, WHITE));
    EXPECT_TRUE(ShowsText(x0 + 10, y0 + 26, "width", BLACK));
    EXPECT_TRUE(ShowsText(x0 + 180, y0 + 26, "height", BLACK));
    EXPECT_TRUE(ShowsText(x0 + 10, y0 + 58, "(0-255)", BLACK));
    EXPECT_TRUE(ShowsText(x0 + 180, y0 + 58, "(0-100)", BLACK));
    /* The first field is raised with its out-of-range value dark grey; the
       second is the sunken field being edited. */
    EXPECT_TRUE(IsRaised(x0 + 10, y0 + 38, x0 + 71, y0 + 51));
    // Text in a raised field starts one pixel further right than in a sunken one, 14 against 13
    // from the box for the first column.
    EXPECT_TRUE(ShowsText(x0 + 14, y0 + 41, "999", DARKGRAY));
    EXPECT_TRUE(IsSunken(x0 + 180, y0 + 38, x0 + 241, y0 + 51));
    EXPECT_TRUE(ShowsText(x0 + 183, y0 + 41, "20", WHITE));

    // The cancelled call changed both variables, so they are set again; the idle first field, now
    // in range, should turn black.
    a = 10, b = 20;
    Script("key Enter\nkey Enter");
    EXPECT_TRUE(Input2Numbers(-1, -1, "width", "height", 255, 100, &a, &b));
    EXPECT_TRUE(ShowsText(x0 + 14, y0 + 41, "10", BLACK));
}

TEST_F(NumberDialogTest, TwoVertexNumbers)
{
    const char *prompt = "Choose the two vertices for the new LineDef";
    int16_t a = 0, b = 0;
    Script("type 12\nkey Tab\ntype 34\nkey Enter");
    EXPECT_TRUE(Input2VertexNumbers(-1, -1, prompt, &a, &b));
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 34);

    int w = 25 + 8 * (int)strlen(prompt);
    int x0 = (639 - w) / 2, y0 = (479 - 75) / 2;
    EXPECT_TRUE(IsRaised(x0, y0, x0 + w, y0 + 75));
    EXPECT_TRUE(ShowsText(x0 + 10, y0 + 8, prompt, WHITE));
    // The range takes a line of its own here, which pushes labels and fields 10 pixels lower than
    // in the width and height dialog.
    EXPECT_TRUE(ShowsText(x0 + 10, y0 + 18,
                          "Enter two numbers between 0 and 49:", WHITE));
    EXPECT_TRUE(ShowsText(x0 + 10, y0 + 36, "From this Vertex", BLACK));
    EXPECT_TRUE(ShowsText(x0 + 180, y0 + 36, "To this Vertex", BLACK));
    EXPECT_TRUE(IsRaised(x0 + 10, y0 + 48, x0 + 71, y0 + 61));
    EXPECT_TRUE(ShowsText(x0 + 14, y0 + 51, "12", BLACK));
    EXPECT_TRUE(IsSunken(x0 + 180, y0 + 48, x0 + 241, y0 + 61));
    EXPECT_TRUE(ShowsText(x0 + 183, y0 + 51, "34", WHITE));
}

TEST_F(NumberDialogTest, OneVertexAllowsOnlyZero)
{
    // Overrides the fixture's 50, leaving 0 as the one valid number. In the third script the
    // second field holds 1, yet Enter on the first just moves on without a beep, and Esc then
    // cancels the second.
    NumVertexes = 1;
    const TwoCase cases[] = {
        {"key Enter\nkey Enter", 1, 0, 0, 0},
        {"type 1\nkey Enter\nkey Esc", 0, -32768, 0, 1},
        {"key Tab\ntype 1\nkey Tab\nkey Enter\nkey Esc", 0, 0, -32768, 0},
    };
    for (const TwoCase &c : cases) {
        int16_t a = 0, b = 0;
        Script(c.script);
        EXPECT_EQ(Input2VertexNumbers(-1, -1, "Two vertices", &a, &b), c.ok)
            << c.script;
        EXPECT_EQ(a, c.v1) << c.script;
        EXPECT_EQ(b, c.v2) << c.script;
        EXPECT_EQ(BeepsHeard(), c.beeps) << c.script;
    }
    // The range line, 34 characters, is longer than the title "Two vertices" and sets the width:
    // 25 + 272 = 297, so x0 is 171.
    int x0 = (639 - (25 + 8 * 34)) / 2, y0 = (479 - 75) / 2;
    EXPECT_TRUE(ShowsText(x0 + 10, y0 + 18,
                          "Enter two numbers between 0 and 0:", WHITE));
}

} // namespace
