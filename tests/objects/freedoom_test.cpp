/*
 * freedoom_test.cpp -- a long, seeded random run of every object operation
 * on real Freedoom levels, with every cross-reference checked after each
 * step; one shorter run swaps the arrays out before every allocation, so
 * that a pointer kept across an allocation is caught.
 */
#include "zal.h"
#include "platform/platform.h"
#include "memory/memory.h"
#include "wad/wads.h"
#include "level/levels.h"
#include "objects/objects.h"
#include "fixture.h"
#include "screen.h"
#include "support/testutil.h"

#include <random>

namespace {

class Freedoom : public FreedoomLevelTest
{
  protected:
    void TearDown() override
    {
        SwapAlways = 0;
        FreedoomLevelTest::TearDown();
    }
};

/* One random step; returns its name for the failure message. */
struct Stepper {
    std::mt19937 rng;

    explicit Stepper(unsigned seed) : rng(seed) {}

    int Pick(int n) /* 0 .. n - 1; n > 0 */
    {
        return std::uniform_int_distribution<int>(0, n - 1)(rng);
    }
    int16_t Any(int16_t kind) /* a number of that kind, or -1 */
    {
        int16_t max = GetMaxObjectNum(kind);
        return max < 0 ? (int16_t)-1 : (int16_t)Pick(max + 1);
    }
    /* Up to n distinct numbers of the kind. */
    SelectionList Some(int16_t kind, int n)
    {
        SelectionList list = nullptr;
        for (int i = 0; i < n; i++) {
            int16_t o = Any(kind);
            if (o >= 0 && !IsSelected(list, o))
                SelectObject(&list, o);
        }
        return list;
    }
    int16_t Coord()
    {
        return (int16_t)(Pick(8192) - 4096);
    }
    /* Two Vertices of one Sector's boundary, for the split. */
    bool VerticesOfOneSector(int16_t *a, int16_t *b)
    {
        int16_t s = Any(KIND_SECTOR);
        std::vector<int16_t> v;
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
        for (int16_t l = 0; l < NumLineDefs; l++) {
            int16_t sd = RefSideDef(LineDefs[l].first_sidedef);
            if (sd >= 0 && SideDefs[sd].sector == s)
                v.push_back(LineDefs[l].start_vertex);
        }
        if (v.size() < 2)
            return false;
        *a = v[Pick((int)v.size())];
        *b = v[Pick((int)v.size())];
        return *a != *b;
    }
    /* Two LineDefs of one Sector. */
    bool LineDefsOfOneSector(int16_t *l1, int16_t *l2)
    {
        int16_t s = Any(KIND_SECTOR);
        std::vector<int16_t> v;
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
        for (int16_t l = 0; l < NumLineDefs; l++) {
            int16_t sd = RefSideDef(LineDefs[l].first_sidedef);
            if (sd >= 0 && SideDefs[sd].sector == s)
                v.push_back(l);
        }
        if (v.size() < 2)
            return false;
        *l1 = v[Pick((int)v.size())];
        *l2 = v[Pick((int)v.size())];
        return *l1 != *l2;
    }

