/*
 * change_test.cpp -- inserting, deleting, copying, dragging, rotating and
 * locating objects, and the free tag, on small hand-built levels.
 */
#include "zal.h"
#include "objects/objects.h"
#include "fixture.h"

#include <cmath>

namespace {

using Insert = ObjectsTest;
using Delete = ObjectsTest;
using Copy = ObjectsTest;
using Move = ObjectsTest;

// Checks how the editing calls change the level arrays, the numbers that objects use to name each
// other, and the two change flags. The tests build a small level with the Add helpers, run an
// insert, delete, copy, move or rotation, and compare the fields with values worked out by hand.
// The four suite names are aliases of one fixture. Two rules run through the calls: DeleteObjects
// uses up its selection while CopyObjects rewrites it for the caller to release, and a drag needs
// an earlier MoveObjectsToCoords call with a null list to set its starting point.
TEST_F(Insert, NewObjectsGetTheDefaults)
{
    // The Vertices give the new LineDef its two ends. Two Sectors are needed to show that a new
    // SideDef names the last one and not the first.
    AddVertex(0, 0);
    AddVertex(64, 0);
    AddSector();
    AddSector();

    InsertObject(KIND_THING, -1, 37, -41);
    ASSERT_EQ(NumThings, 1);
    EXPECT_EQ(Things[0].x, 37);
    EXPECT_EQ(Things[0].y, -41);
    EXPECT_EQ(Things[0].type, 3004);
    EXPECT_EQ(Things[0].angle, 0);
    EXPECT_EQ(Things[0].flags, 7);

    InsertObject(KIND_LINEDEF, -1, 0, 0);
    ASSERT_EQ(NumLineDefs, 1);
    EXPECT_EQ(LineDefs[0].start_vertex, 0);
    EXPECT_EQ(LineDefs[0].end_vertex, 1);
    EXPECT_EQ(LineDefs[0].flags, 1);
    EXPECT_EQ(LineDefs[0].type, 0);
    EXPECT_EQ(LineDefs[0].tag, 0);
    EXPECT_EQ(LineDefs[0].first_sidedef, -1);
    EXPECT_EQ(LineDefs[0].second_sidedef, -1);

    InsertObject(KIND_SIDEDEF, -1, 0, 0);
    ASSERT_EQ(NumSideDefs, 1);
    EXPECT_EQ(SideDefs[0].x_offset, 0);
    EXPECT_EQ(SideDefs[0].y_offset, 0);
    EXPECT_EQ(Tex(SideDefs[0].upper_texture), "-");
    EXPECT_EQ(Tex(SideDefs[0].lower_texture), "-");
    EXPECT_EQ(Tex(SideDefs[0].normal_texture), "STARTAN3");
    EXPECT_EQ(SideDefs[0].sector, 1); /* the newest Sector */

    InsertObject(KIND_SECTOR, -1, 0, 0);
    ASSERT_EQ(NumSectors, 3);
    const Sector &s = Sectors[2];
    EXPECT_EQ(s.floor_height, 0);
    EXPECT_EQ(s.ceiling_height, 400);
    EXPECT_EQ(Tex(s.floor_texture), "FLOOR4_8");
    EXPECT_EQ(Tex(s.ceiling_texture), "CEIL3_5");
    EXPECT_EQ(s.light, 255);
    EXPECT_EQ(s.type, 0);
    EXPECT_EQ(s.tag, 0);
}

/* Every LineDef names Vertices that exist, also the first one drawn in a
   level that has none yet. */
TEST_F(Insert, LineDefInALevelWithoutVerticesGetsTwo)
{
    // The first end is the given point rounded down to multiples of 8 and the second lies 64 to
    // the right: 100 gives 96 and 160. From 32760 that would be 32824, past the 16-bit range, so
    // the line runs left to 32696.
    const struct { int16_t x, y; int16_t x0, x1, y0; } cases[] = {
        { 100, 200, 96, 160, 200 },
        { -5, -5, -8, 56, -8 },
        { 32760, 0, 32760, 32696, 0 },   /* no wrap past the edge */
    };
    for (const auto &c : cases) {
        // Each case needs an empty level, because Vertices left by the one before would be used
        // instead of new ones.
        ClearLevel();
        InsertObject(KIND_LINEDEF, -1, c.x, c.y);
        ASSERT_EQ(NumLineDefs, 1);
        ASSERT_EQ(NumVertexes, 2) << c.x;
        EXPECT_EQ(LineDefs[0].start_vertex, 0);
        EXPECT_EQ(LineDefs[0].end_vertex, 1);
        EXPECT_EQ(Vertexes[0].x, c.x0) << c.x;
        EXPECT_EQ(Vertexes[1].x, c.x1) << c.x;
        EXPECT_EQ(Vertexes[0].y, c.y0);
        EXPECT_EQ(Vertexes[1].y, c.y0);
        // The added Vertices account for this flag; ChangeFlagsPerKind shows that a LineDef alone
        // leaves it 0.
        EXPECT_TRUE(MadeMapChanges);
        EXPECT_EQ(CheckReferences(), "");
    }
    /* With Vertices there, none is added. */
    InsertObject(KIND_LINEDEF, -1, 0, 0);
    // The level still holds the LineDef and the two Vertices of the last case, so the new LineDef
    // is number 1.
    EXPECT_EQ(NumVertexes, 2);
    EXPECT_EQ(LineDefs[1].end_vertex, 1);
}

// The preferences are globals that outlive the test, so they are saved first and put back at the
// end. The checks between are EXPECTs, which carry on after a failure and so still reach the
// restoring lines.
TEST_F(Insert, DefaultsFollowThePreferences)
{
    char wall[9], floor[9], ceiling[9];
    strcpy(wall, DefaultWallTexture);
    strcpy(floor, DefaultFloorTexture);
    strcpy(ceiling, DefaultCeilingTexture);
    // With its terminator this name takes nine bytes, the size of the buffers that save the old
    // names.
    strcpy(DefaultWallTexture, "BIGDOOR1"); /* all 8 characters used */
    strcpy(DefaultFloorTexture, "NUKAGE1");
    DefaultFloorHeight = -16;
    DefaultCeilingHeight = 72;
    InsertObject(KIND_SECTOR, -1, 0, 0);
    InsertObject(KIND_SIDEDEF, -1, 0, 0);
    EXPECT_EQ(Tex(SideDefs[0].normal_texture), "BIGDOOR1");
    EXPECT_EQ(Tex(Sectors[0].floor_texture), "NUKAGE1");
    EXPECT_EQ(Sectors[0].floor_height, -16);
    EXPECT_EQ(Sectors[0].ceiling_height, 72);
    strcpy(DefaultWallTexture, wall);
    strcpy(DefaultFloorTexture, floor);
    strcpy(DefaultCeilingTexture, ceiling);
    // These are the heights that NewObjectsGetTheDefaults expects; leaving -16 and 72 behind would
    // upset it when it runs later in the same process.
    DefaultFloorHeight = 0;
    DefaultCeilingHeight = 400;
}

// The second argument of InsertObject names the object to copy from, where -1 asks for the
// defaults. The source fields all differ from the defaults checked above, so a field that was not
// copied shows up.
TEST_F(Insert, CopiesTakeTheSourceFields)
{
    AddVertex(0, 0);
    AddVertex(8, 0);
    AddVertex(16, 0);
    AddThing(5, 5, 2001);
    Things[0].angle = 270;
    Things[0].flags = 12;
    AddSector(-8, 96, 6);
    AddSideDef(0, "COMPTALL", "DOORTRAK", "STEP1");
    SideDefs[0].x_offset = 3;
    SideDefs[0].y_offset = -7;
    AddLineDef(0, 2, 0, 0, 5);
    LineDefs[0].type = 97;

    InsertObject(KIND_THING, 0, 100, 200);
    // A Thing takes its place from the arguments and only the other fields from its source.
    EXPECT_EQ(Things[1].x, 100);
    EXPECT_EQ(Things[1].y, 200);
    EXPECT_EQ(Things[1].type, 2001);
    EXPECT_EQ(Things[1].angle, 270);
    EXPECT_EQ(Things[1].flags, 12);

    InsertObject(KIND_LINEDEF, 0, 0, 0);
    // The coordinates passed in play no part here: the copy joins the same two Vertices as its
    // source.
    EXPECT_EQ(LineDefs[1].start_vertex, 0);
    EXPECT_EQ(LineDefs[1].end_vertex, 2);
    EXPECT_EQ(LineDefs[1].flags, LineDefs[0].flags);
    EXPECT_EQ(LineDefs[1].type, 97);
    EXPECT_EQ(LineDefs[1].tag, 5);
    EXPECT_EQ(LineDefs[1].first_sidedef, -1); /* sides are never copied */
    EXPECT_EQ(LineDefs[1].second_sidedef, -1);

    InsertObject(KIND_SIDEDEF, 0, 0, 0);
    // Comparing whole records covers the offsets, the textures and the Sector number at once.
    EXPECT_EQ(memcmp(&SideDefs[1], &SideDefs[0], sizeof(SideDef)), 0);

    InsertObject(KIND_SECTOR, 0, 0, 0);
    EXPECT_EQ(memcmp(&Sectors[1], &Sectors[0], sizeof(Sector)), 0);
}

// Rounding goes toward minus infinity, not toward zero: -5 becomes -8 and -9 becomes -16. Values
// that are multiples already stay, down to -32768.
TEST_F(Insert, NewVerticesAreRoundedDownToMultiplesOf8)
{
    const struct {
        int x, y, rx, ry;
    } cases[] = {
        {13, -5, 8, -8}, {0, 0, 0, 0}, {7, 8, 0, 8}, {-1, -8, -8, -8},
        {-9, 15, -16, 8}, {32767, -32768, 32760, -32768},
    };
    for (const auto &c : cases) {
        InsertObject(KIND_VERTEX, -1, (int16_t)c.x, (int16_t)c.y);
        EXPECT_EQ(Vertexes[NumVertexes - 1].x, c.rx) << c.x;
        EXPECT_EQ(Vertexes[NumVertexes - 1].y, c.ry) << c.y;
    }
}

// MadeChanges is raised for each kind in the table, MadeMapChanges only for SideDefs and Vertices.
TEST_F(Insert, ChangeFlagsPerKind)
{
    const struct {
        int16_t kind;
        int map;
    } cases[] = {
        {KIND_THING, 0}, {KIND_LINEDEF, 0}, {KIND_SIDEDEF, 1},
        {KIND_VERTEX, 1}, {KIND_SECTOR, 0}, {KIND_SEG, 0},
    };
    // With no Vertex in the level the LineDef insert would add two of its own, which would raise
    // MadeMapChanges and spoil the count below.
    AddVertex(0, 0);            /* the LineDef's ends */
    for (const auto &c : cases) {
        // Both flags are cleared for each case, since inserts only raise them and an earlier kind
        // would hide a missing change.
        MadeChanges = MadeMapChanges = 0;
        InsertObject(c.kind, -1, 0, 0);
        EXPECT_EQ(MadeChanges, 1) << "kind " << c.kind;
        EXPECT_EQ(MadeMapChanges, c.map) << "kind " << c.kind;
    }
    // Five inserts and the Vertex added at the start make 6, so the KIND_SEG insert has put
    // nothing into these arrays.
    EXPECT_EQ(NumThings + NumLineDefs + NumSideDefs + NumVertexes + NumSectors,
              6);
}

// Deleting moves the later objects down, so the order matters. If 3 went first and 5 were then
// used as it stands, Thing 6 would be lost and 5 would stay.
TEST_F(Delete, ThingsThreeAndFiveWhicheverComesFirst)
{
    for (auto order : {std::vector<int>{3, 5}, std::vector<int>{5, 3}}) {
        ClearLevel();
        // Each Thing carries its old number in x, which shows afterwards which ones are left.
        for (int i = 0; i < 7; i++)
            AddThing(i, 0);
        SelectionList list = order[0] == 3 ? List({3, 5}) : List({5, 3});
        DeleteObjects(KIND_THING, &list);
        // The selection is used up by the call, so there is nothing to release here.
        EXPECT_EQ(list, nullptr);
        ASSERT_EQ(NumThings, 5);
        std::vector<int> left;
        for (int i = 0; i < NumThings; i++)
            left.push_back(Things[i].x);
        EXPECT_EQ(left, (std::vector<int>{0, 1, 2, 4, 6}));
        EXPECT_EQ(MadeChanges, 1);
        EXPECT_EQ(MadeMapChanges, 0);
    }
}

// Deleting a Vertex takes the LineDefs that use it, and those take their SideDefs. Vertices 2 and
// 3 then become 1 and 2, and LineDefs and SideDefs 2 and 3 become 0 and 1.
TEST_F(Delete, VertexSharedByTwoLineDefsTakesThemAndTheirSideDefs)
{
    int16_t s = AddSector();
    AddSquare(0, 0, 64, s); /* LineDefs 0..3 with SideDefs 0..3 */
    // The name travels with the record, so finding it in SideDef 0 later proves that the right two
    // were removed.
    SetName(SideDefs[2].normal_texture, "MARKED");
    /* Vertex 1 is the end of LineDef 0 and the start of LineDef 1. */
    DeleteObject(KIND_VERTEX, 1);
    EXPECT_EQ(NumVertexes, 3);
    ASSERT_EQ(NumLineDefs, 2);
    EXPECT_EQ(NumSideDefs, 2);
    /* The former LineDefs 2 and 3, from (64, 64) to (64, 0) to (0, 0). */
    EXPECT_EQ(LineDefs[0].start_vertex, 1);
    EXPECT_EQ(LineDefs[0].end_vertex, 2);
    EXPECT_EQ(LineDefs[1].start_vertex, 2);
    EXPECT_EQ(LineDefs[1].end_vertex, 0);
    EXPECT_EQ(Vertexes[1].x, 64);
    EXPECT_EQ(Vertexes[1].y, 64);
    EXPECT_EQ(LineDefs[0].first_sidedef, 0);
    EXPECT_EQ(LineDefs[1].first_sidedef, 1);
    EXPECT_EQ(Tex(SideDefs[0].normal_texture), "MARKED");
    EXPECT_EQ(CheckReferences(), "");
    EXPECT_EQ(MadeMapChanges, 1);
}

// No LineDef goes, but the ends above 1 drop by one: (0, 2) becomes (0, 1) and (2, 3) becomes (1,
// 2). MadeMapChanges is raised even though no line changed shape.
TEST_F(Delete, UnusedVertexRenumbersTheLaterOnes)
{
    AddVertex(0, 0);
    AddVertex(99, 99); /* used by nobody */
    AddVertex(8, 0);
    AddVertex(8, 8);
    AddLineDef(0, 2);
    AddLineDef(2, 3);
    DeleteObject(KIND_VERTEX, 1);
    EXPECT_EQ(NumLineDefs, 2);
    EXPECT_EQ(LineDefs[0].start_vertex, 0);
    EXPECT_EQ(LineDefs[0].end_vertex, 1);
    EXPECT_EQ(LineDefs[1].start_vertex, 1);
    EXPECT_EQ(LineDefs[1].end_vertex, 2);
    EXPECT_EQ(MadeMapChanges, 1);
}

// Deleting b takes SideDefs 1 and 2, so 0, 3 and 4 become 0, 1 and 2. The LineDefs all stay, with
// -1 for a side that has gone.
TEST_F(Delete, SectorLeavesItsLineDefsWithoutThoseSides)
{
    int16_t a = AddSector(), b = AddSector(), c = AddSector();
    AddVertex(0, 0);
    AddVertex(0, 64);
    AddVertex(64, 64);
    AddTwoSided(0, 1, a, b);  /* SideDefs 0 (a), 1 (b) */
    AddTwoSided(1, 2, b, c);  /* SideDefs 2 (b), 3 (c) */
    AddWall(2, 0, c);         /* SideDef 4 (c) */
    DeleteObject(KIND_SECTOR, b);
    EXPECT_EQ(NumSectors, 2);
    EXPECT_EQ(NumLineDefs, 3);
    ASSERT_EQ(NumSideDefs, 3);
    EXPECT_EQ(LineDefs[0].first_sidedef, 0);
    EXPECT_EQ(LineDefs[0].second_sidedef, -1);
    // The remaining side is not moved to the front: this LineDef keeps only its second side.
    EXPECT_EQ(LineDefs[1].first_sidedef, -1);
    EXPECT_EQ(LineDefs[1].second_sidedef, 1);
    EXPECT_EQ(LineDefs[2].first_sidedef, 2);
    EXPECT_EQ(SideDefs[0].sector, 0);
    EXPECT_EQ(SideDefs[1].sector, 1); /* c moved down to 1 */
    EXPECT_EQ(SideDefs[2].sector, 1);
    EXPECT_EQ(CheckReferences(), "");
}

// SideDefs 1 and 2 go with their LineDef, so old SideDef 3 becomes 1 and the last wall has to
// follow it.
TEST_F(Delete, LineDefTakesBothSideDefsAndRenumbersTheRest)
{
    int16_t a = AddSector(), b = AddSector();
    AddVertex(0, 0);
    AddVertex(0, 64);
    AddVertex(64, 64);
    AddWall(0, 1, a);        /* SideDef 0 */
    AddTwoSided(1, 2, a, b); /* SideDefs 1, 2 */
    AddWall(2, 0, b);        /* SideDef 3 */
    DeleteObject(KIND_LINEDEF, 1);
    ASSERT_EQ(NumLineDefs, 2);
    EXPECT_EQ(NumSideDefs, 2);
    EXPECT_EQ(LineDefs[0].first_sidedef, 0);
    EXPECT_EQ(LineDefs[1].first_sidedef, 1);
    EXPECT_EQ(SideDefs[1].sector, b);
    EXPECT_EQ(NumVertexes, 3); /* Vertices stay */
    EXPECT_EQ(CheckReferences(), "");
}

// A number that names nothing must not come to name a real object when the arrays shrink. Side 500
// and Sector 9 are such numbers, and three deletions in turn test them.
TEST_F(Delete, ReferencesOutsideTheArraysStayOutside)
{
    int16_t s = AddSector();
    AddVertex(0, 0);
    AddVertex(0, 64);
    AddVertex(64, 64);
    AddWall(0, 1, s);                /* SideDef 0 */
    AddLineDef(1, 2, 1, 500);        /* SideDef 1, and one that is not */
    AddSideDef(s);                   /* SideDef 1 */
    AddSideDef(9);                   /* SideDef 2: Sector 9 is not */
    LineDefs[0].second_sidedef = 2;
    // SideDefs 1 and 2 become 0 and 1. The LineDef that used SideDef 0 gets -1 and does not
    // inherit its successor.
    DeleteObject(KIND_SIDEDEF, 0);
    EXPECT_EQ(LineDefs[0].first_sidedef, -1);
    EXPECT_EQ(LineDefs[0].second_sidedef, 1);
    EXPECT_EQ(LineDefs[1].first_sidedef, 0);
    // The exact value is left open; it only has to stay past the end.
    EXPECT_GE(LineDefs[1].second_sidedef, NumSideDefs);
    /* Deleting a LineDef with a side outside the array deletes only the
       SideDef that exists. */
    DeleteObject(KIND_LINEDEF, 1);
    // Of sides 0 and 500 only the first exists, so one of the two SideDefs remains and moves down
    // to 0.
    EXPECT_EQ(NumSideDefs, 1);
    EXPECT_EQ(LineDefs[0].second_sidedef, 0);
    /* Deleting the Sector keeps the SideDef that names a Sector that is not
       there, still outside the array. */
    DeleteObject(KIND_SECTOR, s);
    EXPECT_EQ(NumSideDefs, 1);
    EXPECT_GE(SideDefs[0].sector, NumSectors);
}

// The selection is emptied even when the kind cannot be deleted or a number is past the end, so
// the caller has nothing to release in either case.
TEST_F(Delete, UnknownKindsAndNumbersPastTheEndDeleteNothing)
{
    AddThing(0, 0);
    SelectionList list = List({0});
    DeleteObjects(KIND_SEG, &list);
    EXPECT_EQ(NumThings, 1);
    EXPECT_EQ(list, nullptr);
    // Number 4 is skipped without stopping the deletion of 0.
    list = List({4, 0});
    DeleteObjects(KIND_THING, &list);
    EXPECT_EQ(NumThings, 0);
    // Deleting the last object also leaves the array pointer null.
    EXPECT_EQ(Things, nullptr);
    EXPECT_EQ(list, nullptr);
}

// A copied Vertex follows the same rounding as a new one, so the copy of (13, -5) lies at (8, -8)
// and not on its source.
TEST_F(Copy, VertexCopyIsRoundedDown)
{
    AddVertex(13, -5);
    SelectionList list = List({0});
    CopyObjects(KIND_VERTEX, list);
    EXPECT_EQ(Items(list), (std::vector<int>{1}));
    EXPECT_EQ(Vertexes[1].x, 8);
    EXPECT_EQ(Vertexes[1].y, -8);
    EXPECT_EQ(MadeMapChanges, 1);
    ForgetSelection(&list);
}

// The copies are made in list order, so with {1, 0} Thing 1 becomes number 2 and Thing 0 becomes
// 3. The same list is rewritten in place and still has to be released by the caller.
TEST_F(Copy, ThingsKeepTheirPlaceAndTheListNamesTheCopies)
{
    AddThing(13, -5, 9);
    AddThing(100, 7, 3001);
    SelectionList list = List({1, 0});
    CopyObjects(KIND_THING, list);
    EXPECT_EQ(Items(list), (std::vector<int>{2, 3}));
    EXPECT_EQ(Things[2].x, 100);
    EXPECT_EQ(Things[2].type, 3001);
    EXPECT_EQ(Things[3].x, 13);
    EXPECT_EQ(Things[3].y, -5);
    EXPECT_EQ(MadeMapChanges, 0);
    ForgetSelection(&list);
}

// The lines use Vertices 0, 1 and 2, and each is copied once: 3 + 3 = 6. Copying the ends per line
// would give 7 and leave the two copies unconnected.
TEST_F(Copy, TwoLineDefsSharingAVertexShareOneNewVertex)
{
    int16_t s = AddSector();
    AddVertex(0, 0);
    AddVertex(64, 0);
    AddVertex(64, 64);
    AddWall(0, 1, s);
    AddWall(1, 2, s);
    SelectionList list = List({0, 1});
    CopyObjects(KIND_LINEDEF, list);
    EXPECT_EQ(Items(list), (std::vector<int>{2, 3}));
    EXPECT_EQ(NumVertexes, 6);
    // LineDefs copied on their own get no sides, so the count stays at the two made for the
    // sources.
    EXPECT_EQ(NumSideDefs, 2);
    const LineDef &c0 = LineDefs[2], &c1 = LineDefs[3];
    EXPECT_EQ(c0.end_vertex, c1.start_vertex);
    for (const LineDef *c : {&c0, &c1}) {
        EXPECT_GE(c->start_vertex, 3);
        EXPECT_GE(c->end_vertex, 3);
        EXPECT_EQ(c->first_sidedef, -1);
        EXPECT_EQ(c->second_sidedef, -1);
    }
    EXPECT_EQ(Vertexes[c0.start_vertex].x, 0);
    EXPECT_EQ(Vertexes[c0.end_vertex].x, 64);
    EXPECT_EQ(Vertexes[c1.end_vertex].y, 64);
    /* The sources are untouched. */
    EXPECT_EQ(LineDefs[0].end_vertex, 1);
    EXPECT_EQ(LineDefs[1].start_vertex, 1);
    EXPECT_EQ(CheckReferences(), "");
    ForgetSelection(&list);
}

// A copied room takes its four LineDefs with it. Three have one side and the shared one has two,
// which makes five new SideDefs.
TEST_F(Copy, SectorNextToAnUncopiedOneKeepsItOnTheOtherSide)
{
    int16_t a = AddSector(0, 128), b = AddSector(16, 96);
    /* Rooms a (west) and b (east) share the LineDef from (64, 0) to
       (64, 64): a on its first side, b on its second. */
    AddTwoRooms(a, b);
    SetName(SideDefs[0].normal_texture, "WEST");
    int16_t lines = NumLineDefs, sides = NumSideDefs;

    SelectionList list = List({a});
    CopyObjects(KIND_SECTOR, list);
    ASSERT_EQ(Items(list), (std::vector<int>{2}));
    EXPECT_EQ(NumSectors, 3);
    EXPECT_EQ(memcmp(&Sectors[2], &Sectors[a], sizeof(Sector)), 0);
    EXPECT_EQ(NumLineDefs, lines + 4);
    EXPECT_EQ(NumSideDefs, sides + 5);

    int twosided = 0;
    for (int l = lines; l < NumLineDefs; l++) {
        const LineDef &ld = LineDefs[l];
        ASSERT_GE(ld.first_sidedef, sides);
        EXPECT_EQ(SideDefs[ld.first_sidedef].sector, 2);
        if (ld.second_sidedef >= 0) {
            twosided++;
            EXPECT_GE(ld.second_sidedef, sides);
            // Room b was not selected, so the far side of the copied border still names b itself
            // and not a copy.
            EXPECT_EQ(SideDefs[ld.second_sidedef].sector, b);
        }
        // The two rooms use Vertices 0 to 5, so a number from 6 on proves that the copy shares no
        // corner with its source.
        EXPECT_GE(ld.start_vertex, 6);
        EXPECT_GE(ld.end_vertex, 6);
    }
    EXPECT_EQ(twosided, 1);
    bool west = false;
    for (int sd = sides; sd < NumSideDefs; sd++)
        west = west || Tex(SideDefs[sd].normal_texture) == "WEST";
    EXPECT_TRUE(west);
    /* Nothing of the source changed. */
    for (int sd = 0; sd < sides; sd++)
        EXPECT_LT(SideDefs[sd].sector, 2);
    EXPECT_EQ(CheckReferences(), "");
    ForgetSelection(&list);
}

TEST_F(Copy, SectorCopiesAreNumberedInTheOrderOfTheScratchLists)
{
    /* The LineDefs 0..3 of the square enter the scratch lists in number
       order, each in front, so they are copied 3, 2, 1, 0; the Vertices
       enter as the copies name them (3 and 0, then 2, then 1), each in
       front, and are copied 1, 2, 0, 3. */
    int16_t s = AddSector();
    AddSquare(0, 0, 64, s);
    // The offsets 10 to 13 mark the four sides, so each copy can be traced to its source.
    for (int sd = 0; sd < 4; sd++)
        SideDefs[sd].x_offset = (int16_t)(10 + sd);
    SelectionList list = List({s});
    CopyObjects(KIND_SECTOR, list);
    EXPECT_EQ(Items(list), (std::vector<int>{1}));
    ForgetSelection(&list);
    // Sources 1, 2, 0 and 3 become Vertices 4, 5, 6 and 7. LineDef 3 ran from 3 to 0, so its copy
    // comes first and runs from 7 to 6 with offset 13.
    const struct {
        int start, end, offset;
    } lines[4] = {{7, 6, 13}, {5, 7, 12}, {4, 5, 11}, {6, 4, 10}};
    for (int i = 0; i < 4; i++) {
        const LineDef &ld = LineDefs[4 + i];
        EXPECT_EQ(ld.start_vertex, lines[i].start) << i;
        EXPECT_EQ(ld.end_vertex, lines[i].end) << i;
        EXPECT_EQ(ld.first_sidedef, 4 + i) << i;
        EXPECT_EQ(SideDefs[4 + i].x_offset, lines[i].offset) << i;
        EXPECT_EQ(SideDefs[4 + i].sector, 1) << i;
    }
    // These are the places of source Vertices 1, 2, 0 and 3, in the order of copying.
    const int at[4][2] = {{0, 64}, {64, 64}, {0, 0}, {64, 0}};
    for (int v = 0; v < 4; v++) {
        EXPECT_EQ(Vertexes[4 + v].x, at[v][0]) << v;
        EXPECT_EQ(Vertexes[4 + v].y, at[v][1]) << v;
    }
}

TEST_F(Copy, NumbersPastTheEndAreNotTakenForTheCopies)
{
    /* The list's second number names nothing when the copy starts; the
       copy of its first number must not make it name something. */
    const struct {
        int16_t kind;
        int16_t *count;
    } cases[] = {
        {KIND_THING, &NumThings},
        {KIND_VERTEX, &NumVertexes},
        {KIND_LINEDEF, &NumLineDefs},
        {KIND_SECTOR, &NumSectors},
    };
    for (const auto &c : cases) {
        ClearLevel();
        AddSquare(0, 0, 64, AddSector());
        AddThing(8, 8);
        int16_t before = *c.count;
        // With one Thing the list is {0, 1}. Copying 0 creates Thing 1, so a check made only when
        // the second number is reached would copy the copy.
        SelectionList list = List({0, before});
        CopyObjects(c.kind, list);
        // Exactly one more object means that the number past the end was passed over.
        EXPECT_EQ(*c.count, before + 1) << "kind " << c.kind;
        EXPECT_EQ(Items(list)[0], before) << "kind " << c.kind;
        EXPECT_EQ(CheckReferences(), "");
        ForgetSelection(&list);
    }
}

// SideDefs cannot be copied by themselves, and the list then keeps its old numbers instead of
// being rewritten.
TEST_F(Copy, EmptyListsAndOtherKindsChangeNothing)
{
    AddSquare(0, 0, 64, AddSector());
    LevelSnapshot before = Snapshot();
    CopyObjects(KIND_VERTEX, nullptr);
    SelectionList list = List({0});
    CopyObjects(KIND_SIDEDEF, list);
    EXPECT_EQ(Items(list), (std::vector<int>{0}));
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(MadeChanges, 0);
    ForgetSelection(&list);
}

// Positions go to the nearest grid multiple and halves go up: 95 gives 64, 96 gives 128 and -32
// gives 0. With grid 0 a Vertex still snaps to multiples of 8, so 13 gives 16 and -12 gives -8.
TEST_F(Move, GridSnapping)
{
    const struct {
        int x, y, grid, kind, sx, sy;
    } cases[] = {
        {95, -33, 64, KIND_THING, 64, -64},
        {96, -32, 64, KIND_THING, 128, 0},
        {95, -33, 64, KIND_VERTEX, 64, -64},
        {13, -13, 0, KIND_VERTEX, 16, -16},
        {11, -12, 0, KIND_VERTEX, 8, -8},
        {13, -13, 0, KIND_THING, 13, -13}, /* Things follow exactly */
        {13, -13, -1, KIND_LINEDEF, 13, -13},
        {7, 9, 8, KIND_THING, 8, 8},
    };
    for (const auto &c : cases) {
        ClearLevel();
        AddThing(0, 0);
        AddVertex(0, 0);
        SelectionList list = List({0});
        // This sets the starting point to (0, 0). As the objects begin there too, they end exactly
        // at the snapped position.
        MoveObjectsToCoords((int16_t)c.kind, nullptr, 0, 0, 0);
        MoveObjectsToCoords((int16_t)c.kind, list, (int16_t)c.x, (int16_t)c.y,
                            (int16_t)c.grid);
        if (c.kind == KIND_THING) {
            EXPECT_EQ(Things[0].x, c.sx) << c.x << " grid " << c.grid;
            EXPECT_EQ(Things[0].y, c.sy) << c.y << " grid " << c.grid;
        } else if (c.kind == KIND_VERTEX) {
            EXPECT_EQ(Vertexes[0].x, c.sx) << c.x << " grid " << c.grid;
            EXPECT_EQ(Vertexes[0].y, c.sy) << c.y << " grid " << c.grid;
        }
        ForgetSelection(&list);
    }
}

// The step is (130, 90) less (100, 100), or (30, -10), and applies to each selected Thing, so
// (-20, 0) goes to (10, -10).
TEST_F(Move, DragMovesByTheStepFromTheReferencePoint)
{
    AddThing(100, 100);
    AddThing(-20, 0);
    AddThing(5, 5);
    SelectionList list = List({0, 1});
    EXPECT_EQ(MoveObjectsToCoords(KIND_THING, nullptr, 100, 100, 0), 1);
    // Setting the starting point returns 1 like a real move but changes nothing in the level.
    EXPECT_EQ(MadeChanges, 0);
    EXPECT_EQ(MoveObjectsToCoords(KIND_THING, list, 130, 90, 0), 1);
    EXPECT_EQ(Things[0].x, 130);
    EXPECT_EQ(Things[0].y, 90);
    EXPECT_EQ(Things[1].x, 10);
    EXPECT_EQ(Things[1].y, -10);
    EXPECT_EQ(Things[2].x, 5);
    EXPECT_EQ(MadeChanges, 1);
    EXPECT_EQ(MadeMapChanges, 0);
    /* The same position again: nothing moves. */
    MadeChanges = 0;
    // The last drag moved the starting point to (130, 90), so the step is now zero and the call
    // returns 0.
    EXPECT_EQ(MoveObjectsToCoords(KIND_THING, list, 130, 90, 0), 0);
    EXPECT_EQ(Things[0].x, 130);
    EXPECT_EQ(MadeChanges, 0);
    /* With a grid, a position that snaps to the reference point is no
       move either. */
    EXPECT_EQ(MoveObjectsToCoords(KIND_THING, nullptr, 128, 64, 64), 1);
    // On a grid of 64 the position (150, 90) snaps to (128, 64), which is where the drag starts.
    EXPECT_EQ(MoveObjectsToCoords(KIND_THING, list, 150, 90, 64), 0);
    ForgetSelection(&list);
}

// Every corner of the square belongs to two selected LineDefs. Moving it once per line would put
// Vertex 0 at (32, -16) instead of (16, -8).
TEST_F(Move, LineDefsAndSectorsMoveEachOfTheirVerticesOnce)
{
    int16_t a = AddSector(), b = AddSector();
    AddSquare(0, 0, 64, a);   /* Vertices 0..3 */
    AddSquare(200, 0, 64, b); /* Vertices 4..7 */
    SelectionList list = List({0, 1, 2, 3});
    MoveObjectsToCoords(KIND_LINEDEF, nullptr, 0, 0, 0);
    EXPECT_EQ(MoveObjectsToCoords(KIND_LINEDEF, list, 16, -8, 0), 1);
    EXPECT_EQ(Vertexes[0].x, 16);
    EXPECT_EQ(Vertexes[0].y, -8);
    EXPECT_EQ(Vertexes[2].x, 80);
    EXPECT_EQ(Vertexes[2].y, 56);
    EXPECT_EQ(Vertexes[4].x, 200);
    EXPECT_EQ(MadeMapChanges, 1);
    ForgetSelection(&list);

    list = List({b});
    // The starting point is kept between calls, so without this the second drag would be measured
    // from (16, -8).
    MoveObjectsToCoords(KIND_SECTOR, nullptr, 0, 0, 0);
    MoveObjectsToCoords(KIND_SECTOR, list, 32, 64, 0);
    EXPECT_EQ(Vertexes[4].x, 232);
    EXPECT_EQ(Vertexes[4].y, 64);
    EXPECT_EQ(Vertexes[6].x, 296);
    EXPECT_EQ(Vertexes[6].y, 128);
    EXPECT_EQ(Vertexes[0].x, 16);
    ForgetSelection(&list);
}

// Shows which point stands for each kind of object. A SideDef that no LineDef uses and a Sector
// without sides fall back to the middle of the map.
TEST_F(Move, RepresentativePoints)
{
    int16_t room = AddSector();
    int16_t empty = AddSector();
    AddSquare(0, 0, 64, room);
    AddVertex(3, 5);
    AddVertex(8, 10);
    AddLineDef(4, 5);
    AddThing(-7, 9);
    int16_t unused = AddSideDef(room);
    // The odd sums show the rounding: (-100 + 301) / 2 gives 100 and (-51 + 50) / 2 gives 0, both
    // cut toward zero.
    MapMinX = -100;
    MapMaxX = 301;
    MapMinY = -51;
    MapMaxY = 50;
    const struct {
        int16_t kind, n;
        int x, y;
    } cases[] = {
        {KIND_THING, 0, -7, 9},
        {KIND_VERTEX, 2, 64, 64},
        {KIND_LINEDEF, 4, 5, 7},     /* (11 / 2, 15 / 2) truncated */
        {KIND_LINEDEF, 1, 32, 64},
        {KIND_SIDEDEF, 2, 64, 32},   /* the middle of LineDef 2 */
        {KIND_SIDEDEF, unused, 100, 0},
        {KIND_SECTOR, room, 32, 32}, /* (8 * 32 + 4) / 8 */
        {KIND_SECTOR, empty, 100, 0},
    };
    for (const auto &c : cases) {
        // A value that no case expects, so a result that was never written is noticed.
        int16_t x = 12345, y = 12345;
        GetObjectCoords(c.kind, c.n, &x, &y);
        EXPECT_EQ(x, c.x) << "kind " << c.kind << " #" << c.n;
        EXPECT_EQ(y, c.y) << "kind " << c.kind << " #" << c.n;
    }
    int16_t x = 12345, y = 12345;
    // For a kind without a point the outputs keep what the caller put in them.
    GetObjectCoords(KIND_NODE, 0, &x, &y);
    EXPECT_EQ(x, 12345);
    EXPECT_EQ(y, 12345);
}

// Each corner is an end of two walls and is counted twice, so x adds up to 2 * 7 = 14 and y to 2 *
// 10 = 20. Half the count is added before dividing.
TEST_F(Move, SectorPointIsTheRoundedMean)
{
    int16_t s = AddSector();
    AddVertex(0, 0);
    AddVertex(0, 10);
    AddVertex(7, 0);
    AddWall(0, 1, s);
    AddWall(1, 2, s);
    AddWall(2, 0, s);
    /* Six end points: x (14 + 3) / 6 = 2, y (20 + 3) / 6 = 3. */
    int16_t x, y;
    GetObjectCoords(KIND_SECTOR, s, &x, &y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 3);
}

// The centre is worked out from the selected objects alone, so Thing 2 at (500, 500) neither moves
// nor shifts it.
TEST_F(Move, RotationTurnsAboutTheCentreOfTheObjects)
{
    AddThing(0, 0);
    AddThing(100, 0);
    AddThing(500, 500);
    SelectionList list = List({0, 1});
    RotateAndScaleObjects(KIND_THING, list, M_PI / 2, 1.0);
    /* About (50, 0): the Things end at (50, -50) and (50, 50), less the
       half that truncation toward zero takes off -49.5. */
    EXPECT_EQ(Things[0].x, 50);
    EXPECT_EQ(Things[0].y, -49);
    EXPECT_EQ(Things[1].x, 50);
    EXPECT_EQ(Things[1].y, 50);
    EXPECT_EQ(Things[2].x, 500);
    EXPECT_EQ(MadeMapChanges, 0);
    ForgetSelection(&list);

    /* Vertices go to the nearest multiple of 8 after scaling. */
    int16_t s = AddSector();
    AddSquare(0, 0, 64, s);
    list = List({0});
    RotateAndScaleObjects(KIND_SECTOR, list, 0.0, 1.5);
    // Scaling by 1.5 about (32, 32) turns the distance 32 into 48, so 0 goes to -16 and 64 to 80.
    int expected[4][2] = {{-16, -16}, {-16, 80}, {80, 80}, {80, -16}};
    for (int v = 0; v < 4; v++) {
        EXPECT_EQ(Vertexes[v].x, expected[v][0]) << v;
        EXPECT_EQ(Vertexes[v].y, expected[v][1]) << v;
    }
    EXPECT_EQ(MadeMapChanges, 1);
    ForgetSelection(&list);

    // Three sides of the square already touch all four Vertices, so the whole square shrinks.
    list = List({0, 1, 2});
    RotateAndScaleObjects(KIND_LINEDEF, list, 0.0, 0.5);
    /* About (32, 32): (-16, -16) to (8, 8), (80, 80) to (56, 56). */
    EXPECT_EQ(Vertexes[0].x, 8);
    EXPECT_EQ(Vertexes[2].y, 56);
    ForgetSelection(&list);
}

// Zero stands for no free tag. Sector 99 was made with tag 100, so clearing it frees exactly that
// number.
TEST_F(Move, NoFreeTagWhenEveryTagIsUsed)
{
    for (int t = 1; t <= 32767; t++)
        AddSector(0, 128, t);
    EXPECT_EQ(FindFreeTag(), 0);
    Sectors[99].tag = 0;
    EXPECT_EQ(FindFreeTag(), 100);
}

// The counts are 16-bit, and 32767 is the largest they can hold. The insert after that must end
// the program with code 5, which is why it runs in a death test's child process.
TEST_F(Insert, AKindHoldsAtMost32767Objects)
{
    // The text is matched against the child's stderr, so messages are sent there first.
    EXPECT_EXIT(
        {
            MessagesToStderr();
            for (int i = 0; i < 32767; i++)
                AddThing(i, 0);
            InsertObject(KIND_THING, -1, 0, 0);
        },
        ::testing::ExitedWithCode(5), "too many objects of one kind");
}

// Tags on LineDefs and on Sectors both count as used: Sector tag 4 with line tags 1, 2 and 2
// leaves 3 free.
TEST_F(Move, FreeTagIsTheSmallestUnused)
{
    EXPECT_EQ(FindFreeTag(), 1);
    AddSquare(0, 0, 64, AddSector(0, 128, 4));
    LineDefs[0].tag = 1;
    LineDefs[1].tag = 2;
    LineDefs[2].tag = 2;
    EXPECT_EQ(FindFreeTag(), 3);
    LineDefs[3].tag = 3;
    // Line tag 3 closes the gap and the Sector holds 4, so the search goes on to 5.
    EXPECT_EQ(FindFreeTag(), 5);
    Sectors[0].tag = -3; /* negative tags are not tags */
    EXPECT_EQ(FindFreeTag(), 4);
}

} // namespace
