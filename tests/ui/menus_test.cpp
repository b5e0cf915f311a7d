/*
 * menus_test.cpp -- the menu routine, the numbered and pull-down menus:
 * scripted keys and mouse events in, the chosen item and the drawn panel
 * out.
 */
#include "zal.h"
#include "platform/platform.h"
#include "display/gfx.h"
#include "ui/menus.h"
#include "ui/screen_check.h"

using namespace screencheck;

namespace {

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override { OpenScreen(); }
    void TearDown() override { UseMouse = 0; }
};

const char *Items12[] = {"item1", "item2", "item3",  "item4",
                         "item5", "item6", "item7",  "item8",
                         "item9", "item10", "item11", "item12"};

struct KeyCase {
    int n;                      /* items in the numbered menu */
    const char *script;
    int want;                   /* item number returned */
    int beeps = 0;              /* keys refused */
};

TEST_F(MenuTest, KeysMoveTheHighlightAndChoose)
{
    const KeyCase cases[] = {
        {3, "key Enter", 1},
        {3, "key Down\nkey Enter", 2},
        {3, "key Up\nkey Enter", 3},            /* Up on the first wraps */
        {3, "key Down\nkey Down\nkey Down\nkey Enter", 1},
        {3, "key End\nkey Enter", 3},
        {3, "key End\nkey Home\nkey Enter", 1},
        {3, "key PgDn\nkey Enter", 3},          /* fewer than 5 below */
        {3, "key End\nkey PgUp\nkey Enter", 1},
        {3, "type 2", 2},
        {3, "type 3", 3},
        {3, "type 4\nkey Enter", 1, 1},            /* no item 4: beep, stay */
        {3, "type a\nkey Enter", 1, 1},            /* no item 10 */
        {3, "type x\nkey Down\nkey Enter", 2, 1},
        {3, "key F1\nkey Enter", 1, 1},
        {3, "key Esc", 0},
        {3, "key Down\nkey Esc", 0},
        {12, "key PgDn\nkey Enter", 6},
        {12, "key PgDn\nkey PgDn\nkey Enter", 11},
        {12, "key PgDn\nkey PgDn\nkey PgDn\nkey Enter", 12},
        {12, "key End\nkey PgUp\nkey Enter", 7},
        {12, "key PgDn\nkey PgUp\nkey PgUp\nkey Enter", 1},
        {12, "key Up\nkey Enter", 12},
        {12, "type 9", 9},
        {12, "type A", 10},
        {12, "type b", 11},
        {12, "type C", 12},
        {12, "type D\nkey Enter", 1, 1},           /* beyond the last item */
    };
    for (const KeyCase &c : cases) {
        Script(c.script);
        EXPECT_EQ(DisplayMenuArray(-1, -1, "Menu", c.n, nullptr, Items12,
                                   nullptr),
                  c.want)
            << c.n << " items, keys: " << c.script;
        EXPECT_EQ(BeepsHeard(), c.beeps) << c.n << " items, keys: " << c.script;
    }
}

TEST_F(MenuTest, TitledMenuIsCentredWithYellowTitleAndWhiteChoice)
{
    Script("key Down\nkey Enter");
    EXPECT_EQ(DisplayMenu(-1, -1, "Colours", "Red", "Green", "Blue", nullptr),
              2);

    /* Longest text 5 (the title less 2 is 5 too): 93 x 58, centred on
       639 x 479. */
    int x0 = (639 - 93) / 2, y0 = (479 - 58) / 2;
    EXPECT_TRUE(IsRaised(x0, y0, x0 + 93, y0 + 58));
    EXPECT_TRUE(ShowsText(x0 + 10, y0 + 8, "Colours", YELLOW));
    const char *texts[] = {"- Red", "- Green", "- Blue"};
    const char *labels[] = {"1", "2", "3"};
    for (int i = 0; i < 3; i++) {
        int y = y0 + 24 + 10 * i;
        EXPECT_TRUE(ShowsText(x0 + 10, y, labels[i], WHITE));
        EXPECT_TRUE(ShowsText(x0 + 26, y, texts[i], i == 1 ? WHITE : BLACK));
    }
}

