/*
 * loop_test.cpp -- the editor loop on Freedoom's E1M1, driven by input
 * scripts: modes by every key and menu, inserting in every mode, marking
 * with M and the buttons, the Shift box, dragging and merging a Vertex,
 * copying, deleting with and without questions, leaving with unsaved
 * changes, zoom, scrolling, the grid, the pull-down menus, the buttons
 * swapped.  What the session did is read from the level arrays and the
 * view afterwards, and from screenshots taken during it.
 */
#include "editor/loop_helpers.h"
#include "memory/memory.h"
#include "platform/platform_testing.h"

#include <algorithm>
#include <cstring>

namespace {

int Count(int16_t kind)
{
    switch (kind) {
    case KIND_THING:   return NumThings;
    case KIND_LINEDEF: return NumLineDefs;
    case KIND_VERTEX:  return NumVertexes;
    case KIND_SECTOR:  return NumSectors;
    }
    return -1;
}

bool SameThing(const Thing &a, const Thing &b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

/* The Things now held, as values. */
std::vector<Thing> AllThings()
{
    ObjectsNeeded(KIND_THING, 0);
    return std::vector<Thing>(Things, Things + NumThings);
}

/* The Things expected after deleting the listed ones. */
std::vector<Thing> Without(std::vector<Thing> things, std::vector<int16_t> gone)
{
    std::sort(gone.rbegin(), gone.rend());
    for (int16_t n : gone)
        things.erase(things.begin() + n);
    return things;
}

void ExpectThings(const std::vector<Thing> &want)
{
    ASSERT_EQ(NumThings, (int16_t)want.size());
    for (size_t i = 0; i < want.size(); i++)
        EXPECT_TRUE(SameThing(Things[i], want[i])) << "Thing " << i;
}

int16_t Snap(int16_t c, int16_t g)
{
    return g > 0 ? (int16_t)((c + g / 2) & ~(g - 1)) : c;
}

}  // namespace

/* Every way of changing the mode, seen by what Ins then inserts. */
TEST_F(EditorSession, ModesByEveryKeyAndMenuAndInsertingInEach)
{
    struct Case {
        const char *keys;
        int16_t mode;
    } cases[] = {
        {"", KIND_THING},
        {"key t\n", KIND_THING},
        {"key v\n", KIND_VERTEX},
        {"key L\n", KIND_LINEDEF},
        {"key s\n", KIND_SECTOR},
        {"key Tab\n", KIND_VERTEX},
        {"key Tab\nkey Tab\n", KIND_LINEDEF},
        {"key Tab\nkey Tab\nkey Tab\n", KIND_SECTOR},
        {"key Tab\nkey Tab\nkey Tab\nkey Tab\n", KIND_THING},
        {"key Shift+Tab\n", KIND_SECTOR},
        {"key Shift+Tab\nkey Shift+Tab\n", KIND_LINEDEF},
        {"key s\nkey t\n", KIND_THING},
        /* Digits come before hot keys: 3 is the third item, Vertexes. */
        {"key Alt+M\nkey 3\n", KIND_VERTEX},
        /* L is the Linedefs item's, shadowing Last mode's. */
        {"key Alt+M\nkey l\n", KIND_LINEDEF},
        {"key Alt+M\nkey n\n", KIND_VERTEX},
        {"key Alt+M\nkey Down\nkey Down\nkey Down\nkey Enter\n", KIND_SECTOR},
        {"key v\nkey Alt+M\nkey Down\nkey Down\nkey Down\nkey Down\n"
         "key Enter\n", KIND_LINEDEF},
        {"key v\nkey Alt+M\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\n"
         "key Enter\n", KIND_THING},
        /* 3D Preview opens the preview (or a notice off the map); Esc
           leaves either, in the mode of before.  Draw mode is the item
           after it. */
        {"key Alt+M\nkey Up\nkey Up\nkey Enter\nkey Esc\n", KIND_THING},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        ReadLevelData(1, 1);
        StartView v = ViewOfLevel(InitialScale);
        const int16_t kinds[] = {KIND_THING, KIND_LINEDEF, KIND_VERTEX,
                                 KIND_SECTOR};
        int before[4];
        for (int k = 0; k < 4; k++)
            before[k] = Count(kinds[k]);
        std::string script = std::string(c.keys) + "key Ins\n";
        if (c.mode == KIND_LINEDEF)
            script += "key Enter\nkey Enter\n";     /* the two Vertices */
        script += "key Esc\nkey y\n";
        Run(script);
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(Count(kinds[k]), before[k] + (kinds[k] == c.mode))
                << GetEditModeName(kinds[k]);
        /* New objects sit at the pointer, the screen's centre. */
        if (c.mode == KIND_THING) {
            const Thing &t = Things[NumThings - 1];
            EXPECT_EQ(t.x, v.ox);
            EXPECT_EQ(t.y, v.oy);
        } else if (c.mode == KIND_VERTEX) {
            EXPECT_EQ(Vertexes[NumVertexes - 1].x, (int16_t)(v.ox & ~7));
            EXPECT_EQ(Vertexes[NumVertexes - 1].y, (int16_t)(v.oy & ~7));
        } else if (c.mode == KIND_LINEDEF) {
            /* Enter, Enter keeps the two Vertices offered. */
            EXPECT_GE(LineDefs[NumLineDefs - 1].start_vertex, 0);
            EXPECT_LT(LineDefs[NumLineDefs - 1].end_vertex, NumVertexes);
        }
        EXPECT_EQ(MadeChanges, 1);
        ForgetLevelData();
    }
}

/* A new LineDef whose Vertices are not chosen is taken back. */
TEST_F(EditorSession, InsertingALineDefCancelledRemovesIt)
{
    ReadLevelData(1, 1);
    int16_t lines = NumLineDefs;
    Run("key l\nkey Ins\nkey Esc\nkey Esc\nkey y\n");
    EXPECT_EQ(NumLineDefs, lines);
}

/* Marking by the left button and by M, unmarking by a second M; Del then
   deletes the marked Things, not the current one. */
TEST_F(EditorSession, MarkingWithTheButtonAndMThenDeleting)
{
    ReadLevelData(1, 1);
    StartView v = ViewOfLevel(InitialScale);
    std::vector<int16_t> t = PickableAtOwnPlace(v, KIND_THING, 4);
    ASSERT_EQ(t.size(), 4u);
    auto at = [&](int16_t n, int b) {
        int x = ScrX(v, Things[n].x), y = ScrY(v, Things[n].y);
        return b ? MouseLine(x, y, b) : PointAt(x, y);
    };
    std::vector<Thing> want = Without(AllThings(), {t[0], t[1]});
    Run(at(t[0], 0) + at(t[0], 1) + at(t[0], 0)    /* the button marks */
        + at(t[1], 0) + "key m\n"                  /* M marks */
        + at(t[2], 0) + "key m\nkey M\n"           /* marked and unmarked */
        + at(t[3], 0) + "key Del\nkey Esc\nkey y\n");
    ExpectThings(want);
}

/* Shift and the left button stretch a box; releasing the button selects
   what lies in it, added to the old selection when AdditiveSelBox is on. */
TEST_F(EditorSession, TheShiftBoxSelectsWhatLiesInside)
{
    for (int additive : {0, 1}) {
        SCOPED_TRACE(additive);
        AdditiveSelBox = (int16_t)additive;
        ReadLevelData(1, 1);
        StartView v = ViewOfLevel(InitialScale);
        int16_t x0 = MapXAt(v, 200), y0 = MapYAt(v, 130);
        int16_t x1 = MapXAt(v, 440), y1 = MapYAt(v, 350);
        std::vector<int16_t> inside;
        int16_t outside = -1;
        for (int16_t n = 0; n < NumThings; n++) {
            ObjectsNeeded(KIND_THING, 0);   /* picking may swap them out */
            bool in = Things[n].x >= x0 && Things[n].x <= x1
                      && Things[n].y >= y1 && Things[n].y <= y0;
            int px = ScrX(v, Things[n].x), py = ScrY(v, Things[n].y);
            if (in)
                inside.push_back(n);
            else if (outside < 0 && Inside(px, py)
                     && PickedAt(v, KIND_THING, px, py) == n)
                outside = n;
        }
        ASSERT_FALSE(inside.empty());
        ASSERT_GE(outside, 0);
        std::vector<int16_t> gone = inside;
        if (additive)
            gone.push_back(outside);
        std::vector<Thing> want = Without(AllThings(), gone);
        Run(PointAt(ScrX(v, Things[outside].x), ScrY(v, Things[outside].y))
            + "key m\n"
            + "shift 2\n" + MouseLine(200, 130, 1) + MouseLine(300, 250, 1)
            + "shot " + Shot("box.png") + "\n"
            + MouseLine(440, 350, 1) + "shift 0\n" + MouseLine(440, 350, 0)
            + "key Del\nkey Esc\nkey y\n");
        ExpectThings(want);
        ForgetLevelData();
    }
}

/* The right button drags a Vertex onto another; releasing it asks to
   merge them, and Y merges. */
TEST_F(EditorSession, DraggingAVertexOntoAnotherMergesThem)
{
    ReadLevelData(1, 1);
    InitialScale = 2;
    StartView v = ViewOfLevel(InitialScale);
    /* Two Vertices on multiples of 8 and of the view's scale, not joined. */
    std::vector<int16_t> cand;
    std::vector<int16_t> pickable = PickableAtOwnPlace(v, KIND_VERTEX, 400);
    ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
    for (int16_t n : pickable)
        if (Vertexes[n].x % 8 == 0 && Vertexes[n].y % 8 == 0
            && (Vertexes[n].x - v.ox) % v.scale == 0
            && (v.oy - Vertexes[n].y) % v.scale == 0)
            cand.push_back(n);
    ASSERT_GE(cand.size(), 2u);
    int16_t a = cand[0], b = -1;
    for (size_t i = 1; i < cand.size() && b < 0; i++) {
        bool joined = false;
        for (int16_t l = 0; l < NumLineDefs; l++)
            joined |= (LineDefs[l].start_vertex == a && LineDefs[l].end_vertex == cand[i])
                      || (LineDefs[l].start_vertex == cand[i] && LineDefs[l].end_vertex == a);
        if (!joined)
            b = cand[i];
    }
    ASSERT_GE(b, 0);
    Vertex vb = Vertexes[b];
    std::vector<int16_t> usersofa;
    for (int16_t l = 0; l < NumLineDefs; l++)
        if (LineDefs[l].start_vertex == a || LineDefs[l].end_vertex == a)
            usersofa.push_back(l);
    ASSERT_FALSE(usersofa.empty());
    int16_t vertices = NumVertexes, lines = NumLineDefs;
    int ax = ScrX(v, Vertexes[a].x), ay = ScrY(v, Vertexes[a].y);
    int bx = ScrX(v, vb.x), by = ScrY(v, vb.y);
    Run("key v\n" + PointAt(ax, ay) + MouseLine(ax, ay, 2)
        + MouseLine((ax + bx) / 2, (ay + by) / 2, 2) + MouseLine(bx, by, 2)
        + MouseLine(bx, by, 0) + "key y\nkey Esc\nkey y\n");
    EXPECT_EQ(NumVertexes, vertices - 1);
    EXPECT_EQ(NumLineDefs, lines);
    ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
    for (int16_t l : usersofa) {
        const LineDef &ld = LineDefs[l];
        const Vertex &s = Vertexes[ld.start_vertex], &e = Vertexes[ld.end_vertex];
        EXPECT_TRUE((s.x == vb.x && s.y == vb.y) || (e.x == vb.x && e.y == vb.y))
            << "LineDef " << l << " does not end at the Vertex it was dragged onto";
    }
    EXPECT_EQ(MadeMapChanges, 1);
}

/* O copies the current Thing and the copy follows the pointer until D. */
TEST_F(EditorSession, CopyingWithOFollowsThePointer)
{
    ReadLevelData(1, 1);
    StartView v = ViewOfLevel(InitialScale);
    std::vector<int16_t> t = PickableAtOwnPlace(v, KIND_THING, 1);
    ASSERT_EQ(t.size(), 1u);
    std::vector<Thing> want = AllThings();
    Thing copy = want[t[0]];
    int px = ScrX(v, copy.x), py = ScrY(v, copy.y);
    copy.x = MapXAt(v, px + 40);
    copy.y = MapYAt(v, py + 20);
    want.push_back(copy);
    Run(PointAt(px, py) + "key o\n" + MouseLine(px + 20, py + 10, 0)
        + MouseLine(px + 40, py + 20, 0) + "key d\n"
        + MouseLine(px + 60, py + 20, 0) + "key Esc\nkey y\n");
    ExpectThings(want);
}

/* Del asks outside Things mode, N keeping and Y deleting; with Expert it
   asks nothing. */
TEST_F(EditorSession, DeletingAsksUnlessInThingsModeOrExpert)
{
    for (int expert : {0, 1}) {
        SCOPED_TRACE(expert);
        Expert = (int16_t)expert;
        ReadLevelData(1, 1);
        StartView v = ViewOfLevel(InitialScale);
        int16_t target = -1;
        int px = 0, py = 0;
        for (int16_t l = 0; l < NumLineDefs && target < 0; l++) {
            ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);   /* picking may swap them out */
            const Vertex &s = Vertexes[LineDefs[l].start_vertex];
            const Vertex &e = Vertexes[LineDefs[l].end_vertex];
            px = ScrX(v, (s.x + e.x) / 2);
            py = ScrY(v, (s.y + e.y) / 2);
            if (Inside(px, py) && PickedAt(v, KIND_LINEDEF, px, py) == l)
                target = l;
        }
        ASSERT_GE(target, 0);
        ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
        Vertex gs = Vertexes[LineDefs[target].start_vertex];
        Vertex ge = Vertexes[LineDefs[target].end_vertex];
        int16_t lines = NumLineDefs;
        std::string script = "key l\n" + PointAt(px, py);
        if (!expert)
            script += "key Del\nshot " + Shot("del.png") + "\nkey n\nkey Del\nkey y\n";
        else
            script += "key Del\n";
        Run(script + "key Esc\nkey y\n");
        EXPECT_EQ(NumLineDefs, lines - 1);
        ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
        bool still = false;
        for (int16_t l = 0; l < NumLineDefs; l++) {
            const Vertex &s = Vertexes[LineDefs[l].start_vertex];
            const Vertex &e = Vertexes[LineDefs[l].end_vertex];
            still |= s.x == gs.x && s.y == gs.y && e.x == ge.x && e.y == ge.y;
        }
        EXPECT_FALSE(still);
        if (!expert) {
            Shot16 img;
            ASSERT_TRUE(ReadShot(Shot("del.png"), &img));
            int len = (int)strlen("This will also delete the objects bound to it.");
            int x = (639 - (22 + 8 * len)) / 2, y = (479 - 53) / 2;
            EXPECT_TRUE(TextAt(img, x + 10, y + 8,
                               "Do you really want to delete this object?", WHITE));
            EXPECT_TRUE(TextAt(img, x + 10, y + 18,
                               "This will also delete the objects bound to it.", WHITE));
        }
        ForgetLevelData();
    }
}

