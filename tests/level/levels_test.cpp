/*
 * levels_test.cpp -- loading levels: every Freedoom level against the
 * bytes of its lumps, small hand-made levels for the vertex packing and
 * renumbering, and the refusals of broken levels.
 */
#include "leveltest.h"
#include "zal.h"
#include "platform/platform.h"
#include "memory/memory.h"
#include "wad/wads.h"
#include "level/levels.h"
#include "display/gfx.h"
#include "ui/menus.h"
#include "objects/objects.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The WAD is opened once for the suite and stays open between its tests, so a test here must not
// close it. The level a test loads also stays in the global arrays until something forgets it.
class FreedoomLevels : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseMainWad(FreedoomWad()); }
    static void TearDownTestSuite()
    {
        ForgetLevelData();
        CloseWadFiles();
    }
};

// Names in the records are 8 bytes wide and have no terminator when all 8 are used. Taking exactly
// 8 bytes also brings the padding into the comparison.
std::string Field8(const char *p) { return std::string(p, 8); }

/* Every reader declares what it reads; the tests read all five arrays. */
void NeedAll()
{
    // The 0 ends the list of kinds. The call comes after ReadLevelData and again after an edit,
    // before the arrays are indexed.
    ObjectsNeeded(KIND_THING, KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX,
                  KIND_SECTOR, 0);
}

// Reads the directory offset from bytes 8 to 11 of the WAD header, low byte first: the bytes 10 27
// 00 00 in hex give 10000. The uint8_t casts keep bytes of 0x80 and above from being sign-extended
// over the others.
int32_t RawWadDirOffset(const std::string &wad)
{
    return (int32_t)((uint8_t)wad[8] | (uint8_t)wad[9] << 8 |
                     (uint8_t)wad[10] << 16 | (uint32_t)(uint8_t)wad[11] << 24);
}

/*
 * Loads level (e, m) and checks every record against the file's lumps:
 * vertices packed and renumbered, shared SideDefs unpacked.
 */