TEST_F(MenuTest, UntitledLongMenuLabelsItemsFromTenWithLetters)
{
    Script("type A");
    EXPECT_EQ(DisplayMenuArray(20, 30, nullptr, 12, nullptr, Items12, nullptr),
              10);
    /* 6 characters: 101 wide, 10 lines of 10 plus 12 high. */
    EXPECT_TRUE(IsRaised(20, 30, 20 + 101, 30 + 132));
    const char *labels = "123456789ABC";
    for (int i = 0; i < 12; i++) {
        char label[2] = {labels[i], 0};
        EXPECT_TRUE(ShowsText(30, 38 + 10 * i, label, WHITE)) << i;
    }
    EXPECT_TRUE(ShowsText(46, 38 + 90, "- item10", WHITE));
    EXPECT_TRUE(ShowsText(46, 38 + 80, "- item9", BLACK));
}

TEST_F(MenuTest, LongTitleWidensThePanel)
{
    Script("key Esc");
    const char *items[] = {"x"};
    EXPECT_EQ(DisplayMenuArray(10, 10, "A rather long title!", 1, nullptr,
                               items, nullptr),
              0);
    /* 20 characters of title count as 18 of items. */
    EXPECT_TRUE(IsRaised(10, 10, 10 + 8 * 18 + 53, 10 + 38));
}

TEST_F(MenuTest, CentringFollowsTitleAndStyle)
{
    const char *items[] = {"abc", "de"};
    const int16_t hilite[] = {1, 1};
    struct {
        const char *title;
        const char *hotkeys;
        int x0, y0, width, height;
    } cases[] = {
        /* L 3: 8 * 3 + 53 numbered, + 19 hot-key; 2 lines of 10 + 28 or
           + 12 high. */
        {"Title", nullptr, (639 - 77) / 2, (479 - 48) / 2, 77, 48},
        {nullptr, nullptr, (639 - 77) / 2, (479 - 32) / 2, 77, 32},
        {"Title", "AD", (639 - 43) / 2, (479 - 48) / 2, 43, 48},
        {nullptr, "AD", (639 - 43) / 2, (479 - 32) / 2, 43, 32},
    };
    for (const auto &c : cases) {
        ClearScreen();
        Script("key Esc");
        EXPECT_EQ(DisplayMenuArray(-1, -1, c.title, 2, c.hotkeys, items,
                                   hilite),
                  0);
        int x0 = c.x0, y0 = c.y0;
        EXPECT_TRUE(IsRaised(x0, y0, x0 + c.width, y0 + c.height))
            << (c.title ? "titled" : "untitled") << (c.hotkeys ? " hot" : "");
        int ty = y0 + (c.title ? 24 : 8);
        if (c.title) {
            EXPECT_TRUE(ShowsText(x0 + 10, y0 + 8, c.title, YELLOW));
        }
        if (c.hotkeys) {
            EXPECT_TRUE(ShowsText(x0 + 10, ty, "a", WHITE));
            EXPECT_TRUE(ShowsText(x0 + 18, ty, "bc", BLACK));
            EXPECT_TRUE(ShowsText(x0 + 10, ty + 10, "d", WHITE));
        } else {
            EXPECT_TRUE(ShowsText(x0 + 10, ty, "1", WHITE));
            EXPECT_TRUE(ShowsText(x0 + 26, ty + 10, "- de", BLACK));
        }
    }
}

TEST_F(MenuTest, MenuWiderThanTheScreenStartsAtItsLeftEdge)
{
    std::string wide(80, 'W');
    Script("key Esc");
    EXPECT_EQ(DisplayMenu(-1, 5, nullptr, wide.c_str(), nullptr), 0);
    EXPECT_EQ(Px(0, 5), WHITE);
    EXPECT_TRUE(ShowsText(10, 13, "1", WHITE));
    EXPECT_TRUE(ShowsText(26, 13, "- WWWW", BLACK));
}

TEST_F(MenuTest, MenuTakesAtMostThirtyItems)
{
    Script("key End\nkey Enter");
    const char *s = "item";
    EXPECT_EQ(DisplayMenu(-1, -1, nullptr, s, s, s, s, s, s, s, s, s, s, s, s,
                          s, s, s, s, s, s, s, s, s, s, s, s, s, s, s, s, s,
                          s, s, s, nullptr),
              30);
}

/* ---------------- pull-down menus ---------------- */

#define ITEM(text, result, key, pos) text, (int)(result), (int)(key), (int)(pos)

