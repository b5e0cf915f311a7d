/*
 * save.cpp -- writing the edited level as a patch WAD of that one level.
 *
 * THINGS, LINEDEFS, SIDEDEFS and SECTORS always come from memory.  When the
 * map changed, the node builder makes SEGS, SSECTORS and NODES and this
 * file makes REJECT (no pair of Sectors marked) and BLOCKMAP; otherwise
 * those entries and VERTEXES are copied from the files that supply the
 * level.  The new file then joins the master directory, so the level's
 * entries come from it from now on.
 *
 * The file is written beside its target under a temporary name and renamed
 * into place only once it is complete.  Whatever stops a save half-way (a
 * full disk, a folder that cannot be written, a level the builder or the
 * 16-bit fields cannot take, memory) abandons it: the old file stays as it
 * was, the level keeps the user's changes, and a notice says why.
 */
#include "save/save.h"
#include "diagnostics/diagnostics.h"
#include "display/gfx.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "nodes/nodes.h"
#include "objects/objects.h"
#include "platform/platform.h"
#include "ui/menus.h"
#include "wad/wads.h"
#include "zal.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

/* Counts and offsets the file's 16-bit fields can hold. */
static const int32_t MaxCount = 32767;
static const int32_t MaxBlockMapWords = 65536;
static const int32_t MaxSignedOffset = 32767;     /* what DOOM reads */
static const int32_t MaxUnsignedOffset = 65535;   /* what 16 bits hold */

/* The last rebuilt BLOCKMAP has lists past word 32767. */
static int BlockMapPastSigned;

int LastBlockMapPastSigned(void)
{
    return BlockMapPastSigned;
}

/* The reason a save was abandoned, carried out of whatever stopped it. */
struct SaveAbandoned {
    char reason[512];
};

static void AbandonWith(const char *reason)
{
    SaveAbandoned a;
    snprintf(a.reason, sizeof a.reason, "%s", reason);
    throw a;
}

[[noreturn]] static void Refuse(const char *fmt, ...) ZAL_PRINTF(1, 2);
static void Refuse(const char *fmt, ...)
{
    SaveAbandoned a;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(a.reason, sizeof a.reason, fmt, ap);
    va_end(ap);
    throw a;
}

/* Fatal errors raised while the save runs (a failed write, a read of an
   entry to copy, memory) abandon the save instead of the program. */
static void TrapFatalError(const char *message)
{
    AbandonWith(message);
}

/* ------------------------------------------------------------------ */
/* Output                                                              */
/* ------------------------------------------------------------------ */

/* The file being written, its temporary name and the bytes written. */
static FILE   *Out = nullptr;
static char    OutTemp[4096];
static int64_t OutPos = 0;

/* Records are packed into a buffer and written in large pieces. */
static uint8_t OutBuf[16384];
static size_t  OutUsed = 0;

static void Flush(void)
{
    if (OutUsed > 0)
        WriteBytes(Out, OutBuf, (int32_t)OutUsed);
    OutUsed = 0;
}

static void PutBytes(const void *p, size_t n)
{
    const uint8_t *b = (const uint8_t *)p;
    while (n > 0) {
        if (OutUsed == sizeof OutBuf)
            Flush();
        size_t piece = sizeof OutBuf - OutUsed;
        if (piece > n)
            piece = n;
        memcpy(OutBuf + OutUsed, b, piece);
        OutUsed += piece;
        OutPos += (int64_t)piece;
        b += piece;
        n -= piece;
    }
    /* Directory offsets are 32-bit. */
    if (OutPos > INT32_MAX)
        Refuse("the file would be larger than 2 GB");
}

static void Put16(int v)
{
    uint8_t b[2];
    PutLe16(b, (int16_t)v);
    PutBytes(b, 2);
}

static void Put32(int32_t v)
{
    uint8_t b[4];
    PutLe32(b, v);
    PutBytes(b, 4);
}

static void PutName(const char name[8])
{
    PutBytes(name, 8);
}

static void PutZeros(int64_t n)
{
    static const uint8_t zeros[4096] = {};
    while (n > 0) {
        size_t piece = n > (int64_t)sizeof zeros ? sizeof zeros : (size_t)n;
        PutBytes(zeros, piece);
        n -= (int64_t)piece;
    }
}

/*
 * Copies the whole of an old entry into the file, through a buffer of its
 * own: a failed read then leaves no block behind when the save is
 * abandoned.
 */
static void CopyEntry(const MasterEntry *old)
{
    if (old == nullptr || old->entry.size <= 0)
        return;
    static uint8_t piece[16384];
    BasicWadSeek(old->wad, old->entry.offset);
    for (int32_t left = old->entry.size; left > 0;) {
        int32_t n = left > (int32_t)sizeof piece ? (int32_t)sizeof piece : left;
        BasicWadRead(old->wad, piece, n);
        PutBytes(piece, (size_t)n);
        left -= n;
    }
}


/* ------------------------------------------------------------------ */
/* The file's entries                                                  */
/* ------------------------------------------------------------------ */

static int32_t EntryOffset[LEVEL_ENTRIES], EntrySize[LEVEL_ENTRIES];

static void BeginEntry(int e)
{
    EntryOffset[e] = (int32_t)OutPos;
}

static void EndEntry(int e)
{
    EntrySize[e] = (int32_t)(OutPos - EntryOffset[e]);
}

/*
 * The old entries of the level, to copy from.  They follow the marker in
 * the order of the file; an entry out of place is looked up by name after
 * the marker, and one the level lacks is copied as nothing.
 */
static MasterEntry *OldEntries[LEVEL_ENTRIES];

static void FindOldEntries(void)
{
    MasterEntry *walk = Level->next;
    for (int e = 0; e < LEVEL_ENTRIES; e++) {
        if (walk != nullptr && strncmp(walk->entry.name, LevelEntryNames[e], 8) == 0)
            OldEntries[e] = walk;
        else
            OldEntries[e] = FindMasterDir(Level->next, LevelEntryNames[e]);
        if (walk != nullptr)
            walk = walk->next;
    }
}

