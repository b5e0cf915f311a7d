/*
 * play_test.cpp -- saved Freedoom levels played in Chocolate Doom: every
 * level rebuilt as it is, one copied without a rebuild, and E1M1 after
 * edits made with the editor's own operations.  Each saved file must also
 * hold sound node structures and the BLOCKMAP the block-by-block test
 * makes; then a demo must run to its end in the engine.
 */
#include "save/savecheck.h"
#include "editobj/editobj.h"
#include "support/doomplay.h"

#include <map>

using namespace screencheck;

namespace {

class PlayTest : public ::testing::TestWithParam<std::string> {
protected:
    std::string dir;

    void SetUp() override
    {
        OpenScreen();
        Expert = 1;
        dir = MakeTempDir("play");
        UseMainWad(FreedoomWad());
    }
    void TearDown() override
    {
        SysEventsFromText(nullptr);
        ForgetSelection(&errld);
        Expert = 0;
    }
    void Load(const std::string &level)
    {
        ReadLevelData((int16_t)(level[1] - '0'), (int16_t)(level[3] - '0'));
        MadeChanges = 0;
        MadeMapChanges = 0;
    }
    /* Saves the level (answering any "Errors found" box) and checks it. */
    std::string SaveChecked(const std::string &level, bool rebuilt)
    {
        std::string out = dir + "/SAVED.WAD";
        int16_t own = NumVertexes;
        Script("key Esc\n");
        SaveLevelData(KeptName(out));
        SysEventsFromText(nullptr);
        EXPECT_EQ(MadeChanges, 0);
        RawWad w(out);
        EXPECT_TRUE(IsOneLevelPwad(w, level));
        if (rebuilt) {
            EXPECT_EQ(MadeMapChanges, 0);
            EXPECT_TRUE(NodesAreSound(w, level, own));
            EXPECT_EQ(Words(w.LevelLump(level, "BLOCKMAP")), ReferenceBlockMap());
        }
        return out;
    }
    void ExpectPlays(const std::string &level, const std::string &pwad)
    {
        PlayResult r = PlayDemo(FreedoomWad(), pwad,
                                BuildDemo(level[1] - '0', level[3] - '0',
                                          WanderingMoves()));
        if (!r.available)
            GTEST_SKIP() << "Chocolate Doom or xvfb-run is not installed";
        EXPECT_TRUE(r.timed) << "status " << r.status << "\n" << r.output;
    }
};

/* Every level, its map declared changed: rebuilt from scratch. */
TEST_P(PlayTest, RebuiltLevelPlays)
{
    std::string level = GetParam();
    Load(level);
    MadeChanges = MadeMapChanges = 1;
    std::string out = SaveChecked(level, true);
    ExpectPlays(level, out);
}

std::vector<std::string> FreedoomLevels()
{
    std::vector<std::string> levels;
    for (int e = 1; e <= 4; e++)
        for (int m = 1; m <= 9; m++)
            levels.push_back("E" + std::to_string(e) + "M" + std::to_string(m));
    return levels;
}

INSTANTIATE_TEST_SUITE_P(Freedoom, PlayTest, ::testing::ValuesIn(FreedoomLevels()),
                         [](const auto &info) { return info.param; });

/* DOOM II's levels, MAP01 to MAP32 of Freedoom's second IWAD. */
class Doom2PlayTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        OpenScreen();
        Expert = 1;
    }
    void TearDown() override
    {
        SysEventsFromText(nullptr);
        ForgetSelection(&errld);
        Expert = 0;
        ForgetLevelData();
        CloseWadFiles();
    }
};

