/*
 * undo.cpp -- the editor's undo and redo: whole copies of the five level
 * arrays, their counts, the map bounds and the change flags, taken around
 * each user action and kept while they fit a memory budget.
 *
 * A step is opened before an action (UndoOpen) and closed after it
 * (UndoCommit); closing compares the level with the copy, so an action
 * that changed nothing (a cancelled dialog, a check that found nothing)
 * leaves no step.  A drag stays open over many passes of the loop and
 * becomes one step when it ends.
 *
 * The copies live in blocks of their own from the C library, never from
 * the level's allocator: asking that one for memory can swap the level's
 * arrays out, and a copy of the level must never be the reason.  When the
 * C library refuses, the oldest steps go first; a copy that still does not
 * fit is not taken, and the history is forgotten rather than left with a
 * hole in it.
 */
#include "editor/editor.h"
#include "zal.h"
#include "diagnostics/diagnostics.h"
#include "level/levels.h"
#include "memory/memory.h"

#include <cstdlib>
#include <cstring>
#include <vector>

/* The budget of every copy kept, undo and redo together. */
static const size_t UNDO_BUDGET = 64u * 1024 * 1024;

/* One state of the level. */
struct LevelCopy {
    int16_t  counts[LEVEL_ARRAYS];         /* NumThings .. NumSectors */
    int16_t  bounds[4];         /* MapMinX, MapMinY, MapMaxX, MapMaxY */
    int16_t  made, mademap;     /* MadeChanges, MadeMapChanges then */
    unsigned id;                /* which state of the level this is */
    unsigned epoch;             /* saves made before it was taken */
    size_t   bytes;
    uint8_t *data;              /* the five arrays one after the other */
};

static std::vector<LevelCopy> UndoSteps;   /* oldest first */
static std::vector<LevelCopy> RedoSteps;   /* the next redo last */
static LevelCopy Pending;                   /* taken by UndoOpen */
static int       IsOpen;
static size_t    BytesKept;
static unsigned  CurrentId;     /* the state the level is in now */
static unsigned  NextId;
static unsigned  SavedId;       /* the state the last save wrote */
static int16_t   SavedMapFlag;  /* MadeMapChanges right after that save */
static unsigned  Epoch;         /* saves made in this run */
static unsigned long Generation;  /* steps recorded, undone or redone */

/* The copy's bytes of one of the level's arrays with count records. */
static size_t CopyBytes(int k, int16_t count)
{
    return (size_t)(count > 0 ? count : 0) * LevelArrays[k].record_size;
}

static void NeedAll(void)
{
    ObjectsNeeded(KIND_THING, KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX,
                  KIND_SECTOR, 0);
}

static size_t LevelBytes(void)
{
    size_t n = 0;
    for (int k = 0; k < LEVEL_ARRAYS; k++)
        n += CopyBytes(k, *LevelArrays[k].count);
    return n;
}

static void Release(LevelCopy *c)
{
    if (c->data != nullptr) {
        BytesKept -= c->bytes;
        free(c->data);
    }
    c->data = nullptr;
    c->bytes = 0;
}

static void DropAll(std::vector<LevelCopy> *steps)
{
    for (LevelCopy &c : *steps)
        Release(&c);
    steps->clear();
}

/* Drops the oldest undo step (or, with none, the farthest redo step);
   0 when there was nothing to drop. */
static int DropOldest(void)
{
    if (!UndoSteps.empty()) {
        Release(&UndoSteps.front());
        UndoSteps.erase(UndoSteps.begin());
        return 1;
    }
    if (!RedoSteps.empty()) {
        Release(&RedoSteps.front());
        RedoSteps.erase(RedoSteps.begin());
        return 1;
    }
    return 0;
}

/* A copy of the level as it is now, within the budget unless it stands
   in for a copy about to be released; 0 when no memory could hold it. */
static int TakeCopy(LevelCopy *c, int budgeted)
{
    memset(c, 0, sizeof *c);
    NeedAll();
    size_t bytes = LevelBytes();
    uint8_t *data = nullptr;
    if (bytes > 0) {
        while (budgeted && BytesKept + bytes > UNDO_BUDGET && DropOldest())
            ;
        while ((data = (uint8_t *)malloc(bytes)) == nullptr && DropOldest())
            ;
        if (data == nullptr)
            return 0;
    }
    size_t at = 0;
    for (int k = 0; k < LEVEL_ARRAYS; k++) {
        c->counts[k] = *LevelArrays[k].count;
        size_t n = CopyBytes(k, c->counts[k]);
        if (n > 0)
            memcpy(data + at, LevelArrayData(LevelArrays[k]), n);
        at += n;
    }
    c->bounds[0] = MapMinX;
    c->bounds[1] = MapMinY;
    c->bounds[2] = MapMaxX;
    c->bounds[3] = MapMaxY;
    c->made = MadeChanges;
    c->mademap = MadeMapChanges;
    c->id = CurrentId;
    c->epoch = Epoch;
    c->bytes = bytes;
    c->data = data;
    BytesKept += bytes;
    return 1;
}