/* Seven items: item 2's hot key is '3', items 5 and 6 share 'B'. */
int SevenItems(const char *script)
{
    Script(script);
    return PullDownMenu(50, 50, ITEM("New", 101, 'N', 1),
                        ITEM("Level 3", 102, '3', 7),
                        ITEM("Exit", 103, 'X', 2),
                        ITEM("About", 104, 'A', 1),
                        ITEM("Box", 105, 'B', 1),
                        ITEM("Bar", 106, 'B', 1),
                        ITEM("Quit", 107, 'Q', -1), nullptr);
}

TEST_F(MenuTest, PullDownKeysTryDigitsAndLettersBeforeHotKeys)
{
    struct {
        const char *script;
        int want;
        int beeps = 0;
    } cases[] = {
        {"type 3", 103},                /* the digit, not item 2's hot key */
        {"type x", 103},                /* hot keys ignore case */
        {"type a", 104},                /* fewer than 10 items: hot key A */
        {"type b", 105},                /* the first of two wins */
        {"type q", 107},                /* disabled items can be chosen */
        {"type z\nkey Enter", 101, 1}, /* no such hot key: beep, stay */
        {"type 9\nkey Down\nkey Enter", 102, 1},  /* no item 9 */
        {"key Up\nkey Enter", 107},     /* the disabled item, by Enter */
        {"key Esc", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SevenItems(c.script), c.want) << c.script;
        EXPECT_EQ(BeepsHeard(), c.beeps) << c.script;
    }
}

TEST_F(MenuTest, LetterChoosesItemTenBeforeAnyHotKey)
{
    Script("type a");
    EXPECT_EQ(PullDownMenu(0, 0, ITEM("One", 1, '1', 1), ITEM("Alpha", 2, 'A', 1),
                           ITEM("c", 3, 'C', 1), ITEM("d", 4, 'D', 1),
                           ITEM("e", 5, 'E', 1), ITEM("f", 6, 'F', 1),
                           ITEM("g", 7, 'G', 1), ITEM("h", 8, 'H', 1),
                           ITEM("i", 9, 'I', 1), ITEM("Tenth", 10, 'T', 1),
                           nullptr),
              10);
}

TEST_F(MenuTest, PullDownMarksHotKeysAndGreysDisabledItems)
{
    EXPECT_EQ(SevenItems("key Up\nkey Enter"), 107);
    /* No title, 7 characters, hot-key style: 75 x 82 at (50, 50). */
    EXPECT_TRUE(IsRaised(50, 50, 50 + 75, 50 + 82));
    int tx = 60, y = 58;
    EXPECT_TRUE(ShowsText(tx, y, "N", WHITE));          /* mark at 1 */
    EXPECT_TRUE(ShowsText(tx + 8, y, "ew", BLACK));
    EXPECT_TRUE(ShowsText(tx, y + 10, "Level ", BLACK));
    EXPECT_TRUE(ShowsText(tx + 48, y + 10, "3", WHITE)); /* mark at 7 */
    EXPECT_TRUE(ShowsText(tx, y + 20, "E", BLACK));
    EXPECT_TRUE(ShowsText(tx + 8, y + 20, "x", WHITE));
    EXPECT_TRUE(ShowsText(tx + 16, y + 20, "it", BLACK));
    /* The disabled item stays dark grey under the highlight. */
    EXPECT_TRUE(ShowsText(tx, y + 60, "Quit", DARKGRAY));
}

TEST_F(MenuTest, HighlightedPullDownItemIsWhite)
{
    EXPECT_EQ(SevenItems("key Down\nkey Down\nkey Enter"), 103);
    EXPECT_TRUE(ShowsText(60, 78, "Exit", WHITE));
    EXPECT_TRUE(ShowsText(68, 58, "ew", BLACK));
}

TEST_F(MenuTest, PullDownAtTheRightEdgeMovesLeft)
{
    Script("key Esc");
    EXPECT_EQ(PullDownMenu(ScrMaxX, 17, ITEM("Open", 'O', 'O', 1),
                           ITEM("Save as", 'A', 'A', 6), nullptr),
              0);
    /* 8 * 7 + 19 = 75 wide: the right edge on the screen's last column. */
    EXPECT_TRUE(IsRaised(ScrMaxX - 75, 17, ScrMaxX, 17 + 32));
}