void ExpectLevelMatchesItsLumps(const RawWad &raw, int e, int m,
                                int *levels_with_unused)
{
    char levelname[16];
    LevelName(levelname, sizeof levelname, (int16_t)e, (int16_t)m);
    std::string name = levelname;
    SCOPED_TRACE(name);
    ReadLevelData((int16_t)e, (int16_t)m);
    ASSERT_NE(Level, nullptr);
    // The entry name fills up to 8 bytes and may lack a terminator, so strnlen bounds the read.
    EXPECT_EQ(std::string(Level->entry.name, strnlen(Level->entry.name, 8)), name);

    std::string th = raw.LevelLump(name, "THINGS");
    std::string ld = raw.LevelLump(name, "LINEDEFS");
    std::string sd = raw.LevelLump(name, "SIDEDEFS");
    std::string vx = raw.LevelLump(name, "VERTEXES");
    std::string se = raw.LevelLump(name, "SECTORS");
    // Joins two bytes, low one first, into a signed number: FF FF becomes -1, the value a LineDef
    // holds for a side it does not have. The caller must keep at + 1 inside the lump.
    auto i16 = [](const std::string &s, size_t at) {
        return (int16_t)((uint8_t)s[at] | (uint8_t)s[at + 1] << 8);
    };
    /* Each LineDef side gets its own SideDef: a side naming one an
       earlier side named gets a copy, numbered after the file's. */
    int filesides = (int)sd.size() / 30;
    // Starts as the identity, record i coming from file record i, and grows by one for each copy.
    // Its final length is therefore the SideDef count expected after loading.
    std::vector<int> sidesource;    /* file record of each SideDef */
    for (int i = 0; i < filesides; i++)
        sidesource.push_back(i);
    std::vector<int> wantside;      /* per LineDef: first, second */
    std::set<int> taken;
    // Walks the sides in file order, the first side at byte 10 of a record and the second at 12,
    // because the order decides the numbers of the copies. With 3 file SideDefs and sides 0, -1,
    // 1, 0 the result is wantside 0, -1, 1, 3 and sidesource 0, 1, 2, 0.
    for (int i = 0; i < (int)ld.size() / 14; i++)
        for (int at : {10, 12}) {
            int n = i16(ld, 14 * i + at);
            // The range tests come before the insert, so -1 and numbers past the file's SideDefs
            // never enter the set. They are expected back unchanged however often they occur.
            if (n >= 0 && n < filesides && !taken.insert(n).second) {
                wantside.push_back((int)sidesource.size());
                sidesource.push_back(n);
            } else {
                wantside.push_back(n);
            }
        }
    // The counts are settled first because the loops below index the lumps and the arrays by them.
    // A failed ASSERT returns from this helper alone, so the calling test goes on to its next
    // level.
    ASSERT_EQ(NumThings, (int)th.size() / 10);
    ASSERT_EQ(NumLineDefs, (int)ld.size() / 14);
    ASSERT_EQ(NumSideDefs, (int)sidesource.size());
    ASSERT_EQ(NumSectors, (int)se.size() / 26);
    ObjectsNeeded(KIND_THING, KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX,
                  KIND_SECTOR, 0);

    for (int i = 0; i < NumThings; i++) {
        const Thing &t = Things[i];
        ASSERT_EQ(t.x, i16(th, 10 * i));
        ASSERT_EQ(t.y, i16(th, 10 * i + 2));
        ASSERT_EQ(t.angle, i16(th, 10 * i + 4));
        ASSERT_EQ(t.type, i16(th, 10 * i + 6));
        ASSERT_EQ(t.flags, i16(th, 10 * i + 8));
    }
    /* The used vertices, in file order, get the new numbers. */
    std::set<int> used;
    // A std::set iterates in ascending order, which here is file order; the numbering below
    // depends on that.
    for (int i = 0; i < NumLineDefs; i++) {
        used.insert(i16(ld, 14 * i));
        used.insert(i16(ld, 14 * i + 2));
    }
    std::map<int, int> renumber;
    // Since C++17 the right side of an assignment is evaluated first, so size() is read before the
    // new key is inserted and numbering starts at 0. Used vertices 0, 2, 3, 5 map to 0, 1, 2, 3.
    for (int v : used)
        renumber[v] = (int)renumber.size();
    ASSERT_EQ(NumVertexes, (int)used.size());
    // Fewer used vertices than file records means the loader had some to drop. The count tells the
    // caller whether that path was exercised at all.
    if ((int)used.size() < (int)vx.size() / 4)
        (*levels_with_unused)++;
    for (int i = 0; i < NumLineDefs; i++) {
        const LineDef &l = LineDefs[i];
        // The lookup always finds its key, since both ends of each LineDef were put into the set
        // above. An absent key would be added silently with the value 0.
        ASSERT_EQ(l.start_vertex, renumber[i16(ld, 14 * i)]);
        ASSERT_EQ(l.end_vertex, renumber[i16(ld, 14 * i + 2)]);
        ASSERT_EQ(l.flags, i16(ld, 14 * i + 4));
        ASSERT_EQ(l.type, i16(ld, 14 * i + 6));
        ASSERT_EQ(l.tag, i16(ld, 14 * i + 8));
        // wantside holds two entries per LineDef, so LineDef i has its first side at 2 * i and its
        // second at 2 * i + 1.
        ASSERT_EQ(l.first_sidedef, wantside[2 * i]);
        ASSERT_EQ(l.second_sidedef, wantside[2 * i + 1]);
        ASSERT_GE(RefVertex(l.start_vertex), 0);
        ASSERT_GE(RefVertex(l.end_vertex), 0);
    }
    // The extremes start inverted, so the first vertex replaces all four. The loop runs over
    // renumber and not over the lump, which leaves unused vertices out of the expected bounds.
    int minx = 32767, miny = 32767, maxx = -32768, maxy = -32768;
    for (auto [old, now] : renumber) {
        int x = i16(vx, 4 * old), y = i16(vx, 4 * old + 2);
        ASSERT_EQ(Vertexes[now].x, x);
        ASSERT_EQ(Vertexes[now].y, y);
        minx = std::min(minx, x);
        maxx = std::max(maxx, x);
        miny = std::min(miny, y);
        maxy = std::max(maxy, y);
    }
    EXPECT_EQ(MapMinX, minx);
    EXPECT_EQ(MapMinY, miny);
    EXPECT_EQ(MapMaxX, maxx);
    EXPECT_EQ(MapMaxY, maxy);
    for (int i = 0; i < NumSideDefs; i++) {
        const SideDef &s = SideDefs[i];
        // A copy is checked against the record it was taken from, so it must match in offsets,
        // textures and Sector, not merely exist.
        int f = sidesource[i];
        ASSERT_EQ(s.x_offset, i16(sd, 30 * f));
        ASSERT_EQ(s.y_offset, i16(sd, 30 * f + 2));
        ASSERT_EQ(Field8(s.upper_texture), sd.substr(30 * f + 4, 8));
        ASSERT_EQ(Field8(s.lower_texture), sd.substr(30 * f + 12, 8));
        ASSERT_EQ(Field8(s.normal_texture), sd.substr(30 * f + 20, 8));
        ASSERT_EQ(s.sector, i16(sd, 30 * f + 28));
    }
    for (int i = 0; i < NumSectors; i++) {
        const Sector &s = Sectors[i];
        ASSERT_EQ(s.floor_height, i16(se, 26 * i));
        ASSERT_EQ(s.ceiling_height, i16(se, 26 * i + 2));
        ASSERT_EQ(Field8(s.floor_texture), se.substr(26 * i + 4, 8));
        ASSERT_EQ(Field8(s.ceiling_texture), se.substr(26 * i + 12, 8));
        ASSERT_EQ(s.light, i16(se, 26 * i + 20));
        ASSERT_EQ(s.type, i16(se, 26 * i + 22));
        ASSERT_EQ(s.tag, i16(se, 26 * i + 24));
    }
    // Forgetting must both zero the counts and null the array pointers; the two checks below cover
    // one each.
    ForgetLevelData();
    EXPECT_EQ(NumThings + NumLineDefs + NumSideDefs + NumVertexes +
                  NumSectors, 0);
    EXPECT_TRUE(!Things && !LineDefs && !SideDefs && !Vertexes &&
                !Sectors);
}

}  // namespace