/* 1 when the level's arrays and counts are those of the copy. */
static int SameAsCopy(const LevelCopy *c)
{
    NeedAll();
    size_t at = 0;
    for (int k = 0; k < LEVEL_ARRAYS; k++) {
        const LevelArray &a = LevelArrays[k];
        if (c->counts[k] != *a.count)
            return 0;
        size_t n = CopyBytes(k, *a.count);
        if (n > 0 && memcmp(c->data + at, LevelArrayData(a), n) != 0)
            return 0;
        at += n;
    }
    return 1;
}

/*
 * Puts the copy's level back.  The flags are the copy's own when no save
 * came between; the state a save wrote has nothing unsaved; any other
 * state from before a save differs from the file in ways the flags taken
 * then cannot tell, so it counts as changed, geometry included.
 */
static void Restore(const LevelCopy *c)
{
    NeedAll();
    for (int k = 0; k < LEVEL_ARRAYS; k++) {
        const LevelArray &a = LevelArrays[k];
        size_t n = CopyBytes(k, c->counts[k]);
        if (n == 0) {
            FreeFarMemory(LevelArrayData(a));
            SetLevelArrayData(a, nullptr);
        } else if (*a.count != c->counts[k] || LevelArrayData(a) == nullptr) {
            SetLevelArrayData(a, ResizeFarMemory(LevelArrayData(a), (uint32_t)n));
        }
        *a.count = c->counts[k];
        /* A resize may have swapped the others out and back elsewhere. */
        NeedAll();
    }
    size_t at = 0;
    for (int k = 0; k < LEVEL_ARRAYS; k++) {
        size_t n = CopyBytes(k, c->counts[k]);
        if (n > 0)
            memcpy(LevelArrayData(LevelArrays[k]), c->data + at, n);
        at += n;
    }
    MapMinX = c->bounds[0];
    MapMinY = c->bounds[1];
    MapMaxX = c->bounds[2];
    MapMaxY = c->bounds[3];
    if (c->id == SavedId) {
        MadeChanges = 0;
        MadeMapChanges = SavedMapFlag;
    } else if (c->epoch == Epoch) {
        MadeChanges = c->made;
        MadeMapChanges = c->mademap;
    } else {
        MadeChanges = 1;
        MadeMapChanges = 1;
    }
    CurrentId = c->id;
    Generation++;
}

void UndoReset(void)
{
    DropAll(&UndoSteps);
    DropAll(&RedoSteps);
    Release(&Pending);
    IsOpen = 0;
    CurrentId = SavedId = 0;
    NextId = 1;
    SavedMapFlag = MadeMapChanges;
    Epoch = 0;
    Generation++;
}

/* A fatal error releases the copies with the level they were taken of. */
[[maybe_unused]] static const bool UndoRegistered =
    (RegisterCleanUp(UndoReset, CLEANUP_LEVEL), true);

void UndoOpen(void)
{
    if (IsOpen)
        return;
    IsOpen = TakeCopy(&Pending, 1);
}

void UndoCommit(void)
{
    if (!IsOpen)
        return;
    IsOpen = 0;
    if (SameAsCopy(&Pending)) {
        Release(&Pending);
        return;
    }
    DropAll(&RedoSteps);
    UndoSteps.push_back(Pending);
    Pending.data = nullptr;
    Pending.bytes = 0;
    CurrentId = NextId++;
    Generation++;
}

/* Moves the level from its state now to the copy at the end of from,
   keeping the state now at the end of to. */
static int Step(std::vector<LevelCopy> *from, std::vector<LevelCopy> *to)
{
    UndoCommit();
    if (from->empty())
        return 0;
    LevelCopy now;
    /* The copy taken here replaces the one restored, which is released
       at once: the steps kept stay the same.  A level too big for any
       copy now loses its history, not itself. */
    if (!TakeCopy(&now, 0)) {
        DropAll(&UndoSteps);
        DropAll(&RedoSteps);
        return 0;
    }
    if (from->empty()) {          /* the copy's room was made from it */
        Release(&now);
        return 0;
    }
    LevelCopy back = from->back();
    from->pop_back();
    Restore(&back);
    to->push_back(now);
    Release(&back);
    return 1;
}

int Undo(void)
{
    return Step(&UndoSteps, &RedoSteps);
}

int Redo(void)
{
    return Step(&RedoSteps, &UndoSteps);
}

void UndoLevelSaved(void)
{
    UndoCommit();
    SavedId = CurrentId;
    SavedMapFlag = MadeMapChanges;
    Epoch++;
}

unsigned long UndoGeneration(void)
{
    return Generation;
}

size_t UndoBytesKept(void)
{
    return BytesKept;
}

int UndoStepsKept(int redo)
{
    return (int)(redo ? RedoSteps.size() : UndoSteps.size());
}
