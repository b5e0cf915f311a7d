/*
 * inputs_test.cpp -- the number field and dialog, the name entry with its
 * list and preview, the file-name entry, the question, the notice, the
 * status message and the "not implemented" notice, driven by scripted keys.
 */
#include "zal.h"
#include "platform/keys.h"
#include "display/gfx.h"
#include "ui/menus.h"
#include "ui/screen_check.h"

#include <vector>

using namespace screencheck;

namespace {

// The screen is opened once for each test, not for each case of a table: later cases draw over
// what earlier ones left, unless the test calls ClearScreen.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override { OpenScreen(); }
};

/* ---------------- the number field ---------------- */

struct IntCase {
    int16_t initial, minv, maxv;
    const char *script;
    // The value left in the variable; Esc leaves -32768 there whatever was typed.
    int16_t want;
    uint16_t key;               /* the key word that ended the entry */
    int beeps;                  /* keys refused */
};

TEST_F(InputTest, IntegerFieldKeys)
{
    // The first digit typed replaces the value, later ones add to it, while Backspace edits the
    // value as it stands. A digit is refused if it would bring the number to 32750: 3274 takes a
    // 9, 3275 refuses a 0. The minus sign works before or after the digits, and Backspace takes
    // the digit first and the sign after it, so -5, Backspace, 7 gives -7. A refused letter still
    // empties the field, but Space leaves 50 alone.
    const IntCase cases[] = {
        {50, 0, 255, "type 7\nkey Enter", 7, PCKEY_ENTER, 0},
        {50, 0, 255, "key Backspace\nkey Enter", 5, PCKEY_ENTER, 0},
        /* Nothing left to take away: the third Backspace beeps. */
        {50, 0, 255, "key Backspace\nkey Backspace\nkey Backspace\nkey Enter",
         0, PCKEY_ENTER, 1},
        {50, 0, 255, "type 12\ntype 3\nkey Enter", 123, PCKEY_ENTER, 0},
        {0, -32768, 32767, "type 40000\nkey Enter", 4000, PCKEY_ENTER, 1},
        {0, -32768, 32767, "type 32749\nkey Enter", 32749, PCKEY_ENTER, 0},
        {0, -32768, 32767, "type 32750\nkey Enter", 3275, PCKEY_ENTER, 1},
        {9, -10, 10, "type -5\nkey Enter", -5, PCKEY_ENTER, 0},
        {9, -10, 10, "type 5-\nkey Enter", -5, PCKEY_ENTER, 0},
        {9, -10, 10, "type -\nkey Enter", 0, PCKEY_ENTER, 0},
        {-5, -10, 10, "key Backspace\nkey Backspace\nkey Enter", 0,
         PCKEY_ENTER, 0},
        {-5, -10, 10, "key Backspace\ntype 7\nkey Enter", -7, PCKEY_ENTER, 0},
        {50, 0, 255, "type x\nkey Enter", 0, PCKEY_ENTER, 1},
        {50, 0, 255, "key Space\nkey Enter", 50, PCKEY_ENTER, 1},
        /* Out of range: Enter beeps, Tab and the arrows still end. */
        {50, 0, 255, "type 300\nkey Enter\nkey Tab", 300, PCKEY_TAB, 1},
        {50, 0, 255, "type 300\nkey Enter\nkey Backspace\nkey Enter", 30,
         PCKEY_ENTER, 1},
        {50, 0, 255, "type 300\nkey Up", 300, PCKEY_UP, 0},
        {50, 0, 255, "key Down", 50, PCKEY_DOWN, 0},
        {50, 0, 255, "key Left", 50, PCKEY_LEFT, 0},
        {50, 0, 255, "key Right", 50, PCKEY_RIGHT, 0},
        {50, 0, 255, "key Shift+Tab", 50, PCKEY_SHIFT_TAB, 0},
        {50, 0, 255, "key PgUp\nkey Enter", 50, PCKEY_ENTER, 1},
        {50, 0, 255, "type 12\nkey Esc", -32768, PCKEY_ESC, 0},
    };
    for (const IntCase &c : cases) {
        Script(c.script);
        int16_t v = c.initial;
        uint16_t key = InputInteger(100, 100, &v, c.minv, c.maxv);
        EXPECT_EQ(v, c.want) << c.script;
        // The key tells a cancelled entry from a typed -32768, which the value alone cannot do
        // when the range allows that number.
        EXPECT_EQ(key, c.key) << c.script;
        EXPECT_EQ(BeepsHeard(), c.beeps) << c.script;
    }
}

