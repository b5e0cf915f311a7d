/*
 * nodes_test.cpp -- the node builder on small hand-made levels: the side
 * and cost rules, crossing points, the leaf test, the warning path, the
 * progress boxes, clean refusals, and random levels against the plain
 * builder.
 */
#include "nodetest.h"
#include "reference.h"

#include <random>

namespace {

class NodesTest : public ObjectsTest
{
  protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        OpenTestScreen();
        ForgetSelection(&errld);
    }
    void TearDown() override
    {
        SetHeapBudget(-1);
        Debug = 0;
        ForgetSelection(&errld);
        ObjectsTest::TearDown();
    }
};

/* A Seg record made by hand, for the pieces used on their own. */
struct SegList {
    std::vector<Seg *> segs;
    Seg *head = nullptr;
    void Add(int16_t from, int16_t to, int16_t linedef = 0, int16_t flip = 0)
    {
        ObjectsNeeded(KIND_VERTEX, 0);
        Vertex a = Vertexes[from], b = Vertexes[to];
        Seg *s = new Seg{nullptr, from, to,
                         ComputeAngle((int16_t)(b.x - a.x), (int16_t)(b.y - a.y)),
                         linedef, flip, 0, 0};
        if (!segs.empty())
            segs.back()->next = s;
        else
            head = s;
        segs.push_back(s);
    }
    int IndexOf(const Seg *s) const
    {
        for (size_t i = 0; i < segs.size(); i++)
            if (segs[i] == s)
                return (int)i;
        return -1;
    }
    ~SegList()
    {
        for (Seg *s : segs)
            delete s;
    }
};

/* The pixels of a screen rectangle. */
std::vector<uint8_t> Region(int x0, int y0, int x1, int y1)
{
    const uint8_t *p = SysScreenPixels();
    int w = SysScreenWidth();
    std::vector<uint8_t> out;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            out.push_back(p[y * w + x]);
    return out;
}

/* Draws the rectangle as a progress box with these lines in that colour
   and returns its pixels; it covers whatever was there. */
std::vector<uint8_t> ExpectedBox(int x0, int y0, int x1, int y1,
                                 int colour, int text_y,
                                 std::vector<std::string> lines)
{
    DrawScreenBox3D((int16_t)x0, (int16_t)y0, (int16_t)x1, (int16_t)y1);
    SetColor((int16_t)colour);
    for (size_t i = 0; i < lines.size(); i++)
        DrawScreenText(10, (int16_t)(text_y + 10 * i), "%s", lines[i].c_str());
    return Region(x0, y0, x1, y1);
}

TEST_F(NodesTest, TwoSidedLineDefIsAReversedPair)
{
    AddSector();
    AddVertex(0, 0);
    AddVertex(64, 0);
    AddTwoSided(0, 1, 0, 0);
    Seg *first = CreateFirstSegList();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->next, nullptr);
    EXPECT_EQ(NeedFurtherDivision(first), 1);
    EXPECT_EQ(FindNodeLine(first), first);
    FreeMemory(first->next);
    FreeMemory(first);

    Node *root = RunBuild();
    ASSERT_NE(root, nullptr) << NodesFailure.reason;
    EXPECT_EQ(NodesFailure.reason, std::string());
    EXPECT_EQ(NumSSectors, 2);
    ASSERT_EQ(NumSegs, 2);
    EXPECT_EQ(Segs->flip, 0);
    EXPECT_EQ(Segs->angle, 0);
    EXPECT_EQ(Segs->next->flip, 1);
    EXPECT_EQ((uint16_t)Segs->next->angle, 0x8000);
    EXPECT_EQ((uint16_t)root->right_child, 0x8000);
    EXPECT_EQ((uint16_t)root->left_child, 0x8001);
    EXPECT_EQ(root->right_node, nullptr);
    EXPECT_EQ(root->left_node, nullptr);
    EXPECT_EQ(root->x, 0);
    EXPECT_EQ(root->y, 0);
    EXPECT_EQ(root->dx, 64);
    EXPECT_EQ(root->dy, 0);
    for (const NodeBox &b : {root->right_box, root->left_box}) {
        EXPECT_EQ(b.min_x, 0);
        EXPECT_EQ(b.max_x, 64);
        EXPECT_EQ(b.min_y, 0);
        EXPECT_EQ(b.max_y, 0);
    }
    EXPECT_EQ(Validate(root, 2), "");
    ForgetBuild(root, 2);
}