/* Every record of every level equals the file's, vertices packed. */
TEST_F(FreedoomLevels, EveryLevelMatchesItsLumps)
{
    // The expected values are taken from the raw lumps and decoded by the test itself, so a
    // decoding error in the loader cannot hide on both sides of the comparison.
    RawWad raw(FreedoomWad());
    int levels_with_unused = 0;
    for (int e = 1; e <= 4; e++)
        for (int m = 1; m <= 9; m++)
            ExpectLevelMatchesItsLumps(raw, e, m, &levels_with_unused);
    /* Node builders append split vertices: real levels exercise dropping. */
    EXPECT_GT(levels_with_unused, 0);
}

/* DOOM II's levels, MAP01 .. MAP32, are episode 0 with their number. */
TEST(Freedoom2Levels, EveryLevelMatchesItsLumps)
{
    // This test has no fixture, so it opens its WAD and undoes everything itself at the end.
    UseMainWad(Freedoom2Wad());
    ASSERT_EQ(GameDoom2, 1);
    RawWad raw(Freedoom2Wad());
    int levels_with_unused = 0;
    for (int m = 1; m <= 32; m++)
        ExpectLevelMatchesItsLumps(raw, 0, m, &levels_with_unused);
    EXPECT_GT(levels_with_unused, 0);
    ForgetLevelData();
    // ForgetLevelData leaves Level set, and it points to a directory entry of the WAD closed on
    // the next line, so it is cleared by hand.
    Level = nullptr;
    CloseWadFiles();
}


// Forgetting a level releases its objects but not what is known about it: Level, the map bounds
// and both change flags must survive the call.
TEST_F(FreedoomLevels, ForgetKeepsLevelBoundsAndFlags)
{
    ReadLevelData(1, 1);
    NeedAll();
    MasterEntry *level = Level;
    int16_t bounds[4] = { MapMinX, MapMinY, MapMaxX, MapMaxY };
    MadeChanges = 1;
    MadeMapChanges = 1;
    ForgetLevelData();
    EXPECT_EQ(Level, level);
    EXPECT_EQ(MapMinX, bounds[0]);
    EXPECT_EQ(MapMinY, bounds[1]);
    EXPECT_EQ(MapMaxX, bounds[2]);
    EXPECT_EQ(MapMaxY, bounds[3]);
    EXPECT_EQ(MadeChanges, 1);
    EXPECT_EQ(MadeMapChanges, 1);
    // The flags are globals that outlive the test, so they are put back to 0 for the tests that
    // follow.
    MadeChanges = MadeMapChanges = 0;
}

TEST_F(FreedoomLevels, MissingLevelIsFatal)
{
    // EXPECT_EXIT runs the statement in a child process, so the fatal exit does not end the test
    // run. It matches the text against the child's stderr, which is why messages are sent there
    // first. The 5 in ExitedWithCode is the exit status, not the episode.
    EXPECT_EXIT({ MessagesToStderr(); ReadLevelData(5, 1); }, ::testing::ExitedWithCode(5),
                "level data not found");
}