TEST_F(InputTest, IntegerFieldShowsValueWhiteInRangeGreyOutside)
{
    int16_t v = 50;
    Script("type 7\nkey Enter");
    InputInteger(100, 100, &v, 0, 255);
    EXPECT_TRUE(IsSunken(100, 100, 161, 113));
    EXPECT_TRUE(ShowsText(103, 103, "7", WHITE));
    // The second character's cell starts at 103 + 8 = 111, where the 0 of "50" stood before 7
    // replaced it.
    EXPECT_EQ(Count(111, 101, 160, 112, WHITE), 0);     /* "50" is gone */

    // Enter would be refused for 300, so Tab ends the entry and leaves the grey number on the
    // screen to be looked at.
    Script("type 300\nkey Tab");
    InputInteger(100, 100, &v, 0, 255);
    EXPECT_TRUE(ShowsText(103, 103, "300", LIGHTGRAY));

    // A lone minus is shown as "-0", yet it counts as zero and so as within 0 to 255.
    v = 0;
    Script("type -\nkey Tab");
    InputInteger(100, 100, &v, 0, 255);
    EXPECT_TRUE(ShowsText(103, 103, "-0", WHITE));
}

TEST_F(InputTest, IntegerDialogEndsOnlyOnEnterOrEsc)
{
    // Tab and the arrows end the bare field but not the dialog. Enter on 999 is refused as well,
    // so the Esc after it decides and gives -32768.
    struct {
        const char *script;
        int16_t want;
    } cases[] = {
        {"type 12\nkey Enter", 12},
        {"type 12\nkey Tab\nkey Up\nkey Enter", 12},
        {"type 999\nkey Enter\nkey Esc", -32768},
        {"type 12\nkey Esc", -32768},
    };
    for (const auto &c : cases) {
        Script(c.script);
        EXPECT_EQ(InputIntegerValue(-1, -1, 0, 255, 50), c.want) << c.script;
    }

    // The dialog of the last case is still on the screen, hence "12" in its field. The prompt has
    // 41 characters, so the panel is 25 + 328 = 353 wide and, centred, starts at (143, 212).
    const char *prompt = "Enter a decimal number between 0 and 255:";
    int w = 25 + 8 * (int)strlen(prompt);
    int x0 = (639 - w) / 2, y0 = (479 - 55) / 2;
    EXPECT_TRUE(IsRaised(x0, y0, x0 + w, y0 + 55));
    EXPECT_TRUE(ShowsText(x0 + 10, y0 + 8, prompt, WHITE));
    EXPECT_TRUE(IsSunken(x0 + 10, y0 + 28, x0 + 71, y0 + 41));
    EXPECT_TRUE(ShowsText(x0 + 13, y0 + 31, "12", WHITE));
}

/* ---------------- name from a list ---------------- */

/* What the preview painter saw at each pass of the dialog. */
struct PassSeen {
    std::string name;
    int x1, y1, x2, y2;
    // White when the name is in the list, grey when it is not; both are noted, so that neither
    // colour is also noticed.
    bool field_white, field_grey;
    int first_line;             /* index of the list name on line 1, or -1 */
    int second_line;
    bool third_line_empty;
    // Whether the dialog had cleared the preview's rectangle before it called the painter.
    bool preview_black;
};

// The painter is a plain function with no argument for the test's own data, so it leaves its notes
// here. Tests that count passes must empty it first.
std::vector<PassSeen> Passes;
// Kept in ascending order, which the expected matches rest on.
std::vector<std::string> Flats = {"FLAT1", "FLOOR0_1", "FLOOR4_8"};
// The top left corner of the dialog under test. It has to be set before ListLineShows or
// RecordPass looks at the screen, since both measure from it.
int DialogX, DialogY;

// Reads the list back from the screen: the lines start 110 right of and 30 below the dialog's
// corner, 10 pixels apart. The result is an index into Flats, or -1 when no name stands there in
// black.
int ListLineShows(int line)
{
    for (size_t k = 0; k < Flats.size(); k++)
        if (ShowsText(DialogX + 110, DialogY + 30 + 10 * line, Flats[k].c_str(),
                      BLACK))
            return (int)k;
    return -1;
}

