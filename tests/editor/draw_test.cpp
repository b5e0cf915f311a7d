/*
 * draw_test.cpp -- Draw mode in scripted sessions with the mouse, on the
 * 640x480 headless screen at scale 4: a room drawn in the void, a room
 * inside it, a chain cutting it in two, a room against it sharing its
 * wall, a line across existing LineDefs; the refusals; undo and redo; the
 * screen (snapped square, coordinates, info bar, menu, help); F9's stairs
 * and hidden stairs.  Each level made is saved with a rebuild and played
 * in Chocolate Doom to the end of a demo.
 */
#include "editor/loop_helpers.h"
#include "objects/fixture.h"
#include "level/leveltest.h"
#include "save/save.h"
#include "editobj/editobj.h"
#include "platform/keys.h"
#include "support/doomplay.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <set>

namespace {

/* A press and release of the left button at (x, y). */
std::string Click(int x, int y)
{
    return MouseLine(x, y, 0) + MouseLine(x, y, 1) + MouseLine(x, y, 0);
}

/* Leaves Draw mode and the editor, answering the question of changes. */
const char *const kLeave = "key Esc\nkey Esc\nkey y\n";

/*
 * The steps of the two-room level, on an empty level centred on (0, 0):
 * the screen point (px, py) is the map point ((px - 319) * 4, (239 - py) * 4).
 *
 *   A: the room (-480, -240)-(0, 240), drawn clockwise from its top left;
 *   B: the room (-360, -120)-(-120, 120) inside A;
 *   cut: a chain from A's top wall to its bottom wall at x = -60;
 *   C: the room (0, -240)-(320, 240) against A's east wall;
 *   across: a line at y = 180 from A's west wall to C's east wall, over
 *   the cut and the shared wall.
 */
const std::string kRoomA = "key w\n" + Click(199, 179) + Click(319, 179) +
                           Click(319, 299) + Click(199, 299) + Click(199, 179);
const std::string kRoomB = Click(229, 209) + Click(289, 209) + Click(289, 269) +
                           Click(229, 269) + Click(229, 209);
const std::string kCut = Click(304, 179) + Click(304, 299);
const std::string kRoomC = Click(319, 179) + Click(399, 179) + Click(399, 299) +
                           Click(319, 299);
const std::string kAcross = Click(199, 194) + Click(399, 194);

/* The LineDef between two map points, either way; -1 when none. */
int16_t LineAt(int x1, int y1, int x2, int y2)
{
    ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
    for (int16_t l = 0; l < NumLineDefs; l++) {
        const Vertex &a = Vertexes[LineDefs[l].start_vertex];
        const Vertex &b = Vertexes[LineDefs[l].end_vertex];
        if ((a.x == x1 && a.y == y1 && b.x == x2 && b.y == y2)
            || (a.x == x2 && a.y == y2 && b.x == x1 && b.y == y1))
            return l;
    }
    return -1;
}

/* The Sector of a LineDef's side (1 first, 2 second), -1 when none. */
int SideSectorOf(int16_t l, int side)
{
    return SectorOfSide(l, side);
}

/* The Sector that the level's own ray test finds at a map point. */
int SectorAt(int x, int y)
{
    return GetCurObject(KIND_SECTOR, (int16_t)x, (int16_t)y, (int16_t)x, (int16_t)y);
}

/*
 * What the level check asks of every Sector, and more: at every Vertex as
 * many of its sides arrive as leave.  Also no LineDef of no length, none
 * without a first side, none one-sided but passable or two-sided but
 * impassable, and no Vertex unused.  Empty when all is sound.
 */
std::string LevelFaults()
{
    std::ostringstream f;
    f << CheckReferences();
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX, KIND_SECTOR, 0);
    std::vector<std::map<int, int>> balance((size_t)NumSectors);
    std::vector<char> used((size_t)NumVertexes, 0);
    for (int16_t l = 0; l < NumLineDefs; l++) {
        const LineDef &ld = LineDefs[l];
        used[ld.start_vertex] = used[ld.end_vertex] = 1;
        const Vertex &a = Vertexes[ld.start_vertex], &b = Vertexes[ld.end_vertex];
        if (a.x == b.x && a.y == b.y)
            f << "LineDef " << l << " has no length\n";
        if (ld.first_sidedef < 0)
            f << "LineDef " << l << " has no first side\n";
        if (ld.second_sidedef < 0 && !(ld.flags & 1))
            f << "one-sided LineDef " << l << " is passable\n";
        if (ld.second_sidedef >= 0 && ((ld.flags & 1) || !(ld.flags & 4)))
            f << "two-sided LineDef " << l << " has flags " << ld.flags << "\n";
        int s1 = SectorOfSide(l, 1), s2 = SectorOfSide(l, 2);
        if (s1 >= 0) {
            balance[s1][ld.start_vertex]++;
            balance[s1][ld.end_vertex]--;
        }
        if (s2 >= 0) {
            balance[s2][ld.end_vertex]++;
            balance[s2][ld.start_vertex]--;
        }
    }
    for (int s = 0; s < NumSectors; s++)
        for (auto &vb : balance[s])
            if (vb.second != 0) {
                f << "Sector " << s << " is not closed at Vertex " << vb.first << "\n";
                break;
            }
    for (int v = 0; v < NumVertexes; v++)
        if (!used[v])
            f << "Vertex " << v << " is unused\n";
    return f.str();
}

