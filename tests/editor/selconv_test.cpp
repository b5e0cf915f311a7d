/*
 * selconv_test.cpp -- the selection carried over between edit modes,
 * LineDefs joining marked Vertices, and a Sector built from marked
 * LineDefs, on small hand-built levels.
 */
#include "mapscreen.h"
#include "platform/platform_testing.h"

namespace {

using SelConv = MapScreenTest;

/*
 * Sector 0 the square (0, 0)-(64, 64), Sector 1 the square east of it,
 * sharing LineDef 2; Sector 2 a square apart (LineDefs 7-10).
 *
 *   1 --1--> 2 --4--> 4
 *   ^        |        |
 *   0   s0   2   s1   5
 *   |        v        v
 *   0 <--3-- 3 <--6-- 5
 */
void BuildTwoRoomsAndOne()
{
    // The numbers follow from the order of building: the two rooms take LineDefs 0-6, so the
    // square apart starts at 7.
    int16_t s0 = AddSector(), s1 = AddSector(), s2 = AddSector();
    AddTwoRooms(s0, s1);
    AddSquare(300, 0, 64, s2);
}

// Results go to the front of the new list as they are found, so an ascending scan comes out
// descending: Sector 0 gives 3, 2, 1, 0. LineDefs 2 and 3 run 2->3 and 3->0; their ends are met as
// 2, 3, 3, 0, the repeated 3 is dropped, and the list reads 0, 3, 2.
TEST_F(SelConv, ConvertingBetweenModes)
{
    // Going up to a Sector takes all of its LineDefs: 3, 1, 0 without LineDef 2 give nothing. A
    // LineDef likewise needs both its Vertices marked. The pairs with no conversion, a kind to
    // itself included, end with an empty list.
    const struct {
        int16_t from, to;
        std::vector<int> list, expected;
    } cases[] = {
        {KIND_SECTOR, KIND_LINEDEF, {0}, {3, 2, 1, 0}},
        {KIND_SECTOR, KIND_LINEDEF, {1}, {6, 5, 4, 2}},
        {KIND_SECTOR, KIND_LINEDEF, {2, 0}, {10, 9, 8, 7, 3, 2, 1, 0}},
        {KIND_LINEDEF, KIND_VERTEX, {2, 3}, {0, 3, 2}},
        {KIND_LINEDEF, KIND_VERTEX, {4, 1}, {1, 4, 2}},
        {KIND_LINEDEF, KIND_SECTOR, {0, 1, 2, 3}, {0}},
        {KIND_LINEDEF, KIND_SECTOR, {3, 1, 0}, {}},
        {KIND_LINEDEF, KIND_SECTOR, {0, 1, 2, 3, 4, 5, 6}, {1, 0}},
        {KIND_LINEDEF, KIND_SECTOR, {7, 8, 9, 10, 0}, {2}},
        {KIND_VERTEX, KIND_LINEDEF, {0, 1, 2, 3}, {3, 2, 1, 0}},
        {KIND_VERTEX, KIND_LINEDEF, {3, 2}, {2}},
        {KIND_VERTEX, KIND_LINEDEF, {0, 4}, {}},
        {KIND_THING, KIND_SECTOR, {0}, {}},
        {KIND_SECTOR, KIND_THING, {1}, {}},
        {KIND_VERTEX, KIND_SECTOR, {0, 1, 2, 3}, {}},
        {KIND_LINEDEF, KIND_LINEDEF, {1}, {}},
        {KIND_VERTEX, KIND_VERTEX, {1, 2}, {}},
        {KIND_SECTOR, KIND_SECTOR, {0}, {}},
    };
    BuildTwoRoomsAndOne();
    LevelSnapshot before = Snapshot();
    for (const auto &c : cases) {
        SelectionList list = nullptr;
        // A new mark goes to the front of the list, so marking backwards leaves the list in the
        // order written in the table.
        for (auto it = c.list.rbegin(); it != c.list.rend(); ++it)
            SelectObject(&list, (int16_t)*it);
        ConvertSelection(c.from, c.to, &list);
        EXPECT_EQ(Items(list), c.expected)
            << "from " << c.from << " to " << c.to << ", list of "
            << c.list.size();
        ForgetSelection(&list);
    }
    SelectionList empty = nullptr;
    ConvertSelection(KIND_SECTOR, KIND_LINEDEF, &empty);
    EXPECT_EQ(empty, nullptr);
    // Converting may change the selection but not the level, nor count as a change to be saved.
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(MadeChanges, 0);
}

struct Ends {
    int start, end;
    // Direction counts: 9->7 is not 7->9. That is how the table shows that a reused LineDef is not
    // turned round.
    bool operator==(const Ends &o) const { return start == o.start && end == o.end; }
};
// Lets a failed comparison print the LineDefs as 7->9 rather than as raw bytes.
std::ostream &operator<<(std::ostream &os, const Ends &e)
{
    return os << e.start << "->" << e.end;
}

std::vector<Ends> AllLineDefs()
{
    ObjectsNeeded(KIND_LINEDEF, 0);
    std::vector<Ends> v;
    for (int n = 0; n < NumLineDefs; n++)
        v.push_back({LineDefs[n].start_vertex, LineDefs[n].end_vertex});
    return v;
}

// The list is walked from the Vertex marked last. Marks 3, 7, 9 make 7->9 first, as LineDef 0,
// then 3->7 as LineDef 1; each runs from the earlier mark to the later. With Shift, 9->3 closes
// the loop. Two Vertices get no closing LineDef, since the one between them already joins both.
TEST_F(SelConv, LineDefsAlongMarkedVertices)
{
    const struct {
        const char *what;
        std::vector<Ends> existing;
        std::vector<int> marked;    /* in marking order */
        int closeloop;
        std::vector<Ends> linedefs; /* afterwards */
        std::vector<int> list;
        int current;
    } cases[] = {
        {"three, no Shift", {}, {3, 7, 9}, 0,
         {{7, 9}, {3, 7}}, {0, 1}, 1},
        {"three, Shift closes", {}, {3, 7, 9}, 1,
         {{7, 9}, {3, 7}, {9, 3}}, {0, 1, 2}, 2},
        {"two, Shift changes nothing", {}, {3, 7}, 1,
         {{3, 7}}, {0}, 0},
        {"reversed LineDef reused", {{9, 7}}, {3, 7, 9}, 0,
         {{9, 7}, {3, 7}}, {0, 1}, 1},
        {"closing LineDef reused", {{3, 9}}, {3, 7, 9}, 1,
         {{3, 9}, {7, 9}, {3, 7}}, {1, 2, 0}, 0},
        {"first match in number order", {{1, 2}, {7, 3}, {3, 7}}, {3, 7}, 0,
         {{1, 2}, {7, 3}, {3, 7}}, {1}, 1},
        /* The first new LineDef is number 3, the number of the Vertex
           marked first: the Vertex's element is the one taken out. */
        {"LineDef number equal to the first Vertex", {{0, 1}, {1, 2}, {2, 0}},
         {3, 5, 6}, 0,
         {{0, 1}, {1, 2}, {2, 0}, {5, 6}, {3, 5}}, {3, 4}, 4},
    };
    for (const auto &c : cases) {
        // Each case starts from nothing, so that the Vertex and LineDef numbers in the table hold.
        ClearLevel();
        for (int v = 0; v < 10; v++)
            AddVertex(16 * v, 8 * (v % 3));
        for (const Ends &e : c.existing)
            AddLineDef(e.start, e.end);
        // Zeroed after the level is built, so that the check on MadeMapChanges below sees just
        // what the call did.
        MadeChanges = MadeMapChanges = 0;
        SelectionList list = nullptr;
        for (int v : c.marked)
            SelectObject(&list, (int16_t)v);
        // The LineDef returned as current is the one at the end of the list, be it new or reused:
        // 1, 2, 0 gives 0.
        int16_t current = InsertLineDefsAlongVertices(&list, c.closeloop);
        EXPECT_EQ(AllLineDefs(), c.linedefs) << c.what;
        EXPECT_EQ(Items(list), c.list) << c.what;
        EXPECT_EQ(current, c.current) << c.what;
        ObjectsNeeded(KIND_LINEDEF, 0);
        // New LineDefs are numbered after the existing ones, so the loop starts there. They have
        // no SideDefs until a Sector is made from them.
        for (int n = (int)c.existing.size(); n < NumLineDefs; n++) {
            EXPECT_EQ(LineDefs[n].first_sidedef, -1) << c.what;
            EXPECT_EQ(LineDefs[n].second_sidedef, -1) << c.what;
        }
        // Reusing a LineDef is no map change: where 7->3 already joins the pair, the count stays 3
        // and MadeMapChanges must stay 0.
        bool made = c.linedefs.size() > c.existing.size();
        EXPECT_EQ(MadeMapChanges != 0, made) << c.what;
        EXPECT_EQ(CheckReferences(), "") << c.what;
        ForgetSelection(&list);
    }
}

/* Joining four Vertices with Shift, then a Sector from the four LineDefs:
   each gets a first side in the new Sector, flags untouched. */
TEST_F(SelConv, SectorFromNewLineDefs)
{
    // This square takes Sector 0, LineDefs 0-3 and SideDefs 0-3, so the new objects cannot pass by
    // having number 0.
    AddSquare(-500, -500, 64, AddSector(8, 96));   /* something else */
    // The Vertices go clockwise, with y pointing up. LineDefs joined in marking order then have
    // their right side, the first one, facing into the square.
    int16_t v = AddVertex(0, 0);
    AddVertex(0, 128);
    AddVertex(128, 128);
    AddVertex(128, 0);
    SelectionList list = nullptr;
    for (int i = 0; i < 4; i++)
        SelectObject(&list, (int16_t)(v + i));
    InsertLineDefsAlongVertices(&list, 1);
    ASSERT_EQ(Items(list), (std::vector<int>{4, 5, 6, 7}));
    ASSERT_EQ(InsertSectorFromLineDefs(&list), 1);
    ASSERT_EQ(NumSectors, 2);
    // On success the LineDefs in the list are replaced by the new Sector.
    EXPECT_EQ(Items(list), std::vector<int>{1});
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_SECTOR, 0);
    for (int n = 4; n < 8; n++) {
        EXPECT_EQ(LineDefs[n].flags, 1) << n;
        EXPECT_EQ(LineDefs[n].second_sidedef, -1) << n;
        // An assertion, because -1 would index before the start of SideDefs below. The new
        // SideDefs start at 4, after the square's four.
        ASSERT_GE(LineDefs[n].first_sidedef, 4) << n;
        const SideDef &sd = SideDefs[LineDefs[n].first_sidedef];
        EXPECT_EQ(sd.sector, 1) << n;
        EXPECT_EQ(Tex(sd.normal_texture), DefaultWallTexture) << n;
    }
    EXPECT_EQ(NumSideDefs, 8);
    // None of the four LineDefs had a Sector to copy from, so the defaults are used.
    EXPECT_EQ(Sectors[1].floor_height, DefaultFloorHeight);
    EXPECT_EQ(Sectors[1].ceiling_height, DefaultCeilingHeight);
    EXPECT_EQ(Tex(Sectors[1].floor_texture), DefaultFloorTexture);
    EXPECT_TRUE(MadeMapChanges);
    EXPECT_EQ(CheckReferences(), "");
    /* The new Sector is found inside the LineDefs. */
    EXPECT_EQ(GetCurObject(KIND_SECTOR, 64, 64, 64, 64), 1);
    ForgetSelection(&list);
}

