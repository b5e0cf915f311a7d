/*
 * shapes_test.cpp -- shapes made into objects on small hand-built levels:
 * what stands free inside a region that changes Sector follows it, a
 * chain that ends inside a room, the checks of points as they are added,
 * snapping, and the stairs' refusals.
 */
#include "zal.h"
#include "objects/objects.h"
#include "fixture.h"
#include "screen.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

using Shapes = ObjectsTest;

/* Makes the shape from a list of points. */
int Make(std::initializer_list<std::pair<int, int>> points, int closed)
{
    std::vector<int16_t> xs, ys;
    for (auto p : points) {
        xs.push_back((int16_t)p.first);
        ys.push_back((int16_t)p.second);
    }
    return MakeDrawnShape(xs.data(), ys.data(), (int)xs.size(), closed);
}

int16_t LineBetween(int x1, int y1, int x2, int y2)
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

/* A pillar: the square's walls turned to face out, into Sector s. */
void AddPillar(int x, int y, int size, int s)
{
    int16_t v = AddVertex(x, y);
    AddVertex(x + size, y);
    AddVertex(x + size, y + size);
    AddVertex(x, y + size);
    for (int i = 0; i < 4; i++)
        AddWall(v + i, v + (i + 1) % 4, s);
}

}  // namespace

/* A room drawn round a pillar: the pillar's walls now face the new room. */
TEST_F(Shapes, APillarInsideANewRoomFacesIt)
{
    AddSector();
    AddSquare(0, 0, 512, 0);
    AddPillar(224, 224, 64, 0);
    ASSERT_EQ(Make({{128, 384}, {384, 384}, {384, 128}, {128, 128}}, 1), 1);
    ASSERT_EQ(NumSectors, 2);
    for (int16_t l = 4; l < 8; l++)
        EXPECT_EQ(SectorOfSide(l, 1), 1) << l;
    for (int16_t l = 0; l < 4; l++)
        EXPECT_EQ(SectorOfSide(l, 1), 0) << l;
}

/* A room drawn round another in the void: the inner room's walls gain a
   side in the new one and become two-sided. */
TEST_F(Shapes, ARoomRoundARoomMakesItsWallsTwoSided)
{
    AddSector();
    AddSquare(0, 0, 128, 0);
    ASSERT_EQ(Make({{-128, 256}, {256, 256}, {256, -128}, {-128, -128}}, 1), 1);
    ASSERT_EQ(NumSectors, 2);
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    for (int16_t l = 0; l < 4; l++) {
        EXPECT_EQ(SectorOfSide(l, 1), 0) << l;
        EXPECT_EQ(SectorOfSide(l, 2), 1) << l;
        EXPECT_EQ(LineDefs[l].flags, 4) << l;
        EXPECT_EQ(Tex(SideDefs[LineDefs[l].first_sidedef].upper_texture), "STARTAN3");
    }
}

/* A chain from a wall into the room and Enter: a LineDef with the room on
   both sides, the wall cut where it starts. */
TEST_F(Shapes, AChainEndingInsideARoom)
{
    AddSector();
    AddSquare(0, 0, 512, 0);
    ASSERT_EQ(Make({{0, 256}, {256, 256}}, 0), 1);
    int16_t l = LineBetween(0, 256, 256, 256);
    ASSERT_GE(l, 0);
    EXPECT_EQ(SectorOfSide(l, 1), 0);
    EXPECT_EQ(SectorOfSide(l, 2), 0);
    EXPECT_EQ(NumSectors, 1);
    EXPECT_GE(LineBetween(0, 0, 0, 256), 0);
    EXPECT_GE(LineBetween(0, 256, 0, 512), 0);
}