/* Esc with changes asks; N goes on editing without the selection, Y
   leaves. */
TEST_F(EditorSession, EscapeWithUnsavedChangesAnsweredNThenY)
{
    ReadLevelData(1, 1);
    StartView v = ViewOfLevel(InitialScale);
    std::vector<int16_t> t = PickableAtOwnPlace(v, KIND_THING, 2);
    ASSERT_EQ(t.size(), 2u);
    auto at = [&](int16_t n) {
        return PointAt(ScrX(v, Things[n].x), ScrY(v, Things[n].y));
    };
    std::vector<Thing> want = Without(AllThings(), {t[1]});
    Run("key Ins\n" + at(t[0]) + "key m\n" + at(t[1]) + "key Esc\n"
        + "shot " + Shot("esc.png") + "\nkey n\nkey Del\nkey Esc\nkey y\n");
    /* The mark on t[0] went with the N: Del took the current Thing. */
    ASSERT_EQ(NumThings, (int16_t)want.size() + 1);
    for (size_t i = 0; i < want.size(); i++)
        EXPECT_TRUE(SameThing(Things[i], want[i])) << "Thing " << i;
    EXPECT_EQ(Things[NumThings - 1].x, v.ox);
    EXPECT_EQ(Things[NumThings - 1].y, v.oy);
    Shot16 img;
    ASSERT_TRUE(ReadShot(Shot("esc.png"), &img));
    int len = 54, x = (639 - (22 + 8 * len)) / 2, y = (479 - 43) / 2;
    EXPECT_TRUE(TextAt(img, x + 10, y + 8,
                       "You have unsaved changes.  Do you really want to quit?",
                       WHITE));
}