// Handed to the dialog as its preview painter. It draws nothing and only looks, so it records how
// far the dialog had got with the field, the list and the preview at the moment of the call.
void RecordPass(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                const char *name)
{
    PassSeen p;
    p.name = name;
    p.x1 = x1, p.y1 = y1, p.x2 = x2, p.y2 = y2;
    p.field_white = ShowsText(DialogX + 13, DialogY + 31, name, WHITE);
    p.field_grey = ShowsText(DialogX + 13, DialogY + 31, name, LIGHTGRAY);
    p.first_line = ListLineShows(0);
    p.second_line = ListLineShows(1);
    p.third_line_empty =
        Count(DialogX + 110, DialogY + 50, DialogX + 110 + 64, DialogY + 59,
              BLACK) == 0;
    // Both corners belong to the rectangle, hence the + 1: a 64 x 64 preview must count 4096 black
    // pixels.
    p.preview_black = Count(x1, y1, x2, y2, BLACK) == (x2 - x1 + 1) * (y2 - y1 + 1);
    Passes.push_back(p);
}

// The pointers lead into the strings of Flats, so the list is good only as long as Flats is not
// changed.
std::vector<char *> FlatList(void)
{
    std::vector<char *> list;
    for (std::string &s : Flats)
        list.push_back(s.data());
    return list;
}

TEST_F(InputTest, NameCompletionSequenceWithPreview)
{
    std::vector<char *> list = FlatList();
    char name[9] = "";
    DialogX = 100, DialogY = 100;
    Passes.clear();
    Script("type FLO\nkey Tab\nkey Down\nkey Down\nkey Enter");
    InputNameFromListWithFunc(100, 100, "Pick a flat", 3, list.data(), 5, name,
                              64, 64, RecordPass);
    EXPECT_STREQ(name, "FLOOR4_8");

    // One pass on opening, three for the letters, one for Tab and two for Down. The second Down
    // has no later entry to go to but still paints; Enter ends the dialog without a pass.
    ASSERT_EQ(Passes.size(), 7u);
    const char *names[] = {"", "F", "FL", "FLO", "FLOOR0_1", "FLOOR4_8",
                           "FLOOR4_8"};
    // The list starts at the first name not less than the typed one. FLAT1 still serves for "FL"
    // but comes before "FLO", so the list then starts at FLOOR0_1.
    const int first[] = {0, 0, 0, 1, 1, 2, 2};
    for (size_t i = 0; i < Passes.size(); i++) {
        const PassSeen &p = Passes[i];
        EXPECT_EQ(p.name, names[i]) << i;
        EXPECT_EQ(p.first_line, first[i]) << i;
        // From the Tab on the field holds a whole name of the list and turns white.
        bool exact = i >= 4;
        // The first pass has an empty name, which has no letters whose colour could be told.
        if (i > 0) {
            EXPECT_EQ(p.field_white, exact) << i;
            EXPECT_EQ(p.field_grey, !exact) << i;
        }
        /* The preview: 8 * 8 + 113 to the right, 11 down, 64 square. */
        EXPECT_EQ(p.x1, 100 + 64 + 113);
        EXPECT_EQ(p.y1, 111);
        EXPECT_EQ(p.x2, 100 + 64 + 113 + 63);
        EXPECT_EQ(p.y2, 111 + 63);
        EXPECT_TRUE(p.preview_black) << i;
    }
    /* "FLO": the list from FLOOR0_1, then FLOOR4_8, then nothing. */
    EXPECT_EQ(Passes[3].second_line, 2);
    EXPECT_TRUE(Passes[3].third_line_empty);

    // The plain panel for names of eight is 64 + 110 wide; the preview adds its 64 and 10 more,
    // which puts the right edge at 348. The height stays at 85, as 64 rows fit into it.
    EXPECT_TRUE(IsRaised(100, 100, 100 + 64 + 110 + 74, 185));
    EXPECT_TRUE(IsSunken(110, 128, 201, 141));
    EXPECT_TRUE(ShowsText(110, 108, "Pick a flat", WHITE));
    /* The preview's frame: dark grey above and left, white below and
       right. */
    EXPECT_EQ(Px(276, 110), DARKGRAY);
    EXPECT_EQ(Px(276, 174), DARKGRAY);
    EXPECT_EQ(Px(341, 175), WHITE);
    EXPECT_EQ(Px(341, 111), WHITE);
}

