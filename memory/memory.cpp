/*
 * memory.cpp -- allocation that never returns empty-handed.
 *
 * Every block of the program comes from here.  When the heap refuses, the
 * level arrays are swapped out (FreeSomeMemory) and the request is tried
 * once more; a second refusal ends the program.  Sizes of 1 KB or more are
 * rounded up to 4 KB pages, so that blocks are reused well when they grow
 * and shrink.
 *
 * Each block carries a small header with its rounded size, so that tests
 * can give the heap a byte budget (SetHeapBudget) and watch it refuse.
 */
#include "memory/memory.h"
#include "zal.h"
#include "diagnostics/diagnostics.h"
#include "memory/memory_testing.h"
#include "platform/platform.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

/*
 * The node builder's command builds levels on several threads, each with
 * its own blocks.  The heap's bookkeeping (the chain of live blocks, the
 * budget) and the swapping belong to the thread that started the program,
 * whose level arrays they serve: another thread's blocks are plain ones,
 * marked by a serial of 0, and its refused request is refused at once.
 * A block of the chain may still be freed or resized on another thread (a
 * builder thread takes over Segs the main thread made), so the chain and
 * the budget are changed under one lock; plain blocks never take it.
 */
static const std::thread::id MainThread = std::this_thread::get_id();

static bool OnMainThread(void)
{
    return std::this_thread::get_id() == MainThread;
}

/* Bytes the heap may still hand out; -1 unlimited. */
static long HeapBudget = -1;

void SetHeapBudget(long bytes)
{
    HeapBudget = bytes < 0 ? -1 : bytes;
}

long HeapBudgetLeft(void)
{
    return HeapBudget;
}

unsigned long FreeMemoryLeft(void)
{
    unsigned long bytes = SysFreeMemory();
    if (HeapBudget >= 0 && (unsigned long)HeapBudget < bytes)
        bytes = (unsigned long)HeapBudget;
    return bytes;
}

static int16_t SwapAlwaysFromEnvironment(void)
{
    const char *s = getenv("ZAL_SWAP_ALWAYS");
    return (s != nullptr && strcmp(s, "1") == 0) ? 1 : 0;
}

int16_t SwapAlways = SwapAlwaysFromEnvironment();

/* The header keeps the payload aligned like malloc's own blocks.  Live
   blocks are chained, so that a test that recovers from a trapped fatal
   error can give back what the abandoned work held. */
struct BlockHeader {
    unsigned long long size;    /* rounded size charged to the budget */
    unsigned long long serial;  /* order of allocation, from 1 */
    BlockHeader       *prev;    /* the live blocks, newest first */
    BlockHeader       *next;
};
static_assert(sizeof(BlockHeader) % alignof(std::max_align_t) == 0,
              "block header must keep malloc's alignment");

/* Requests of 1 KB or more are rounded up to whole 4 KB pages. */
static unsigned long long RoundSize(unsigned long long size)
{
    if (size < 1024)
        return size;
    return (size + 4095) & ~4095ULL;
}

/*
 * Swapping frees every level array and reads the declared ones back into
 * new blocks.  When the block being resized is one of them, the resize goes
 * on with its new copy; an array not declared is gone from memory, and
 * resizing it is the caller's bug.  Returns the block to resize.
 */
static void *SwapOutAround(void *block)
{
    int slot = FindSwapArray(block);
    FreeSomeMemory();
    if (slot < 0)
        return block;
    void *moved = SwapArrayAt(slot);
    if (moved == nullptr)
        ProgError("BUG: a level array was resized without being declared");
    return moved;
}

/*
 * The debug switch swaps everything out before each allocation, so that a
 * caller holding a stale pointer into a level array is caught at once.
 * Allocations made by the swapper itself are left alone.
 */
static void *MaybeSwapFirst(void *block)
{
    static int busy = 0;
    if (SwapAlways && !busy && OnMainThread()) {
        busy = 1;
        block = SwapOutAround(block);
        busy = 0;
    }
    return block;
}

static int BudgetAllows(unsigned long long size)
{
    return HeapBudget < 0 || size <= (unsigned long long)HeapBudget;
}

static void Charge(long long delta)
{
    if (HeapBudget >= 0)
        HeapBudget -= (long)delta;
}

static BlockHeader        *LiveBlocks = nullptr;
static unsigned long long  LastSerial = 0;
static std::mutex          ChainLock;

static void Link(BlockHeader *h)
{
    h->prev = nullptr;
    h->next = LiveBlocks;
    if (LiveBlocks != nullptr)
        LiveBlocks->prev = h;
    LiveBlocks = h;
}

static void Unlink(BlockHeader *h)
{
    if (h->prev != nullptr)
        h->prev->next = h->next;
    else
        LiveBlocks = h->next;
    if (h->next != nullptr)
        h->next->prev = h->prev;
}

unsigned long long HeapMark(void)
{
    return LastSerial;
}

long ReleaseBlocksSince(unsigned long long mark)
{
    long released = 0;
    std::lock_guard<std::mutex> hold(ChainLock);
    /* Resized blocks move to the front: the chain is not in serial order. */
    for (BlockHeader *h = LiveBlocks; h != nullptr;) {
        BlockHeader *next = h->next;
        if (h->serial > mark) {
            Unlink(h);
            Charge(-(long long)h->size);
            free(h);
            released++;
        }
        h = next;
    }
    return released;
}

