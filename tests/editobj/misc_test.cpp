/*
 * misc_test.cpp -- the statistics box, the predefined shapes, the misc.
 * operations menu of each edit mode and the preferences, driven by
 * scripted keys on the headless screen.
 */
#include "dialogs.h"

#include <cmath>
#include <set>
#include <utility>

using screencheck::IsRaised;
using screencheck::Script;
using screencheck::ShowsText;

namespace {

using MiscTest = ScreenLevelTest;

/* Where a numbered menu of these lines, centred, puts its box and text. */
struct MenuPlace {
    // The top left corner, and the distances from it to the opposite corner: the checks add width
    // to x and height to y.
    int x, y, width, height;
};

// Works out a menu's box from its text alone. For "Insert a pre-defined object (outside)" over two
// lines, the title's 37 characters beat 17 + 2, so maxlen is 35, the box is 333 by 48 and its
// corner is (153, 215). A null title gives the untitled form, of which the callers use only the
// size.
MenuPlace CentredMenu(const char *title, const std::vector<std::string> &lines)
{
    int maxlen = 1;
    for (const auto &l : lines)
        maxlen = std::max(maxlen, (int)l.size());
    // The title starts at x + 10 but the lines at x + 26, two characters further in, so a title
    // widens the box only when it is more than two characters longer than the longest line.
    if (title)
        maxlen = std::max(maxlen + 2, (int)strlen(title)) - 2;
    // A title adds 16 pixels to the height, the same 16 by which ExpectMenu moves the lines down.
    // The two must change together.
    int w = 8 * maxlen + 53, h = 10 * (int)lines.size() + (title ? 28 : 12);
    return MenuPlace{(639 - w) / 2, (479 - h) / 2, w, h};
}

/* Checks a numbered menu's title and lines at (m.x, m.y). */
void ExpectMenu(const MenuPlace &m, const char *title,
                const std::vector<std::string> &lines)
{
    EXPECT_TRUE(IsRaised(m.x, m.y, m.x + m.width, m.y + m.height));
    if (title) {
        EXPECT_TRUE(ShowsText(m.x + 10, m.y + 8, title, YELLOW));
    }
    int itemy = title ? m.y + 16 : m.y;
    // The lines are 10 pixels apart, the first at m.y + 24 under a title and at m.y + 8 without
    // one. The text checked starts at the dash; what stands to the left of it is not checked.
    for (size_t i = 0; i < lines.size(); i++)
        EXPECT_TRUE(ShowsText(m.x + 26, itemy + 8 + 10 * (int)i,
                              ("- " + lines[i]).c_str(), BLACK))
            << lines[i];
}

// Lets one EXPECT_EQ compare both coordinates and print both when they differ.
std::pair<int, int> Pt(int x, int y)
{
    return {x, y};
}

/* ---------------- statistics ---------------- */

TEST_F(MiscTest, StatisticsShowsCountsToTheNearestKilobyteGreyWhenSwapped)
{
    // The counts are chosen to show the rounding: 30 bytes of Things give 0 K, 540 of SideDefs 1 K
    // and 1560 of Sectors 2 K, where cutting off would give 0 and 1 for the last two.
    for (int i = 0; i < 3; i++)
        AddThing(0, 0);
    for (int i = 0; i < 18; i++)
        AddSideDef(0);
    for (int i = 0; i < 60; i++)
        AddSector();
    ObjectsNeeded(KIND_LINEDEF, 0);
    // The array is made by hand, so NumLineDefs has to be set to the number allocated. At 14 bytes
    // each, 1000 LineDefs take 14000 bytes, or 13.67 K, shown as 14.
    LineDefs = (LineDef *)GetFarMemory(1000 * sizeof(LineDef));
    memset(LineDefs, 0, 1000 * sizeof(LineDef));
    NumLineDefs = 1000;
    /* Only Things and LineDefs stay in memory; no Vertex was ever made. */
    ObjectsNeeded(KIND_THING, KIND_LINEDEF, 0);
    FreeSomeMemory();
    // Without these two the grey lines below would prove nothing, so the test stops here if the
    // arrays are still in memory.
    ASSERT_EQ(SideDefs, nullptr);
    ASSERT_EQ(Sectors, nullptr);

    // The key has to be queued before the call, as Statistics waits for one before it returns.
    ScriptUpTo("key x");
    Statistics(-1, -1);
    int x = (639 - 270) / 2, y = (479 - 100) / 2;
    EXPECT_TRUE(IsRaised(x, y, x + 270, y + 100));
    EXPECT_TRUE(ShowsText(x + 10, y + 5, "Statistics", WHITE));
    // The colour follows whether the array is in memory, not the size: Things are black at 0 K,
    // while Vertices are grey because they have no array.
    const struct {
        const char *text;
        int colour;
    } lines[] = {
        {"Number of Things:      3 (0 K)", BLACK},
        {"Number of Vertices:    0 (0 K)", DARKGRAY},
        {"Number of LineDefs: 1000 (14 K)", BLACK},
        {"Number of SideDefs:   18 (1 K)", DARKGRAY},  /* 540 bytes */
        {"Number of Sectors:    60 (2 K)", DARKGRAY},  /* 1560 bytes */
    };
    for (int i = 0; i < 5; i++)
        EXPECT_TRUE(ShowsText(x + 10, y + 25 + 10 * i, lines[i].text,
                              lines[i].colour));
    EXPECT_TRUE(ShowsText(x + 10, y + 85, "Press any key to continue...",
                          YELLOW));
    EXPECT_TRUE(ScriptUsedUp());
    // Brings the swapped arrays back; the number of SideDefs must have survived the trip.
    ObjectsNeeded(KIND_THING, KIND_LINEDEF, KIND_SIDEDEF, KIND_SECTOR, 0);
    EXPECT_EQ(NumSideDefs, 18);
}

/* ---------------- standard objects ---------------- */

struct ShapeCase {
    // Inside, the shape is a pillar whose sides face Sector 0; outside, it becomes a Sector of its
    // own.
    bool inside;                /* drawn in a room (Sector 0) */
    // Must begin with "key " and the menu digit, because the test reads script[4] to tell a
    // rectangle from a polygon.
    const char *script;         /* menu choice and sizes */
    int16_t x, y;               /* centre */
    // The number expected after the limits are applied, which may differ from the one typed: 2
    // typed gives 3.
    int sides;                  /* LineDefs (and Vertices) added */
    std::vector<std::pair<int, int>> corners;   /* the new Vertices, or {} */
};

TEST_F(MiscTest, ShapesAddTheirObjectsInOrderFacingTheRightSector)
{
    // Enter alone takes the size offered: 256 by 128 for a rectangle, 8 sides and radius 128 for a
    // polygon. Polygon corners are rounded down to multiples of 8, also below zero: at 45 degrees
    // 90.5 becomes 88 and -90.5 becomes -96. The sine of the quarter turn falls just short of 1,
    // so 128 becomes 120.
    const ShapeCase cases[] = {
        {false, "key 1\ntype 7\nkey Enter\ntype 3\nkey Enter", 100, 100, 4,
         {{96, 96}, {104, 96}, {104, 104}, {96, 104}}},
        {false, "key 1\ntype 255\nkey Enter\nkey Enter", 0, 0, 4,
         {{-128, -64}, {128, -64}, {128, 64}, {-128, 64}}},
        {true, "key 1\nkey Enter\nkey Enter", 0, 0, 4,
         {{-128, -64}, {128, -64}, {128, 64}, {-128, 64}}},
        {false, "key 2\nkey Enter\nkey Enter", 0, 0, 8,
         {{128, 0}, {88, 88}, {0, 120}, {-96, 88}, {-128, 0}, {-96, -96},
          {0, -128}, {88, -96}}},
        /* The two full turns: cos(3 * 6.28 / 4) leaves x at -8, and
           sin(6.2832 / 4) just under 1 takes y down to 1992. */
        {true, "key 2\ntype 4\nkey Enter\ntype 2000\nkey Enter", 0, 0, 4,
         {{2000, 0}, {0, 1992}, {-2000, 0}, {-8, -2000}}},
        /* 2 sides and radius 3 become 3 and 8. */
        {false, "key 2\ntype 2\nkey Enter\ntype 3\nkey Enter", 0, 0, 3,
         {{8, 0}, {-8, 0}, {-8, -8}}},
        {true, "key 2\ntype 32\nkey Enter\nkey Enter", 40, -40, 32, {}},
    };
    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(c.script);
        ClearLevel();
        if (c.inside) {
            AddSector();
            // Large enough to hold the polygon of radius 2000 with room to spare.
            AddSquare(-4000, -4000, 8000, 0);
        }
        // The room has already added objects of its own in the inside cases, so the new ones are
        // counted and indexed from these numbers.
        int16_t v0 = NumVertexes, l0 = NumLineDefs, sd0 = NumSideDefs,
                s0 = NumSectors;
        ScriptUpTo(c.script);
        InsertStandardObject(-1, -1, c.x, c.y);
        // Shows that the dialogs asked for as many answers as the script holds, and left none
        // over.
        EXPECT_TRUE(ScriptUsedUp());

        // An array may have been swapped out during the call, so the kinds read below are brought
        // back before their pointers are used.
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX, 0);
        EXPECT_EQ(NumSectors - s0, c.inside ? 0 : 1);
        // These stop the test, as the loops below index the arrays by c.sides.
        ASSERT_EQ(NumVertexes - v0, c.sides);
        ASSERT_EQ(NumLineDefs - l0, c.sides);
        ASSERT_EQ(NumSideDefs - sd0, c.sides);
        for (size_t k = 0; k < c.corners.size(); k++) {
            EXPECT_EQ(Vertexes[v0 + k].x, c.corners[k].first) << k;
            EXPECT_EQ(Vertexes[v0 + k].y, c.corners[k].second) << k;
        }
        int16_t sector = c.inside ? 0 : (int16_t)(NumSectors - 1);
        // The mean of the corners is used and not (c.x, c.y), which rounding can leave on an edge:
        // in the triangle (8, 0), (-8, 0), (-8, -8) the centre (0, 0) lies on the first side and
        // the cross product there would be 0.
        double cx = 0, cy = 0;          /* inside the shape */
        for (int k = 0; k < c.sides; k++) {
            cx += Vertexes[v0 + k].x / (double)c.sides;
            cy += Vertexes[v0 + k].y / (double)c.sides;
        }
        for (int k = 0; k < c.sides; k++) {
            const LineDef &ld = LineDefs[l0 + k];
            EXPECT_EQ(ld.first_sidedef, sd0 + k);
            EXPECT_EQ(ld.second_sidedef, -1);
            // Flag 1 is DOOM's impassable bit, which suits a wall with nothing behind it.
            EXPECT_EQ(ld.flags, 1);
            EXPECT_EQ(SideDefs[sd0 + k].sector, sector);
            EXPECT_EQ(Tex(SideDefs[sd0 + k].normal_texture), DefaultWallTexture);
            /* The first side lies to the right: towards the inside for a
               new Sector, away from it for a pillar. */
            const Vertex &a = Vertexes[ld.start_vertex];
            const Vertex &b = Vertexes[ld.end_vertex];
            // Negative when the middle lies to the right of the line from a to b. For the default
            // new rectangle, P3->P2 runs from (-128, 64) to (128, 64), so the product is 256 * -64
            // = -16384 and the middle is on the right.
            double cross = (double)(b.x - a.x) * (cy - a.y) -
                           (double)(b.y - a.y) * (cx - a.x);
            EXPECT_EQ(cross < 0, !c.inside) << "LineDef " << k;
            /* The LineDefs run round the ring of new Vertices; a new
               rectangle's from P3 on: P3->P2, P2->P1, P1->P0, P0->P3. */
            int16_t p = (int16_t)(v0 + k), q = (int16_t)(v0 + (k + 1) % c.sides);
            bool rectangle = c.script[4] == '1';
            // The polygon's corners run counter-clockwise, so p to q has the inside on its left,
            // as a pillar needs. A new polygon's LineDefs take the same pairs reversed, starting
            // with P1->P0.
            std::pair<int16_t, int16_t> want =
                c.inside    ? std::make_pair(p, q)
                : rectangle ? std::make_pair((int16_t)(v0 + 3 - k),
                                             (int16_t)(v0 + (6 - k) % 4))
                            : std::make_pair(q, p);
            EXPECT_EQ(std::make_pair(ld.start_vertex, ld.end_vertex), want);
        }
        EXPECT_TRUE(MadeChanges);
        EXPECT_TRUE(MadeMapChanges);
        EXPECT_EQ(CheckReferences(), "");
        /* Closed, whichever way it was drawn. */
        EXPECT_EQ(LogOf([] { CheckSectors(); }), "\nVerifying Sectors...\n");
    }
}