TEST_F(InputTest, NameBeyondTheListStartsItAtTheLastEntry)
{
    std::vector<char *> list = FlatList();
    char name[9] = "ZZZ";
    DialogX = 100, DialogY = 100;
    Script("key Enter\nkey Esc");       /* not in the list: beep; then cancel */
    InputNameFromList(100, 100, "Flat", 3, list.data(), name);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(BeepsHeard(), 1);
    // No name is as great as ZZZ, so the list shows its last entry, FLOOR4_8, and nothing below
    // it.
    EXPECT_EQ(ListLineShows(0), 2);
    EXPECT_EQ(ListLineShows(1), -1);
    EXPECT_TRUE(ShowsText(113, 131, "ZZZ", LIGHTGRAY));
}

TEST_F(InputTest, NameListKeys)
{
    std::vector<std::string> names = {"A1", "B1", "B2", "C1", "C2",
                                      "C3", "D1", "E1", "F1", "G1"};
    std::vector<char *> list;
    for (std::string &s : names)
        list.push_back(s.data());
    // A page is five entries: C1 (index 3) goes to F1 (8), and E1 (7) back to B2 (2). With fewer
    // than five left, PgDn stays where it is while PgUp goes to the first entry. A name that is
    // not in the list stands for its match: from "B", Tab takes B1 and Down the one after it.
    struct {
        const char *initial, *script, *want;
    } cases[] = {
        {"C1", "key Home\nkey Enter", "A1"},
        {"C1", "key End\nkey Enter", "G1"},
        {"C1", "key End\nkey Up\nkey Enter", "F1"},
        {"C1", "key PgDn\nkey Enter", "F1"},
        {"C1", "key PgDn\nkey PgDn\nkey Enter", "F1"},  /* too near the end */
        {"E1", "key PgUp\nkey Enter", "B2"},
        {"C1", "key PgUp\nkey Enter", "A1"},
        {"A1", "key Up\nkey Enter", "A1"},              /* beep */
        {"", "key Down\nkey Enter", "B1"},
        {"B", "key Down\nkey Enter", "B2"},             /* after the match */
        {"B", "key Tab\nkey Enter", "B1"},              /* the match itself */
        {"G1", "type c2\nkey Enter", "C2"},             /* replaced, upper */
        {"G1", "type C23\nkey Enter", "C2"},            /* at most 2 */
        {"C3", "key Backspace\ntype 1\nkey Enter", "C1"},
        {"C3", "key Esc", ""},
        {"C3", "key Space\nkey F1\nkey Enter", "C3"},
    };
    for (const auto &c : cases) {
        char name[9];
        snprintf(name, sizeof name, "%s", c.initial);
        Script(c.script);
        InputNameFromList(-1, -1, "Name", (int16_t)list.size(), list.data(),
                          name);
        EXPECT_STREQ(name, c.want) << c.initial << ": " << c.script;
    }
}