/* ------------------------------------------------------------------ */
/* Hand-made levels                                                    */
/* ------------------------------------------------------------------ */

namespace {

/* Six vertices; 1 and 4 unused, 4 far outside the others. */
std::string SixVertices()
{
    return Le16(0) + Le16(0) +          /* 0 */
           Le16(-9000) + Le16(9000) +   /* 1: unused */
           Le16(64) + Le16(0) +         /* 2 */
           Le16(64) + Le16(-128) +      /* 3 */
           Le16(30000) + Le16(-30000) + /* 4: unused */
           Le16(-32) + Le16(96);        /* 5 */
}

/* A square over vertices 0, 2, 3, 5 with odd SideDef and Sector numbers. */
std::string FourLineDefs()
{
    // The arguments are start and end vertex, flags, type, tag, first and second SideDef. SideDef
    // 0 is named by the first LineDef and again by the last, so loading makes one copy, number 3.
    // With 4 SideDefs in all, 7 is still out of range.
    return LineDefBytes(0, 2, 1, 0, 0, 0, -1) +
           LineDefBytes(2, 3, 1, 0, 0, 1, 7) +     /* SideDef 7: none such */
           LineDefBytes(3, 5, 1, 0, 0, 2, -1) +
           LineDefBytes(5, 0, 4, 11, 3, -5, 0);    /* -5: none such */
}

std::string ThreeSideDefs()
{
    // The number at the end is the Sector. Only Sectors 0 and 1 are defined below, so the 9 leads
    // nowhere.
    return SideDefBytes(0, 0, "-", "-", "STARTAN3", 0) +
           SideDefBytes(8, 16, "BIGDOOR2", "-", "-", 1) +
           SideDefBytes(0, 0, "-", "-", "STARTAN3", 9); /* Sector 9: none */
}

std::string TwoSectors()
{
    return SectorBytes(0, 128, "FLOOR4_8", "CEIL3_5", 160, 0, 0) +
           SectorBytes(-16, 72, "NUKAGE1", "F_SKY1", 255, 7, 3);
}

// Each test opens its own small WAD in its body. TearDown also runs after a failed ASSERT, so no
// level or open file carries over into the next test.
class HandMadeLevels : public ::testing::Test {
protected:
    void TearDown() override
    {
        ForgetLevelData();
        CloseWadFiles();
    }
};

}  // namespace

TEST_F(HandMadeLevels, UnusedVerticesAreDroppedAndLineDefsRenumbered)
{
    UseMainWad(WriteWad(LevelLumps("E1M1", ThingBytes(16, -16, 90, 1, 7),
                                   FourLineDefs(), ThreeSideDefs(),
                                   SixVertices(), TwoSectors())));
    ReadLevelData(1, 1);
    NeedAll();
    ASSERT_EQ(NumVertexes, 4);
    // File vertices 0, 2, 3 and 5, in that order, become 0 to 3.
    const int want[4][2] = { { 0, 0 }, { 64, 0 }, { 64, -128 }, { -32, 96 } };
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(Vertexes[i].x, want[i][0]) << i;
        EXPECT_EQ(Vertexes[i].y, want[i][1]) << i;
    }
    // The same renumbering seen from the LineDefs: the last one ran from 5 to 0 in the file and
    // now runs from 3 to 0.
    const int ends[4][2] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 0 } };
    ASSERT_EQ(NumLineDefs, 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(LineDefs[i].start_vertex, ends[i][0]) << i;
        EXPECT_EQ(LineDefs[i].end_vertex, ends[i][1]) << i;
    }
    /* The unused vertices lie far outside; they must not widen the bounds. */
    EXPECT_EQ(MapMinX, -32);
    EXPECT_EQ(MapMaxX, 64);
    EXPECT_EQ(MapMinY, -128);
    EXPECT_EQ(MapMaxY, 96);
    ASSERT_EQ(NumThings, 1);
    EXPECT_EQ(Things[0].x, 16);
    EXPECT_EQ(Things[0].y, -16);
    EXPECT_EQ(Things[0].angle, 90);
    EXPECT_EQ(Things[0].type, 1);
    EXPECT_EQ(Things[0].flags, 7);
    EXPECT_EQ(LineDefs[3].type, 11);
    EXPECT_EQ(LineDefs[3].tag, 3);
    ASSERT_EQ(NumSectors, 2);
    EXPECT_EQ(Sectors[1].floor_height, -16);
    EXPECT_EQ(std::string(Sectors[1].ceiling_texture, 8), Name8("F_SKY1"));
    EXPECT_EQ(Sectors[1].light, 255);
    EXPECT_EQ(Sectors[1].type, 7);
}