TEST_P(Doom2PlayTest, RebuiltLevelPlays)
{
    const std::string iwad = "/usr/share/games/doom/freedoom2.wad";
    if (!FileExists(iwad))
        GTEST_SKIP() << "no " << iwad;
    int map = GetParam();
    char level[8];
    snprintf(level, sizeof level, "MAP%02d", map);
    UseMainWad(iwad);
    ReadLevelData(0, (int16_t)map);
    MadeChanges = MadeMapChanges = 1;
    std::string out = MakeTempDir("play2") + "/SAVED.WAD";
    int16_t own = NumVertexes;
    Script("key Esc\n");
    SaveLevelData(KeptName(out));
    SysEventsFromText(nullptr);
    RawWad w(out);
    ASSERT_TRUE(IsOneLevelPwad(w, level));
    EXPECT_EQ(MadeMapChanges, 0);
    EXPECT_TRUE(NodesAreSound(w, level, own));
    EXPECT_EQ(Words(w.LevelLump(level, "BLOCKMAP")), ReferenceBlockMap());
    PlayResult r = PlayDemo(iwad, out, BuildDemo(1, map, WanderingMoves()));
    if (!r.available)
        GTEST_SKIP() << "Chocolate Doom or xvfb-run is not installed";
    EXPECT_TRUE(r.timed) << "status " << r.status << "\n" << r.output;
}

INSTANTIATE_TEST_SUITE_P(Freedoom2, Doom2PlayTest, ::testing::Range(1, 33),
                         [](const auto &info) {
                             char name[8];
                             snprintf(name, sizeof name, "MAP%02d", info.param);
                             return std::string(name);
                         });

class EditedPlayTest : public PlayTest {};

/* A list whose front is the first number given. */
SelectionList List(std::initializer_list<int16_t> numbers)
{
    std::vector<int16_t> v(numbers);
    SelectionList list = nullptr;
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        SelectObject(&list, *it);
    return list;
}

/* Deletes every Thing but the player's start. */
void DeleteMonstersAndItems()
{
    SelectionList list = nullptr;
    ObjectsNeeded(KIND_THING, 0);
    for (int16_t i = 0; i < NumThings; i++)
        if (Things[i].type != 1)
            SelectObject(&list, i);
    DeleteObjects(KIND_THING, &list);
}

/* Unused vertices after the used ones renumber nothing: copying the
   shipped nodes keeps the level whole. */
TEST_F(EditedPlayTest, ThingsDeletedWithoutRebuildPlays)
{
    Load("E1M1");
    DeleteMonstersAndItems();
    MadeChanges = 1;
    ASSERT_EQ(MadeMapChanges, 0);
    ASSERT_EQ(VertexesRenumbered, 0);
    std::string out = SaveChecked("E1M1", false);
    RawWad saved(out), shipped(FreedoomWad());
    for (const char *e : { "VERTEXES", "SEGS", "SSECTORS", "NODES", "REJECT",
                           "BLOCKMAP" })
        EXPECT_EQ(saved.LevelLump("E1M1", e), shipped.LevelLump("E1M1", e)) << e;
    ExpectPlays("E1M1", out);
}

/* The check itself: a level whose Segs name LineDefs it lacks crashes
   the engine, and the play says so. */
TEST_F(EditedPlayTest, ABrokenLevelDoesNotPlay)
{
    Load("E1M1");
    MadeChanges = MadeMapChanges = 1;
    RawWad w(SaveChecked("E1M1", true));
    int e = w.Find("SEGS");
    std::string bytes = w.bytes;
    for (int32_t at = w.dir[e].offset; at < w.dir[e].offset + w.dir[e].size;
         at += 12)
        bytes.replace(at + 6, 2, Le16(30000));
    std::string broken = dir + "/BROKEN.WAD";
    WriteFileBytes(broken, bytes);
    PlayResult r = PlayDemo(FreedoomWad(), broken,
                            BuildDemo(1, 1, WanderingMoves()), 60);
    if (!r.available)
        GTEST_SKIP() << "Chocolate Doom or xvfb-run is not installed";
    EXPECT_FALSE(r.timed) << r.output;
}

int16_t PlayerStart(int16_t *x, int16_t *y)
{
    ObjectsNeeded(KIND_THING, 0);
    for (int16_t i = 0; i < NumThings; i++)
        if (Things[i].type == 1) {
            *x = Things[i].x;
            *y = Things[i].y;
            return i;
        }
    return -1;
}

