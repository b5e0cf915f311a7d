/*
 * swapmem.cpp -- moving the level's five object arrays out to temporary
 * files when the heap runs short, and back when an operation needs them.
 *
 * Every operation declares the arrays it touches with ObjectsNeeded; those
 * stay resident until the next declaration, while any other array may be
 * written out at any allocation.  A temporary file exists exactly while its
 * array is swapped out and holds the array's bytes, nothing else.
 */

#include "zal.h"
#include "platform.h"

#include <cstdlib>
#include <cstring>

/* Swap names hold NOT_SWAPPED while the array is in memory. */
static const char NOT_SWAPPED[] = "...";
#define SWAP_NAME_SIZE 128      /* names fit in 127 characters */
#define SWAP_PIECE     32768    /* files are moved in pieces of this size */

/* Need flags: 1 when the kind was named in the latest ObjectsNeeded. */
static int16_t NeedThings, NeedLineDefs, NeedSideDefs, NeedVertexes,
               NeedSectors;
/* Swap names: NOT_SWAPPED, or the temporary file holding the array. */
static char ThingsH[SWAP_NAME_SIZE]   = "...";
static char LineDefsH[SWAP_NAME_SIZE] = "...";
static char SideDefsH[SWAP_NAME_SIZE] = "...";
static char VertexesH[SWAP_NAME_SIZE] = "...";
static char SectorsH[SWAP_NAME_SIZE]  = "...";

/*
 * The five swappable arrays in the order they are brought back: the kind
 * that names it, its need flag, its swap name, its record size, and a flag
 * set while the array is being read back (so that a swap nested in that
 * read's allocation does not read it a second time).
 */
static struct {
    int16_t  kind;
    int16_t *need;
    char    *name;
    uint32_t record_size;
    int16_t  incoming;
} Swap[] = {
    { KIND_THING,   &NeedThings,   ThingsH,   sizeof(Thing),   0 },
    { KIND_LINEDEF, &NeedLineDefs, LineDefsH, sizeof(LineDef), 0 },
    { KIND_SIDEDEF, &NeedSideDefs, SideDefsH, sizeof(SideDef), 0 },
    { KIND_VERTEX,  &NeedVertexes, VertexesH, sizeof(Vertex),  0 },
    { KIND_SECTOR,  &NeedSectors,  SectorsH,  sizeof(Sector),  0 },
};
enum { NUM_SWAP = sizeof Swap / sizeof Swap[0] };

/* The level global holding slot i's array. */
static void *ArrayOf(int i)
{
    switch (i) {
    case 0:  return Things;
    case 1:  return LineDefs;
    case 2:  return SideDefs;
    case 3:  return Vertexes;
    default: return Sectors;
    }
}

static void SetArrayOf(int i, void *array)
{
    switch (i) {
    case 0:  Things   = (Thing *)array;   break;
    case 1:  LineDefs = (LineDef *)array; break;
    case 2:  SideDefs = (SideDef *)array; break;
    case 3:  Vertexes = (Vertex *)array;  break;
    default: Sectors  = (Sector *)array;  break;
    }
}

static int16_t CountOf(int i)
{
    switch (i) {
    case 0:  return NumThings;
    case 1:  return NumLineDefs;
    case 2:  return NumSideDefs;
    case 3:  return NumVertexes;
    default: return NumSectors;
    }
}

static bool IsSwappedOut(int i)
{
    return strcmp(Swap[i].name, NOT_SWAPPED) != 0;
}

static uint32_t BytesOf(int i)
{
    return (uint32_t)CountOf(i) * Swap[i].record_size;
}

/* Deletes every temporary file still held; the arrays in them are lost. */
static void RemoveSwapFiles(void)
{
    for (int i = 0; i < NUM_SWAP; i++) {
        if (IsSwappedOut(i))
            remove(Swap[i].name);
        strcpy(Swap[i].name, NOT_SWAPPED);
        Swap[i].incoming = 0;
    }
}

/*
 * Writes slot i's array to a new temporary file and frees it.  The file is
 * created exclusively under an unpredictable name, so no other user can
 * place it first.  Allocates nothing: it runs inside a refused allocation.
 */