/* Somewhere in the picture, the text in the colour on a background of
   another: every pixel of its glyphs in the colour, every other pixel of
   their cells not (a plain area of the colour shows no text). */
bool TextWithBackgroundAt(const Shot16 &img, int x, int y, const std::string &text,
                          int colour)
{
    for (size_t i = 0; i < text.size(); i++) {
        const uint8_t *g = SysFontGlyph((unsigned char)text[i]);
        for (int row = 0; row < 8; row++)
            for (int col = 0; col < 8; col++) {
                bool set = g[row] & (0x80 >> col);
                if ((img.At(x + 8 * (int)i + col, y + row) == colour) != set)
                    return false;
            }
    }
    return true;
}

bool ShowsText(const Shot16 &img, const std::string &text, int colour,
               int *atx = nullptr, int *aty = nullptr)
{
    for (int y = 0; y + 8 <= img.height; y++)
        for (int x = 0; x + 8 * (int)text.size() <= img.width; x++)
            if (TextWithBackgroundAt(img, x, y, text, colour)) {
                if (atx != nullptr) {
                    *atx = x;
                    *aty = y;
                }
                return true;
            }
    return false;
}

std::string Tex8(const char field[8]) { return std::string(field, strnlen(field, 8)); }

class DrawSession : public EditorSession {
protected:
    std::string ShotLine(const char *name) { return "shot " + Shot(name) + "\n"; }

    /* An empty level named E1M1, centred on (0, 0). */
    void EmptyLevel()
    {
        ClearLevel();
        Level = FindMasterDir(MasterDir, "E1M1");
    }

    /* The steps from an empty level, then the editor left. */
    void Build(const std::string &steps)
    {
        EmptyLevel();
        Run(steps + kLeave);
    }

    /*
     * Saves the level rebuilt (a player start in the south-west of A
     * added) and plays it in Chocolate Doom to the end of a demo.
     */
    void SaveAndPlay(const char *name, int16_t startx = -420, int16_t starty = -180,
                     const std::vector<DemoMove> &moves = WanderingMoves())
    {
        /* The level check "Check if all Sectors are closed" shows nothing:
           the key waiting after it is still there. */
        SysEventsFromText("key F10\n");
        CheckSectors();
        EXPECT_TRUE(SysKeyWaiting() && SysKeyRead() == PCKEY_F10) << "a Sector is open";
        SysEventsFromText(nullptr);
        if (startx != 0 || starty != 0) {
            int16_t t = AddThing(startx, starty, 1);
            (void)t;
        }
        std::string out = dir + "/" + name;
        Expert = 1;
        SysEventsFromText("key Esc\nkey Esc\n");
        SaveLevelData(KeptName(out));
        SysEventsFromText(nullptr);
        Expert = 0;
        EXPECT_EQ(MadeChanges, 0);
        EXPECT_EQ(MadeMapChanges, 0) << "the nodes were rebuilt";
        RawWad w(out);
        ASSERT_EQ(w.dir.size(), 11u);
        /* A level of one convex room is one SSector, which needs no Node. */
        size_t ssectors = w.LevelLump("E1M1", "SSECTORS").size() / 4;
        EXPECT_GT(ssectors, 0u);
        EXPECT_EQ(w.LevelLump("E1M1", "NODES").size(), (ssectors - 1) * 28);
        PlayResult r = PlayDemo(FreedoomWad(), out, BuildDemo(1, 1, moves));
        if (!r.available)
            GTEST_SKIP() << "Chocolate Doom or xvfb-run is not installed";
        EXPECT_TRUE(r.timed) << "status " << r.status << "\n" << r.output;
    }
};

}  // namespace

/* A closed shape in the void: a Sector of the defaults, its LineDefs
   one-sided, impassable, the first side facing in. */
TEST_F(DrawSession, ARoomInTheVoid)
{
    EmptyLevel();
    Run(kRoomA + "idle 1\n" + ShotLine("made.png") + kLeave);
    Shot16 made;
    ASSERT_TRUE(ReadShot(Shot("made.png"), &made));
    EXPECT_TRUE(TextAt(made, 5, 471, "Shape made: 4 LineDefs and 1 Sector added.", BLUE));
    ASSERT_EQ(LevelFaults(), "");
    ASSERT_EQ(NumSectors, 1);
    EXPECT_EQ(NumVertexes, 4);
    EXPECT_EQ(NumLineDefs, 4);
    EXPECT_EQ(NumSideDefs, 4);
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX, KIND_SECTOR, 0);
    EXPECT_EQ(Sectors[0].floor_height, DefaultFloorHeight);
    EXPECT_EQ(Sectors[0].ceiling_height, DefaultCeilingHeight);
    EXPECT_EQ(Tex8(Sectors[0].floor_texture), DefaultFloorTexture);
    EXPECT_EQ(Tex8(Sectors[0].ceiling_texture), DefaultCeilingTexture);
    for (int16_t l = 0; l < NumLineDefs; l++) {
        EXPECT_EQ(LineDefs[l].flags, 1);
        EXPECT_EQ(LineDefs[l].second_sidedef, -1);
        EXPECT_EQ(Tex8(SideDefs[LineDefs[l].first_sidedef].normal_texture),
                  DefaultWallTexture);
    }
    /* The room's middle is in its Sector, the void outside in none. */
    EXPECT_EQ(SectorAt(-240, 0), 0);
    EXPECT_EQ(SectorAt(100, 0), -1);
    EXPECT_GE(LineAt(-480, 240, 0, 240), 0);
    SaveAndPlay("VOID.WAD");
}

