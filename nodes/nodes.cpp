/*
 * nodes.cpp -- the BSP node builder.
 *
 * The level's LineDef sides become Segs; the Seg list is cut recursively
 * along the line of one of its Segs, chosen by a cost that balances the two
 * sides and punishes cuts and diagonal lines, until each piece is a convex
 * run of one Sector: an SSector.  Each cut is a Node.  The tree, the Segs
 * and the SSectors are what the game draws and plays the level with.
 *
 * The build works on a private copy of the Vertices, which the split
 * Vertices join at its end; only a finished build appends them to the
 * level, so a build that is refused or fails leaves the level as it was.
 * Every block is asked for without the fatal end, so running out of memory
 * abandons the build instead of the program.
 *
 * Coordinates and differences are 16-bit, as the level format's are; the
 * side tests compare 32-bit products and never subtract them.
 */
#include "nodes/nodes.h"
#include "nodes/nodes_testing.h"
#include "zal.h"
#include "diagnostics/diagnostics.h"
#include "display/gfx.h"
#include "memory/memory.h"
#include "objects/objects.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <new>
#include <thread>
#include <vector>

/* The chains a build leaves, for the saver to write and free. */
Seg *Segs = nullptr, *LastSeg = nullptr;
int16_t NumSegs = 0;
SSector *SSectors = nullptr, *LastSSector = nullptr;
int16_t NumSSectors = 0;
Node *Nodes = nullptr;
int16_t NumNodes = 0;
SelectionList errld = nullptr;
NodeBuildFailure NodesFailure = {"", -1};

/* Counts and limits of the file's 16-bit fields. */
static const int32_t MaxCount = 32767;
/* The tree is built, written and freed by recursion; real levels need a
   few dozen levels, and a chain of thousands (a huge convex room of many
   Sectors) would exhaust the stack. */
static const int32_t MaxDepth = 4000;

/* The progress display's counters. */
static int32_t VerticesAtStart = 0;    /* Vertices when the build started */
static int16_t Warnings = 0;           /* lists no partition line was found for */

/*
 * The build running on this thread: every step reaches its record
 * through B, which points at the thread's idle record between builds
 * (the pieces used on their own work on the level and the globals then).
 */
static thread_local NodeBuild Idle;
static thread_local NodeBuild *B = nullptr;

/* Points B at the idle record when no build runs on this thread. */
static inline void Enter(void)
{
    if (B == nullptr)
        B = &Idle;
}

/* A record number, or -1 when it lies outside the count. */
static inline int16_t RefOf(int16_t n, int32_t count)
{
    return n >= 0 && n < count ? n : (int16_t)-1;
}

/* The editor's level as the input of a build: declared needed, and read
   afresh after every allocation, which may have moved the arrays. */
static void Refresh(NodeBuild *b)
{
    if (!b->level)
        return;
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX, 0);
    b->linedefs = LineDefs;
    b->numlinedefs = NumLineDefs;
    b->sidedefs = SideDefs;
    b->numsidedefs = NumSideDefs;
    b->vertexes = Vertexes;
    b->numvertexes = NumVertexes;
}

/* The Vertices that Seg numbers refer to: the build's, or the level's. */
static inline const Vertex *Verts(void)
{
    return B->active ? B->verts : Vertexes;
}

static void Fail(int16_t linedef, const char *fmt, ...) ZAL_PRINTF(2, 3);
static void Fail(int16_t linedef, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(B->failure.reason, sizeof B->failure.reason, fmt, ap);
    va_end(ap);
    B->failure.linedef = linedef;
}

static void FailMemory(void)
{
    Fail(-1, "not enough memory to build the nodes");
}

void FreeSegList(Seg *list)
{
    while (list) {
        Seg *next = list->next;
        FreeMemory(list);
        list = next;
    }
}

void FreeSSectorList(SSector *list)
{
    while (list) {
        SSector *next = list->next;
        FreeMemory(list);
        list = next;
    }
}

void FreeNodeTree(Node *node)
{
    if (node == nullptr)
        return;
    FreeNodeTree(node->right_node);
    FreeNodeTree(node->left_node);
    FreeMemory(node);
}

/* ------------------------------------------------------------------ */
/* Progress display                                                    */
/* ------------------------------------------------------------------ */

static void DrawProgress(int16_t what)
{
    if (UseMouse)
        HideMousePointer();
    int32_t vertices = B->active ? B->numverts : NumVertexes;
    int32_t sidedefs = B->active ? B->numsidedefs : NumSideDefs;
    int32_t segs = B->active ? B->nsegs : NumSegs;
    int32_t ssectors = B->active ? B->nssectors : NumSSectors;
    switch (what) {
    case KIND_SIDEDEF:
        VerticesAtStart = vertices;
        Warnings = 0;
        DrawScreenBox3D(0, 30, 203, 52);
        DrawScreenText(10, 38, "Number of SideDefs: %d", (int)sidedefs);
        break;
    case KIND_VERTEX:
        DrawScreenBox3D(0, 0, 203, 22);
        DrawScreenText(10, 8, "Number of Vertices: %d", (int)vertices);
        break;
    case KIND_SSECTOR: {
        DrawScreenBox3D(0, 60, 203, 92);
        DrawScreenText(10, 68, "Number of Segs:     %d", (int)segs);
        DrawScreenText(10, 78, "Number of SSectors: %d", (int)ssectors);
        /* The expected number of Segs: one per side, one per split.  The
           sum is 16-bit; an empty or wrapped one shows a full meter. */
        int16_t expected =
            (int16_t)(sidedefs + vertices - VerticesAtStart);
        DrawScreenMeter(225, 28, (int16_t)(ScrMaxX - 10), 48,
                        expected > 0 ? (float)segs / (float)expected
                                     : 1.0f);
        break;
    }
    default:
        Warnings++;
        DrawScreenBox3D(0, 100, 203, 122);
        SetColor(RED);
        DrawScreenText(10, 108, "Number of warnings: %d", Warnings);
        Beep();
        break;
    }
    if (UseMouse)
        ShowMousePointer();
}

/*
 * During a build the Vertices and Segs boxes are redrawn at most every
 * 20 ms: the screen is shown ten times a second at most, and drawing every
 * count cost a quarter of the build.  The build ends by drawing the counts
 * it left, so the screen ends as if each had been drawn.
 */
static std::chrono::steady_clock::time_point LastDrawn[2];
static int Pending[2];          /* 0 Vertices, 1 Segs and SSectors */

void ShowProgress(int16_t what)
{
    Enter();
    if (B->active && !B->show)
        return;
    if (B->active && (what == KIND_VERTEX || what == KIND_SSECTOR)) {
        int k = what == KIND_VERTEX ? 0 : 1;
        auto now = std::chrono::steady_clock::now();
        if (now - LastDrawn[k] < std::chrono::milliseconds(20)) {
            Pending[k] = 1;
            return;
        }
        LastDrawn[k] = now;
        Pending[k] = 0;
    }
    DrawProgress(what);
}

/* Draws the counts the build has not shown yet. */
static void FlushProgress(void)
{
    for (int k = 0; k < 2; k++)
        if (Pending[k]) {
            Pending[k] = 0;
            DrawProgress(k == 0 ? KIND_VERTEX : KIND_SSECTOR);
        }
}

/* ------------------------------------------------------------------ */
/* The first Seg list                                                  */
/* ------------------------------------------------------------------ */

static Seg *NewSeg(void)
{
    return (Seg *)TryGetMemory(sizeof(Seg));
}

Seg *CreateFirstSegListOf(NodeBuild *b)
{
    b->failure.reason[0] = '\0';
    b->failure.linedef = -1;
    Refresh(b);
    NodeBuild *outer = B;
    B = b;
    Seg *head = nullptr, *tail = nullptr;
    int32_t count = 0;
    for (int16_t i = 0; i < b->numlinedefs; i++) {
        for (int side = 0; side < 2; side++) {
            /* Each allocation may swap the arrays: read them afresh. */
            Refresh(b);
            const LineDef ld = b->linedefs[i];
            int16_t sd = side == 0 ? ld.first_sidedef : ld.second_sidedef;
            if (sd < 0 || sd >= b->numsidedefs)
                continue;
            if (ld.start_vertex < 0 || ld.start_vertex >= b->numvertexes
                || ld.end_vertex < 0 || ld.end_vertex >= b->numvertexes) {
                Fail(i, "LineDef #%d has a Vertex the level lacks", i);
                FreeSegList(head);
                head = nullptr;
                goto done;
            }
            const Vertex s = b->vertexes[ld.start_vertex];
            const Vertex e = b->vertexes[ld.end_vertex];
            /* A LineDef without length has no side to see: it gets no
               Seg, and is named (once) as suspicious. */
            if (s.x == e.x && s.y == e.y) {
                if (side == 0 || RefOf(ld.first_sidedef, b->numsidedefs) < 0) {
                    SelectObject(&b->skipped, i);
                    b->numskipped++;
                }
                continue;
            }
            if (++count > MaxCount) {
                Fail(-1, "too many Segs (more than %d)", (int)MaxCount);
                FreeSegList(head);
                head = nullptr;
                goto done;
            }
            Seg *seg = NewSeg();
            if (seg == nullptr) {
                FailMemory();
                FreeSegList(head);
                head = nullptr;
                goto done;
            }
            seg->next = nullptr;
            if (side == 0) {
                seg->start_vertex = ld.start_vertex;
                seg->end_vertex = ld.end_vertex;
                seg->angle = ComputeAngle((int16_t)(e.x - s.x),
                                          (int16_t)(e.y - s.y));
            } else {
                seg->start_vertex = ld.end_vertex;
                seg->end_vertex = ld.start_vertex;
                seg->angle = ComputeAngle((int16_t)(s.x - e.x),
                                          (int16_t)(s.y - e.y));
            }
            seg->linedef = i;
            seg->flip = (int16_t)side;
            seg->dist = 0;
            if (tail)
                tail->next = seg;
            else
                head = seg;
            tail = seg;
        }
    }
    if (head == nullptr)
        Fail(-1, "the level has no LineDef with a SideDef");
done:
    B = outer;
    return head;
}

