/*
 * selection_test.cpp -- selection lists, number ranges, the object under
 * the pointer and the objects in a box, on small hand-built levels.
 */
#include "zal.h"
#include "objects/objects.h"
#include "fixture.h"

namespace {

using Selection = ObjectsTest;

TEST_F(Selection, ListsAreNewestFirstAndUnselectTakesOneNumberOut)
{
    SelectionList list = nullptr;
    for (int n : {4, 0, 9})
        SelectObject(&list, (int16_t)n);
    EXPECT_EQ(Items(list), (std::vector<int>{9, 0, 4}));
    EXPECT_TRUE(IsSelected(list, 0));
    EXPECT_FALSE(IsSelected(list, 5));

    UnSelectObject(&list, 0);
    EXPECT_EQ(Items(list), (std::vector<int>{9, 4}));
    UnSelectObject(&list, 7); /* not there: nothing changes */
    EXPECT_EQ(Items(list), (std::vector<int>{9, 4}));
    UnSelectObject(&list, 9);
    EXPECT_EQ(Items(list), (std::vector<int>{4}));

    ForgetSelection(&list);
    EXPECT_EQ(list, nullptr);
    ForgetSelection(&list); /* an empty list stays empty */
    EXPECT_EQ(list, nullptr);
}

TEST(SelectionDeathTest, NegativeNumbersAreBugs)
{
    SelectionList list = nullptr;
    EXPECT_EXIT({ MessagesToStderr(); SelectObject(&list, -1); }, ::testing::ExitedWithCode(5),
                "BUG: SelectObject called with -1");
    EXPECT_EXIT({ MessagesToStderr(); UnSelectObject(&list, -3); }, ::testing::ExitedWithCode(5),
                "BUG: UnSelectObject called with -3");
}

TEST_F(Selection, HighestNumberOfEachKind)
{
    AddSquare(0, 0, 64, AddSector());
    AddThing(1, 1);
    AddThing(2, 2);
    NumSegs = 17;
    NumSSectors = 5;
    NumNodes = 3;
    const struct {
        int16_t kind;
        int16_t max;
    } cases[] = {
        {KIND_THING, 1},   {KIND_LINEDEF, 3}, {KIND_SIDEDEF, 3},
        {KIND_VERTEX, 3},  {KIND_SEG, 16},    {KIND_SSECTOR, 4},
        {KIND_NODE, -1},   {KIND_SECTOR, 0},  {KIND_REJECT, -1},
        {KIND_BLOCKMAP, -1}, {0, -1},         {99, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetMaxObjectNum(c.kind), c.max) << "kind " << c.kind;
    NumSegs = NumSSectors = NumNodes = 0;
    ClearLevel();
    EXPECT_EQ(GetMaxObjectNum(KIND_THING), -1);
}

TEST_F(Selection, LowestNumberedThingOrVertexUnderTheBoxIsPicked)
{
    AddThing(100, 100);
    AddThing(10, 10);
    AddThing(12, 8);
    AddVertex(500, 500);
    AddVertex(12, 8);
    AddVertex(10, 10);
    /* Corners in either order; the border belongs to the box. */
    EXPECT_EQ(GetCurObject(KIND_THING, 14, 14, 6, 6), 1);
    EXPECT_EQ(GetCurObject(KIND_THING, 12, 8, 12, 8), 2);
    EXPECT_EQ(GetCurObject(KIND_THING, 13, 9, 20, 20), -1);
    EXPECT_EQ(GetCurObject(KIND_VERTEX, 6, 6, 14, 14), 1);
    EXPECT_EQ(GetCurObject(KIND_VERTEX, 10, 10, 10, 10), 2);
    EXPECT_EQ(GetCurObject(KIND_VERTEX, 0, 0, 5, 5), -1);
    EXPECT_EQ(GetCurObject(KIND_SIDEDEF, 0, 0, 600, 600), -1);
}

TEST_F(Selection, LineDefCrossingABoxWithoutItsEnds)
{
    AddVertex(-100, 0);
    AddVertex(100, 0);
    AddVertex(-100, 50);
    AddVertex(-90, 50);
    AddLineDef(2, 3);  /* 0: far from the box */
    AddLineDef(0, 1);  /* 1: right through the box */
    EXPECT_EQ(GetCurObject(KIND_LINEDEF, -4, -4, 4, 4), 1);
    EXPECT_EQ(IsLineDefInside(1, -4, -4, 4, 4), 1);
    EXPECT_EQ(IsLineDefInside(0, -4, -4, 4, 4), 0);
    SelectionList list = SelectObjectsInBox(KIND_LINEDEF, -4, -4, 4, 4);
    EXPECT_EQ(list, nullptr);
    list = SelectObjectsInBox(KIND_LINEDEF, 200, 60, -200, -1);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 0}));
    ForgetSelection(&list);
}

