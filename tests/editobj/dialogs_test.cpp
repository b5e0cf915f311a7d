/*
 * dialogs_test.cpp -- the field editor on small hand-built levels: scripted
 * keys choose menu lines and type values, the level arrays and the change
 * flags say what was written, the headless screen where each menu and box
 * stood.
 */
#include "dialogs.h"
#include "level/levels.h"
#include "vocabulary/vocabulary.h"
#include "wad/wads.h"

using screencheck::IsRaised;
using screencheck::ShowsText;

namespace {

/* The anchor the editor passes. */
const int X0 = 0, Y0 = 30;

// Each test fills the level arrays with the Add... helpers, marks objects with List or
// SelectObject, lets Run drive the dialog and then reads three things: the arrays, the change
// flags and the pixels left on the screen. The first object of a list is the current one, whose
// values the menus show; the others follow it.
class FieldEditorTest : public ScreenLevelTest
{
  protected:

    /* Runs the dialog on the list with the script, which it must use up;
       the list is not changed.  Returns the beeps heard. */
    int Run(int16_t kind, SelectionList list, const std::string &script)
    {
        // The list is a pointer, so passing it by value does not shield its items from the dialog.
        // Its contents are copied first and compared after the call.
        std::vector<int> before = Items(list);
        // The screen is opened again for every run, and pixel checks made after Run look at what
        // this one run drew. A menu's picture can still be read there after the dialog has
        // returned.
        screencheck::OpenScreen();
        // The script must be in place before the call, because EditObjectsInfo takes its keys
        // while it runs and comes back when the dialog is done.
        ScriptUpTo(script);
        EditObjectsInfo(X0, Y0, kind, list);
        // This catches both ways a script can fail to fit: keys left over when the dialog closed
        // early, and a dialog that wanted more keys than it was given. As an EXPECT it lets the
        // rest of the test go on and names the script.
        EXPECT_TRUE(ScriptUsedUp()) << "keys left or missing: " << script;
        EXPECT_EQ(Items(list), before) << "the selection changed";
        // Tests of refused input compare this count; those that check just the layout drop it. A
        // refused number gives one beep, and the box then stays open, which is why such scripts go
        // on with an Esc.
        return BeepsHeard();
    }
};

/* Checks the title and one item line of a titled numbered menu whose top
   left corner is at (x, y). */
::testing::AssertionResult MenuAt(int x, int y, const char *title, int line,
                                  const std::string &text, int colour)
{
    // White at the corner together with another colour one pixel to the left pins the menu's left
    // edge. White alone would also be found further along the top edge of a menu standing too far
    // left.
    if (screencheck::Px(x, y) != WHITE || screencheck::Px(x - 1, y) == WHITE)
        return ::testing::AssertionFailure() << "no menu at " << x << ", " << y;
    // The first failing check is returned as it is, so that its own message reaches the test's
    // output.
    auto t = ShowsText(x + 10, y + 8, title, YELLOW);
    if (!t)
        return t;
    return ShowsText(x + 26, y + 24 + 10 * line, ("- " + text).c_str(), colour);
}

/* Checks the prompt of the number box with its top left corner at (x, y). */
::testing::AssertionResult NumberBoxAt(int x, int y, int minv, int maxv)
{
    // The prompt has to be built first because the box is as wide as its text. Both limits are
    // part of it, so a wrong range fails the text check even when the box stands in the right
    // place.
    std::string prompt = "Enter a decimal number between " +
                         std::to_string(minv) + " and " +
                         std::to_string(maxv) + ":";
    // For -4000 and 4000 the prompt has 46 characters, which puts the right edge at x + 25 + 368 =
    // x + 393. The height of 55 does not depend on the text.
    auto r = IsRaised(x, y, x + 25 + 8 * (int)prompt.size(), y + 55);
    if (!r)
        return r;
    return ShowsText(x + 10, y + 8, prompt.c_str(), WHITE);
}

/* ---------------- Things ---------------- */

struct ThingMoveCase {
    const char *script;
    // Expected positions of Things 0, 1 and 2 after the run, including the coordinate that the
    // script leaves alone.
    std::vector<int> xs, ys;
    // The expected MadeChanges and the number of beeps. An answer taken with Enter counts as a
    // change even if the offered value was kept, as the third case shows; an Esc does not.
    int changed, beeps;
};

// The number typed is the new place of the current Thing, and the rest shift by the same
// difference. Typing 120 for Thing 0 at 100 gives +20, so 150 becomes 170 and 300 becomes 320. For
// Y, -50 from 10 gives -60, which takes 20 to -40 and 30 to -30.
TEST_F(FieldEditorTest, ThingPositionMovesTheWholeSelectionByTheDifference)
{
    const ThingMoveCase cases[] = {
        {"type 4\ntype 120\nkey Enter", {120, 170, 320}, {10, 20, 30}, 1, 0},
        {"type 5\ntype -50\nkey Enter", {100, 150, 300}, {-50, -40, -30}, 1, 0},
        {"type 4\nkey Enter", {100, 150, 300}, {10, 20, 30}, 1, 0},
        /* Outside the map's bounds: refused, then cancelled. */
        {"type 4\ntype 4001\nkey Enter\nkey Esc", {100, 150, 300}, {10, 20, 30}, 0, 1},
        {"type 4\nkey Esc", {100, 150, 300}, {10, 20, 30}, 0, 0},
        {"key Esc", {100, 150, 300}, {10, 20, 30}, 0, 0},
    };
    for (const auto &c : cases) {
        ClearLevel();
        AddThing(100, 10);
        AddThing(150, 20);
        AddThing(300, 30);
        // Thing 0 is the current one, so the differences are counted from its position (100, 10).
        SelectionList sel = List({0, 1, 2});
        EXPECT_EQ(Run(KIND_THING, sel, c.script), c.beeps) << c.script;
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(Things[i].x, c.xs[i]) << c.script;
            EXPECT_EQ(Things[i].y, c.ys[i]) << c.script;
        }
        EXPECT_EQ(MadeChanges, c.changed) << c.script;
        // Moving Things raises MadeChanges alone. The second flag is raised by moved Vertices and
        // by changed Vertex or SideDef references, as the tests further down expect.
        EXPECT_EQ(MadeMapChanges, 0) << c.script;
        ForgetSelection(&sel);
    }
}

TEST_F(FieldEditorTest, ThingMenuShowsTheCurrentThingAndTheBoxesLieBelowIt)
{
    AddThing(300, 30, 3001);
    AddThing(100, 10, 1);
    Things[1].angle = 45;
    // 12 is 4 + 8, the bit for D45 and the Deaf bit, and the menu has to spell out both.
    Things[1].flags = 12;
    // Thing 1 is put first so that a menu showing object 0, or the lowest number, instead of the
    // current object would fail.
    SelectionList sel = List({1, 0});
    Run(KIND_THING, sel, "type 4\nkey Esc");
    EXPECT_TRUE(MenuAt(X0, Y0, "Edit Thing #1", 0,
                       "Change Type          (Current: Player 1 Start)", BLACK));
    EXPECT_TRUE(ShowsText(X0 + 26, Y0 + 34,
                          "- Change Angle         (Current: NorthEast)", BLACK));
    EXPECT_TRUE(ShowsText(X0 + 26, Y0 + 44,
                          "- Change When Appears  (Current: D45 Deaf )", BLACK));
    // The chosen line is white while its box is open; the others stay black. The same holds for
    // the chosen line of the Vertex menu.
    EXPECT_TRUE(ShowsText(X0 + 26, Y0 + 54,
                          "- Change X position    (Current: 100)", WHITE));
    EXPECT_TRUE(NumberBoxAt(X0 + 42, Y0 + 64, -4000, 4000));

    Run(KIND_THING, sel, "type 5\nkey Esc");
    EXPECT_TRUE(NumberBoxAt(X0 + 42, Y0 + 74, -4000, 4000));
    ForgetSelection(&sel);
}