/* Without changes, Esc and Q leave at once (the script has nothing
   more: a question would end the test program). */
TEST_F(EditorSession, LeavingWithoutChangesAsksNothing)
{
    for (const char *key : {"key Esc\n", "key q\n", "key Alt+F\nkey q\n"}) {
        SCOPED_TRACE(key);
        ReadLevelData(1, 1);
        Run(std::string("key m\nkey Tab\n") + key);
        EXPECT_EQ(MadeChanges, 0);
        ForgetLevelData();
    }
}

/* '+' and '-' (and the wheel) keep the map point under the pointer; at the
   ends of 1..20 they change nothing. */
TEST_F(EditorSession, ZoomKeepsThePointUnderThePointer)
{
    struct Case {
        int16_t scale;
        const char *key;
        int16_t newscale;
    } cases[] = {
        {4, "key +\n", 3}, {4, "key =\n", 3}, {4, "key -\n", 5},
        {4, "key _\n", 5}, {4, "wheel 1\n", 3}, {4, "wheel -1\n", 5},
        {4, "wheel 2\n", 2},
        {1, "key +\n", 1}, {1, "wheel 1\n", 1}, {20, "key -\n", 20},
        {2, "key +\nkey +\n", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " at scale " + std::to_string(c.scale));
        InitialScale = c.scale;
        ReadLevelData(1, 1);
        StartView v = ViewOfLevel(c.scale);
        Run(MouseLine(100, 400, 0) + c.key + MouseLine(100, 400, 0)
            + MouseLine(101, 400, 0) + "key Esc\n");
        EXPECT_EQ(Scale, c.newscale);
        int16_t ox = (int16_t)(v.ox + (100 - 319) * c.scale - (100 - 319) * c.newscale);
        int16_t oy = (int16_t)(v.oy + (239 - 400) * c.scale - (239 - 400) * c.newscale);
        EXPECT_EQ(OrigX, ox);
        EXPECT_EQ(OrigY, oy);
        ForgetLevelData();
    }
}

