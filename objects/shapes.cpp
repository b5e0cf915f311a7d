/*
 * shapes.cpp -- shapes drawn with the mouse made into Vertices, LineDefs,
 * SideDefs and Sectors, the pointer's snapping that places their points,
 * and the stairs of the standard objects.
 *
 * A finished shape is worked in three steps.  Its points and the places
 * where its lines meet existing LineDefs become Vertices, cutting those
 * LineDefs there; its lines become LineDefs, reusing any that already join
 * the same two Vertices.  Then every region of the map that one of its
 * lines borders is traced round (turning as far right as possible at each
 * Vertex, so that the region stays on the right), and each region is
 * given its Sector: the one it lay in before, a copy of it where a Sector
 * was cut in two or a room drawn inside it, a new one where the void was
 * closed off.  Last the touched Sectors are checked to be closed; a shape
 * that cannot make a sound level is taken back whole, the level as it was.
 */
#include "objects/objects.h"
#include "zal.h"
#include "diagnostics/diagnostics.h"
#include "memory/memory.h"
#include "ui/menus.h"
#include "objects/objects_local.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

enum {
    LDF_IMPASSABLE = 0x01,
    LDF_TWO_SIDED = 0x04,
    LDT_RAISE_STAIRS = 8        /* W1 Raise stairs, 8 units a step */
};

/* A cut closer than this to a LineDef's end leaves a sliver the game
   draws badly and the user cannot see. */
static const int MIN_PIECE = 8;

/* How near a point must be to a line, in map units, to lie on it: a point
   snapped to a line lands on the nearest whole coordinates. */
static const double ON_LINE = 1.0;


/* ---------------- the level as it was ---------------- */

namespace {
struct LevelBefore {
    std::vector<LineDef> linedefs;
    std::vector<SideDef> sidedefs;
    std::vector<Vertex>  vertexes;
    std::vector<Sector>  sectors;
    int16_t bounds[4];
    int16_t made, mademap;
};
}  // namespace

static void NeedGeometry(void)
{
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX, KIND_SECTOR, 0);
}

static void TakeSnapshot(LevelBefore *s)
{
    NeedGeometry();
    s->linedefs.assign(LineDefs, LineDefs + NumLineDefs);
    s->sidedefs.assign(SideDefs, SideDefs + NumSideDefs);
    s->vertexes.assign(Vertexes, Vertexes + NumVertexes);
    s->sectors.assign(Sectors, Sectors + NumSectors);
    s->bounds[0] = MapMinX;
    s->bounds[1] = MapMinY;
    s->bounds[2] = MapMaxX;
    s->bounds[3] = MapMaxY;
    s->made = MadeChanges;
    s->mademap = MadeMapChanges;
}

/* One array back to its copy; a new block is taken first, as the
   allocation may swap the arrays out and read them back elsewhere. */
template <typename T>
static void PutBack(T *&array, int16_t &count, const std::vector<T> &copy)
{
    NeedGeometry();
    if (copy.empty()) {
        if (array)
            FreeFarMemory(array);
        array = nullptr;
        count = 0;
        return;
    }
    if (count != (int16_t)copy.size() || array == nullptr) {
        T *block = (T *)GetFarMemory((uint32_t)(copy.size() * sizeof(T)));
        if (array)
            FreeFarMemory(array);
        array = block;
    }
    count = (int16_t)copy.size();
    memcpy(array, copy.data(), copy.size() * sizeof(T));
}

static void RestoreSnapshot(const LevelBefore *s)
{
    PutBack(LineDefs, NumLineDefs, s->linedefs);
    PutBack(SideDefs, NumSideDefs, s->sidedefs);
    PutBack(Vertexes, NumVertexes, s->vertexes);
    PutBack(Sectors, NumSectors, s->sectors);
    /* A later block may have moved an earlier one: copy them all again. */
    NeedGeometry();
    if (NumLineDefs > 0)
        memcpy(LineDefs, s->linedefs.data(), s->linedefs.size() * sizeof(LineDef));
    if (NumSideDefs > 0)
        memcpy(SideDefs, s->sidedefs.data(), s->sidedefs.size() * sizeof(SideDef));
    if (NumVertexes > 0)
        memcpy(Vertexes, s->vertexes.data(), s->vertexes.size() * sizeof(Vertex));
    if (NumSectors > 0)
        memcpy(Sectors, s->sectors.data(), s->sectors.size() * sizeof(Sector));
    MapMinX = s->bounds[0];
    MapMinY = s->bounds[1];
    MapMaxX = s->bounds[2];
    MapMaxY = s->bounds[3];
    MadeChanges = s->made;
    MadeMapChanges = s->mademap;
}


/* ---------------- small geometry ---------------- */

