/*
 * limits_test.cpp -- the vanilla limits check: the sample points, the
 * sweep (the same whatever the number of threads), the report and the
 * file's own limits, the map overlay, the editor's keys, and the game
 * itself stopping where the check says it will.
 */
#include "editor/loop_helpers.h"
#include "editor/mapscreen.h"
#include "level/leveltest.h"
#include "reliability/bigmap.h"
#include "objects/fixture.h"
#include "editobj/editobj.h"
#include "editor/limits_testing.h"
#include "render/render.h"
#include "save/save.h"
#include "support/doomplay.h"
#include "support/glyphs.h"

#include <cstdarg>
#include <dirent.h>
#include <map>
#include <regex>
#include <set>

namespace {

/* Sets a Sector's flats and light. */
void Dress(int16_t s, const char *floor, const char *ceiling, int light)
{
    ObjectsNeeded(KIND_SECTOR, 0);
    SetName(Sectors[s].floor_texture, floor);
    SetName(Sectors[s].ceiling_texture, ceiling);
    Sectors[s].light = (int16_t)light;
}

/* A rectangle of one-sided walls facing Sector s, clockwise. */
void AddRoom(int x0, int y0, int x1, int y1, int s)
{
    int16_t v = AddVertex(x0, y0);
    AddVertex(x0, y1);
    AddVertex(x1, y1);
    AddVertex(x1, y0);
    for (int i = 0; i < 4; i++)
        AddWall(v + i, v + (i + 1) % 4, s);
}

/*
 * A square island of Sector inner inside Sector outer: two-sided
 * LineDefs, the first side facing the island, the lower texture on the
 * side that faces outer.
 */
void AddIsland(int x, int y, int size, int inner, int outer)
{
    int16_t v = AddVertex(x, y);
    AddVertex(x, y + size);
    AddVertex(x + size, y + size);
    AddVertex(x + size, y);
    for (int i = 0; i < 4; i++) {
        int16_t front = AddSideDef(inner, "-");
        int16_t back = AddSideDef(outer, "-", "-", "STARTAN3");
        AddLineDef(v + i, v + (i + 1) % 4, front, back);
    }
}

/*
 * A hall 1280 wide with the Player 1 start at (0, 0) facing north, and in
 * front of it rows of small islands, each a Sector of its own height and
 * light: every one shows a floor and a ceiling no other shares.  Merged,
 * the islands are of the hall's own Sector.  Returns the islands made.
 */
int BuildIslandsLevel(bool merged)
{
    ClearLevel();
    int16_t hall = AddSector(0, 256);
    Dress(hall, "FLOOR4_8", "CEIL3_5", 160);
    AddRoom(-640, -64, 640, 960, hall);
    int islands = 0;
    for (int y = 192; y <= 832; y += 64)
        for (int x = -y; x + 32 <= y && x + 32 <= 600; x += 64) {
            if (x < -600)
                continue;
            int16_t s = hall;
            if (!merged) {
                s = AddSector(4 + 4 * (islands % 8), 256);
                Dress(s, "FLOOR4_8", "CEIL3_5", 96 + islands % 150);
            }
            AddIsland(x, y, 32, s, hall);
            islands++;
        }
    ObjectsNeeded(KIND_THING, 0);
    AddThing(0, 0, 1);
    ObjectsNeeded(KIND_THING, 0);
    Things[0].angle = 90;
    ObjectsNeeded(0);
    return islands;
}

/* The level in memory saved as E1M1 of a patch WAD, nodes rebuilt, the
   questions answered by the events; *saved set to 1 when it saved, else 0. */
std::string SaveAsE1M1(const std::string &path, const std::string &events = "key Esc\n",
                       int *saved = nullptr)
{
    static MasterEntry marker;
    marker = MasterEntry{};
    memcpy(marker.entry.name, "E1M1", 4);
    marker.wad = WadFileList;
    Level = &marker;
    int16_t expert = Expert;
    Expert = 1;
    MadeChanges = MadeMapChanges = 1;
    SysEventsFromText(events.c_str());
    int ok = SaveLevelData(KeptName(path));
    if (saved)
        *saved = ok;
    SysEventsFromText(nullptr);
    Expert = expert;
    return path;
}

/* The counts of one view from a map point. */
ViewCounts CountsAt(int x, int y, int angle16)
{
    ViewCamera cam;
    EXPECT_TRUE(CameraAt(x, y, 0, &cam));
    cam.angle = LimitAngle(angle16);
    ViewCounts c{};
    CountView(&cam, &c);
    return c;
}

int CountOf(const ViewCounts &c, int table)
{
    const int v[NUM_VIEW_TABLES] = { c.visplanes, c.drawsegs, c.vissprites, c.solidsegs };
    return v[table];
}

/* The points as comparable rows. */
std::vector<std::vector<int>> Rows(void)
{
    int32_t made = 0, swept = 0;
    const LimitPoint *p = GetLimitPoints(&made, &swept);
    std::vector<std::vector<int>> rows;
    for (int32_t i = 0; i < swept; i++) {
        std::vector<int> r = { p[i].x, p[i].y, p[i].z };
        for (int t = 0; t < NUM_VIEW_TABLES; t++) {
            r.push_back(p[i].count[t]);
            r.push_back(p[i].angle[t]);
        }
        rows.push_back(r);
    }
    return rows;
}

std::vector<std::string> ReportLines(void)
{
    LimitLine lines[32];
    int n = LimitsReport(lines, 32);
    std::vector<std::string> out;
    for (int i = 0; i < n; i++)
        out.push_back(std::string(lines[i].over ? "!" : " ") + lines[i].text);
    return out;
}

/* The line of the report that begins so; empty when there is none. */
std::string LineStarting(const std::vector<std::string> &lines, const std::string &head)
{
    for (const std::string &l : lines)
        if (l.compare(1, head.size(), head) == 0)
            return l;
    return "";
}

class LimitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VideoMode = 0;
        if (!SysScreenIsOpen())
            InitGfx();
        OpenMainWad(KeptName(FreedoomWad()));
        ForgetLimits();
    }
    void TearDown() override
    {
        SysEventsFromText(nullptr);
        ForgetLimits();
        ForgetView();
        ForgetLevelData();
        Level = nullptr;
        CloseWadFiles();
    }
    void Prepare()
    {
        const char *why = nullptr;
        ASSERT_TRUE(PrepareView(&why)) << (why ? why : "");
    }
};

}  // namespace

