/*
 * undo_test.cpp -- undo and redo: after each kind of step in a scripted
 * session on Freedoom's E1M1 the arrays come back byte for byte with the
 * change flags; the flags across a save; beeps with nothing to undo or
 * redo and after a new change; and a seeded random run of operations and
 * undos whose level always equals a replay of the steps that survive.
 */
#include "editor/loop_helpers.h"
#include "objects/fixture.h"

#include <random>

namespace {

struct Flags {
    int16_t made, mademap;
};

Flags FlagsNow() { return Flags{MadeChanges, MadeMapChanges}; }

/* The point on the screen of the first Thing and Vertex the pointer picks
   at its own place. */
struct Targets {
    int thingx, thingy, vertexx, vertexy;
};

Targets FindTargets()
{
    StartView v = ViewOfLevel(InitialScale);
    std::vector<int16_t> t = PickableAtOwnPlace(v, KIND_THING, 1);
    std::vector<int16_t> x = PickableAtOwnPlace(v, KIND_VERTEX, 1);
    EXPECT_FALSE(t.empty());
    EXPECT_FALSE(x.empty());
    ObjectsNeeded(KIND_THING, KIND_VERTEX, 0);
    return Targets{ScrX(v, Things[t[0]].x), ScrY(v, Things[t[0]].y),
                   ScrX(v, Vertexes[x[0]].x), ScrY(v, Vertexes[x[0]].y)};
}

std::string At(int x, int y) { return PointAt(x, y); }

}  // namespace