TEST_F(InputTest, LongNamesAndPromptsWidenTheNameEntry)
{
    std::string longname = "ABCDEFGHIJKLMNOP";     /* 16 characters */
    std::vector<char *> list = {longname.data()};
    // Sized for the longest name of the list, 16 characters, and its ending zero, as the dialog
    // may put a name of the list here.
    char name[17];
    snprintf(name, sizeof name, "%s", longname.c_str());
    Script("key Enter");
    InputNameFromList(20, 30, "Pick one", 1, list.data(), name);
    EXPECT_EQ(longname, name);
    /* maxlen 16: the panel 8 * 16 + 110 wide and 85 high; the name is
       written whole from the field, white since it is in the list (its
       12th character lies on the field's white edge). */
    EXPECT_TRUE(IsRaised(20, 30, 20 + 238, 30 + 85));
    // The field ends at x 20 + 101 = 121, just where the 12th character starts (33 + 88). The
    // check is therefore split around that character.
    EXPECT_TRUE(ShowsText(33, 61, "ABCDEFGHIJK", WHITE));
    EXPECT_TRUE(ShowsText(33 + 8 * 12, 61, "MNOP", WHITE));

    /* A prompt longer than maxlen + 12 sets the width to its length - 12. */
    std::vector<std::string> names = {"E1M1", "E1M2"};
    std::vector<char *> levels = {names[0].data(), names[1].data()};
    const char *prompt = "Select an episode and a mission number:";   /* 39 */
    snprintf(name, sizeof name, "E1M2");
    ClearScreen();
    Script("key Enter");
    InputNameFromList(-1, -1, prompt, 2, levels.data(), name);
    EXPECT_STREQ(name, "E1M2");
    // The names have 4 characters and 4 + 12 is less than 39, so the prompt decides: 8 * 27 + 110
    // = 326, centred at (156, 197). The field and the list keep their places and do not grow with
    // the panel.
    int w = 8 * (39 - 12) + 110;
    int x0 = (639 - w) / 2, y0 = (479 - 85) / 2;
    EXPECT_TRUE(IsRaised(x0, y0, x0 + w, y0 + 85));
    EXPECT_TRUE(ShowsText(x0 + 10, y0 + 8, prompt, WHITE));
    EXPECT_TRUE(IsSunken(x0 + 10, y0 + 28, x0 + 101, y0 + 41));
    EXPECT_TRUE(ShowsText(x0 + 13, y0 + 31, "E1M2", WHITE));
    EXPECT_TRUE(ShowsText(x0 + 110, y0 + 30, "E1M2", BLACK));
}

/* The level chooser hands its list over in directory order, which a patch
   WAD may leave unsorted: the best match is still the first name from the
   start that is not less than the typed one. */
TEST_F(InputTest, UnsortedListIsSearchedFromItsStart)
{
    std::vector<std::string> names = {"E3M1", "E1M1", "E1M2", "E2M1"};
    std::vector<char *> list;
    for (std::string &s : names)
        list.push_back(s.data());
    // E2M1 is in the list, but the search stops at E3M1, which is not less and comes first. The
    // two differ, so Enter is refused and Esc empties the name. E3M1 itself is its own match and
    // is accepted.
    struct {
        const char *initial, *script, *want;
        int firstline;          /* the list name on the first line */
    } cases[] = {
        {"E2M1", "key Enter\nkey Esc", "", 0},      /* E3M1 comes first */
        {"E3M1", "key Enter", "E3M1", 0},
        {"E3M2", "key Enter\nkey Esc", "", 3},      /* beyond all: the last */
        {"E2M1", "key Down\nkey Enter\nkey Esc", "", 0},
    };
    for (const auto &c : cases) {
        char name[9];
        snprintf(name, sizeof name, "%s", c.initial);
        Script(c.script);
        InputNameFromList(100, 100, "Level", 4, list.data(), name);
        EXPECT_STREQ(name, c.want) << c.initial << ": " << c.script;
        EXPECT_TRUE(ShowsText(210, 130, names[c.firstline].c_str(), BLACK))
            << c.initial << ": " << c.script;
    }
}

TEST_F(InputTest, NameEntryOnAnEmptyListOnlyCancels)
{
    char name[9] = "X";
    // There is no array behind the list, so none of the moving keys may read an entry. Enter has
    // no match to accept either, and Esc is what ends the dialog.
    Script("key Down\nkey Up\nkey PgDn\nkey PgUp\nkey Home\nkey End\nkey "
           "Tab\nkey Enter\nkey Esc");
    InputNameFromList(-1, -1, "Nothing to choose", 0, nullptr, name);
    EXPECT_STREQ(name, "");
}