TEST_F(MiscTest, ShapeMenuDependsOnTheSectorUnderThePointer)
{
    // The object point passed below is (0, 0). It lies in no Sector of the empty level and in
    // Sector 0 once the square from -512 to 512 is there, and that decides the title and the two
    // stairs lines.
    struct {
        bool inside;
        const char *title;
        std::vector<std::string> lines;
    } cases[] = {
        {false, "Insert a pre-defined object (outside)",
         {"Rectangle", "Polygon (N sides)"}},
        {true, "Insert a pre-defined object (inside a Sector)",
         {"Rectangle", "Polygon (N sides)", "Stairs", "Hidden stairs"}},
    };
    for (const auto &c : cases) {
        ClearLevel();
        if (c.inside) {
            AddSector();
            AddSquare(-512, -512, 1024, 0);
        }
        LevelSnapshot before = Snapshot();
        // Wipes the last menu, whose text could otherwise satisfy the checks for this one.
        ClearScreen();
        Script("key Esc");
        // -1, -1 asks for a centred menu with its title; other coordinates are used as the corner
        // and drop the title.
        InsertStandardObject(-1, -1, 0, 0);
        ExpectMenu(CentredMenu(c.title, c.lines), c.title, c.lines);
        EXPECT_TRUE(Snapshot() == before);

        /* From the pull-down menu: at its place, untitled. */
        ClearScreen();
        Script("key Esc");
        InsertStandardObject(20, 30, 0, 0);
        MenuPlace m = CentredMenu(nullptr, c.lines);
        ExpectMenu(MenuPlace{20, 30, m.width, m.height}, nullptr, c.lines);
    }
}