/*
 * Points lie every 32 units inside the Sectors where the player fits: a
 * room from -16 to 240 has 8 x 8, the room beside it, 40 high, none; and
 * a point on a wall belongs to no Sector.
 */
TEST_F(LimitsTest, PointsWhereThePlayerFits)
{
    ClearLevel();
    int16_t room = AddSector(0, 128);
    int16_t low = AddSector(0, 40);
    Dress(room, "FLOOR4_8", "CEIL3_5", 160);
    Dress(low, "FLOOR4_8", "CEIL3_5", 160);
    int16_t a = AddVertex(-16, -16), b = AddVertex(-16, 240), c = AddVertex(240, 240);
    int16_t d = AddVertex(240, -16), e = AddVertex(496, 240), f = AddVertex(496, -16);
    AddWall(a, b, room);
    AddWall(b, c, room);
    AddWall(d, a, room);
    AddTwoSided(c, d, room, low);
    AddWall(c, e, low);
    AddWall(e, f, low);
    AddWall(f, d, low);
    AddThing(64, 64, 1);
    Prepare();
    ASSERT_EQ(MakeLimitPoints(), 64);
    int32_t made = 0, swept = -1;
    const LimitPoint *p = GetLimitPoints(&made, &swept);
    EXPECT_EQ(swept, 0);
    std::set<std::pair<int, int>> at;
    for (int32_t i = 0; i < made; i++) {
        EXPECT_EQ(p[i].z, 41 * 65536);
        at.insert({ p[i].x, p[i].y });
    }
    for (int y = 0; y < 256; y += 32)
        for (int x = 0; x < 256; x += 32)
            EXPECT_TRUE(at.count({ x, y })) << x << ", " << y;
    /* South to north, west to east. */
    EXPECT_EQ(p[0].x, 0);
    EXPECT_EQ(p[0].y, 0);
    EXPECT_EQ(p[1].x, 32);
    EXPECT_EQ(p[8].y, 32);
}

/*
 * A point stands where a player's body would: 12 units from the edge of a
 * passage 40 high the body does not fit under it and no point is made;
 * 12 units from a step 24 up the point's eye is 41 over the step.  32
 * units further, in the room alone, every point has its eye at 41.
 */
TEST_F(LimitsTest, PointsBesideALowerCeilingOrAStep)
{
    struct { const char *what; int floor, ceiling; bool made; int eye; } cases[] = {
        { "low passage", 0, 40, false, 0 }, { "step", 24, 128, true, 65 },
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        ClearLevel();
        int16_t room = AddSector(0, 128);
        int16_t next = AddSector(k.floor, k.ceiling);
        Dress(room, "FLOOR4_8", "CEIL3_5", 160);
        Dress(next, "FLOOR4_8", "CEIL3_5", 160);
        int16_t a = AddVertex(-16, -16), b = AddVertex(-16, 240), c = AddVertex(236, 240);
        int16_t d = AddVertex(236, -16), e = AddVertex(492, 240), f = AddVertex(492, -16);
        AddWall(a, b, room);
        AddWall(b, c, room);
        AddWall(d, a, room);
        AddTwoSided(c, d, room, next);
        AddWall(c, e, next);
        AddWall(e, f, next);
        AddWall(f, d, next);
        AddThing(64, 64, 1);
        Prepare();
        MakeLimitPoints();
        int32_t made = 0, swept = 0;
        const LimitPoint *p = GetLimitPoints(&made, &swept);
        std::map<std::pair<int, int>, int32_t> eye;
        for (int32_t i = 0; i < made; i++)
            eye[std::make_pair(p[i].x, p[i].y)] = p[i].z;
        for (int y = 0; y < 256; y += 32) {
            auto near = std::make_pair(224, y), far = std::make_pair(192, y);
            ASSERT_EQ(eye.count(far), 1u) << y;
            EXPECT_EQ(eye[far], 41 * 65536) << y;
            ASSERT_EQ(eye.count(near), k.made ? 1u : 0u) << y;
            if (k.made) {
                EXPECT_EQ(eye[near], k.eye * 65536) << y;
            }
        }
    }
}