TEST_F(InputTest, PreviewIsKeptOnTheScreen)
{
    std::vector<char *> list = FlatList();
    // The far corner without a limit would be 177 + width - 1 right of and 11 + height - 1 below
    // the dialog's corner. At x 400 a width of 300 would reach 876, so 639 is expected; at y 400 a
    // height of 128 would reach 538, so 479 is. The third case fits and keeps its 250 and 120.
    struct {
        int x0, y0, width, height;
        int x2, y2;             /* the preview's far corner */
    } cases[] = {
        {400, 100, 300, 200, 639, 111 + 199},
        {100, 400, 64, 128, 100 + 177 + 63, 479},
        {10, 10, 64, 100, 10 + 177 + 63, 21 + 99},
    };
    for (const auto &c : cases) {
        char name[9] = "";
        DialogX = c.x0, DialogY = c.y0;
        Passes.clear();
        Script("key Esc");
        InputNameFromListWithFunc(c.x0, c.y0, "Flat", 3, list.data(), 5, name,
                                  c.width, c.height, RecordPass);
        // The opening paints once and Esc ends the dialog without another pass.
        ASSERT_EQ(Passes.size(), 1u);
        EXPECT_EQ(Passes[0].x2, c.x2);
        EXPECT_EQ(Passes[0].y2, c.y2);
    }
    /* A preview taller than 65 sets the panel's height. */
    EXPECT_TRUE(IsRaised(10, 10, 10 + 64 + 110 + 74, 10 + 120));
}

/* ---------------- file names ---------------- */

TEST_F(InputTest, FileNameValidity)
{
    // A part between separators has at most 8 characters, and 3 after its point; directories are
    // held to this as well. The drive is left out of the count, so C:ABCDEFGHI fails for its nine
    // letters, while a drive alone passes.
    struct {
        const char *name;
        bool valid;
    } cases[] = {
        {"LEVELS\\MYMAP.WAD", true},   {"LEVELS/MYMAP.WAD", true},
        {"C:NEW.WAD", true},           {"C:\\DOOM\\E1M1.WAD", true},
        {"12345678.123", true},        {"ABCDEFGH/ABCDEFGH.WAD", true},
        {"X:", true},                  {"TOOLONGNAME.WAD", false},
        {"A.WADX", false},             {"123456789", false},
        {"ABCDEFGHI/A", false},        {"C:ABCDEFGHI", false},
    };
    for (const auto &c : cases) {
        char name[80];
        snprintf(name, sizeof name, "%s", c.name);
        // For a valid name Enter already ends the entry, and the Esc is left unread; otherwise the
        // name would come back empty.
        Script("key Enter\nkey Esc");   /* invalid: Enter beeps, Esc cancels */
        InputFileName(-1, -1, "Save as:", 79, name);
        EXPECT_STREQ(name, c.valid ? c.name : "") << c.name;
        EXPECT_EQ(BeepsHeard(), c.valid ? 0 : 1) << c.name;
    }
}

TEST_F(InputTest, FileNameKeys)
{
    struct {
        const char *initial, *script;
        int maxlen;
        const char *want;
    } cases[] = {
        {"OLD.WAD", "type new.wad\nkey Enter", 79, "NEW.WAD"},
        {"OLD.WAD", "key Backspace\nkey Backspace\nkey Enter", 79, "OLD.W"},
        {"OLD.WAD", "type levels/a.wad\nkey Enter", 79, "LEVELS/A.WAD"},
        {"", "type ABCDEFGHIJ\nkey Enter", 8, "ABCDEFGH"},
        {"OLD.WAD", "key Esc", 79, ""},
        {"OLD.WAD", "type TOOLONGNAME.WAD\nkey Enter\nkey Esc", 79, ""},
    };
    for (const auto &c : cases) {
        char name[80];
        snprintf(name, sizeof name, "%s", c.initial);
        Script(c.script);
        InputFileName(-1, -1, "File:", c.maxlen, name);
        EXPECT_STREQ(name, c.want) << c.initial << ": " << c.script;
    }
}

TEST_F(InputTest, FileNameLayoutAndColour)
{
    char name[80] = "A.WADX";
    // Esc empties the name but leaves the panel on the screen as last drawn, so the layout and the
    // colour can still be checked.
    Script("key Esc");
    InputFileName(-1, -1, "Save as:", 79, name);
    /* 20 characters shown: 186 x 50, centred. */
    int x0 = (639 - 186) / 2, y0 = (479 - 50) / 2;
    EXPECT_TRUE(IsRaised(x0, y0, x0 + 186, y0 + 50));
    EXPECT_TRUE(IsSunken(x0 + 10, y0 + 28, x0 + 175, y0 + 41));
    EXPECT_TRUE(ShowsText(x0 + 10, y0 + 8, "Save as:", WHITE));
    EXPECT_TRUE(ShowsText(x0 + 13, y0 + 31, "A.WADX", LIGHTGRAY));

    // The same name shape with a valid ending: the colour follows validity as soon as the dialog
    // opens, with no key typed.
    snprintf(name, sizeof name, "E1M1.WAD");
    Script("key Esc");
    InputFileName(-1, -1, "Save as:", 79, name);
    EXPECT_TRUE(ShowsText(x0 + 13, y0 + 31, "E1M1.WAD", WHITE));
}