/* A point inside a Sector with no LineDef within the half sizes, away
   from the player's start. */
bool FindOpenSpot(int16_t sx, int16_t sy, int hw, int hh, int16_t *x, int16_t *y)
{
    for (int r = 256; r < 4096; r += 64)
        for (int a = 0; a < 360; a += 15) {
            int px = sx + (int)(r * cos(a * M_PI / 180)) / 8 * 8;
            int py = sy + (int)(r * sin(a * M_PI / 180)) / 8 * 8;
            if (GetCurObject(KIND_SECTOR, (int16_t)px, (int16_t)py, (int16_t)px,
                             (int16_t)py) < 0)
                continue;
            bool clear = true;
            for (int16_t n = 0; n < NumLineDefs && clear; n++)
                clear = !IsLineDefInside(n, (int16_t)(px - hw - 16),
                                         (int16_t)(py - hh - 16),
                                         (int16_t)(px + hw + 16),
                                         (int16_t)(py + hh + 16));
            if (clear) {
                *x = (int16_t)px;
                *y = (int16_t)py;
                return true;
            }
        }
    return false;
}

/* The Sectors on the other side of a Sector's two-sided LineDefs. */
std::set<int> Neighbours(int16_t s)
{
    std::set<int> around;
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    for (int16_t l = 0; l < NumLineDefs; l++) {
        int a = SectorOfSide(l, 1), b = SectorOfSide(l, 2);
        if (a == s && b >= 0 && b != s)
            around.insert(b);
        if (b == s && a >= 0 && a != s)
            around.insert(a);
    }
    return around;
}

/* The LineDefs with a side in the Sector. */
std::vector<int16_t> SectorLineDefs(int16_t s)
{
    std::vector<int16_t> lines;
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    for (int16_t l = 0; l < NumLineDefs; l++)
        if (SectorOfSide(l, 1) == s || SectorOfSide(l, 2) == s)
            lines.push_back(l);
    return lines;
}

/* A one-sided LineDef of at least 'length' units, away from the start. */
int16_t LongWall(int length, int16_t sx, int16_t sy, int16_t skip)
{
    ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
    for (int16_t l = 0; l < NumLineDefs; l++) {
        const LineDef &ld = LineDefs[l];
        if (l == skip || ld.second_sidedef >= 0)
            continue;
        const Vertex &a = Vertexes[ld.start_vertex], &b = Vertexes[ld.end_vertex];
        if ((a.x == b.x || a.y == b.y) && std::hypot(b.x - a.x, b.y - a.y) >= length
            && std::hypot(a.x - sx, a.y - sy) > 512)
            return l;
    }
    return -1;
}