/* A room of 512 with a few islands of their own heights and lights. */
void BuildSmallLevel(void)
{
    ClearLevel();
    int16_t room = AddSector(0, 160);
    Dress(room, "FLOOR4_8", "CEIL3_5", 160);
    AddRoom(-256, -256, 256, 256, room);
    for (int i = 0; i < 6; i++) {
        int16_t s = AddSector(8 * i, 160 - 8 * i);
        Dress(s, i % 2 ? "FLAT1" : "FLOOR4_8", "CEIL3_5", 100 + 20 * i);
        AddIsland(-200 + 64 * i, 16 * i - 40, 40, s, room);
    }
    AddThing(0, -128, 1);
    AddThing(100, 100, 2035);
}

/*
 * The sweep gives the same points, counts and angles on one thread as on
 * many; each point's count is the highest of its 16 views, its angle the
 * first view with it.
 */
TEST_F(LimitsTest, SameResultOnOneThreadAsOnMany)
{
    BuildSmallLevel();
    Prepare();
    int32_t made = MakeLimitPoints();
    ASSERT_GT(made, 200);
    EXPECT_EQ(SweepLimits(1, 0), made);
    std::vector<std::vector<int>> one = Rows();
    MakeLimitPoints();
    EXPECT_EQ(SweepLimits(7, 0), made);
    EXPECT_EQ(Rows(), one);
    MakeLimitPoints();
    EXPECT_EQ(SweepLimits(0, 0), made);
    EXPECT_EQ(Rows(), one);

    for (size_t i = 0; i < one.size(); i += 23) {
        SCOPED_TRACE(std::to_string(one[i][0]) + ", " + std::to_string(one[i][1]));
        for (int t = 0; t < NUM_VIEW_TABLES; t++) {
            int best = -1, at = -1;
            for (int a = 0; a < LIMIT_ANGLES; a++) {
                int c = CountOf(CountsAt(one[i][0], one[i][1], a), t);
                if (c > best) {
                    best = c;
                    at = a;
                }
            }
            EXPECT_EQ(one[i][3 + 2 * t], best) << ViewTableName(t);
            EXPECT_EQ(one[i][4 + 2 * t], at) << ViewTableName(t);
        }
    }
}

/* The report names the worst view of each table as the points hold it,
   and how many points pass each limit. */
TEST_F(LimitsTest, ReportNamesTheWorstViews)
{
    BuildSmallLevel();
    Prepare();
    int32_t made = MakeLimitPoints();
    SweepLimits(0, 0);
    std::vector<std::vector<int>> rows = Rows();
    std::vector<std::string> lines = ReportLines();
    ASSERT_GE(lines.size(), 6u);
    const int limits[NUM_VIEW_TABLES] = { 128, 256, 128, 32 };
    for (int t = 0; t < NUM_VIEW_TABLES; t++) {
        size_t worst = 0;
        for (size_t i = 1; i < rows.size(); i++)
            if (rows[i][3 + 2 * t] > rows[worst][3 + 2 * t])
                worst = i;
        char want[120];
        snprintf(want, sizeof want, "%c%s: %d (limit %d) at (%d, %d) facing %s",
                 rows[worst][3 + 2 * t] > limits[t] ? '!' : ' ', ViewTableName(t), rows[worst][3 + 2 * t], limits[t], rows[worst][0],
                 rows[worst][1], LimitAngleName(rows[worst][4 + 2 * t]));
        EXPECT_EQ(lines[t], want);
        EXPECT_EQ(ViewTableLimit(t), limits[t]);
    }
    int past[NUM_VIEW_TABLES] = {};
    for (const std::vector<int> &r : rows)
        for (int t = 0; t < NUM_VIEW_TABLES; t++)
            past[t] += r[3 + 2 * t] > limits[t];
    char want[120];
    snprintf(want, sizeof want,
             "%cPoints past a limit: %d visplanes, %d drawsegs, %d vissprites, %d solidsegs",
             past[0] + past[1] + past[2] + past[3] ? '!' : ' ', past[0], past[1], past[2],
             past[3]);
    EXPECT_EQ(lines[4], want);
    EXPECT_EQ(lines[5], " (" + std::to_string(made) + " of " + std::to_string(made)
                            + " points, 16 views each)");
    EXPECT_STREQ(LimitAngleName(0), "East");
    EXPECT_STREQ(LimitAngleName(4), "North");
    EXPECT_STREQ(LimitAngleName(9), "West-SouthWest");
    EXPECT_EQ(LimitAngle(4), 0x40000000u);
    EXPECT_EQ(LimitAngle(15), 0xF0000000u);
}

/* Scrolling walls, type 48, along the room's west wall. */
void AddScrollers(int n)
{
    for (int i = 0; i < n; i++) {
        int16_t l = AddWall(0, 1, 0);
        ObjectsNeeded(KIND_LINEDEF, 0);
        LineDefs[l].type = 48;
    }
}