/* A closed shape inside a Sector: a new Sector with the old one's heights
   and flats, two-sided LineDefs facing it, the old Sector behind. */
TEST_F(DrawSession, ARoomInsideARoom)
{
    EmptyLevel();
    Run(kRoomA + kLeave);
    ObjectsNeeded(KIND_SECTOR, 0);
    Sectors[0].floor_height = 16;
    Sectors[0].light = 160;
    Sectors[0].tag = 7;
    Run("key w\n" + kRoomB + kLeave);
    ASSERT_EQ(LevelFaults(), "");
    ASSERT_EQ(NumSectors, 2);
    EXPECT_EQ(SectorAt(-240, 0), 1);
    EXPECT_EQ(SectorAt(-420, 0), 0);
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_SECTOR, 0);
    EXPECT_EQ(Sectors[1].floor_height, 16);
    EXPECT_EQ(Sectors[1].light, 160);
    EXPECT_EQ(Sectors[1].tag, 0) << "the room takes no tag";
    for (auto e : {std::array<int, 4>{-360, 120, -120, 120}, {-120, 120, -120, -120},
                   {-120, -120, -360, -120}, {-360, -120, -360, 120}}) {
        int16_t l = LineAt(e[0], e[1], e[2], e[3]);
        ASSERT_GE(l, 0);
        EXPECT_EQ(SideSectorOf(l, 1), 1);
        EXPECT_EQ(SideSectorOf(l, 2), 0);
        EXPECT_EQ(LineDefs[l].flags, 4);
        const SideDef &f = SideDefs[LineDefs[l].first_sidedef];
        EXPECT_EQ(Tex8(f.normal_texture), "-");
        EXPECT_EQ(Tex8(f.upper_texture), DefaultWallTexture);
        EXPECT_EQ(Tex8(f.lower_texture), DefaultWallTexture);
    }
    SaveAndPlay("INSIDE.WAD");
}

/* A chain from wall to wall cuts the Sector in two: both closed, the
   smaller part a copy of the old one; both walls cut where it meets them. */
TEST_F(DrawSession, AChainAcrossARoomSplitsIt)
{
    Build(kRoomA + kRoomB + kCut);
    ASSERT_EQ(LevelFaults(), "");
    ASSERT_EQ(NumSectors, 3);
    int16_t cut = LineAt(-60, 240, -60, -240);
    ASSERT_GE(cut, 0);
    std::set<int> sides = {SideSectorOf(cut, 1), SideSectorOf(cut, 2)};
    EXPECT_EQ(sides, (std::set<int>{0, 2}));
    EXPECT_EQ(SectorAt(-30, 0), 2);
    EXPECT_EQ(SectorAt(-420, 0), 0);
    EXPECT_EQ(SectorAt(-240, 0), 1);
    /* The top and bottom walls now end at the chain. */
    EXPECT_GE(LineAt(-480, 240, -60, 240), 0);
    EXPECT_GE(LineAt(-60, 240, 0, 240), 0);
    EXPECT_GE(LineAt(-480, -240, -60, -240), 0);
    EXPECT_GE(LineAt(-60, -240, 0, -240), 0);
    ObjectsNeeded(KIND_SECTOR, 0);
    EXPECT_EQ(0, memcmp(&Sectors[2], &Sectors[0], sizeof(Sector)));
    EXPECT_EQ(LineDefs[cut].flags, 4);
    SaveAndPlay("SPLIT.WAD");
}

/* A room drawn against another: its shared wall turns two-sided, its wall
   texture moved to upper and lower, impassable cleared. */
TEST_F(DrawSession, ARoomAgainstAnotherSharesItsWall)
{
    Build(kRoomA + kRoomB + kCut + kRoomC);
    ASSERT_EQ(LevelFaults(), "");
    ASSERT_EQ(NumSectors, 4);
    EXPECT_EQ(SectorAt(160, 0), 3);
    int16_t wall = LineAt(0, 240, 0, -240);
    ASSERT_GE(wall, 0);
    EXPECT_EQ(SideSectorOf(wall, 1), 2);
    EXPECT_EQ(SideSectorOf(wall, 2), 3);
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_SECTOR, 0);
    EXPECT_EQ(LineDefs[wall].flags, 4);
    const SideDef &old = SideDefs[LineDefs[wall].first_sidedef];
    EXPECT_EQ(Tex8(old.normal_texture), "-");
    EXPECT_EQ(Tex8(old.upper_texture), "STARTAN3");
    EXPECT_EQ(Tex8(old.lower_texture), "STARTAN3");
    EXPECT_EQ(Sectors[3].floor_height, DefaultFloorHeight);
    /* C's own walls are one-sided, facing in. */
    for (auto e : {std::array<int, 4>{0, 240, 320, 240}, {320, 240, 320, -240},
                   {320, -240, 0, -240}}) {
        int16_t l = LineAt(e[0], e[1], e[2], e[3]);
        ASSERT_GE(l, 0);
        EXPECT_EQ(SideSectorOf(l, 1), 3);
        EXPECT_EQ(LineDefs[l].second_sidedef, -1);
        EXPECT_EQ(LineDefs[l].flags, 1);
    }
    SaveAndPlay("AGAINST.WAD");
}

