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

class FieldEditorTest : public ObjectsTest
{
  protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        screencheck::OpenScreen();
    }
    void TearDown() override
    {
        SysEventsFromText(nullptr);
        ObjectsTest::TearDown();
    }

    /* Runs the dialog on the list with the script, which it must use up;
       the list is not changed.  Returns the beeps heard. */
    int Run(int16_t kind, SelectionList list, const std::string &script)
    {
        std::vector<int> before = Items(list);
        screencheck::OpenScreen();
        ScriptUpTo(script);
        EditObjectsInfo(X0, Y0, kind, list);
        EXPECT_TRUE(ScriptUsedUp()) << "keys left or missing: " << script;
        EXPECT_EQ(Items(list), before) << "the selection changed";
        return BeepsHeard();
    }
};

/* Checks the title and one item line of a titled numbered menu whose top
   left corner is at (x, y). */
::testing::AssertionResult MenuAt(int x, int y, const char *title, int line,
                                  const std::string &text, int colour)
{
    if (screencheck::Px(x, y) != WHITE || screencheck::Px(x - 1, y) == WHITE)
        return ::testing::AssertionFailure() << "no menu at " << x << ", " << y;
    auto t = ShowsText(x + 10, y + 8, title, YELLOW);
    if (!t)
        return t;
    return ShowsText(x + 26, y + 24 + 10 * line, ("- " + text).c_str(), colour);
}

/* Checks the prompt of the number box with its top left corner at (x, y). */
::testing::AssertionResult NumberBoxAt(int x, int y, int minv, int maxv)
{
    std::string prompt = "Enter a decimal number between " +
                         std::to_string(minv) + " and " +
                         std::to_string(maxv) + ":";
    auto r = IsRaised(x, y, x + 25 + 8 * (int)prompt.size(), y + 55);
    if (!r)
        return r;
    return ShowsText(x + 10, y + 8, prompt.c_str(), WHITE);
}

/* ---------------- Things ---------------- */

struct ThingMoveCase {
    const char *script;
    std::vector<int> xs, ys;
    int changed, beeps;
};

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
        SelectionList sel = List({0, 1, 2});
        EXPECT_EQ(Run(KIND_THING, sel, c.script), c.beeps) << c.script;
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(Things[i].x, c.xs[i]) << c.script;
            EXPECT_EQ(Things[i].y, c.ys[i]) << c.script;
        }
        EXPECT_EQ(MadeChanges, c.changed) << c.script;
        EXPECT_EQ(MadeMapChanges, 0) << c.script;
        ForgetSelection(&sel);
    }
}

TEST_F(FieldEditorTest, ThingMenuShowsTheCurrentThingAndTheBoxesLieBelowIt)
{
    AddThing(300, 30, 3001);
    AddThing(100, 10, 1);
    Things[1].angle = 45;
    Things[1].flags = 12;
    SelectionList sel = List({1, 0});
    Run(KIND_THING, sel, "type 4\nkey Esc");
    EXPECT_TRUE(MenuAt(X0, Y0, "Edit Thing #1", 0,
                       "Change Type          (Current: Player 1 Start)", BLACK));
    EXPECT_TRUE(ShowsText(X0 + 26, Y0 + 34,
                          "- Change Angle         (Current: NorthEast)", BLACK));
    EXPECT_TRUE(ShowsText(X0 + 26, Y0 + 44,
                          "- Change When Appears  (Current: D45 Deaf )", BLACK));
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
    MapMinX = -32768;
    MapMinY = -32768;
    AddThing(100, 10);
    AddVertex(0, 0);
    LevelSnapshot before = Snapshot();
    SelectionList sel = List({0});
    for (const char *script : {"type 4\nkey Esc", "type 5\nkey Esc"})
        Run(KIND_THING, sel, script);
    for (const char *script : {"type 1\nkey Esc", "type 2\nkey Esc"})
        Run(KIND_VERTEX, sel, script);
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(MadeChanges, 0);
    EXPECT_EQ(MadeMapChanges, 0);
    ForgetSelection(&sel);
}