/* The file's own limits, each case on the small level with one change. */
TEST_F(LimitsTest, TheFilesOwnLimits)
{
    struct Case {
        const char *what;
        void (*change)(void);
        const char *head;
        const char *line;
    } cases[] = {
        { "ten deathmatch starts", [] { for (int i = 0; i < 10; i++) AddThing(-64 + 8 * i, 0, 11); },
          "Deathmatch", " Deathmatch starts: 10 (limit 10)" },
        { "eleven", [] { for (int i = 0; i < 11; i++) AddThing(-64 + 8 * i, 0, 11); },
          "Deathmatch", "!Deathmatch starts: 11 (limit 10)" },
        { "no Player 1", [] { ObjectsNeeded(KIND_THING, 0); Things[0].type = 2; },
          "No Player 1", "!No Player 1 start: the game cannot begin the level" },
        { "one Player 1", [] {}, "Player 1", " Player 1 start: 1" },
        { "64 scrollers", [] { AddScrollers(64); },
          "Scrolling", " Scrolling walls (type 48): 64 (limit 64)" },
        { "65 scrollers", [] { AddScrollers(65); },
          "Scrolling", "!Scrolling walls (type 48): 65 (limit 64)" },
        { "counts", [] {}, "Things", " Things 2, LineDefs 28, SideDefs 52 (limit 32767)" },
        { "counts 2", [] {}, "Vertices", " Vertices 28, Sectors 7 (limit 32767)" },
        { "a new level's REJECT", [] {}, "REJECT",
          " REJECT: none in a file yet (7 bytes for 7 Sectors)" },
        { "too wide", [] { AddRoom(-20000, -300, 20000, 300, 0); }, "BLOCKMAP",
          "!BLOCKMAP: the level is too wide for one" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BuildSmallLevel();
        c.change();
        std::vector<std::string> lines = ReportLines();
        EXPECT_EQ(LineStarting(lines, c.head), c.line);
        EXPECT_EQ(LineStarting(lines, "Visplanes"), "") << "nothing swept";
    }
}

/*
 * The BLOCKMAP as the save writes it: the lists whose offsets pass word
 * 32767, which the game reads as negative.  A room 14000 units wide has
 * 111 x 111 blocks: one list a block would start past it, but the save
 * shares the empty list and the same ones, which brings every list within
 * it, and the report says what the file holds.
 */
TEST_F(LimitsTest, BlockMapOffsetsPastWord32767)
{
    for (int wide : { 0, 1 }) {
        SCOPED_TRACE(wide);
        BuildSmallLevel();
        if (wide)
            AddRoom(-7000, -7000, 7000, 7000, 0);
        std::string line = LineStarting(ReportLines(), "BLOCKMAP");
        std::string path = SaveAsE1M1(MakeTempDir("limits") + "/E1M1.WAD");
        std::string bm = WadEntryNamed(ReadFileBytes(path), "BLOCKMAP");
        auto word = [&](size_t i) { return (uint8_t)bm[2 * i] | (uint8_t)bm[2 * i + 1] << 8; };
        long words = (long)bm.size() / 2, blocks = (long)word(2) * word(3), past = 0;
        for (long b = 0; b < blocks; b++)
            past += word(4 + b) > 32767;
        EXPECT_EQ(past, 0);
        if (wide) {
            EXPECT_LT(words, 4 + 3 * blocks);
        }
        char want[120];
        if (past)
            snprintf(want, sizeof want,
                     "!BLOCKMAP: %ld words, %ld of %ld lists past word 32767 (the game crashes)",
                     words, past, blocks);
        else
            snprintf(want, sizeof want, " BLOCKMAP: %ld words, every list within word 32767",
                     words);
        EXPECT_EQ(line, want);
        ForgetLevelData();
    }
}

/* The BLOCKMAP entry of a WAD file as words. */
std::vector<uint16_t> BlockMapWordsOf(const std::string &path)
{
    std::string bm = WadEntryNamed(ReadFileBytes(path), "BLOCKMAP");
    std::vector<uint16_t> w(bm.size() / 2);
    for (size_t i = 0; i < w.size(); i++)
        w[i] = (uint16_t)((uint8_t)bm[2 * i] | (uint8_t)bm[2 * i + 1] << 8);
    return w;
}

/*
 * Three copies of Freedoom's E1M5 side by side: even with the same lists
 * shared, lists start past word 32767.  The report gives the words, the
 * lists past it and the lists of the BLOCKMAP the save writes.
 */
TEST_F(LimitsTest, BlockMapListsPastWord32767EvenShared)
{
    /* With every array swapped at each allocation the big level's save
       takes minutes: this one swaps only when short. */
    int16_t swapalways = SwapAlways;
    SwapAlways = 0;
    std::string dir = MakeTempDir("limits");
    WriteFileBytes(dir + "/BIG3.WAD", ThreeE1M5());
    OpenPatchWad(KeptName(dir + "/BIG3.WAD"));
    ReadLevelData(1, 1);
    std::string line = LineStarting(ReportLines(), "BLOCKMAP");
    /* The notice, then the builder's doubts about this level. */
    std::vector<uint16_t> w = BlockMapWordsOf(SaveAsE1M1(dir + "/E1M1.WAD",
                                                         "key Esc\nkey Esc\n"));
    SwapAlways = swapalways;
    ASSERT_GT(w.size(), 4u);
    long blocks = (long)w[2] * w[3], past = 0;
    std::set<uint16_t> starts;
    for (long b = 0; b < blocks; b++) {
        past += w[4 + b] > 32767;
        starts.insert(w[4 + b]);
    }
    /* Shared, and still past it. */
    EXPECT_LT((long)starts.size(), blocks);
    EXPECT_GT(past, 0);
    char want[120];
    snprintf(want, sizeof want,
             "!BLOCKMAP: %ld words, %ld of %ld lists past word 32767 (the game crashes)",
             (long)w.size(), past, blocks);
    EXPECT_EQ(line, want);
}

/*
 * A room 32000 units wide, its walls in LineDefs 64 long: 252 x 252
 * blocks whose offsets alone take 63508 words, and a list of its own for
 * every block along the walls, which no sharing saves.  The report says
 * the BLOCKMAP is past what its offsets reach, with the words the save
 * names when it refuses the level, and the save writes nothing.
 */
TEST_F(LimitsTest, BlockMapPastWhatItsOffsetsReach)
{
    ClearLevel();
    int16_t room = AddSector(0, 128);
    const int half = 16000, piece = 64;
    int16_t first = NumVertexes;
    /* Clockwise from the south-west corner, the room on the right. */
    const int corners[4][2] = { { -half, -half }, { -half, half }, { half, half }, { half, -half } };
    for (int side = 0; side < 4; side++) {
        const int *a = corners[side], *b = corners[(side + 1) % 4];
        for (int k = 0; k < 2 * half / piece; k++)
            AddVertex(a[0] + (b[0] - a[0]) / (2 * half / piece) * k,
                      a[1] + (b[1] - a[1]) / (2 * half / piece) * k);
    }
    int16_t n = (int16_t)(NumVertexes - first);
    for (int16_t v = 0; v < n; v++)
        AddWall(first + v, first + (v + 1) % n, room);
    AddThing(0, 0, 1);
    ObjectsNeeded(0);

    std::string line = LineStarting(ReportLines(), "BLOCKMAP");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, std::regex(
        R"(!BLOCKMAP: (\d+) words, past the 65536 its offsets reach)"))) << line;
    long words = std::stol(m[1]);
    EXPECT_GT(words, 65536);

    std::string dir = MakeTempDir("limits");
    int saved = -1;
    SaveAsE1M1(dir + "/E1M1.WAD", "shot " + dir + "/refused.png\nkey Esc\n", &saved);
    EXPECT_EQ(saved, 0);
    Shot16 shot;
    ASSERT_TRUE(ReadShot(dir + "/refused.png", &shot));
    EXPECT_TRUE(ShowsTextAnywhere(shot, "The level was not saved:", WHITE));
    EXPECT_TRUE(ShowsTextAnywhere(shot, "the BLOCKMAP needs " + std::to_string(words)
                                            + " words; its offsets reach 65536",
                                  WHITE)) << line;
    /* Nor a half-written file beside it. */
    std::set<std::string> files;
    if (DIR *d = opendir(dir.c_str())) {
        while (const struct dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                files.insert(e->d_name);
        closedir(d);
    }
    EXPECT_EQ(files, std::set<std::string>{ "refused.png" });
}