/* An Esc is never a coordinate, even where the map reaches the lowest. */
TEST_F(FieldEditorTest, CancelledPositionIsNoValueOnAMapReachingTheEdge)
{
    // -32768 is the lowest value an int16_t holds. If a cancelled box were told by that number and
    // checked against the map's minimum alone, it would pass here as a valid coordinate and the
    // object would be moved.
    MapMinX = -32768;
    MapMinY = -32768;
    AddThing(100, 10);
    AddVertex(0, 0);
    // The snapshot is taken after the level is built and before the first run; all four cancelled
    // runs are measured against it.
    LevelSnapshot before = Snapshot();
    SelectionList sel = List({0});
    // One list serves both loops, since it holds bare numbers: with KIND_THING its 0 means Thing
    // 0, with KIND_VERTEX it means Vertex 0.
    for (const char *script : {"type 4\nkey Esc", "type 5\nkey Esc"})
        Run(KIND_THING, sel, script);
    for (const char *script : {"type 1\nkey Esc", "type 2\nkey Esc"})
        Run(KIND_VERTEX, sel, script);
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(MadeChanges, 0);
    EXPECT_EQ(MadeMapChanges, 0);
    ForgetSelection(&sel);
}

// flags and want run in parallel: entry i belongs to Thing i, and the number of entries decides
// how many Things the case builds.
struct FlagsCase {
    std::vector<int> flags;     /* of the selected Things, the first current */
    const char *script;
    std::vector<int> want;
    int changed, beeps;
};

// A skill choice replaces the low three bits and keeps 8 (Deaf) and 16 (Multi): 26 is 16 + 8 + 2,
// and choice 5 makes it 24 + 5 = 29. The two toggles flip the bit in each Thing by itself, so 7
// and 15 swap under Deaf. A typed number, from 1 to 31, is written to all of them as it is; Enter
// alone writes the current Thing's 7 over the other's 300.
TEST_F(FieldEditorTest, AppearanceSetsSkillBitsKeepingDeafAndMulti)
{
    const FlagsCase cases[] = {
        {{13}, "type 3\ntype 5", {13}, 1, 0},           /* D12, D45 */
        {{26}, "type 3\ntype 5", {29}, 1, 0},
        {{7}, "type 3\ntype 1", {1}, 1, 0},
        {{255}, "type 3\ntype 2", {26}, 1, 0},          /* bits above 16 go */
        {{31, 0}, "type 3\ntype 7", {31, 7}, 1, 0},
        {{7, 15, 23, 31}, "type 3\ntype 8", {15, 7, 31, 23}, 1, 0},  /* Deaf */
        {{7, 15, 23, 31}, "type 3\ntype 9", {23, 31, 7, 15}, 1, 0},  /* Multi */
        {{7, 300}, "type 3\ntype A\ntype 20\nkey Enter", {20, 20}, 1, 0},
        {{7, 300}, "type 3\ntype A\nkey Enter", {7, 7}, 1, 0},
        {{7}, "type 3\ntype A\ntype 0\nkey Enter\nkey Esc", {7}, 0, 1},
        {{7}, "type 3\ntype A\ntype 32\nkey Enter\nkey Esc", {7}, 0, 1},
        {{7}, "type 3\nkey Esc", {7}, 0, 0},
    };
    for (const auto &c : cases) {
        ClearLevel();
        std::vector<int> order;
        for (size_t i = 0; i < c.flags.size(); i++) {
            AddThing(0, 0);
            Things[i].flags = (int16_t)c.flags[i];
            order.push_back((int)i);
        }
        SelectionList sel = nullptr;
        // SelectObject puts the new object in front, so the numbers are added from the last to the
        // first. Thing 0 then ends up as the current one, as the cases need for the value that the
        // number box offers.
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            SelectObject(&sel, (int16_t)*it);
        EXPECT_EQ(Run(KIND_THING, sel, c.script), c.beeps) << c.script;
        for (size_t i = 0; i < c.flags.size(); i++)
            EXPECT_EQ(Things[i].flags, c.want[i]) << c.script << ", Thing " << i;
        EXPECT_EQ(MadeChanges, c.changed) << c.script;
        ForgetSelection(&sel);
    }
}

TEST_F(FieldEditorTest, AppearanceMenuAndItsNumberBox)
{
    AddThing(0, 0);
    SelectionList sel = List({0});
    // Entry A is the tenth line, after seven skill choices and two toggles. Leaving the number box
    // with Esc ends the whole dialog without a further key, so one Esc uses up the script.
    Run(KIND_THING, sel, "type 3\ntype A\nkey Esc");
    EXPECT_TRUE(MenuAt(X0 + 42, Y0 + 54, "Choose the difficulty level(s)", 0,
                       "D12          (Easy only)", BLACK));
    EXPECT_TRUE(ShowsText(X0 + 42 + 26, Y0 + 54 + 24 + 70,
                          "- Toggle \"Deaf/Ambush\" bit", BLACK));
    EXPECT_TRUE(NumberBoxAt(X0 + 84, Y0 + 158, 1, 31));
    ForgetSelection(&sel);
}

// The default for beeps lets the rows without a refused key leave it out.
struct TypeCase {
    const char *script;
    int want;                   /* -1: unchanged */
    int beeps = 0;
};

// The keys name the class first and then the entry in that class's menu. The row "type 1, type 9"
// needs GameDoom2 to be 0: in DOOM II that class opens a menu and would wait for another key. The
// typed number may run from 0 to 9999, so 0 is a real answer and 10000 is refused.
TEST_F(FieldEditorTest, TypeChosenByClassInCatalogueOrder)
{
    const TypeCase cases[] = {
        {"type 1\ntype 1\ntype 5", 11},         /* DEATHMATCH Start */
        {"type 1\ntype 2\ntype 2", 9},          /* Sargeant */
        {"type 1\ntype 2\ntype 9", 16},         /* Cyber Demon */
        {"type 1\ntype 4\ntype 3", 5},          /* Blue KeyCard */
        {"type 1\ntype 6\ntype 3", 35},         /* Candelabra */
        {"type 1\ntype 7\ntype 7", 10},         /* Guts and Bones */
        {"type 1\ntype 8\ntype 1", 49},         /* Swaying Body */
        {"type 1\ntype 9", 14},                 /* Teleport landing */
        {"type 1\ntype A\ntype 2035\nkey Enter", 2035},
        {"type 1\ntype A\ntype 0\nkey Enter", 0},
        {"type 1\ntype A\ntype 10000\nkey Enter\nkey Esc", -1, 1},
        {"type 1\ntype 2\nkey Esc", -1},
        {"type 1\nkey Esc", -1, 1},             /* the class menu beeps */
    };
    for (const auto &c : cases) {
        ClearLevel();
        // The two Things start with different types, so a case that should change nothing can tell
        // Thing 0 (3004) from Thing 1 (1), and a chosen type has to reach both.
        AddThing(0, 0, 3004);
        AddThing(0, 0, 1);
        SelectionList sel = List({0, 1});
        EXPECT_EQ(Run(KIND_THING, sel, c.script), c.beeps) << c.script;
        // With want at -1 the expected type is the one the Thing was built with: 3004 for i = 0
        // and 1 for i = 1.
        for (int i = 0; i < 2; i++)
            EXPECT_EQ(Things[i].type, c.want >= 0 ? c.want : i ? 1 : 3004)
                << c.script;
        // The comparison is with >= 0 because type 0 is a valid answer and must count as a change;
        // -1 alone stands for none.
        EXPECT_EQ(MadeChanges, c.want >= 0) << c.script;
        ForgetSelection(&sel);
    }
}