/* A line across LineDefs: a Vertex where it crosses each, both cut, and
   every region it cuts off its own closed Sector. */
TEST_F(DrawSession, ALineAcrossLineDefsCutsThemAll)
{
    Build(kRoomA + kRoomB + kCut + kRoomC);
    int16_t vertexes = NumVertexes;
    Build(kRoomA + kRoomB + kCut + kRoomC + kAcross);
    ASSERT_EQ(LevelFaults(), "");
    EXPECT_EQ(NumVertexes, vertexes + 4);
    ASSERT_EQ(NumSectors, 7);
    for (auto e : {std::array<int, 4>{-480, 180, -60, 180}, {-60, 180, 0, 180},
                   {0, 180, 320, 180}, {-60, 240, -60, 180}, {-60, 180, -60, -240},
                   {0, 240, 0, 180}, {0, 180, 0, -240}})
        EXPECT_GE(LineAt(e[0], e[1], e[2], e[3]), 0)
            << e[0] << "," << e[1] << " " << e[2] << "," << e[3];
    /* The strips along the top are new Sectors; below, each keeps its own. */
    std::set<int> strips = {SectorAt(-240, 210), SectorAt(-30, 210), SectorAt(160, 210)};
    EXPECT_EQ(strips, (std::set<int>{4, 5, 6}));
    EXPECT_EQ(SectorAt(-420, 0), 0);
    EXPECT_EQ(SectorAt(-30, 0), 2);
    EXPECT_EQ(SectorAt(160, 0), 3);
    EXPECT_EQ(SectorAt(-240, 0), 1);
    SaveAndPlay("ACROSS.WAD");
}

/* Each shape undone gives the level back byte for byte; redone, the level
   the shape made. */
TEST_F(DrawSession, UndoAndRedoOfEachShape)
{
    struct Case {
        const char *what;
        std::string before, step;
    } cases[] = {
        {"room in the void", "", kRoomA},
        {"room inside", kRoomA, kRoomB},
        {"chain across", kRoomA + kRoomB, kCut},
        {"room against", kRoomA + kRoomB + kCut, kRoomC},
        {"line across", kRoomA + kRoomB + kCut + kRoomC, kAcross},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.before);
        LevelSnapshot before = Snapshot();
        Build(c.before + c.step);
        LevelSnapshot after = Snapshot();
        ASSERT_FALSE(after == before);
        std::string w = c.before.empty() ? "" : "key w\n";
        /* From the level before, in one run: the step, then undo. */
        EmptyLevel();
        Run(c.before + kLeave);
        Run(w + c.step + "key Ctrl+z\n" + kLeave);
        EXPECT_TRUE(Snapshot() == before);
        EmptyLevel();
        Run(c.before + kLeave);
        Run(w + c.step + "key Ctrl+z\nkey Ctrl+y\n" + kLeave);
        EXPECT_TRUE(Snapshot() == after);
    }
}

/* Points that would make a LineDef of no length or cross the shape beep
   and are not added; shapes that cannot be sound change nothing and say
   why. */