/* Where a next point may go. */
TEST_F(Shapes, PointsThatMayFollow)
{
    const int16_t xs[] = {0, 100, 100};
    const int16_t ys[] = {0, 0, 100};
    struct Case {
        int n, x, y, closing, allowed;
    } cases[] = {
        {0, 5, 5, 0, 1},
        {1, 0, 0, 0, 0},       /* no length */
        {2, 50, 0, 0, 0},      /* back along the last line */
        {2, 200, 0, 0, 1},     /* on along it */
        {3, 50, -50, 0, 0},    /* over the first line */
        {3, 0, 0, 0, 0},       /* the first point, not closing */
        {3, 0, 0, 1, 1},       /* closing */
        {3, 0, 100, 0, 1},
        {3, 100, 50, 0, 0},    /* back onto the last line */
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShapeSegmentAllowed(xs, ys, c.n, (int16_t)c.x, (int16_t)c.y,
                                      c.closing), c.allowed)
            << c.n << " (" << c.x << ", " << c.y << ")";
}

/* Snapping: a Vertex first, then a LineDef, then the grid. */
TEST_F(Shapes, SnappingOrder)
{
    AddSector();
    AddSquare(0, 0, 512, 0);
    struct Case {
        int x, y, grid, kind, sx, sy;
    } cases[] = {
        {5, 6, 0, SNAP_VERTEX, 0, 0},
        {3, 200, 0, SNAP_LINEDEF, 0, 200},
        {100, 100, 64, SNAP_GRID, 128, 128},
        {100, 100, 0, SNAP_NONE, 100, 100},
        {40, 20, 0, SNAP_NONE, 40, 20},
    };
    for (const Case &c : cases) {
        int16_t x = 0, y = 0;
        EXPECT_EQ(SnapPoint((int16_t)c.x, (int16_t)c.y, 8, 4, (int16_t)c.grid,
                            nullptr, nullptr, 0, &x, &y), c.kind) << c.x << "," << c.y;
        EXPECT_EQ(x, c.sx);
        EXPECT_EQ(y, c.sy);
    }
}

/* Stairs that do not fit, or would climb through the ceiling, are
   refused with a notice and change nothing. */
TEST_F(Shapes, StairsThatCannotBeBuilt)
{
    OpenTestScreen();
    AddSector(0, 128);
    AddSquare(0, 0, 512, 0);
    LevelSnapshot before = Snapshot();
    ExpectNotice("The stairs cannot be made:", "They do not fit inside the Sector here",
                 [] { BuildStairs(0, 480, 64, 4, 32, 128, 8, 0); });
    ExpectNotice("The stairs cannot be made:", "The top step would rise above the ceiling",
                 [] { BuildStairs(0, 256, 64, 8, 32, 128, 24, 0); });
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(MadeChanges, 0);
    EXPECT_EQ(BuildStairs(0, 256, 64, 4, 32, 128, 24, 0), 1);
    EXPECT_EQ(NumSectors, 5);
}

/* A shape along LineDefs that are all there already makes nothing. */
TEST_F(Shapes, AShapeAlongExistingLineDefsIsRefused)
{
    OpenTestScreen();
    AddSector();
    AddSquare(0, 0, 512, 0);
    LevelSnapshot before = Snapshot();
    for (int closed = 0; closed <= 1; closed++)
        ExpectNotice("The shape cannot be made:",
                     "It runs along LineDefs that are already there", [&] {
                         Make({{0, 0}, {0, 512}, {512, 512}, {512, 0}}, closed);
                     });
    EXPECT_TRUE(Snapshot() == before);
}

namespace {

/* What the level's faults are, by kind: Sectors open at some Vertex,
   LineDefs of no length or without a first side, Vertices unused. */
struct Faults {
    std::set<int> open, empty, sideless, unused;
};

Faults FaultsNow()
{
    Faults f;
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX, KIND_SECTOR, 0);
    std::vector<std::map<int, int>> balance((size_t)NumSectors);
    std::vector<char> used((size_t)NumVertexes, 0);
    for (int16_t l = 0; l < NumLineDefs; l++) {
        const LineDef &ld = LineDefs[l];
        used[ld.start_vertex] = used[ld.end_vertex] = 1;
        const Vertex &a = Vertexes[ld.start_vertex], &b = Vertexes[ld.end_vertex];
        if (a.x == b.x && a.y == b.y)
            f.empty.insert(l);
        if (ld.first_sidedef < 0)
            f.sideless.insert(l);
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
            if (vb.second != 0)
                f.open.insert(s);
    for (int v = 0; v < NumVertexes; v++)
        if (!used[v])
            f.unused.insert(v);
    return f;
}

bool Within(const std::set<int> &a, const std::set<int> &b)
{
    return std::includes(b.begin(), b.end(), a.begin(), a.end());
}

}  // namespace