/* A REJECT of the file too short for the Sectors of the level. */
TEST_F(LimitsTest, ARejectTooShortForTheSectors)
{
    BuildSmallLevel();
    std::string dir = MakeTempDir("limits");
    std::string path = SaveAsE1M1(dir + "/E1M1.WAD");
    ForgetLevelData();
    std::string wad = ReadFileBytes(path);
    std::vector<WadDirEntry> d = ReadWadDirectory(wad);
    /* The REJECT cut to 3 bytes, the entries after it moved down. */
    std::vector<Lump> lumps;
    for (const WadDirEntry &e : d) {
        std::string data = WadEntryData(wad, e);
        if (e.name == "REJECT")
            data.resize(3);
        lumps.push_back({ e.name, data });
    }
    WriteFileBytes(dir + "/CUT.WAD", BuildWad("PWAD", lumps));
    OpenPatchWad(KeptName(dir + "/CUT.WAD"));
    ReadLevelData(1, 1);
    EXPECT_EQ(LineStarting(ReportLines(), "REJECT"), "!REJECT: 3 bytes, 7 needed for 7 Sectors");
    ForgetLevelData();
    OpenPatchWad(KeptName(path));
    ReadLevelData(1, 1);
    EXPECT_EQ(LineStarting(ReportLines(), "REJECT"), " REJECT: 7 bytes for 7 Sectors (7 needed)");
    std::vector<std::string> lines = ReportLines();
    EXPECT_NE(LineStarting(lines, "Segs "), "");
}

/*
 * On the map, in Sectors mode, each point in the colour of its worst
 * visplane count: green under 100, yellow to 128, red past it; the worst
 * ringed.  A change of the level takes the points away.
 */