/*
 * D runs north-east, H and H2 east on one line; P lies south-east of all,
 * Q north-west.  Every candidate then has three Segs right and one left:
 * H costs 3, D 8 more for being diagonal, and of two equal costs the
 * earlier candidate wins.
 */
TEST_F(NodesTest, DiagonalPenaltyAndTie)
{
    AddVertex(0, 0);        /* 0, 1: D */
    AddVertex(64, 64);
    AddVertex(200, 100);    /* 2, 3: H */
    AddVertex(264, 100);
    AddVertex(300, 0);      /* 4, 5: P */
    AddVertex(310, 0);
    AddVertex(-300, 200);   /* 6, 7: Q */
    AddVertex(-310, 200);
    AddVertex(300, 100);    /* 8, 9: H2 */
    AddVertex(364, 100);
    struct Case {
        std::vector<std::pair<int, int>> segs;
        int winner;
    };
    const Case cases[] = {
        {{{0, 1}, {2, 3}, {4, 5}, {6, 7}}, 1},
        {{{2, 3}, {0, 1}, {4, 5}, {6, 7}}, 0},
        {{{2, 3}, {8, 9}, {4, 5}, {6, 7}}, 0},
        {{{8, 9}, {2, 3}, {4, 5}, {6, 7}}, 0},
    };
    for (const Case &c : cases) {
        SegList list;
        for (auto [a, b] : c.segs)
            list.Add((int16_t)a, (int16_t)b);
        EXPECT_EQ(list.IndexOf(FindNodeLine(list.head)), c.winner)
            << "case with winner " << c.winner;
    }
    /* A convex room seen from inside: every Seg has all others on its
       right, so no line has both sides. */
    ClearLevel();
    AddSector();
    AddSquare(0, 0, 128, 0);
    SegList room;
    for (int i = 0; i < 4; i++)
        room.Add((int16_t)i, (int16_t)((i + 1) % 4), (int16_t)i);
    EXPECT_EQ(FindNodeLine(room.head), nullptr);
}

/*
 * The crossing point of the line x = 0 (from (0, -100) to (0, 100)) with
 * Segs placed so that it lies at a given distance from one of the four
 * ends.  7 units in both axes is too close, 8 in either is not.
 */