TEST_F(EditorSession, InitialScaleIsClampedAndTheSettingWithIt)
{
    for (int16_t s : {0, -3, 50, 20, 7}) {
        SCOPED_TRACE(s);
        InitialScale = s;
        ReadLevelData(1, 1);
        Run("key Esc\n");
        int16_t want = s < 1 ? 1 : s > 20 ? 20 : s;
        EXPECT_EQ(Scale, want);
        EXPECT_EQ(InitialScale, want);
        ForgetLevelData();
    }
}

/* The view scrolls by 2 x MoveSpeed x Scale, by key and at the edges. */
TEST_F(EditorSession, ScrollingByKeysAndAtTheEdges)
{
    const int step = 2 * 20 * 4;
    /* edges: the passes that scrolled at an edge, each shown at least
       40 ms before the next (keys scroll at the keyboard's own pace). */
    struct Case {
        std::string script;
        int dx, dy, edges;
    } cases[] = {
        {"key PgUp\n", 0, step, 0},
        {"key PgDn\n", 0, -step, 0},
        {"key Home\n", -step, 0, 0},
        {"key End\n", step, 0, 0},
        {"key Space\nkey PgUp\n", 0, 2 * 4, 0},
        {"key Space\nkey Space\nkey PgUp\n", 0, step, 0},
        {MouseLine(320, 1, 0) + MouseLine(320, 240, 0), 0, step, 1},
        {MouseLine(320, 2, 0) + MouseLine(320, 240, 0), 0, step, 1},
        {MouseLine(320, 3, 0) + MouseLine(320, 240, 0), 0, 0, 0},
        {MouseLine(320, 475, 0) + MouseLine(320, 240, 0), 0, -step, 1},
        {MouseLine(8, 240, 0) + MouseLine(320, 240, 0), -step, 0, 1},
        {MouseLine(9, 240, 0) + MouseLine(320, 240, 0), 0, 0, 0},
        {MouseLine(635, 240, 0) + MouseLine(320, 240, 0), step, 0, 1},
        {MouseLine(0, 0, 0) + MouseLine(320, 240, 0), -step, step, 1},
        {MouseLine(0, 0, 0) + MouseLine(0, 0, 0) + MouseLine(0, 0, 0)
             + MouseLine(320, 240, 0), -3 * step, 3 * step, 3},
        /* Scroll Lock stops edge scrolling. */
        {"shift 16\n" + MouseLine(320, 1, 0) + MouseLine(320, 240, 0), 0, 0, 0},
        /* Without a mouse the own pointer is pushed back from a 20-pixel
           margin: eleven steps up from the centre reach it once. */
        {"key Up\nkey Up\nkey Up\nkey Up\nkey Up\nkey Up\nkey Up\nkey Up\n"
         "key Up\nkey Up\nkey Up\n", 0, step, 1},
        {"key Up\nkey Up\nkey Up\nkey Up\nkey Up\nkey Up\nkey Up\nkey Up\n"
         "key Up\nkey Up\n", 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        MoveSpeed = 20;
        ReadLevelData(1, 1);
        StartView v = ViewOfLevel(4);
        SysDelayLogTake();
        Run(c.script + "key Esc\n");
        long waited = SysDelayLogTake();
        EXPECT_EQ(OrigX, (int16_t)(v.ox + c.dx));
        EXPECT_EQ(OrigY, (int16_t)(v.oy + c.dy));
        if (c.edges == 0)
            EXPECT_EQ(waited, 0);
        else
            EXPECT_GE(waited, 40L * c.edges);
        ForgetLevelData();
    }
}

/* The arrows move the pointer by MoveSpeed, refusing to leave the screen. */
TEST_F(EditorSession, ArrowsMoveThePointer)
{
    ReadLevelData(1, 1);
    std::string up;
    for (int i = 0; i < 12; i++)
        up += "key Up\n";
    /* With a mouse the pointer never scrolls by itself at y 19 (margin 2),
       and the twelfth step up, from 19, is refused. */
    Run(MouseLine(319, 239, 0) + up + "key Left\nkey Space\nkey Right\nkey Esc\n");
    EXPECT_EQ(PointerY, 19);
    EXPECT_EQ(PointerX, 319 - 20 + 1);
}

/* G cycles the grid down from 256, Shift+G up from 8; H turns it off; the
   insert point snaps to it. */
TEST_F(EditorSession, TheGridCyclesAndInsertsSnapToIt)
{
    ReadLevelData(1, 1);
    StartView v = ViewOfLevel(InitialScale);
    int px = 333, py = 187;
    int16_t mx = MapXAt(v, px), my = MapYAt(v, py);
    std::string script = MouseLine(px, py, 0);
    std::vector<int16_t> grids;
    for (int16_t g : {256, 128, 64, 32, 16, 8, 0}) {
        script += "key g\nkey Ins\n";
        grids.push_back(g);
    }
    for (int16_t g : {8, 16, 32, 64, 128, 256, 0, 8}) {
        script += "key Shift+G\nkey Ins\n";
        grids.push_back(g);
    }
    script += "key h\nkey Ins\n";
    grids.push_back(0);
    int16_t first = NumThings;
    Run(script + "key Esc\nkey y\n");
    ASSERT_EQ(NumThings, first + (int16_t)grids.size());
    for (size_t i = 0; i < grids.size(); i++) {
        EXPECT_EQ(Things[first + i].x, Snap(mx, grids[i])) << "insert " << i;
        EXPECT_EQ(Things[first + i].y, Snap(my, grids[i])) << "insert " << i;
    }
}

/* With Shift held the pointer moves without changing the current object. */
TEST_F(EditorSession, ShiftKeepsTheCurrentObject)
{
    for (int held : {0, 1}) {
        SCOPED_TRACE(held);
        ReadLevelData(1, 1);
        StartView v = ViewOfLevel(InitialScale);
        std::vector<int16_t> t = PickableAtOwnPlace(v, KIND_THING, 2);
        ASSERT_EQ(t.size(), 2u);
        auto at = [&](int16_t n) {
            return MouseLine(ScrX(v, Things[n].x), ScrY(v, Things[n].y), 0);
        };
        std::vector<Thing> want = Without(AllThings(), {held ? t[0] : t[1]});
        Run(at(t[0]) + (held ? "shift 2\n" : "") + at(t[1])
            + "key Del\nshift 0\nkey Esc\nkey y\n");
        ExpectThings(want);
        ForgetLevelData();
    }
}

/* The left button marks and the middle one edits, or the other way round
   with SwapButtons. */
TEST_F(EditorSession, SwapButtonsExchangesMarkingAndEditing)
{
    struct Case {
        int swap, button;
        bool marks;
    } cases[] = {
        {0, 1, true}, {1, 4, true}, {1, 1, false}, {0, 4, false}, {0, 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.swap) + " " + std::to_string(c.button));
        SwapButtons = (int16_t)c.swap;
        ReadLevelData(1, 1);
        StartView v = ViewOfLevel(InitialScale);
        std::vector<int16_t> t = PickableAtOwnPlace(v, KIND_THING, 2);
        ASSERT_EQ(t.size(), 2u);
        int ax = ScrX(v, Things[t[0]].x), ay = ScrY(v, Things[t[0]].y);
        std::vector<Thing> want = Without(AllThings(), {c.marks ? t[0] : t[1]});
        /* The object dialog, when it opens, is left with Esc. */
        Run(PointAt(ax, ay) + MouseLine(ax, ay, c.button)
            + (c.marks ? "" : "key Esc\n") + MouseLine(ax, ay, 0)
            + PointAt(ScrX(v, Things[t[1]].x), ScrY(v, Things[t[1]].y))
            + "key Del\nkey Esc\nkey y\n");
        ExpectThings(want);
        ForgetLevelData();
    }
}