TEST_F(MiscTest, CancelledShapeAndStairsChangeNothing)
{
    AddSector();
    AddSquare(-512, -512, 1024, 0);
    LevelSnapshot before = Snapshot();
    // The Esc comes at different depths: at the rectangle's first size, at the polygon's radius
    // after its sides were accepted, at the first question for stairs, and at the third for hidden
    // stairs. Nothing may be built until the last answer is in.
    for (const char *script :
         {"key 1\nkey Esc", "key 2\ntype 5\nkey Esc", "key 3\nkey Esc",
          "key 4\nkey Enter\nkey Enter\nkey Esc"}) {
        ClearScreen();
        ScriptUpTo(script);
        InsertStandardObject(-1, -1, 0, 0);
        EXPECT_TRUE(ScriptUsedUp()) << script;
        EXPECT_TRUE(Snapshot() == before) << script;
        EXPECT_FALSE(MadeChanges) << script;
    }
}

/* ---------------- misc. operations ---------------- */

TEST_F(MiscTest, MiscMenuOffersTheLinesOfTheMode)
{
    // The tests below choose by a line's position here, so a line put in or moved changes their
    // keys. Key 4, for one, splits LineDefs and a Sector, merges Vertices or makes a lift,
    // depending on the mode.
    struct {
        int16_t mode;
        std::vector<std::string> lines;
    } cases[] = {
        {KIND_THING, {"Find first free tag number", "Rotate and scale Things"}},
        {KIND_VERTEX,
         {"Find first free tag number", "Rotate and scale Vertices",
          "Delete Vertex and join LineDefs", "Merge several Vertices into one",
          "Add a LineDef and split Sector"}},
        {KIND_LINEDEF,
         {"Find first free tag number", "Rotate and scale LineDefs & SideDefs",
          "Split LineDef (add new Vertex)", "Split LineDefs and Sector",
          "Flip LineDef", "Swap SideDefs", "Align textures (Y offset)"}},
        {KIND_SECTOR,
         {"Find first free tag number", "Rotate and scale Sectors",
          "Make door from Sector", "Make lift from Sector"}},
    };
    for (const auto &c : cases) {
        // The menu opens with nothing selected; the selection is checked only after a line is
        // chosen.
        SelectionList list = nullptr;
        ClearScreen();
        Script("key Esc");
        MiscOperations(-1, -1, c.mode, &list);
        ExpectMenu(CentredMenu("Misc. Operations", c.lines), "Misc. Operations",
                   c.lines);
        ClearScreen();
        Script("key Esc");
        MiscOperations(5, 40, c.mode, &list);
        MenuPlace m = CentredMenu(nullptr, c.lines);
        ExpectMenu(MenuPlace{5, 40, m.width, m.height}, nullptr, c.lines);
    }
}