TEST_F(HandMadeLevels, OutOfRangeReferencesAreKeptAndLeadNowhere)
{
    UseMainWad(WriteWad(LevelLumps("E1M1", "", FourLineDefs(),
                                   ThreeSideDefs(), SixVertices(),
                                   TwoSectors())));
    ReadLevelData(1, 1);
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    // Bad numbers are loaded as they stand, neither clamped nor turned into -1, so code that
    // follows a reference has to check its range first.
    EXPECT_EQ(LineDefs[1].second_sidedef, 7);
    EXPECT_EQ(LineDefs[3].first_sidedef, -5);
    EXPECT_EQ(SideDefs[2].sector, 9);
    // Sides count from 1, and -1 is the answer wherever the chain breaks: at the LineDef, the
    // side, the SideDef or the Sector. For LineDef 3, side 2, the file names SideDef 0, which
    // LineDef 0 already took. It becomes copy 3, and the copy still names Sector 0.
    const struct { int ld, side, sector; } cases[] = {
        { 0, 1, 0 },  { 0, 2, -1 },   /* no second side */
        { 1, 1, 1 },  { 1, 2, -1 },   /* SideDef 7 is not there */
        { 2, 1, -1 },                 /* its SideDef names Sector 9 */
        { 3, 1, -1 }, { 3, 2, 0 },    /* SideDef -5 */
        { 4, 1, -1 }, { -1, 1, -1 },  /* no such LineDef */
        { 0, 0, -1 }, { 0, 3, -1 },   /* no such side */
    };
    for (const auto &c : cases)
        EXPECT_EQ(SectorOfSide((int16_t)c.ld, c.side), c.sector)
            << c.ld << "/" << c.side;
}

/* Sides that share a SideDef get their own copies, numbered after the
   file's in LineDef order, so changing one changes no other. */
TEST_F(HandMadeLevels, SharedSideDefsAreUnpacked)
{
    std::string ld = LineDefBytes(0, 2, 1, 0, 0, 0, -1) +
                     LineDefBytes(2, 3, 4, 0, 0, 1, 0) +    /* 0 again */
                     LineDefBytes(3, 5, 4, 0, 0, 2, 2) +    /* 2 twice */
                     LineDefBytes(5, 0, 1, 0, 0, 9, 0);     /* 9: none such */
    UseMainWad(WriteWad(LevelLumps("E1M1", "", ld, ThreeSideDefs(),
                                   SixVertices(), TwoSectors())));
    ReadLevelData(1, 1);
    NeedAll();
    // The repeated sides get 3, 4 and 5 as they are met: the second sides of LineDefs 1, 2 and 3.
    // A single LineDef naming SideDef 2 on both sides also gets a copy. The 9 stays as it is,
    // being past the file's 3 records.
    const int want[4][2] = { { 0, -1 }, { 1, 3 }, { 2, 4 }, { 9, 5 } };
    // The file record behind each loaded SideDef: 3 and 5 are copies of 0, and 4 is a copy of 2.
    const int source[6] = { 0, 1, 2, 0, 2, 0 };
    ASSERT_EQ(NumSideDefs, 6);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(LineDefs[i].first_sidedef, want[i][0]) << i;
        EXPECT_EQ(LineDefs[i].second_sidedef, want[i][1]) << i;
    }
    std::string file = ThreeSideDefs();
    for (int i = 0; i < NumSideDefs; i++) {
        const SideDef &s = SideDefs[i];
        // Rebuilds the record in file layout with blank names, then overwrites the three 8-byte
        // name fields at 4, 12 and 20 with the raw bytes. This avoids treating an unterminated
        // name as a C string.
        std::string bytes = SideDefBytes(s.x_offset, s.y_offset, "", "", "",
                                         s.sector);
        bytes.replace(4, 8, s.upper_texture, 8);
        bytes.replace(12, 8, s.lower_texture, 8);
        bytes.replace(20, 8, s.normal_texture, 8);
        EXPECT_EQ(bytes, file.substr(30 * source[i], 30)) << i;
    }

    /* Deleting the first LineDef leaves the others their SideDefs. */
    DeleteObject(KIND_LINEDEF, 0);
    // The deletion changed the arrays and their counts, so the kinds are declared again before
    // they are read.
    NeedAll();
    ASSERT_EQ(NumLineDefs, 3);
    ASSERT_EQ(NumSideDefs, 5);
    // SideDef 0 went with its LineDef, so each higher number drops by one: 1, 3 becomes 0, 2 and
    // 2, 4 becomes 1, 3. The dangling 9 is shifted to 8 as well. The copies made from SideDef 0
    // are records of their own and remain.
    const int after[3][2] = { { 0, 2 }, { 1, 3 }, { 8, 4 } };
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(LineDefs[i].first_sidedef, after[i][0]) << i;
        EXPECT_EQ(LineDefs[i].second_sidedef, after[i][1]) << i;
    }
}