/* DOOM II's types end their classes' menus there; DOOM's menus lack them,
   and its teleport landing is taken without a menu. */
TEST_F(FieldEditorTest, Doom2TypesAreOfferedInDoom2Only)
{
    // doom2 is copied to GameDoom2 before the run and decides which entries the type menus offer.
    struct Doom2Case {
        int16_t doom2;
        const char *script;
        int want;                   /* -1: unchanged */
    };
    const Doom2Case cases[] = {
        {1, "type 1\ntype 2\ntype D", 66},              /* Revenant */
        {1, "type 1\ntype 2\ntype L", 89},              /* Boss Shooter */
        {1, "type 1\ntype 3\ntype G", 82},              /* Super Shotgun */
        {1, "type 1\ntype 4\ntype K", 83},              /* Megasphere */
        {1, "type 1\ntype 8\ntype G", 78},              /* Hanging Torso No Brain */
        {1, "type 1\ntype 9\ntype 2", 87},              /* Spawn Spot */
        {1, "type 1\ntype 9\ntype 1", 14},
        {0, "type 1\ntype 9", 14},
        {0, "type 1\ntype 2\ntype A", 7},               /* DOOM's last enemy */
    };
    // GameDoom2 is a global that other tests depend on, so its value is kept here and put back at
    // the end.
    int16_t saved = GameDoom2;
    for (const auto &c : cases) {
        // The game has to be set before Run, as the menus are put together while the dialog runs.
        // Entry D is index 12: the keys 1 to 9 cover 0 to 8, and A stands for 9.
        GameDoom2 = c.doom2;
        ClearLevel();
        AddThing(0, 0, 3004);
        SelectionList sel = List({0});
        EXPECT_EQ(Run(KIND_THING, sel, c.script), 0) << c.script;
        EXPECT_EQ(Things[0].type, c.want) << c.doom2 << ": " << c.script;
        ForgetSelection(&sel);
    }
    for (int16_t doom2 : {0, 1}) {
        GameDoom2 = doom2;
        ClearLevel();
        AddThing(0, 0);
        SelectionList sel = List({0});
        Run(KIND_THING, sel, "type 1\ntype 2\nkey Esc");
        EXPECT_EQ(MenuAt(X0 + 84, Y0 + 78, "Select Enemy", 12, "Revenant", BLACK),
                  doom2 == 1) << doom2;
        EXPECT_TRUE(MenuAt(X0 + 84, Y0 + 78, "Select Enemy", 9, "Spider Boss", BLACK));
        ForgetSelection(&sel);
    }
    // The checks above are EXPECTs, which do not leave the test when they fail, so this line is
    // reached then too.
    GameDoom2 = saved;
}

TEST_F(FieldEditorTest, ClassMenuAndTypeMenusStandBelowOneAnother)
{
    AddThing(0, 0);
    SelectionList sel = List({0});
    Run(KIND_THING, sel, "type 1\nkey Esc");
    EXPECT_TRUE(MenuAt(X0 + 42, Y0 + 34, "Select Class", 0, "Player", BLACK));
    EXPECT_TRUE(ShowsText(X0 + 42 + 26, Y0 + 34 + 24 + 80,
                          "- Teleport landing", BLACK));
    EXPECT_TRUE(ShowsText(X0 + 42 + 26, Y0 + 34 + 24 + 90,
                          "- (Enter a decimal value)", BLACK));
    Run(KIND_THING, sel, "type 1\ntype 2\nkey Esc");
    EXPECT_TRUE(MenuAt(X0 + 84, Y0 + 58 + 20, "Select Enemy", 1, "Sargeant",
                       BLACK));

    Run(KIND_THING, sel, "type 1\ntype 1\nkey Esc");
    EXPECT_TRUE(MenuAt(X0 + 84, Y0 + 68, "Select Start Position Type", 0,
                       "Player 1 Start", BLACK));
    Run(KIND_THING, sel, "type 1\ntype 8\nkey Esc");
    EXPECT_TRUE(MenuAt(X0 + 84, Y0 + 138, "Select Decoration", 0,
                       "Swaying Body", BLACK));
    Run(KIND_THING, sel, "type 1\ntype A\nkey Esc");
    EXPECT_TRUE(NumberBoxAt(X0 + 84, Y0 + 158, 0, 9999));
    ForgetSelection(&sel);
}

// The entries go clockwise from North in steps of 45 degrees and wrap below 0: key 1 is 90, key 3
// is 0, key 4 is 0 - 45 + 360 = 315, and key 8 is 135.
TEST_F(FieldEditorTest, AngleMenuTurnsEveryThing)
{
    const struct {
        const char *key;
        int angle;
    } cases[] = {{"1", 90}, {"2", 45}, {"3", 0}, {"4", 315},
                 {"5", 270}, {"6", 225}, {"7", 180}, {"8", 135}};
    for (const auto &c : cases) {
        ClearLevel();
        AddThing(0, 0);
        AddThing(0, 0);
        // 17 is none of the menu's angles and differs from the other Thing's 90. The chosen angle
        // must overwrite both; adding a difference, as for positions, would leave them unequal.
        Things[0].angle = 17;
        Things[1].angle = 90;
        SelectionList sel = List({0, 1});
        Run(KIND_THING, sel, std::string("type 2\ntype ") + c.key);
        EXPECT_EQ(Things[0].angle, c.angle) << c.key;
        EXPECT_EQ(Things[1].angle, c.angle) << c.key;
        EXPECT_EQ(MadeChanges, 1);
        ForgetSelection(&sel);
    }
    // The level is not cleared here: the two Things of the last case are still there, turned to
    // 135, and this adds a third. The list names Thing 0, and the snapshot covers all three.
    AddThing(0, 0);
    SelectionList sel = List({0});
    LevelSnapshot before = Snapshot();
    Run(KIND_THING, sel, "type 2\nkey Esc");
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_TRUE(MenuAt(X0 + 42, Y0 + 44, "Select Angle", 0, "North", BLACK));
    ForgetSelection(&sel);
}

/* ---------------- Vertices ---------------- */

struct VertexCase {
    int16_t maxx;               /* the map's right edge */
    const char *script;
    // Expected coordinates of the three selected Vertices; Vertex 0, the first entry, is the
    // current one.
    std::vector<int> xs, ys;
    int beeps;
};