TEST_F(Selection, IsLineDefInsideTriesEachEdgeOfTheBox)
{
    AddVertex(0, 0);
    AddVertex(10, 40);   /* steep: crosses the bottom and top edges */
    AddVertex(-20, 5);
    AddVertex(30, 6);    /* flat: crosses the left and right edges */
    AddVertex(-20, 30);
    AddVertex(30, 31);   /* flat, passing above the box */
    AddVertex(40, -20);
    AddVertex(60, 20);   /* right of the box */
    AddLineDef(0, 1);
    AddLineDef(2, 3);
    AddLineDef(4, 5);
    AddLineDef(6, 7);
    EXPECT_EQ(IsLineDefInside(0, 1, 10, 20, 20), 1);
    EXPECT_EQ(IsLineDefInside(1, 0, 0, 10, 10), 1);
    EXPECT_EQ(IsLineDefInside(2, 0, 0, 10, 10), 0);
    EXPECT_EQ(IsLineDefInside(3, 0, 0, 10, 10), 0);
    /* A box of zero size on the LineDef, and one just beside it. */
    EXPECT_EQ(IsLineDefInside(1, 10, 5, 10, 5), 1);
    EXPECT_EQ(IsLineDefInside(1, 10, 4, 10, 4), 0);
}

TEST_F(Selection, BoxOfVerticesHoldsThemInFallingOrder)
{
    for (int i = 0; i < 5; i++)
        AddVertex(i * 8, i * 8);
    AddVertex(1000, 0);
    SelectionList list = SelectObjectsInBox(KIND_VERTEX, 0, 0, 32, 32);
    EXPECT_EQ(Items(list), (std::vector<int>{4, 3, 2, 1, 0}));
    ForgetSelection(&list);
    AddThing(5, 5);
    AddThing(50, 5);
    list = SelectObjectsInBox(KIND_THING, 0, 0, 10, 10);
    EXPECT_EQ(Items(list), (std::vector<int>{0}));
    ForgetSelection(&list);
    EXPECT_EQ(SelectObjectsInBox(KIND_NODE, 0, 0, 10, 10), nullptr);
}

TEST_F(Selection, BoxOfSectorsKeepsThoseWhollyInside)
{
    int16_t a = AddSector(), b = AddSector();
    AddSector(); /* no LineDef borders Sector 2 */
    AddSquare(0, 0, 64, a);
    AddSquare(128, 0, 64, b);
    SelectionList list = SelectObjectsInBox(KIND_SECTOR, -10, -10, 300, 100);
    EXPECT_EQ(Items(list), (std::vector<int>{2, 1, 0}));
    ForgetSelection(&list);
    list = SelectObjectsInBox(KIND_SECTOR, -10, -10, 100, 100);
    EXPECT_EQ(Items(list), (std::vector<int>{2, 0}));
    ForgetSelection(&list);
    list = SelectObjectsInBox(KIND_SECTOR, 1000, 1000, 1100, 1100);
    EXPECT_EQ(Items(list), (std::vector<int>{2}));
    ForgetSelection(&list);
}

