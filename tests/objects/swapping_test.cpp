/*
 * swapping_test.cpp -- every object operation gives the same level and the
 * same lists when the level arrays are swapped out and read back (to new
 * addresses) before each allocation, as when they stay where they are.  A
 * pointer into an array kept across an allocation reads or writes the
 * freed block instead.
 */
#include "zal.h"
#include "platform/platform.h"
#include "memory/memory.h"
#include "display/gfx.h"
#include "objects/objects.h"
#include "fixture.h"
#include "screen.h"

#include <functional>
#include <string>

namespace {

/*
 * West room 0, door 1 and east room 2 in a row, as in the door tests, with
 * three Things; LineDef 3 is two-sided with the door behind it, LineDef 6
 * with the door in front of it, LineDefs 4 and 5 are the door's tracks.
 */
void AddRooms()
{
    AddSector(0, 128);
    AddSector(16, 112, 9);
    AddSector(-8, 128);
    // In this order Vertices 0 to 3 are the corners of the west room (x 0 to 128), 2 to 5 those of
    // the door (128 to 160) and 4 to 7 those of the east room (160 to 288). The LineDefs below and
    // the lists in the operations count on these numbers.
    const int v[8][2] = {{0, 0},     {0, 128}, {128, 128}, {128, 0},
                         {160, 128}, {160, 0}, {288, 128}, {288, 0}};
    for (const auto &p : v)
        AddVertex(p[0], p[1]);
    AddWall(0, 1, 0);
    AddWall(1, 2, 0);
    AddWall(3, 0, 0);
    // A wall takes one SideDef and a two-sided LineDef two, so this one gets SideDefs 3 and 4,
    // LineDef 6 gets 7 and 8, and the last wall gets 11.
    AddTwoSided(2, 3, 0, 1);
    AddWall(2, 4, 1);
    AddWall(5, 3, 1);
    AddTwoSided(4, 5, 1, 2);
    AddWall(4, 6, 2);
    AddWall(6, 7, 2);
    AddWall(7, 5, 2);
    // The array must be in memory before it is indexed directly; the 0 ends the list of kinds.
    ObjectsNeeded(KIND_LINEDEF, 0);
    LineDefs[7].tag = 9;
    AddThing(32, 32);
    AddThing(200, 64, 3001);
    AddThing(64, 100, 2001);
}

/* Runs fn on a fresh level; its results, the level and the screen after. */
struct Outcome {
    std::vector<int> lists;
    LevelSnapshot level;
    std::vector<uint8_t> screen;
};

Outcome RunOnce(const std::function<std::vector<int>()> &fn, int16_t swap)
{
    ClearLevel();
    ClearScreen();
    AddRooms();
    /* Keys for the notices of refusals. */
    SysEventsFromText("key x\nkey x\nkey x\nkey x\n");
    // Swapping is on only while fn runs: the level is built before it and captured after it in the
    // same way in both runs, so a difference can only come from the operation.
    SwapAlways = swap;
    Outcome o;
    o.lists = fn();
    SwapAlways = 0;
    // Drops the keys that fn left unused, so that they cannot answer anything in a later run.
    SysEventsFromText(nullptr);
    o.level = Snapshot();
    o.screen = Pixels();
    return o;
}

/* The list's numbers, then the list given back. */
std::vector<int> Spend(SelectionList *list)
{
    // The numbers must be copied first, since the next call frees the list.
    std::vector<int> v = Items(*list);
    ForgetSelection(list);
    return v;
}

class Swapping : public ObjectsTest
{
  protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        OpenTestScreen();
        // (144, 64) is the middle of the level, which is 288 units wide and 128 high.
        OrigX = 144;
        OrigY = 64;
        Scale = 1;
        // With Expert set, CheckMergedVertices merges without asking; the scripted keys hold no
        // "y" for its question.
        Expert = 1;
    }
};