TEST_F(MenuTest, PullDownWithAZeroIsFatal)
{
    struct {
        int result, key, pos;
    } bad[] = {{0, 'A', 1}, {1, 0, 1}, {1, 'A', 0}};
    for (const auto &b : bad)
        EXPECT_EXIT(
            {
                MessagesToStderr();
                PullDownMenu(0, 0, ITEM("Fine", 1, 'F', 1),
                             ITEM("Bad", b.result, b.key, b.pos), nullptr);
            },
                    ::testing::ExitedWithCode(5),
                    "BUG: PullDownMenu\\(\\) called with invalid arguments");
}

/* ---------------- the mouse ---------------- */

/* A titled four-item menu at (100, 100): item lines from y 124, the
   button's band x 100 .. 100 + 8 * 5 + 53.  The pass that sees the mouse
   end the menu still tests the keyboard, so the script idles there. */
int MouseMenu(const char *script)
{
    Script(std::string(script) + "\nidle 1");
    UseMouse = 1;
    int r = DisplayMenu(100, 100, "Title", "first", "secnd", "third", "forth",
                        nullptr);
    UseMouse = 0;
    return r;
}

TEST_F(MenuTest, MouseChoosesByReleaseOverAnItem)
{
    struct {
        const char *script;
        int want;
    } cases[] = {
        {"mouse 120 136 1\nmouse 120 136 0", 2},
        {"mouse 120 124 1\nmouse 120 124 0", 1},
        {"mouse 193 163 1\nmouse 193 163 0", 4},    /* the band's last pixel */
        {"mouse 120 115 1\nmouse 120 115 0", 1},    /* 9 above: truncation */
        {"mouse 120 114 1\nmouse 120 114 0", 0},    /* 10 above: none */
        {"mouse 120 164 1\nmouse 120 164 0", 0},    /* below the items */
        {"mouse 120 136 1\nmouse 120 105 1\nmouse 120 105 0", 0},
        /* Beside the items the highlight stays where it was. */
        {"mouse 120 146 1\nmouse 194 136 1\nmouse 194 136 0", 3},
        {"mouse 99 146 1\nmouse 99 146 0", 1},
        {"mouse 120 136 2", 0},                     /* the right button */
        {"mouse 120 136 1\nmouse 120 136 3", 0},
        {"mouse 120 146 4\nmouse 120 146 0\nkey Enter", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MouseMenu(c.script), c.want) << c.script;
}

TEST_F(MenuTest, KeyWaitingAsTheMouseEndsTheMenuIsStillTaken)
{
    struct {
        const char *script;
        int want;
    } cases[] = {
        {"mouse 120 136 1\nmouse 120 136 0\ntype 3", 3},
        {"mouse 120 136 1\nmouse 120 136 0\nkey Esc", 0},
        {"mouse 120 136 2\ntype 4", 4},
        {"mouse 120 136 2\nkey Enter", 0},
        {"mouse 120 136 2\ntype x", 0},          /* beeps, still cancelled */
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MouseMenu(c.script), c.want) << c.script;
        /* The key was read in that pass: only the idle line is left. */
        EXPECT_FALSE(SysKeyWaiting()) << c.script;
    }
}

TEST_F(MenuTest, MouseHighlightIsDrawnWhite)
{
    EXPECT_EQ(MouseMenu("mouse 130 145 1\nmouse 130 145 0"), 3);
    EXPECT_TRUE(ShowsText(126, 144, "- third", WHITE));
    EXPECT_TRUE(ShowsText(126, 124, "- first", BLACK));
}

TEST_F(MenuTest, PullDownMouseBandReachesBeyondThePanel)
{
    /* "Item" is 4 long: the panel ends at x 151, the band at 185. */
    for (int x : {150, 185, 186}) {
        Script(std::string("mouse ") + std::to_string(x) +
               " 118 1\nmouse " + std::to_string(x) + " 118 0\nidle 1");
        UseMouse = 1;
        int r = PullDownMenu(100, 100, ITEM("Item", 11, 'I', 1),
                             ITEM("Iten", 12, 'J', 1), nullptr);
        UseMouse = 0;
        EXPECT_EQ(r, x <= 185 ? 12 : 11) << x;
    }
}

} // namespace