TEST_F(InputTest, FileNamePanelFollowsThePromptAndTheMaximum)
{
    // The field shows the maximum length but no more than 20 characters; the panel takes the
    // longer of the field and the prompt. A prompt of 25 gives 26 + 200 = 226 pixels around a
    // field of 20, while "File:" is shorter than its field of 8.
    struct {
        const char *prompt;
        int maxlen;
        int w, f;               /* the panel's and the field's characters */
    } cases[] = {
        {"Name of the new WAD file:", 79, 25, 20},
        {"File:", 8, 8, 8},
        {"F:", 12, 12, 12},
    };
    for (const auto &c : cases) {
        char name[80] = "A.WAD";
        ClearScreen();
        Script("key Enter");
        InputFileName(-1, -1, c.prompt, c.maxlen, name);
        int x0 = (639 - 26 - 8 * c.w) / 2, y0 = (479 - 50) / 2;
        EXPECT_TRUE(IsRaised(x0, y0, x0 + 26 + 8 * c.w, y0 + 50)) << c.prompt;
        EXPECT_TRUE(IsSunken(x0 + 10, y0 + 28, x0 + 15 + 8 * c.f, y0 + 41))
            << c.prompt;
        // The first pixel right of the field's edge must be panel again, which a wider field would
        // cover.
        EXPECT_EQ(Px(x0 + 16 + 8 * c.f, y0 + 41), LIGHTGRAY) << c.prompt;
        EXPECT_TRUE(ShowsText(x0 + 10, y0 + 8, c.prompt, WHITE)) << c.prompt;
        EXPECT_TRUE(ShowsText(x0 + 13, y0 + 31, "A.WAD", WHITE)) << c.prompt;
    }
}

TEST_F(InputTest, LongFileNameShowsItsTailAfterABoldMark)
{
    std::string full = "LEVELS/MAPS/E1/NEW/OLD/MY1.WAD";
    ASSERT_EQ(full.size(), 30u);
    char name[80];
    snprintf(name, sizeof name, "%s", full.c_str());
    Script("key Enter");
    InputFileName(10, 10, "Save as:", 79, name);
    EXPECT_EQ(full, name);

    // Of the 20 cells the first goes to the mark, so the last 19 characters remain:
    // "/E1/NEW/OLD/MY1.WAD", starting one cell on at 13 + 8 = 21.
    std::string tail = full.substr(30 - 19);
    EXPECT_TRUE(ShowsText(10 + 21, 10 + 31, tail.c_str(), WHITE));
    /* The mark: '<' drawn at 11 and again at 13, nothing else white. */
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 10; x++) {
            // Bit x of a glyph's row is its pixel x, the lowest bit being leftmost. The second
            // copy lies 2 to the right, so the mark is 10 pixels wide, from 11 to 20, and ends
            // just before the tail. A missing white pixel fails as well as one too many.
            bool a = x < 8 && ((Glyphs['<'][y] >> x) & 1);
            bool b = x >= 2 && ((Glyphs['<'][y] >> (x - 2)) & 1);
            EXPECT_EQ(Px(10 + 11 + x, 10 + 31 + y) == WHITE, a || b)
                << x << "," << y;
        }
}

/* ---------------- questions and messages ---------------- */

TEST_F(InputTest, ConfirmOnlyForY)
{
    // Enter and Space must count as a refusal too, so that a key pressed by habit cannot confirm.
    struct {
        const char *script;
        int want;
    } cases[] = {{"type y", 1},    {"type Y", 1},     {"type n", 0},
                 {"key Enter", 0}, {"key Esc", 0},    {"key Space", 0},
                 {"key F1", 0}};
    for (const auto &c : cases) {
        Script(c.script);
        EXPECT_EQ(Confirm(-1, -1, "Delete?", nullptr), c.want) << c.script;
    }
}