TEST_F(HandMadeLevels, EveryVertexUsedKeepsOrder)
{
    std::string vx = Le16(5) + Le16(6) + Le16(-7) + Le16(8) + Le16(9) +
                     Le16(-10);
    // The LineDefs name vertex 2 before 0 and 1, which tells numbering by file order from
    // numbering by first use. By file order each vertex keeps its number.
    std::string ld = LineDefBytes(2, 0, 0, 0, 0, -1, -1) +
                     LineDefBytes(1, 2, 0, 0, 0, -1, -1);
    UseMainWad(WriteWad(LevelLumps("E1M1", "", ld, "", vx, "")));
    ReadLevelData(1, 1);
    NeedAll();
    ASSERT_EQ(NumVertexes, 3);
    EXPECT_EQ(Vertexes[0].x, 5);
    EXPECT_EQ(Vertexes[1].y, 8);
    EXPECT_EQ(Vertexes[2].x, 9);
    EXPECT_EQ(LineDefs[0].start_vertex, 2);
    EXPECT_EQ(LineDefs[0].end_vertex, 0);
    EXPECT_EQ(LineDefs[1].start_vertex, 1);
    EXPECT_EQ(NumThings + NumSideDefs + NumSectors, 0);
    // A kind with no records has a null array, not an allocated empty one.
    EXPECT_TRUE(!Things && !SideDefs && !Sectors);
}

TEST_F(HandMadeLevels, NoLineDefsMeansNoVerticesAndBoundsUntouched)
{
    UseMainWad(WriteWad(LevelLumps("E2M3", ThingBytes(1, 2, 0, 1, 7), "", "",
                                   SixVertices(), TwoSectors())));
    // Four different marker values, so that a bound which is overwritten or swapped with another
    // shows up.
    MapMinX = 11;
    MapMinY = 12;
    MapMaxX = 13;
    MapMaxY = 14;
    ReadLevelData(2, 3);
    NeedAll();
    // The lump holds six vertices, but without LineDefs none is used and all are dropped. There is
    // then nothing to compute bounds from, so the old ones stay.
    EXPECT_EQ(NumVertexes, 0);
    EXPECT_EQ(Vertexes, nullptr);
    EXPECT_EQ(MapMinX, 11);
    EXPECT_EQ(MapMinY, 12);
    EXPECT_EQ(MapMaxX, 13);
    EXPECT_EQ(MapMaxY, 14);
    EXPECT_EQ(NumThings, 1);
    EXPECT_EQ(NumSectors, 2);
}

TEST_F(HandMadeLevels, RemainderBytesAreIgnored)
{
    // Counts are lump size divided by record size, rounded down: THINGS has 23 bytes for 2 records
    // of 10, LINEDEFS 21 for 1 of 14, SIDEDEFS 3 for none of 30, VERTEXES 9 for 2 of 4 and SECTORS
    // 53 for 2 of 26.
    UseMainWad(WriteWad(LevelLumps(
        "E1M1", ThingBytes(1, 2, 3, 4, 5) + ThingBytes(6, 7, 8, 9, 10) + "xyz",
        LineDefBytes(0, 1, 0, 0, 0, -1, -1) + "1234567", "abc",
        Le16(1) + Le16(2) + Le16(3) + Le16(4) + "v", TwoSectors() + "s")));
    ReadLevelData(1, 1);
    NeedAll();
    EXPECT_EQ(NumThings, 2);
    EXPECT_EQ(Things[1].flags, 10);
    EXPECT_EQ(NumLineDefs, 1);
    EXPECT_EQ(NumSideDefs, 0);
    EXPECT_EQ(NumVertexes, 2);
    EXPECT_EQ(NumSectors, 2);
}