TEST_F(LimitsTest, TheOverlayColoursThePoints)
{
    BuildSmallLevel();
    Prepare();
    MakeLimitPoints();
    SweepLimits(0, 0);
    int32_t swept = 0;
    LimitPoint *p = LimitPointsForTesting(&swept);
    ASSERT_GT(swept, 8);
    const int counts[4] = { 99, 100, 128, 129 };
    const int colours[4] = { LIGHTGREEN, YELLOW, YELLOW, LIGHTRED };
    int picked[4];
    for (int k = 0; k < 4; k++) {
        picked[k] = 3 * k + 40;
        p[picked[k]].count[VIEW_VISPLANES] = (int16_t)counts[k];
    }
    for (int32_t i = 0; i < swept; i++) {
        for (int t = 1; t < NUM_VIEW_TABLES; t++)
            p[i].count[t] = 1;
        if (i != picked[0] && i != picked[1] && i != picked[2] && i != picked[3])
            p[i].count[VIEW_VISPLANES] = 5;
    }
    SetScale(2);
    CenterMapAroundCoords(0, 0);
    DrawMap(KIND_SECTOR, 0);
    for (int k = 0; k < 4; k++) {
        SCOPED_TRACE(counts[k]);
        EXPECT_EQ(MapPixel(p[picked[k]].x, p[picked[k]].y), colours[k]);
    }
    int16_t wx, wy;
    uint32_t wa;
    ASSERT_TRUE(LimitsWorstView(&wx, &wy, &wa));
    EXPECT_EQ(wx, p[picked[3]].x);
    EXPECT_EQ(wy, p[picked[3]].y);
    EXPECT_EQ(wa, LimitAngle(p[picked[3]].angle[VIEW_VISPLANES]));
    /* Ringed in white, 16 + 2 x 2 units out at scale 2. */
    EXPECT_EQ(MapPixel(wx + 20, wy), WHITE);

    /* 3 near a point opens on it: the worst view within 16 units, else
       the nearest point's worst visplane view. */
    int16_t nx, ny;
    uint32_t na;
    ASSERT_TRUE(LimitsViewNear((int16_t)(wx + 10), (int16_t)(wy - 16), &nx, &ny, &na));
    EXPECT_EQ(nx, wx);
    EXPECT_EQ(ny, wy);
    EXPECT_EQ(na, wa);
    p[picked[0]].angle[VIEW_VISPLANES] = 5;
    ASSERT_TRUE(LimitsViewNear((int16_t)(p[picked[0]].x + 3), (int16_t)(p[picked[0]].y - 12),
                               &nx, &ny, &na));
    EXPECT_EQ(nx, p[picked[0]].x);
    EXPECT_EQ(ny, p[picked[0]].y);
    EXPECT_EQ(na, 0x50000000u);
    EXPECT_FALSE(LimitsViewNear(3000, 3000, &nx, &ny, &na));

    /* Other modes show no points. */
    DrawMap(KIND_THING, 0);
    EXPECT_NE(MapPixel(p[picked[3]].x, p[picked[3]].y), LIGHTRED);

    /* A step of the level (an edit) makes them stale. */
    UndoReset();
    UndoOpen();
    ObjectsNeeded(KIND_THING, 0);
    Things[1].x = 96;
    UndoCommit();
    DrawMap(KIND_SECTOR, 0);
    EXPECT_NE(MapPixel(p[picked[3]].x, p[picked[3]].y), LIGHTRED);
    EXPECT_FALSE(LimitsWorstView(&wx, &wy, &wa));
    UndoReset();
}

/*
 * Against the game: the islands in front of the start need more than 128
 * visplanes, and Chocolate Doom stops there with its visplane error; the
 * check reports more than 128 at that start.  With the islands merged
 * into the hall the game plays, and the check finds under 128 anywhere.
 */
TEST_F(LimitsTest, TheGameOverflowsWhereTheCheckSays)
{
    for (bool merged : { false, true }) {
        SCOPED_TRACE(merged ? "merged" : "islands");
        int islands = BuildIslandsLevel(merged);
        ASSERT_GT(islands, 100);
        std::string path = SaveAsE1M1(MakeTempDir("limits") + "/E1M1.WAD");
        ASSERT_TRUE(FileExists(path));
        Prepare();
        ViewCounts start = CountsAt(0, 0, 4);
        MakeLimitPoints();
        SweepLimits(0, 0);
        std::vector<std::vector<int>> rows = Rows();
        int at_start = -1, worst = 0;
        for (const std::vector<int> &r : rows) {
            if (r[0] == 0 && r[1] == 0)
                at_start = r[3];
            worst = std::max(worst, r[3]);
        }
        std::string line = LineStarting(ReportLines(), "Visplanes");
        if (merged) {
            EXPECT_LT(start.visplanes, 128);
            EXPECT_LT(worst, 128);
            EXPECT_EQ(line[0], ' ') << line;
        } else {
            EXPECT_GT(start.visplanes, 128);
            EXPECT_GE(at_start, start.visplanes);
            EXPECT_EQ(line[0], '!') << line;
        }
        ForgetView();

        PlayResult r = PlayDemo(FreedoomWad(), path, BuildDemo(1, 1, { { 20, 0, 0, 0 } }));
        if (!r.available)
            GTEST_SKIP() << "Chocolate Doom or xvfb-run is not installed";
        if (merged) {
            EXPECT_TRUE(r.timed) << r.output;
        } else {
            EXPECT_FALSE(r.timed) << r.output;
            EXPECT_NE(r.output.find("no more visplanes"), std::string::npos) << r.output;
        }
        ForgetLevelData();
    }
}