static void SwapOut(int i)
{
    static bool cleanup_registered = false;
    if (!cleanup_registered) {
        /* Also when the program ends without releasing the level. */
        atexit(RemoveSwapFiles);
        cleanup_registered = true;
    }

    char *name = Swap[i].name;
    uint32_t size = BytesOf(i);
    char tmpname[SWAP_NAME_SIZE] = "";
    FILE *file = SysTempFile("{ZAL}", tmpname, sizeof tmpname);
    if (!file) {
        if (tmpname[0])
            ProgError("error creating temporary file \"%s\"", tmpname);
        ProgError("cannot create a temporary file name (out of memory)");
    }
    strcpy(name, tmpname);
    LogMessage("swapping out %lu bytes to %s\n", (unsigned long)size, name);

    const char *data = (const char *)ArrayOf(i);
    for (uint32_t done = 0; done < size;) {
        size_t piece = size - done < SWAP_PIECE ? size - done : SWAP_PIECE;
        if (fwrite(data + done, 1, piece, file) != piece) {
            fclose(file);
            ProgError("error writing to temporary file \"%s\"", name);
        }
        done += piece;
    }
    /* A full disk may show only when the last buffer is flushed. */
    if (fclose(file) != 0)
        ProgError("error writing to temporary file \"%s\"", name);
    FreeFarMemory(ArrayOf(i));
    SetArrayOf(i, nullptr);
}

/*
 * Reads slot i's array back from its temporary file into a new block and
 * deletes the file; NULL when the array is not swapped out (or is being
 * read back already).  The swap name keeps the file's name until the data
 * is in, so that a fatal error on the way still removes the file.
 */
static void *SwapIn(int i)
{
    if (!IsSwappedOut(i) || Swap[i].incoming)
        return nullptr;
    char *name = Swap[i].name;
    uint32_t size = BytesOf(i);
    LogMessage("swapping in %lu bytes from %s\n", (unsigned long)size, name);

    Swap[i].incoming = 1;
    char *data = (char *)GetFarMemory(size);
    FILE *file = fopen(name, "rb");
    if (!file)
        ProgError("error opening temporary file \"%s\"", name);
    for (uint32_t done = 0; done < size;) {
        size_t piece = size - done < SWAP_PIECE ? size - done : SWAP_PIECE;
        if (fread(data + done, 1, piece, file) != piece) {
            fclose(file);
            ProgError("error reading from temporary file \"%s\"", name);
        }
        done += piece;
    }
    fclose(file);
    remove(name);
    strcpy(name, NOT_SWAPPED);
    Swap[i].incoming = 0;
    return data;
}

void InitSwap(void)
{
    for (int i = 0; i < NUM_SWAP; i++) {
        strcpy(Swap[i].name, NOT_SWAPPED);
        *Swap[i].need = 0;
        Swap[i].incoming = 0;
    }
}

void ObjectsNeeded(int kind, ...)
{
    for (int i = 0; i < NUM_SWAP; i++)
        *Swap[i].need = 0;
    va_list ap;
    va_start(ap, kind);
    /* Segs, SSectors and Nodes are never swapped: named, they do nothing. */
    for (int k = kind; k > 0; k = va_arg(ap, int))
        for (int i = 0; i < NUM_SWAP; i++)
            if (Swap[i].kind == k)
                *Swap[i].need = 1;
    va_end(ap);
    SwapInObjects();
}

void SwapInObjects(void)
{
    for (int i = 0; i < NUM_SWAP; i++)
        if (*Swap[i].need && CountOf(i) > 0 && !ArrayOf(i)) {
            void *array = SwapIn(i);
            if (array)
                SetArrayOf(i, array);
        }
}

void FreeSomeMemory(void)
{
    for (int i = NUM_SWAP - 1; i >= 0; i--)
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
    for (int i = 0; i < NUM_SWAP; i++)
        if (Swap[i].kind == kind)
            return IsSwappedOut(i) ? Swap[i].name : nullptr;
    return nullptr;
}