/* Two rooms (Sectors 0 and 1, tags 1 and 2) and two Things. */
void TwoRooms()
{
    // Tags 1 and 2 are taken, which makes 3 the first free one in the test below.
    AddSector(0, 128, 1);
    AddSector(0, 128, 2);
    AddSquare(0, 0, 256, 0);
    AddSquare(512, 0, 256, 1);
    // The Things are 100 apart, so they turn about (50, 0).
    AddThing(0, 0);
    AddThing(100, 0);
}

TEST_F(MiscTest, MiscOperationsRefuseTheWrongSelection)
{
    // The first row is no refusal: the free tag needs no selection. An empty selection is answered
    // with "at least one" before the exact number matters, as the Sector rows for key 3 show: none
    // gives one notice, two give the other.
    struct {
        int16_t mode;
        std::vector<int> selected;
        const char *key;
        const char *notice;
    } cases[] = {
        {KIND_THING, {}, "1", "First free tag number: 3"},
        {KIND_THING, {1}, "2", "You must select more than one Thing"},
        {KIND_VERTEX, {4}, "2", "You must select more than one Vertex"},
        {KIND_THING, {}, "2", "You must select at least one Thing"},
        {KIND_LINEDEF, {}, "7", "You must select at least one LineDef"},
        {KIND_SECTOR, {}, "3", "You must select at least one Sector"},
        {KIND_VERTEX, {}, "3", "You must select at least one Vertex"},
        {KIND_VERTEX, {0, 1, 2}, "5", "You must select exactly two Vertices"},
        {KIND_VERTEX, {0}, "5", "You must select exactly two Vertices"},
        {KIND_LINEDEF, {0}, "4", "You must select exactly two LineDefs"},
        {KIND_LINEDEF, {0, 1, 2}, "4", "You must select exactly two LineDefs"},
        {KIND_SECTOR, {0, 1}, "3", "You must select exactly one Sector"},
        {KIND_SECTOR, {1, 0}, "4", "You must select exactly one Sector"},
    };
    TwoRooms();
    LevelSnapshot before = Snapshot();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.notice);
        SelectionList list = nullptr;
        for (int n : c.selected)
            SelectObject(&list, (int16_t)n);
        // The first key picks the menu line and the second dismisses the notice.
        ExpectBox(false, c.notice, nullptr,
                  std::string("key ") + c.key + "\nkey x",
                  [&] { MiscOperations(-1, -1, c.mode, &list); });
        // A refusal leaves the caller's selection as it was, so the list still has to be freed
        // here.
        EXPECT_EQ(Items(list).size(), c.selected.size());
        ForgetSelection(&list);
        EXPECT_TRUE(Snapshot() == before);
    }
}

