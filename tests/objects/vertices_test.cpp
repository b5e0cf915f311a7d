/*
 * vertices_test.cpp -- flipping, joining, merging and splitting, on small
 * hand-built levels.
 */
#include "zal.h"
#include "objects/objects.h"
#include "fixture.h"
#include "screen.h"

namespace {

using Vertices = ObjectsTest;

TEST_F(Vertices, FlipWithTheVerticesKeepsTheSideDefFacingItsSector)
{
    int16_t s = AddSector();
    AddVertex(0, 0);
    AddVertex(0, 64);
    AddWall(0, 1, s);
    AddWall(1, 0, s);
    SelectionList list = List({0});
    // Reversing the direction also exchanges the right and left sides, so the SideDef has to move
    // to the second slot to stay on the same side of the map.
    FlipLineDefs(list, 1);
    EXPECT_EQ(LineDefs[0].start_vertex, 1);
    EXPECT_EQ(LineDefs[0].end_vertex, 0);
    EXPECT_EQ(LineDefs[0].first_sidedef, -1);
    EXPECT_EQ(LineDefs[0].second_sidedef, 0);
    EXPECT_EQ(MadeChanges, 1);
    EXPECT_EQ(MadeMapChanges, 1);
    ForgetSelection(&list);

    /* Swapping only the SideDefs keeps the direction. */
    list = List({1});
    // Here the direction stays, so SideDef 1 now faces the opposite side of the map.
    FlipLineDefs(list, 0);
    EXPECT_EQ(LineDefs[1].start_vertex, 1);
    EXPECT_EQ(LineDefs[1].end_vertex, 0);
    EXPECT_EQ(LineDefs[1].first_sidedef, -1);
    EXPECT_EQ(LineDefs[1].second_sidedef, 1);
    ForgetSelection(&list);
}

/* P (0, 0) to Q (64, 0) to R (128, 0), each LineDef with its own SideDef. */
static void AddPath(void)
{
    int16_t s = AddSector();
    AddVertex(0, 0);
    AddVertex(64, 0);
    AddVertex(128, 0);
    // The texture names tell the two SideDefs apart, so a test can see which one outlived a join.
    AddLineDef(0, 1, AddSideDef(s, "PQ"));
    AddLineDef(1, 2, AddSideDef(s, "QR"));
}

TEST_F(Vertices, RemovingTheMiddleVertexJoinsTheLineDefs)
{
    AddPath();
    SelectionList list = List({1});
    DeleteVerticesJoinLineDefs(list);
    ForgetSelection(&list);
    ASSERT_EQ(NumLineDefs, 1);
    ASSERT_EQ(NumVertexes, 2);
    // The ends are checked by position because R, Vertex 2 before the call, becomes Vertex 1 once
    // the middle one is gone.
    EXPECT_EQ(Vertexes[LineDefs[0].start_vertex].x, 0);
    EXPECT_EQ(Vertexes[LineDefs[0].end_vertex].x, 128);
    // The joined LineDef keeps the SideDef of the LineDef that ended at the removed Vertex, and
    // the other SideDef is deleted.
    ASSERT_EQ(NumSideDefs, 1);
    EXPECT_EQ(LineDefs[0].first_sidedef, 0);
    EXPECT_EQ(Tex(SideDefs[0].normal_texture), "PQ");
    EXPECT_EQ(MadeMapChanges, 1);
    EXPECT_EQ(CheckReferences(), "");
}

TEST_F(Vertices, RemovingTwoMiddleVerticesOfOnePathInOneCall)
{
    // Both orders matter because a deletion renumbers the rest: once Vertex 1 is gone, Vertex 3
    // has become Vertex 2, and going on with the old number would miss it. Removing 3 first leaves
    // 1 as it is.
    for (auto order : {std::vector<int>{3, 1}, std::vector<int>{1, 3}}) {
        ClearLevel();
        int16_t s = AddSector();
        /* The path P (0) to A (3) to B (1) to R (2). */
        AddVertex(0, 0);
        AddVertex(128, 0);
        AddVertex(192, 0);
        AddVertex(64, 0);
        AddWall(0, 3, s);
        AddWall(3, 1, s);
        AddWall(1, 2, s);
        SelectionList list = order[0] == 3 ? List({3, 1}) : List({1, 3});
        DeleteVerticesJoinLineDefs(list);
        ForgetSelection(&list);
        ASSERT_EQ(NumLineDefs, 1) << order[0];
        EXPECT_EQ(NumVertexes, 2);
        EXPECT_EQ(Vertexes[LineDefs[0].start_vertex].x, 0);
        EXPECT_EQ(Vertexes[LineDefs[0].end_vertex].x, 192);
        EXPECT_EQ(CheckReferences(), "");
    }
}

TEST_F(Vertices, AVertexWhereTwoLineDefsStartCannotBeRemoved)
{
    int16_t s = AddSector();
    AddVertex(0, 0);
    AddVertex(64, 0);
    AddVertex(0, 64);
    AddWall(0, 1, s);
    AddWall(0, 2, s);
    // Taken before the refused call, to show that a refusal leaves the level exactly as it was.
    LevelSnapshot before = Snapshot();
    ExpectNotice("Cannot delete Vertex #0 and join the LineDefs",
                 "The Vertex must be the start of one LineDef and the end "
                 "of another one",
                 [] {
                     SelectionList list = List({0});
                     DeleteVerticesJoinLineDefs(list);
                     ForgetSelection(&list);
                 });
    EXPECT_TRUE(Snapshot() == before);
}

TEST_F(Vertices, TwoLineDefsBetweenTheSameVerticesAreNotJoined)
{
    /* A to B and back: joining at B would leave A to A. */
    int16_t s = AddSector();
    AddVertex(0, 0);
    AddVertex(64, 0);
    AddWall(0, 1, s);
    AddWall(1, 0, s);
    LevelSnapshot before = Snapshot();
    // Vertex 1 ends LineDef 0 and starts LineDef 1, so it meets the rule of one start and one end;
    // the refusal has to come from a separate check on the outer ends.
    ExpectNotice("Cannot delete Vertex #1 and join the LineDefs",
                 "The joined LineDef would end where it starts",
                 [] {
                     SelectionList list = List({1});
                     DeleteVerticesJoinLineDefs(list);
                     ForgetSelection(&list);
                 });
    EXPECT_TRUE(Snapshot() == before);
}

TEST_F(Vertices, MergingSevenThreeAndNineKeepsSeven)
{
    for (int i = 0; i < 10; i++)
        AddVertex(i * 16, i * 8);
    AddLineDef(3, 9); /* both ends merged: deleted */
    AddLineDef(3, 7); /* would join 7 to itself: deleted */
    AddLineDef(0, 3); /* becomes 0 to 7 */
    AddLineDef(9, 1); /* becomes 7 to 1 */
    AddLineDef(7, 5); /* stays */
    // The first number in the list is the Vertex that stays, although 3 is lower; 3 and 9 are
    // deleted and their LineDefs moved over to 7.
    SelectionList list = List({7, 3, 9});
    MergeVertices(&list);
    // The merge uses up the list and clears the caller's pointer, so nothing is left to free here.
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(NumVertexes, 8);
    // The first two LineDefs are gone, so the old 2, 3 and 4 are now 0, 1 and 2. Vertex 7 has
    // become 6 after the deletion of 3, which is why the ends are compared by position.
    ASSERT_EQ(NumLineDefs, 3);
    auto at = [](int v) { return std::make_pair(Vertexes[v].x, Vertexes[v].y); };
    const std::pair<int16_t, int16_t> p0 = {0, 0}, p1 = {16, 8},
                                      p5 = {80, 40}, p7 = {112, 56};
    EXPECT_EQ(at(LineDefs[0].start_vertex), p0);
    EXPECT_EQ(at(LineDefs[0].end_vertex), p7);
    EXPECT_EQ(at(LineDefs[1].start_vertex), p7);
    EXPECT_EQ(at(LineDefs[1].end_vertex), p1);
    EXPECT_EQ(at(LineDefs[2].start_vertex), p7);
    EXPECT_EQ(at(LineDefs[2].end_vertex), p5);
    EXPECT_EQ(MadeMapChanges, 1);
    EXPECT_EQ(CheckReferences(), "");
}

TEST_F(Vertices, MergingOneVertexIsRefused)
{
    AddPath();
    LevelSnapshot before = Snapshot();
    SelectionList list = List({1});
    ExpectNotice("You must select at least two vertices", nullptr,
                 [&] { MergeVertices(&list); });
    // The list is freed and cleared on a refusal too, just as after a merge.
    EXPECT_EQ(list, nullptr);
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(MadeChanges, 0);
}

/* Eleven Vertices on a diagonal; Vertex 10 dragged onto Vertex 4. */
static void AddDraggedOnto(int dragged, int target)
{
    for (int i = 0; i < 11; i++)
        AddVertex(i * 16, i * 8);
    // Only the position is copied: there are still eleven Vertices, two of them at one place, as
    // after a drag and before the merge.
    Vertexes[dragged] = Vertexes[target];
    AddLineDef(dragged, 0);
    AddLineDef(target, 1);
    AddLineDef(2, dragged);
}

TEST_F(Vertices, DraggingTenOntoFourLeavesFourSelected)
{
    Expert = 1;
    AddDraggedOnto(10, 4);
    SelectionList list = List({10, 2});
    EXPECT_EQ(CheckMergedVertices(&list), 1);
    EXPECT_EQ(NumVertexes, 10);
    // Vertex 4 takes the place of 10 in the list, and 2 stays selected. Nothing is renumbered
    // below the deleted Vertex 10, so both numbers hold.
    EXPECT_EQ(Items(list), (std::vector<int>{4, 2}));
    EXPECT_EQ(LineDefs[0].start_vertex, 4);
    EXPECT_EQ(LineDefs[0].end_vertex, 0);
    EXPECT_EQ(LineDefs[2].end_vertex, 4);
    EXPECT_EQ(MadeMapChanges, 1);
    ForgetSelection(&list);
    EXPECT_EQ(CheckReferences(), "");
}

TEST_F(Vertices, DraggingOntoALaterVertexSelectsItUnderItsNewNumber)
{
    Expert = 1;
    AddDraggedOnto(2, 7);
    SelectionList list = List({2, 9});
    EXPECT_EQ(CheckMergedVertices(&list), 1);
    // Vertex 2 is deleted, so each higher number drops by one: the target 7 becomes 6 and the
    // other selected Vertex 9 becomes 8. The position checked next, x 112, proves that 6 is the
    // old 7.
    EXPECT_EQ(Items(list), (std::vector<int>{6, 8}));
    EXPECT_EQ(Vertexes[6].x, 7 * 16);
    ForgetSelection(&list);
    EXPECT_EQ(CheckReferences(), "");
}

TEST_F(Vertices, MergeQuestionAnswered)
{
    // Expert is not set here, so the merge has to be confirmed; each answer starts from a newly
    // built level.
    for (const char *key : {"y", "n"}) {
        ClearLevel();
        AddDraggedOnto(10, 4);
        SelectionList list = List({10});
        LevelSnapshot before = Snapshot();
        int result = 0;
        ExpectQuestion("Some Vertices occupy the same position",
                       "Do you want to merge them into one?", key,
                       [&] { result = CheckMergedVertices(&list); });
        // The result is 1 for either answer: it tells that Vertices at the same position were
        // found, not that they were merged.
        EXPECT_EQ(result, 1);
        if (*key == 'y') {
            EXPECT_EQ(NumVertexes, 10);
            EXPECT_EQ(Items(list), (std::vector<int>{4}));
        } else {
            // After "n" both Vertices stay at the one position and the dragged one is still
            // selected under its own number.
            EXPECT_TRUE(Snapshot() == before);
            EXPECT_EQ(Items(list), (std::vector<int>{10}));
        }
        ForgetSelection(&list);
    }
}

TEST_F(Vertices, NoCoincidenceNoMerge)
{
    AddPath();
    SelectionList list = List({0, 1, 2});
    // No two of the three Vertices share a position, so the result is 0 and the list keeps its
    // numbers and order.
    EXPECT_EQ(CheckMergedVertices(&list), 0);
    EXPECT_EQ(Items(list), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(MadeChanges, 0);
    ForgetSelection(&list);
}

TEST_F(Vertices, SplittingAShortLineDefRoundsTheMiddleDown)
{
    int16_t a = AddSector(), b = AddSector();
    AddVertex(0, 0);
    AddVertex(13, 7);
    AddTwoSided(0, 1, a, b);
    // Different offsets make the two SideDefs distinct, so the comparisons below would notice
    // copies that were exchanged or had their offsets adjusted.
    SideDefs[0].x_offset = 5;
    SideDefs[1].y_offset = -3;
    SelectionList list = List({0});
    SplitLineDefs(list);
    ForgetSelection(&list);
    ASSERT_EQ(NumVertexes, 3);
    // Halving alone would give (6, 3); the rounding is coarser than one unit and puts the new
    // Vertex at (0, 0), the position of Vertex 0.
    EXPECT_EQ(Vertexes[2].x, 0);
    EXPECT_EQ(Vertexes[2].y, 0);
    ASSERT_EQ(NumLineDefs, 2);
    // The old LineDef keeps its number and its start and now ends at the new Vertex; the added one
    // goes on from there to the old end, so both run in the original direction.
    EXPECT_EQ(LineDefs[0].start_vertex, 0);
    EXPECT_EQ(LineDefs[0].end_vertex, 2);
    EXPECT_EQ(LineDefs[1].start_vertex, 2);
    EXPECT_EQ(LineDefs[1].end_vertex, 1);
    EXPECT_EQ(LineDefs[1].flags, LineDefs[0].flags);
    ASSERT_EQ(NumSideDefs, 4);
    // The new LineDef gets SideDefs of its own, 2 copied from 0 and 3 from 1, rather than sharing
    // those of the old one.
    EXPECT_EQ(LineDefs[1].first_sidedef, 2);
    EXPECT_EQ(LineDefs[1].second_sidedef, 3);
    EXPECT_EQ(memcmp(&SideDefs[2], &SideDefs[0], sizeof(SideDef)), 0);
    EXPECT_EQ(memcmp(&SideDefs[3], &SideDefs[1], sizeof(SideDef)), 0);
    EXPECT_EQ(MadeMapChanges, 1);
    EXPECT_EQ(CheckReferences(), "");
}

TEST_F(Vertices, SplittingFarOutPutsTheMiddleBetweenTheEnds)
{
    /* A 16-bit sum of 20000 and 20016 would wrap to the far west. */
    int16_t s = AddSector();
    AddVertex(20000, 20000);
    AddVertex(20016, 20016);
    AddWall(0, 1, s);
    SelectionList list = List({0});
    SplitLineDefs(list);
    ForgetSelection(&list);
    // The sum 40016 does not fit in 16 signed bits: it would wrap to -25520, and half of that is
    // -12760. The right middle, 20008, needs a wider sum.
    EXPECT_EQ(Vertexes[2].x, 20008);
    EXPECT_EQ(Vertexes[2].y, 20008);
}

} // namespace