TEST_F(DrawSession, RefusalsChangeNothing)
{
    struct Case {
        const char *what;
        std::string script;
        const char *notice;     /* nullptr: a beep and no notice */
        int beeps;
    } cases[] = {
        {"the same point twice", Click(100, 100) + Click(100, 100), nullptr, 1},
        {"a bow tie", Click(100, 100) + Click(200, 200) + Click(200, 100) +
                          Click(100, 200), nullptr, 1},
        {"back along the last line", Click(100, 100) + Click(200, 100) +
                                         Click(150, 100), nullptr, 1},
        {"Enter with one point", Click(100, 100) + "key Enter\n", nullptr, 1},
        {"Backspace with none", "key Backspace\n", nullptr, 1},
        {"a chain in the void", Click(100, 100) + Click(150, 120) + "key Enter\n",
         "A LineDef of it would have no Sector on either side", 1},
        /* Over A's top wall 4 units from its corner. */
        {"a sliver of a wall", Click(308, 189) + Click(328, 169) + "key Enter\n",
         "It would cut LineDef #0 into a piece shorter than 8 units", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EmptyLevel();
        Run(kRoomA + kLeave);
        LevelSnapshot before = Snapshot();
        Quieter = 0;
        ForgetTones();
        Run("key w\n" + c.script + "idle 1\n" + ShotLine("r.png") + "key Esc\nkey Esc\n" + kLeave);
        Quieter = 1;
        EXPECT_EQ(BeepsHeard(), c.beeps);
        EXPECT_TRUE(Snapshot() == before);
        Shot16 img;
        ASSERT_TRUE(ReadShot(Shot("r.png"), &img));
        if (c.notice != nullptr) {
            EXPECT_TRUE(ShowsText(img, c.notice, WHITE)) << c.notice;
        }
    }
}

/* Backspace takes the last point back; Esc and the right button drop
   the shape, W leaves with it: nothing of them is made. */
TEST_F(DrawSession, TakingPointsBackAndDropping)
{
    EmptyLevel();
    Run(kRoomA + kLeave);
    Run("key w\n" + Click(304, 179) + Click(250, 250) + "key Backspace\n" +
        Click(304, 299) + kLeave);
    EXPECT_GE(LineAt(-60, 240, -60, -240), 0) << "the cut runs straight";
    EXPECT_EQ(NumSectors, 2);
    LevelSnapshot cut = Snapshot();
    Quieter = 0;
    ForgetTones();
    Run("key w\n" + Click(100, 100) + Click(200, 100) + "key Esc\n" +
        Click(100, 300) + Click(200, 300) + MouseLine(200, 300, 2) +
        MouseLine(200, 300, 0) + "key Enter\n" + Click(150, 150) +
        Click(150, 250) + "key w\nkey Esc\n");
    Quieter = 1;
    EXPECT_EQ(BeepsHeard(), 1) << "Enter with nothing drawn";
    EXPECT_TRUE(Snapshot() == cut);
    EXPECT_EQ(MadeChanges, 0);
}

/* What the screen shows: the info bar, the snapped square on a Vertex or
   on a LineDef, the coordinates and the rubber line, the mode's menu item
   and its help page. */
TEST_F(DrawSession, TheScreenShowsThePointAndTheLine)
{
    EmptyLevel();
    Run(kRoomA + kLeave);
    /* Near the corner (0, 240) at (319, 179); near the top wall's
       point (-120, 240) at (289, 179). */
    Run("key w\n" + MouseLine(322, 182, 0) + MouseLine(322, 182, 0) +
        "" + ShotLine("v.png") + "" + MouseLine(289, 181, 0) + MouseLine(289, 181, 0) +
        "" + ShotLine("l.png") + "" + Click(229, 359) + MouseLine(329, 359, 0) +
        MouseLine(329, 359, 0) + "" + ShotLine("r.png") + "key Alt+m\nidle 1\n" + ShotLine("m.png") + ""
        "key Esc\nkey F1\nidle 1\n" + ShotLine("h.png") + "key Esc\nkey Esc\n" + kLeave);
    Shot16 v, l, r, m, h;
    ASSERT_TRUE(ReadShot(Shot("v.png"), &v));
    ASSERT_TRUE(ReadShot(Shot("l.png"), &l));
    ASSERT_TRUE(ReadShot(Shot("r.png"), &r));
    ASSERT_TRUE(ReadShot(Shot("m.png"), &m));
    ASSERT_TRUE(ReadShot(Shot("h.png"), &h));
    EXPECT_TRUE(TextAt(v, 5, 471, "Drawing on E1M1", BLACK));
    /* The square of half side 3 round the snapped point. */
    auto square = [](const Shot16 &img, int x, int y) {
        for (int d = -3; d <= 3; d++)
            if (img.At(x + d, y - 3) != YELLOW || img.At(x + d, y + 3) != YELLOW
                || img.At(x - 3, y + d) != YELLOW || img.At(x + 3, y + d) != YELLOW)
                return false;
        return true;
    };
    EXPECT_TRUE(square(v, 319, 179));
    EXPECT_TRUE(ShowsText(v, "X: 0  Y: 240", BLACK));
    EXPECT_TRUE(square(l, 289, 179));
    EXPECT_TRUE(ShowsText(l, "X: -120  Y: 240", BLACK));
    /* A line of 400 units east from (-360, -480): the rubber line in
       yellow, its length and angle in the box. */
    EXPECT_TRUE(ShowsText(r, "Length: 400  Angle: 0", BLACK));
    for (int x = 235; x < 320; x += 10)
        EXPECT_EQ(r.At(x, 359), YELLOW) << x;
    /* The item, its hot letter D marked, checked while drawing. */
    int mx = 0, my = 0;
    ASSERT_TRUE(ShowsText(m, "raw lines and sectors", BLACK, &mx, &my));
    EXPECT_TRUE(TextWithBackgroundAt(m, mx - 24, my, "\xFB", BLACK));
    EXPECT_TRUE(TextWithBackgroundAt(m, mx - 8, my, "D", WHITE));
    EXPECT_TRUE(ShowsText(h, "- Draw mode -", LIGHTCYAN));
    EXPECT_TRUE(ShowsText(h, "Backspace - Take the last point back", BLACK));
}

/* Any mode key leaves Draw mode for that mode; W from the Modes menu
   enters it. */
TEST_F(DrawSession, ModeKeysLeaveDrawMode)
{
    EmptyLevel();
    Run(kRoomA + kLeave);
    Run("key w\n" + Click(100, 100) + "key v\nidle 1\n" + ShotLine("v.png") + ""
        "key Alt+m\nkey d\nidle 1\n" + ShotLine("w.png") + "key Esc\n" + kLeave);
    Shot16 v, w;
    ASSERT_TRUE(ReadShot(Shot("v.png"), &v));
    ASSERT_TRUE(ReadShot(Shot("w.png"), &w));
    EXPECT_TRUE(TextAt(v, 5, 471, "Editing Vertices on E1M1", BLACK));
    EXPECT_TRUE(TextAt(w, 5, 471, "Drawing on E1M1", BLACK));
}

/*
 * The trial of a first level: two rooms with a door between them and a
 * lift in the second, about one click a corner, F8 making the door and
 * the lift, saved and played.
 */
TEST_F(DrawSession, TwoRoomsADoorAndALift)
{
    EmptyLevel();
    /* D: the door (0, -40)-(48, 40) against A's east wall; C: the room
       (48, -240)-(368, 240) east of it; L: the lift (208, 80)-(288, 160)
       inside C. */
    std::string door = Click(319, 229) + Click(331, 229) + Click(331, 249) +
                       Click(319, 249);
    std::string roomc = Click(331, 229) + Click(331, 179) + Click(411, 179) +
                        Click(411, 299) + Click(331, 299) + Click(331, 249);
    std::string lift = Click(371, 199) + Click(391, 199) + Click(391, 219) +
                       Click(371, 219) + Click(371, 199);
    Expert = 1;
    Run(kRoomA + door + roomc + lift + "key s\n" + Click(325, 239) +
        "key F8\nkey 3\nkey c\n" + Click(381, 209) + "key F8\nkey 4\n"
        "key Esc\nkey y\n");
    Expert = 0;
    ASSERT_EQ(LevelFaults(), "");
    ASSERT_EQ(NumSectors, 4);
    int d = SectorAt(24, 0), c = SectorAt(100, 0), l = SectorAt(248, 120);
    EXPECT_EQ(std::set<int>({SectorAt(-240, 0), d, c, l}).size(), 4u);
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_SECTOR, 0);
    EXPECT_EQ(Sectors[d].ceiling_height, Sectors[d].floor_height) << "a closed door";
    int doors = 0, lifts = 0;
    for (int16_t i = 0; i < NumLineDefs; i++) {
        doors += LineDefs[i].type == 1;
        if (LineDefs[i].type == 62 || LineDefs[i].type == 88) {
            lifts++;
            EXPECT_EQ(LineDefs[i].tag, Sectors[l].tag);
        }
    }
    EXPECT_EQ(doors, 2);
    EXPECT_EQ(lifts, 4);
    EXPECT_GT(Sectors[l].tag, 0);
    /* The player starts in A facing east, toward the door. */
    SaveAndPlay("TRIAL.WAD", -240, 0);
}

