/*
 * sectors_test.cpp -- splitting Sectors, doors, lifts and texture
 * alignment, on small hand-built levels.
 */
#include "zal.h"
#include "objects/objects.h"
#include "fixture.h"
#include "screen.h"

#include <functional>

namespace {

using Sectors_ = ObjectsTest;

TEST_F(Sectors_, SquareSplitBetweenOppositeCorners)
{
    int16_t s = AddSector(8, 120, 3);
    AddSquare(0, 0, 128, s); /* LineDefs 0 west, 1 north, 2 east, 3 south */
    SplitSector(0, 2);
    ASSERT_EQ(NumSectors, 2);
    EXPECT_EQ(memcmp(&Sectors[1], &Sectors[0], sizeof(Sector)), 0);
    ASSERT_EQ(NumLineDefs, 5);
    const LineDef &ld = LineDefs[4];
    EXPECT_EQ(ld.start_vertex, 0);
    EXPECT_EQ(ld.end_vertex, 2);
    EXPECT_EQ(ld.flags, 4);
    ASSERT_EQ(NumSideDefs, 6);
    EXPECT_EQ(SideDefs[ld.first_sidedef].sector, 0);
    EXPECT_EQ(SideDefs[ld.second_sidedef].sector, 1);
    EXPECT_EQ(Tex(SideDefs[ld.first_sidedef].normal_texture), "-");
    EXPECT_EQ(Tex(SideDefs[ld.second_sidedef].normal_texture), "-");
    EXPECT_EQ(Tex(SideDefs[ld.first_sidedef].upper_texture), "-");
    /* The two sides walked from corner 0 to corner 2 go to the new Sector. */
    const int expected[4] = {1, 1, 0, 0};
    for (int l = 0; l < 4; l++)
        EXPECT_EQ(SideDefs[LineDefs[l].first_sidedef].sector, expected[l]) << l;
    EXPECT_EQ(MadeMapChanges, 1);
    EXPECT_EQ(CheckReferences(), "");
    /* The new Sector lies north-west of the new LineDef. */
    EXPECT_EQ(GetCurObject(KIND_SECTOR, 16, 100, 16, 100), 1);
    EXPECT_EQ(GetCurObject(KIND_SECTOR, 100, 16, 100, 16), 0);
}

/* A room with an extra LineDef that the walk from 0 to 2 can get lost on. */
static void AddRoomWithHole(void)
{
    int16_t s = AddSector();
    AddVertex(0, 0);     /* A */
    AddVertex(0, 256);   /* B */
    AddVertex(256, 256); /* C */
    AddVertex(256, 0);   /* D */
    AddVertex(128, 192); /* E */
    AddVertex(64, 128);  /* F */
    /* A triangular hole touching the wall at B, numbered before B to C:
       from B the walk goes round the hole and comes back to B. */
    AddWall(0, 1, s);
    AddWall(1, 5, s);
    AddWall(5, 4, s);
    AddWall(4, 1, s);
    AddWall(1, 2, s);
    AddWall(2, 3, s);
    AddWall(3, 0, s);
}

static void AddRoomWithSpike(void)
{
    int16_t s = AddSector();
    AddVertex(0, 0);
    AddVertex(0, 256);
    AddVertex(256, 256);
    AddVertex(256, 0);
    AddVertex(64, 192);
    /* A LineDef from B into the room with the room on both sides. */
    AddWall(0, 1, s);
    AddTwoSided(1, 4, s, s);
    AddWall(1, 2, s);
    AddWall(2, 3, s);
    AddWall(3, 0, s);
}

static void AddOpenRoom(void)
{
    int16_t s = AddSector();
    AddVertex(0, 0);
    AddVertex(0, 128);
    AddVertex(128, 128);
    AddVertex(128, 0);
    AddWall(0, 1, s);
    AddWall(1, 2, s);
    AddWall(2, 3, s); /* no wall from 3 back to 0 */
}

static void AddRoomWithLoneVertex(void)
{
    AddSquare(0, 0, 128, AddSector());
    AddVertex(32, 32);
}

static void AddTwoRooms(void)
{
    AddSquare(0, 0, 128, AddSector());
    AddSquare(128, 0, 128, AddSector()); /* own Vertices 4..7 */
}

TEST_F(Sectors_, RefusedSplitsChangeNothing)
{
    const struct {
        const char *what;
        void (*build)(void);
        int16_t a, b;
        const char *line1, *line2;
    } cases[] = {
        {"hole", AddRoomWithHole, 0, 2,
         "Cannot find a closed path from Vertex #0 to Vertex #2",
         "Check if Sector #0 is closed (cannot go past Vertex #1)"},
        {"spike", AddRoomWithSpike, 0, 2,
         "Cannot find a closed path from Vertex #0 to Vertex #2",
         "Check if Sector #0 is closed (cannot go past Vertex #4)"},
        /* From the spike's tip the walk goes out along the spike and back
           along it to the tip, where a walk back at its start ends. */
        {"spike tip", AddRoomWithSpike, 4, 2,
         "Vertex #2 is not on the same Sector (#0) as Vertex #4", nullptr},
        {"open", AddOpenRoom, 2, 0,
         "Cannot find a closed path from Vertex #2 to Vertex #0",
         "Check if Sector #0 is closed (cannot go past Vertex #3)"},
        {"lone vertex", AddRoomWithLoneVertex, 4, 2,
         "Cannot find a closed path from Vertex #4 to Vertex #2",
         "There is no SideDef starting from Vertex #4 on Sector #0"},
        {"two rooms", AddTwoRooms, 0, 6,
         "Vertex #6 is not on the same Sector (#0) as Vertex #0", nullptr},
        {"outside", AddTwoRooms, 1, 5,
         "There is no Sector between Vertex #1 and Vertex #5", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ClearLevel();
        c.build();
        LevelSnapshot before = Snapshot();
        ExpectNotice(c.line1, c.line2, [&] { SplitSector(c.a, c.b); });
        EXPECT_TRUE(Snapshot() == before);
        EXPECT_EQ(MadeChanges, 0);
    }
}

TEST_F(Sectors_, NoSplitFromAVertexToItselfOrBetweenOneLineDef)
{
    /* Either would add a LineDef of no length, or cut one twice. */
    AddSquare(0, 0, 128, AddSector());
    LevelSnapshot before = Snapshot();
    ForgetTones();
    SplitSector(1, 1);
    SplitSector(0, 40);
    EXPECT_EQ(BeepsHeard(), 2);         /* a beep each, no notice */
    EXPECT_TRUE(Snapshot() == before);
    ExpectNotice("LineDefs #2 and #2 are not adjacent to the same Sector",
                 nullptr, [] { SplitLineDefsAndSector(2, 2); });
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(MadeChanges, 0);
}

TEST_F(Sectors_, SplittingTwoOppositeWallsAndTheSectorBetween)
{
    int16_t s = AddSector();
    AddSquare(0, 0, 128, s);
    SplitLineDefsAndSector(0, 2);
    EXPECT_EQ(NumVertexes, 6);
    EXPECT_EQ(Vertexes[4].x, 128); /* the middle of LineDef 2, cut first */
    EXPECT_EQ(Vertexes[4].y, 64);
    EXPECT_EQ(Vertexes[5].x, 0);
    EXPECT_EQ(Vertexes[5].y, 64);
    ASSERT_EQ(NumLineDefs, 7);
    EXPECT_EQ(LineDefs[6].start_vertex, 5);
    EXPECT_EQ(LineDefs[6].end_vertex, 4);
    ASSERT_EQ(NumSectors, 2);
    /* The northern half (LineDefs 1, the upper half of 2, and the upper
       half of 0) is the new Sector. */
    const int expected[6] = {0, 1, 1, 0, 0, 1};
    for (int l = 0; l < 6; l++)
        EXPECT_EQ(SideDefs[LineDefs[l].first_sidedef].sector, expected[l]) << l;
    EXPECT_EQ(CheckReferences(), "");
}

TEST_F(Sectors_, LineDefsOfDifferentSectorsAreNotSplit)
{
    AddTwoRooms();
    LevelSnapshot before = Snapshot();
    ExpectNotice("LineDefs #0 and #6 are not adjacent to the same Sector",
                 nullptr, [] { SplitLineDefsAndSector(0, 6); });
    EXPECT_TRUE(Snapshot() == before);
}

/*
 * West room 0, door 1 and east room 2 in a row.  LineDef 3 has the door
 * behind it (second side), LineDef 6 in front of it (first side); LineDefs
 * 4 and 5 are the door's tracks.
 */
static void AddDoorway(void)
{
    AddSector(0, 128);
    AddSector(16, 112);
    AddSector(0, 128);
    AddVertex(0, 0);
    AddVertex(0, 128);
    AddVertex(128, 128);
    AddVertex(128, 0);
    AddVertex(160, 128);
    AddVertex(160, 0);
    AddVertex(288, 128);
    AddVertex(288, 0);
    AddWall(0, 1, 0);
    AddWall(1, 2, 0);
    AddWall(3, 0, 0);
    AddTwoSided(2, 3, 0, 1);
    AddLineDef(2, 4, AddSideDef(1, "-", "PIPE1", "PIPE2"));
    AddWall(5, 3, 1);
    AddTwoSided(4, 5, 1, 2);
    AddWall(4, 6, 2);
    AddWall(6, 7, 2);
    AddWall(7, 5, 2);
    /* West face: a normal texture and no upper one. */
    SetName(SideDefs[LineDefs[3].first_sidedef].normal_texture, "STARTAN3");
    SetName(SideDefs[LineDefs[5].first_sidedef].normal_texture, "SUPPORT2");
}

TEST_F(Sectors_, DoorBetweenTwoRooms)
{
    AddDoorway();
    MakeDoorFromSector(1);
    for (int l : {3, 6}) {
        EXPECT_EQ(LineDefs[l].type, 1) << l;
        EXPECT_EQ(LineDefs[l].flags, 4) << l;
        EXPECT_EQ(SideDefs[LineDefs[l].second_sidedef].sector, 1) << l;
        EXPECT_EQ(Tex(SideDefs[LineDefs[l].second_sidedef].normal_texture),
                  "-");
    }
    /* LineDef 6 was turned round: from (160, 0) to (160, 128). */
    EXPECT_EQ(LineDefs[6].start_vertex, 5);
    EXPECT_EQ(LineDefs[6].end_vertex, 4);
    const SideDef &west = SideDefs[LineDefs[3].first_sidedef];
    EXPECT_EQ(Tex(west.upper_texture), "STARTAN3");
    EXPECT_EQ(Tex(west.normal_texture), "-");
    const SideDef &east = SideDefs[LineDefs[6].first_sidedef];
    EXPECT_EQ(east.sector, 2);
    EXPECT_EQ(Tex(east.upper_texture), "BIGDOOR2");
    EXPECT_EQ(Tex(east.normal_texture), "-");
    for (int l : {4, 5}) {
        const SideDef &track = SideDefs[LineDefs[l].first_sidedef];
        EXPECT_EQ(LineDefs[l].flags, 17) << l;
        EXPECT_EQ(Tex(track.upper_texture), "-") << l;
        EXPECT_EQ(Tex(track.lower_texture), "-") << l;
    }
    EXPECT_EQ(Tex(SideDefs[LineDefs[4].first_sidedef].normal_texture),
              "DOORTRAK");
    EXPECT_EQ(Tex(SideDefs[LineDefs[5].first_sidedef].normal_texture),
              "SUPPORT2");
    EXPECT_EQ(Sectors[1].ceiling_height, 16);
    EXPECT_EQ(Sectors[1].floor_height, 16);
    EXPECT_EQ(LineDefs[0].type, 0);
    EXPECT_EQ(MadeChanges, 1);
    EXPECT_EQ(CheckReferences(), "");
}

TEST_F(Sectors_, DoorWithThreeSidesIsAskedFirst)
{
    for (const char *answer : {"n", "y", "expert"}) {
        SCOPED_TRACE(answer);
        ClearLevel();
        AddDoorway();
        /* The northern track becomes a third way out, to a Sector 3. */
        LineDefs[4].second_sidedef = AddSideDef(AddSector(), "-");
        LevelSnapshot before = Snapshot();
        if (strcmp(answer, "expert") == 0) {
            Expert = 1;
            MakeDoorFromSector(1);
            Expert = 0;
        } else {
            ExpectQuestion("The door will have more than two sides.",
                           "Do you still want to create it?", answer,
                           [] { MakeDoorFromSector(1); });
        }
        if (*answer == 'n') {
            EXPECT_TRUE(Snapshot() == before);
        } else {
            EXPECT_EQ(LineDefs[4].type, 1);
            EXPECT_EQ(LineDefs[4].start_vertex, 4); /* turned round */
            EXPECT_EQ(Sectors[1].ceiling_height, 16);
        }
    }
}

TEST_F(Sectors_, DoorNeedsTwoWaysOut)
{
    AddDoorway();
    LineDefs[6].second_sidedef = -1; /* the east room is walled off */
    LevelSnapshot before = Snapshot();
    ExpectNotice("The door must be connected to two other Sectors.", nullptr,
                 [] { MakeDoorFromSector(1); });
    EXPECT_TRUE(Snapshot() == before);
}

TEST_F(Sectors_, NoDoorOrLiftOfASectorThatIsNotThere)
{
    /* Sides whose Sector is outside the array lead to no Sector; they must
       not pass for the sides of a Sector -1. */
    for (auto make : {MakeDoorFromSector, MakeLiftFromSector}) {
        ClearLevel();
        AddDoorway();
        SideDefs[LineDefs[3].second_sidedef].sector = 40;
        SideDefs[LineDefs[6].first_sidedef].sector = 40;
        LevelSnapshot before = Snapshot();
        ForgetTones();
        make(-1);
        EXPECT_EQ(BeepsHeard(), 1);
        EXPECT_TRUE(Snapshot() == before);
        EXPECT_EQ(MadeChanges, 0);
    }
}

TEST_F(Sectors_, LiftRisesToTheHighestNeighbour)
{
    const struct {
        int lift, east;        /* floor heights; the west room is at 0 */
        int result;            /* the lift's floor afterwards */
        int west_type, east_type;
    } cases[] = {
        {24, 64, 64, 62, 88},  /* the east room is as high: walk on */
        {100, 64, 100, 62, 62}, /* already higher than both */
        {-8, -16, 0, 88, 62},  /* the west room is the highest */
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lift);
        ClearLevel();
        AddDoorway();
        Sectors[1].floor_height = (int16_t)c.lift;
        Sectors[2].floor_height = (int16_t)c.east;
        LineDefs[0].tag = 1; /* so the free tag is 2 */
        MakeLiftFromSector(1);
        EXPECT_EQ(Sectors[1].floor_height, c.result);
        EXPECT_EQ(Sectors[1].tag, 2);
        EXPECT_EQ(LineDefs[3].type, c.west_type);
        EXPECT_EQ(LineDefs[6].type, c.east_type);
        for (int l : {3, 6}) {
            EXPECT_EQ(LineDefs[l].tag, 2) << l;
            EXPECT_EQ(LineDefs[l].flags, 4) << l;
            /* A walk-on LineDef is turned (once more) so the lift is in
               front of it. */
            int liftside = LineDefs[l].type == 88 ? LineDefs[l].first_sidedef
                                                  : LineDefs[l].second_sidedef;
            int outside = LineDefs[l].type == 88 ? LineDefs[l].second_sidedef
                                                 : LineDefs[l].first_sidedef;
            EXPECT_EQ(SideDefs[liftside].sector, 1) << l;
            EXPECT_EQ(Tex(SideDefs[liftside].normal_texture), "-") << l;
            EXPECT_EQ(Tex(SideDefs[outside].lower_texture) == "SHAWN2" ||
                          Tex(SideDefs[outside].lower_texture) == "STARTAN3",
                      true)
                << l;
            EXPECT_EQ(Tex(SideDefs[outside].normal_texture), "-") << l;
        }
        for (int l : {4, 5}) {
            EXPECT_EQ(LineDefs[l].flags, 1) << l;
            EXPECT_EQ(Tex(SideDefs[LineDefs[l].first_sidedef].upper_texture),
                      "-");
        }
        EXPECT_EQ(Tex(SideDefs[LineDefs[4].first_sidedef].normal_texture),
                  "STARTAN3");
        EXPECT_EQ(Tex(SideDefs[LineDefs[5].first_sidedef].normal_texture),
                  "SUPPORT2");
        EXPECT_EQ(CheckReferences(), "");
    }
}

TEST_F(Sectors_, LiftTexturesFaceTheLowerFloors)
{
    AddDoorway();
    Sectors[1].floor_height = 24;
    Sectors[2].floor_height = 64;
    MakeLiftFromSector(1);
    /* West: the outside's normal texture moved down; the inside faces the
       lowest floor, so it shows no lower texture. */
    const LineDef &w = LineDefs[3];
    EXPECT_EQ(Tex(SideDefs[w.first_sidedef].lower_texture), "STARTAN3");
    EXPECT_EQ(Tex(SideDefs[w.second_sidedef].lower_texture), "-");
    /* East: turned twice, so the lift is in front again; the outside had
       no texture and gets SHAWN2, and the inside gets SHAWN2 because the
       east floor is above the lowest neighbour's. */
    const LineDef &e = LineDefs[6];
    EXPECT_EQ(e.start_vertex, 4);
    EXPECT_EQ(e.end_vertex, 5);
    EXPECT_EQ(Tex(SideDefs[e.second_sidedef].lower_texture), "SHAWN2");
    EXPECT_EQ(Tex(SideDefs[e.first_sidedef].lower_texture), "SHAWN2");
}

TEST_F(Sectors_, LiftNeedsANeighbour)
{
    AddSquare(0, 0, 64, AddSector());
    LevelSnapshot before = Snapshot();
    ExpectNotice("The lift must be connected to at least one other Sector.",
                 nullptr, [] { MakeLiftFromSector(0); });
    EXPECT_TRUE(Snapshot() == before);
}

TEST_F(Sectors_, ReferenceHeightIsTheLowerCeiling)
{
    /* Sector 0 from 0 to 128 on the front; Sector 1 from 0 to c behind. */
    const struct {
        int other_ceiling;
        int front, back;
    } cases[] = {
        {96, 96, 96},    /* between floor and ceiling: the upper wall's top */
        {200, 128, 128}, /* above: each side sees the lower ceiling */
        {128, 128, 128},
        {0, 128, 0},     /* at the floor: our own ceiling */
        {-10, 128, -10},
    };
    for (const auto &c : cases) {
        ClearLevel();
        AddSector(0, 128);
        AddSector(0, (int16_t)c.other_ceiling);
        AddVertex(0, 0);
        AddVertex(0, 64);
        AddTwoSided(0, 1, 0, 1);
        EXPECT_EQ(GetTextureRefHeight(0), c.front) << c.other_ceiling;
        EXPECT_EQ(GetTextureRefHeight(1), c.back) << c.other_ceiling;
    }
    AddSideDef(0);  /* on no LineDef */
    AddSideDef(40); /* a Sector that is not there */
    EXPECT_EQ(GetTextureRefHeight(2), 128);
    EXPECT_EQ(GetTextureRefHeight(3), 0);
    EXPECT_EQ(GetTextureRefHeight(99), 0);
}

TEST_F(Sectors_, AligningYOffsets)
{
    AddSector(0, 128);
    AddSector(0, 72);
    AddSector(0, 300);
    AddVertex(0, 0);
    AddVertex(0, 64);
    for (int s = 0; s < 3; s++)
        AddWall(0, 1, s);
    SideDefs[0].y_offset = 33;
    SideDefs[2].y_offset = 5;
    SelectionList list = List({0, 1, 2});
    AlignTextures(&list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(SideDefs[0].y_offset, 0);
    EXPECT_EQ(SideDefs[1].y_offset, 56);
    EXPECT_EQ(SideDefs[2].y_offset, -44);
    EXPECT_EQ(MadeChanges, 1);
    MadeChanges = 0;
    AlignTextures(&list); /* empty: nothing */
    EXPECT_EQ(MadeChanges, 0);
}

TEST_F(Sectors_, AligningFarApartCeilingsWrapsTheDifference)
{
    /* Heights are 16-bit, and so is their difference: 32767 - (-32768)
       is -1, not 65535, before the remainder is taken. */
    const struct {
        int ref, other, offset;
    } cases[] = {
        {32767, -32768, -1},
        {-32768, 32767, 1},
        {-32768, 0, 0},
        {30000, -30000, -32},  /* 60000 is -5536 */
    };
    for (const auto &c : cases) {
        ClearLevel();
        AddSector(-32768, (int16_t)c.ref);
        AddSector(-32768, (int16_t)c.other);
        AddVertex(0, 0);
        AddVertex(0, 64);
        AddWall(0, 1, 0);
        AddWall(0, 1, 1);
        SelectionList list = List({0, 1});
        AlignTextures(&list);
        EXPECT_EQ(SideDefs[1].y_offset, c.offset) << c.ref << " " << c.other;
    }
}

} // namespace