    const char *Step()
    {
        static const int16_t kinds[] = {KIND_THING, KIND_LINEDEF, KIND_VERTEX,
                                        KIND_SECTOR};
        int16_t kind = kinds[Pick(4)];
        SelectionList list = nullptr;
        int16_t a, b;
        /* Refusals show a notice; a few keys stand ready for them. */
        SysEventsFromText("key x\nkey x\nkey x\nkey x\n");
        switch (Pick(22)) {
        case 0:
            InsertObject(KIND_THING, Any(KIND_THING), Coord(), Coord());
            return "insert Thing";
        case 1:
            /* A new LineDef between two Vertices, as the editor makes one. */
            a = Any(KIND_VERTEX);
            b = Any(KIND_VERTEX);
            if (a < 0 || a == b || NumSectors == 0)
                return "no LineDef";
            InsertObject(KIND_LINEDEF, -1, 0, 0);
            ObjectsNeeded(KIND_LINEDEF, 0);
            LineDefs[NumLineDefs - 1].start_vertex = a;
            LineDefs[NumLineDefs - 1].end_vertex = b;
            InsertObject(KIND_SIDEDEF, -1, 0, 0);
            ObjectsNeeded(KIND_LINEDEF, 0);
            LineDefs[NumLineDefs - 1].first_sidedef = NumSideDefs - 1;
            return "insert LineDef";
        case 2:
            InsertObject(KIND_VERTEX, -1, Coord(), Coord());
            return "insert Vertex";
        case 3:
            list = Some(kind, 1 + Pick(3));
            DeleteObjects(kind, &list);
            return "delete";
        case 4:
            if (NumSideDefs > 0)
                DeleteObject(KIND_SIDEDEF, Any(KIND_SIDEDEF));
            return "delete SideDef";
        case 5:
            list = Some(kind, 1 + Pick(3));
            CopyObjects(kind, list);
            ForgetSelection(&list);
            return "copy";
        case 6:
            list = Some(kind, 1 + Pick(4));
            MoveObjectsToCoords(kind, nullptr, Coord(), Coord(), 0);
            MoveObjectsToCoords(kind, list, Coord(), Coord(),
                                (int16_t)(Pick(3) * 32));
            ForgetSelection(&list);
            return "drag";
        case 7:
            list = Some(kind, 1 + Pick(4));
            RotateAndScaleObjects(kind, list, Pick(628) / 100.0,
                                  0.5 + Pick(100) / 50.0);
            ForgetSelection(&list);
            return "rotate";
        case 8:
            list = Some(KIND_LINEDEF, 1 + Pick(3));
            SplitLineDefs(list);
            ForgetSelection(&list);
            return "split LineDefs";
        case 9:
            list = Some(KIND_VERTEX, 1 + Pick(3));
            MergeVertices(&list);
            return "merge";
        case 10:
            /* Drag a Vertex onto another and merge them. */
            a = Any(KIND_VERTEX);
            b = Any(KIND_VERTEX);
            if (a < 0 || a == b)
                return "no drag";
            ObjectsNeeded(KIND_VERTEX, 0);
            Vertexes[a] = Vertexes[b];
            SelectObject(&list, a);
            CheckMergedVertices(&list);
            ForgetSelection(&list);
            return "drag and merge";
        case 11:
            list = Some(KIND_LINEDEF, 1 + Pick(3));
            FlipLineDefs(list, (int16_t)Pick(2));
            ForgetSelection(&list);
            return "flip";
        case 12:
            list = Some(KIND_VERTEX, 1 + Pick(2));
            DeleteVerticesJoinLineDefs(list);
            ForgetSelection(&list);
            return "join";
        case 13:
            if (VerticesOfOneSector(&a, &b))
                SplitSector(a, b);
            return "split Sector";
        case 14:
            if (LineDefsOfOneSector(&a, &b))
                SplitLineDefsAndSector(a, b);
            return "split LineDefs and Sector";
        case 15:
            MakeDoorFromSector(Any(KIND_SECTOR));
            return "door";
        case 16:
            MakeLiftFromSector(Any(KIND_SECTOR));
            return "lift";
        case 17:
            list = Some(KIND_SIDEDEF, 1 + Pick(4));
            AlignTextures(&list);
            return "align";
        case 18:
            /* Looking is no change, but must not read outside the arrays. */
            GetCurObject(kind, Coord(), Coord(), Coord(), Coord());
            list = SelectObjectsInBox(kind, Coord(), Coord(), Coord(),
                                      Coord());
            HighlightSelection(kind, list);
            ForgetSelection(&list);
            GetObjectCoords(kind, Any(kind), &a, &b);
            return "look";
        case 19:
            /* A broken reference, as a level file may hold one. */
            if (NumLineDefs > 0) {
                ObjectsNeeded(KIND_LINEDEF, 0);
                LineDefs[Any(KIND_LINEDEF)].second_sidedef =
                    (int16_t)(NumSideDefs + Pick(50));
            }
            return "break a reference";
        case 20:
            GetTextureRefHeight(Any(KIND_SIDEDEF));
            FindFreeTag();
            return "look at heights";
        default:
            list = Some(kind, 1);
            if (list)
                HighlightObject(kind, list->objnum, YELLOW);
            ForgetSelection(&list);
            return "highlight";
        }
    }
};

/*
 * Every reference in range, except the broken ones step 19 makes on
 * purpose, which must still lead nowhere: SideDef numbers past the end.
 */
std::string CheckAllowingBroken()
{
    std::string faults;
    std::istringstream lines(CheckReferences());
    for (std::string line; std::getline(lines, line);) {
        int l, sd, of;
        if (sscanf(line.c_str(), "LineDef %d has SideDef %d of %d", &l, &sd,
                   &of) == 3 &&
            sd >= of)
            continue;
        faults += line + "\n";
    }
    return faults;
}

void RunSteps(unsigned seed, int steps)
{
    Stepper stepper(seed);
    for (int i = 0; i < steps; i++) {
        const char *what = stepper.Step();
        std::string faults = CheckAllowingBroken();
        ASSERT_EQ(faults, "") << "after step " << i << " (" << what << ")";
        ASSERT_GT(NumSectors, 0);
    }
    SysEventsFromText(nullptr);
}

TEST_F(Freedoom, RandomEditsLeaveNoDanglingReferences)
{
    Expert = 1;
    const struct {
        int episode, mission;
        unsigned seed;
    } runs[] = {{1, 1, 1}, {2, 4, 2}, {4, 9, 3}};
    for (const auto &r : runs) {
        char level[16];
        snprintf(level, sizeof level, "E%dM%d", r.episode, r.mission);
        SCOPED_TRACE(level);
        ReadLevelData((int16_t)r.episode, (int16_t)r.mission);
        ASSERT_GT(NumLineDefs, 100);
        ASSERT_EQ(CheckReferences(), "");
        RunSteps(r.seed, 600);
    }
}

TEST_F(Freedoom, RandomEditsWhileSwappingBeforeEveryAllocation)
{
    Expert = 1;
    ReadLevelData(1, 1);
    SwapAlways = 1;
    RunSteps(7, 60);
    SwapAlways = 0;
}

/*
 * The Vertices where Sector s's boundary is open: each side in s is one
 * step with s on its right (first side: start to end; second side: end to
 * start), and a closed boundary leaves every Vertex as often as it comes.
 */
std::vector<int16_t> OpenVerticesOf(int16_t s)
{
    std::vector<int> balance(NumVertexes, 0);
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    for (int16_t l = 0; l < NumLineDefs; l++) {
        const LineDef &ld = LineDefs[l];
        int16_t first = RefSideDef(ld.first_sidedef);
        int16_t second = RefSideDef(ld.second_sidedef);
        if (first >= 0 && SideDefs[first].sector == s) {
            balance[ld.start_vertex]++;
            balance[ld.end_vertex]--;
        }
        if (second >= 0 && SideDefs[second].sector == s) {
            balance[ld.end_vertex]++;
            balance[ld.start_vertex]--;
        }
    }
    std::vector<int16_t> open;
    for (int16_t v = 0; v < NumVertexes; v++)
        if (balance[v] != 0)
            open.push_back(v);
    return open;
}

/* The walk of a split may cross a LineDef with the split Sector on both
   sides along its second side: that side, the one walked, changes. */
TEST_F(Freedoom, SplitAlongATwoSidedLineDefLeavesBothSectorsClosed)
{
    Expert = 1;
    ReadLevelData(1, 5);
    const int16_t a = 1702, b = 1832;
    ASSERT_LT(b, NumVertexes);
    ObjectsNeeded(KIND_VERTEX, 0);
    int16_t s = GetCurObject(KIND_SECTOR, Vertexes[a].x, Vertexes[a].y,
                             Vertexes[b].x, Vertexes[b].y);
    ASSERT_GE(s, 0);
    ASSERT_EQ(OpenVerticesOf(s), std::vector<int16_t>{});
    int16_t sectors = NumSectors;

    SplitSector(a, b);
    ASSERT_EQ(NumSectors, sectors + 1);
    EXPECT_EQ(OpenVerticesOf(s), std::vector<int16_t>{});
    EXPECT_EQ(OpenVerticesOf(sectors), std::vector<int16_t>{});
    EXPECT_EQ(CheckReferences(), "");
}

} // namespace