TEST_F(InputTest, ConfirmLayout)
{
    const char *yellow = "Press Y to confirm, or any other key to cancel";
    Script("type n");
    Confirm(-1, -1, "Delete these objects?", nullptr);
    // The yellow line is longer than the question and sets the width: 8 * 46 + 22 = 390, centred
    // at (124, 218).
    int x0 = (639 - 390) / 2, y0 = (479 - 43) / 2;     /* 46 characters */
    EXPECT_TRUE(IsRaised(x0, y0, x0 + 390, y0 + 43));
    EXPECT_TRUE(ShowsText(x0 + 10, y0 + 8, "Delete these objects?", WHITE));
    EXPECT_TRUE(ShowsText(x0 + 10, y0 + 28, yellow, YELLOW));

    ClearScreen();
    std::string longline(60, 'W');
    Script("type n");
    // A second line of text makes the panel 10 higher and moves the yellow line down by 10, from
    // 28 to 38 below the top. Its 60 characters now set the width, 22 + 480.
    Confirm(5, 6, "First line", longline.c_str());
    EXPECT_TRUE(IsRaised(5, 6, 5 + 22 + 480, 6 + 53));
    EXPECT_TRUE(ShowsText(15, 14, "First line", WHITE));
    EXPECT_TRUE(ShowsText(15, 24, longline.c_str(), WHITE));
    EXPECT_TRUE(ShowsText(15, 44, yellow, YELLOW));
}

TEST_F(InputTest, NotifyWaitsForAnyKey)
{
    Script("key Space");
    Notify(-1, -1, "Done", nullptr);
    // The width does not go below 30 characters, though "Done" and the yellow line's 28 need less:
    // 22 + 240 = 262.
    int x0 = (639 - 262) / 2, y0 = (479 - 43) / 2;     /* 30 characters */
    EXPECT_TRUE(IsRaised(x0, y0, x0 + 262, y0 + 43));
    EXPECT_TRUE(ShowsText(x0 + 10, y0 + 8, "Done", WHITE));
    EXPECT_TRUE(ShowsText(x0 + 10, y0 + 28, "Press any key to continue...",
                          YELLOW));

    Script("key Enter");
    // Here the first line is the longest, with 32 characters. Zero is a real position, unlike the
    // -1 that centres the panel.
    Notify(0, 0, "Error: cannot add the new Sector", "LineDef #3 already");
    EXPECT_TRUE(IsRaised(0, 0, 22 + 8 * 32, 53));
    EXPECT_TRUE(ShowsText(10, 18, "LineDef #3 already", WHITE));
    EXPECT_TRUE(ShowsText(10, 38, "Press any key to continue...", YELLOW));
}

TEST_F(InputTest, DisplayMessageClearsTheScreenAndReturns)
{
    // A white square in the corner, well away from the centred panel, shows whether the rest of
    // the screen is cleared as well.
    SetColor(WHITE);
    DrawScreenBox(0, 0, 20, 20);
    // There is no key to read, so the call must come back without waiting for one.
    Script("");
    DisplayMessage(-1, -1, "Reading %s...", "E1M1");
    EXPECT_EQ(Count(0, 0, 20, 20, WHITE), 0);
    // The width comes from the text after the %s is filled in, 15 characters, not from the 13 of
    // the format.
    int w = 40 + 8 * 15;
    int x0 = (639 - w) / 2, y0 = (479 - 40) / 2;
    EXPECT_TRUE(IsRaised(x0, y0, x0 + w, y0 + 40));
    EXPECT_TRUE(ShowsText(x0 + 20, y0 + 17, "Reading E1M1...", BLACK));
}

TEST_F(InputTest, MessageWiderThanTheScreenStartsAtItsLeftEdge)
{
    // 200 characters make a panel 40 + 1600 wide, and centring it would put its left edge near
    // -500; it must start at 0 instead. Only the first 70 characters, which end at x 579, are
    // compared, as the text runs off the right of the screen.
    std::string text(200, 'M');
    DisplayMessage(-1, 10, "%s", text.c_str());
    EXPECT_EQ(Px(0, 10), WHITE);
    EXPECT_TRUE(ShowsText(20, 27, std::string(70, 'M').c_str(), BLACK));
}

} // namespace