/* Loading shows the same box DisplayMessage draws for its text. */
TEST_F(HandMadeLevels, LoadingShowsTheLevelsNameInABox)
{
    UseMainWad(WriteWad(LevelLumps("E2M3", "", "", "", "", TwoSectors())));
    InitGfx();
    // ScrMaxX and ScrMaxY are the last coordinates, hence the + 1; a pixel takes one byte.
    size_t size = (size_t)(ScrMaxX + 1) * (ScrMaxY + 1);
    ReadLevelData(2, 3);
    // The pixels are copied into a string at once, because the screen is cleared and drawn over
    // for the next picture.
    std::string shown((const char *)SysScreenPixels(), size);
    ClearScreen();
    DisplayMessage(-1, -1, "Reading data for level %s...", "E2M3");
    std::string want((const char *)SysScreenPixels(), size);
    // A control picture with another level name. It must differ, which shows that the comparison
    // notices the text and that the screen was not simply blank each time.
    ClearScreen();
    DisplayMessage(-1, -1, "Reading data for level %s...", "E2M4");
    std::string other((const char *)SysScreenPixels(), size);
    TermGfx();
    // Comparing inside EXPECT_TRUE keeps a failure from printing whole screens of binary data.
    EXPECT_TRUE(shown == want);
    EXPECT_FALSE(shown == other);
}

/* A level missing an entry before the next level borrows the next's. */
TEST_F(HandMadeLevels, EntryIsLookedUpPastTheLevelsEnd)
{
    std::vector<Lump> lumps = {
        { "E1M1", "" },
        { "THINGS", ThingBytes(1, 1, 0, 1, 7) },
        { "LINEDEFS", LineDefBytes(0, 1, 0, 0, 0, -1, -1) },
        { "SIDEDEFS", "" },
        { "VERTEXES", Le16(0) + Le16(0) + Le16(8) + Le16(8) },
    };
    // E1M1 above stops before SECTORS, so the search runs on into E1M2 and finds its two. E1M2 has
    // an empty THINGS too, and the count of 1 below shows that the level's own entry is taken
    // first.
    for (const Lump &l : LevelLumps("E1M2", "", "", "", "", TwoSectors()))
        lumps.push_back(l);
    UseMainWad(WriteWad(lumps));
    ReadLevelData(1, 1);
    NeedAll();
    EXPECT_EQ(NumThings, 1);
    EXPECT_EQ(NumSectors, 2);
}

/* LineDefs that between them use vertices 0 .. n - 1, each once. */
static std::string AllVerticesUsed(int n)
{
    std::string ld;
    for (int v = 0; v + 1 < n; v += 2)
        ld += LineDefBytes(v, v + 1, 0, 0, 0, -1, -1);
    // With an odd n the last vertex has no partner and is joined to vertex 0: for n = 5 the
    // LineDefs are 0-1, 2-3 and 4-0.
    if (n % 2)
        ld += LineDefBytes(n - 1, 0, 0, 0, 0, -1, -1);
    return ld;
}

TEST_F(HandMadeLevels, LargestVertexCountLoads)
{
    std::string vx;
    // 32767 is the largest count an int16_t holds. The coordinates also stay in 16 bits: x runs
    // from -16384 to 16382 and y from 0 down to -32766, which gives the bounds checked at the end.
    for (int v = 0; v < 32767; v++)
        vx += Le16(v - 16384) + Le16(-v);
    UseMainWad(WriteWad(LevelLumps("E1M1", "", AllVerticesUsed(32767), "",
                                   vx, "")));
    ReadLevelData(1, 1);
    NeedAll();
    ASSERT_EQ(NumVertexes, 32767);
    EXPECT_EQ(Vertexes[32766].x, 32766 - 16384);
    EXPECT_EQ(LineDefs[NumLineDefs - 1].start_vertex, 32766);
    EXPECT_EQ(MapMinX, -16384);
    EXPECT_EQ(MapMaxX, 16382);
    EXPECT_EQ(MapMinY, -32766);
    EXPECT_EQ(MapMaxY, 0);
}