namespace {

/* The view the editor starts with on a level, scrolled by Home and PgDn
   until (x, y) is within the screen: the keys and the view they give. */
std::string ScrollTowards(StartView *v, int x, int y)
{
    std::string keys;
    int step = 2 * 20 * v->scale;
    while (x < v->ox - 200 * v->scale && v->ox > MapMinX) {
        keys += "key Home\n";
        v->ox = (int16_t)(v->ox - step);
    }
    while (x > v->ox + 200 * v->scale && v->ox < MapMaxX) {
        keys += "key End\n";
        v->ox = (int16_t)(v->ox + step);
    }
    while (y < v->oy - 150 * v->scale && v->oy > MapMinY) {
        keys += "key PgDn\n";
        v->oy = (int16_t)(v->oy - step);
    }
    while (y > v->oy + 150 * v->scale && v->oy < MapMaxY) {
        keys += "key PgUp\n";
        v->oy = (int16_t)(v->oy + step);
    }
    return keys;
}

}  // namespace

/*
 * F9's stairs and hidden stairs in room A, from (-240, -200) north, the
 * defaults (8 steps of 32 by 128, rising 8): the steps closed Sectors side
 * by side, floors climbing (or all level, the first tagged for the game's
 * stair builder, which goes on from the tagged step through two-sided
 * LineDefs whose front is the step and whose back has the same floor);
 * one undo step; saved and played, the player walking north from just
 * south of them over the first step's edge.
 */
TEST_F(DrawSession, StairsAndHiddenStairs)
{
    for (int hidden = 0; hidden <= 1; hidden++) {
        SCOPED_TRACE(hidden ? "hidden stairs" : "stairs");
        Build(kRoomA);
        LevelSnapshot room = Snapshot();
        const int x = -240, y = -200;
        std::string stairs = PointAt(259, 289) + "key F9\nkey " + (hidden ? "4" : "3") +
                             "\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n";
        Run(stairs + "key Ctrl+z\nkey Esc\n");
        EXPECT_TRUE(Snapshot() == room) << "undone";
        Run(stairs + "key Esc\nkey y\n");
        ASSERT_EQ(NumSectors, 9);
        EXPECT_EQ(LevelFaults(), "");
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX, KIND_SECTOR, 0);
        const Sector around = Sectors[0];
        for (int k = 0; k < 8; k++) {
            int16_t st = (int16_t)(1 + k);
            EXPECT_EQ(SectorAt(x, y + 32 * k + 16), st);
            EXPECT_EQ(SectorAt(x - 60, y + 32 * k + 16), st);
            EXPECT_EQ(SectorAt(x + 60, y + 32 * k + 16), st);
            EXPECT_EQ(Sectors[st].floor_height,
                      around.floor_height + (hidden ? 0 : 8 * (k + 1)));
            EXPECT_EQ(Sectors[st].ceiling_height, around.ceiling_height);
            EXPECT_EQ(0, memcmp(Sectors[st].floor_texture, around.floor_texture, 8));
        }
        EXPECT_EQ(SectorAt(x, y - 8), 0);
        EXPECT_EQ(SectorAt(x, y + 256 + 8), 0);
        int16_t tag = Sectors[1].tag;
        if (hidden) {
            EXPECT_GT(tag, 0);
            int16_t trigger = -1;
            for (int16_t l = 0; l < NumLineDefs; l++)
                if (LineDefs[l].tag == tag)
                    trigger = l;
            ASSERT_GE(trigger, 0);
            EXPECT_EQ(LineDefs[trigger].type, 8);
            EXPECT_EQ(LineAt(x - 64, y, x + 64, y), trigger);
            EXPECT_EQ(SectorOfSide(trigger, 1), 0);
            EXPECT_EQ(SectorOfSide(trigger, 2), 1);
            for (int16_t o = 2; o < NumSectors; o++)
                EXPECT_NE(Sectors[o].tag, tag) << o;
        } else {
            EXPECT_EQ(tag, 0);
        }
        /* The game's walk from the first step: each step leads, through
           the one LineDef whose front it is and whose back shares its
           floor, to the next; the last leads nowhere. */
        int16_t step = 1;
        for (int k = 0; k < 8; k++) {
            std::vector<int16_t> next;
            for (int16_t l = 0; l < NumLineDefs; l++) {
                if (!(LineDefs[l].flags & 4) || SectorOfSide(l, 1) != step)
                    continue;
                int16_t back = (int16_t)SectorOfSide(l, 2);
                if (back >= 0 && memcmp(Sectors[back].floor_texture,
                                        Sectors[step].floor_texture, 8) == 0)
                    next.push_back(back);
            }
            if (k < 7) {
                ASSERT_EQ(next.size(), 1u) << "step " << k;
                EXPECT_EQ(next[0], step + 1);
                step = next[0];
            } else {
                EXPECT_TRUE(next.empty());
            }
        }
        SaveAndPlay(hidden ? "HIDDEN.WAD" : "STAIRS.WAD", -240, -228,
                    {{70, 25, 0, 0}, {35, 0, 0, 0}});
    }
}