/*
 * Freedoom's E1M1 (0.12) keeps within the visplanes, vissprites and solid
 * ranges from every point, and within every limit of the file; from its
 * Player 1 start the check counts what the 3D Preview's line shows.  Its
 * open east end asks more than 256 drawsegs from some points (the game
 * then leaves the walls past the 256th undrawn; the preview's picture
 * there matches the game's): the report says where, as the views count.
 */
TEST_F(LimitsTest, FreedoomE1M1WithinTheLimitsThatStopTheGame)
{
    ReadLevelData(1, 1);
    Prepare();
    ObjectsNeeded(KIND_THING, 0);
    int16_t sx = 0, sy = 0, sa = 0;
    for (int16_t t = 0; t < NumThings; t++)
        if (Things[t].type == 1) {
            sx = Things[t].x;
            sy = Things[t].y;
            sa = Things[t].angle;
        }
    ObjectsNeeded(0);
    ViewCamera cam;
    ASSERT_TRUE(CameraAt(sx, sy, sa, &cam));
    ViewCounts counted{}, drawn{};
    CountView(&cam, &counted);
    std::vector<uint8_t> pixels(320 * 200);
    RenderView(&cam, pixels.data(), 320, 200, &drawn);
    EXPECT_EQ(counted.visplanes, drawn.visplanes);
    EXPECT_EQ(counted.drawsegs, drawn.drawsegs);
    EXPECT_EQ(counted.vissprites, drawn.vissprites);
    EXPECT_EQ(counted.solidsegs, drawn.solidsegs);
    EXPECT_GT(drawn.visplanes, 1);

    int32_t made = MakeLimitPoints();
    EXPECT_GT(made, 1000);
    EXPECT_EQ(SweepLimits(0, 0), made);
    std::vector<std::string> lines = ReportLines();
    for (const std::string &l : lines) {
        if (l.compare(1, 8, "Drawsegs") == 0 || l.compare(1, 6, "Points") == 0)
            continue;
        EXPECT_EQ(l[0], ' ') << l;
    }
    std::smatch m;
    std::string drawsegs = LineStarting(lines, "Drawsegs: ");
    ASSERT_TRUE(std::regex_match(drawsegs, m, std::regex(
        R"(.Drawsegs: (\d+) \(limit 256\) at \((-?\d+), (-?\d+)\) facing (\S+))")));
    int worst = std::stoi(m[1]);
    int angle = -1;
    for (int a = 0; a < LIMIT_ANGLES; a++)
        if (m[4] == LimitAngleName(a))
            angle = a;
    ASSERT_GE(angle, 0);
    EXPECT_EQ(CountsAt(std::stoi(m[2]), std::stoi(m[3]), angle).drawsegs, worst);
    std::string past = LineStarting(lines, "Points past a limit: ");
    EXPECT_NE(past.find(" 0 visplanes,"), std::string::npos) << past;
    EXPECT_NE(past.find(" 0 vissprites, 0 solidsegs"), std::string::npos) << past;
}

/*
 * F10, 6 on the editor's map: the meter while the sweep runs, the report
 * with the visplanes past their limit in red, P writing the map with the
 * points beside the level, then the points over the Sectors mode, and X
 * putting the worst view under the pointer at the screen's centre.
 */
