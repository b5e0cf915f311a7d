/*
 * swapmem.cpp -- moving the arrays the level registers out to temporary
 * files when the heap runs short, and back when an operation needs them.
 *
 * Every operation declares the arrays it touches with ObjectsNeeded; those
 * stay resident until the next declaration, while any other array may be
 * written out at any allocation.  A temporary file exists exactly while its
 * array is swapped out and holds the array's bytes, nothing else.
 */

#include "memory/memory.h"
#include "platform/platform.h"
#include "diagnostics/diagnostics.h"

#include <cstdlib>
#include <cstring>

#define SWAP_NAME_SIZE 128      /* names fit in 127 characters */
#define SWAP_PIECE     32768    /* files are moved in pieces of this size */
#define MAX_SWAP       8        /* arrays that may register */

/*
 * The swappable arrays in the order they are brought back, as their owner
 * registered them: the kind that names it, where the owner keeps the
 * array's pointer and count, its record size, a need flag (set when the
 * kind was named in the latest ObjectsNeeded), its swap name (empty while
 * the array is in memory, else the temporary file holding it), and a flag
 * set while the array is being read back (so that a swap nested in that
 * read's allocation does not read it a second time).  A plain array,
 * zero before any constructor runs, so owners may register from their
 * static initialisers.
 */
static struct {
    int16_t  kind;
    void    *slot;
    int16_t *count;
    uint32_t record_size;
    int16_t  need;
    char     name[SWAP_NAME_SIZE];
    int16_t  incoming;
} Swap[MAX_SWAP];
static int NumSwap;

void RegisterSwapArray(int16_t kind, void *array_slot, int16_t *count,
                       uint32_t record_size)
{
    for (int i = 0; i < NumSwap; i++)
        if (Swap[i].kind == kind)
            return;
    if (NumSwap == MAX_SWAP || array_slot == nullptr || count == nullptr)
        return;
    Swap[NumSwap].kind = kind;
    Swap[NumSwap].slot = array_slot;
    Swap[NumSwap].count = count;
    Swap[NumSwap].record_size = record_size;
    NumSwap++;
}

/* The owner's pointers are copied byte-wise: they are Thing *, LineDef *
   and so on, which may not be read or written through a void * lvalue. */
static void *ArrayOf(int i)
{
    void *array;
    memcpy(&array, Swap[i].slot, sizeof array);
    return array;
}

static void SetArrayOf(int i, void *array)
{
    memcpy(Swap[i].slot, &array, sizeof array);
}

int FindSwapArray(const void *block)
{
    if (block == nullptr)
        return -1;
    for (int i = 0; i < NumSwap; i++)
        if (ArrayOf(i) == block)
            return i;
    return -1;
}

void *SwapArrayAt(int i)
{
    return i >= 0 && i < NumSwap ? ArrayOf(i) : nullptr;
}

void SetSwapArrayAt(int i, void *array)
{
    if (i >= 0 && i < NumSwap)
        SetArrayOf(i, array);
}

static int16_t CountOf(int i)
{
    return *Swap[i].count;
}

static bool IsSwappedOut(int i)
{
    return Swap[i].name[0] != '\0';
}

static uint32_t BytesOf(int i)
{
    return (uint32_t)CountOf(i) * Swap[i].record_size;
}

/* Deletes every temporary file still held; the arrays in them are lost. */
static void RemoveSwapFiles(void)
{
    for (int i = 0; i < NumSwap; i++) {
        if (IsSwappedOut(i))
            remove(Swap[i].name);
        Swap[i].name[0] = '\0';
        Swap[i].incoming = 0;
    }
}
[[maybe_unused]] static const bool SwapFilesRegistered =
    (RegisterCleanUp(RemoveSwapFiles, CLEANUP_LEVEL),
     RegisterSafeCleanUp(RemoveSwapFiles), true);

/*
 * Signals held back while a swap changes where an array lives: the rescue
 * a signal runs must find every array either in memory or in the file its
 * swap name gives, never in neither.  Released on every way out, a fatal
 * error trapped by the caller included.
 */
struct SwapWindow {
    SwapWindow() { SysHoldTerminatingSignals(1); }
    ~SwapWindow() { SysHoldTerminatingSignals(0); }
    SwapWindow(const SwapWindow &) = delete;
    SwapWindow &operator=(const SwapWindow &) = delete;
};

/*
 * Writes slot i's array to a new temporary file and frees it.  The file is
 * created exclusively under an unpredictable name, so no other user can
 * place it first.  Allocates nothing: it runs inside a refused allocation.
 * On a failure the file goes again and the array stays in memory.
 */