/* One try at the heap; NULL when it refuses. */
static void *HeapGet(unsigned long long size)
{
    bool own = OnMainThread();
    if ((own && !BudgetAllows(size)) || size > SIZE_MAX - sizeof(BlockHeader))
        return nullptr;
    BlockHeader *h = (BlockHeader *)malloc(sizeof(BlockHeader) + size);
    if (h == nullptr)
        return nullptr;
    h->size = size;
    if (!own) {
        h->serial = 0;
        return h + 1;
    }
    std::lock_guard<std::mutex> hold(ChainLock);
    h->serial = ++LastSerial;
    Link(h);
    Charge((long long)size);
    return h + 1;
}

static void *HeapResize(void *old, unsigned long long size)
{
    if (old == nullptr)
        return HeapGet(size);
    BlockHeader *h = (BlockHeader *)old - 1;
    unsigned long long had = h->size;
    if (h->serial == 0) {
        if (size > SIZE_MAX - sizeof(BlockHeader))
            return nullptr;
        BlockHeader *n = (BlockHeader *)realloc(h, sizeof(BlockHeader) + size);
        if (n == nullptr)
            return nullptr;
        n->size = size;
        return n + 1;
    }
    if ((size > had && !BudgetAllows(size - had))
        || size > SIZE_MAX - sizeof(BlockHeader))
        return nullptr;
    std::lock_guard<std::mutex> hold(ChainLock);
    /* Unlinked around the move: realloc may free the old place. */
    Unlink(h);
    BlockHeader *n = (BlockHeader *)realloc(h, sizeof(BlockHeader) + size);
    if (n == nullptr) {
        Link(h);
        return nullptr;
    }
    Link(n);
    n->size = size;
    Charge((long long)size - (long long)had);
    return n + 1;
}

/*
 * A level array given back no longer stands in the level's pointer: the
 * rescue a signal runs between the release and the caller's next store
 * finds the array missing rather than reading memory that is gone.
 */
static void HeapRelease(void *ptr)
{
    if (ptr == nullptr)
        return;
    BlockHeader *h = (BlockHeader *)ptr - 1;
    if (h->serial == 0) {
        free(h);
        return;
    }
    /* Only the main thread's blocks can be level arrays. */
    int slot = OnMainThread() ? FindSwapArray(ptr) : -1;
    if (slot >= 0) {
        SysHoldTerminatingSignals(1);
        SetSwapArrayAt(slot, nullptr);
    }
    std::lock_guard<std::mutex> hold(ChainLock);
    Unlink(h);
    Charge(-(long long)h->size);
    free(h);
    if (slot >= 0)
        SysHoldTerminatingSignals(0);
}

/* A near block's rounded size must fit its 16-bit size. */
static int NearSizeFits(unsigned long long rounded)
{
    return rounded <= 65535;
}

/*
 * One allocation or resize: swap first under the debug switch, then one
 * retry after making room.  NULL when the heap still refuses; the fatal
 * forms' message names the rounded size.
 */
static void *AllocateOrNull(unsigned long long rounded)
{
    MaybeSwapFirst(nullptr);
    void *ret = HeapGet(rounded);
    if (ret == nullptr && OnMainThread()) {
        FreeSomeMemory();
        ret = HeapGet(rounded);
    }
    return ret;
}

static void *Allocate(unsigned long long rounded, const char *failure)
{
    void *ret = AllocateOrNull(rounded);
    if (ret == nullptr)
        ProgError(failure, rounded);
    return ret;
}

/*
 * A resize of a level array moves it: the level's own pointer follows at
 * once, with the terminating signals held, so that the rescue a signal
 * runs never reads the block the move gave back.
 */
static void *ResizeInPlaceOf(void *old, unsigned long long rounded)
{
    int slot = OnMainThread() ? FindSwapArray(old) : -1;
    if (slot < 0)
        return HeapResize(old, rounded);
    SysHoldTerminatingSignals(1);
    void *ret = HeapResize(old, rounded);
    if (ret != nullptr)
        SetSwapArrayAt(slot, ret);
    SysHoldTerminatingSignals(0);
    return ret;
}

static void *Reallocate(void *old, unsigned long long rounded,
                        const char *failure)
{
    old = MaybeSwapFirst(old);
    void *ret = ResizeInPlaceOf(old, rounded);
    if (ret == nullptr) {
        if (OnMainThread())
            old = SwapOutAround(old);
        ret = ResizeInPlaceOf(old, rounded);
        if (ret == nullptr)
            ProgError(failure, rounded);
    }
    return ret;
}

static const char NearGetFailure[] = "out of memory (cannot allocate %llu bytes)";
static const char NearResizeFailure[] =
    "out of memory (cannot reallocate %llu bytes)";

void *GetMemory(size_t size)
{
    unsigned long long rounded = RoundSize(size);
    if (!NearSizeFits(rounded))
        ProgError(NearGetFailure, rounded);
    return Allocate(rounded, NearGetFailure);
}

void *ResizeMemory(void *old, size_t size)
{
    unsigned long long rounded = RoundSize(size);
    if (!NearSizeFits(rounded))
        ProgError(NearResizeFailure, rounded);
    return Reallocate(old, rounded, NearResizeFailure);
}

void FreeMemory(void *ptr)
{
    HeapRelease(ptr);
}

void *GetFarMemory(uint32_t size)
{
    return Allocate(RoundSize(size),
                    "out of memory (cannot allocate %llu far bytes)");
}

void *ResizeFarMemory(void *old, uint32_t size)
{
    return Reallocate(old, RoundSize(size),
                      "out of memory (cannot reallocate %llu far bytes)");
}

void FreeFarMemory(void *ptr)
{
    HeapRelease(ptr);
}

void *TryGetMemory(size_t size)
{
    unsigned long long rounded = RoundSize(size);
    return NearSizeFits(rounded) ? AllocateOrNull(rounded) : nullptr;
}

void *TryGetFarMemory(uint32_t size)
{
    return AllocateOrNull(RoundSize(size));
}