namespace {

/* A pull-down item as first drawn: black with its hot letter white, or
   all dark grey when disabled. */
bool ItemAt(const Shot16 &img, int x0, int y0, int line, const std::string &text,
            int hilite)
{
    int y = y0 + 8 + 10 * line;
    if (hilite < 0)
        return TextAt(img, x0 + 10, y, text, DARKGRAY);
    for (size_t i = 0; i < text.size(); i++)
        if (!TextAt(img, x0 + 10 + 8 * (int)i, y, text.substr(i, 1),
                    (int)i == hilite - 1 ? WHITE : BLACK))
            return false;
    return true;
}

}  // namespace

/* The menus' items, marks and places, opened by Alt+letter. */
TEST_F(EditorSession, PullDownMenusShowTheirItems)
{
    ReadLevelData(1, 1);
    Run("key Alt+F\nshot " + Shot("file.png") + "\nkey Esc\n"
        "key Alt+E\nshot " + Shot("edit.png") + "\nkey Esc\n"
        "key Alt+S\nshot " + Shot("search.png") + "\nkey Esc\n"
        "key v\n"
        "key Alt+M\nshot " + Shot("modes.png") + "\nkey Esc\n"
        "key Alt+E\nshot " + Shot("editv.png") + "\nkey Esc\n"
        "key Alt+H\nshot " + Shot("help.png") + "\nkey Esc\n"
        "key Esc\n");
    Shot16 img;
    ASSERT_TRUE(ReadShot(Shot("file.png"), &img));
    EXPECT_TRUE(ItemAt(img, 18, 19, 0, "Save         F2", 1));
    EXPECT_TRUE(ItemAt(img, 18, 19, 1, "Save As ExMx F3", 6));
    EXPECT_TRUE(ItemAt(img, 18, 19, 2, "Print          ", 1));
    EXPECT_TRUE(ItemAt(img, 18, 19, 3, "Test play    F7", 1));
    EXPECT_TRUE(ItemAt(img, 18, 19, 4, "Quit          Q", 1));

    ASSERT_TRUE(ReadShot(Shot("edit.png"), &img));
    EXPECT_TRUE(ItemAt(img, 66, 19, 0, "Copy object(s)      O", 1));
    EXPECT_TRUE(ItemAt(img, 66, 19, 1, "Add object        Ins", 1));
    EXPECT_TRUE(ItemAt(img, 66, 19, 2, "Delete object(s)  Del", 1));
    EXPECT_TRUE(ItemAt(img, 66, 19, 3, "Preferences        F5", 1));

    ASSERT_TRUE(ReadShot(Shot("search.png"), &img));
    EXPECT_TRUE(ItemAt(img, 114, 19, 0, "Find/Change       F4", 1));
    EXPECT_TRUE(ItemAt(img, 114, 19, 1, "Repeat last find    ", 1));
    EXPECT_TRUE(ItemAt(img, 114, 19, 2, "Next object        N", 1));
    EXPECT_TRUE(ItemAt(img, 114, 19, 3, "Prev object        P", 1));
    EXPECT_TRUE(ItemAt(img, 114, 19, 4, "Jump to object...  J", 1));

    ASSERT_TRUE(ReadShot(Shot("modes.png"), &img));
    EXPECT_TRUE(ItemAt(img, 178, 19, 0, "  Things              T", 3));
    EXPECT_TRUE(ItemAt(img, 178, 19, 1, "  Linedefs+Sidedefs   L", 3));
    EXPECT_TRUE(ItemAt(img, 178, 19, 2, "\xFB Vertexes            V", 3));
    EXPECT_TRUE(ItemAt(img, 178, 19, 3, "  Sectors             S", 3));
    EXPECT_TRUE(ItemAt(img, 178, 19, 4, "  Next mode         Tab", 3));
    EXPECT_TRUE(ItemAt(img, 178, 19, 5, "  Last mode   Shift+Tab", 3));
    EXPECT_TRUE(ItemAt(img, 178, 19, 6, "  3D Preview          3", 3));
    EXPECT_FALSE(TextAt(img, 188, 27, "\xFB", BLACK));

    /* In Vertices mode the Edit menu has no Preferences and ends a line
       higher. */
    ASSERT_TRUE(ReadShot(Shot("editv.png"), &img));
    EXPECT_TRUE(ItemAt(img, 66, 19, 2, "Delete object(s)  Del", 1));
    EXPECT_FALSE(ItemAt(img, 66, 19, 3, "Preferences        F5", 1));

    /* The Help menu is moved left to fit: 22 characters, 195 pixels. */
    ASSERT_TRUE(ReadShot(Shot("help.png"), &img));
    EXPECT_TRUE(ItemAt(img, 639 - 195, 19, 0, "  Keyboard & mouse  F1", 3));
    EXPECT_TRUE(ItemAt(img, 639 - 195, 19, 1, "\xFB Info bar           I", 3));
    EXPECT_TRUE(ItemAt(img, 639 - 195, 19, 2, "  About ZAL...        ", 3));
}