TEST_F(EditedPlayTest, EditedE1M1Plays)
{
    Load("E1M1");
    int16_t sx = 0, sy = 0;
    ASSERT_GE(PlayerStart(&sx, &sy), 0);
    int16_t startsector = GetCurObject(KIND_SECTOR, sx, sy, sx, sy);

    /* Refusals show a notice: these keys answer any of them. */
    std::string escapes;
    for (int i = 0; i < 200; i++)
        escapes += "key Esc\n";
    Script(escapes);

    DeleteMonstersAndItems();

    /* A wall cut at its middle and the new Vertex pushed 16 units in. */
    int16_t wall = LongWall(256, sx, sy, -1);
    ASSERT_GE(wall, 0);
    SelectionList cut = List({ wall });
    SplitLineDefs(cut);
    ForgetSelection(&cut);
    int16_t mid = (int16_t)(NumVertexes - 1);
    ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
    {
        const Vertex a = Vertexes[LineDefs[wall].start_vertex];
        const Vertex m = Vertexes[mid];
        /* The first side faces right of the line's course: inward. */
        int dx = m.x - a.x, dy = m.y - a.y;
        int ix = dy > 0 ? 16 : dy < 0 ? -16 : 0, iy = dx > 0 ? -16 : dx < 0 ? 16 : 0;
        SelectionList one = List({ mid });
        MoveObjectsToCoords(KIND_VERTEX, nullptr, m.x, m.y, 0);
        MoveObjectsToCoords(KIND_VERTEX, one, (int16_t)(m.x + ix),
                            (int16_t)(m.y + iy), 0);
        ForgetSelection(&one);
        ObjectsNeeded(KIND_VERTEX, 0);
        EXPECT_EQ(Vertexes[mid].x, m.x + ix);
        EXPECT_EQ(Vertexes[mid].y, m.y + iy);
    }

    /* Another wall cut, and its middle merged back into its end. */
    int16_t other = LongWall(256, sx, sy, wall);
    ASSERT_GE(other, 0);
    int16_t lines = NumLineDefs;
    cut = List({ other });
    SplitLineDefs(cut);
    ForgetSelection(&cut);
    ObjectsNeeded(KIND_LINEDEF, 0);
    int16_t end = LineDefs[NumLineDefs - 1].end_vertex;
    SelectionList merge = List({ end, (int16_t)(NumVertexes - 1) });
    MergeVertices(&merge);
    EXPECT_EQ(NumLineDefs, lines);

    /* A four-sided Sector cut between opposite corners. */
    bool split = false;
    for (int16_t s = 0; s < NumSectors && !split; s++) {
        std::vector<int16_t> ls = SectorLineDefs(s);
        if (ls.size() != 4 || s == startsector)
            continue;
        ObjectsNeeded(KIND_LINEDEF, 0);
        int16_t v0 = LineDefs[ls[0]].start_vertex, v1 = LineDefs[ls[0]].end_vertex;
        int16_t far = -1;
        for (int16_t l : ls)
            for (int16_t v : { LineDefs[l].start_vertex, LineDefs[l].end_vertex })
                if (v != v0 && v != v1 && far < 0) {
                    bool touches = false;
                    for (int16_t k : ls)
                        touches |= (LineDefs[k].start_vertex == v0
                                    && LineDefs[k].end_vertex == v)
                                   || (LineDefs[k].start_vertex == v
                                       && LineDefs[k].end_vertex == v0);
                    if (!touches)
                        far = v;
                }
        if (far < 0)
            continue;
        int16_t before = NumSectors;
        SplitSector(v0, far);
        split = NumSectors == before + 1;
    }
    EXPECT_TRUE(split);

    /* A door and a lift of small Sectors with neighbours. */
    int made = 0;
    for (int16_t s = 0; s < NumSectors && made < 2; s++) {
        if (s == startsector || SectorLineDefs(s).size() > 8
            || Neighbours(s).size() < 2)
            continue;
        ObjectsNeeded(KIND_SECTOR, 0);
        Sector before = Sectors[s];
        if (made == 0)
            MakeDoorFromSector(s);
        else
            MakeLiftFromSector(s);
        ObjectsNeeded(KIND_SECTOR, 0);
        if (memcmp(&before, &Sectors[s], sizeof before) != 0)
            made++;
    }
    EXPECT_EQ(made, 2);

    /* A 256 x 128 rectangle and an eight-sided polygon of radius 64, as
       pillars in open floor. */
    int16_t rx, ry, px, py;
    ASSERT_TRUE(FindOpenSpot(sx, sy, 128, 64, &rx, &ry));
    int16_t before = NumLineDefs;
    Script("key 1\nkey Enter\nkey Enter\n");
    InsertStandardObject(-1, -1, rx, ry);
    EXPECT_EQ(NumLineDefs, before + 4);
    ASSERT_TRUE(FindOpenSpot(sx, sy, 64, 64, &px, &py));
    before = NumLineDefs;
    Script("key 2\nkey Enter\ntype 64\nkey Enter\n");
    InsertStandardObject(-1, -1, px, py);
    EXPECT_EQ(NumLineDefs, before + 8);
    SysEventsFromText(nullptr);

    ASSERT_EQ(MadeMapChanges, 1);
    std::string out = SaveChecked("E1M1", true);
    ExpectPlays("E1M1", out);
}

} // namespace