TEST_F(Selection, SectorUnderThePointer)
{
    int16_t room = AddSector(), side = AddSector();
    AddSquare(0, 0, 128, room);  /* Vertices 0..3, LineDefs 0..3 */
    EXPECT_EQ(GetCurObject(KIND_SECTOR, 60, 60, 68, 68), room);
    /* East of the room no LineDef lies further east. */
    EXPECT_EQ(GetCurObject(KIND_SECTOR, 200, 60, 208, 68), -1);
    /* West of the room the ray meets the west wall from behind, where it
       has no SideDef. */
    EXPECT_EQ(GetCurObject(KIND_SECTOR, -50, 60, -42, 68), -1);

    /* Give the west wall a second side: now the pointer west of it is in
       that Sector. */
    LineDefs[0].second_sidedef = AddSideDef(side);
    EXPECT_EQ(GetCurObject(KIND_SECTOR, -50, 60, -42, 68), side);

    /* A SideDef number or Sector number outside its array leads nowhere. */
    LineDefs[0].second_sidedef = 999;
    EXPECT_EQ(GetCurObject(KIND_SECTOR, -50, 60, -42, 68), -1);
    LineDefs[0].second_sidedef = 4;
    SideDefs[4].sector = 77;
    EXPECT_EQ(GetCurObject(KIND_SECTOR, -50, 60, -42, 68), -1);
}

TEST_F(Selection, SectorRayTiesGoToTheLowerNumberAndDivisionTruncates)
{
    int16_t s0 = AddSector(), s1 = AddSector(), s2;
    /* Two LineDefs on top of each other at x = 100, running toward -y. */
    AddVertex(100, 100);
    AddVertex(100, -100);
    AddLineDef(0, 1, AddSideDef(s1));
    AddLineDef(0, 1, AddSideDef(s0));
    EXPECT_EQ(GetCurObject(KIND_SECTOR, 0, 0, 0, 0), s1);

    /* From (10, 0) to (7, 2): at y = 1 the crossing is 10 + (-3 * 1) / 2,
       which truncates to 9 (not 8).  A pointer at x = 9 still sees it. */
    ClearLevel();
    s2 = AddSector();
    AddVertex(7, 2);
    AddVertex(10, 0);
    AddLineDef(1, 0, -1, AddSideDef(s2));
    EXPECT_EQ(GetCurObject(KIND_SECTOR, 9, 1, 9, 1), s2);
    EXPECT_EQ(GetCurObject(KIND_SECTOR, 10, 1, 10, 1), -1);

    /* A long diagonal: the product (1000 * 999) needs 32 bits. */
    ClearLevel();
    s0 = AddSector();
    AddVertex(1000, 1000);
    AddVertex(0, 0);
    AddLineDef(1, 0, -1, AddSideDef(s0));
    EXPECT_EQ(GetCurObject(KIND_SECTOR, 998, 999, 998, 999), s0);
    EXPECT_EQ(GetCurObject(KIND_SECTOR, 1000, 999, 1000, 999), -1);
}

TEST_F(Selection, SectorsBeyondTheMapBoundsArePicked)
{
    /* The bounds are those of the level as loaded; Sectors drawn east of
       them, or at the edge of the coordinates, are still found. */
    int16_t s = AddSector(), t = AddSector();
    AddSquare(32000, 0, 767, s);
    AddSquare(5000, 0, 64, t);
    for (int16_t maxx : {32767, 4000}) {
        MapMaxX = maxx;
        EXPECT_EQ(GetCurObject(KIND_SECTOR, 32300, 300, 32300, 300), s);
        EXPECT_EQ(GetCurObject(KIND_SECTOR, 5030, 30, 5030, 30), t);
    }
}

} // namespace