// The range is the wider of 10000 either way and the map's own bounds. 5000 is allowed although
// the map ends at 4000, 10001 is refused there, and 11000 is taken once the map reaches 12000. The
// other selected Vertices move by the same difference: 64 becomes 5064 when Vertex 0 goes from 0
// to 5000.
TEST_F(FieldEditorTest, VertexMovesWithinTenThousandOrTheMapBounds)
{
    const VertexCase cases[] = {
        {4000, "type 1\ntype 5000\nkey Enter", {5000, 5064, 5064}, {0, 0, 64}, 0},
        {4000, "type 1\ntype -10000\nkey Enter", {-10000, -9936, -9936}, {0, 0, 64}, 0},
        {4000, "type 1\ntype 10001\nkey Enter\nkey Esc", {0, 64, 64}, {0, 0, 64}, 1},
        {12000, "type 1\ntype 11000\nkey Enter", {11000, 11064, 11064}, {0, 0, 64}, 0},
        {4000, "type 2\ntype -20\nkey Enter", {0, 64, 64}, {-20, -20, 44}, 0},
        {4000, "type 2\nkey Esc", {0, 64, 64}, {0, 0, 64}, 0},
    };
    for (const auto &c : cases) {
        ClearLevel();
        // Set in each case, so that the 12000 of one row does not widen the range of the next.
        MapMaxX = c.maxx;
        AddVertex(0, 0);
        AddVertex(64, 0);
        AddVertex(64, 64);
        // This Vertex is not selected and must stay where it is; it would show a move applied to
        // the whole level.
        AddVertex(500, 500);
        SelectionList sel = List({0, 1, 2});
        EXPECT_EQ(Run(KIND_VERTEX, sel, c.script), c.beeps) << c.script;
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(Vertexes[i].x, c.xs[i]) << c.script;
            EXPECT_EQ(Vertexes[i].y, c.ys[i]) << c.script;
        }
        EXPECT_EQ(Vertexes[3].x, 500);
        // Vertex 0 starts at (0, 0), so any accepted move in these cases shows in the first
        // expected pair. Both change flags must follow it, unlike for Things.
        bool moved = c.xs[0] != 0 || c.ys[0] != 0;
        EXPECT_EQ(MadeChanges, moved) << c.script;
        EXPECT_EQ(MadeMapChanges, moved) << c.script;
        ForgetSelection(&sel);
    }
}

TEST_F(FieldEditorTest, VertexMenuAndItsBoxes)
{
    AddVertex(64, -8);
    SelectionList sel = List({0});
    Run(KIND_VERTEX, sel, "type 1\nkey Esc");
    EXPECT_TRUE(NumberBoxAt(X0 + 42, Y0 + 34, -10000, 10000));
    // Only the lower limit lies beyond 10000, so the Y box must show -15000 on one side and keep
    // 10000 on the other. Each limit is widened by itself.
    MapMinY = -15000;
    Run(KIND_VERTEX, sel, "type 2\nkey Esc");
    EXPECT_TRUE(MenuAt(X0, Y0, "Edit Vertex #0", 0,
                       "Change X position (Current: 64)", BLACK));
    EXPECT_TRUE(ShowsText(X0 + 26, Y0 + 34, "- Change Y position (Current: -8)",
                          WHITE));
    EXPECT_TRUE(NumberBoxAt(X0 + 42, Y0 + 44, -15000, 10000));
    ForgetSelection(&sel);
}

/* ---------------- LineDefs and SideDefs ---------------- */

/*
 * Four Vertices, two Sectors, three SideDefs and three LineDefs: 0 is
 * two-sided (SideDefs 0 and 1), 1 has SideDef 2 only, 2 has none.
 */
void BuildLines()
{
    // The Vertices lie on one line, at x = 0, 64, 128 and 192. The tests built on this level use
    // references and fields, not shapes.
    for (int i = 0; i < 4; i++)
        AddVertex(64 * i, 0);
    AddSector(0, 128);
    AddSector(16, 96);
    AddSideDef(0, "STARTAN3");
    AddSideDef(1, "-", "BROWN1");
    AddSideDef(0, "BRICK1");
    AddLineDef(0, 1, 0, 1);
    AddLineDef(1, 2, 2);
    AddLineDef(2, 3);
    // The types differ from each other and from 0, so a case can tell which LineDef kept its type
    // and which was overwritten. LineDef 2 keeps what AddLineDef gave it.
    LineDefs[0].type = 7;
    LineDefs[1].type = 5;
}

// The chooser looks at whether a side's number names an existing SideDef, not just at whether it
// is -1. With three SideDefs the 99 of LineDef 3 counts as no side and is offered as "Add", while
// its second side, 2, can be edited.
TEST_F(FieldEditorTest, ChooserOffersToEditOrAddEachSide)
{
    const struct {
        int16_t current;
        const char *first, *second;
    } cases[] = {
        {0, "Edit the 1st SideDef", "Edit the 2nd SideDef"},
        {1, "Edit the 1st SideDef", "Add a 2nd SideDef"},
        {2, "Add a 1st SideDef", "Add a 2nd SideDef"},
        {3, "Add a 1st SideDef", "Edit the 2nd SideDef"},  /* a stale first */
    };
    BuildLines();
    AddLineDef(3, 0, 99, 2);
    // Taken once for all cases, since leaving the chooser with Esc must not write anything in any
    // of them.
    LevelSnapshot before = Snapshot();
    for (const auto &c : cases) {
        SelectionList sel = List({c.current});
        Run(KIND_LINEDEF, sel, "key Esc");
        EXPECT_TRUE(MenuAt(X0, Y0, "Choose the object to edit:", 0,
                           "Edit the LineDef", BLACK));
        EXPECT_TRUE(ShowsText(X0 + 26, Y0 + 34, (std::string("- ") + c.first).c_str(),
                              BLACK)) << c.current;
        EXPECT_TRUE(ShowsText(X0 + 26, Y0 + 44, (std::string("- ") + c.second).c_str(),
                              BLACK)) << c.current;
        ForgetSelection(&sel);
    }
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(MadeChanges, 0);
}

// field is a pointer to a member, so one loop can run, check and restore whichever LineDef field a
// row is about.
struct LineDefCase {
    const char *script;         /* after "1", "Edit the LineDef" */
    int16_t LineDef::*field;
    int want1, want0;           /* the field of LineDefs 1 (current) and 0 */
    // map is the expected MadeMapChanges: 1 when an accepted answer changes a Vertex or SideDef
    // reference, 0 for flags, type and tag.
    int map, beeps = 0;
};