using RandomShapes = FreedoomLevelTest;

/*
 * Random rooms, star-shaped round random points of E1M1, and random
 * chains between points of random LineDefs: each is either refused with
 * the level left exactly as it was, or made with no fault the level did
 * not have and with every reference in range.
 */
TEST_F(RandomShapes, EveryShapeIsSoundOrChangesNothing)
{
    /* Every allocation swaps the arrays out: the shapes' code must
       declare what it reads. */
    SwapAlways = 1;
    ReadLevelData(1, 1);
    std::string escapes;
    for (int i = 0; i < 400; i++)
        escapes += "key Esc\n";
    SysEventsFromText(escapes.c_str());
    std::mt19937 rng(23);
    auto uniform = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    int made = 0, refused = 0;
    for (int round = 0; round < 150; round++) {
        SCOPED_TRACE(round);
        Faults before = FaultsNow();
        LevelSnapshot copy = Snapshot();
        std::vector<int16_t> xs, ys;
        int closed = round % 3 != 2;
        if (closed) {
            int cx = uniform(MapMinX, MapMaxX), cy = uniform(MapMinY, MapMaxY);
            int n = uniform(3, 6);
            std::vector<double> angles;
            for (int i = 0; i < n; i++)
                angles.push_back(uniform(0, 3599) / 10.0);
            std::sort(angles.begin(), angles.end());
            for (double a : angles) {
                int r = uniform(32, 600);
                xs.push_back((int16_t)(cx + r * std::cos(a * M_PI / 180)));
                ys.push_back((int16_t)(cy - r * std::sin(a * M_PI / 180)));
            }
        } else {
            for (int i = 0; i < 2; i++) {
                ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
                int16_t l = (int16_t)uniform(0, NumLineDefs - 1);
                const Vertex &a = Vertexes[LineDefs[l].start_vertex];
                const Vertex &b = Vertexes[LineDefs[l].end_vertex];
                xs.push_back((int16_t)((a.x + b.x) / 2));
                ys.push_back((int16_t)((a.y + b.y) / 2));
            }
        }
        int ok = MakeDrawnShape(xs.data(), ys.data(), (int)xs.size(), closed);
        if (!ok) {
            refused++;
            ASSERT_TRUE(Snapshot() == copy);
            continue;
        }
        made++;
        Faults after = FaultsNow();
        ASSERT_EQ(CheckReferences(), "");
        EXPECT_TRUE(Within(after.open, before.open));
        EXPECT_TRUE(Within(after.empty, before.empty));
        EXPECT_TRUE(Within(after.sideless, before.sideless));
        EXPECT_TRUE(Within(after.unused, before.unused));
    }
    SysEventsFromText(nullptr);
    EXPECT_GT(made, 30);
    EXPECT_GT(refused, 0);
}

/* A refusal names the LineDef the user sees, not a piece that the shape
   cut off it before it was refused. */
TEST_F(Shapes, ARefusalNamesALineDefThatIsThere)
{
    OpenTestScreen();
    AddSector();
    AddSquare(0, 0, 512, 0);
    LevelSnapshot before = Snapshot();
    /* The chain cuts the top wall (LineDef 1) at x = 100 first, then
       crosses the piece beyond under 8 units from the corner (512, 512). */
    ExpectNotice("The shape cannot be made:",
                 "It would cut LineDef #1 into a piece shorter than 8 units",
                 [] { Make({{100, 512}, {300, 300}, {516, 524}}, 0); });
    EXPECT_TRUE(Snapshot() == before);
}