/* ------------------------------------------------------------------ */
/* Geometry                                                            */
/* ------------------------------------------------------------------ */

/* A double truncated toward zero into 16 bits, as a 16-bit variable
   would keep it. */
static int16_t TruncTo16(double v)
{
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return 0;
    return (int16_t)(int32_t)v;
}

/*
 * The crossing point of the lines through (x1, y1)-(x2, y2), the
 * partition, and (x3, y3)-(x4, y4), the other Seg.  A point within 7 units
 * of an end in both axes would make a piece too short to keep: refused.
 */
/* The crossing point of the two lines, truncated into 16 bits; 0 when
   they are parallel (x and y untouched). */
static int CrossingPoint(int16_t *x, int16_t *y, int16_t x1, int16_t y1,
                         int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                         int16_t x4, int16_t y4)
{
    double dx1 = (int16_t)(x2 - x1), dy1 = (int16_t)(y2 - y1);
    double dx2 = (int16_t)(x4 - x3), dy2 = (int16_t)(y4 - y3);
    double det = dy1 * dx2 - dx1 * dy2;
    if (det == 0.0)
        return 0;
    double c1 = y1 * dx1 - x1 * dy1;
    double c2 = y3 * dx2 - x3 * dy2;
    *x = TruncTo16((dx1 * c2 - dx2 * c1) / det);
    *y = TruncTo16((dy1 * c2 - dy2 * c1) / det);
    return 1;
}

/* A point within 7 units of (vx, vy) in both axes. */
static inline int Near(int32_t vx, int32_t vy, int16_t x, int16_t y)
{
    return vx - 7 <= x && x <= vx + 7 && vy - 7 <= y && y <= vy + 7;
}

/*
 * The crossing point of the lines through (x1, y1)-(x2, y2), the
 * partition, and (x3, y3)-(x4, y4), the other Seg.  A point within 7 units
 * of an end in both axes would make a piece too short to keep: refused.
 */
static int Intersect(int16_t *x, int16_t *y, int16_t x1, int16_t y1,
                     int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                     int16_t x4, int16_t y4)
{
    if (!CrossingPoint(x, y, x1, y1, x2, y2, x3, y3, x4, y4))
        return 0;
    return !Near(x1, y1, *x, *y) && !Near(x2, y2, *x, *y)
           && !Near(x3, y3, *x, *y) && !Near(x4, y4, *x, *y);
}

int ComputeIntersection(int16_t *x, int16_t *y, const Seg *n, const Seg *s)
{
    Enter();
    if (!B->active)
        ObjectsNeeded(KIND_VERTEX, 0);
    const Vertex *v = Verts();
    const Vertex ns = v[n->start_vertex], ne = v[n->end_vertex];
    const Vertex ss = v[s->start_vertex], se = v[s->end_vertex];
    return Intersect(x, y, ns.x, ns.y, ne.x, ne.y, ss.x, ss.y, se.x, se.y);
}

/* ------------------------------------------------------------------ */
/* Partition search                                                    */
/* ------------------------------------------------------------------ */

/* Segs classified at a time; the cut-off is looked at between blocks.
   A leaf of the tree holds LEAF Segs; lists shorter than TREE_MIN are
   scanned without one, and only lists of BOUNDS_MIN or more have their
   extents sorted for the bounds of the axis lines. */
enum { BLOCK = 128, LEAF = 64, TREE_MIN = 256, BOUNDS_MIN = 512 };
/* Leaves of the biggest tree: a list holds at most 32767 Segs. */
enum { MAX_LEAVES = 32768 / LEAF };

/* The classification loop is the builder's hot spot: it is compiled for
   vectors, with a wider form chosen at run time where the processor has
   it. */
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VECTOR_LOOP \
    __attribute__((target_clones("avx2", "default"), optimize("O3")))
#elif defined(__x86_64__)
#define VECTOR_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define VECTOR_LOOP
#endif

/*
 * Classifies Segs j0 .. j1 - 1 against the line through (x0, y0) with
 * extent (dx, dy): counts those wholly right and wholly left, and marks
 * those that cross it in cross[] (their count returned).  Offsets from the
 * line's start are exact.  Written without branches so that it runs on
 * vectors; dir[] and way hold the signs of the extents as 2 bits.
 */
VECTOR_LOOP
static int32_t ClassifyBlock(const int32_t *__restrict sx,
                             const int32_t *__restrict sy,
                             const int32_t *__restrict ex,
                             const int32_t *__restrict ey,
                             const int32_t *__restrict dir, int32_t count,
                             int32_t x0, int32_t y0, int32_t dx, int32_t dy,
                             int32_t way, int32_t *rightp, int32_t *leftp,
                             int32_t *__restrict cross)
{
    int32_t right = 0, left = 0, crossing = 0;
    for (int32_t j = 0; j < count; j++) {
        const int32_t a = (sx[j] - x0) * dy, b = (sy[j] - y0) * dx;
        const int32_t c = (ex[j] - x0) * dy, d = (ey[j] - y0) * dx;
        const int32_t ps = a > b, ns = a < b, pe = c > d, ne = c < d;
        const int32_t x = (ps & ne) | (ns & pe);
        const int32_t on = (ps | ns | pe | ne) ^ 1;
        const int32_t same = dir[j] == way;
        const int32_t r = (x ^ 1) & (ps | ((ns ^ 1) & pe) | (on & same));
        right += r;
        left += (x | r) ^ 1;
        crossing += x;
        cross[j] = x;
    }
    *rightp = right;
    *leftp = left;
    return crossing;
}

/*
 * The partition search gives the first of the cheapest candidates in list
 * order.  A candidate's cost depends on its line and, through the 7-unit
 * refusal, on its own two ends; so the candidates on one line (either
 * way round: right and left swap, their larger count stays) share one
 * scan, and each gets its own count of the crossings its ends let through.
 * The crossing point itself is the same for all of them: it is the
 * quotient of two exact integers that scale together with the candidate's
 * extent.  Candidates without length are tried one by one.
 *
 * A scan is dropped as soon as its partial cost, which only grows, exceeds
 * the best cost of the candidates before it: no candidate of that line can
 * win then.  It is looked at between blocks, a little later than it could
 * be, never earlier.
 */
static const int32_t Lost = 0x7FFFFFFF;     /* a candidate that cannot win */
static int32_t LoadScratch(Seg *list);