TEST_F(EditorSession, VanillaLimitsFromTheCheckMenu)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    BuildIslandsLevel(false);
    /* The mouse line keeps the keys after it from the sweep's polls. */
    Run("key F10\nkey 6\nshot " + Shot("meter.png") + "\nmouse 600 400 0\n"
        "shot " + Shot("report.png") + "\nkey p\nkey Enter\nkey Enter\n"
        "mouse 600 400 0\nshot " + Shot("map.png") + "\nkey x\nmouse 600 400 0\n"
        "shot " + Shot("jump.png") + "\nkey Esc\n");
    ASSERT_EQ(chdir(cwd), 0);

    Shot16 meter, report, map, jump;
    ASSERT_TRUE(ReadShot(Shot("meter.png"), &meter));
    EXPECT_TRUE(ShowsTextAnywhere(meter, "Checking vanilla limits...", WHITE));
    EXPECT_TRUE(ShowsTextAnywhere(meter, "Esc stops, keeping what was found", YELLOW));
    ASSERT_TRUE(ReadShot(Shot("report.png"), &report));
    EXPECT_TRUE(ShowsTextAnywhere(report, "Vanilla limits", WHITE));
    EXPECT_TRUE(ShowsTextAnywhere(report, "Visplanes: ", LIGHTRED));
    EXPECT_TRUE(ShowsTextAnywhere(report, "Player 1 start: 1", BLACK));

    /* The picture: the map in Sectors mode's colours with the points. */
    PngImage png;
    ASSERT_TRUE(ReadIndexedPng(dir + "/E1M1LIM.PNG", &png));
    std::map<int, long> colours;
    for (uint8_t c : png.pixels)
        colours[c]++;
    EXPECT_GT(colours[LIGHTRED], 100);

    ASSERT_TRUE(ReadShot(Shot("map.png"), &map));
    long red = 0;
    for (uint8_t c : map.pixels)
        red += c == LIGHTRED;
    EXPECT_GT(red, 100);
    /* X: the worst view at the centre, ringed in white. */
    ASSERT_TRUE(ReadShot(Shot("jump.png"), &jump));
    int cx = jump.width / 2 - 1, cy = jump.height / 2 - 1, white = 0;
    for (int y = cy - 40; y <= cy + 40; y++)
        for (int x = cx - 40; x <= cx + 40; x++)
            white += jump.At(x, y) == WHITE;
    EXPECT_GT(white, 8);
    EXPECT_EQ(jump.At(cx, cy) == LIGHTRED || jump.At(cx, cy) == WHITE
                  || jump.At(cx + 1, cy + 1) == LIGHTRED, true);
}

/* Esc during the sweep stops it; the report says how far it went. */
TEST_F(EditorSession, EscStopsTheSweepKeepingWhatWasFound)
{
    ReadLevelData(1, 1);
    Run("key F10\nkey 6\nkey Esc\nshot " + Shot("report.png") + "\nkey Enter\nkey Esc\n");
    Shot16 report;
    ASSERT_TRUE(ReadShot(Shot("report.png"), &report));
    EXPECT_TRUE(ShowsTextAnywhere(report, "Vanilla limits", WHITE));
    EXPECT_TRUE(ShowsTextAnywhere(report, "views each: stopped)", BLACK)
                || ShowsTextAnywhere(report, "Stopped before the first point", BLACK));
    /* The file's own limits are there all the same. */
    EXPECT_TRUE(ShowsTextAnywhere(report, "Player 1 start: 1", BLACK));
}

/*
 * X then 3: the 3D Preview opens on the worst view, facing its angle (a
 * sixteenth of a turn, which the preview's own 45-degree steps do not
 * have), and its limits line shows the count the report gave.
 */
TEST_F(EditorSession, ThreeOpensThePreviewOnTheWorstView)
{
    BuildIslandsLevel(false);
    const char *why = nullptr;
    ASSERT_TRUE(PrepareView(&why)) << (why ? why : "");
    MakeLimitPoints();
    SweepLimits(0, 0);
    int16_t wx, wy;
    uint32_t wa;
    ASSERT_TRUE(LimitsWorstView(&wx, &wy, &wa));
    ViewCamera cam;
    ASSERT_TRUE(CameraAt(wx, wy, 0, &cam));
    cam.angle = wa;
    ViewCounts c{};
    CountView(&cam, &c);
    ForgetLimits();
    ForgetView();
    ASSERT_GT(c.visplanes, 128);

    Run("key F10\nkey 6\nmouse 600 400 0\nkey Enter\nkey x\nkey 3\nshot "
        + Shot("preview.png") + "\nkey Esc\nkey Esc\n");
    Shot16 preview;
    ASSERT_TRUE(ReadShot(Shot("preview.png"), &preview));
    unsigned degrees = (unsigned)(((uint64_t)wa * 360 + (1u << 31)) >> 32) % 360;
    char where[80], count[40];
    snprintf(where, sizeof where, "3D Preview  (%d, %d) facing %u", wx, wy, degrees);
    snprintf(count, sizeof count, "Visplanes %d/128", c.visplanes);
    /* In the game's palette: the text in whatever index its first lit
       pixel has; the count in a strong red. */
    auto colour_of = [&](const std::string &text) {
        int gr, gc;
        FirstLitPixel((unsigned char)text[0], &gr, &gc);
        /* Exactly the glyphs' pixels in that colour. */
        auto exact = [&](int x, int y, int c) {
            for (size_t i = 0; i < text.size(); i++)
                for (int row = 0; row < 8; row++)
                    for (int col = 0; col < 8; col++) {
                        bool set = SysFontGlyph((unsigned char)text[i])[row] & (0x80 >> col);
                        if (set != (preview.At(x + 8 * (int)i + col, y + row) == c))
                            return false;
                    }
            return true;
        };
        for (int y = 0; y + 8 <= preview.height; y++)
            for (int x = 0; x + 8 * (int)text.size() <= preview.width; x++) {
                int c = preview.At(x + gc, y + gr);
                if (exact(x, y, c))
                    return c;
            }
        return -1;
    };
    EXPECT_GE(colour_of(where), 0) << where;
    int red = colour_of(count);
    ASSERT_GE(red, 0) << count;
    uint32_t rgb = preview.palette[(size_t)red];
    EXPECT_GT(rgb >> 16, 0x90u);
    EXPECT_LT((rgb >> 8) & 255, 0x40u);
}