/* LineDefs bordering existing Sectors become two-sided; the new Sector
   takes the heights, flats and light of the last one in the list. */
TEST_F(SelConv, SectorFromLineDefsWithAFirstSide)
{
    // The two Sectors differ in heights, light and flats, so the checks at the end can tell which
    // one was copied.
    int16_t a = AddSector(16, 200, 7), b = AddSector(-8, 72);
    Sectors[a].type = 9;
    Sectors[a].light = 144;
    SetName(Sectors[a].floor_texture, "NUKAGE1");
    Sectors[b].light = 96;
    SetName(Sectors[b].ceiling_texture, "F_SKY1");
    // The squares take LineDefs 0-3 and 4-7 with SideDefs 0-7, so LineDef 1 borders a and LineDef
    // 5 borders b.
    AddSquare(0, 0, 64, a);
    AddSquare(200, 0, 64, b);
    int16_t x = AddVertex(500, 500), y = AddVertex(600, 500);
    int16_t lone = AddLineDef(x, y);    /* no SideDef at all */
    ObjectsNeeded(KIND_LINEDEF, 0);
    LineDefs[1].flags = 1 | 16 | 64 | 128;
    /* LineDef 5's wall keeps its own upper texture. */
    ObjectsNeeded(KIND_SIDEDEF, 0);
    SetName(SideDefs[LineDefs[5].first_sidedef].upper_texture, "BROWN1");
    SelectionList list = List({1, lone, 5});    /* 5, in b, marked first */
    ASSERT_EQ(InsertSectorFromLineDefs(&list), 1);
    int16_t s = (int16_t)(NumSectors - 1);
    ASSERT_EQ(s, 2);
    EXPECT_EQ(Items(list), std::vector<int>{s});
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_SECTOR, 0);
    /* Two-sided and passable, the other flags kept; the wall's texture
       goes to the parts it had none on. */
    const struct {
        int n, flags;
        const char *upper;
    } walls[] = {{1, 4 | 16 | 64 | 128, "STARTAN3"}, {5, 4, "BROWN1"}};
    for (const auto &w : walls) {
        const LineDef &ld = LineDefs[w.n];
        EXPECT_EQ(ld.flags, w.flags) << w.n;
        // SideDefs 0-7 belong to the squares, so a second side made by the call is numbered 8 or
        // higher.
        ASSERT_GE(ld.second_sidedef, 8) << w.n;
        EXPECT_EQ(SideDefs[ld.second_sidedef].sector, s) << w.n;
        EXPECT_EQ(Tex(SideDefs[ld.second_sidedef].normal_texture), "-") << w.n;
        const SideDef &wall = SideDefs[ld.first_sidedef];
        // A two-sided wall must not keep its middle texture, or the opening would look closed.
        EXPECT_EQ(Tex(wall.normal_texture), "-") << w.n;
        EXPECT_EQ(Tex(wall.upper_texture), w.upper) << w.n;
        EXPECT_EQ(Tex(wall.lower_texture), "STARTAN3") << w.n;
    }
    // LineDef 0 was not in the list, so it keeps its wall although it belongs to the same Sector
    // as LineDef 1.
    EXPECT_EQ(Tex(SideDefs[LineDefs[0].first_sidedef].normal_texture), "STARTAN3");
    EXPECT_EQ(SideDefs[LineDefs[lone].first_sidedef].sector, s);
    EXPECT_EQ(LineDefs[lone].second_sidedef, -1);
    /* LineDef 5 (Sector b) came last in the list. */
    EXPECT_EQ(Sectors[s].floor_height, -8);
    EXPECT_EQ(Sectors[s].ceiling_height, 72);
    EXPECT_EQ(Sectors[s].light, 96);
    EXPECT_EQ(Tex(Sectors[s].ceiling_texture), "F_SKY1");
    EXPECT_EQ(Tex(Sectors[s].floor_texture), "FLAT1");
    // Type and tag start at 0 and are not taken over with the heights, flats and light.
    EXPECT_EQ(Sectors[s].type, 0);
    EXPECT_EQ(Sectors[s].tag, 0);
    EXPECT_EQ(CheckReferences(), "");
    ForgetSelection(&list);
}