TEST_F(NodesTest, CrossingsWithin7UnitsOfAnEndAreRefused)
{
    AddVertex(0, -100);
    AddVertex(0, 100);
    struct Case {
        int x0, y0, x1, y1;     /* the other Seg */
        int ok, x, y;
    };
    const Case cases[] = {
        {-7, 50, 200, 50, 0, 0, 50},        /* 7 from its start in x */
        {-8, 50, 200, 50, 1, 0, 50},
        {-200, 50, 7, 50, 0, 0, 50},        /* its end */
        {-200, 50, 8, 50, 1, 0, 50},
        {-100, 93, 100, 93, 0, 0, 93},      /* 7 from the line's end */
        {-100, 92, 100, 92, 1, 0, 92},
        {-100, -93, 100, -93, 0, 0, -93},   /* and its start */
        {-100, -92, 100, -92, 1, 0, -92},
        {7, 57, -93, -43, 0, 0, 50},        /* 7 and 7 */
        {7, 58, -70, -30, 1, 0, 50},        /* 7 and 8 */
        {8, 57, -92, -43, 1, 0, 49},        /* 8 and 8 */
    };
    for (const Case &c : cases) {
        ClearLevel();
        AddVertex(0, -100);
        AddVertex(0, 100);
        AddVertex(c.x0, c.y0);
        AddVertex(c.x1, c.y1);
        SegList list;
        list.Add(0, 1);
        list.Add(2, 3);
        int16_t x = 1234, y = 1234;
        EXPECT_EQ(ComputeIntersection(&x, &y, list.segs[0], list.segs[1]), c.ok)
            << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
        /* A refused point is still written. */
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    /* Parallel lines have no crossing: the outputs stay as they were. */
    ClearLevel();
    AddVertex(0, -100);
    AddVertex(0, 100);
    AddVertex(50, -100);
    AddVertex(50, 300);
    SegList list;
    list.Add(0, 1);
    list.Add(2, 3);
    int16_t x = 1234, y = 4321;
    EXPECT_EQ(ComputeIntersection(&x, &y, list.segs[0], list.segs[1]), 0);
    EXPECT_EQ(x, 1234);
    EXPECT_EQ(y, 4321);
}

/*
 * The line x = 13 cuts the Seg along y = -5 at (13, -5): the new Vertex is
 * (8, -8), the piece's dist is measured to (13, -5), and both boxes take
 * in that Vertex: the piece's side with the piece, the other side with the
 * cut Seg's new end.
 */
TEST_F(NodesTest, SplitVertexRoundsDownAndDistIsExact)
{
    AddSector();
    AddVertex(13, -100);
    AddVertex(13, 100);
    AddVertex(-50, -5);
    AddVertex(100, -5);
    AddWall(0, 1, 0);
    AddWall(2, 3, 0);
    Node *root = RunBuild();
    ASSERT_NE(root, nullptr) << NodesFailure.reason;
    ASSERT_EQ(NumVertexes, 5);
    EXPECT_EQ(Vertexes[4].x, 8);
    EXPECT_EQ(Vertexes[4].y, -8);
    EXPECT_EQ(MadeMapChanges, 1);
    EXPECT_EQ(root->x, 13);
    EXPECT_EQ(root->y, -100);
    EXPECT_EQ(root->dx, 0);
    EXPECT_EQ(root->dy, 200);
    /* Right: the line and the piece; left: the Seg cut short. */
    ASSERT_EQ(NumSegs, 3);
    ASSERT_EQ(NumSSectors, 2);
    Seg *line = Segs, *piece = Segs->next, *cut = piece->next;
    EXPECT_EQ(line->linedef, 0);
    EXPECT_EQ(piece->start_vertex, 4);
    EXPECT_EQ(piece->end_vertex, 3);
    EXPECT_EQ(piece->linedef, 1);
    EXPECT_EQ(piece->dist, 63);
    EXPECT_EQ(piece->angle, cut->angle);
    EXPECT_EQ(cut->start_vertex, 2);
    EXPECT_EQ(cut->end_vertex, 4);
    EXPECT_EQ(cut->dist, 0);
    EXPECT_EQ(SSectors->num_segs, 2);
    EXPECT_EQ(SSectors->next->first_seg, 2);
    EXPECT_EQ(root->right_box.min_x, 8);
    EXPECT_EQ(root->right_box.max_x, 100);
    EXPECT_EQ(root->right_box.min_y, -100);
    EXPECT_EQ(root->right_box.max_y, 100);
    EXPECT_EQ(root->left_box.min_x, -50);
    EXPECT_EQ(root->left_box.max_x, 100);
    EXPECT_EQ(root->left_box.min_y, -8);
    EXPECT_EQ(root->left_box.max_y, -5);
    EXPECT_EQ(Validate(root, 4), "");
    ForgetBuild(root, 4);
}

/*
 * The Seg along y = -5 runs west from the right of x = 13, so the left
 * side of the root gets nothing but the piece cut off it.  The game skips
 * a subtree whose box is out of view: that box must hold the piece, in
 * the NODES entry as written, not stay at its empty start values.
 */
TEST_F(NodesTest, SideFedOnlyByASplitPieceBoxesThePiece)
{
    AddSector();
    AddVertex(13, -100);
    AddVertex(13, 100);
    AddVertex(100, -5);
    AddVertex(-50, -5);
    AddWall(0, 1, 0);
    AddWall(2, 3, 0);
    Node *root = RunBuild();
    ASSERT_NE(root, nullptr) << NodesFailure.reason;
    ASSERT_EQ(NumVertexes, 5);
    EXPECT_EQ(Vertexes[4].x, 8);
    EXPECT_EQ(Vertexes[4].y, -8);
    ASSERT_EQ(NumSSectors, 2);
    EXPECT_EQ(root->x, 13);
    EXPECT_EQ(root->dy, 200);
    ASSERT_EQ(root->left_node, nullptr);
    ASSERT_EQ(SSectors->next->num_segs, 1);
    Seg *piece = LastSeg;
    EXPECT_EQ(piece->start_vertex, 4);
    EXPECT_EQ(piece->end_vertex, 3);
    /* Bytes 8..15 of the Node are the right box, 16..23 the left, each
       max_y, min_y, min_x, max_x. */
    std::string nodes = Entries(root).nodes;
    ASSERT_EQ(nodes.size(), 28u);
    auto word = [&](int at) {
        return (int16_t)((uint8_t)nodes[at] | (uint8_t)nodes[at + 1] << 8);
    };
    struct Field {
        const char *what;
        int at, value;
    };
    const Field fields[] = {
        {"right max_y", 8, 100}, {"right min_y", 10, -100},
        {"right min_x", 12, -50}, {"right max_x", 14, 100},
        {"left max_y", 16, -5}, {"left min_y", 18, -8},
        {"left min_x", 20, -50}, {"left max_x", 22, 8},
    };
    for (const Field &f : fields)
        EXPECT_EQ(word(f.at), f.value) << f.what;
    EXPECT_EQ(Validate(root, 4), "");
    ForgetBuild(root, 4);
}

TEST_F(NodesTest, LeafTest)
{
    AddSector();
    AddSector();
    AddSquare(0, 0, 128, 0);    /* LineDefs 0-3 clockwise, Sector 0 */
    /* LineDef 4 along the bottom the other way, facing Sector 1. */
    AddWall(0, 3, 1);
    AddWall(3, 0, 0);           /* LineDef 5: the bottom again */
    struct Case {
        const char *what;
        std::vector<std::pair<int, int>> segs;   /* Vertex pairs */
        std::vector<int> linedefs;
        int result;
    };
    const Case cases[] = {
        {"closed convex room", {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, {0, 1, 2, 3}, 0},
        {"open run turning right", {{0, 1}, {1, 2}}, {0, 1}, 0},
        {"two Sectors", {{0, 1}, {1, 2}, {0, 3}}, {0, 1, 4}, 1},
        {"left turn", {{1, 0}, {0, 3}}, {0, 5}, 1},
        {"reversal", {{3, 0}, {0, 3}}, {5, 3}, 1},
    };
    for (const Case &c : cases) {
        SegList list;
        for (size_t i = 0; i < c.segs.size(); i++)
            list.Add((int16_t)c.segs[i].first, (int16_t)c.segs[i].second,
                     (int16_t)c.linedefs[i]);
        EXPECT_EQ(NeedFurtherDivision(list.head), c.result) << c.what;
    }
}

/* Runs fn on the level and expects a clean refusal naming reason and
   LineDef, with the level and the chains as before. */
void ExpectRefusal(const std::string &reason, int linedef)
{
    LevelSnapshot before = Snapshot();
    int16_t made = MadeMapChanges;
    Node *root = RunBuild();
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(NodesFailure.reason, reason);
    EXPECT_EQ(NodesFailure.linedef, linedef);
    EXPECT_EQ(Segs, nullptr);
    EXPECT_EQ(LastSeg, nullptr);
    EXPECT_EQ(SSectors, nullptr);
    EXPECT_EQ(LastSSector, nullptr);
    EXPECT_EQ(NumSegs, 0);
    EXPECT_EQ(NumSSectors, 0);
    EXPECT_TRUE(Snapshot() == before) << "the level changed";
    EXPECT_EQ(MadeMapChanges, made);
}

/*
 * A level whose Seg list needs no division and offers no partition line
 * is one SSector of all its Segs, in LineDef order, with no Node and no
 * warning: a convex room (of four walls, or of three), and a lonely wall.
 */
TEST_F(NodesTest, AConvexLevelIsOneSSectorWithoutNodes)
{
    const struct {
        const char *what;
        std::vector<std::pair<int, int>> corners;
        bool closed;
    } cases[] = {
        {"a square room", {{0, 0}, {0, 256}, {256, 256}, {256, 0}}, true},
        {"a triangle", {{0, 0}, {64, 512}, {640, -8}}, true},
        {"one wall", {{0, 0}, {64, 0}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ClearLevel();
        AddSector();
        int n = (int)c.corners.size();
        for (const auto &p : c.corners)
            AddVertex(p.first, p.second);
        for (int i = 0; i < (c.closed ? n : n - 1); i++)
            AddWall(i, (i + 1) % n, 0);
        int16_t before = NumVertexes;
        Node *root = RunBuild();
        EXPECT_EQ(root, nullptr);
        EXPECT_STREQ(NodesFailure.reason, "");
        EXPECT_EQ(errld, nullptr) << "a warning";
        EXPECT_EQ(NumVertexes, before) << "split";
        ASSERT_EQ(NumSSectors, 1);
        EXPECT_EQ(SSectors->first_seg, 0);
        EXPECT_EQ(SSectors->num_segs, NumLineDefs);
        int16_t ld = 0;
        for (Seg *s = Segs; s; s = s->next, ld++) {
            EXPECT_EQ(s->linedef, ld);
            EXPECT_EQ(s->flip, 0);
        }
        EXPECT_EQ(ld, NumLineDefs);
        EXPECT_EQ(Validate(root, before), "");
        ForgetBuild(root, before);
    }
}

/* A LineDef without length (one Vertex twice, or two at one place) gets no
   Seg and is named suspicious; the level builds as if it were not there. */
TEST_F(NodesTest, LineDefOfNoLengthGetsNoSegAndIsNamed)
{
    for (int same : {1, 0}) {
        SCOPED_TRACE(same ? "one Vertex twice" : "two Vertices at one place");
        ClearLevel();
        AddSector();
        AddSquare(0, 0, 128, 0);
        AddVertex(64, 64);
        AddVertex(64, 64);
        AddWall(4, same ? 4 : 5, 0);  /* LineDef 4 */
        /* The square left is convex: one SSector and no Node. */
        Node *root = RunBuild();
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(NodesFailure.reason[0], '\0') << NodesFailure.reason;
        for (Seg *s = Segs; s; s = s->next)
            EXPECT_NE(s->linedef, 4);
        EXPECT_EQ(NumSegs, 4);
        EXPECT_EQ(NumSSectors, 1);
        /* Named first, before whatever the build finds. */
        ASSERT_FALSE(Items(errld).empty());
        EXPECT_EQ(Items(errld).back(), 4);
        ForgetBuild(root, 6);
    }
}

TEST_F(NodesTest, LevelWithoutSidesIsRefused)
{
    AddVertex(0, 0);
    AddVertex(64, 0);
    AddLineDef(0, 1);
    AddLineDef(1, 0, 7, 9);     /* SideDefs the level lacks count as none */
    ExpectRefusal("the level has no LineDef with a SideDef", -1);
}

TEST_F(NodesTest, LevelSpanLimit)
{
    for (int span : {32767, 32768}) {
        SCOPED_TRACE(span);
        ClearLevel();
        AddSector();
        AddSquare(-16384, -100, 256, 0);
        AddVertex(-16384 + span, 0);
        AddVertex(-16384 + span, 64);
        AddWall(4, 5, 0);
        if (span < 32768) {
            Node *root = RunBuild();
            ASSERT_NE(root, nullptr) << NodesFailure.reason;
            EXPECT_EQ(Validate(root, 6), "");
            ForgetBuild(root, 6);
        } else {
            ExpectRefusal("the level spans 32768 units from west to east, "
                          "more than 32767", -1);
        }
    }
    ClearLevel();
    AddSector();
    AddSquare(0, -20000, 256, 0);
    AddVertex(0, 12800);
    AddVertex(64, 12800);
    AddWall(4, 5, 0);
    ExpectRefusal("the level spans 32800 units from south to north, "
                  "more than 32767", -1);
}

/* Splits that would take the Vertices past 32767 stop the build. */
TEST_F(NodesTest, TooManyVerticesIsRefused)
{
    AddSector();
    AddVertex(13, -100);
    AddVertex(13, 100);
    AddVertex(-50, -5);
    AddVertex(100, -5);
    AddWall(0, 1, 0);
    AddWall(2, 3, 0);
    /* Unused Vertices fill the level up to the limit. */
    ObjectsNeeded(KIND_VERTEX, 0);
    Vertexes = (Vertex *)ResizeFarMemory(Vertexes, 32767 * sizeof(Vertex));
    for (int i = 4; i < 32767; i++)
        Vertexes[i] = Vertex{(int16_t)(i % 100), 0};
    NumVertexes = 32767;
    ExpectRefusal("too many Vertices (more than 32767)", 1);
}

TEST_F(NodesTest, TooManySegsIsRefused)
{
    AddSector();
    AddVertex(0, 0);
    AddVertex(64, 0);
    AddTwoSided(0, 1, 0, 0);
    /* 16384 copies of a two-sided LineDef: 32768 sides. */
    ObjectsNeeded(KIND_LINEDEF, 0);
    LineDefs = (LineDef *)ResizeFarMemory(LineDefs, 16384 * sizeof(LineDef));
    for (int i = 1; i < 16384; i++)
        LineDefs[i] = LineDefs[0];
    NumLineDefs = 16384;
    LevelSnapshot before = Snapshot();
    EXPECT_EQ(CreateFirstSegList(), nullptr);
    EXPECT_EQ(NodesFailure.reason, std::string("too many Segs (more than 32767)"));
    EXPECT_TRUE(Snapshot() == before);
}

/*
 * Copies of one LineDef facing two Sectors in turn: each list gives up one
 * Seg on the warning path, so the tree is as deep as there are copies.
 * Within the depth limit it builds (and the stack holds, also under the
 * sanitizers); beyond it the build is refused.
 */
TEST_F(NodesTest, TreeDepthLimit)
{
    for (int copies : {3900, 4100}) {
        SCOPED_TRACE(copies);
        ClearLevel();
        AddSector();
        AddSector();
        AddVertex(0, 0);
        AddVertex(64, 0);
        AddWall(0, 1, 0);
        AddSideDef(1);
        ObjectsNeeded(KIND_LINEDEF, 0);
        LineDefs = (LineDef *)ResizeFarMemory(LineDefs,
                                              copies * sizeof(LineDef));
        for (int i = 1; i < copies; i++) {
            LineDefs[i] = LineDefs[0];
            LineDefs[i].first_sidedef = (int16_t)(i % 2);
        }
        NumLineDefs = (int16_t)copies;
        if (copies < 4000) {
            Node *root = RunBuild();
            ASSERT_NE(root, nullptr) << NodesFailure.reason;
            EXPECT_EQ(NumSSectors, copies);
            ForgetBuild(root, 2);
        } else {
            ExpectRefusal("the tree would be more than 4000 Nodes deep",
                          4000);
        }
    }
}

/* Every point at which memory can run out gives a clean refusal. */
TEST_F(NodesTest, RunningOutOfMemoryIsRefused)
{
    AddSector();
    AddSector();
    AddSquare(0, 0, 512, 0);
    AddSquare(64, 64, 128, 1);
    AddVertex(13, -100);
    AddVertex(500, 700);
    AddWall(8, 9, 1);
    LevelSnapshot before = Snapshot();
    int refused = 0, built = 0;
    for (long budget = 0; budget < 600000 && built < 3; budget += 1000) {
        SetHeapBudget(budget);
        Node *root = RunBuild();
        SetHeapBudget(-1);
        if (root == nullptr) {
            refused++;
            EXPECT_EQ(NodesFailure.reason,
                      std::string("not enough memory to build the nodes"))
                << budget;
            EXPECT_EQ(Segs, nullptr);
            EXPECT_EQ(SSectors, nullptr);
            EXPECT_TRUE(Snapshot() == before) << budget;
        } else {
            built++;
            EXPECT_EQ(Validate(root, 10), "");
            ForgetBuild(root, 10);
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(built, 0);
}

/*
 * A convex room whose walls face two Sectors cannot be partitioned: each
 * such list is logged, its LineDefs become suspicious, its first Seg goes
 * left and the rest right, and the warning box counts it in red.
 */
TEST_F(NodesTest, WarningPath)
{
    AddSector();
    AddSector();
    AddVertex(0, 0);
    AddVertex(0, 128);
    AddVertex(128, 128);
    AddVertex(128, 0);
    AddWall(0, 1, 0);
    AddWall(1, 2, 0);
    AddWall(2, 3, 1);
    AddWall(3, 0, 1);
    FILE *log = tmpfile();
    ASSERT_NE(log, nullptr);
    Debug = 1;
    logfile = log;
    ReferenceBuild ref = BuildReference();
    Node *root = RunBuild();
    logfile = nullptr;
    Debug = 0;
    ASSERT_NE(root, nullptr) << NodesFailure.reason;
    std::string text(4096, '\0');
    rewind(log);
    text.resize(fread(&text[0], 1, text.size(), log));
    fclose(log);
    const char *expected = "\tNodeline could not be found.\n"
                           "\t\tLineDefs in seglist:\n"
                           "\t\t     0\n\t\t     1\n\t\t     2\n\t\t     3\n"
                           "\n"
                           "\tNodeline could not be found.\n"
                           "\t\tLineDefs in seglist:\n"
                           "\t\t     1\n\t\t     2\n\t\t     3\n"
                           "\n";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(ref.log, expected);
    EXPECT_EQ(Items(errld), std::vector<int>({3, 2, 1, 0}));
    EXPECT_EQ(ref.suspicious, "3 2 1 0 ");
    BuiltEntries got = Entries(root);
    EXPECT_EQ(got.segs, ref.segs);
    EXPECT_EQ(got.nodes, ref.nodes);
    EXPECT_EQ(NumSSectors, 3);
    std::vector<uint8_t> shown = Region(0, 100, 203, 122);
    EXPECT_EQ(shown, ExpectedBox(0, 100, 203, 122, RED, 108,
                                 {"Number of warnings: 2"}));
    EXPECT_EQ(Validate(root, 4), "");
    ForgetBuild(root, 4);
}

/*
 * A convex room whose walls face Sectors in turn: no Seg has others on both
 * sides, list after list, down to single Segs.  The same bytes, log and
 * suspicious LineDefs as the plain builder.
 */
TEST_F(NodesTest, ConvexRoomOfManySectors)
{
    AddSector();
    AddSector();
    AddSector();
    for (int x = 40; x >= -40; x--)
        AddVertex(x, x * x);
    for (int i = 0; i < 81; i++)
        AddWall(i, (i + 1) % 81, i % 3);
    FILE *log = tmpfile();
    ASSERT_NE(log, nullptr);
    Debug = 1;
    logfile = log;
    ReferenceBuild ref = BuildReference();
    long ref_size = ftell(log);
    Node *root = RunBuild();
    logfile = nullptr;
    Debug = 0;
    ASSERT_NE(root, nullptr) << NodesFailure.reason;
    std::string text((size_t)ftell(log), '\0');
    rewind(log);
    text.resize(fread(&text[0], 1, text.size(), log));
    fclose(log);
    EXPECT_EQ(ref_size, 0);
    EXPECT_EQ(text, ref.log);
    EXPECT_EQ(NumSSectors, 81);
    std::string suspicious;
    for (SelectionListRec *r = errld; r; r = r->next)
        suspicious += std::to_string(r->objnum) + " ";
    EXPECT_EQ(suspicious, ref.suspicious);
    BuiltEntries got = Entries(root);
    EXPECT_EQ(got.segs, ref.segs);
    EXPECT_EQ(got.ssectors, ref.ssectors);
    EXPECT_EQ(got.nodes, ref.nodes);
    EXPECT_EQ(Validate(root, 81), "");
    ForgetBuild(root, 81);
}

/* The counter boxes and the meter after a build with splits. */
TEST_F(NodesTest, ProgressBoxesAndMeter)
{
    AddSector();
    AddVertex(13, -100);
    AddVertex(13, 100);
    AddVertex(-50, -5);
    AddVertex(100, -5);
    AddWall(0, 1, 0);
    AddWall(2, 3, 0);
    ClearScreen();
    DrawScreenBoxHollow(225, 28, (int16_t)(ScrMaxX - 10), 48);
    Node *root = RunBuild();
    ASSERT_NE(root, nullptr);
    std::vector<uint8_t> vertices = Region(0, 0, 203, 22);
    std::vector<uint8_t> sidedefs = Region(0, 30, 203, 52);
    std::vector<uint8_t> segs = Region(0, 60, 203, 92);
    std::vector<uint8_t> meter = Region(226, 38, ScrMaxX - 11, 38);
    std::vector<uint8_t> warn = Region(0, 100, 203, 122);
    EXPECT_EQ(vertices,
              ExpectedBox(0, 0, 203, 22, BLACK, 8, {"Number of Vertices: 5"}));
    EXPECT_EQ(sidedefs,
              ExpectedBox(0, 30, 203, 52, BLACK, 38, {"Number of SideDefs: 2"}));
    EXPECT_EQ(segs, ExpectedBox(0, 60, 203, 92, BLACK, 68,
                                {"Number of Segs:     3",
                                 "Number of SSectors: 2"}));
    /* Three Segs of the three expected (two sides, one split): full. */
    EXPECT_EQ(std::count(meter.begin(), meter.end(), LIGHTGREEN),
              (long)meter.size());
    /* No warning box. */
    EXPECT_EQ(std::count(warn.begin(), warn.end(), BLACK), (long)warn.size());
    ForgetBuild(root, 4);
}

/* Swapping the level's arrays out before every allocation moves them
   under the builder: the result stays the same. */
TEST_F(NodesTest, SwappingDuringTheBuildChangesNothing)
{
    AddSector();
    AddSector();
    AddSquare(0, 0, 512, 0);
    AddSquare(64, 64, 128, 1);
    AddSquare(300, 300, 96, 1);
    AddVertex(13, -100);
    AddVertex(500, 700);
    AddWall(12, 13, 1);
    ReferenceBuild ref = BuildReference();
    SwapAlways = 1;
    Node *root = RunBuild();
    SwapAlways = 0;
    ASSERT_NE(root, nullptr) << NodesFailure.reason;
    BuiltEntries got = Entries(root);
    EXPECT_EQ(got.segs, ref.segs);
    EXPECT_EQ(got.nodes, ref.nodes);
    EXPECT_EQ(got.vertexes, ref.vertexes);
    EXPECT_EQ(Validate(root, 14), "");
    ForgetBuild(root, 14);
}

/* Random tangles of LineDefs, built by both builders. */
TEST_F(NodesTest, RandomLevelsMatchThePlainBuilder)
{
    std::mt19937 rng(11);
    auto pick = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    int failures = 0, builds = 0, leaves = 0;
    for (int round = 0; round < 120; round++) {
        SCOPED_TRACE(round);
        ClearLevel();
        int sectors = pick(1, 4);
        for (int s = 0; s < sectors; s++)
            AddSector();
        int vertices = pick(4, 40);
        /* Fine grids give odd crossings; small coarse ones many Segs on
           one line and crossings near ends. */
        int grid = pick(0, 2) == 0 ? 1 : 4 * pick(1, 8);
        int range = pick(0, 1) ? 60 : 4;
        for (int v = 0; v < vertices; v++)
            AddVertex(pick(-range, range) * grid, pick(-range, range) * grid);
        int linedefs = pick(1, 60);
        /* Now and then a convex room, which is one SSector without Nodes. */
        if (round % 12 == 0) {
            AddSquare(pick(-range, range) * grid, pick(-range, range) * grid,
                      64 * pick(1, 4), 0);
            linedefs = 0;
        }
        for (int l = 0; l < linedefs; l++) {
            int a = pick(0, vertices - 1), b = pick(0, vertices - 1);
            if (a == b)
                continue;
            if (pick(0, 2) == 0)
                AddTwoSided(a, b, pick(0, sectors - 1), pick(0, sectors - 1));
            else
                AddWall(a, b, pick(0, sectors - 1));
        }
        /* Now and then a LineDef of no length, which no build can split. */
        if (pick(0, 9) == 0)
            AddWall(0, 0, 0);
        int16_t before = NumVertexes;
        ReferenceBuild ref = BuildReference();
        Node *root = RunBuild();
        bool failed = root == nullptr && NodesFailure.reason[0] != '\0';
        EXPECT_EQ(failed, ref.split_failed) << NodesFailure.reason;
        std::string suspicious;
        for (SelectionListRec *r = errld; r; r = r->next)
            suspicious += std::to_string(r->objnum) + " ";
        EXPECT_EQ(suspicious, ref.suspicious);
        if (root == nullptr && !failed)
            leaves++;
        if (!failed) {
            builds++;
            BuiltEntries got = Entries(root);
            EXPECT_EQ(got.segs, ref.segs);
            EXPECT_EQ(got.ssectors, ref.ssectors);
            EXPECT_EQ(got.nodes, ref.nodes);
            EXPECT_EQ(got.vertexes, ref.vertexes);
            EXPECT_EQ(Validate(root, before), "");
        } else {
            failures++;
        }
        ForgetBuild(root, before);
    }
    /* A tree, and the other outcomes: a refusal, or (now that a convex
       list is one SSector, and a LineDef of no length no Seg) a leaf. */
    EXPECT_GT(builds - leaves, 10);
    EXPECT_GT(failures + leaves, 0);
}

} // namespace