TEST_F(MiscTest, RotateTakesDegreesWithTheSixFigureFactor)
{
    // 90 times 0.0174533 is 1.570797, against 1.5707963 for half of pi. The results of a rotation
    // depend on this factor, so the next line rules out the exact one.
    EXPECT_DOUBLE_EQ(DegreesToRadians(90), 1.570797);
    EXPECT_NE(DegreesToRadians(90), M_PI / 2);
    EXPECT_DOUBLE_EQ(DegreesToRadians(360), 6.283188);
    EXPECT_EQ(DegreesToRadians(0), 0.0);
}

TEST_F(MiscTest, RotateAndScaleTurnsCounterClockwiseAboutTheCentre)
{
    TwoRooms();
    /* Two Things about (50, 0): a quarter turn, the size kept. */
    SelectionList things = List({0, 1});
    // The last Enter accepts the scale offered, which keeps the size.
    Script("key 2\ntype 90\nkey Enter\nkey Enter");
    MiscOperations(-1, -1, KIND_THING, &things);
    ObjectsNeeded(KIND_THING, 0);
    /* The turned offsets are rounded half up: -50 becomes -49.5, then -49. */
    EXPECT_EQ(Pt(Things[0].x, Things[0].y), Pt(50, -49));
    EXPECT_EQ(Pt(Things[1].x, Things[1].y),
              Pt(50, 50));
    ForgetSelection(&things);

    /* One Sector is enough: room 0 about (128, 128), twice the size. */
    SelectionList sectors = List({0});
    ScriptUpTo("key 2\ntype 90\nkey Enter\ntype 200\nkey Enter");
    MiscOperations(-1, -1, KIND_SECTOR, &sectors);
    EXPECT_TRUE(ScriptUsedUp());
    ObjectsNeeded(KIND_VERTEX, 0);
    // A set, because the corners are compared without regard to which Vertex went where. The
    // square's half side grows from 128 to 256 about (128, 128), giving -128 and 384.
    std::set<std::pair<int, int>> corners, want{
        {-128, -128}, {384, -128}, {384, 384}, {-128, 384}};
    for (int v = 0; v < 4; v++)
        corners.insert({Vertexes[v].x, Vertexes[v].y});
    EXPECT_EQ(corners, want);
    /* Vertex 0 was the south-west corner; a quarter turn takes it
       south-east. */
    EXPECT_EQ(Pt(Vertexes[0].x, Vertexes[0].y),
              Pt(384, -128));
    EXPECT_EQ(Vertexes[4].x, 512);      /* the other room stays */
    ForgetSelection(&sectors);
}