static int32_t Gcd(int32_t a, int32_t b)
{
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    while (b) {
        int32_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

/*
 * Groups the candidates by line: B->next chains the members of a line from
 * its first member (B->first[i] is that member, or -1 for a Seg without
 * length).  B->cost[i] := Lost - 1, not yet known.  This form finds the
 * lines from the ends; a running build numbers them once (GroupByNumber).
 */
static void GroupByKey(int32_t n)
{
    uint32_t size = 1;
    while (size < 2 * (uint32_t)n)
        size <<= 1;
    for (uint32_t h = 0; h < size; h++)
        B->slot[h] = -1;
    for (int32_t i = 0; i < n; i++) {
        B->cost[i] = Lost - 1;
        B->next[i] = -1;
        int32_t dx = (int16_t)(B->ex[i] - B->sx[i]);
        int32_t dy = (int16_t)(B->ey[i] - B->sy[i]);
        if (dx == 0 && dy == 0) {
            B->first[i] = -1;
            continue;
        }
        int32_t g = Gcd(dx, dy), ka = dx / g, kb = dy / g;
        if (ka < 0 || (ka == 0 && kb < 0)) {
            ka = -ka;
            kb = -kb;
        }
        int64_t kc = (int64_t)ka * B->sy[i] - (int64_t)kb * B->sx[i];
        B->ka[i] = ka;
        B->kb[i] = kb;
        B->kc[i] = kc;
        uint64_t hash = ((uint64_t)(uint32_t)ka * 0x9E3779B97F4A7C15ULL)
                        ^ ((uint64_t)(uint32_t)kb * 0xC2B2AE3D27D4EB4FULL)
                        ^ ((uint64_t)kc * 0x165667B19E3779F9ULL);
        uint32_t h = (uint32_t)(hash >> 32) & (size - 1);
        for (;; h = (h + 1) & (size - 1)) {
            int32_t f = B->slot[h];
            if (f < 0) {
                B->slot[h] = i;
                B->first[i] = i;
                break;
            }
            if (B->ka[f] == ka && B->kb[f] == kb && B->kc[f] == kc) {
                B->first[i] = f;
                B->next[i] = B->next[f];
                B->next[f] = i;
                break;
            }
        }
    }
}

/*
 * The same by the line numbers the build gave its Segs: a Seg keeps its
 * number while it is cut along its own line, and a piece cut off it gets
 * a new one when the rounded Vertex left the line.  Sharing a line
 * without sharing a number only costs one more scan: every member gets
 * its own cost, and a line is dropped only when none of them can win.
 */
static void GroupByNumber(int32_t n)
{
    const uint64_t search = (uint64_t)++B->linesearch << 32;
    for (int32_t i = 0; i < n; i++) {
        B->cost[i] = Lost - 1;
        B->next[i] = -1;
        B->first[i] = i;
        if (B->sx[i] == B->ex[i] && B->sy[i] == B->ey[i]) {
            B->first[i] = -1;
            continue;
        }
        const uint32_t line = (uint32_t)B->lid[i];
        if (line >= (uint32_t)B->linecap)
            continue;
        const uint64_t mark = B->linemark[line];
        if ((mark & 0xFFFFFFFF00000000ULL) == search) {
            const int32_t f = (int32_t)(uint32_t)mark;
            B->first[i] = f;
            B->next[i] = B->next[f];
            B->next[f] = i;
        } else
            B->linemark[line] = search | (uint32_t)i;
    }
}

/* A new line number. */
static int32_t NewLine(void)
{
    return __atomic_fetch_add(B->lines, 1, __ATOMIC_RELAXED);
}

/* Numbers the lines of the first list: Segs on one line share a number. */
static void NumberLines(Seg *list)
{
    int32_t n = LoadScratch(list);
    GroupByKey(n);
    for (int32_t i = 0; i < n; i++)
        B->seg[i]->line = B->first[i] == i || B->first[i] < 0
                              ? NewLine() : B->seg[B->first[i]]->line;
}

/*
 * The side counts of the n Segs against a line, the crossing ones noted in
 * B->crossing (by list number): 0 as soon as the larger count exceeds
 * limit, which then may have been looked at only in part.  The counts only
 * grow, so whether the limit is passed does not depend on the order in
 * which the Segs are met.
 */
static int ListSides(int32_t n, int32_t x0, int32_t y0, int32_t dx,
                     int32_t dy, int32_t way, int32_t limit, int32_t *rightp,
                     int32_t *leftp, int32_t *crossingsp)
{
    int32_t cross[BLOCK];
    int32_t right = 0, left = 0, crossings = 0;
    for (int32_t j0 = 0; j0 < n; j0 += BLOCK) {
        const int32_t count = j0 + BLOCK < n ? BLOCK : n - j0;
        int32_t r, l;
        if (ClassifyBlock(B->sx + j0, B->sy + j0, B->ex + j0, B->ey + j0,
                          B->dir + j0, count, x0, y0, dx, dy, way, &r, &l,
                          cross))
            for (int32_t j = 0; j < count; j++)
                if (cross[j])
                    B->crossing[crossings++] = j0 + j;
        right += r;
        left += l;
        if ((right > left ? right : left) > limit)
            return 0;
    }
    *rightp = right;
    *leftp = left;
    *crossingsp = crossings;
    return 1;
}

/*
 * The same through the tree: a box wholly on one side of the line adds
 * its count to that side, as every Seg within it lies there (the side
 * test is linear, and exact); only the leaves the line meets are scanned.
 */
static int TreeSides(int32_t, int32_t x0, int32_t y0, int32_t dx,
                     int32_t dy, int32_t way, int32_t limit, int32_t *rightp,
                     int32_t *leftp, int32_t *crossingsp)
{
    int32_t cross[LEAF];
    int32_t level[2][MAX_LEAVES], met[MAX_LEAVES];
    int32_t right = 0, left = 0, crossings = 0, nmet = 0;
    const int32_t leaves = B->tleaves;
    int32_t *cur = level[0], *nxt = level[1], ncur = 1;
    cur[0] = 1;
    /* Level by level, so that the biggest boxes settle their Segs first
       and a line whose larger side passes the limit is dropped before any
       leaf is scanned. */
    while (ncur > 0) {
        int32_t nnxt = 0;
        for (int32_t q = 0; q < ncur; q++) {
            const int32_t k = cur[q];
            const int32_t count = B->tcount[k];
            if (count == 0)
                continue;
            /* The extremes of (x - x0) * dy - (y - y0) * dx over the box. */
            const int64_t ax = (int64_t)(B->tlox[k] - x0) * dy,
                          bx = (int64_t)(B->thix[k] - x0) * dy;
            const int64_t ay = (int64_t)(B->tloy[k] - y0) * dx,
                          by = (int64_t)(B->thiy[k] - y0) * dx;
            const int64_t lo = (ax < bx ? ax : bx) - (ay > by ? ay : by);
            const int64_t hi = (ax > bx ? ax : bx) - (ay < by ? ay : by);
            if (lo > 0) {
                right += count;
                if (right > limit)
                    return 0;
            } else if (hi < 0) {
                left += count;
                if (left > limit)
                    return 0;
            } else if (k >= leaves)
                met[nmet++] = k;
            else {
                nxt[nnxt++] = 2 * k;
                nxt[nnxt++] = 2 * k + 1;
            }
        }
        std::swap(cur, nxt);
        ncur = nnxt;
    }
    for (int32_t q = 0; q < nmet; q++) {
        const int32_t k = met[q];
        const int32_t j0 = (k - leaves) * LEAF;
        int32_t r, l;
        if (ClassifyBlock(B->tsx + j0, B->tsy + j0, B->tex + j0, B->tey + j0,
                          B->tdir + j0, B->tcount[k], x0, y0, dx, dy, way, &r,
                          &l, cross))
            for (int32_t j = 0; j < B->tcount[k]; j++)
                if (cross[j])
                    B->crossing[crossings++] = B->tseg[j0 + j];
        right += r;
        left += l;
        if ((right > left ? right : left) > limit)
            return 0;
    }
    *rightp = right;
    *leftp = left;
    *crossingsp = crossings;
    return 1;
}

/*
 * Puts the n Segs of the scratch arrays into a tree of boxes for
 * TreeSides: in the order of their midpoints along a Z curve, LEAF to a
 * leaf, each node's box holding its two children's.  Node k has the
 * children 2k and 2k + 1; the leaves start at B->tleaves.  Short lists
 * get none (B->tleaves 0).
 */
/* The 16 bits of v, moved to the even bits of the result. */
static inline uint32_t Spread(uint32_t v)
{
    v = (v | v << 8) & 0x00FF00FFu;
    v = (v | v << 4) & 0x0F0F0F0Fu;
    v = (v | v << 2) & 0x33333333u;
    return (v | v << 1) & 0x55555555u;
}

static void BuildTree(int32_t n)
{
    B->tleaves = 0;
    if (n < TREE_MIN)
        return;
    int32_t minx = 0x7FFFFFFF, miny = 0x7FFFFFFF;
    for (int32_t j = 0; j < n; j++) {
        const int32_t mx = B->sx[j] + B->ex[j], my = B->sy[j] + B->ey[j];
        minx = mx < minx ? mx : minx;
        miny = my < miny ? my : miny;
    }
    /* Sums of two coordinates of a level under 32768 units across span
       under 65536: halved, 15 bits each. */
    uint32_t *key = (uint32_t *)B->crossing;
    for (int32_t j = 0; j < n; j++) {
        const uint32_t mx = (uint32_t)(B->sx[j] + B->ex[j] - minx) >> 1 & 0x7FFF;
        const uint32_t my = (uint32_t)(B->sy[j] + B->ey[j] - miny) >> 1 & 0x7FFF;
        key[j] = Spread(mx) << 1 | Spread(my);
        B->tseg[j] = j;
    }
    /* A radix sort of the numbers by their keys, stable: equal keys keep
       list order. */
    int32_t *from = B->tseg, *to = B->tsx;
    for (int shift = 0; shift < 32; shift += 8) {
        int32_t count[257] = {0};
        for (int32_t t = 0; t < n; t++)
            count[(key[from[t]] >> shift & 0xFF) + 1]++;
        for (int k = 0; k < 256; k++)
            count[k + 1] += count[k];
        for (int32_t t = 0; t < n; t++)
            to[count[key[from[t]] >> shift & 0xFF]++] = from[t];
        std::swap(from, to);
    }
    const int32_t nleaves = (n + LEAF - 1) / LEAF;
    int32_t leaves = 1;
    while (leaves < nleaves)
        leaves <<= 1;
    for (int32_t t = 0; t < n; t++) {
        const int32_t j = B->tseg[t];
        B->tsx[t] = B->sx[j];
        B->tsy[t] = B->sy[j];
        B->tex[t] = B->ex[j];
        B->tey[t] = B->ey[j];
        B->tdir[t] = B->dir[j];
    }
    for (int32_t f = 0; f < leaves; f++) {
        const int32_t k = leaves + f, j0 = f * LEAF;
        const int32_t j1 = j0 + LEAF < n ? j0 + LEAF : n;
        int32_t lox = 0x7FFF, hix = -0x8000, loy = 0x7FFF, hiy = -0x8000;
        for (int32_t t = j0; t < j1; t++) {
            lox = std::min({lox, B->tsx[t], B->tex[t]});
            hix = std::max({hix, B->tsx[t], B->tex[t]});
            loy = std::min({loy, B->tsy[t], B->tey[t]});
            hiy = std::max({hiy, B->tsy[t], B->tey[t]});
        }
        B->tlox[k] = lox;
        B->thix[k] = hix;
        B->tloy[k] = loy;
        B->thiy[k] = hiy;
        B->tcount[k] = j1 > j0 ? j1 - j0 : 0;
    }
    for (int32_t k = leaves - 1; k >= 1; k--) {
        B->tlox[k] = std::min(B->tlox[2 * k], B->tlox[2 * k + 1]);
        B->thix[k] = std::max(B->thix[2 * k], B->thix[2 * k + 1]);
        B->tloy[k] = std::min(B->tloy[2 * k], B->tloy[2 * k + 1]);
        B->thiy[k] = std::max(B->thiy[2 * k], B->thiy[2 * k + 1]);
        B->tcount[k] = B->tcount[2 * k] + B->tcount[2 * k + 1];
    }
    B->tleaves = leaves;
}

/*
 * Scans all n Segs against the line of candidate i and sets the cost of
 * i and of every other candidate on its line (Lost for those that cannot
 * win against best_cost, or have no Seg on one side).
 */
static void CostLine(int32_t n, int32_t i, int32_t best_cost)
{
    const int32_t *sx = B->sx, *sy = B->sy, *ex = B->ex, *ey = B->ey;
    const int32_t x0 = sx[i], y0 = sy[i];
    const int32_t dx = (int16_t)(ex[i] - x0), dy = (int16_t)(ey[i] - y0);
    const int32_t way = (dx > 0) | (dy > 0) << 1;
    const int32_t diag = (dx != 0 && dy != 0) ? 1 : 0;
    /* First the sides, which are cheap, and the crossing Segs noted. */
    int32_t right = 0, left = 0, crossings = 0;
    if (!(B->tleaves ? TreeSides : ListSides)(n, x0, y0, dx, dy, way,
                                              best_cost - 8 * diag, &right,
                                              &left, &crossings)) {
        for (int32_t m = i; m >= 0; m = B->next[m])
            B->cost[m] = Lost;
        B->bothsides = 1;
        return;
    }
    /* Then the crossing points, each of which costs every candidate whose
       ends do not refuse it 9 more; each member's count is kept in its
       cost meanwhile.  common counts those that cost all of them. */
    const int32_t most = right > left ? right : left;
    int32_t members = 0;
    for (int32_t m = i; m >= 0; m = B->next[m], members++)
        B->cost[m] = 0;
    int32_t common = 0;
    for (int32_t k = 0; k < crossings; k++) {
        const int32_t j = B->crossing[k];
        int16_t x, y;
        if (!CrossingPoint(&x, &y, (int16_t)x0, (int16_t)y0, (int16_t)ex[i],
                           (int16_t)ey[i], (int16_t)sx[j], (int16_t)sy[j],
                           (int16_t)ex[j], (int16_t)ey[j])
            || Near(sx[j], sy[j], x, y) || Near(ex[j], ey[j], x, y))
            continue;
        int32_t taken = 0;
        for (int32_t m = i; m >= 0; m = B->next[m])
            if (!Near(sx[m], sy[m], x, y) && !Near(ex[m], ey[m], x, y)) {
                B->cost[m]++;
                taken++;
            }
        if (taken == members
            && most + 9 * ++common + 8 * diag > best_cost) {
            for (int32_t m = i; m >= 0; m = B->next[m])
                B->cost[m] = Lost;
            B->bothsides = 1;
            return;
        }
    }
    for (int32_t m = i; m >= 0; m = B->next[m]) {
        const int32_t acc = B->cost[m];
        if (right + acc > 0 && left + acc > 0) {
            B->cost[m] = most + acc + 8 * (diag + acc);
            B->bothsides = 1;
        } else
            B->cost[m] = Lost;
    }
}

/* Takes the costs of candidate i's line into the best (cost, then list
   position): the order in which lines are costed does not matter. */
static void TakeBest(int32_t i, int32_t *best, int32_t *best_cost)
{
    for (int32_t m = i; m >= 0; m = B->next[m])
        if (B->cost[m] < *best_cost
            || (B->cost[m] == *best_cost && *best >= 0 && m < *best)) {
            *best = m;
            *best_cost = B->cost[m];
        }
}

/*
 * Sorts n coordinates, with spare room for n more: two passes of a radix
 * sort on the offsets from the smallest, which fit 16 bits in a level the
 * builder takes.
 */
static void SortCoordinates(int32_t *a, int32_t n, int32_t *spare)
{
    if (n < 64) {
        std::sort(a, a + n);
        return;
    }
    int32_t lo = a[0], hi = a[0];
    for (int32_t j = 1; j < n; j++) {
        lo = a[j] < lo ? a[j] : lo;
        hi = a[j] > hi ? a[j] : hi;
    }
    if (hi - lo > 0xFFFF) {
        std::sort(a, a + n);
        return;
    }
    int32_t *from = a, *to = spare;
    for (int shift = 0; shift < 16; shift += 8) {
        int32_t count[257] = {0};
        for (int32_t j = 0; j < n; j++)
            count[((from[j] - lo) >> shift & 0xFF) + 1]++;
        for (int k = 0; k < 256; k++)
            count[k + 1] += count[k];
        for (int32_t j = 0; j < n; j++)
            to[count[(from[j] - lo) >> shift & 0xFF]++] = from[j];
        std::swap(from, to);
    }
}

/* The number of values of the sorted array below v, and not above v:
   binary searches without branches, whose steps the processor cannot
   guess. */
static int32_t CountBelow(const int32_t *sorted, int32_t n, int32_t v)
{
    if (n <= 0)
        return 0;
    const int32_t *base = sorted;
    while (n > 1) {
        const int32_t half = n / 2;
        base = base[half] < v ? base + half : base;
        n -= half;
    }
    return (int32_t)(base - sorted) + (*base < v);
}

static int32_t CountNotAbove(const int32_t *sorted, int32_t n, int32_t v)
{
    if (n <= 0)
        return 0;
    const int32_t *base = sorted;
    while (n > 1) {
        const int32_t half = n / 2;
        base = base[half] <= v ? base + half : base;
        n -= half;
    }
    return (int32_t)(base - sorted) + (*base <= v);
}

/*
 * The search over the n Segs in the scratch arrays: the winner's index,
 * or -1.  Horizontal and vertical lines come first, cheapest bound first:
 * the Segs wholly on one side of such a line are counted from the sorted
 * extents of all Segs without a scan, and a line whose larger count
 * already exceeds the best cost is not scanned at all.  The rest (diagonal
 * lines, Segs without length) follow in list order.
 */
static int32_t SearchPartition(int32_t n)
{
    B->bothsides = 0;
    if (B->active)
        GroupByNumber(n);
    else
        GroupByKey(n);
    BuildTree(n);
    /* Through the tree, a list of a few hundred Segs is costed faster
       than its extents are sorted; its axis lines come in list order. */
    const int bounds = n >= BOUNDS_MIN;
    if (bounds) {
        for (int32_t j = 0; j < n; j++) {
            B->lox[j] = B->sx[j] < B->ex[j] ? B->sx[j] : B->ex[j];
            B->hix[j] = B->sx[j] < B->ex[j] ? B->ex[j] : B->sx[j];
            B->loy[j] = B->sy[j] < B->ey[j] ? B->sy[j] : B->ey[j];
            B->hiy[j] = B->sy[j] < B->ey[j] ? B->ey[j] : B->sy[j];
        }
        int32_t *spare = (int32_t *)B->order;
        for (int32_t *a : {B->lox, B->hix, B->loy, B->hiy})
            SortCoordinates(a, n, spare);
    }
    int32_t axis = 0;
    for (int32_t i = 0; i < n; i++) {
        if (B->first[i] != i)
            continue;
        int32_t beyond = 0, before = 0;
        if (B->sx[i] == B->ex[i]) {
            if (bounds) {
                beyond = n - CountNotAbove(B->lox, n, B->sx[i]);
                before = CountBelow(B->hix, n, B->sx[i]);
            }
        } else if (B->sy[i] == B->ey[i]) {
            if (bounds) {
                beyond = n - CountNotAbove(B->loy, n, B->sy[i]);
                before = CountBelow(B->hiy, n, B->sy[i]);
            }
        } else
            continue;
        B->order[axis++] = (int64_t)(beyond > before ? beyond : before) << 32 | i;
    }
    if (bounds)
        std::sort(B->order, B->order + axis);

    int32_t best = -1;
    int32_t best_cost = 0x7FFF;
    for (int32_t k = 0; k < axis; k++) {
        if ((int32_t)(B->order[k] >> 32) > best_cost) {
            B->bothsides = 1;
            break;
        }
        int32_t i = (int32_t)(B->order[k] & 0x7FFFFFFF);
        CostLine(n, i, best_cost);
        TakeBest(i, &best, &best_cost);
    }
    for (int32_t i = 0; i < n; i++) {
        if (B->first[i] == i ? (B->sx[i] == B->ex[i] || B->sy[i] == B->ey[i])
                            : B->first[i] >= 0)
            continue;
        CostLine(n, i, best_cost);
        TakeBest(i, &best, &best_cost);
    }
    return best;
}

/* Copies the list into the scratch arrays; returns its length. */
static int32_t LoadScratch(Seg *list)
{
    const Vertex *v = Verts();
    int32_t n = 0;
    for (Seg *s = list; s; s = s->next, n++) {
        B->seg[n] = s;
        B->lid[n] = s->line;
        B->sx[n] = v[s->start_vertex].x;
        B->sy[n] = v[s->start_vertex].y;
        B->ex[n] = v[s->end_vertex].x;
        B->ey[n] = v[s->end_vertex].y;
        int16_t dx = (int16_t)(B->ex[n] - B->sx[n]), dy = (int16_t)(B->ey[n] - B->sy[n]);
        B->dir[n] = (dx > 0) | (dy > 0) << 1;
    }
    return n;
}

static void FreeScratch(void)
{
    FreeFarMemory(B->seg);
    FreeFarMemory(B->kc);
    B->seg = nullptr;
    B->sx = B->sy = B->ex = B->ey = B->dir = nullptr;
    B->first = B->next = B->cost = B->ka = B->kb = B->slot = nullptr;
    B->lox = B->hix = B->loy = B->hiy = B->crossing = B->lid = nullptr;
    B->tsx = B->tsy = B->tex = B->tey = B->tdir = B->tseg = nullptr;
    B->tlox = B->thix = B->tloy = B->thiy = B->tcount = nullptr;
    B->tleaves = 0;
    B->kc = B->order = nullptr;
}

/* Gives the scratch arrays room for count Segs; 0 when memory ran out. */
static int AllocScratch(int32_t count)
{
    FreeScratch();
    B->capsegs = count;
    uint32_t slots = 1;
    while (slots < 2 * (uint32_t)count)
        slots <<= 1;
    /* Two 64-bit arrays of count, twenty-two 32-bit, the tree's five, the
       hash table. */
    const uint32_t tree = (uint32_t)count / 4 + 8;
    uint64_t bytes = (uint64_t)count * (2 * 8 + 22 * 4)
                     + (uint64_t)tree * 5 * 4 + (uint64_t)slots * 4;
    B->seg = (Seg **)TryGetFarMemory((uint32_t)(count * sizeof(Seg *)));
    B->sx = bytes < 0xFFFFFFFFULL ? (int32_t *)TryGetFarMemory((uint32_t)bytes)
                                 : nullptr;
    if (B->seg == nullptr || B->sx == nullptr) {
        /* Neither block is known to FreeScratch yet. */
        FreeFarMemory(B->sx);
        B->sx = nullptr;
        FreeScratch();
        return 0;
    }
    B->kc = (int64_t *)B->sx;     /* the 64-bit arrays first, for alignment */
    B->order = B->kc + count;
    B->sx = (int32_t *)(B->order + count);
    B->sy = B->sx + count;
    B->ex = B->sy + count;
    B->ey = B->ex + count;
    B->dir = B->ey + count;
    B->first = B->dir + count;
    B->next = B->first + count;
    B->cost = B->next + count;
    B->ka = B->cost + count;
    B->kb = B->ka + count;
    B->lox = B->kb + count;
    B->hix = B->lox + count;
    B->loy = B->hix + count;
    B->hiy = B->loy + count;
    B->crossing = B->hiy + count;
    B->tsx = B->crossing + count;
    B->tsy = B->tsx + count;
    B->tex = B->tsy + count;
    B->tey = B->tex + count;
    B->tdir = B->tey + count;
    B->tseg = B->tdir + count;
    B->tlox = B->tseg + count;
    B->thix = B->tlox + tree;
    B->tloy = B->thix + tree;
    B->thiy = B->tloy + tree;
    B->tcount = B->thiy + tree;
    B->lid = B->tcount + tree;
    B->slot = B->lid + count;
    return 1;
}

Seg *FindNodeLine(Seg *list)
{
    Enter();
    if (B->active) {
        int32_t best = SearchPartition(LoadScratch(list));
        return best < 0 ? nullptr : B->seg[best];
    }
    int32_t count = 0;
    for (Seg *s = list; s; s = s->next)
        count++;
    Seg *found = nullptr;
    if (AllocScratch(count)) {
        ObjectsNeeded(KIND_VERTEX, 0);
        int32_t best = SearchPartition(LoadScratch(list));
        found = best < 0 ? nullptr : B->seg[best];
    }
    FreeScratch();
    return found;
}

/* ------------------------------------------------------------------ */
/* Lists, leaves and the leaf test                                     */
/* ------------------------------------------------------------------ */

static void WidenBox(NodeBox *box, Vertex p)
{
    if (p.x < box->min_x)
        box->min_x = p.x;
    if (p.x > box->max_x)
        box->max_x = p.x;
    if (p.y < box->min_y)
        box->min_y = p.y;
    if (p.y > box->max_y)
        box->max_y = p.y;
}

/* The box of one side of the parent takes in both boxes of its child
   Node: a split below may round a Vertex out of what the parent saw. */
static void WidenByChild(NodeBox *box, const Node *child)
{
    for (const NodeBox *b : {&child->right_box, &child->left_box}) {
        WidenBox(box, Vertex{b->min_x, b->min_y});
        WidenBox(box, Vertex{b->max_x, b->max_y});
    }
}

static inline void Link(Seg *seg, Seg **head, Seg **tail)
{
    if (*tail)
        (*tail)->next = seg;
    else
        *head = seg;
    *tail = seg;
    seg->next = nullptr;
}

void StoreInSegList(Seg *seg, Seg **head, Seg **tail, Node *node, int side,
                    int boxflag)
{
    Enter();
    Link(seg, head, tail);
    if (!boxflag)
        return;
    NodeBox *box = side == 1 ? &node->right_box : &node->left_box;
    const Vertex *v = Verts();
    WidenBox(box, v[seg->start_vertex]);
    WidenBox(box, v[seg->end_vertex]);
}

/* StoreInSegList for the step, which has the ends at hand. */
static inline void Append(Seg *seg, Seg **head, Seg **tail, NodeBox *box,
                          Vertex s, Vertex e)
{
    Link(seg, head, tail);
    WidenBox(box, s);
    WidenBox(box, e);
}

/* The Sector on the side of the LineDef that the Seg runs along. */
static int16_t SegSector(const Seg *s)
{
    if (B->active)
        return B->sidesector[2 * s->linedef + (s->flip == 1 ? 1 : 0)];
    const LineDef &ld = LineDefs[s->linedef];
    int16_t sd = RefSideDef(s->flip == 1 ? ld.second_sidedef
                                         : ld.first_sidedef);
    return sd < 0 ? (int16_t)-1 : SideDefs[sd].sector;
}

int NeedFurtherDivision(Seg *list)
{
    Enter();
    if (!B->active)
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    int result = 0;
    int16_t sector = SegSector(list);
    for (Seg *s = list->next; s && !result; s = s->next)
        if (SegSector(s) != sector)
            result = 1;
    for (Seg *p = list; p && !result; p = p->next)
        for (Seg *q = list; q; q = q->next)
            if (q->start_vertex == p->end_vertex
                && ((uint16_t)(p->angle - q->angle) > 0x7FFF
                    || q->end_vertex == p->start_vertex)) {
                result = 1;
                break;
            }
    if (!B->active)
        ObjectsNeeded(KIND_VERTEX, 0);
    return result;
}

int16_t CreateSSector(Seg *list)
{
    Enter();
    /* A build's leaves go to its own chains, else to the globals. */
    bool own = B->active;
    Seg *&segs = own ? B->segs : Segs, *&lastseg = own ? B->lastseg : LastSeg;
    SSector *&ssectors = own ? B->ssectors : SSectors;
    SSector *&lastssector = own ? B->lastssector : LastSSector;
    int16_t &nsegs = own ? B->nsegs : NumSegs;
    int16_t &nssectors = own ? B->nssectors : NumSSectors;
    SSector *ss = (SSector *)TryGetMemory(sizeof(SSector));
    if (ss == nullptr)
        return -1;
    nssectors++;
    ss->next = nullptr;
    ss->first_seg = nsegs;
    if (lastssector)
        lastssector->next = ss;
    else
        ssectors = ss;
    lastssector = ss;
    if (lastseg)
        lastseg->next = list;
    else
        segs = list;
    for (Seg *s = list; s; s = s->next) {
        nsegs++;
        lastseg = s;
    }
    ss->num_segs = (int16_t)(nsegs - ss->first_seg);
    ShowProgress(KIND_SSECTOR);
    return (int16_t)(nssectors - 1);
}

/* ------------------------------------------------------------------ */
/* Partition step                                                      */
/* ------------------------------------------------------------------ */

/*
 * Cuts cur at (x, y): the new Vertex, rounded down to multiples of 8 as
 * every new Vertex is, ends cur, and a new Seg from it to cur's old end
 * goes to the other list, widening that side's box.  Its dist is measured
 * to the exact crossing point.  0 when a count would pass the file's limit or memory ran out.
 */
static int SplitSeg(Seg *cur, int16_t x, int16_t y, Seg **head, Seg **tail,
                    Node *node, int side)
{
    if (B->numverts >= MaxCount) {
        Fail(cur->linedef, "too many Vertices (more than %d)", (int)MaxCount);
        return 0;
    }
    if (B->numsegs >= MaxCount) {
        Fail(cur->linedef, "too many Segs (more than %d)", (int)MaxCount);
        return 0;
    }
    /* Room grows by doubling; the scratch arrays are dead during a step. */
    if (B->numverts == B->capverts) {
        int32_t cap = B->capverts * 2 < MaxCount ? B->capverts * 2 : MaxCount;
        Vertex *block = (Vertex *)TryGetFarMemory((uint32_t)(cap * sizeof(Vertex)));
        if (block == nullptr) {
            FailMemory();
            return 0;
        }
        memcpy(block, B->verts, (size_t)B->numverts * sizeof(Vertex));
        FreeFarMemory(B->verts);
        B->verts = block;
        B->capverts = cap;
    }
    if (B->numsegs == B->capsegs
        && !AllocScratch(B->capsegs * 2 < MaxCount ? B->capsegs * 2 : MaxCount)) {
        FailMemory();
        return 0;
    }
    Seg *piece = (Seg *)TryGetFarMemory(sizeof(Seg));
    if (piece == nullptr) {
        FailMemory();
        return 0;
    }
    B->numsegs++;
    int16_t v = (int16_t)B->numverts++;
    B->verts[v].x = (int16_t)(x & ~7);
    B->verts[v].y = (int16_t)(y & ~7);
    const Vertex start = B->verts[cur->start_vertex];
    const Vertex end = B->verts[cur->end_vertex];
    /* Both parts stay on cur's line only when the rounding kept the
       Vertex on it. */
    if ((int64_t)(B->verts[v].x - start.x) * (end.y - start.y)
            == (int64_t)(B->verts[v].y - start.y) * (end.x - start.x))
        piece->line = cur->line;
    else {
        piece->line = NewLine();
        cur->line = NewLine();
    }
    piece->start_vertex = v;
    piece->end_vertex = cur->end_vertex;
    piece->angle = cur->angle;
    piece->linedef = cur->linedef;
    piece->flip = cur->flip;
    piece->dist = (int16_t)(cur->dist + ComputeDist((int16_t)(x - start.x),
                                                    (int16_t)(y - start.y)));
    /* The piece widens its side's box like any Seg stored there: the game
       skips a subtree whose box is out of view, so a box must hold every
       Seg below it. */
    StoreInSegList(piece, head, tail, node, side, 1);
    /* The Vertex is rounded down, so it may lie outside what cur's side
       took in from cur whole. */
    cur->end_vertex = v;
    WidenBox(side == 1 ? &node->left_box : &node->right_box, B->verts[v]);
    ShowProgress(KIND_VERTEX);
    return 1;
}

/*
 * The LineDef to name when a list cannot be split: one whose Seg has no
 * length (it makes every list holding it need division), else the first.
 */
static int16_t CulpritLineDef(const Seg *list)
{
    for (const Seg *s = list; s; s = s->next)
        if (B->verts[s->start_vertex].x == B->verts[s->end_vertex].x
            && B->verts[s->start_vertex].y == B->verts[s->end_vertex].y)
            return s->linedef;
    return list ? list->linedef : (int16_t)-1;
}

/* Makes the list a leaf; the child word, or -1 after a failure. */
static int32_t MakeLeaf(Seg *list)
{
    if (B->nssectors >= MaxCount) {
        Fail(list->linedef, "too many SSectors (more than %d)",
             (int)MaxCount);
        return -1;
    }
    int16_t n = CreateSSector(list);
    if (n < 0) {
        FailMemory();
        return -1;
    }
    return (uint16_t)(n | SSECTOR_BIT);
}

static Node *DivideSegList(Seg *list, int unsplittable, int32_t depth);

/*
 * Makes one side of the node (1 right, 2 left) from its list, which it
 * takes over: a Node below, its box widening the node's, or a leaf.
 * 0 after a failure, the list freed.
 */
static int BuildChild(Node *node, int side, Seg *list, int unsplittable,
                      int32_t depth)
{
    Node **child_node = side == 1 ? &node->right_node : &node->left_node;
    int16_t *child = side == 1 ? &node->right_child : &node->left_child;
    NodeBox *box = side == 1 ? &node->right_box : &node->left_box;
    if (NeedFurtherDivision(list)) {
        *child_node = DivideSegList(list, unsplittable, depth + 1);
        *child = 0;
        if (*child_node == nullptr)
            return 0;
        WidenByChild(box, *child_node);
        return 1;
    }
    int32_t leaf = MakeLeaf(list);
    if (leaf < 0) {
        FreeSegList(list);
        return 0;
    }
    *child = (int16_t)leaf;
    return 1;
}

/*
 * Forking.  The left side of a big list is built on a thread to spare, in
 * a record of its own that starts from the parent's state: its Vertices
 * (copied), its counts, the Sectors of the sides (shared, read only).  When
 * the right side is done, the left's split Vertices, Segs, SSectors and
 * suspicious LineDefs are joined in as the single thread would have made
 * them after the right's: numbered on from the right's, in the same
 * order.  Any failure, or counts past the limits once joined, stops the
 * build; the caller then builds again on one thread, which stops where and
 * why the single thread does.
 *
 * A side offered while no thread is to spare waits on the build's stack of
 * offers: a thread freed meanwhile (another level done) takes the oldest,
 * the biggest, at the next step of the build, and one still waiting when
 * the right side is done is built in place.  The state it starts from is
 * the one at the offer: the Vertices then are never changed later, only
 * added to, and the counts are kept with it.
 */
struct ForkedSide {
    NodeBuild   sub;
    Seg        *list;
    int         unsplittable;
    int32_t     depth;
    int32_t     baseverts;      /* the parent's Vertices at the offer */
    int32_t     basesegs, basenodes;
    int         launched;       /* being built apart */
    Node       *root;
    std::thread thread;
};

/* Lists shorter than this are built in place: a thread costs more. */
static const int32_t DefaultForkMinSegs = 1500;
static const int32_t ForkMaxDepth = 8;
static std::atomic<int32_t> ForkMinSegs(DefaultForkMinSegs);
static std::atomic<int> ForkJoinsFail(0);
static std::atomic<int> ForkOnlyLater(0);

void SetForkThreshold(int32_t segs)
{
    ForkMinSegs = segs > 0 ? segs : DefaultForkMinSegs;
}

void SetForkJoinsFail(int fail)
{
    ForkJoinsFail = fail;
}

void SetForkOnlyLater(int later)
{
    ForkOnlyLater = later;
}

/* Takes a thread to spare from the count; 0 when there is none. */
static int TakeSpare(int *spare)
{
    int left = __atomic_load_n(spare, __ATOMIC_RELAXED);
    do {
        if (left <= 0)
            return 0;
    } while (!__atomic_compare_exchange_n(spare, &left, left - 1, false,
                                          __ATOMIC_ACQ_REL, __ATOMIC_RELAXED));
    return 1;
}

static void GiveSpare(int *spare)
{
    __atomic_fetch_add(spare, 1, __ATOMIC_ACQ_REL);
}

/* The thread is given back as soon as the side is built, not when it is
   joined: a freed thread may take another offer meanwhile. */
static void RunFork(ForkedSide *f)
{
    B = &f->sub;
    f->root = DivideSegList(f->list, f->unsplittable, f->depth + 1);
    B = nullptr;
    GiveSpare(f->sub.spare);
}

/* Starts building the offered side on the thread taken for it; 0 (the
   thread given back) when memory ran out for its record. */
static int LaunchFork(ForkedSide *f)
{
    NodeBuild &sub = f->sub;
    memset(&sub, 0, sizeof sub);
    sub.linedefs = B->linedefs;
    sub.sidedefs = B->sidedefs;
    sub.vertexes = B->vertexes;
    sub.numlinedefs = B->numlinedefs;
    sub.numsidedefs = B->numsidedefs;
    sub.numvertexes = B->numvertexes;
    sub.spare = B->spare;
    sub.verts = (Vertex *)TryGetFarMemory((uint32_t)(B->capverts * sizeof(Vertex)));
    if (sub.verts != nullptr)
        memcpy(sub.verts, B->verts, (size_t)f->baseverts * sizeof(Vertex));
    sub.numverts = f->baseverts;
    sub.capverts = B->capverts;
    sub.levelverts = B->levelverts;
    sub.sidesector = B->sidesector;
    sub.shared_sides = 1;
    sub.suspect = (uint8_t *)TryGetFarMemory((uint32_t)(B->numlinedefs + 1));
    if (sub.suspect != nullptr)
        memcpy(sub.suspect, B->suspect, (size_t)B->numlinedefs + 1);
    sub.lines = B->lines;
    sub.linecap = B->linecap;
    sub.linemark = (uint64_t *)TryGetFarMemory(
        (uint32_t)((size_t)sub.linecap * sizeof(uint64_t)));
    if (sub.linemark != nullptr)
        memset(sub.linemark, 0, (size_t)sub.linecap * sizeof(uint64_t));
    sub.numsegs = f->basesegs;
    sub.numnodes = f->basenodes;
    sub.active = 1;
    f->root = nullptr;
    NodeBuild *outer = B;
    B = &sub;
    int ok = sub.verts != nullptr && sub.suspect != nullptr
             && sub.linemark != nullptr && AllocScratch(outer->capsegs);
    B = outer;
    if (!ok) {
        FreeFarMemory(sub.linemark);
        FreeFarMemory(sub.suspect);
        FreeFarMemory(sub.verts);
        memset(&sub, 0, sizeof sub);
        GiveSpare(B->spare);
        return 0;
    }
    f->launched = 1;
    try {
        f->thread = std::thread(RunFork, f);
    } catch (...) {
        /* No thread: the side is built here after all. */
        RunFork(f);
        B = outer;
    }
    outer->forked = 1;
    return 1;
}

/* Takes the offer off the build's stack of those waiting. */
static void Unoffer(ForkedSide *f)
{
    for (int32_t k = 0; k < B->noffers; k++)
        if (B->offers[k] == f) {
            for (int32_t m = k + 1; m < B->noffers; m++)
                B->offers[m - 1] = B->offers[m];
            B->noffers--;
            return;
        }
}

/* Gives the oldest waiting offer a thread, when one is to spare. */
static void LaunchWaiting(void)
{
    if (B->noffers == 0 || !TakeSpare(B->spare))
        return;
    ForkedSide *f = B->offers[0];
    if (LaunchFork(f))
        Unoffer(f);
}

/* Offers the left side of a big list to another thread: started at once
   when one is to spare, else left waiting.  NULL when not worth it. */
static ForkedSide *OfferFork(Seg *list, int unsplittable, int32_t depth)
{
    if (B->spare == nullptr || depth > ForkMaxDepth
        || B->noffers == (int32_t)(sizeof B->offers / sizeof B->offers[0]))
        return nullptr;
    int32_t n = 0, least = ForkMinSegs;
    for (Seg *s = list; s && n < least; s = s->next)
        n++;
    if (n < least || !NeedFurtherDivision(list))
        return nullptr;
    ForkedSide *f = new (std::nothrow) ForkedSide();
    if (f == nullptr)
        return nullptr;
    f->list = list;
    f->unsplittable = unsplittable;
    f->depth = depth;
    f->baseverts = B->numverts;
    f->basesegs = B->numsegs;
    f->basenodes = B->numnodes;
    if (!ForkOnlyLater && TakeSpare(B->spare) && LaunchFork(f))
        return f;
    B->offers[B->noffers++] = f;
    return f;
}

/* Renumbers the leaf words of the tree by offset. */
static int ShiftLeaves(Node *node, int32_t offset)
{
    if (node == nullptr)
        return 1;
    for (int side = 0; side < 2; side++) {
        Node *child = side ? node->left_node : node->right_node;
        int16_t *word = side ? &node->left_child : &node->right_child;
        if (child != nullptr) {
            if (!ShiftLeaves(child, offset))
                return 0;
            continue;
        }
        int32_t n = ((uint16_t)*word & 0x7FFF) + offset;
        if (n > MaxCount)
            return 0;
        *word = (int16_t)(uint16_t)(n | SSECTOR_BIT);
    }
    return 1;
}

/* Waits for the left side and joins it into the build as its left child;
   0 after a failure on either side (everything of the fork freed). */
static int JoinFork(ForkedSide *f, Node *node)
{
    if (f->thread.joinable())
        f->thread.join();
    NodeBuild &sub = f->sub;
    int ok = f->root != nullptr && B->failure.reason[0] == '\0'
             && !ForkJoinsFail;
    int32_t added = sub.numverts - f->baseverts;
    int32_t right = B->numverts - f->baseverts;
    if (ok && B->numverts + added > MaxCount)
        ok = 0;
    if (ok && B->numverts + added > B->capverts) {
        int32_t cap = B->numverts + added;
        Vertex *block = (Vertex *)TryGetFarMemory((uint32_t)(cap * sizeof(Vertex)));
        if (block == nullptr)
            ok = 0;
        else {
            memcpy(block, B->verts, (size_t)B->numverts * sizeof(Vertex));
            FreeFarMemory(B->verts);
            B->verts = block;
            B->capverts = cap;
        }
    }
    if (ok && !ShiftLeaves(f->root, B->nssectors))
        ok = 0;
    if (ok && (B->numsegs + (sub.numsegs - f->basesegs) > MaxCount
               || B->numnodes + (sub.numnodes - f->basenodes) > MaxCount
               || B->nssectors + sub.nssectors > MaxCount
               || B->nsegs + sub.nsegs > MaxCount))
        ok = 0;
    if (ok) {
        memcpy(B->verts + B->numverts, sub.verts + f->baseverts,
               (size_t)added * sizeof(Vertex));
        B->numverts += added;
        for (Seg *s = sub.segs; s; s = s->next) {
            if (s->start_vertex >= f->baseverts)
                s->start_vertex = (int16_t)(s->start_vertex + right);
            if (s->end_vertex >= f->baseverts)
                s->end_vertex = (int16_t)(s->end_vertex + right);
        }
        for (SSector *ss = sub.ssectors; ss; ss = ss->next)
            ss->first_seg = (int16_t)(ss->first_seg + B->nsegs);
        if (sub.segs != nullptr) {
            if (B->lastseg)
                B->lastseg->next = sub.segs;
            else
                B->segs = sub.segs;
            B->lastseg = sub.lastseg;
        }
        if (sub.ssectors != nullptr) {
            if (B->lastssector)
                B->lastssector->next = sub.ssectors;
            else
                B->ssectors = sub.ssectors;
            B->lastssector = sub.lastssector;
        }
        B->nsegs = (int16_t)(B->nsegs + sub.nsegs);
        B->nssectors = (int16_t)(B->nssectors + sub.nssectors);
        B->numsegs += sub.numsegs - f->basesegs;
        B->numnodes += sub.numnodes - f->basenodes;
        /* The left's doubts in the order it found them, after the right's. */
        std::vector<int16_t> found;
        for (SelectionListRec *r = sub.suspects; r; r = r->next)
            found.push_back(r->objnum);
        for (size_t k = found.size(); k-- > 0;)
            if (!B->suspect[found[k]]) {
                B->suspect[found[k]] = 1;
                SelectObject(&B->suspects, found[k]);
            }
        node->left_node = f->root;
        node->left_child = 0;
        sub.segs = sub.lastseg = nullptr;
        sub.ssectors = sub.lastssector = nullptr;
        f->root = nullptr;
    } else if (B->failure.reason[0] == '\0') {
        snprintf(B->failure.reason, sizeof B->failure.reason, "%s",
                 sub.failure.reason[0] ? sub.failure.reason
                                       : "the nodes pass the file's limits");
        B->failure.linedef = sub.failure.linedef;
    }
    FreeNodeTree(f->root);
    FreeSegList(sub.segs);
    FreeSSectorList(sub.ssectors);
    ForgetSelection(&sub.suspects);
    NodeBuild *outer = B;
    B = &sub;
    FreeScratch();
    B = outer;
    FreeFarMemory(sub.linemark);
    FreeFarMemory(sub.suspect);
    FreeFarMemory(sub.verts);
    delete f;
    return ok;
}

/*
 * One partition step and the recursion below it.  The list is taken over:
 * on failure (NULL, NodesFailure filled) every Seg not yet in the Segs
 * chain and every Node made here is freed.  unsplittable says that no
 * Seg of the list has others on both sides of its line: then neither has
 * any part of the list, as each candidate meets a subset of the same Segs,
 * so the search is not run again for what the warning path leaves.
 */
static Node *DivideSegList(Seg *list, int unsplittable, int32_t depth)
{
    Node *node = nullptr;
    Seg *rhead = nullptr, *rtail = nullptr, *lhead = nullptr, *ltail = nullptr;
    /* The one way out after a failure: the Segs not yet placed, both
       sides' lists and the node with what hangs below it go. */
    auto failed = [&]() -> Node * {
        FreeSegList(list);
        FreeSegList(rhead);
        FreeSegList(lhead);
        FreeNodeTree(node);
        return nullptr;
    };
    if (B->noffers > 0)
        LaunchWaiting();
    if (depth > MaxDepth) {
        Fail(list->linedef, "the tree would be more than %d Nodes deep",
             (int)MaxDepth);
        return failed();
    }
    if (++B->numnodes > MaxCount) {
        Fail(list->linedef, "too many Nodes (more than %d)", (int)MaxCount);
        return failed();
    }
    node = (Node *)TryGetMemory(sizeof(Node));
    if (node == nullptr) {
        FailMemory();
        return failed();
    }
    memset(node, 0, sizeof *node);
    node->right_box = node->left_box = NodeBox{0x7FFF, -0x8000, 0x7FFF,
                                               -0x8000};

    Seg *n = unsplittable ? nullptr : FindNodeLine(list);
    unsplittable = n == nullptr && (unsplittable || !B->bothsides);
    if (n == nullptr) {
        LogMessage("\tNodeline could not be found.\n"
                   "\t\tLineDefs in seglist:\n");
        n = list;
        for (Seg *cur = list, *next; cur; cur = next) {
            next = cur->next;
            LogMessage("\t\t%6d\n", cur->linedef);
            /* B->suspect mirrors the list, which a long run of such
               lists would otherwise search once per Seg. */
            if (!B->suspect[cur->linedef]) {
                B->suspect[cur->linedef] = 1;
                SelectObject(&B->suspects, cur->linedef);
            }
            if (cur == n)
                StoreInSegList(cur, &lhead, &ltail, node, 2, 1);
            else
                StoreInSegList(cur, &rhead, &rtail, node, 1, 1);
        }
        ShowProgress(-1);
        LogMessage("\n");
        list = nullptr;
    }

    const Vertex ns = B->verts[n->start_vertex], ne = B->verts[n->end_vertex];
    node->x = ns.x;
    node->y = ns.y;
    node->dx = (int16_t)(ne.x - ns.x);
    node->dy = (int16_t)(ne.y - ns.y);
    const int32_t dx = node->dx, dy = node->dy;

    while (list != nullptr) {
        Seg *cur = list;
        list = cur->next;
        const Vertex cs = B->verts[cur->start_vertex];
        const Vertex ce = B->verts[cur->end_vertex];
        /* Offsets wrap at 16 bits here. */
        const int32_t a = (int16_t)(cs.x - ns.x) * dy;
        const int32_t b = (int16_t)(cs.y - ns.y) * dx;
        const int32_t c = (int16_t)(ce.x - ns.x) * dy;
        const int32_t d = (int16_t)(ce.y - ns.y) * dx;
        int goes_right;
        if (a > b || (a == b && c > d))
            goes_right = 1;
        else if (a == b && c == d) {
            int32_t sdx = (int16_t)(ce.x - cs.x), sdy = (int16_t)(ce.y - cs.y);
            goes_right = (sdx > 0) == (dx > 0) && (sdy > 0) == (dy > 0);
        } else
            goes_right = 0;
        int16_t x, y;
        int ok = 1;
        if (goes_right) {
            Append(cur, &rhead, &rtail, &node->right_box, cs, ce);
            if (c < d && Intersect(&x, &y, ns.x, ns.y, ne.x, ne.y, cs.x, cs.y,
                                   ce.x, ce.y))
                ok = SplitSeg(cur, x, y, &lhead, &ltail, node, 2);
        } else {
            Append(cur, &lhead, &ltail, &node->left_box, cs, ce);
            if (c > d && Intersect(&x, &y, ns.x, ns.y, ne.x, ne.y, cs.x, cs.y,
                                   ce.x, ce.y))
                ok = SplitSeg(cur, x, y, &rhead, &rtail, node, 1);
        }
        if (!ok)
            return failed();
    }

    if (rhead == nullptr || lhead == nullptr) {
        Fail(CulpritLineDef(rhead ? rhead : lhead),
             "could not split the Segs list");
        return failed();
    }

    /* The right side is finished before the left is looked at: that is
       the order of the SSectors and of the Segs chain.  Each child takes
       its list over.  A big left side may be built meanwhile on a thread
       to spare, and joined as if it had been built after the right. */
    Seg *right = rhead, *left = lhead;
    rhead = nullptr;
    lhead = nullptr;
    ForkedSide *fork = OfferFork(left, unsplittable, depth);
    int built = BuildChild(node, 1, right, unsplittable, depth);
    if (fork != nullptr && !fork->launched) {
        /* Nobody took it: the left side is built here, as one thread
           would. */
        Unoffer(fork);
        delete fork;
        fork = nullptr;
    }
    if (!built) {
        if (fork != nullptr)
            JoinFork(fork, node);
        else
            FreeSegList(left);
        return failed();
    }
    if (fork != nullptr) {
        if (!JoinFork(fork, node))
            return failed();
        WidenByChild(&node->left_box, node->left_node);
        return node;
    }
    if (!BuildChild(node, 2, left, unsplittable, depth))
        return failed();
    return node;
}

/* Releases the build's own blocks; the build is no longer running. */
static void EndBuild(NodeBuild *b)
{
    NodeBuild *outer = B;
    B = b;
    FreeScratch();
    B = outer;
    if (!b->shared_sides)
        FreeFarMemory(b->sidesector);
    FreeFarMemory(b->suspect);
    FreeFarMemory(b->linemark);
    b->sidesector = nullptr;
    b->suspect = nullptr;
    b->linemark = nullptr;
    b->lines = nullptr;
    b->active = 0;
}

void ForgetNodeBuild(NodeBuild *b)
{
    EndBuild(b);
    FreeSegList(b->segs);
    b->segs = b->lastseg = nullptr;
    b->nsegs = 0;
    FreeSSectorList(b->ssectors);
    b->ssectors = b->lastssector = nullptr;
    b->nssectors = 0;
    FreeNodeTree(b->root);
    b->root = nullptr;
    FreeFarMemory(b->verts);
    b->verts = nullptr;
    b->numverts = b->capverts = 0;
    ForgetSelection(&b->suspects);
    ForgetSelection(&b->skipped);
    b->numskipped = 0;
}

/*
 * Gives the build its copy of the Vertices and the Sector of every
 * LineDef side.  The side tests of the search and of the step agree only
 * while every offset fits 16 bits: a wider level is refused.  0 when
 * refused or out of memory (the failure filled).
 */
static int StartBuild(Seg *list, int32_t count)
{
    Refresh(B);
    int32_t minx = 32767, miny = 32767, maxx = -32768, maxy = -32768;
    for (Seg *s = list; s; s = s->next) {
        for (int16_t vn : {s->start_vertex, s->end_vertex}) {
            if (RefOf(vn, B->numvertexes) < 0) {
                Fail(s->linedef, "LineDef #%d has a Vertex the level lacks",
                     s->linedef);
                return 0;
            }
            const Vertex v = B->vertexes[vn];
            minx = v.x < minx ? v.x : minx;
            maxx = v.x > maxx ? v.x : maxx;
            miny = v.y < miny ? v.y : miny;
            maxy = v.y > maxy ? v.y : maxy;
        }
    }
    if (maxx - minx > MaxCount || maxy - miny > MaxCount) {
        int wide = maxx - minx > MaxCount;
        Fail(-1, "the level spans %d units from %s, more than %d",
             (int)(wide ? maxx - minx : maxy - miny),
             wide ? "west to east" : "south to north", (int)MaxCount);
        return 0;
    }
    int32_t nverts = B->numvertexes, nlines = B->numlinedefs;
    B->capverts = nverts + 64 < MaxCount ? nverts + 64 : MaxCount;
    B->verts = (Vertex *)TryGetFarMemory((uint32_t)(B->capverts * sizeof(Vertex)));
    B->sidesector = (int16_t *)TryGetFarMemory(
        (uint32_t)(2 * (nlines + 1) * sizeof(int16_t)));
    B->suspect = (uint8_t *)TryGetFarMemory((uint32_t)(nlines + 1));
    /* Each cut adds a Seg and at most two lines. */
    B->linecap = count + 2 * (MaxCount - count) + 1;
    B->linemark = (uint64_t *)TryGetFarMemory(
        (uint32_t)((size_t)B->linecap * sizeof(uint64_t)));
    if (B->verts == nullptr || B->sidesector == nullptr || B->suspect == nullptr
        || B->linemark == nullptr
        || !AllocScratch(count + 64 < MaxCount ? count + 64 : MaxCount)) {
        FailMemory();
        return 0;
    }
    /* The allocations may have swapped the arrays out and back in. */
    Refresh(B);
    memcpy(B->verts, B->vertexes, (size_t)nverts * sizeof(Vertex));
    B->numverts = B->levelverts = nverts;
    for (int16_t i = 0; i < nlines; i++)
        for (int side = 0; side < 2; side++) {
            int16_t sd = RefOf(side ? B->linedefs[i].second_sidedef
                                    : B->linedefs[i].first_sidedef,
                               B->numsidedefs);
            B->sidesector[2 * i + side] =
                sd < 0 ? (int16_t)-1 : B->sidedefs[sd].sector;
        }
    memset(B->suspect, 0, (size_t)nlines + 1);
    for (SelectionListRec *r = B->suspects; r; r = r->next)
        if (r->objnum >= 0 && r->objnum < nlines)
            B->suspect[r->objnum] = 1;
    memset(B->linemark, 0, (size_t)B->linecap * sizeof(uint64_t));
    B->linesearch = 0;
    B->ownlines = 0;
    B->lines = &B->ownlines;
    B->numsegs = count;
    B->numnodes = 0;
    B->active = 1;
    NumberLines(list);
    return 1;
}

Node *CreateNodesOf(NodeBuild *b, Seg *list)
{
    b->failure.reason[0] = '\0';
    b->failure.linedef = -1;
    NodeBuild *outer = B;
    B = b;
    Node *root = nullptr;
    bool leaf_only = false;
    int32_t count = 0;
    for (Seg *s = list; s; s = s->next)
        count++;
    if (list == nullptr)
        Fail(-1, "the level has no LineDef with a SideDef");
    else if (count > MaxCount) {
        Fail(-1, "too many Segs (%d, more than %d)", (int)count,
             (int)MaxCount);
        FreeSegList(list);
    } else if (!StartBuild(list, count)) {
        FreeSegList(list);
    } else if (!NeedFurtherDivision(list) && FindNodeLine(list) == nullptr) {
        /* A list that needs no division and offers no partition line (a
           convex room) is one SSector, not a warning: the game plays a
           level without Nodes in its SSector 0. */
        leaf_only = MakeLeaf(list) >= 0;
        if (!leaf_only)
            FreeSegList(list);
        FlushProgress();
    } else {
        root = DivideSegList(list, 0, 1);
        FlushProgress();
    }
    b->root = root;
    if (root == nullptr && !leaf_only) {
        FreeSegList(b->segs);
        b->segs = b->lastseg = nullptr;
        b->nsegs = 0;
        FreeSSectorList(b->ssectors);
        b->ssectors = b->lastssector = nullptr;
        b->nssectors = 0;
    }
    /* The split Vertices stay with the build; the scratch goes. */
    Vertex *verts = b->verts;
    int32_t numverts = b->numverts, capverts = b->capverts;
    EndBuild(b);
    b->verts = verts;
    b->numverts = numverts;
    b->capverts = capverts;
    B = outer;
    return root;
}

/* Appends the split Vertices to the level in one step; 0 when memory ran
   out (the level is then untouched). */
static int CommitVertices(NodeBuild *b)
{
    int32_t added = b->numverts - b->levelverts;
    if (added == 0)
        return 1;
    Vertex *block = (Vertex *)TryGetFarMemory(
        (uint32_t)(b->numverts * sizeof(Vertex)));
    if (block == nullptr)
        return 0;
    ObjectsNeeded(KIND_VERTEX, 0);
    if (Vertexes)
        memcpy(block, Vertexes, (size_t)NumVertexes * sizeof(Vertex));
    memcpy(block + NumVertexes, b->verts + b->levelverts,
           (size_t)added * sizeof(Vertex));
    FreeFarMemory(Vertexes);
    Vertexes = block;
    NumVertexes = (int16_t)b->numverts;
    /* New Vertices are a change of the map, as inserting any is. */
    MadeChanges = 1;
    MadeMapChanges = 1;
    return 1;
}

/* The build of the editor's level, on the program's own thread. */
static NodeBuild LevelBuild;

Seg *CreateFirstSegList(void)
{
    Enter();
    NodeBuild &b = LevelBuild;
    memset(&b, 0, sizeof b);
    b.level = 1;
    b.show = 1;
    Seg *list = CreateFirstSegListOf(&b);
    NodesFailure = b.failure;
    /* A LineDef without length is one of the suspicious ones. */
    std::vector<int16_t> skipped;
    for (SelectionListRec *r = b.skipped; r; r = r->next)
        skipped.push_back(r->objnum);
    /* In LineDef order, as the list was made. */
    for (size_t k = skipped.size(); k-- > 0;) {
        LogMessage("\tLineDef #%d has no length: it gets no Seg.\n",
                   skipped[k]);
        if (!IsSelected(errld, skipped[k]))
            SelectObject(&errld, skipped[k]);
    }
    ForgetSelection(&b.skipped);
    return list;
}

Node *CreateNodes(Seg *list)
{
    Enter();
    NodeBuild &b = LevelBuild;
    ForgetSelection(&b.skipped);
    memset(&b, 0, sizeof b);
    b.level = 1;
    b.show = 1;
    /* Leaves join whatever the chains hold; the builder's doubts join
       errld. */
    b.segs = Segs;
    b.lastseg = LastSeg;
    b.nsegs = NumSegs;
    b.ssectors = SSectors;
    b.lastssector = LastSSector;
    b.nssectors = NumSSectors;
    b.suspects = errld;
    errld = nullptr;
    Node *root = CreateNodesOf(&b, list);
    if (root != nullptr && !CommitVertices(&b)) {
        NodeBuild *outer = B;
        B = &b;
        FailMemory();
        B = outer;
        FreeNodeTree(root);
        root = nullptr;
        FreeSegList(b.segs);
        FreeSSectorList(b.ssectors);
        b.segs = b.lastseg = nullptr;
        b.ssectors = b.lastssector = nullptr;
        b.nsegs = b.nssectors = 0;
    }
    FreeFarMemory(b.verts);
    b.verts = nullptr;
    NodesFailure = b.failure;
    errld = b.suspects;
    b.suspects = nullptr;
    Segs = b.segs;
    LastSeg = b.lastseg;
    NumSegs = b.nsegs;
    SSectors = b.ssectors;
    LastSSector = b.lastssector;
    NumSSectors = b.nssectors;
    b.root = nullptr;
    return root;
}