// A flag entry toggles its bit in each LineDef separately: entry 3 is the bit 4, which turns flags
// 1 into 5 and flags 4 into 0. All other answers are written alike to both. The limits differ by
// field: a Vertex number must exist, so -1 is refused, whereas -1 is accepted as a SideDef number
// and means none.
TEST_F(FieldEditorTest, LineDefFieldsChangeEverySelectedLineDef)
{
    /* Before: LineDef 1 flags 1, type 5, tag 0, Vertices 1 2, SideDefs 2 -1;
       LineDef 0 flags 4, type 7, tag 0, Vertices 0 1, SideDefs 0 1. */
    const LineDefCase cases[] = {
        {"type 1\ntype 1", &LineDef::flags, 0, 5, 0},
        {"type 1\ntype 3", &LineDef::flags, 5, 0, 0},
        {"type 1\ntype 9", &LineDef::flags, 257, 260, 0},
        {"type 1\ntype A\ntype 300\nkey Enter", &LineDef::flags, 300, 300, 0},
        {"type 1\ntype A\ntype 512\nkey Enter\nkey Esc", &LineDef::flags, 1, 4, 0, 1},
        {"type 1\nkey Esc", &LineDef::flags, 1, 4, 0},
        {"type 2\ntype 1", &LineDef::type, 0, 0, 0},
        {"type 2\ntype 2\ntype 2", &LineDef::type, 26, 26, 0},
        {"type 2\ntype 2\ntype L", &LineDef::type, 16, 16, 0},
        {"type 2\ntype 3\ntype 3", &LineDef::type, 40, 40, 0},
        {"type 2\ntype 4\ntype 1", &LineDef::type, 102, 102, 0},
        {"type 2\ntype 4\ntype L", &LineDef::type, 56, 56, 0},
        {"type 2\ntype 5\ntype A", &LineDef::type, 8, 8, 0},
        {"type 2\ntype 6\ntype A", &LineDef::type, 104, 104, 0},
        {"type 2\ntype 7\ntype 255\nkey Enter", &LineDef::type, 255, 255, 0},
        {"type 2\ntype 7\ntype 256\nkey Enter\nkey Esc", &LineDef::type, 5, 7, 0, 1},
        {"type 2\ntype 2\nkey Esc", &LineDef::type, 5, 7, 0},
        {"type 3\ntype 255\nkey Enter", &LineDef::tag, 255, 255, 0},
        {"type 3\ntype 256\nkey Enter\nkey Esc", &LineDef::tag, 0, 0, 0, 1},
        {"type 4\ntype 3\nkey Enter", &LineDef::start_vertex, 3, 3, 1},
        {"type 4\ntype -1\nkey Enter\nkey Esc", &LineDef::start_vertex, 1, 0, 0, 1},
        {"type 4\ntype 4\nkey Enter\nkey Esc", &LineDef::start_vertex, 1, 0, 0, 1},
        {"type 5\ntype 0\nkey Enter", &LineDef::end_vertex, 0, 0, 1},
        {"type 6\ntype -1\nkey Enter", &LineDef::first_sidedef, -1, -1, 1},
        {"type 6\ntype 3\nkey Enter\nkey Esc", &LineDef::first_sidedef, 2, 0, 0, 1},
        {"type 7\ntype 2\nkey Enter", &LineDef::second_sidedef, 2, 2, 1},
        {"type 7\ntype -1\nkey Enter", &LineDef::second_sidedef, -1, -1, 1},
    };
    for (const auto &c : cases) {
        ClearLevel();
        BuildLines();
        LevelSnapshot before = Snapshot();
        // The old values are needed twice: to put the field back before the snapshot is compared,
        // and to work out whether a change was expected.
        int16_t old1 = LineDefs[1].*c.field, old0 = LineDefs[0].*c.field;
        SelectionList sel = List({1, 0});
        std::string script = std::string("type 1\n") + c.script;
        EXPECT_EQ(Run(KIND_LINEDEF, sel, script), c.beeps) << script;
        EXPECT_EQ(LineDefs[1].*c.field, c.want1) << script;
        EXPECT_EQ(LineDefs[0].*c.field, c.want0) << script;
        /* Nothing else moved. */
        LineDefs[1].*c.field = old1;
        // With the edited field restored in both LineDefs the level must equal the snapshot, which
        // shows that no other field and no other object was touched.
        LineDefs[0].*c.field = old0;
        EXPECT_TRUE(Snapshot() == before) << script;
        bool typedsame = std::string(c.script).find("type 7\ntype -1") == 0;
        // Refused and cancelled cases expect the old values, so changed comes out false for them
        // and MadeChanges must still be 0.
        bool changed = c.want1 != old1 || c.want0 != old0 || typedsame;
        EXPECT_EQ(MadeChanges, changed) << script;
        EXPECT_EQ(MadeMapChanges, c.map) << script;
        ForgetSelection(&sel);
    }
}

/* The type menus' lists, in menu order. */
const std::vector<int16_t> TypeLists[5] = {
    {1, 26, 27, 28, 63, 29, 90, 31, 32, 34, 33, 61, 103, 86, 2, 46, 42, 75, 3, 76, 16},
    {41, 44, 40},
    {102, 70, 23, 9, 21, 82, 19, 38, 37, 98, 36, 18, 20, 14, 5, 22, 59, 30, 58, 91, 56},
    {62, 88, 10, 77, 73, 74, 87, 89, 7, 8},
    {48, 11, 52, 51, 97, 39, 13, 35, 80, 104},
};

/* The key that picks entry i of a numbered menu. */
std::string MenuKey(int i)
{
    // The keys run 1 to 9 and then on from A: index 8 gives "9", index 9 gives "A" and index 20,
    // the end of the longest list here, gives "L".
    return std::string(1, i < 9 ? (char)('1' + i) : (char)('A' + i - 9));
}

TEST_F(FieldEditorTest, EveryEntryOfTheTypeListsGivesItsType)
{
    BuildLines();
    SelectionList sel = List({1});
    for (int m = 0; m < 5; m++)
        for (size_t i = 0; i < TypeLists[m].size(); i++) {
            // m + 1 skips the first entry of the type menu, which sets type 0 without a list. List
            // 0 is thus opened by key 2 and list 4 by key 6.
            std::string script = "type 1\ntype 2\ntype " + MenuKey(m + 1) +
                                 "\ntype " + MenuKey((int)i);
            Run(KIND_LINEDEF, sel, script);
            EXPECT_EQ(LineDefs[1].type, TypeLists[m][i]) << script;
        }
    /* A list ends with its last entry: a key beyond it beeps. */
    EXPECT_EQ(Run(KIND_LINEDEF, sel, "type 1\ntype 2\ntype 3\ntype 4\nkey Esc"), 1);
    // 104 is the last type the loop wrote. It must still be there, as the key beyond the three
    // entries of that list picked nothing and Esc closed the menu.
    EXPECT_EQ(LineDefs[1].type, 104);
    ForgetSelection(&sel);
}