/* Each kind of step, undone and redone. */
TEST_F(EditorSession, UndoAndRedoRestoreEveryKindOfStep)
{
    ReadLevelData(1, 1);
    Targets g = FindTargets();
    std::string thing = At(g.thingx, g.thingy);
    std::string vertex = "key v\n" + At(g.vertexx, g.vertexy);
    struct Case {
        const char *what;
        std::string script;
    } cases[] = {
        {"insert a Thing", "key Ins\n"},
        {"delete a Thing", thing + "key Del\n"},
        {"drag a Thing", thing + "key d\n" + MouseLine(g.thingx + 40, g.thingy + 24, 0)
                             + MouseLine(g.thingx + 40, g.thingy + 24, 0) + "key d\n"},
        {"copy and drag a Thing", thing + "key o\n"
                             + MouseLine(g.thingx - 32, g.thingy + 16, 0)
                             + MouseLine(g.thingx - 32, g.thingy + 16, 0) + "key d\n"},
        {"drag a Vertex", vertex + "key d\n" + MouseLine(g.vertexx + 16, g.vertexy, 0)
                             + MouseLine(g.vertexx + 16, g.vertexy, 0) + "key d\n"},
        {"delete a Vertex", vertex + "key Del\nkey y\n"},
        {"a dialog", thing + "key Enter\nkey 4\ntype 120\nkey Enter\n"},
        {"a standard object", "key F9\nkey 1\nkey Enter\nkey Enter\n"},
        {"a misc operation", "key l\nkey F8\nkey 3\n"},
        {"a new LineDef", "key l\nkey Ins\ntype 1\nkey Enter\ntype 2\nkey Enter\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        /* The state the step leaves. */
        ReadLevelData(1, 1);
        LevelSnapshot before = Snapshot();
        Run(c.script + "key Esc\nkey y\n");
        LevelSnapshot after = Snapshot();
        Flags afterflags = FlagsNow();
        ASSERT_FALSE(after == before) << "the step changed nothing";
        ASSERT_EQ(afterflags.made, 1);

        /* Undone: the level as loaded, nothing unsaved, so Esc leaves. */
        ReadLevelData(1, 1);
        Run(c.script + "key Ctrl+z\nkey Esc\nkey n\nkey Esc\nkey y\n");
        EXPECT_TRUE(Snapshot() == before);
        EXPECT_EQ(MadeChanges, 0);
        EXPECT_EQ(MadeMapChanges, 0);
        EXPECT_EQ(CheckReferences(), "");

        /* Redone, by either key. */
        for (const char *redo : {"key Ctrl+y\n", "key Ctrl+Shift+z\n"}) {
            ReadLevelData(1, 1);
            Run(c.script + "key Ctrl+z\n" + redo + "key Esc\nkey y\n");
            EXPECT_TRUE(Snapshot() == after) << redo;
            EXPECT_EQ(MadeChanges, afterflags.made) << redo;
            EXPECT_EQ(MadeMapChanges, afterflags.mademap) << redo;
        }
    }
}

TEST_F(EditorSession, NothingToUndoOrRedoBeepsAndANewChangeDropsRedo)
{
    struct Case {
        const char *script;
        int beeps;
        int16_t things;         /* Things more than loaded */
    } cases[] = {
        {"key Ctrl+z\n", 1, 0},
        {"key Ctrl+y\n", 1, 0},
        {"key Ins\nkey Ctrl+z\nkey Ctrl+z\n", 1, 0},
        {"key Ins\nkey Ctrl+z\nkey Ctrl+y\nkey Ctrl+y\n", 1, 1},
        /* The second insert after the undo drops the redo of the first. */
        {"key Ins\nkey Ctrl+z\nmouse 100 100 0\nmouse 100 100 0\nkey Ins\n"
         "key Ctrl+y\n", 1, 1},
        {"key Ins\nkey Ins\nkey Ctrl+z\nkey Ctrl+z\nkey Ctrl+y\nkey Ctrl+y\n", 0, 2},
        /* A cancelled dialog is no step: the undo takes the insert back. */
        {"key Ins\nkey Enter\nkey Esc\nkey Ctrl+z\n", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        ReadLevelData(1, 1);
        int16_t loaded = NumThings;
        Quieter = 0;
        ForgetTones();
        Run(std::string(c.script) + "key Esc\nkey y\n");
        EXPECT_EQ(BeepsHeard(), c.beeps);
        EXPECT_EQ(NumThings, loaded + c.things);
    }
}

/* Undoing back to what a save wrote leaves nothing unsaved; a state from
   before the save is unsaved again, geometry included. */
TEST_F(EditorSession, UndoAcrossASaveKnowsWhatTheFileHolds)
{
    Expert = 1;
    ReadLevelData(1, 1);
    LevelSnapshot loaded = Snapshot();
    std::string file = dir + "/UNDO.WAD";
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    /* Typing in the file name box replaces the name proposed. */
    std::string script = "key v\n" + At(319, 239) + "key Ins\n"
                         "key F2\ntype UNDO.WAD\nkey Enter\n";
    script += "key t\nkey Ins\n"                /* a change after the save */
              "key Ctrl+z\n"                    /* back to the saved state */
              "idle 1\n"
              "key Esc\n";                      /* leaves: nothing unsaved */
    Run(script);
    EXPECT_EQ(MadeChanges, 0);
    EXPECT_EQ(MadeMapChanges, 0);
    ASSERT_TRUE(FileExists(file));

    ReadLevelData(1, 1);
    script.erase(script.rfind("idle 1"));
    script += "key Ctrl+z\n"                    /* before the save */
              "key Esc\nkey y\n";
    Run(script);
    EXPECT_TRUE(Snapshot() == loaded);
    EXPECT_EQ(MadeChanges, 1);
    EXPECT_EQ(MadeMapChanges, 1);
    ASSERT_EQ(chdir(cwd), 0);
}

namespace {

/* One operation of the random run, with everything it needs drawn. */
struct RandomOp {
    int what;
    int16_t a, b, c, d;
};

RandomOp DrawOp(std::mt19937 &rng)
{
    RandomOp op;
    op.what = (int)(rng() % 6);
    op.a = (int16_t)(rng() % 30000);
    op.b = (int16_t)(rng() % 30000);
    op.c = (int16_t)((int)(rng() % 801) - 400);
    op.d = (int16_t)((int)(rng() % 801) - 400);
    return op;
}

/* Applies one operation to the level; the numbers drawn are taken modulo
   the counts of the level they meet, so a replay repeats it exactly. */
void ApplyOp(const RandomOp &op)
{
    ObjectsNeeded(KIND_THING, KIND_LINEDEF, KIND_VERTEX, KIND_SECTOR, 0);
    auto mod = [](int16_t v, int16_t n) { return n > 0 ? (int16_t)(v % n) : (int16_t)-1; };
    SelectionList list = nullptr;
    switch (op.what) {
    case 0:
        InsertObject(KIND_THING, mod(op.a, NumThings), op.c, op.d);
        break;
    case 1:
        if (NumThings > 0)
            DeleteObject(KIND_THING, mod(op.a, NumThings));
        break;
    case 2:
        if (NumVertexes > 0) {
            int16_t v = mod(op.a, NumVertexes);
            SelectObject(&list, v);
            MoveObjectsToCoords(KIND_VERTEX, nullptr, Vertexes[v].x,
                                Vertexes[v].y, 0);
            ObjectsNeeded(KIND_VERTEX, 0);
            MoveObjectsToCoords(KIND_VERTEX, list, (int16_t)(Vertexes[v].x + op.c),
                                (int16_t)(Vertexes[v].y + op.d), 0);
        }
        break;
    case 3:
        if (NumLineDefs > 0)
            DeleteObject(KIND_LINEDEF, mod(op.a, NumLineDefs));
        break;
    case 4:
        if (NumSectors > 0) {
            SelectObject(&list, mod(op.a, NumSectors));
            SelectObject(&list, mod(op.b, NumSectors));
            CopyObjects(KIND_SECTOR, list);
        }
        break;
    case 5:
        if (NumVertexes > 0)
            DeleteObject(KIND_VERTEX, mod(op.a, NumVertexes));
        break;
    }
    ForgetSelection(&list);
}

}  // namespace

TEST_F(EditorSession, ARandomRunOfStepsUndosAndRedosMatchesAReplay)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        ReadLevelData(1, 1);
        MadeChanges = MadeMapChanges = 0;
        UndoReset();
        std::vector<RandomOp> done, undone;     /* the surviving steps */
        for (int turn = 0; turn < 60; turn++) {
            unsigned roll = rng() % 10;
            if (roll < 2) {
                int ok = Undo();
                EXPECT_EQ(ok, !done.empty());
                if (ok) {
                    undone.push_back(done.back());
                    done.pop_back();
                }
            } else if (roll < 3) {
                int ok = Redo();
                EXPECT_EQ(ok, !undone.empty());
                if (ok) {
                    done.push_back(undone.back());
                    undone.pop_back();
                }
            } else {
                RandomOp op = DrawOp(rng);
                LevelSnapshot was = Snapshot();
                UndoOpen();
                ApplyOp(op);
                UndoCommit();
                if (!(Snapshot() == was)) {
                    done.push_back(op);
                    undone.clear();
                }
            }
            ASSERT_EQ(CheckReferences(), "") << "turn " << turn;
            ASSERT_EQ(UndoStepsKept(0), (int)done.size());
            ASSERT_EQ(UndoStepsKept(1), (int)undone.size());
            EXPECT_EQ(MadeChanges != 0, !done.empty()) << "turn " << turn;
            if (turn % 6 != 5)
                continue;
            /* The replay, on a fresh load, beside the level now. */
            LevelSnapshot now = Snapshot();
            int16_t counts[5] = {NumThings, NumLineDefs, NumSideDefs,
                                 NumVertexes, NumSectors};
            /* Move the level aside by undoing everything, then replay. */
            int undos = 0;
            while (Undo())
                undos++;
            ASSERT_EQ(undos, (int)done.size());
            LevelSnapshot first = Snapshot();
            ReadLevelData(1, 1);
            ASSERT_TRUE(Snapshot() == first) << "undone to the start, turn " << turn;
            for (const RandomOp &op : done)
                ApplyOp(op);
            EXPECT_TRUE(Snapshot() == now) << "replay, turn " << turn;
            /* Back to where the run was, through the redo steps. */
            ReadLevelData(1, 1);
            for (int i = 0; i < undos; i++)
                ASSERT_EQ(Redo(), 1);
            EXPECT_TRUE(Snapshot() == now) << "redone, turn " << turn;
            EXPECT_EQ(NumThings, counts[0]);
            EXPECT_EQ(NumSectors, counts[4]);
        }
        UndoReset();
    }
}