struct FlagsCase {
    std::vector<int> flags;     /* of the selected Things, the first current */
    const char *script;
    std::vector<int> want;
    int changed, beeps;
};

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
    Run(KIND_THING, sel, "type 3\ntype A\nkey Esc");
    EXPECT_TRUE(MenuAt(X0 + 42, Y0 + 54, "Choose the difficulty level(s)", 0,
                       "D12          (Easy only)", BLACK));
    EXPECT_TRUE(ShowsText(X0 + 42 + 26, Y0 + 54 + 24 + 70,
                          "- Toggle \"Deaf/Ambush\" bit", BLACK));
    EXPECT_TRUE(NumberBoxAt(X0 + 84, Y0 + 158, 1, 31));
    ForgetSelection(&sel);
}

struct TypeCase {
    const char *script;
    int want;                   /* -1: unchanged */
    int beeps = 0;
};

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
        AddThing(0, 0, 3004);
        AddThing(0, 0, 1);
        SelectionList sel = List({0, 1});
        EXPECT_EQ(Run(KIND_THING, sel, c.script), c.beeps) << c.script;
        for (int i = 0; i < 2; i++)
            EXPECT_EQ(Things[i].type, c.want >= 0 ? c.want : i ? 1 : 3004)
                << c.script;
        EXPECT_EQ(MadeChanges, c.want >= 0) << c.script;
        ForgetSelection(&sel);
    }
}

/* DOOM II's types end their classes' menus there; DOOM's menus lack them,
   and its teleport landing is taken without a menu. */
TEST_F(FieldEditorTest, Doom2TypesAreOfferedInDoom2Only)
{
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
    int16_t saved = GameDoom2;
    for (const auto &c : cases) {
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
        Things[0].angle = 17;
        Things[1].angle = 90;
        SelectionList sel = List({0, 1});
        Run(KIND_THING, sel, std::string("type 2\ntype ") + c.key);
        EXPECT_EQ(Things[0].angle, c.angle) << c.key;
        EXPECT_EQ(Things[1].angle, c.angle) << c.key;
        EXPECT_EQ(MadeChanges, 1);
        ForgetSelection(&sel);
    }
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
    std::vector<int> xs, ys;
    int beeps;
};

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
        MapMaxX = c.maxx;
        AddVertex(0, 0);
        AddVertex(64, 0);
        AddVertex(64, 64);
        AddVertex(500, 500);
        SelectionList sel = List({0, 1, 2});
        EXPECT_EQ(Run(KIND_VERTEX, sel, c.script), c.beeps) << c.script;
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(Vertexes[i].x, c.xs[i]) << c.script;
            EXPECT_EQ(Vertexes[i].y, c.ys[i]) << c.script;
        }
        EXPECT_EQ(Vertexes[3].x, 500);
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
    MapMinY = -15000;
    Run(KIND_VERTEX, sel, "type 2\nkey Esc");
    EXPECT_TRUE(MenuAt(X0, Y0, "Edit Vertex #0", 0,
                       "Change X position (Current: 64)", BLACK));
    EXPECT_TRUE(ShowsText(X0 + 26, Y0 + 34, "- Change Y position (Current: -8)",
                          WHITE));
    EXPECT_TRUE(NumberBoxAt(X0 + 42, Y0 + 44, -15000, 10000));
    ForgetSelection(&sel);
}

/* ---------------- nothing to edit ---------------- */

TEST_F(FieldEditorTest, OtherKindsAndEmptySelectionsShowNothing)
{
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
        Run(c.kind, c.list, "");
        EXPECT_EQ(screencheck::Count(0, 0, 639, 479, BLACK), 640 * 480)
            << "kind " << c.kind;
    }
    EXPECT_EQ(MadeChanges, 0);
    ForgetSelection(&one);
}

/* ---------------- type menus ---------------- */

TEST_F(FieldEditorTest, TypeMenusTakeAtMostThirtyTypes)
{
    std::vector<int16_t> types;
    for (int i = 0; i < 35; i++)
        types.push_back((int16_t)(100 + i));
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
    const int16_t stop[] = {1, 2, -5, 3, -1};
    ScriptUpTo("key End\nkey Enter");
    EXPECT_EQ(DisplayThingsMenu(-1, -1, "Things", stop), 2);
    EXPECT_TRUE(ScriptUsedUp());
}

TEST_F(FieldEditorTest, ThingsMenuShowsEveryUnknownNameOfItsOwn)
{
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
        snprintf(text, sizeof text, "- <UNKNOWN %04d>", 100 + i);
        EXPECT_TRUE(ShowsText(26, 24 + 10 * i, text, BLACK));
    }
}

} // namespace