TEST_F(FieldEditorTest, LineDefMenusAndBoxesStandWhereTheyBelong)
{
    BuildLines();
    SelectionList sel = List({1, 0});
    Run(KIND_LINEDEF, sel, "type 1\nkey Esc");
    EXPECT_TRUE(MenuAt(X0 + 42, Y0 + 34, "Edit LineDef #1", 0,
                       "Change Flags            (Current: 1)", BLACK));
    const char *lines[] = {
        "Change Type             (Current: 5)",
        "Change Sector tag       (Current: 0)",
        "Change Starting Vertex  (Current: #1)",
        "Change Ending Vertex    (Current: #2)",
        "Change 1st SideDef ref. (Current: #2)",
        "Change 2nd SideDef ref. (Current: #-1)",
    };
    for (int i = 0; i < 6; i++)
        EXPECT_TRUE(ShowsText(X0 + 42 + 26, Y0 + 34 + 34 + 10 * i,
                              (std::string("- ") + lines[i]).c_str(), BLACK));

    Run(KIND_LINEDEF, sel, "type 1\ntype 1\nkey Esc");
    EXPECT_TRUE(MenuAt(X0 + 84, Y0 + 68, "Toggle the flags:", 0, "Impassible",
                       BLACK));
    EXPECT_TRUE(ShowsText(X0 + 84 + 26, Y0 + 68 + 24 + 80,
                          "- Already on the map at startup", BLACK));
    Run(KIND_LINEDEF, sel, "type 1\ntype 1\ntype A\nkey Esc");
    EXPECT_TRUE(NumberBoxAt(X0 + 126, Y0 + 182, 0, 511));
    Run(KIND_LINEDEF, sel, "type 1\ntype 2\nkey Esc");
    EXPECT_TRUE(MenuAt(X0 + 84, Y0 + 78, "Choose a LineDef type:", 5,
                       "Special...", BLACK));
    /* A menu too wide to stand at its place ends at the screen's right
       edge. */
    for (int m = 0; m < 5; m++) {
        // The lists belong to the entries 2 to 6. Esc leaves the list's menu on the screen for the
        // checks below.
        Run(KIND_LINEDEF, sel, "type 1\ntype 2\ntype " + std::to_string(m + 2) +
                                   "\nkey Esc");
        // The menu is as wide as its longest entry, so its left edge can be worked out only from
        // all the names in the list.
        size_t longest = 0;
        for (int16_t t : TypeLists[m])
            longest = std::max(longest, strlen(GetLineDefTypeLongName(t)));
        // 8 per character plus 53: 26 up to the dash, 16 for "- " and 11 behind the name.
        int width = 8 * (int)longest + 53;
        // The menu stands at 126 if it fits. A longest name of 58 characters makes it 464 + 53 =
        // 517 wide, and as 126 + 517 is beyond 639 it moves left to 122.
        int x = std::min(X0 + 126, 639 - width), y = Y0 + 122 + 10 * m;
        EXPECT_EQ(screencheck::Px(x, y), WHITE) << m;
        // These menus have no title, so their first entry is at y + 8, where a title would be, and
        // not at y + 24. That is also why MenuAt cannot be used for them.
        EXPECT_TRUE(ShowsText(x + 26, y + 8,
                              (std::string("- ") +
                               GetLineDefTypeLongName(TypeLists[m][0])).c_str(),
                              BLACK))
            << m;
    }
    Run(KIND_LINEDEF, sel, "type 1\ntype 2\ntype 7\nkey Esc");
    EXPECT_TRUE(NumberBoxAt(X0 + 126, Y0 + 172, 0, 255));
    Run(KIND_LINEDEF, sel, "type 1\ntype 3\nkey Esc");
    EXPECT_TRUE(NumberBoxAt(X0 + 84, Y0 + 88, 0, 255));
    const struct {
        const char *key;
        int y;
        const char *prompt;
    } refs[] = {
        {"4", 98, "Enter a Vertex number between 0 and 3:"},
        {"5", 108, "Enter a Vertex number between 0 and 3:"},
        {"6", 118, "Enter a SideDef number between 0 and 2,"},
        {"7", 128, "Enter a SideDef number between 0 and 2,"},
    };
    for (const auto &r : refs) {
        Run(KIND_LINEDEF, sel, std::string("type 1\ntype ") + r.key + "\nkey Esc");
        EXPECT_TRUE(ShowsText(X0 + 94, Y0 + r.y + 8, r.prompt, WHITE)) << r.key;
    }
    ForgetSelection(&sel);
}

// "Add a 2nd SideDef" acts on each selected LineDef by what it already has: one side gets its
// second, none gets a first, and two stay as they are. The new SideDefs are numbered in list
// order, so LineDef 1 gets 3 and LineDef 2 gets 4.
TEST_F(FieldEditorTest, AddingSecondSidesOnAMixedSelection)
{
    BuildLines();
    // Further bits are set so that the check for exactly 4 afterwards shows that they were dropped
    // together with 1, not merely joined by 4.
    LineDefs[1].flags = 1 | 32 | 128;
    SelectionList sel = List({1, 2, 0});
    Run(KIND_LINEDEF, sel, "type 3");
    // An ASSERT, because SideDefs 3 and 4 are read below and exist only if two were added to the
    // three of BuildLines.
    ASSERT_EQ(NumSideDefs, 5);
    /* LineDef 1 became two-sided, with "-" in the middle on both sides. */
    EXPECT_EQ(LineDefs[1].first_sidedef, 2);
    EXPECT_EQ(LineDefs[1].second_sidedef, 3);
    EXPECT_EQ(LineDefs[1].flags, 4);
    // SideDef 2 had "BRICK1" in the middle. It is cleared along with the new side when the LineDef
    // becomes two-sided, so adding a side also edits the old one.
    EXPECT_EQ(Tex(SideDefs[2].normal_texture), "-");
    EXPECT_EQ(Tex(SideDefs[3].normal_texture), "-");
    EXPECT_EQ(Tex(SideDefs[3].upper_texture), "-");
    EXPECT_EQ(Tex(SideDefs[3].lower_texture), "-");
    // The new side refers to Sector 1, the last of the two, and not to Sector 0 as the first side
    // does.
    EXPECT_EQ(SideDefs[3].sector, 1);
    /* LineDef 2 had none: it only gets a first side. */
    EXPECT_EQ(LineDefs[2].first_sidedef, 4);
    EXPECT_EQ(LineDefs[2].second_sidedef, -1);
    EXPECT_EQ(LineDefs[2].flags, 1);
    EXPECT_EQ(Tex(SideDefs[4].normal_texture), DefaultWallTexture);
    /* LineDef 0 had both. */
    EXPECT_EQ(LineDefs[0].first_sidedef, 0);
    EXPECT_EQ(LineDefs[0].second_sidedef, 1);
    EXPECT_EQ(LineDefs[0].flags, 4);
    EXPECT_EQ(Tex(SideDefs[0].normal_texture), "STARTAN3");
    EXPECT_EQ(MadeChanges, 1);
    EXPECT_EQ(MadeMapChanges, 1);
    EXPECT_EQ(CheckReferences(), "");
    ForgetSelection(&sel);
}

TEST_F(FieldEditorTest, AddingFirstSidesReplacesNoneAndStaleNumbers)
{
    BuildLines();
    // 99 names no SideDef, as only 0 to 2 exist. It must be replaced just like the -1 of LineDef
    // 2, while LineDef 1 keeps its valid side 2.
    AddLineDef(3, 0, 99);
    SelectionList sel = List({2, 3, 1});
    Run(KIND_LINEDEF, sel, "type 2");
    // Two were added, for LineDefs 2 and 3 in list order; the ASSERT guards the reads of the new
    // SideDefs.
    ASSERT_EQ(NumSideDefs, 5);
    EXPECT_EQ(LineDefs[2].first_sidedef, 3);
    EXPECT_EQ(LineDefs[3].first_sidedef, 4);
    EXPECT_EQ(LineDefs[1].first_sidedef, 2);
    EXPECT_EQ(LineDefs[2].second_sidedef, -1);
    EXPECT_EQ(LineDefs[2].flags, 1);
    EXPECT_EQ(Tex(SideDefs[3].normal_texture), DefaultWallTexture);
    EXPECT_EQ(MadeMapChanges, 1);
    EXPECT_EQ(CheckReferences(), "");
    ForgetSelection(&sel);
}

struct SideDefCase {
    const char *script;         /* from the chooser on */
    // Any int16_t field of a SideDef; the textures are not covered by these cases.
    int16_t SideDef::*field;
    std::vector<int> want;      /* the field of SideDefs 0, 1, 2 */
    int beeps = 0;
};