/* The copies stay within their budget, the oldest steps dropped first. */
TEST_F(EditorSession, UndoKeepsToItsBudgetDroppingTheOldestSteps)
{
    ClearLevel();
    int16_t s = AddSector();
    for (int i = 0; i < 30000; i++)
        AddSideDef(s);
    MadeChanges = MadeMapChanges = 0;
    UndoReset();
    const int steps = 90;               /* some 900 KB a copy: past 64 MB */
    for (int i = 0; i < steps; i++) {
        UndoOpen();
        InsertObject(KIND_THING, -1, (int16_t)(8 * i), 0);
        UndoCommit();
    }
    int kept = UndoStepsKept(0);
    EXPECT_LT(kept, steps);
    EXPECT_GT(kept, steps / 2);
    EXPECT_LE(UndoBytesKept(), 64u * 1024 * 1024);
    for (int i = 0; i < kept; i++)
        ASSERT_EQ(Undo(), 1);
    EXPECT_EQ(Undo(), 0);
    /* Back as far as the oldest step kept: the Things of the dropped
       steps are still there. */
    EXPECT_EQ(NumThings, steps - kept);
    ObjectsNeeded(KIND_THING, 0);
    for (int16_t t = 0; t < NumThings; t++)
        EXPECT_EQ(Things[t].x, 8 * t);
    /* And forward again to the last. */
    for (int i = 0; i < kept; i++)
        ASSERT_EQ(Redo(), 1);
    EXPECT_EQ(NumThings, steps);
    EXPECT_LE(UndoBytesKept(), 64u * 1024 * 1024);
    UndoReset();
    EXPECT_EQ(UndoBytesKept(), 0u);
}