static int64_t Cross(int64_t ax, int64_t ay, int64_t bx, int64_t by,
                     int64_t cx, int64_t cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

static int Sign(int64_t v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

/* Where p lies along a-b (0 at a, 1 at b) and how far from its line. */
static void AlongAndOff(double ax, double ay, double bx, double by, double px,
                        double py, double *t, double *off)
{
    double dx = bx - ax, dy = by - ay;
    double len2 = dx * dx + dy * dy;
    if (len2 == 0) {
        *t = 0;
        *off = std::hypot(px - ax, py - ay);
        return;
    }
    *t = ((px - ax) * dx + (py - ay) * dy) / len2;
    *off = std::fabs((px - ax) * dy - (py - ay) * dx) / std::sqrt(len2);
}

/* 1 when the closed segments a-b and c-d have a point in common. */
static int SegmentsMeet(int64_t ax, int64_t ay, int64_t bx, int64_t by,
                        int64_t cx, int64_t cy, int64_t dx, int64_t dy)
{
    int o1 = Sign(Cross(ax, ay, bx, by, cx, cy));
    int o2 = Sign(Cross(ax, ay, bx, by, dx, dy));
    int o3 = Sign(Cross(cx, cy, dx, dy, ax, ay));
    int o4 = Sign(Cross(cx, cy, dx, dy, bx, by));
    if (o1 != o2 && o3 != o4 && o1 * o2 <= 0 && o3 * o4 <= 0
        && !(o1 == 0 && o2 == 0))
        return 1;
    if (o1 == 0 && o2 == 0) {
        /* Collinear: do their extents overlap? */
        auto within = [](int64_t p, int64_t q, int64_t r) {
            return std::min(p, q) <= r && r <= std::max(p, q);
        };
        if (ax != bx)
            return within(ax, bx, cx) || within(ax, bx, dx) || within(cx, dx, ax);
        return within(ay, by, cy) || within(ay, by, dy) || within(cy, dy, ay);
    }
    return 0;
}

int ShapeSegmentAllowed(const int16_t *xs, const int16_t *ys, int n,
                        int16_t x, int16_t y, int closing)
{
    if (n == 0)
        return 1;
    int16_t lx = xs[n - 1], ly = ys[n - 1];
    if (lx == x && ly == y)
        return 0;
    for (int i = 0; i < n; i++)
        if (xs[i] == x && ys[i] == y && !(closing && i == 0))
            return 0;
    /* Every earlier segment but the last, which shares the new one's
       start (and the first, which shares a closing one's end). */
    for (int i = 0; i + 1 < n; i++) {
        int last = i + 2 == n;
        int first = i == 0 && closing;
        if (!last && !first) {
            if (SegmentsMeet(xs[i], ys[i], xs[i + 1], ys[i + 1], lx, ly, x, y))
                return 0;
            continue;
        }
        /* A neighbour meets it at the shared point only; going back
           along it is meeting it twice. */
        int64_t sx = last ? xs[i] : xs[i + 1], sy = last ? ys[i] : ys[i + 1];
        int64_t px = last ? lx : xs[0], py = last ? ly : ys[0];
        int64_t qx = last ? x : lx, qy = last ? y : ly;
        if (last && first)
            continue;           /* a triangle's closing side */
        if (Cross(px, py, sx, sy, qx, qy) == 0
            && (sx - px) * (qx - px) + (sy - py) * (qy - py) > 0)
            return 0;
    }
    return 1;
}


/* ---------------- snapping ---------------- */

int SnapPoint(int16_t mx, int16_t my, int vertexdist, int linedist,
              int16_t grid, const int16_t *xs, const int16_t *ys, int n,
              int16_t *sx, int16_t *sy)
{
    NeedGeometry();
    double best = vertexdist + 0.5;
    int kind = SNAP_NONE;
    /* The shape's own points first: closing it must be easy. */
    for (int i = 0; i < n; i++) {
        double d = std::hypot(xs[i] - mx, ys[i] - my);
        if (d < best) {
            best = d;
            kind = SNAP_VERTEX;
            *sx = xs[i];
            *sy = ys[i];
        }
    }
    for (int16_t v = 0; v < NumVertexes; v++) {
        double d = std::hypot(Vertexes[v].x - mx, Vertexes[v].y - my);
        if (d < best) {
            best = d;
            kind = SNAP_VERTEX;
            *sx = Vertexes[v].x;
            *sy = Vertexes[v].y;
        }
    }
    if (kind != SNAP_NONE)
        return kind;
    best = linedist + 0.5;
    for (int16_t l = 0; l < NumLineDefs; l++) {
        int16_t a = RefVertex(LineDefs[l].start_vertex);
        int16_t b = RefVertex(LineDefs[l].end_vertex);
        if (a < 0 || b < 0)
            continue;
        const Vertex &va = Vertexes[a], &vb = Vertexes[b];
        if (std::min(va.x, vb.x) - linedist > mx || std::max(va.x, vb.x) + linedist < mx
            || std::min(va.y, vb.y) - linedist > my
            || std::max(va.y, vb.y) + linedist < my)
            continue;
        double t, off;
        AlongAndOff(va.x, va.y, vb.x, vb.y, mx, my, &t, &off);
        if (t <= 0 || t >= 1 || off >= best)
            continue;
        best = off;
        kind = SNAP_LINEDEF;
        *sx = (int16_t)std::lround(va.x + t * (vb.x - va.x));
        *sy = (int16_t)std::lround(va.y + t * (vb.y - va.y));
    }
    if (kind != SNAP_NONE)
        return kind;
    if (grid > 0) {
        *sx = (int16_t)(((int)mx + grid / 2) & ~(grid - 1));
        *sy = (int16_t)(((int)my + grid / 2) & ~(grid - 1));
        return SNAP_GRID;
    }
    *sx = mx;
    *sy = my;
    return SNAP_NONE;
}

/* The Vertex at exactly (x, y), or -1. */
static int16_t VertexAt(int16_t x, int16_t y)
{
    NeedGeometry();
    for (int16_t v = 0; v < NumVertexes; v++)
        if (Vertexes[v].x == x && Vertexes[v].y == y)
            return v;
    return -1;
}

/* The LineDef on whose inside (x, y) lies, or -1. */
static int16_t LineDefThrough(int16_t x, int16_t y, double *along)
{
    NeedGeometry();
    for (int16_t l = 0; l < NumLineDefs; l++) {
        int16_t a = RefVertex(LineDefs[l].start_vertex);
        int16_t b = RefVertex(LineDefs[l].end_vertex);
        if (a < 0 || b < 0)
            continue;
        const Vertex &va = Vertexes[a], &vb = Vertexes[b];
        if (std::min(va.x, vb.x) - 2 > x || std::max(va.x, vb.x) + 2 < x
            || std::min(va.y, vb.y) - 2 > y || std::max(va.y, vb.y) + 2 < y)
            continue;
        double t, off;
        AlongAndOff(va.x, va.y, vb.x, vb.y, x, y, &t, &off);
        if (t > 0 && t < 1 && off <= ON_LINE) {
            *along = t;
            return l;
        }
    }
    return -1;
}

static void WidenBounds(int16_t x, int16_t y)
{
    MapMinX = std::min(MapMinX, x);
    MapMaxX = std::max(MapMaxX, x);
    MapMinY = std::min(MapMinY, y);
    MapMaxY = std::max(MapMaxY, y);
}

/* A new Vertex at exactly (x, y). */
static int16_t NewVertex(int16_t x, int16_t y)
{
    InsertObject(KIND_VERTEX, -1, x, y);
    NeedGeometry();
    int16_t v = (int16_t)(NumVertexes - 1);
    Vertexes[v].x = x;
    Vertexes[v].y = y;
    WidenBounds(x, y);
    return v;
}

static double LineLength(int16_t l)
{
    NeedGeometry();
    const Vertex &a = Vertexes[LineDefs[l].start_vertex];
    const Vertex &b = Vertexes[LineDefs[l].end_vertex];
    return std::hypot(b.x - a.x, b.y - a.y);
}

/* A refusal: its two lines for the notice. */
namespace {
struct Refusal {
    char line1[100];
    char line2[100];
    int  refused;
};
}  // namespace

static void Refuse(Refusal *r, const char *line1, const char *line2)
{
    if (r->refused)
        return;
    r->refused = 1;
    snprintf(r->line1, sizeof r->line1, "%s", line1);
    snprintf(r->line2, sizeof r->line2, "%s", line2 ? line2 : "");
}

/* The LineDefs the shape found, and the one each piece it cut off was
   part of: a refusal names the LineDef the user sees. */
static int16_t LineDefsFound;
static std::vector<int16_t> PieceOf;

static int16_t Original(int16_t l)
{
    return l < LineDefsFound ? l : PieceOf[(size_t)(l - LineDefsFound)];
}

static void CutAt(int16_t l, int16_t v)
{
    SplitLineDefAtVertex(l, v);
    PieceOf.push_back(Original(l));
}

static void RefuseSliver(Refusal *r, int16_t l)
{
    char msg[100];
    snprintf(msg, sizeof msg, "It would cut LineDef #%d into a piece "
                              "shorter than %d units", Original(l), MIN_PIECE);
    Refuse(r, "The shape cannot be made:", msg);
}

/* The Vertex for a point of the shape: one already there, else a new one
   that cuts the LineDef it lies on. */
static int16_t VertexForPoint(int16_t x, int16_t y, Refusal *r)
{
    int16_t v = VertexAt(x, y);
    if (v >= 0)
        return v;
    double t;
    int16_t l = LineDefThrough(x, y, &t);
    if (l >= 0) {
        double len = LineLength(l);
        if (t * len < MIN_PIECE || (1 - t) * len < MIN_PIECE) {
            RefuseSliver(r, l);
            return -1;
        }
    }
    v = NewVertex(x, y);
    if (l >= 0)
        CutAt(l, v);
    return v;
}

/* What lies along the shape's line from a to b: Vertices on it and
   crossings with LineDefs, by their place along it. */
namespace {
struct Stop {
    double  t;
    int16_t vertex;             /* a Vertex on the line, or -1 */
    int16_t linedef;            /* a LineDef crossed, or -1 */
    int16_t x, y;               /* where it is crossed */
};
}  // namespace

/* The chain of Vertices from a to b, cutting every LineDef it crosses. */
static int ChainAlong(int16_t a, int16_t b, std::vector<int16_t> *chain,
                      Refusal *r)
{
    NeedGeometry();
    const int64_t ax = Vertexes[a].x, ay = Vertexes[a].y;
    const int64_t bx = Vertexes[b].x, by = Vertexes[b].y;
    std::vector<Stop> stops;
    for (int16_t v = 0; v < NumVertexes; v++) {
        if (v == a || v == b)
            continue;
        int64_t px = Vertexes[v].x, py = Vertexes[v].y;
        if (px < std::min(ax, bx) - 1 || px > std::max(ax, bx) + 1
            || py < std::min(ay, by) - 1 || py > std::max(ay, by) + 1)
            continue;
        double t, off;
        AlongAndOff(ax, ay, bx, by, px, py, &t, &off);
        if (t > 0 && t < 1 && off <= ON_LINE)
            stops.push_back({ t, v, -1, 0, 0 });
    }
    for (int16_t l = 0; l < NumLineDefs; l++) {
        int16_t p = RefVertex(LineDefs[l].start_vertex);
        int16_t q = RefVertex(LineDefs[l].end_vertex);
        if (p < 0 || q < 0 || p == a || p == b || q == a || q == b)
            continue;
        int64_t px = Vertexes[p].x, py = Vertexes[p].y;
        int64_t qx = Vertexes[q].x, qy = Vertexes[q].y;
        if (std::max(px, qx) < std::min(ax, bx) || std::min(px, qx) > std::max(ax, bx)
            || std::max(py, qy) < std::min(ay, by) || std::min(py, qy) > std::max(ay, by))
            continue;
        int64_t o1 = Cross(ax, ay, bx, by, px, py);
        int64_t o2 = Cross(ax, ay, bx, by, qx, qy);
        int64_t o3 = Cross(px, py, qx, qy, ax, ay);
        int64_t o4 = Cross(px, py, qx, qy, bx, by);
        /* Ends on the line are Vertices on it, found above. */
        if (Sign(o1) * Sign(o2) >= 0 || Sign(o3) * Sign(o4) >= 0)
            continue;
        double t = (double)o3 / (double)(o3 - o4);
        int16_t x = (int16_t)std::lround(ax + t * (bx - ax));
        int16_t y = (int16_t)std::lround(ay + t * (by - ay));
        double u = (double)o1 / (double)(o1 - o2);
        double len = std::hypot((double)(qx - px), (double)(qy - py));
        if (u * len < MIN_PIECE || (1 - u) * len < MIN_PIECE) {
            RefuseSliver(r, l);
            return 0;
        }
        stops.push_back({ t, -1, l, x, y });
    }
    std::sort(stops.begin(), stops.end(),
              [](const Stop &s1, const Stop &s2) { return s1.t < s2.t; });
    for (const Stop &s : stops) {
        int16_t v = s.vertex;
        if (v < 0) {
            v = VertexAt(s.x, s.y);
            if (v < 0) {
                v = NewVertex(s.x, s.y);
                CutAt(s.linedef, v);
            } else {
                Refuse(r, "The shape cannot be made:",
                       "It crosses a LineDef too near a Vertex");
                return 0;
            }
        }
        if (chain->empty() || chain->back() != v)
            chain->push_back(v);
    }
    chain->push_back(b);
    return 1;
}

/* The LineDef joining two Vertices either way, or -1. */
static int16_t LineDefBetween(int16_t a, int16_t b)
{
    NeedGeometry();
    for (int16_t l = 0; l < NumLineDefs; l++)
        if ((LineDefs[l].start_vertex == a && LineDefs[l].end_vertex == b)
            || (LineDefs[l].start_vertex == b && LineDefs[l].end_vertex == a))
            return l;
    return -1;
}


/* ---------------- regions ---------------- */

/* One side of a LineDef, walked with it on the right: side 1 from the
   start to the end, side 2 from the end to the start. */
namespace {
struct HalfEdge {
    int16_t ld;
    int16_t side;
    bool operator==(const HalfEdge &o) const { return ld == o.ld && side == o.side; }
};
}  // namespace

static int16_t FromOf(HalfEdge h)
{
    return h.side == 1 ? LineDefs[h.ld].start_vertex : LineDefs[h.ld].end_vertex;
}

static int16_t ToOf(HalfEdge h)
{
    return h.side == 1 ? LineDefs[h.ld].end_vertex : LineDefs[h.ld].start_vertex;
}

/* The LineDefs at each Vertex: those of v are lines[first[v] .. first[v+1]). */
namespace {
struct Graph {
    std::vector<int>     first;
    std::vector<int16_t> lines;
};
}  // namespace

static int Usable(int16_t l)
{
    int16_t a = RefVertex(LineDefs[l].start_vertex);
    int16_t b = RefVertex(LineDefs[l].end_vertex);
    return a >= 0 && b >= 0
           && (Vertexes[a].x != Vertexes[b].x || Vertexes[a].y != Vertexes[b].y);
}

static void BuildGraph(Graph *g)
{
    NeedGeometry();
    g->first.assign((size_t)NumVertexes + 1, 0);
    for (int16_t l = 0; l < NumLineDefs; l++)
        if (Usable(l)) {
            g->first[LineDefs[l].start_vertex + 1]++;
            g->first[LineDefs[l].end_vertex + 1]++;
        }
    for (int v = 0; v < NumVertexes; v++)
        g->first[v + 1] += g->first[v];
    g->lines.assign((size_t)g->first[NumVertexes], 0);
    std::vector<int> at(g->first.begin(), g->first.end() - 1);
    for (int16_t l = 0; l < NumLineDefs; l++)
        if (Usable(l)) {
            g->lines[at[LineDefs[l].start_vertex]++] = l;
            g->lines[at[LineDefs[l].end_vertex]++] = l;
        }
}

/* A region traced round, the LineDef sides that face into it. */
namespace {
struct Face {
    std::vector<HalfEdge> edges;
    double area;                /* negative: bounded, walked clockwise */
};
}  // namespace

/* Traces the region on the right of h; 0 when the walk does not close. */
static int TraceFace(const Graph &g, HalfEdge start, Face *f)
{
    NeedGeometry();
    f->edges.clear();
    f->area = 0;
    HalfEdge h = start;
    size_t limit = 2 * (size_t)NumLineDefs + 4;
    do {
        if (f->edges.size() > limit)
            return 0;
        f->edges.push_back(h);
        int16_t u = FromOf(h), w = ToOf(h);
        const Vertex &vu = Vertexes[u], &vw = Vertexes[w];
        f->area += ((double)vu.x * vw.y - (double)vw.x * vu.y) / 2;
        double back = std::atan2(vu.y - vw.y, vu.x - vw.x);
        HalfEdge best = { -1, 0 };
        double bestturn = 10;
        for (int i = g.first[w]; i < g.first[w + 1]; i++) {
            int16_t l = g.lines[i];
            int16_t o = LineDefs[l].start_vertex == w ? LineDefs[l].end_vertex
                                                      : LineDefs[l].start_vertex;
            double turn;
            if (l == h.ld) {
                turn = 2 * M_PI;
            } else {
                double a = std::atan2(Vertexes[o].y - vw.y, Vertexes[o].x - vw.x);
                turn = a - back;
                while (turn <= 0)
                    turn += 2 * M_PI;
                while (turn > 2 * M_PI)
                    turn -= 2 * M_PI;
            }
            if (turn < bestturn) {
                bestturn = turn;
                best.ld = l;
                best.side = LineDefs[l].start_vertex == w ? 1 : 2;
            }
        }
        if (best.ld < 0)
            return 0;
        h = best;
    } while (!(h == start));
    return 1;
}

static int16_t SideDefOf(HalfEdge h)
{
    return RefSideDef(h.side == 1 ? LineDefs[h.ld].first_sidedef
                                  : LineDefs[h.ld].second_sidedef);
}

/* The Sector around (x, y) by a ray cast east over the LineDefs numbered
   below nlines only. */
static int16_t SectorAround(int16_t x, int16_t y, int16_t nlines)
{
    int16_t best = -1;
    int bestx = 32768;
    for (int16_t l = 0; l < nlines; l++) {
        int16_t a = RefVertex(LineDefs[l].start_vertex);
        int16_t b = RefVertex(LineDefs[l].end_vertex);
        if (a < 0 || b < 0)
            continue;
        int16_t sx = Vertexes[a].x, sy = Vertexes[a].y;
        int16_t ex = Vertexes[b].x, ey = Vertexes[b].y;
        if ((sy > y) == (ey > y))
            continue;
        int16_t xi = SegmentCrossing(sy, sx, ey, ex, y);
        if (xi >= x && xi < bestx) {
            bestx = xi;
            best = l;
        }
    }
    if (best < 0)
        return -1;
    int16_t sy = Vertexes[LineDefs[best].start_vertex].y;
    int16_t ey = Vertexes[LineDefs[best].end_vertex].y;
    return SideSector(sy > ey ? LineDefs[best].first_sidedef
                              : LineDefs[best].second_sidedef);
}

static int PointInFace(const Face &f, double px, double py)
{
    int in = 0;
    for (const HalfEdge &h : f.edges) {
        const Vertex &a = Vertexes[FromOf(h)], &b = Vertexes[ToOf(h)];
        if ((a.y > py) != (b.y > py)) {
            double x = a.x + (double)(b.x - a.x) * (py - a.y) / (b.y - a.y);
            if (x > px)
                in = !in;
        }
    }
    return in;
}

/* LineDefs that the shape gave a side they lacked. */
static std::vector<int16_t> GainedSide;

/* Gives one side the Sector s (-1: no side).  A side that is added makes
   a one-sided LineDef two-sided: the wall texture of its old side moves to
   the upper and lower texture, where the heights may differ. */
static void SetSide(HalfEdge h, int16_t s)
{
    NeedGeometry();
    int16_t sd = SideDefOf(h);
    if (sd >= 0) {
        SideDefs[sd].sector = s;
        return;
    }
    if (s < 0)
        return;
    InsertObject(KIND_SIDEDEF, -1, 0, 0);
    NeedGeometry();
    sd = (int16_t)(NumSideDefs - 1);
    SideDefs[sd].sector = s;
    GainedSide.push_back(h.ld);
    LineDef &ld = LineDefs[h.ld];
    if (h.side == 1)
        ld.first_sidedef = sd;
    else
        ld.second_sidedef = sd;
    int16_t other = RefSideDef(h.side == 1 ? ld.second_sidedef : ld.first_sidedef);
    if (other < 0)
        return;
    SideDef &o = SideDefs[other];
    if (!IsNoTexture(o.normal_texture)) {
        if (IsNoTexture(o.upper_texture))
            memcpy(o.upper_texture, o.normal_texture, 8);
        if (IsNoTexture(o.lower_texture))
            memcpy(o.lower_texture, o.normal_texture, 8);
        SetTexture(o.normal_texture, "-");
    }
    SideDef &n = SideDefs[sd];
    SetTexture(n.normal_texture, "-");
    SetTexture(n.upper_texture, DefaultWallTexture);
    SetTexture(n.lower_texture, DefaultWallTexture);
}

/* 1 when every Vertex has as many sides of Sector s arriving as leaving. */
static int SectorClosedIn(int16_t s, const LineDef *lines, int16_t nlines,
                          const SideDef *sides, int16_t nsides, int16_t nvertexes)
{
    std::vector<int> balance((size_t)std::max<int16_t>(nvertexes, 1), 0);
    auto sector = [&](int16_t sd) {
        return sd >= 0 && sd < nsides ? sides[sd].sector : (int16_t)-1;
    };
    for (int16_t l = 0; l < nlines; l++) {
        int16_t a = lines[l].start_vertex, b = lines[l].end_vertex;
        if (a < 0 || a >= nvertexes || b < 0 || b >= nvertexes)
            continue;
        if (sector(lines[l].first_sidedef) == s) {
            balance[a]++;
            balance[b]--;
        }
        if (sector(lines[l].second_sidedef) == s) {
            balance[b]++;
            balance[a]--;
        }
    }
    for (int v : balance)
        if (v != 0)
            return 0;
    return 1;
}

/* What became of one region. */
namespace {
struct Region {
    Face    face;
    int16_t before;             /* its Sector before the shape, -1 void */
    int     inside;             /* inside the closed shape drawn */
    int16_t after;              /* its Sector now, -1 void */
};
}  // namespace

/*
 * The Sector each region gets, and the LineDefs and Vertices of holes
 * inside regions that change Sector.  0 with a refusal when the Sectors
 * around the shape are not whole.
 */
static int GiveSectors(const std::vector<int16_t> &drawn,
                       const std::vector<HalfEdge> &insides, int16_t firstnew,
                       std::vector<int16_t> *touched, Refusal *r)
{
    Graph g;
    BuildGraph(&g);
    NeedGeometry();
    std::vector<char> seen(2 * (size_t)NumLineDefs, 0);
    std::vector<Region> regions;
    for (int16_t l : drawn)
        for (int16_t side = 1; side <= 2; side++) {
            HalfEdge h = { l, side };
            if (seen[2 * (size_t)l + side - 1])
                continue;
            Region reg = {};
            if (!TraceFace(g, h, &reg.face)) {
                Refuse(r, "The shape cannot be made:",
                       "The LineDefs around it do not close");
                return 0;
            }
            for (const HalfEdge &e : reg.face.edges)
                seen[2 * (size_t)e.ld + e.side - 1] = 1;
            regions.push_back(reg);
        }

    for (Region &reg : regions) {
        NeedGeometry();
        reg.inside = 0;
        int known = 0;
        reg.before = -1;
        for (const HalfEdge &e : reg.face.edges) {
            if (std::find(insides.begin(), insides.end(), e) != insides.end())
                reg.inside = 1;
            if (e.ld >= firstnew)
                continue;
            int16_t sd = SideDefOf(e);
            int16_t s = sd >= 0 ? RefSector(SideDefs[sd].sector) : (int16_t)-1;
            if (!known) {
                reg.before = s;
                known = 1;
            } else if (s != reg.before) {
                Refuse(r, "The shape cannot be made:",
                       "The Sectors around it are not closed");
                return 0;
            }
        }
        if (!known) {
            const Vertex &v = Vertexes[FromOf(reg.face.edges[0])];
            reg.before = SectorAround(v.x, v.y, firstnew);
        }
        reg.after = reg.before;
    }

    /* A Sector cut in two keeps its bigger part, unless it goes on
       round the shape. */
    for (size_t i = 0; i < regions.size(); i++) {
        Region &reg = regions[i];
        if (reg.face.area >= 0)
            continue;
        int16_t from = reg.before;
        if (reg.inside || from < 0) {
            InsertObject(KIND_SECTOR, -1, 0, 0);
            int16_t n = (int16_t)(NumSectors - 1);
            if (from >= 0) {
                /* A room inside another starts as the room around it, but
                   takes none of its tag or special. */
                NeedGeometry();
                Sectors[n] = Sectors[from];
                Sectors[n].type = 0;
                Sectors[n].tag = 0;
            }
            reg.after = n;
            continue;
        }
        bool keeper = true;
        for (size_t j = 0; j < regions.size() && keeper; j++) {
            const Region &o = regions[j];
            if (j == i || o.before != from || o.inside)
                continue;
            if (o.face.area >= 0 || -o.face.area > -reg.face.area
                || (-o.face.area == -reg.face.area && j < i))
                keeper = false;
        }
        if (!keeper) {
            InsertObject(KIND_SECTOR, from, 0, 0);
            reg.after = (int16_t)(NumSectors - 1);
        }
    }

    for (const Region &reg : regions) {
        if (reg.before >= 0)
            touched->push_back(reg.before);
        if (reg.after >= 0)
            touched->push_back(reg.after);
        for (const HalfEdge &e : reg.face.edges) {
            NeedGeometry();
            if (e.ld >= firstnew || reg.after != reg.before
                || SideDefOf(e) < 0)
                SetSide(e, reg.after);
        }
    }

    /* Holes in a region that changed Sector: the LineDefs of whatever
       stands free inside it face the new Sector from outside. */
    for (const Region &reg : regions) {
        if (reg.after == reg.before || reg.face.area >= 0)
            continue;
        NeedGeometry();
        int16_t x0 = 32767, y0 = 32767, x1 = -32768, y1 = -32768;
        for (const HalfEdge &e : reg.face.edges) {
            const Vertex &v = Vertexes[FromOf(e)];
            x0 = std::min(x0, v.x);
            x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y);
            y1 = std::max(y1, v.y);
        }
        std::vector<char> onface((size_t)NumLineDefs, 0);
        for (const HalfEdge &e : reg.face.edges)
            onface[e.ld] = 1;
        for (int16_t l = 0; l < firstnew; l++) {
            NeedGeometry();
            if (onface[l] || !Usable(l))
                continue;
            const Vertex &a = Vertexes[LineDefs[l].start_vertex];
            const Vertex &b = Vertexes[LineDefs[l].end_vertex];
            if (a.x < x0 || a.x > x1 || a.y < y0 || a.y > y1 || b.x < x0
                || b.x > x1 || b.y < y0 || b.y > y1)
                continue;
            if (!PointInFace(reg.face, (a.x + b.x) / 2.0, (a.y + b.y) / 2.0))
                continue;
            for (int16_t side = 1; side <= 2; side++) {
                NeedGeometry();
                HalfEdge h = { l, side };
                if (seen[2 * (size_t)l + side - 1])
                    continue;
                int16_t sd = SideDefOf(h);
                int16_t s = sd >= 0 ? RefSector(SideDefs[sd].sector) : (int16_t)-1;
                if (s != reg.before)
                    continue;
                Face hole;
                if (!TraceFace(g, h, &hole))
                    continue;
                for (const HalfEdge &e : hole.edges)
                    seen[2 * (size_t)e.ld + e.side - 1] = 1;
                /* Only the outside of what stands free faces the region. */
                if (hole.area <= 0)
                    continue;
                for (const HalfEdge &e : hole.edges)
                    SetSide(e, reg.after);
                NeedGeometry();
            }
        }
    }
    return 1;
}

/* Flags and direction of a LineDef whose sides the shape set: the first
   side always there, facing the newer Sector; one-sided walls impassable,
   two-sided ones not. */
static int TidyLineDef(int16_t l, int isnew, int16_t newsectors)
{
    NeedGeometry();
    LineDef &ld = LineDefs[l];
    int16_t f = RefSideDef(ld.first_sidedef), b = RefSideDef(ld.second_sidedef);
    if (f < 0 && b < 0)
        return 0;
    int flip = f < 0;
    if (isnew && f >= 0 && b >= 0 && SideDefs[b].sector >= newsectors
        && SideDefs[b].sector > SideDefs[f].sector)
        flip = 1;
    if (flip) {
        std::swap(ld.start_vertex, ld.end_vertex);
        std::swap(ld.first_sidedef, ld.second_sidedef);
        std::swap(f, b);
    }
    if (b >= 0) {
        ld.flags = (int16_t)((ld.flags & ~LDF_IMPASSABLE) | LDF_TWO_SIDED);
        if (isnew) {
            SetTexture(SideDefs[f].normal_texture, "-");
            SetTexture(SideDefs[f].upper_texture, DefaultWallTexture);
            SetTexture(SideDefs[f].lower_texture, DefaultWallTexture);
            SetTexture(SideDefs[b].normal_texture, "-");
            SetTexture(SideDefs[b].upper_texture, DefaultWallTexture);
            SetTexture(SideDefs[b].lower_texture, DefaultWallTexture);
        }
    } else {
        ld.flags = (int16_t)((ld.flags & ~LDF_TWO_SIDED) | LDF_IMPASSABLE);
    }
    return 1;
}

int MakeDrawnShape(const int16_t *xs, const int16_t *ys, int n, int closed)
{
    Refusal r = {};
    if (n < 2 || (closed && n < 3)) {
        Beep();
        return 0;
    }
    for (int i = 1; i < n; i++)
        if (!ShapeSegmentAllowed(xs, ys, i, xs[i], ys[i], 0)) {
            Beep();
            Notify(-1, -1, "The shape cannot be made:", "It crosses itself");
            return 0;
        }
    if (closed && !ShapeSegmentAllowed(xs, ys, n, xs[0], ys[0], 1)) {
        Beep();
        Notify(-1, -1, "The shape cannot be made:", "It crosses itself");
        return 0;
    }

    LevelBefore before;
    TakeSnapshot(&before);
    GainedSide.clear();
    LineDefsFound = NumLineDefs;
    PieceOf.clear();
    int16_t oldvertexes = NumVertexes;

    /* Its points, then what its lines pass through. */
    std::vector<int16_t> points;
    for (int i = 0; i < n && !r.refused; i++)
        points.push_back(VertexForPoint(xs[i], ys[i], &r));
    std::vector<int16_t> chain;
    if (!r.refused) {
        chain.push_back(points[0]);
        int segments = closed ? n : n - 1;
        for (int i = 0; i < segments && !r.refused; i++)
            ChainAlong(points[i], points[(i + 1) % n], &chain, &r);
    }

    /* Its lines, each one LineDef however it was drawn. */
    int16_t firstnew = NumLineDefs;
    std::vector<int16_t> drawn;
    std::vector<HalfEdge> insides;
    double area = 0;
    NeedGeometry();
    for (size_t i = 0; !r.refused && i + 1 < chain.size(); i++) {
        const Vertex &a = Vertexes[chain[i]], &b = Vertexes[chain[i + 1]];
        area += ((double)a.x * b.y - (double)b.x * a.y) / 2;
    }
    for (size_t i = 0; !r.refused && i + 1 < chain.size(); i++) {
        int16_t a = chain[i], b = chain[i + 1];
        if (a == b)
            continue;
        int16_t l = LineDefBetween(a, b);
        if (l < 0) {
            InsertObject(KIND_LINEDEF, -1, 0, 0);
            NeedGeometry();
            l = (int16_t)(NumLineDefs - 1);
            LineDefs[l].start_vertex = a;
            LineDefs[l].end_vertex = b;
            LineDefs[l].flags = 0;
        }
        if (std::find(drawn.begin(), drawn.end(), l) != drawn.end()) {
            Refuse(&r, "The shape cannot be made:", "It crosses itself");
            break;
        }
        drawn.push_back(l);
        if (closed) {
            NeedGeometry();
            int forward = LineDefs[l].start_vertex == a;
            /* Walked clockwise, the inside is on the right. */
            int right = area < 0;
            insides.push_back({ l, (int16_t)(forward == right ? 1 : 2) });
        }
    }
    if (!r.refused && NumLineDefs == firstnew)
        Refuse(&r, "The shape cannot be made:",
               "It runs along LineDefs that are already there");

    int16_t newsectors = NumSectors;
    std::vector<int16_t> touched;
    if (!r.refused)
        GiveSectors(drawn, insides, firstnew, &touched, &r);

    /* Every line of the shape must have a side, every Sector it touched
       must be closed, and nothing it made may be empty or unused. */
    for (size_t i = 0; !r.refused && i < drawn.size(); i++)
        if (drawn[i] >= firstnew && !TidyLineDef(drawn[i], 1, newsectors))
            Refuse(&r, "The shape cannot be made:",
                   "A LineDef of it would have no Sector on either side");
    /* Walls that were there keep their flags unless they gained a side. */
    for (size_t i = 0; !r.refused && i < GainedSide.size(); i++)
        if (GainedSide[i] < firstnew)
            TidyLineDef(GainedSide[i], 0, newsectors);
    if (!r.refused) {
        NeedGeometry();
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        for (int16_t s : touched) {
            if (SectorClosedIn(s, LineDefs, NumLineDefs, SideDefs, NumSideDefs,
                               NumVertexes))
                continue;
            /* A Sector that was open before may stay open. */
            if (s < newsectors
                && !SectorClosedIn(s, before.linedefs.data(),
                                   (int16_t)before.linedefs.size(),
                                   before.sidedefs.data(),
                                   (int16_t)before.sidedefs.size(),
                                   (int16_t)before.vertexes.size()))
                continue;
            char msg[100];
            snprintf(msg, sizeof msg, "Sector #%d would not be closed", s);
            Refuse(&r, "The shape cannot be made:", msg);
            break;
        }
    }
    if (!r.refused) {
        NeedGeometry();
        std::vector<char> used((size_t)NumVertexes, 0);
        for (int16_t l = 0; l < NumLineDefs; l++) {
            int16_t a = RefVertex(LineDefs[l].start_vertex);
            int16_t b = RefVertex(LineDefs[l].end_vertex);
            if (a >= 0)
                used[a] = 1;
            if (b >= 0)
                used[b] = 1;
            if (l >= (int16_t)before.linedefs.size() || l < 0) {
                if (a < 0 || b < 0 || !Usable(l)) {
                    Refuse(&r, "The shape cannot be made:",
                           "A LineDef of it would have no length");
                    break;
                }
            }
        }
        for (int16_t v = oldvertexes; v < NumVertexes && !r.refused; v++)
            if (!used[v])
                Refuse(&r, "The shape cannot be made:",
                       "A Vertex of it would be left unused");
    }

    if (r.refused) {
        RestoreSnapshot(&before);
        Beep();
        Notify(-1, -1, r.line1, r.line2[0] ? r.line2 : nullptr);
        return 0;
    }
    MadeChanges = 1;
    MadeMapChanges = 1;
    return 1;
}


/* ---------------- stairs ---------------- */

/* A two-sided LineDef from a to b, front (right) in f, back in k. */
static int16_t AddTwoSided(int16_t a, int16_t b, int16_t f, int16_t k)
{
    InsertObject(KIND_LINEDEF, -1, 0, 0);
    int16_t l = (int16_t)(NumLineDefs - 1);
    for (int side = 0; side < 2; side++) {
        InsertObject(KIND_SIDEDEF, -1, 0, 0);
        NeedGeometry();
        int16_t sd = (int16_t)(NumSideDefs - 1);
        SideDef &d = SideDefs[sd];
        d.sector = side == 0 ? f : k;
        SetTexture(d.normal_texture, "-");
        SetTexture(d.upper_texture, DefaultWallTexture);
        SetTexture(d.lower_texture, DefaultWallTexture);
        if (side == 0)
            LineDefs[l].first_sidedef = sd;
        else
            LineDefs[l].second_sidedef = sd;
    }
    NeedGeometry();
    LineDefs[l].start_vertex = a;
    LineDefs[l].end_vertex = b;
    LineDefs[l].flags = LDF_TWO_SIDED;
    return l;
}

int BuildStairs(int16_t sector, int16_t x, int16_t y, int16_t steps,
                int16_t depth, int16_t width, int16_t rise, int hidden)
{
    NeedGeometry();
    if (RefSector(sector) < 0 || steps < 2 || steps > 32 || depth < 8
        || width < 8) {
        Beep();
        return 0;
    }
    if (hidden)
        rise = 8;
    int32_t x0 = x - width / 2, x1 = x0 + width;
    int32_t y0 = y, y1 = y0 + (int32_t)steps * depth;
    int32_t top = Sectors[sector].floor_height + (int32_t)steps * rise;
    if (x0 < -32768 || x1 > 32767 || y1 > 32767) {
        Beep();
        Notify(-1, -1, "The stairs cannot be made:", "They would leave the map");
        return 0;
    }
    if (top > Sectors[sector].ceiling_height || top < -32768) {
        Beep();
        Notify(-1, -1, "The stairs cannot be made:",
               "The top step would rise above the ceiling");
        return 0;
    }
    /* The steps stand free in the Sector: no LineDef meets their edge. */
    int corners[4][2] = { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } };
    for (auto &c : corners)
        if (GetCurObject(KIND_SECTOR, (int16_t)c[0], (int16_t)c[1], (int16_t)c[0],
                         (int16_t)c[1]) != sector) {
            Beep();
            Notify(-1, -1, "The stairs cannot be made:",
                   "They do not fit inside the Sector here");
            return 0;
        }
    NeedGeometry();
    for (int16_t l = 0; l < NumLineDefs; l++)
        if (IsLineDefInside(l, (int16_t)x0, (int16_t)y0, (int16_t)x1, (int16_t)y1)) {
            Beep();
            Notify(-1, -1, "The stairs cannot be made:",
                   "They do not fit inside the Sector here");
            return 0;
        }

    int16_t tag = hidden ? FindFreeTag() : (int16_t)0;
    if (hidden && tag <= 0) {
        Beep();
        Notify(-1, -1, "The stairs cannot be made:", "There is no free tag");
        return 0;
    }
    /* West and east corners of each edge across, south to north. */
    int16_t west = NumVertexes;
    for (int k = 0; k <= steps; k++) {
        NewVertex((int16_t)x0, (int16_t)(y0 + k * depth));
        NewVertex((int16_t)x1, (int16_t)(y0 + k * depth));
    }
    auto W = [&](int k) { return (int16_t)(west + 2 * k); };
    auto E = [&](int k) { return (int16_t)(west + 2 * k + 1); };
    int16_t first = NumSectors;
    for (int k = 0; k < steps; k++) {
        InsertObject(KIND_SECTOR, sector, 0, 0);
        NeedGeometry();
        Sector &s = Sectors[NumSectors - 1];
        s.type = 0;
        s.tag = 0;
        if (!hidden)
            s.floor_height = (int16_t)(Sectors[sector].floor_height + (k + 1) * rise);
    }
    if (hidden) {
        NeedGeometry();
        Sectors[first].tag = tag;
    }
    /* The game's stair builder goes on from a step through its two-sided
       LineDefs whose front is that step and whose back has the same floor;
       so only the LineDefs between steps face forward, and every edge of
       the stairs faces the Sector around them. */
    int16_t trigger = AddTwoSided(W(0), E(0), sector, first);
    for (int k = 0; k < steps; k++) {
        int16_t s = (int16_t)(first + k);
        AddTwoSided(W(k + 1), W(k), sector, s);
        AddTwoSided(E(k), E(k + 1), sector, s);
        if (k + 1 < steps)
            AddTwoSided(W(k + 1), E(k + 1), s, (int16_t)(s + 1));
    }
    AddTwoSided(E(steps), W(steps), sector, (int16_t)(first + steps - 1));
    if (hidden) {
        NeedGeometry();
        LineDefs[trigger].type = LDT_RAISE_STAIRS;
        LineDefs[trigger].tag = tag;
    }
    MadeChanges = 1;
    MadeMapChanges = 1;
    return 1;
}