static void SwapOut(int i)
{
    static bool cleanup_registered = false;
    if (!cleanup_registered) {
        /* Also when the program ends without releasing the level. */
        atexit(RemoveSwapFiles);
        cleanup_registered = true;
    }

    SwapWindow window;
    char *name = Swap[i].name;
    uint32_t size = BytesOf(i);
    char tmpname[SWAP_NAME_SIZE] = "";
    FILE *file = SysTempFile("{ZAL}", tmpname, sizeof tmpname);
    if (!file) {
        /* A missing or unwritable folder, or a name too long: the path
           tried says which. */
        if (tmpname[0])
            ProgError("error creating temporary file \"%s\"", tmpname);
        ProgError("cannot create a temporary file name");
    }
    LogMessage("swapping out %lu bytes to %s\n", (unsigned long)size, tmpname);

    const char *data = (const char *)ArrayOf(i);
    int failed = 0;
    for (uint32_t done = 0; done < size && !failed;) {
        size_t piece = size - done < SWAP_PIECE ? size - done : SWAP_PIECE;
        if (fwrite(data + done, 1, piece, file) != piece)
            failed = 1;
        done += piece;
    }
    /* A full disk may show only when the last buffer is flushed. */
    if (fclose(file) != 0)
        failed = 1;
    if (failed) {
        remove(tmpname);
        ProgError("error writing to temporary file \"%s\"", tmpname);
    }
    /* The file holds the array before memory lets it go. */
    strcpy(name, tmpname);
    SetArrayOf(i, nullptr);
    FreeFarMemory((void *)data);
}

/* Gives back a block the read of an array took, unless it was stored. */
struct IncomingBlock {
    int   slot;
    char *data = nullptr;
    explicit IncomingBlock(int i) : slot(i) { Swap[i].incoming = 1; }
    ~IncomingBlock()
    {
        Swap[slot].incoming = 0;
        FreeFarMemory(data);
    }
    IncomingBlock(const IncomingBlock &) = delete;
    IncomingBlock &operator=(const IncomingBlock &) = delete;
};

/*
 * Reads slot i's array back from its temporary file into a new block,
 * stores it and deletes the file; nothing when the array is not swapped
 * out (or is being read back already).  The swap name keeps the file's
 * name until the data is stored, so that a fatal error on the way still
 * finds the array in its file; a fatal error that the caller traps leaves
 * the array swapped out, to be read back at the next need.
 */
static void SwapIn(int i)
{
    if (!IsSwappedOut(i) || Swap[i].incoming)
        return;
    char *name = Swap[i].name;
    uint32_t size = BytesOf(i);
    LogMessage("swapping in %lu bytes from %s\n", (unsigned long)size, name);

    IncomingBlock in(i);
    in.data = (char *)GetFarMemory(size);
    FILE *file = fopen(name, "rb");
    if (!file)
        ProgError("error opening temporary file \"%s\"", name);
    for (uint32_t done = 0; done < size;) {
        size_t piece = size - done < SWAP_PIECE ? size - done : SWAP_PIECE;
        if (fread(in.data + done, 1, piece, file) != piece) {
            fclose(file);
            ProgError("error reading from temporary file \"%s\"", name);
        }
        done += piece;
    }
    fclose(file);

    SwapWindow window;
    SetArrayOf(i, in.data);
    in.data = nullptr;
    char gone[SWAP_NAME_SIZE];
    strcpy(gone, name);
    name[0] = '\0';
    remove(gone);
}

void InitSwap(void)
{
    for (int i = 0; i < NumSwap; i++) {
        Swap[i].name[0] = '\0';
        Swap[i].need = 0;
        Swap[i].incoming = 0;
    }
}

void ObjectsNeeded(int kind, ...)
{
    for (int i = 0; i < NumSwap; i++)
        Swap[i].need = 0;
    va_list ap;
    va_start(ap, kind);
    /* Segs, SSectors and Nodes are never swapped: named, they do nothing. */
    for (int k = kind; k > 0; k = va_arg(ap, int))
        for (int i = 0; i < NumSwap; i++)
            if (Swap[i].kind == k)
                Swap[i].need = 1;
    va_end(ap);
    SwapInObjects();
}

void SwapInObjects(void)
{
    for (int i = 0; i < NumSwap; i++)
        if (Swap[i].need && CountOf(i) > 0 && !ArrayOf(i))
            SwapIn(i);
}

void FreeSomeMemory(void)
{
    for (int i = NumSwap - 1; i >= 0; i--)
        if (CountOf(i) > 0 && ArrayOf(i))
            SwapOut(i);
    SwapInObjects();
}

void ForgetSwappedObjects(void)
{
    RemoveSwapFiles();
}

const char *GetSwapFileName(int16_t kind)
{
    for (int i = 0; i < NumSwap; i++)
        if (Swap[i].kind == kind)
            return IsSwappedOut(i) ? Swap[i].name : nullptr;
    return nullptr;
}