/* True when the level has LineDefs but no Segs, SSectors, Nodes or
   BLOCKMAP to copy.  A level of one SSector (4 bytes) has no Nodes. */
static int DerivedEntriesMissing(void)
{
    if (NumLineDefs <= 0)
        return 0;
    for (int e : { ENTRY_SEGS, ENTRY_SSECTORS, ENTRY_NODES, ENTRY_BLOCKMAP })
        if (OldEntries[e] == nullptr || OldEntries[e]->entry.size <= 0) {
            if (e == ENTRY_NODES && OldEntries[ENTRY_SSECTORS] != nullptr
                && OldEntries[ENTRY_SSECTORS]->entry.size == 4)
                continue;
            return 1;
        }
    return 0;
}

/* One of the level's arrays from memory, record by record. */
static void WriteArray(ObjectKind kind)
{
    ObjectsNeeded(kind, 0);
    const LevelArray &a = *LevelArrayOf(kind);
    const uint8_t *array = (const uint8_t *)LevelArrayData(a);
    for (int16_t i = 0; i < *a.count; i++) {
        uint8_t b[32];
        EncodeLevelRecord(a, b, array + (size_t)i * a.record_size);
        PutBytes(b, a.record_size);
    }
}

/* Writes the Segs chain, releasing each Seg as it goes. */
/* The file's records of the builder's output. */
static void EncodeSeg(uint8_t b[12], const Seg *s)
{
    const int16_t fields[6] = { s->start_vertex, s->end_vertex, s->angle,
                                s->linedef, s->flip, s->dist };
    for (int i = 0; i < 6; i++)
        PutLe16(b + 2 * i, fields[i]);
}

static void EncodeSSector(uint8_t b[4], const SSector *s)
{
    PutLe16(b, s->num_segs);
    PutLe16(b + 2, s->first_seg);
}

/*
 * Hands the tree's records to put() in post-order, numbering the Nodes
 * from *count on; a child word of a Node becomes its child's number.
 */
template <class Put>
static void EmitNodes(Node *node, int16_t *count, Put put)
{
    if (node == nullptr)
        return;
    if (!(node->right_child & SSECTOR_BIT) && node->right_node != nullptr) {
        EmitNodes(node->right_node, count, put);
        node->right_child = node->right_node->number;
    }
    if (!(node->left_child & SSECTOR_BIT) && node->left_node != nullptr) {
        EmitNodes(node->left_node, count, put);
        node->left_child = node->left_node->number;
    }
    uint8_t b[28];
    const int16_t fields[14] = {
        node->x, node->y, node->dx, node->dy,
        node->right_box.max_y, node->right_box.min_y,
        node->right_box.min_x, node->right_box.max_x,
        node->left_box.max_y, node->left_box.min_y,
        node->left_box.min_x, node->left_box.max_x,
        node->right_child, node->left_child
    };
    for (int i = 0; i < 14; i++)
        PutLe16(b + 2 * i, fields[i]);
    put(b);
    node->number = *count;
    (*count)++;
}

/* Writes the Segs chain, releasing each Seg as it goes. */
static void WriteSegs(void)
{
    while (Segs != nullptr) {
        Seg *s = Segs;
        uint8_t b[12];
        EncodeSeg(b, s);
        PutBytes(b, sizeof b);
        Segs = s->next;
        FreeMemory(s);
    }
    LastSeg = nullptr;
}

static void WriteSSectors(void)
{
    while (SSectors != nullptr) {
        SSector *s = SSectors;
        uint8_t b[4];
        EncodeSSector(b, s);
        PutBytes(b, sizeof b);
        SSectors = s->next;
        FreeMemory(s);
    }
    LastSSector = nullptr;
}

void SaveNodes(FILE *file, Node *node)
{
    EmitNodes(node, &NumNodes,
              [file](const uint8_t *b) { WriteBytes(file, b, 28); });
}

/* The number of Nodes of the tree, counted without the 16-bit limit. */
static int32_t CountNodes(const Node *node)
{
    if (node == nullptr)
        return 0;
    return 1 + CountNodes(node->right_node) + CountNodes(node->left_node);
}


/* ------------------------------------------------------------------ */
/* BLOCKMAP                                                            */
/* ------------------------------------------------------------------ */

/* Integer division truncating toward zero, as the grid's sums have it. */
static int32_t Trunc(int32_t a, int32_t b)
{
    return a / b;
}