TEST_F(Swapping, EveryOperationGivesTheSameResult)
{
    using Op = std::function<std::vector<int>()>;
    const int16_t kinds[] = {KIND_THING, KIND_LINEDEF, KIND_VERTEX,
                             KIND_SECTOR};
    // Each operation builds its own list inside the lambda, because it runs twice and many
    // operations change or free the list. What an operation leaves in its list is part of the
    // compared result.
    std::vector<std::pair<std::string, Op>> ops = {
        {"insert copies", [] {
             InsertObject(KIND_THING, 1, 40, 40);
             InsertObject(KIND_LINEDEF, 3, 0, 0);
             InsertObject(KIND_SIDEDEF, 2, 0, 0);
             InsertObject(KIND_VERTEX, -1, 13, -5);
             InsertObject(KIND_SECTOR, 1, 0, 0);
             InsertObject(KIND_SIDEDEF, -1, 0, 0);
             return std::vector<int>{};
         }},
        {"delete Things", [] {
             SelectionList l = List({2, 0});
             DeleteObjects(KIND_THING, &l);
             return Items(l);
         }},
        {"delete LineDefs", [] {
             SelectionList l = List({3, 6, 9});
             DeleteObjects(KIND_LINEDEF, &l);
             return Items(l);
         }},
        {"delete SideDefs", [] {
             // SideDef 4 is the door's side of LineDef 3, 2 belongs to a plain wall and 11 is the
             // last of the array. The numbers are out of order, so the deletion has to cope with
             // an unsorted list.
             SelectionList l = List({4, 2, 11});
             DeleteObjects(KIND_SIDEDEF, &l);
             return Items(l);
         }},
        {"delete Vertices", [] {
             SelectionList l = List({3, 5, 0});
             DeleteObjects(KIND_VERTEX, &l);
             return Items(l);
         }},
        {"delete Sectors", [] {
             SelectionList l = List({1, 2});
             DeleteObjects(KIND_SECTOR, &l);
             return Items(l);
         }},
        {"join", [] {
             // Vertex 0 ends LineDef 2 and starts LineDef 0, so it can be joined. Vertex 2 ends
             // LineDef 1 but starts both 3 and 4, which breaks the rule of one start and one end.
             SelectionList l = List({0, 2});
             DeleteVerticesJoinLineDefs(l);
             return Spend(&l);
         }},
        {"merge", [] {
             SelectionList l = List({0, 1, 7});
             MergeVertices(&l);
             return Items(l);
         }},
        {"drag onto and merge", [] {
             // No call may come between this one and the two writes, since an allocation would
             // swap the array out again. The writes put Vertex 7 on Vertex 6 and Vertex 2 on
             // Vertex 3.
             ObjectsNeeded(KIND_VERTEX, 0);
             Vertexes[7] = Vertexes[6];
             Vertexes[2] = Vertexes[3];
             SelectionList l = List({7, 2});
             int merged = CheckMergedVertices(&l);
             std::vector<int> v = Spend(&l);
             v.push_back(merged);
             return v;
         }},
        {"flip", [] {
             SelectionList l = List({3, 6, 0});
             // The two flips with 1 reverse the direction twice and so cancel out, while the
             // SideDefs change places three times: LineDef 3 ends up still running from Vertex 2
             // to 3, with its SideDefs exchanged.
             FlipLineDefs(l, 1);
             FlipLineDefs(l, 0);
             FlipLineDefs(l, 1);
             return Spend(&l);
         }},
        {"split LineDefs", [] {
             SelectionList l = List({0, 3, 6});
             SplitLineDefs(l);
             return Spend(&l);
         }},
        {"split Sector", [] {
             // These are Vertices, the opposite corners (0, 0) and (128, 128) of the west room;
             // the next operation takes LineDefs, the west room's facing sides at x 0 and 128.
             SplitSector(0, 2);
             return std::vector<int>{};
         }},
        {"split LineDefs and Sector", [] {
             SplitLineDefsAndSector(0, 3);
             return std::vector<int>{};
         }},
        {"door", [] {
             MakeDoorFromSector(1);
             return std::vector<int>{};
         }},
        {"lift", [] {
             MakeLiftFromSector(1);
             return std::vector<int>{};
         }},
        {"align", [] {
             SelectionList l = List({3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11});
             AlignTextures(&l);
             return Items(l);
         }},
        {"free tag and heights", [] {
             return std::vector<int>{FindFreeTag(), GetTextureRefHeight(3),
                                     GetTextureRefHeight(4)};
         }},
    };
    for (int16_t kind : kinds) {
        // The kind is captured by value, since the lambda runs after this loop has ended.
        ops.push_back({"copy kind " + std::to_string(kind), [kind] {
                           SelectionList l = List({1, 0, 2});
                           CopyObjects(kind, l);
                           return Spend(&l);
                       }});
        ops.push_back({"drag kind " + std::to_string(kind), [kind] {
                           SelectionList l = List({1, 2});
                           std::vector<int> v;
                           // A null list moves nothing and only sets the point that the next move
                           // is measured from: the drag to (71, 29) shifts the objects by (21,
                           // -21).
                           v.push_back(MoveObjectsToCoords(kind, nullptr, 50,
                                                           50, 0));
                           v.push_back(MoveObjectsToCoords(kind, l, 71, 29, 0));
                           v.push_back(
                               MoveObjectsToCoords(kind, l, 110, -40, 32));
                           ForgetSelection(&l);
                           return v;
                       }});
        ops.push_back({"rotate kind " + std::to_string(kind), [kind] {
                           SelectionList l = List({0, 1, 2});
                           RotateAndScaleObjects(kind, l, 0.7, 1.3);
                           return Spend(&l);
                       }});
        ops.push_back({"look kind " + std::to_string(kind), [kind] {
                           // These calls change no object, so the comparison rests on the numbers
                           // they return and on the pixels that the highlighting draws. The box
                           // reaches Vertices 0 to 5 but not 6 and 7 at x 288.
                           SelectionList l =
                               SelectObjectsInBox(kind, -10, -10, 200, 140);
                           std::vector<int> v = Items(l);
                           HighlightSelection(kind, l);
                           HighlightObject(kind, 1, YELLOW);
                           ForgetSelection(&l);
                           v.push_back(GetCurObject(kind, 60, 60, 70, 70));
                           int16_t x = 0, y = 0;
                           GetObjectCoords(kind, 1, &x, &y);
                           v.push_back(x);
                           v.push_back(y);
                           return v;
                       }});
    }
    for (const auto &op : ops) {
        SCOPED_TRACE(op.first);
        // The run without swapping comes first and serves as the reference. RunOnce clears the
        // level at its start and not at its end, so CheckReferences below looks at the level that
        // the swapped run left.
        Outcome still = RunOnce(op.second, 0);
        Outcome swapped = RunOnce(op.second, 1);
        EXPECT_EQ(swapped.lists, still.lists);
        EXPECT_TRUE(swapped.level == still.level);
        EXPECT_TRUE(swapped.screen == still.screen);
        EXPECT_EQ(CheckReferences(), "");
    }
}

} // namespace