TEST_F(MiscTest, FlipAndSwapSideDefs)
{
    struct {
        const char *script;
        int16_t expert;
        // Flipping trades the SideDefs and also the ends of the LineDef, so both Sectors stay on
        // their own sides. Swapping trades only the SideDefs.
        bool swapped, vertices;
        bool keyleft;           /* the answer was never asked for */
    } cases[] = {
        {"key 5", 0, true, true, false},
        {"key 6\nkey y", 0, true, false, false},
        {"key 6\nkey n", 0, false, false, false},
        {"key 6\nkey y", 1, true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        ClearLevel();
        AddSector();
        AddSector();
        AddVertex(0, 0);
        AddVertex(0, 64);
        AddTwoSided(0, 1, 0, 1);
        Expert = c.expert;
        SelectionList list = List({0});
        ScriptUpTo(c.script);
        MiscOperations(-1, -1, KIND_LINEDEF, &list);
        // With Expert set no question is asked, so the y is still waiting. Reading it here proves
        // that and lets ScriptUsedUp hold.
        if (c.keyleft) {
            EXPECT_EQ(KEY_ASCII(SysKeyRead()), 'y');
        }
        EXPECT_TRUE(ScriptUsedUp());
        ObjectsNeeded(KIND_LINEDEF, 0);
        EXPECT_EQ(LineDefs[0].first_sidedef, c.swapped ? 1 : 0);
        EXPECT_EQ(LineDefs[0].second_sidedef, c.swapped ? 0 : 1);
        EXPECT_EQ(LineDefs[0].start_vertex, c.vertices ? 1 : 0);
        EXPECT_EQ(Items(list), std::vector<int>{0});
        ForgetSelection(&list);
    }
    // The last case left Expert at 1, which would suppress the question checked next and carry
    // over into later tests.
    Expert = 0;
    SelectionList list = List({0});
    ExpectBox(true, "Warning: the Sector references are also swapped",
              "You may get strange results if you don't know what you are "
              "doing...",
              "key 6\nkey n", [&] { MiscOperations(-1, -1, KIND_LINEDEF, &list); });
    ForgetSelection(&list);
}

TEST_F(MiscTest, AlignTexturesStartsFromTheFirstSelectedLineDef)
{
    AddSector(0, 128);
    AddSector(0, 200);
    AddSquare(0, 0, 256, 0);            /* LineDefs 0-3 */
    AddSquare(512, 0, 256, 1);          /* LineDefs 4-7 */
    // The first selected LineDef gets offset 0; the other gets the first one's ceiling minus its
    // own, modulo 128. From 128 to 200 that is -72, as % keeps the sign, and the other way round
    // 72.
    struct {
        std::vector<int> selected;
        int16_t off0, off4;
    } cases[] = {
        {{0, 4}, 0, (128 - 200) % 128},
        {{4, 0}, (200 - 128) % 128, 0},
    };
    for (const auto &c : cases) {
        ObjectsNeeded(KIND_SIDEDEF, 0);
        // Starts both away from the expected values, so an offset that was never written cannot
        // pass.
        SideDefs[0].y_offset = SideDefs[4].y_offset = 5;
        SelectionList list = nullptr;
        // SelectObject puts the new object at the front of the list, so adding from the back
        // leaves c.selected in its own order, which decides the LineDef to align to.
        for (auto it = c.selected.rbegin(); it != c.selected.rend(); ++it)
            SelectObject(&list, (int16_t)*it);
        Script("key 7");
        MiscOperations(-1, -1, KIND_LINEDEF, &list);
        ObjectsNeeded(KIND_SIDEDEF, 0);
        EXPECT_EQ(SideDefs[0].y_offset, c.off0);
        EXPECT_EQ(SideDefs[4].y_offset, c.off4);
        EXPECT_EQ(Items(list), c.selected);       /* left as it was */
        ForgetSelection(&list);
    }
}

TEST_F(MiscTest, VertexAndSectorOperationsEmptyOrKeepTheSelection)
{
    /* Room 0 inside room 1, whose floor is higher: a lift can be made. */
    AddSector(0, 128);
    AddSector(64, 128);
    int16_t v = AddVertex(0, 0);
    AddVertex(0, 256);
    AddVertex(256, 256);
    AddVertex(256, 0);
    // The four Vertices run clockwise, so the first side, on the right, faces the inner Sector 0
    // and the second the surrounding Sector 1. The remainder closes the ring from the last Vertex
    // to the first.
    for (int i = 0; i < 4; i++)
        AddTwoSided(v + i, v + (i + 1) % 4, 0, 1);
    AddSquare(-256, -256, 768, 1);
    LevelSnapshot before = Snapshot();
    SelectionList list = List({0});
    ScriptUpTo("key 4");
    MiscOperations(-1, -1, KIND_SECTOR, &list);
    EXPECT_TRUE(ScriptUsedUp());
    EXPECT_FALSE(Snapshot() == before) << "no lift was made";
    // Making a lift keeps the Sector selected, so the list is still the caller's to free.
    EXPECT_EQ(Items(list), std::vector<int>{0});
    ForgetSelection(&list);

    /* Merging Vertices 0 and 1 into 0 uses the selection up. */
    list = List({0, 1});
    Script("key 4");
    MiscOperations(-1, -1, KIND_VERTEX, &list);
    // The list is already empty here, so there is no ForgetSelection after it.
    EXPECT_EQ(list, nullptr);
    // LineDef 0 joined just these two Vertices, so the merge must leave no reference to a Vertex
    // that is gone.
    EXPECT_EQ(CheckReferences(), "");
}

/* ---------------- preferences ---------------- */

class PreferencesTest : public MiscTest
{
  protected:
    // Eight characters of a texture name and the closing zero.
    char wall[9], floor[9], ceiling[9];
    int16_t floorh = 0, ceilh = 0;
    void SetUp() override
    {
        // The defaults are globals that the dialogs change, so they are saved for each test and
        // put back in TearDown before the base class cleans up.
        MiscTest::SetUp();
        memcpy(wall, DefaultWallTexture, 9);
        memcpy(floor, DefaultFloorTexture, 9);
        memcpy(ceiling, DefaultCeilingTexture, 9);
        floorh = DefaultFloorHeight;
        ceilh = DefaultCeilingHeight;
    }
    void TearDown() override
    {
        memcpy(DefaultWallTexture, wall, 9);
        memcpy(DefaultFloorTexture, floor, 9);
        memcpy(DefaultCeilingTexture, ceiling, 9);
        DefaultFloorHeight = floorh;
        DefaultCeilingHeight = ceilh;
        MiscTest::TearDown();
    }
};

TEST_F(PreferencesTest, FiveLinesWithTheCurrentSettings)
{
    snprintf(DefaultWallTexture, 9, "BIGDOOR1");
    snprintf(DefaultFloorTexture, 9, "FLAT1");
    snprintf(DefaultCeilingTexture, 9, "F_SKY1");
    DefaultFloorHeight = -16;
    DefaultCeilingHeight = 200;
    Script("key Esc");
    Preferences(-1, -1);
    std::vector<std::string> lines{
        "Change default wall texture    (Current: BIGDOOR1)",
        "Change default floor texture   (Current: FLAT1)",
        "Change default ceiling texture (Current: F_SKY1)",
        "Change default floor height    (Current: -16)",
        "Change default ceiling height  (Current: 200)"};
    MenuPlace m = CentredMenu("Preferences", lines);
    // The corner is that of a 419 by 78 box, (110, 200), whatever the text. Only the width follows
    // the lines: with BIGDOOR1 the longest has 50 characters, so the box is 8 * 50 + 53 = 453 wide
    // and sits right of the middle.
    ExpectMenu(MenuPlace{(639 - 419) / 2, (479 - 78) / 2, m.width, m.height},
               "Preferences", lines);
}

TEST_F(PreferencesTest, HeightsTakeOnlyValuesInRange)
{
    // Both ends of the range, -512 and 511, are accepted. A value beyond them leaves the box open,
    // which is why those scripts need an Esc; were -600 taken, the Esc would be left over and
    // ScriptUsedUp would fail. A number typed but not entered is dropped.
    struct {
        const char *script;
        int16_t floor, ceiling;
    } cases[] = {
        {"key 4\ntype 64\nkey Enter", 64, 400},
        {"key 5\ntype -512\nkey Enter", 0, -512},
        {"key 5\ntype 511\nkey Enter", 0, 511},
        {"key 5\ntype -600\nkey Enter\nkey Esc", 0, 400},
        {"key 5\ntype 512\nkey Enter\nkey Esc", 0, 400},
        {"key 4\ntype 8\nkey Esc", 0, 400},
        {"key Esc", 0, 400},
    };
    for (const auto &c : cases) {
        // Set afresh for each case, so that an accepted value does not carry over to the next.
        DefaultFloorHeight = 0;
        DefaultCeilingHeight = 400;
        ClearScreen();
        ScriptUpTo(c.script);
        Preferences(-1, -1);
        EXPECT_TRUE(ScriptUsedUp()) << c.script;
        EXPECT_EQ(DefaultFloorHeight, c.floor) << c.script;
        EXPECT_EQ(DefaultCeilingHeight, c.ceiling) << c.script;
        // The defaults are not part of the level, so changing them must not mark it as changed.
        EXPECT_FALSE(MadeChanges) << c.script;
    }
    /* The number box opens below the line it changes. */
    const int len = (int)strlen("Enter a decimal number between -512 and 511:");
    for (int line : {4, 5}) {
        ClearScreen();
        Script(std::string("key ") + (char)('0' + line) + "\nkey Esc");
        Preferences(-1, -1);
        int x = 110 + 42, y = 200 + 64 + 10 * (line - 4);
        EXPECT_TRUE(IsRaised(x, y, x + 25 + 8 * len, y + 55)) << line;
    }
}

} // namespace