// The choice of side is turned into a list of SideDefs. "1st" gives 0 and 2; "2nd" gives 1 for
// LineDef 0 and, as LineDef 1 has no second side, its first one, 2, instead. LineDef 2 adds
// nothing. An offset of -10 on the second sides therefore leaves SideDef 0 alone and reaches 1 and
// 2.
TEST_F(FieldEditorTest, SideDefFieldsChangeTheSidesOfEverySelectedLineDef)
{
    /* Selected: LineDefs 0 (SideDefs 0, 1), 1 (SideDef 2) and 2 (none). */
    const SideDefCase cases[] = {
        {"type 2\ntype 4\ntype -10\nkey Enter", &SideDef::x_offset, {-10, 0, -10}},
        {"type 3\ntype 4\ntype -10\nkey Enter", &SideDef::x_offset, {0, -10, -10}},
        {"type 2\ntype 5\ntype 255\nkey Enter", &SideDef::y_offset, {255, 0, 255}},
        {"type 2\ntype 5\ntype -256\nkey Enter\nkey Esc", &SideDef::y_offset, {0, 0, 0}, 1},
        {"type 2\ntype 6\ntype 1\nkey Enter", &SideDef::sector, {1, 1, 1}},
        {"type 3\ntype 6\ntype 0\nkey Enter", &SideDef::sector, {0, 0, 0}},
        {"type 3\ntype 6\ntype 2\nkey Enter\nkey Esc", &SideDef::sector, {0, 1, 0}, 1},
        {"type 3\nkey Esc", &SideDef::sector, {0, 1, 0}},
    };
    for (const auto &c : cases) {
        ClearLevel();
        BuildLines();
        LevelSnapshot before = Snapshot();
        std::vector<int> old;
        // The values start out different for the Sector field (0, 1, 0), so they are kept one by
        // one for the restoring below.
        for (int i = 0; i < 3; i++)
            old.push_back(SideDefs[i].*c.field);
        SelectionList sel = List({0, 1, 2});
        EXPECT_EQ(Run(KIND_LINEDEF, sel, c.script), c.beeps) << c.script;
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(SideDefs[i].*c.field, c.want[i]) << c.script << ", " << i;
            SideDefs[i].*c.field = (int16_t)old[i];
        }
        EXPECT_TRUE(Snapshot() == before) << c.script;
        // A change is expected if nothing was refused and some value differs. The last case has no
        // beep but was cancelled, and there want equals old.
        EXPECT_EQ(MadeChanges, c.beeps == 0 && c.want != old) << c.script;
        EXPECT_EQ(MadeMapChanges, 0) << c.script;
        ForgetSelection(&sel);
    }
}

// The SideDefs are gathered by walking the LineDefs and putting each one in front, so the current
// SideDef is that of the last LineDef which has a side, not that of the current LineDef 0.
TEST_F(FieldEditorTest, SideDefMenuShowsTheSideOfTheLastSelectedLineDef)
{
    BuildLines();
    SelectionList sel = List({0, 1, 2});
    Run(KIND_LINEDEF, sel, "type 3\nkey Esc");
    /* Second sides: 1 of LineDef 0, and LineDef 1's first, 2, in front. */
    EXPECT_TRUE(MenuAt(X0 + 42, Y0 + 54, "Edit SideDef #2", 0,
                       "Change Normal Texture   (Current: BRICK1)", BLACK));
    const char *lines[] = {
        "Change Upper texture    (Current: -)",
        "Change Lower texture    (Current: -)",
        "Change Texture X offset (Current: 0)",
        "Change Texture Y offset (Current: 0)",
        "Change Sector ref.      (Current: #0)",
    };
    for (int i = 0; i < 5; i++)
        EXPECT_TRUE(ShowsText(X0 + 42 + 26, Y0 + 54 + 34 + 10 * i,
                              (std::string("- ") + lines[i]).c_str(), BLACK));
    // With LineDef 0 alone no other side comes in front, so the menu must show its real second
    // side, SideDef 1, known by its upper texture BROWN1.
    SelectionList two = List({0});
    Run(KIND_LINEDEF, two, "type 3\nkey Esc");
    EXPECT_TRUE(MenuAt(X0 + 42, Y0 + 54, "Edit SideDef #1", 1,
                       "Change Upper texture    (Current: BROWN1)", BLACK));
    Run(KIND_LINEDEF, two, "type 2\ntype 4\nkey Esc");
    EXPECT_TRUE(NumberBoxAt(X0 + 84, Y0 + 118, -255, 255));
    Run(KIND_LINEDEF, two, "type 2\ntype 5\nkey Esc");
    EXPECT_TRUE(NumberBoxAt(X0 + 84, Y0 + 128, -255, 255));
    Run(KIND_LINEDEF, two, "type 2\ntype 6\nkey Esc");
    EXPECT_TRUE(ShowsText(X0 + 94, Y0 + 146, "Enter a Sector number between 0 and 1:",
                          WHITE));
    ForgetSelection(&two);
    ForgetSelection(&sel);
}

/* ---------------- Sectors ---------------- */

/* A Sector field that the case leaves as it was. */
const int SAME = -30000;

// want is one number because an accepted answer is written to both selected Sectors alike; SAME
// marks the cases in which both keep their own values.
struct SectorCase {
    const char *script;
    int16_t Sector::*field;
    int want;                   /* in both selected Sectors */
    int beeps = 0;
};

// Heights go from -512 to 511, light and typed types from 0 to 255, tags from 0 to 999. The type
// menu skips 6 and 15: key 6 gives 5 but key 7 gives 7, and key E gives 14 but key F gives 16.
TEST_F(FieldEditorTest, SectorFieldsChangeEverySelectedSector)
{
    const SectorCase cases[] = {
        {"type 1\ntype -512\nkey Enter", &Sector::floor_height, -512},
        {"type 1\ntype 512\nkey Enter\nkey Esc", &Sector::floor_height, SAME, 1},
        {"type 2\ntype 511\nkey Enter", &Sector::ceiling_height, 511},
        {"type 2\ntype -513\nkey Enter\nkey Esc", &Sector::ceiling_height, SAME, 1},
        {"type 5\ntype 255\nkey Enter", &Sector::light, 255},
        {"type 5\ntype 256\nkey Enter\nkey Esc", &Sector::light, SAME, 1},
        {"type 6\ntype 1", &Sector::type, 0},
        {"type 6\ntype 6", &Sector::type, 5},
        {"type 6\ntype 7", &Sector::type, 7},
        {"type 6\ntype E", &Sector::type, 14},
        {"type 6\ntype F", &Sector::type, 16},
        {"type 6\ntype G\ntype 200\nkey Enter", &Sector::type, 200},
        {"type 6\ntype G\ntype 256\nkey Enter\nkey Esc", &Sector::type, SAME, 1},
        {"type 6\nkey Esc", &Sector::type, SAME},
        {"type 7\ntype 999\nkey Enter", &Sector::tag, 999},
        {"type 7\ntype 1000\nkey Enter\nkey Esc", &Sector::tag, SAME, 1},
        {"type 7\nkey Esc", &Sector::tag, SAME},
        {"key Esc", &Sector::tag, SAME},
    };
    for (const auto &c : cases) {
        ClearLevel();
        AddSector(0, 128, 3);
        AddSector(16, 96, 4);
        // Sector 2 is not selected; the comparison with the snapshot shows that it was left alone.
        AddSector(8, 64, 5);
        Sectors[0].type = 9;
        Sectors[1].type = 12;
        LevelSnapshot before = Snapshot();
        int16_t old0 = Sectors[0].*c.field, old1 = Sectors[1].*c.field;
        SelectionList sel = List({1, 0});
        EXPECT_EQ(Run(KIND_SECTOR, sel, c.script), c.beeps) << c.script;
        // SAME is tested first because it is a mark and not a value to look for in the field; the
        // whole level must then equal the snapshot.
        if (c.want == SAME) {
            EXPECT_TRUE(Snapshot() == before) << c.script;
            EXPECT_EQ(MadeChanges, 0) << c.script;
        } else {
            EXPECT_EQ(Sectors[0].*c.field, c.want) << c.script;
            EXPECT_EQ(Sectors[1].*c.field, c.want) << c.script;
            // The edited field is put back in both Sectors so that the snapshot comparison covers
            // everything else.
            Sectors[0].*c.field = old0;
            Sectors[1].*c.field = old1;
            EXPECT_TRUE(Snapshot() == before) << c.script;
            EXPECT_EQ(MadeChanges, 1) << c.script;
        }
        EXPECT_EQ(MadeMapChanges, 0) << c.script;
        ForgetSelection(&sel);
    }
}