/* The menus work from the menu bar with the mouse: pressing on a title
   opens its menu, releasing on an item chooses it. */
TEST_F(EditorSession, MenusByTheMouse)
{
    ReadLevelData(1, 1);
    int16_t vertices = NumVertexes;
    /* Modes (x 178..227), third item: Vertexes; then Ins makes a Vertex.
       Help (the right end), Info bar: off.  File, Quit: asks, N.  Then
       Esc, Y. */
    Run(MouseLine(200, 5, 1) + MouseLine(200, 47, 1) + MouseLine(200, 47, 0)
        + MouseLine(320, 240, 0) + "key Ins\n"
        + MouseLine(620, 8, 1) + MouseLine(600, 37, 1) + MouseLine(600, 37, 0)
        + MouseLine(320, 240, 0) + "key Esc\nkey y\n");
    EXPECT_EQ(NumVertexes, vertices + 1);
    EXPECT_EQ(InfoShown, 0);
}

/* File, Quit by the mouse with nothing changed leaves the editor. */
TEST_F(EditorSession, QuitFromTheFileMenuByTheMouse)
{
    ReadLevelData(1, 1);
    /* The menu looks for a key once more after the release. */
    Run(MouseLine(30, 5, 1) + MouseLine(30, 68, 1) + MouseLine(30, 68, 0)
        + "idle 1\n");
    EXPECT_EQ(MadeChanges, 0);
}

/* N and P walk the objects' numbers, wrapping to the other end. */
TEST_F(EditorSession, NextAndPreviousWrapAround)
{
    ReadLevelData(1, 1);
    int16_t things = NumThings;
    /* From none, P goes to the last Thing; N from the last goes to 0;
       then P and P: the last again. Del deletes the current one. */
    std::vector<Thing> want = Without(AllThings(), {(int16_t)(things - 1), 0});
    Run("key p\nkey Del\nkey n\nkey Del\nkey Esc\nkey y\n");
    ExpectThings(want);
}

/* Refused commands beep: '+' at scale 1, '-' at 20, Up near the top, an
   unknown key, an Alt key without a menu, the menu bar's left end, a
   drag with nothing to drag. */
TEST_F(EditorSession, RefusedCommandsBeep)
{
    struct Case {
        int16_t scale;
        std::string script;
        int beeps;
    } cases[] = {
        {1, "key +\n", 1},
        {20, "key -\n", 1},
        {4, "key +\nkey -\n", 0},
        {4, "wheel 1\nidle 1\n", 0},
        {1, "wheel 1\nidle 1\n", 1},
        {4, MouseLine(300, 15, 0) + "key Up\n", 1},
        {4, MouseLine(300, 20, 0) + "key Up\n", 0},
        {4, "key z\nkey F6\nkey Ctrl+a\n", 3},
        {4, "key Alt+x\n", 1},
        {4, MouseLine(5, 5, 1) + MouseLine(300, 200, 0), 1},
        /* Right-button drag in empty space with nothing current. */
        {4, "key Alt+M\nkey 3\n" + MouseLine(-1, -1, 0), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        Quieter = 0;
        InitialScale = c.scale;
        ReadLevelData(1, 1);
        ForgetTones();
        Run(c.script + "key Esc\n");
        EXPECT_EQ(BeepsHeard(), c.beeps) << TonesHeard();
        ForgetLevelData();
    }
}

/* D drags the current Thing with the keyboard; with a grid it lands on
   the grid. */
TEST_F(EditorSession, DraggingWithD)
{
    for (int16_t grid : {0, 64}) {
        SCOPED_TRACE(grid);
        ReadLevelData(1, 1);
        StartView v = ViewOfLevel(InitialScale);
        std::vector<int16_t> t = PickableAtOwnPlace(v, KIND_THING, 1);
        ASSERT_EQ(t.size(), 1u);
        std::vector<Thing> want = AllThings();
        int px = ScrX(v, want[t[0]].x), py = ScrY(v, want[t[0]].y);
        want[t[0]].x = Snap(MapXAt(v, px + 50), grid);
        want[t[0]].y = Snap(MapYAt(v, py - 30), grid);
        Run(std::string(grid ? "key g\nkey g\nkey g\n" : "") + PointAt(px, py)
            + "key d\n" + MouseLine(px + 25, py - 15, 0)
            + MouseLine(px + 50, py - 30, 0) + "key d\n"
            + PointAt(px + 90, py - 30) + "key Esc\nkey y\n");
        ExpectThings(want);
        ForgetLevelData();
    }
}

/* Ins with marked Vertices joins them in marking order and goes to
   LineDefs mode with the new LineDefs marked (Shift+Ins closes the loop);
   Ins again makes a Sector of them and goes to Sectors mode. */
TEST_F(EditorSession, InsertingAlongMarkedVerticesThenASector)
{
    for (int closed : {0, 1}) {
        SCOPED_TRACE(closed);
        InitialScale = 8;
        ReadLevelData(1, 1);
        StartView v = ViewOfLevel(InitialScale);
        std::vector<int16_t> cand = PickableAtOwnPlace(v, KIND_VERTEX, 200);
        ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
        /* Three Vertices no LineDef joins. */
        std::vector<int16_t> vs;
        auto joined = [](int16_t a, int16_t b) {
            for (int16_t l = 0; l < NumLineDefs; l++)
                if ((LineDefs[l].start_vertex == a && LineDefs[l].end_vertex == b)
                    || (LineDefs[l].start_vertex == b && LineDefs[l].end_vertex == a))
                    return true;
            return false;
        };
        for (int16_t n : cand) {
            bool ok = true;
            for (int16_t m : vs)
                ok &= !joined(n, m);
            if (ok)
                vs.push_back(n);
            if (vs.size() == 3)
                break;
        }
        ASSERT_EQ(vs.size(), 3u);
        int16_t lines = NumLineDefs, sectors = NumSectors, sides = NumSideDefs;
        std::string script = "key v\n";
        for (int16_t n : vs)
            script += PointAt(ScrX(v, Vertexes[n].x), ScrY(v, Vertexes[n].y)) + "key m\n";
        script += closed ? "key Shift+Ins\n" : "key Ins\n";
        script += "key Ins\nkey Esc\nkey y\n";
        Run(script);
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
        int made = closed ? 3 : 2;
        ASSERT_EQ(NumLineDefs, lines + made);
        /* Made from the newest mark back: v2 -> v3 first, then v1 -> v2. */
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(LineDefs[lines + i].start_vertex, vs[1 - i]);
            EXPECT_EQ(LineDefs[lines + i].end_vertex, vs[2 - i]);
        }
        if (closed) {
            EXPECT_EQ(LineDefs[lines + 2].start_vertex, vs[2]);
            EXPECT_EQ(LineDefs[lines + 2].end_vertex, vs[0]);
        }
        /* The second Ins: a Sector bounded by the new LineDefs. */
        EXPECT_EQ(NumSectors, sectors + 1);
        EXPECT_EQ(NumSideDefs, sides + made);
        for (int i = 0; i < made; i++) {
            ASSERT_GE(LineDefs[lines + i].first_sidedef, 0);
            EXPECT_EQ(SideDefs[LineDefs[lines + i].first_sidedef].sector, sectors);
        }
        ForgetLevelData();
    }
}