/* Division rounding toward minus infinity, for finding a point's block. */
static int32_t FloorDiv(int32_t a, int32_t b)
{
    int32_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

/* The grid over the map bounds: origin, columns and rows. */
struct BlockGrid {
    int32_t ox, oy, cols, rows;
};

static BlockGrid GridOver(int16_t minx, int16_t miny, int16_t maxx,
                          int16_t maxy)
{
    BlockGrid g;
    g.ox = Trunc(minx, 8) * 8 - 64;
    g.oy = Trunc(miny, 8) * 8 - 64;
    g.cols = Trunc(maxx, 128) - Trunc(g.ox, 128) + 2;
    g.rows = Trunc(maxy, 128) - Trunc(g.oy, 128) + 2;
    return g;
}

static BlockGrid ComputeGrid(void)
{
    return GridOver(MapMinX, MapMinY, MapMaxX, MapMaxY);
}

/*
 * Every block is tested against every LineDef in the order of the entry,
 * but only the blocks near a LineDef can pass the test: a crossing the
 * test computes lies within one unit of the true line, and an end inside
 * a block lies on it.  So each LineDef is tried, row by row, only on the
 * blocks its course (widened by two units) passes through, and the pairs
 * found, taken in LineDef order, are sorted by block without changing
 * that order.  The lists come out exactly as the full test makes them.
 */
/* Room for the LineDefs' ends, four numbers each. */
static int16_t *NewLineEnds(int32_t nld)
{
    return (int16_t *)GetFarMemory((uint32_t)(4 * nld + 4) * 2);
}

static int16_t *FillLineEnds(int16_t *ends, const LineDef *lines, int32_t nld,
                             const Vertex *verts)
{
    for (int32_t n = 0; n < nld; n++) {
        const LineDef &ld = lines[n];
        ends[4 * n + 0] = verts[ld.start_vertex].x;
        ends[4 * n + 1] = verts[ld.start_vertex].y;
        ends[4 * n + 2] = verts[ld.end_vertex].x;
        ends[4 * n + 3] = verts[ld.end_vertex].y;
    }
    return ends;
}

static uint16_t *BlockMapFromEnds(int16_t *ends, int32_t nld, BlockGrid g,
                                  int32_t *nwords);

uint16_t *BuildBlockMap(int32_t *nwords)
{
    /* The LineDefs' ends, copied: the growing pair table may swap arrays. */
    ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
    int32_t nld = NumLineDefs;
    int16_t *ends = NewLineEnds(nld);
    ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
    FillLineEnds(ends, LineDefs, nld, Vertexes);
    return BlockMapFromEnds(ends, nld, ComputeGrid(), nwords);
}

uint16_t *BuildBlockMapOf(const LineDef *lines, int16_t nld,
                          const Vertex *verts, int16_t minx, int16_t miny,
                          int16_t maxx, int16_t maxy, int32_t *nwords)
{
    return BlockMapFromEnds(FillLineEnds(NewLineEnds(nld), lines, nld, verts),
                            nld,
                            GridOver(minx, miny, maxx, maxy), nwords);
}

/* The BLOCKMAP from the ends, which it frees. */
static uint16_t *BlockMapFromEnds(int16_t *ends, int32_t nld, BlockGrid g,
                                  int32_t *nwords)
{
    int32_t nblocks = g.cols * g.rows;

    /* Pairs: block number times 32768 plus LineDef number. */
    uint32_t cap = 4096, npairs = 0;
    uint32_t *pairs = (uint32_t *)GetFarMemory(cap * sizeof(uint32_t));
    for (int32_t n = 0; n < nld; n++) {
        int16_t sx = ends[4 * n], sy = ends[4 * n + 1];
        int16_t ex = ends[4 * n + 2], ey = ends[4 * n + 3];
        int32_t minx = sx < ex ? sx : ex, maxx = sx < ex ? ex : sx;
        int32_t miny = sy < ey ? sy : ey, maxy = sy < ey ? ey : sy;
        int32_t r0 = FloorDiv(miny - 1 - g.oy, 128);
        int32_t r1 = FloorDiv(maxy + 1 - g.oy, 128);
        if (r0 < 0)
            r0 = 0;
        if (r1 > g.rows - 1)
            r1 = g.rows - 1;
        for (int32_t r = r0; r <= r1; r++) {
            int32_t y0 = g.oy + 128 * r, y1 = y0 + 127;
            int32_t ylo = y0 - 2 > miny ? y0 - 2 : miny;
            int32_t yhi = y1 + 2 < maxy ? y1 + 2 : maxy;
            if (ylo > yhi)
                continue;
            int32_t xa = minx, xb = maxx;
            if (sy != ey) {
                double k = (double)(ex - sx) / (double)(ey - sy);
                double xl = sx + k * (ylo - sy), xh = sx + k * (yhi - sy);
                if (xl > xh)
                    std::swap(xl, xh);
                xa = (int32_t)std::floor(xl) - 2;
                xb = (int32_t)std::ceil(xh) + 2;
                if (xa < minx)
                    xa = minx;
                if (xb > maxx)
                    xb = maxx;
            }
            int32_t c0 = FloorDiv(xa - g.ox, 128), c1 = FloorDiv(xb - g.ox, 128);
            if (c0 < 0)
                c0 = 0;
            if (c1 > g.cols - 1)
                c1 = g.cols - 1;
            /* Block edges past the last coordinate hold no point anyway. */
            int16_t by0 = (int16_t)y0;
            int16_t by1 = (int16_t)(y1 > 32767 ? 32767 : y1);
            for (int32_t c = c0; c <= c1; c++) {
                int32_t x0 = g.ox + 128 * c, x1 = x0 + 127;
                if (!IsSegmentInBox(sx, sy, ex, ey, (int16_t)x0, by0,
                                    (int16_t)(x1 > 32767 ? 32767 : x1), by1))
                    continue;
                if (npairs == cap) {
                    cap *= 2;
                    pairs = (uint32_t *)ResizeFarMemory(pairs,
                                                        cap * sizeof(uint32_t));
                }
                pairs[npairs++] = (uint32_t)(r * g.cols + c) << 15 | (uint32_t)n;
            }
        }
    }
    FreeFarMemory(ends);

    /* 4 header words, an offset per block, and per block 0 ... -1. */
    int64_t total = 4 + 3LL * nblocks + npairs;
    *nwords = total > INT32_MAX ? INT32_MAX : (int32_t)total;
    uint16_t *words = (uint16_t *)GetFarMemory((uint32_t)(total * 2));
    words[0] = (uint16_t)g.ox;
    words[1] = (uint16_t)g.oy;
    words[2] = (uint16_t)g.cols;
    words[3] = (uint16_t)g.rows;

    /* Counting sort by block: list b starts after the lists before it. */
    uint32_t *start = (uint32_t *)GetFarMemory((uint32_t)(nblocks + 1) * 4);
    memset(start, 0, (size_t)(nblocks + 1) * 4);
    for (uint32_t i = 0; i < npairs; i++)
        start[(pairs[i] >> 15) + 1]++;
    uint32_t at = 4 + (uint32_t)nblocks;
    for (int32_t b = 0; b < nblocks; b++) {
        uint32_t count = start[b + 1];
        start[b] = at;
        words[4 + b] = (uint16_t)at;
        words[at] = 0;
        words[at + 1 + count] = 0xFFFF;
        at += count + 2;
    }
    for (uint32_t i = 0; i < npairs; i++) {
        uint32_t b = pairs[i] >> 15;
        words[++start[b]] = (uint16_t)(pairs[i] & 0x7FFF);
    }
    FreeFarMemory(start);
    FreeFarMemory(pairs);
    return words;
}

int32_t LastBlockListStart(const uint16_t *words, int32_t nwords)
{
    if (nwords < 4)
        return 0;
    int32_t at = 4 + (int32_t)words[2] * words[3], last = at;
    while (at < nwords) {
        last = at;
        while (at < nwords && words[at] != 0xFFFF)
            at++;
        at++;
    }
    return last;
}

int32_t ShareBlockLists(uint16_t *words, int32_t nwords)
{
    int32_t nblocks = (int32_t)words[2] * words[3];
    int32_t first = 4 + nblocks;
    std::unordered_map<std::u16string, int32_t> placed;
    /* The lists, in block order, as the unshared entry holds them. */
    std::vector<std::u16string> lists;
    lists.reserve((size_t)nblocks);
    bool anyempty = false;
    for (int32_t at = first, b = 0; b < nblocks && at < nwords; b++) {
        int32_t end = at;
        while (end < nwords && words[end] != 0xFFFF)
            end++;
        std::u16string l((size_t)(end + 1 - at), u'\0');
        memcpy(&l[0], words + at, l.size() * 2);
        lists.push_back(std::move(l));
        anyempty = anyempty || end == at + 1;
        at = end + 1;
    }
    int32_t out = first;
    auto place = [&](const std::u16string &l) {
        auto it = placed.find(l);
        if (it != placed.end())
            return it->second;
        int32_t at = out;
        memcpy(words + out, l.data(), l.size() * 2);
        out += (int32_t)l.size();
        placed.emplace(l, at);
        return at;
    };
    if (anyempty)
        place(std::u16string(u"\u0000\uFFFF", 2));
    for (int32_t b = 0; b < (int32_t)lists.size(); b++)
        words[4 + b] = (uint16_t)place(lists[b]);
    return out;
}

/* The meter last drawn: its box, its bar's width, and whether it shows. */
static int16_t MeterY = -1;
static int     MeterWidth = -1, MeterShown = -1;

/* Shows one of the boxes of the rebuild at y0 with its meter empty. */
static void DrawRebuildBox(int16_t y0, const char *title, int clear)
{
    HideMousePointerIfUsed();
    if (clear)
        ClearScreen();
    DrawScreenBox3D(218, y0, ScrMaxX, (int16_t)(y0 + 55));
    SetColor(WHITE);
    DrawScreenText(225, (int16_t)(y0 + 10), "%s", title);
    DrawScreenBoxHollow(225, (int16_t)(y0 + 28), (int16_t)(ScrMaxX - 10),
                        (int16_t)(y0 + 48));
    DrawScreenMeter(225, (int16_t)(y0 + 28), (int16_t)(ScrMaxX - 10),
                    (int16_t)(y0 + 48), 0.0f);
    MeterY = y0;
    MeterWidth = 0;
    MeterShown = 0;
    ShowMousePointerIfUsed();
}

/* A meter is redrawn only when its picture changes: a REJECT of thousands
   of Sectors steps it thousands of times. */
static void SetMeter(int16_t y0, float fraction)
{
    float f = fraction < 0.0f ? 0.0f : fraction > 1.0f ? 1.0f : fraction;
    int width = (int)((float)(ScrMaxX - 10 - 225 - 2) * f), shown = f > 0.0f;
    if (y0 == MeterY && width == MeterWidth && shown == MeterShown)
        return;
    MeterY = y0;
    MeterWidth = width;
    MeterShown = shown;
    HideMousePointerIfUsed();
    DrawScreenMeter(225, (int16_t)(y0 + 28), (int16_t)(ScrMaxX - 10),
                    (int16_t)(y0 + 48), fraction);
    ShowMousePointerIfUsed();
}

/* Writes the BLOCKMAP built beforehand, word by word as it lies (its
   lists may be shared, so not in block order), the meter following. */
static void WriteBlockMap(const uint16_t *words, int32_t nwords)
{
    ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
    DrawRebuildBox(160, "Rebuilding the BLOCKMAP...", 0);
    const int32_t step = 4096;
    for (int32_t i = 0; i < nwords; i++) {
        if (i % step == 0)
            SetMeter(160, (float)i / (float)nwords);
        Put16(words[i]);
    }
    SetMeter(160, 1.0f);
}

/* REJECT: one bit per pair of Sectors, none set. */
static void WriteReject(void)
{
    ObjectsNeeded(KIND_SECTOR, 0);
    DrawRebuildBox(80, "Rebuilding the REJECT data...", 0);
    int64_t n = NumSectors;
    for (int64_t i = 0; i < n; i++)
        SetMeter(80, (float)i / (float)n);
    SetMeter(80, 1.0f);
    PutZeros((n * n + 7) / 8);
}


/* ------------------------------------------------------------------ */
/* The save                                                            */
/* ------------------------------------------------------------------ */

static void ComputeMapBounds(void)
{
    ObjectsNeeded(KIND_VERTEX, 0);
    MapMinX = 32767;
    MapMinY = 32767;
    MapMaxX = -32768;
    MapMaxY = -32768;
    for (int16_t i = 0; i < NumVertexes; i++) {
        const Vertex &v = Vertexes[i];
        if (v.x < MapMinX) MapMinX = v.x;
        if (v.x > MapMaxX) MapMaxX = v.x;
        if (v.y < MapMinY) MapMinY = v.y;
        if (v.y > MapMaxY) MapMaxY = v.y;
    }
}

/*
 * The grid must have its origin within 16 bits and the level must span
 * less than 32768 units: beyond, the builder's side tests and the BLOCKMAP
 * crossing tests wrap.
 */
static int RangeAllowsRebuild(int16_t nld, int16_t nvx, int16_t minx,
                              int16_t miny, int16_t maxx, int16_t maxy,
                              char *why, size_t size)
{
    /* No grid and no nodes can be made of nothing. */
    if (nld == 0 || nvx == 0) {
        snprintf(why, size, "the level has no LineDef with a SideDef");
        return 0;
    }
    int32_t wide = (int32_t)maxx - minx, high = (int32_t)maxy - miny;
    if (wide > MaxCount || high > MaxCount) {
        snprintf(why, size, "the level spans %d units from %s, more than %d",
                 (int)(wide > MaxCount ? wide : high),
                 wide > MaxCount ? "west to east" : "south to north",
                 (int)MaxCount);
        return 0;
    }
    BlockGrid g = GridOver(minx, miny, maxx, maxy);
    if (g.ox < -32768 || g.oy < -32768) {
        snprintf(why, size, "the level reaches too far %s for a BLOCKMAP",
                 g.ox < -32768 ? "west" : "south");
        return 0;
    }
    return 1;
}

static void CheckRebuildRange(void)
{
    char why[160];
    if (!RangeAllowsRebuild(NumLineDefs, NumVertexes, MapMinX, MapMinY,
                            MapMaxX, MapMaxY, why, sizeof why))
        AbandonWith(why);
}

/* Puts the Vertices back to the count they had before the build. */
static void DropSplitVertices(int16_t count)
{
    if (NumVertexes == count)
        return;
    ObjectsNeeded(KIND_VERTEX, 0);
    NumVertexes = count;
    if (count > 0) {
        Vertexes = (Vertex *)ResizeFarMemory(Vertexes,
                                             (uint32_t)count * sizeof(Vertex));
    } else {
        FreeFarMemory(Vertexes);
        Vertexes = nullptr;
    }
}

/* Releases whatever a save left built when it stopped. */
static void ForgetBuild(Seg *firstlist)
{
    FreeSegList(firstlist);
    FreeSegList(Segs);
    Segs = LastSeg = nullptr;
    FreeSSectorList(SSectors);
    SSectors = LastSSector = nullptr;
    FreeNodeTree(Nodes);
    Nodes = nullptr;
    NumSegs = 0;
    NumSSectors = 0;
    NumNodes = 0;
}

/* Set while the level is written for a test play: rebuilt without asking,
   never merged, the change flags left as they are. */
static int ForPlay;

/*
 * A BLOCKMAP whose lists start past word 32767 even shared is asked for
 * (in Expert mode, a notice) before the save goes on; a test play goes
 * on, and names the cause if the engine dies of it.
 */
static void ConfirmBlockMapPastSigned(int32_t last)
{
    if (ForPlay)
        return;
    LogMessage(": The BLOCKMAP's lists start as far as word %d\n", (int)last);
    char line[120];
    snprintf(line, sizeof line, "The BLOCKMAP's lists pass word 32767 (to word %d):",
             (int)last);
    if (Expert) {
        Notify(-1, -1, line, "DOOM and Chocolate Doom crash on it; ports that "
                             "read the offsets unsigned take it.");
        return;
    }
    if (!Confirm(-1, -1, line, "DOOM and Chocolate Doom crash on it; ports that "
                               "read the offsets unsigned take it. Save anyway?"))
        Refuse("the BLOCKMAP's lists pass word 32767");
}

/*
 * Builds the BLOCKMAP (first: one too big for its offsets refuses at once)
 * and the nodes, leaving the Segs, SSectors and Nodes chains for the
 * writers, and the builder's doubts in errld on the screen.  Refuses a
 * level the builder or the 16-bit fields cannot take.  Returns the
 * BLOCKMAP's word count; the caller frees *blockmap and, should the save
 * stop, *firstlist.
 */
static int32_t RebuildDerivedData(Seg **firstlist, uint16_t **blockmap)
{
    CheckRebuildRange();
    int32_t bmwords = 0;
    *blockmap = BuildBlockMap(&bmwords);
    /* The engines read the offsets as signed 16-bit numbers: lists that
       start past word 32767 are shared where they are the same, which
       brings most such levels back within it.  Within it, the bytes are
       those of one list per block. */
    BlockMapPastSigned = 0;
    if (LastBlockListStart(*blockmap, bmwords) > MaxSignedOffset)
        bmwords = ShareBlockLists(*blockmap, bmwords);
    int32_t last = LastBlockListStart(*blockmap, bmwords);
    if (last > MaxUnsignedOffset)
        Refuse("the BLOCKMAP needs %d words; its offsets reach %d",
               (int)bmwords, (int)MaxBlockMapWords);
    if (last > MaxSignedOffset) {
        BlockMapPastSigned = 1;
        ConfirmBlockMapPastSigned(last);
    }

    DrawRebuildBox(0, "Rebuilding the NODES...", 1);
    Segs = LastSeg = nullptr;
    NumSegs = 0;
    SSectors = LastSSector = nullptr;
    NumSSectors = 0;
    ForgetSelection(&errld);
    *firstlist = CreateFirstSegList();
    if (*firstlist == nullptr)
        AbandonWith(NodesFailure.reason);
    ShowProgress(KIND_VERTEX);
    ShowProgress(KIND_SIDEDEF);
    ObjectsNeeded(KIND_VERTEX, 0);
    Seg *list = *firstlist;
    *firstlist = nullptr;               /* the builder owns it now */
    Nodes = CreateNodes(list);
    /* No Node and no reason: the level is one SSector. */
    if (Nodes == nullptr && NodesFailure.reason[0] != '\0') {
        if (NodesFailure.linedef >= 0
            && strchr(NodesFailure.reason, '#') == nullptr)
            Refuse("%s (LineDef #%d)", NodesFailure.reason,
                   NodesFailure.linedef);
        AbandonWith(NodesFailure.reason);
    }
    SetMeter(0, 1.0f);
    if (errld != nullptr) {
        HideMousePointerIfUsed();
        DrawScreenBox3D(0, 130, 203, ScrMaxY);
        DrawScreenText(10, 138, "Suspicious LineDefs:");
        int16_t y = 153;
        for (SelectionList cur = errld; cur && y < ScrMaxY - 12;
             cur = cur->next, y = (int16_t)(y + 10))
            DrawScreenText(40, y, "#%d", cur->objnum);
        ShowMousePointerIfUsed();
    }
    /* The builder keeps to 16-bit counts; a count past them would be
       written wrapped and the level silently broken. */
    int32_t segs = 0, ssectors = 0, nodes = CountNodes(Nodes);
    for (Seg *s = Segs; s; s = s->next)
        segs++;
    for (SSector *s = SSectors; s; s = s->next)
        ssectors++;
    if (segs > MaxCount)
        Refuse("the nodes need %d Segs, more than %d", (int)segs,
               (int)MaxCount);
    if (ssectors > MaxCount)
        Refuse("the nodes need %d SSectors, more than %d", (int)ssectors,
               (int)MaxCount);
    if (nodes > MaxCount)
        Refuse("the nodes need %d Nodes, more than %d", (int)nodes,
               (int)MaxCount);
    return bmwords;
}

/* The directory of the marker and the ten entries, then its offset into
   the header; the file is closed, a late write failure fatal. */
static void WriteDirectory(void)
{
    int32_t diroffset = (int32_t)OutPos;
    Put32(12);
    Put32(0);
    PutName(Level->entry.name);
    for (int e = 0; e < LEVEL_ENTRIES; e++) {
        char name[8] = {};
        memcpy(name, LevelEntryNames[e], strlen(LevelEntryNames[e]));
        Put32(EntryOffset[e]);
        Put32(EntrySize[e]);
        PutName(name);
    }
    Flush();
    if (fseek(Out, 8, SEEK_SET) != 0)
        ProgError("error writing to file");
    uint8_t b[4];
    PutLe32(b, diroffset);
    WriteBytes(Out, b, 4);
    FILE *f = Out;
    Out = nullptr;
    /* A full disk may only show when the last bytes go out. */
    if (fflush(f) != 0) {
        fclose(f);
        ProgError("error writing to file");
    }
    if (fclose(f) != 0)
        ProgError("error writing to file");
}

/* One entry: what write() puts, or a copy of the level's old one. */
template <class Write>
static void WriteEntry(int e, bool fresh, Write write)
{
    BeginEntry(e);
    if (fresh)
        write();
    else
        CopyEntry(OldEntries[e]);
    EndEntry(e);
}

/*
 * The whole file: the header, the ten entries in the order of the file
 * (the derived ones rebuilt or copied), the directory.  *rebuilt says
 * whether the derived data was rebuilt.
 */
static void WriteLevelFile(int16_t *rebuilt, Seg **firstlist,
                           uint16_t **blockmap)
{
    if (Level == nullptr)
        Refuse("no level is loaded");
    /* Header with a place for the directory offset. */
    PutBytes("PWAD", 4);
    Put32(LEVEL_ENTRIES + 1);
    Put32(0);
    FindOldEntries();

    WriteEntry(ENTRY_THINGS, true, [] { WriteArray(KIND_THING); });

    ComputeMapBounds();

    /* A packed VERTEXES no longer matches the copied one: a change too. */
    int geometry = MadeMapChanges || VertexesRenumbered;
    int rebuild = 0;
    if (ForPlay || DerivedEntriesMissing()) {
        /* An engine needs derived entries that match the map now; copied,
           missing ones would leave a level no engine can play (a rescued
           level has them empty): rebuilt without asking. */
        geometry = 1;
        rebuild = 1;
    } else if (VertexesRenumbered) {
        /* The old Segs name the Vertices by their old numbers: copied,
           they would name Vertices that are not there. */
        geometry = 1;
        rebuild = 1;
        LogMessage(": The Vertices were renumbered on loading: the NODES "
                   "are rebuilt\n");
        if (!Expert)
            Notify(-1, -1, "The Vertices were renumbered when the level was "
                           "loaded:",
                   "the NODES, SEGS, SSECTORS, REJECT and BLOCKMAP are rebuilt.");
    } else if (geometry)
        rebuild = Expert
            || Confirm(-1, 270,
                       "Do you want to rebuild the NODES, SEGS, SSECTORS, "
                       "REJECT and BLOCKMAP?",
                       "WARNING: You won't be able to use your level if you "
                       "don't do this...");

    int32_t bmwords = 0;
    if (rebuild) {
        bmwords = RebuildDerivedData(firstlist, blockmap);
        *rebuilt = 1;
    }

    WriteEntry(ENTRY_LINEDEFS, true, [] { WriteArray(KIND_LINEDEF); });
    WriteEntry(ENTRY_SIDEDEFS, true, [] { WriteArray(KIND_SIDEDEF); });
    WriteEntry(ENTRY_VERTEXES, geometry, [] { WriteArray(KIND_VERTEX); });
    WriteEntry(ENTRY_SEGS, rebuild, [] {
        WriteSegs();
        NumSegs = 0;
    });
    WriteEntry(ENTRY_SSECTORS, rebuild, [] {
        WriteSSectors();
        NumSSectors = 0;
    });
    WriteEntry(ENTRY_NODES, rebuild, [] {
        Flush();
        NumNodes = 0;
        SaveNodes(Out, Nodes);
        OutPos += 28LL * NumNodes;
        FreeNodeTree(Nodes);
        Nodes = nullptr;
    });
    WriteEntry(ENTRY_SECTORS, true, [] { WriteArray(KIND_SECTOR); });
    WriteEntry(ENTRY_REJECT, rebuild, [] { WriteReject(); });
    WriteEntry(ENTRY_BLOCKMAP, rebuild,
               [&] { WriteBlockMap(*blockmap, bmwords); });
    WriteDirectory();
}

/*
 * The complete new file takes the target's name.  An open WAD that the
 * target is moves to its backup only now, right before the rename, with
 * the terminating signals held so that no moment shows the user's file
 * under neither name; a rename that fails puts it back, and the older
 * backup with it, which goes only once the new file is in place.
 */
static void PutIntoPlace(const char *outfile)
{
    char why[400];
    SysHoldTerminatingSignals(1);
    if (!ForPlay && !MoveOpenWadToBackup(outfile, why, sizeof why)) {
        SysHoldTerminatingSignals(0);
        AbandonWith(why);
    }
    if (SysFileRename(OutTemp, outfile) != 0) {
        int undone = ForPlay || UndoMoveToBackup(why, sizeof why);
        SysHoldTerminatingSignals(0);
        if (!undone)
            Refuse("Unable to open file \"%s\" (%s)", outfile, why);
        Refuse("Unable to open file \"%s\"", outfile);
    }
    if (!ForPlay)
        FinishMoveToBackup();
    SysHoldTerminatingSignals(0);
}

static int SaveLevelTo(const char *outfile)
{
    DisplayMessage(-1, -1, "Saving data to \"%s\"...", outfile);
    LogMessage(": Saving data to \"%s\"...\n", outfile);
    int16_t oldvertexes = NumVertexes;
    int16_t rebuilt = 0;
    Seg *firstlist = nullptr;
    uint16_t *blockmap = nullptr;

    OutPos = 0;
    OutUsed = 0;
    Out = SysFileCreateBeside(outfile, OutTemp, sizeof OutTemp);
    const char *failure = nullptr;
    SaveAbandoned abandoned;
    if (Out == nullptr) {
        snprintf(abandoned.reason, sizeof abandoned.reason,
                 "Unable to open file \"%s\"", outfile);
        failure = abandoned.reason;
    } else {
        /* A caller's own trap (a test's) comes back afterwards. */
        void (*outer)(const char *) = FatalErrorTrap;
        FatalErrorTrap = TrapFatalError;
        try {
            WriteLevelFile(&rebuilt, &firstlist, &blockmap);
            PutIntoPlace(outfile);
        } catch (const SaveAbandoned &a) {
            abandoned = a;
            failure = abandoned.reason;
        } catch (const std::bad_alloc &) {
            /* A list of the builder's that could not grow: memory, as
               for any block, and the editor goes on. */
            snprintf(abandoned.reason, sizeof abandoned.reason,
                     "out of memory (cannot allocate memory for a list)");
            failure = abandoned.reason;
        }
        FatalErrorTrap = outer;
        if (failure != nullptr) {
            if (Out != nullptr)
                fclose(Out);
            Out = nullptr;
            SysFileRemove(OutTemp);
        }
    }
    FreeFarMemory(blockmap);

    if (failure != nullptr) {
        ForgetBuild(firstlist);
        ForgetSelection(&errld);
        DropSplitVertices(oldvertexes);
        ObjectsNeeded(0);
        LogMessage(": The level was not saved: %s\n", failure);
        Beep();
        Notify(-1, -1, ForPlay ? "The level cannot be played:"
                               : "The level was not saved:", failure);
        return 0;
    }

    NumSegs = 0;
    NumSSectors = 0;
    NumNodes = 0;
    DropSplitVertices(oldvertexes);
    if (ForPlay) {
        /* The user's level, flags and master directory stay as they were;
           the builder's doubts are for a real save to show. */
        ForgetSelection(&errld);
        ObjectsNeeded(0);
        return 1;
    }

    MadeChanges = 0;
    if (rebuilt) {
        MadeMapChanges = 0;
        VertexesRenumbered = 0;
        if (errld != nullptr) {
            HideMousePointerIfUsed();
            DrawScreenBox3D(218, (int16_t)(ScrMaxY - 30), ScrMaxX, ScrMaxY);
            SetColor(YELLOW);
            DrawScreenText(225, (int16_t)(ScrMaxY - 18),
                           "Errors found.  Press any key to continue...");
            ShowMousePointerIfUsed();
            SysKeyRead();
            ForgetSelection(&errld);
        }
    }
    ObjectsNeeded(0);
    OpenPatchWad(KeepFileName(outfile));
    CloseUnusedWadFiles();
    return 1;
}

int SaveLevelData(const char *outfile)
{
    ForPlay = 0;
    return SaveLevelTo(outfile);
}

int SaveLevelForPlay(const char *outfile)
{
    /* The builder counts its split Vertices as a change; they are gone
       again once the file is written. */
    int16_t made = MadeChanges, mademap = MadeMapChanges;
    ForPlay = 1;
    int ok = SaveLevelTo(outfile);
    ForPlay = 0;
    MadeChanges = made;
    MadeMapChanges = mademap;
    return ok;
}


/* ------------------------------------------------------------------ */
/* A level rebuilt away from the editor                                */
/* ------------------------------------------------------------------ */

static void Append16(std::string *out, int16_t v)
{
    uint8_t b[2];
    PutLe16(b, v);
    out->append((const char *)b, 2);
}

/* The records of one array in the file's bytes. */
static std::string EncodeArray(int k, const void *array, int32_t count)
{
    const LevelArray &a = LevelArrays[k];
    std::string out;
    out.reserve((size_t)count * a.record_size);
    for (int32_t i = 0; i < count; i++) {
        uint8_t b[32];
        EncodeLevelRecord(a, b, (const uint8_t *)array + (size_t)i * a.record_size);
        out.append((const char *)b, a.record_size);
    }
    return out;
}

int RebuildLevel(const LevelRecords &in, RebuiltLevel *out, char *why,
                 size_t size, int *spare)
{
    enum { A_THINGS, A_LINEDEFS, A_SIDEDEFS, A_VERTEXES, A_SECTORS };
    const LineDef *lines = (const LineDef *)in.array[A_LINEDEFS];
    const Vertex *verts = (const Vertex *)in.array[A_VERTEXES];
    int16_t nld = in.count[A_LINEDEFS], nvx = in.count[A_VERTEXES];
    int16_t minx = 32767, miny = 32767, maxx = -32768, maxy = -32768;
    for (int16_t i = 0; i < nvx; i++) {
        minx = verts[i].x < minx ? verts[i].x : minx;
        maxx = verts[i].x > maxx ? verts[i].x : maxx;
        miny = verts[i].y < miny ? verts[i].y : miny;
        maxy = verts[i].y > maxy ? verts[i].y : maxy;
    }
    if (!RangeAllowsRebuild(nld, nvx, minx, miny, maxx, maxy, why, size))
        return 0;
    int32_t bmwords = 0;
    uint16_t *bm = BuildBlockMapOf(lines, nld, verts, minx, miny, maxx, maxy,
                                   &bmwords);
    /* Lists shared as the save shares them, past the signed offsets. */
    if (LastBlockListStart(bm, bmwords) > MaxSignedOffset)
        bmwords = ShareBlockLists(bm, bmwords);
    if (LastBlockListStart(bm, bmwords) > MaxUnsignedOffset) {
        FreeFarMemory(bm);
        snprintf(why, size, "the BLOCKMAP needs %d words; its offsets reach %d",
                 (int)bmwords, (int)MaxBlockMapWords);
        return 0;
    }

    NodeBuild b;
    memset(&b, 0, sizeof b);
    b.linedefs = lines;
    b.numlinedefs = nld;
    b.sidedefs = (const SideDef *)in.array[A_SIDEDEFS];
    b.numsidedefs = in.count[A_SIDEDEFS];
    b.vertexes = verts;
    b.numvertexes = nvx;
    b.spare = spare;
    int ok = 0;
    Seg *first = CreateFirstSegListOf(&b);
    for (SelectionListRec *r = b.skipped; r; r = r->next)
        out->skipped.insert(out->skipped.begin(), r->objnum);
    Node *root = first ? CreateNodesOf(&b, first) : nullptr;
    out->forked = b.forked != 0;
    if (root == nullptr && b.forked) {
        /* Stopped with sides built apart: once more on one thread, which
           stops where and why it must. */
        NodeBuild again;
        memset(&again, 0, sizeof again);
        again.linedefs = b.linedefs;
        again.numlinedefs = b.numlinedefs;
        again.sidedefs = b.sidedefs;
        again.numsidedefs = b.numsidedefs;
        again.vertexes = b.vertexes;
        again.numvertexes = b.numvertexes;
        ForgetNodeBuild(&b);
        b = again;
        first = CreateFirstSegListOf(&b);
        root = first ? CreateNodesOf(&b, first) : nullptr;
    }
    int32_t segs = 0, ssectors = 0, nodes = CountNodes(root);
    for (Seg *s = b.segs; s; s = s->next)
        segs++;
    for (SSector *s = b.ssectors; s; s = s->next)
        ssectors++;
    /* No Node and no failure is a convex level: one SSector, empty NODES. */
    if (root == nullptr && (first == nullptr || b.failure.reason[0] != '\0')) {
        if (first != nullptr && b.failure.linedef >= 0
            && strchr(b.failure.reason, '#') == nullptr)
            snprintf(why, size, "%s (LineDef #%d)", b.failure.reason,
                     b.failure.linedef);
        else
            snprintf(why, size, "%s", b.failure.reason);
    } else if (segs > MaxCount)
        snprintf(why, size, "the nodes need %d Segs, more than %d", (int)segs,
                 (int)MaxCount);
    else if (ssectors > MaxCount)
        snprintf(why, size, "the nodes need %d SSectors, more than %d",
                 (int)ssectors, (int)MaxCount);
    else if (nodes > MaxCount)
        snprintf(why, size, "the nodes need %d Nodes, more than %d",
                 (int)nodes, (int)MaxCount);
    else
        ok = 1;

    if (ok) {
        std::string *e = out->entries;
        e[ENTRY_THINGS] = EncodeArray(A_THINGS, in.array[A_THINGS],
                                      in.count[A_THINGS]);
        e[ENTRY_LINEDEFS] = EncodeArray(A_LINEDEFS, lines, nld);
        e[ENTRY_SIDEDEFS] = EncodeArray(A_SIDEDEFS, b.sidedefs, b.numsidedefs);
        e[ENTRY_VERTEXES] = EncodeArray(A_VERTEXES, b.verts, b.numverts);
        e[ENTRY_SEGS].reserve((size_t)segs * 12);
        for (Seg *s = b.segs; s; s = s->next) {
            uint8_t r[12];
            EncodeSeg(r, s);
            e[ENTRY_SEGS].append((const char *)r, sizeof r);
        }
        for (SSector *s = b.ssectors; s; s = s->next) {
            uint8_t r[4];
            EncodeSSector(r, s);
            e[ENTRY_SSECTORS].append((const char *)r, sizeof r);
        }
        int16_t count = 0;
        EmitNodes(root, &count, [&](const uint8_t *r) {
            e[ENTRY_NODES].append((const char *)r, 28);
        });
        e[ENTRY_SECTORS] = EncodeArray(A_SECTORS, in.array[A_SECTORS],
                                       in.count[A_SECTORS]);
        int64_t n = in.count[A_SECTORS];
        e[ENTRY_REJECT].assign((size_t)((n * n + 7) / 8), '\0');
        e[ENTRY_BLOCKMAP].reserve((size_t)bmwords * 2);
        for (int32_t i = 0; i < bmwords; i++)
            Append16(&e[ENTRY_BLOCKMAP], (int16_t)bm[i]);
        out->blockmap_last_offset = LastBlockListStart(bm, bmwords);
        out->vertices = b.numverts;
        out->linedefs = nld;
        out->segs = segs;
        out->ssectors = ssectors;
        out->nodes = nodes;
        out->blockmap_words = bmwords;
        for (SelectionListRec *r = b.suspects; r; r = r->next)
            out->suspects.insert(out->suspects.begin(), r->objnum);
    }
    ForgetNodeBuild(&b);
    FreeFarMemory(bm);
    return ok;
}