TEST_F(SelConv, SectorRefusedWhenALineDefHasTwoSides)
{
    BuildTwoRoomsAndOne();
    LevelSnapshot before = Snapshot();
    int16_t sectors = NumSectors;
    // LineDef 2 lies between the two rooms and has both sides in use. It stands after LineDef 0,
    // so the snapshot would show a change made to LineDef 0 before the refusal.
    SelectionList list = List({0, 2, 1});
    // Starts at 1, so that the 0 checked below must come from the call.
    int made = 1;
    ExpectNotice("Error: cannot add the new Sector",
                 "LineDef #2 already has two SideDefs",
                 [&] { made = InsertSectorFromLineDefs(&list); });
    EXPECT_EQ(made, 0);
    /* With sound on, the refusal beeps. */
    Quieter = 0;
    SysToneLogClear();
    // This refusal runs outside ExpectNotice, so the key that answers its notice is queued here.
    SysEventsFromText("key x\n");
    EXPECT_EQ(InsertSectorFromLineDefs(&list), 0);
    EXPECT_GT(SysToneLogCount(), 0) << "no beep";
    Quieter = 1;
    EXPECT_EQ(NumSectors, sectors);
    EXPECT_TRUE(Snapshot() == before);
    // A refusal leaves the marks as they were, in the same order, so the user can correct the
    // selection and try again.
    EXPECT_EQ(Items(list), (std::vector<int>{0, 2, 1}));
    ForgetSelection(&list);
}

} // namespace