/* F1, and the Help menu's first item, show the help panel until a key;
   the map is drawn again after it. */
TEST_F(EditorSession, HelpShowsAndGoesAway)
{
    ReadLevelData(1, 1);
    Run("key F1\nshot " + Shot("f1.png") + "\nkey Space\nidle 2\nshot " + Shot("after.png")
        + "\nkey Alt+H\nkey k\nshot " + Shot("menu.png") + "\nkey Esc\nkey Esc\n");
    Shot16 f1, after, menu;
    ASSERT_TRUE(ReadShot(Shot("f1.png"), &f1));
    ASSERT_TRUE(ReadShot(Shot("after.png"), &after));
    ASSERT_TRUE(ReadShot(Shot("menu.png"), &menu));
    EXPECT_TRUE(TextAt(f1, 237, 70, "Zalworks", LIGHTCYAN));
    EXPECT_TRUE(TextAt(f1, 147, 390, "Press any key to return to the editor...", YELLOW));
    EXPECT_FALSE(TextAt(after, 147, 390, "Press any key to return to the editor...", YELLOW));
    EXPECT_TRUE(TextAt(after, 20, 4, "File  Edit  Search  Modes", WHITE));
    EXPECT_TRUE(TextAt(menu, 237, 70, "Zalworks", LIGHTCYAN));
}

/* What the screen shows follows the view: a Vertex's cross stays under
   the pointer through a zoom, and PgUp moves it 40 pixels down. */
TEST_F(EditorSession, TheMapOnTheScreenFollowsZoomAndScrolling)
{
    InitialScale = 4;
    ReadLevelData(1, 1);
    StartView v = ViewOfLevel(InitialScale);
    int16_t pick = -1;
    for (int16_t n : PickableAtOwnPlace(v, KIND_VERTEX, 400))
        if ((Vertexes[n].x - v.ox) % 12 == 0 && (v.oy - Vertexes[n].y) % 12 == 0
            && ScrY(v, Vertexes[n].y) < 380) {
            pick = n;
            break;
        }
    ASSERT_GE(pick, 0);
    int px = ScrX(v, Vertexes[pick].x), py = ScrY(v, Vertexes[pick].y);
    Run("key v\n" + PointAt(px, py) + "shot " + Shot("s4.png") + "\n"
        + "key +\nidle 2\nshot " + Shot("s3.png") + "\n"
        + "key PgUp\nidle 2\nshot " + Shot("up.png") + "\nkey Esc\n");
    Shot16 s4, s3, up;
    ASSERT_TRUE(ReadShot(Shot("s4.png"), &s4));
    ASSERT_TRUE(ReadShot(Shot("s3.png"), &s3));
    ASSERT_TRUE(ReadShot(Shot("up.png"), &up));
    EXPECT_EQ(s4.At(px, py), LIGHTGREEN);
    EXPECT_EQ(s3.At(px, py), LIGHTGREEN);
    EXPECT_EQ(up.At(px, py + 40), LIGHTGREEN);
    EXPECT_NE(up.At(px, py), LIGHTGREEN);
    EXPECT_EQ(Scale, 3);
}

/* The Misc, Objects and Check titles open their menus at their places on
   the menu bar. */