/*
 * On Freedoom's E1M1: a square drawn across a long two-sided LineDef
 * between two Sectors.  The LineDef is cut where the square crosses it,
 * each half of the square becomes a new Sector copying the Sector it was
 * drawn in, and the level, saved and played, has no fault it had not.
 */
TEST_F(DrawSession, ASquareAcrossALineDefOfE1M1)
{
    ReadLevelData(1, 1);
    std::string faults = LevelFaults();
    StartView v = ViewOfLevel(InitialScale);
    /* A horizontal two-sided LineDef with room round its middle. */
    int16_t found = -1;
    int mx = 0, my = 0;
    for (int16_t l = 0; l < NumLineDefs && found < 0; l++) {
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX, 0);
        const Vertex a = Vertexes[LineDefs[l].start_vertex];
        const Vertex b = Vertexes[LineDefs[l].end_vertex];
        int s1 = SectorOfSide(l, 1), s2 = SectorOfSide(l, 2);
        if (a.y != b.y || std::abs(b.x - a.x) < 256 || s1 < 0 || s2 < 0 || s1 == s2)
            continue;
        StartView t = v;
        int cx = (a.x + b.x) / 2;
        ScrollTowards(&t, cx, a.y);
        /* The square's corners 16 pixels from its middle, on the screen. */
        int px = ScrX(t, cx), py = ScrY(t, a.y);
        int x0 = MapXAt(t, px - 16), x1 = MapXAt(t, px + 16);
        int y0 = MapYAt(t, py + 16), y1 = MapYAt(t, py - 16);
        if (!Inside(px, py) || MapYAt(t, py) != a.y)
            continue;
        bool alone = true;
        for (int16_t o = 0; o < NumLineDefs && alone; o++)
            alone = o == l || !IsLineDefInside(o, (int16_t)(x0 - 40), (int16_t)(y0 - 40),
                                               (int16_t)(x1 + 40), (int16_t)(y1 + 40));
        if (alone) {
            found = l;
            mx = px;
            my = py;
            v = t;
        }
    }
    ASSERT_GE(found, 0);
    int16_t sectors = NumSectors, lines = NumLineDefs, vertexes = NumVertexes;
    int s1 = SectorOfSide(found, 1), s2 = SectorOfSide(found, 2);
    int ly = MapYAt(v, my);
    StartView t = ViewOfLevel(InitialScale);
    std::string keys = ScrollTowards(&t, MapXAt(v, mx), ly);
    Run(keys + "key w\n" + Click(mx - 16, my - 16) + Click(mx + 16, my - 16) +
        Click(mx + 16, my + 16) + Click(mx - 16, my + 16) + Click(mx - 16, my - 16) +
        kLeave);
    EXPECT_EQ(LevelFaults(), faults);
    ASSERT_EQ(NumSectors, sectors + 2);
    EXPECT_EQ(NumVertexes, vertexes + 6);
    /* Four sides, two of them cut where the LineDef crosses, and the
       LineDef itself in three. */
    EXPECT_EQ(NumLineDefs, lines + 6 + 2);
    int north = SectorAt(MapXAt(v, mx), ly + 32), south = SectorAt(MapXAt(v, mx), ly - 32);
    EXPECT_EQ(std::set<int>({north, south}), std::set<int>({sectors, sectors + 1}));
    ObjectsNeeded(KIND_SECTOR, 0);
    std::set<int> copied;
    for (int n : {north, south})
        for (int o : {s1, s2})
            if (Sectors[n].floor_height == Sectors[o].floor_height
                && Sectors[n].ceiling_height == Sectors[o].ceiling_height
                && memcmp(Sectors[n].floor_texture, Sectors[o].floor_texture, 8) == 0
                && Sectors[n].light == Sectors[o].light)
                copied.insert(n);
    EXPECT_EQ(copied.size(), 2u);
    MadeChanges = 1;
    SaveAndPlay("E1M1SQ.WAD", 0, 0);
}