/* Refused levels: the fatal message names what is wrong. */
TEST_F(HandMadeLevels, BrokenLevelsAreRefused)
{
    const std::string ld = LineDefBytes(0, 1, 0, 0, 0, -1, -1);
    const std::string vx2 = Le16(0) + Le16(0) + Le16(8) + Le16(8);
    std::vector<Lump> no_sectors = LevelLumps("E1M1", "", ld, "", vx2, "");
    // Entry 0 is the level's marker, so THINGS is entry 1 and SECTORS entry 8. The WAD has no
    // second level from which the erased entry could be borrowed.
    no_sectors.erase(no_sectors.begin() + 8);
    std::vector<Lump> no_things = LevelLumps("E1M1", "", ld, "", vx2, "");
    no_things.erase(no_things.begin() + 1);
    // Each message is searched for as a pattern within the output, so part of the text is enough.
    // The two cases with 32768 lie one past the limit. The last case shows that this limit is on
    // used vertices: an entry of 40000 is accepted as such, its count is reported unwrapped, and
    // the refusal is for Vertex -3.
    const struct {
        const char *what;
        std::vector<Lump> lumps;
        const char *message;
    } cases[] = {
        { "no SECTORS anywhere", no_sectors, "level E1M1 has no SECTORS entry" },
        { "no THINGS anywhere", no_things, "level E1M1 has no THINGS entry" },
        { "vertex past the end",
          LevelLumps("E1M1", "", ld + LineDefBytes(1, 2, 0, 0, 0, -1, -1), "",
                     vx2, ""),
          "LineDef #1 of level E1M1 uses Vertex #2, but the level has 2 "
          "vertices" },
        { "negative vertex",
          LevelLumps("E1M1", "", LineDefBytes(-3, 0, 0, 0, 0, -1, -1), "",
                     vx2, ""),
          "LineDef #0 of level E1M1 uses Vertex #-3" },
        { "LineDefs without vertices",
          LevelLumps("E1M1", "", ld, "", "", ""),
          "LineDef #0 of level E1M1 uses Vertex #0, but the level has 0 "
          "vertices" },
        { "more Things than 16 bits count",
          LevelLumps("E1M1", std::string(10 * 32768, '\0'), "", "", "", ""),
          "THINGS entry of level E1M1 holds 32768 records, more than 32767" },
        { "more used vertices than 16 bits count",
          LevelLumps("E1M1", "", AllVerticesUsed(32768), "",
                     std::string(4 * 32768, '\0'), ""),
          "the LineDefs of level E1M1 use 32768 vertices, more than 32767" },
        { "negative vertex in a VERTEXES entry of 40000",
          LevelLumps("E1M1", "", LineDefBytes(0, -3, 0, 0, 0, -1, -1), "",
                     std::string(4 * 40000, '\0'), ""),
          "LineDef #0 of level E1M1 uses Vertex #-3, but the level has 40000 "
          "vertices" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The WAD is opened in the test process, while the load that fails runs in the child, so
        // the loop can go on to the next case.
        UseMainWad(WriteWad(c.lumps));
        EXPECT_EXIT({ MessagesToStderr(); ReadLevelData(1, 1); }, ::testing::ExitedWithCode(5),
                    c.message);
    }
}

/* A directory that promises more bytes than the file holds. */
TEST_F(HandMadeLevels, TruncatedLumpIsAReadError)
{
    std::string wad = BuildWad("IWAD", LevelLumps("E1M1", "", "", "", "",
                                                   TwoSectors()));
    /* SECTORS is the ninth entry; claim ten times its size. */
    size_t dir = (size_t)RawWadDirOffset(wad);
    // Claims 520 bytes where the two Sectors take 52. As 520 is a whole 20 records of 26, the size
    // itself looks valid and it is the read that has to fail.
    std::string size = Le32(26 * 20);
    // A directory entry has 16 bytes: offset, size, then the 8-byte name. Counting from 0, SECTORS
    // is entry 8, so its size field is at dir + 132.
    wad.replace(dir + 16 * 8 + 4, 4, size);
    std::string path = MakeTempDir("level") + "/SHORT.WAD";
    WriteFileBytes(path, wad);
    UseMainWad(path);
    EXPECT_EXIT({ MessagesToStderr(); ReadLevelData(1, 1); }, ::testing::ExitedWithCode(5),
                "error reading from");
}

TEST_F(HandMadeLevels, NegativeLumpSizeIsRefused)
{
    std::string wad = BuildWad("IWAD", LevelLumps("E1M1", "", "", "", "",
                                                   TwoSectors()));
    size_t dir = (size_t)RawWadDirOffset(wad);
    // THINGS is entry 1, which puts its size at dir + 20. The value -10 is exactly minus one
    // record, so a check for whole records would let it pass; the sign has to be tested.
    wad.replace(dir + 16 * 1 + 4, 4, Le32(-10));  /* THINGS */
    std::string path = MakeTempDir("level") + "/NEG.WAD";
    WriteFileBytes(path, wad);
    UseMainWad(path);
    EXPECT_EXIT({ MessagesToStderr(); ReadLevelData(1, 1); }, ::testing::ExitedWithCode(5),
                "THINGS entry of level E1M1 has a negative size");
}