TEST_F(FieldEditorTest, SectorMenusAndBoxesStandWhereTheyBelong)
{
    AddSector(-8, 128, 3);
    AddSector(16, 96, 4);
    // Light and type are set apart from each other and from the tag, so that two lines of the menu
    // showing each other's value would fail.
    Sectors[1].light = 144;
    Sectors[1].type = 9;
    SelectionList sel = List({1, 0});
    Run(KIND_SECTOR, sel, "key Esc");
    EXPECT_TRUE(MenuAt(X0, Y0, "Edit Sector #1", 0,
                       "Change Floor height     (Current: 16)", BLACK));
    const char *lines[] = {
        "Change Ceiling height   (Current: 96)",
        "Change Floor texture    (Current: FLAT1)",
        "Change Ceiling texture  (Current: CEIL1)",
        "Change Light level      (Current: 144)",
        "Change Type             (Current: 9)",
        "Change LineDef tag      (Current: 4)",
    };
    for (int i = 0; i < 6; i++)
        EXPECT_TRUE(ShowsText(X0 + 26, Y0 + 34 + 10 * i,
                              (std::string("- ") + lines[i]).c_str(), BLACK));
    const struct {
        const char *script;
        int x, y, minv, maxv;
    } boxes[] = {
        {"type 1\nkey Esc", 42, 34, -512, 511},
        {"type 2\nkey Esc", 42, 44, -512, 511},
        {"type 5\nkey Esc", 42, 74, 0, 255},
        {"type 7\nkey Esc", 42, 94, 0, 999},
        {"type 6\ntype G\nkey Esc", 84, 208, 0, 255},
    };
    for (const auto &b : boxes) {
        Run(KIND_SECTOR, sel, b.script);
        EXPECT_TRUE(NumberBoxAt(X0 + b.x, Y0 + b.y, b.minv, b.maxv)) << b.script;
    }
    Run(KIND_SECTOR, sel, "type 6\nkey Esc");
    EXPECT_TRUE(MenuAt(X0 + 42, Y0 + 84, "Choose a special behaviour", 0,
                       GetSectorTypeLongName(0), BLACK));
    // The fifteenth entry, index 14, carries the name of type 16, since two numbers are left out
    // of the menu before it.
    EXPECT_TRUE(ShowsText(X0 + 42 + 26, Y0 + 84 + 24 + 140,
                          (std::string("- ") + GetSectorTypeLongName(16)).c_str(),
                          BLACK));
    EXPECT_TRUE(ShowsText(X0 + 42 + 26, Y0 + 84 + 24 + 150,
                          "- (Enter a decimal value)", BLACK));
    ForgetSelection(&sel);
}

/* ---------------- nothing to edit ---------------- */

TEST_F(FieldEditorTest, OtherKindsAndEmptySelectionsShowNothing)
{
    // Object 0 exists as a SideDef and as a Thing, so the refusal of KIND_SIDEDEF is due to the
    // kind and not to a missing object. SideDefs are edited by way of their LineDef.
    AddSector();
    AddSideDef(0);
    AddThing(0, 0);
    SelectionList one = List({0});
    const struct {
        int16_t kind;
        SelectionList list;
    } cases[] = {{KIND_SIDEDEF, one}, {KIND_SEG, one}, {KIND_THING, nullptr},
                 {KIND_SECTOR, nullptr}};
    for (const auto &c : cases) {
        // The script is empty: a dialog that opened would ask for a key that is not there, and Run
        // would report it.
        Run(c.kind, c.list, "");
        // The corners are inclusive, so this counts the whole screen, and a single drawn pixel
        // would make the number fall short.
        EXPECT_EQ(screencheck::Count(0, 0, 639, 479, BLACK), 640 * 480)
            << "kind " << c.kind;
    }
    EXPECT_EQ(MadeChanges, 0);
    ForgetSelection(&one);
}

/* ---------------- type menus ---------------- */

TEST_F(FieldEditorTest, TypeMenusTakeAtMostThirtyTypes)
{
    // The 35 types, 100 to 134, are more than the menus take. The first 30 remain, so the last
    // entry is 129, reached by End, by Up from the first entry, or by key U (index 29).
    std::vector<int16_t> types;
    for (int i = 0; i < 35; i++)
        types.push_back((int16_t)(100 + i));
    // The menus get a bare pointer without a length, so the list must end with a negative number.
    types.push_back(-1);

    const struct {
        const char *script;
        int thing, linedef;
    } cases[] = {
        {"key End\nkey Enter", 129, 129},
        {"key Up\nkey Enter", 129, 129},
        {"type T", 128, 128},
        {"type U", 129, 129},
        {"type V\nkey Enter", 100, 100},        /* no 31st entry */
        {"key Esc", -1, -1},
    };
    for (const auto &c : cases) {
        // The menus are called directly and not through Run, so the script has to be set and
        // checked here. It is set again before the second menu, because the first one has used it
        // up.
        ScriptUpTo(c.script);
        EXPECT_EQ(DisplayThingsMenu(-1, -1, "Things", types.data()), c.thing)
            << c.script;
        EXPECT_TRUE(ScriptUsedUp());
        ScriptUpTo(c.script);
        EXPECT_EQ(DisplayLineDefTypeMenu(-1, -1, nullptr, types.data()),
                  c.linedef)
            << c.script;
        EXPECT_TRUE(ScriptUsedUp());
    }
    // -5 ends the list just as -1 does, so End lands on 2 and the 3 behind it is not offered.
    const int16_t stop[] = {1, 2, -5, 3, -1};
    ScriptUpTo("key End\nkey Enter");
    EXPECT_EQ(DisplayThingsMenu(-1, -1, "Things", stop), 2);
    EXPECT_TRUE(ScriptUsedUp());
}

TEST_F(FieldEditorTest, ThingsMenuShowsEveryUnknownNameOfItsOwn)
{
    // Twelve types without a known name must each show their own number. If the names shared one
    // buffer, all lines would read the same, for example "<UNKNOWN 0111>" for the last one.
    std::vector<int16_t> types;
    for (int i = 0; i < 12; i++)
        types.push_back((int16_t)(100 + i));
    types.push_back(-1);
    screencheck::OpenScreen();
    ScriptUpTo("key Esc");
    EXPECT_EQ(DisplayThingsMenu(0, 0, "Pick", types.data()), -1);
    EXPECT_TRUE(ScriptUsedUp());
    for (int i = 0; i < 12; i++) {
        char text[40];
        // %04d fills up with zeros, so type 100 reads "<UNKNOWN 0100>"; with the dash that is 16
        // characters, well within the buffer.
        snprintf(text, sizeof text, "- <UNKNOWN %04d>", 100 + i);
        // The menu was opened at (0, 0) and not at the editor's anchor, so the offsets 26 and 24 +
        // 10 * i are screen positions as they stand.
        EXPECT_TRUE(ShowsText(26, 24 + 10 * i, text, BLACK));
    }
}

} // namespace