/*
 * Draw mode in the real window (800x600, 256 colours) under a virtual X
 * server: a room drawn with the script's mouse shows its lines in the
 * game palette's yellow while drawn and is a room once closed.  Skipped
 * where there is no xvfb-run.
 */
TEST(DrawWindow, ARoomDrawnInTheRealWindow)
{
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no xvfb-run";
    std::string dir = MakeTempDir("drawsdl");
    WriteFileBytes(dir + "/s.txt", "key w\n" + Click(300, 200) + Click(500, 200) +
                                       Click(500, 400) + MouseLine(350, 400, 0) +
                                       "idle 3\nshot open.png\n" + Click(300, 400) +
                                       Click(300, 200) + "key t\nidle 3\nshot room.png\n"
                                       "key Esc\nkey y\n");
    WriteFileBytes(dir + "/in.txt", "c 1 2\nq\n");
    std::string first = std::to_string(200 + getpid() % 5000);
    std::string cmd = "cd '" + dir + "' && ZAL_DISPLAY=sdl SDL_AUDIODRIVER=dummy "
                      "ASAN_OPTIONS=detect_leaks=0 "
                      "ZAL_EVENTS=s.txt timeout 60 xvfb-run -a -n " + first +
                      " -s '-screen 0 1280x1024x24' '" ZAL_EXE "' -w '" +
                      std::string(FreedoomWad()) + "' < in.txt > out.txt 2>&1";
    int st = std::system(cmd.c_str());
    std::string out = ReadFileBytes(dir + "/out.txt");
    ASSERT_TRUE(WIFEXITED(st)) << out;
    ASSERT_EQ(WEXITSTATUS(st), 0) << out;
    Shot16 open, room;
    ASSERT_TRUE(ReadShot(dir + "/open.png", &open)) << out;
    ASSERT_TRUE(ReadShot(dir + "/room.png", &room)) << out;
    ASSERT_EQ(open.width, 800);
    /* The drawn lines and the rubber line in yellow (palette index 231). */
    EXPECT_EQ(open.At(400, 200), 231);
    EXPECT_EQ(open.At(500, 300), 231);
    EXPECT_EQ(open.At(425, 400), 231);
    /* Closed and seen in Things mode: its walls, impassable, are drawn
       white, no longer yellow. */
    EXPECT_NE(room.At(400, 200), 231);
    EXPECT_NE(room.At(400, 200), 0);
    EXPECT_NE(room.At(300, 300), 0);
}

/*
 * The game raises the hidden stairs: north of them stands a platform 64
 * units up with a W1 Exit level LineDef across it.  The demo walks over
 * the first step's edge, waits while the steps rise, then walks on north:
 * only up the raised stairs can the player reach the platform and leave
 * the level, which Chocolate Doom's statistics then list.  With the
 * trigger's type taken away the same walk ends below the platform.
 */
TEST_F(DrawSession, TheGameRaisesHiddenStairs)
{
    Build(kRoomA);
    Run(PointAt(259, 289) + "key F9\nkey 4\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"
        "key Esc\nkey y\n");
    /* The platform (-304, 56)-(-176, 184) against the top step, then a
       chain across its middle at y = 120. */
    Run("key w\n" + Click(243, 225) + Click(243, 193) + Click(275, 193) + Click(275, 225) +
        Click(243, 209) + Click(275, 209) + kLeave);
    ASSERT_EQ(LevelFaults(), "");
    ASSERT_EQ(NumSectors, 11);
    int16_t exitline = LineAt(-304, 120, -176, 120);
    ASSERT_GE(exitline, 0);
    int16_t trigger = LineAt(-304, -200, -176, -200);
    ASSERT_GE(trigger, 0);
    ObjectsNeeded(KIND_LINEDEF, KIND_SECTOR, 0);
    LineDefs[exitline].type = 52;
    for (int y : {88, 152}) {
        int s = SectorAt(-240, y);
        ASSERT_GE(s, 9);
        Sectors[s].floor_height = 64;
    }
    ASSERT_EQ(LineDefs[trigger].type, 8);
    std::vector<DemoMove> walk = {{12, 25, 0, 0}, {300, 0, 0, 0}, {90, 25, 0, 0},
                                  {20, 0, 0, 0}};
    AddThing(-240, -228, 1);
    for (int raise = 1; raise >= 0; raise--) {
        SCOPED_TRACE(raise ? "with the trigger" : "without it");
        ObjectsNeeded(KIND_LINEDEF, 0);
        LineDefs[trigger].type = (int16_t)(raise ? 8 : 0);
        MadeChanges = MadeMapChanges = 1;
        std::string out = dir + (raise ? "/RAISED.WAD" : "/FLAT.WAD");
        Expert = 1;
        SysEventsFromText("key Esc\nkey Esc\n");
        SaveLevelData(KeptName(out));
        SysEventsFromText(nullptr);
        Expert = 0;
        std::string stats = dir + (raise ? "/raised.txt" : "/flat.txt");
        PlayResult r = PlayDemo(FreedoomWad(), out, BuildDemo(1, 1, walk), 120,
                                {"-statdump", stats});
        if (!r.available)
            GTEST_SKIP() << "Chocolate Doom or xvfb-run is not installed";
        EXPECT_TRUE(r.timed) << r.output;
        std::string dump = ReadFileBytes(stats);
        EXPECT_EQ(dump.find("E1M1") != std::string::npos, raise == 1) << dump;
    }
}