TEST_F(EditorSession, MenuBarTitlesOfTheOtherMenus)
{
    struct Case {
        const char *key;
        int x;
        bool fits;              /* not moved left to fit the screen */
    } cases[] = {
        {"key Alt+I\n", 234, true}, {"key Alt+O\n", 282, true},
        {"key Alt+C\n", 354, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        ReadLevelData(1, 1);
        Run(std::string(c.key) + "shot " + Shot("menu.png") + "\nkey Esc\nidle 2\nkey Esc\n");
        Shot16 img;
        ASSERT_TRUE(ReadShot(Shot("menu.png"), &img));
        /* A raised panel: its top-left corner at (x, 19). */
        EXPECT_EQ(img.At(c.x + 4, 25), LIGHTGRAY);
        if (c.fits) {
            EXPECT_NE(img.At(c.x - 3, 25), LIGHTGRAY);
        }
        ForgetLevelData();
    }
}

/* Q with changes asks for the file; cancelling it goes on editing. */
TEST_F(EditorSession, QuitWithChangesAndTheFileDialogCancelled)
{
    ReadLevelData(1, 1);
    int16_t things = NumThings;
    Run("key Ins\nkey q\nkey Esc\nkey Ins\nkey Esc\nkey y\n");
    EXPECT_EQ(NumThings, things + 2);
}

/* Moving from an object into empty space keeps the object current. */
TEST_F(EditorSession, EmptySpaceKeepsTheLastObjectCurrent)
{
    ReadLevelData(1, 1);
    StartView v = ViewOfLevel(InitialScale);
    std::vector<int16_t> t = PickableAtOwnPlace(v, KIND_THING, 1);
    ASSERT_EQ(t.size(), 1u);
    int ex = -1, ey = -1;
    for (int y = 60; y < 420 && ex < 0; y += 7)
        for (int x = 60; x < 580 && ex < 0; x += 7)
            if (PickedAt(v, KIND_THING, x, y) < 0) {
                ex = x;
                ey = y;
            }
    ASSERT_GE(ex, 0);
    std::vector<Thing> want = Without(AllThings(), {t[0]});
    Run(PointAt(ScrX(v, Things[t[0]].x), ScrY(v, Things[t[0]].y)) + PointAt(ex, ey)
        + "key Del\nkey Esc\nkey y\n");
    ExpectThings(want);
}

/*
 * A pillar (F9's rectangle inside a Sector) is in no Sector: with the
 * pointer inside it, Sectors mode has no current Sector, so Del deletes
 * nothing.  Sector 0, current after the mode change, used to stay so.
 */
TEST_F(EditorSession, APointInNoSectorPicksNone)
{
    ReadLevelData(1, 1);
    StartView v = ViewOfLevel(InitialScale);
    /* A point whose default rectangle (256 x 128) lies inside one Sector. */
    int px = -1, py = -1;
    for (int y = 80; y < 400 && px < 0; y += 8)
        for (int x = 80; x < 560 && px < 0; x += 8) {
            int16_t mx = MapXAt(v, x), my = MapYAt(v, y);
            if (GetCurObject(KIND_SECTOR, mx, my, mx, my) < 0)
                continue;
            bool clear = true;
            for (int16_t l = 0; l < NumLineDefs && clear; l++)
                clear = !IsLineDefInside(l, (int16_t)(mx - 144),
                                         (int16_t)(my - 80),
                                         (int16_t)(mx + 144),
                                         (int16_t)(my + 80));
            if (clear) {
                px = x;
                py = y;
            }
        }
    ASSERT_GE(px, 0);
    int16_t sectors = NumSectors;
    Run(PointAt(px, py) + "key F9\nkey 1\nkey Enter\nkey Enter\n"
        + "key s\nkey s\n" + PointAt(px, py) + "key Del\nkey y\n"
        + "key Esc\nkey y\n");
    ObjectsNeeded(KIND_LINEDEF, 0);
    ASSERT_EQ(PickedAt(v, KIND_SECTOR, px, py), -1) << "no pillar made";
    EXPECT_EQ(NumSectors, sectors);
}

/*
 * A Sector built on a wall of E1M1 (LineDef 48, Impassable and lower
 * unpegged, BROWN1) opens it: two-sided and passable with lower unpegged
 * kept, and BROWN1 kept on the parts that show where the new floor or
 * ceiling comes to differ.
 */
TEST_F(EditorSession, ASectorOnARealWallKeepsItsFlagsAndTexture)
{
    ReadLevelData(1, 1);
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    ASSERT_EQ(LineDefs[48].flags, 17);
    ASSERT_EQ(LineDefs[48].second_sidedef, -1);
    int16_t wall = LineDefs[48].first_sidedef;
    ASSERT_EQ(std::string(SideDefs[wall].normal_texture, 6), "BROWN1");
    SelectionList list = nullptr;
    SelectObject(&list, 48);
    ASSERT_EQ(InsertSectorFromLineDefs(&list), 1);
    ForgetSelection(&list);
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    EXPECT_EQ(LineDefs[48].flags, 4 | 16);
    EXPECT_EQ(std::string(SideDefs[wall].upper_texture, 7),
              std::string("BROWN1\0", 7));
    EXPECT_EQ(std::string(SideDefs[wall].lower_texture, 7),
              std::string("BROWN1\0", 7));
}

/*
 * What a command did is said in a brief notice at the bottom left, with
 * no key to press: a save, a check that finds nothing, undo and redo.
 * E1M1 is sound in every check.  The notice goes at the next redraw.
 */
TEST_F(EditorSession, BriefNoticesSayWhatHappened)
{
    ReadWTextureNames();
    ReadFTextureNames();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    const struct {
        const char *script;
        const char *notice;
    } cases[] = {
        {"key Ins\nkey F2\ntype MYLEVEL.WAD\nkey Enter\n",
         "E1M1 saved to MYLEVEL.WAD."},
        {"key F10\nkey 2\n", "All Sectors are closed."},
        {"key F10\nkey 3\n", "All cross-references are in order."},
        {"key F10\nkey 4\n", "No missing textures."},
        {"key F10\nkey 5\n", "No invalid texture names."},
        {"key Ins\nkey Ctrl+z\n", "Undone."},
        {"key Ins\nkey Ctrl+z\nkey Ctrl+y\n", "Redone."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        ReadLevelData(1, 1);
        Run(std::string(c.script) + "shot " + Shot("said.png")
            + "\nkey Tab\nshot " + Shot("gone.png") + "\nkey Esc\nkey y\n");
        Shot16 said, gone;
        ASSERT_TRUE(ReadShot(Shot("said.png"), &said));
        ASSERT_TRUE(ReadShot(Shot("gone.png"), &gone));
        EXPECT_TRUE(TextAt(said, 5, 479 - 8, c.notice, BLUE));
        EXPECT_FALSE(TextAt(gone, 5, 479 - 8, c.notice, BLUE))
            << "still there after the next redraw";
        ForgetLevelData();
        CloseWadFiles();
        OpenMainWad(FreedoomWad());
    }
    ASSERT_EQ(chdir(cwd), 0);
    ForgetWTextureNames();
    ForgetFTextureNames();
}
