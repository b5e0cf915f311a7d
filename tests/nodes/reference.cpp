/*
 * reference.cpp -- the plain node builder the tests compare with.
 */
#include "reference.h"
#include "display/gfx.h"
#include "memory/memory.h"
#include "objects/objects.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A Seg in a singly linked list. Dividing a list relinks these same records into the right and
// left lists through next, so a Seg is on one list at a time.
struct RSeg {
    RSeg *next;
    int16_t start_vertex, end_vertex, angle, linedef, flip, dist;
};

// A side that was divided again has its right_node or left_node set and its child word left at 0.
// Otherwise the pointer is NULL and the word holds an SSector number with SSECTOR_BIT. Write turns
// the pointers into Node numbers.
struct RNode {
    int16_t x, y, dx, dy;
    NodeBox right_box, left_box;
    int16_t right_child, left_child;
    RNode *right_node, *left_node;
};

// Everything one build collects. The finished chain grows only in Leaf. The two all_ vectors own
// the memory, because a failed division abandons its lists halfway and walking them would not
// reach every record.
struct State {
    RSeg *segs = nullptr, *last_seg = nullptr;
    int num_segs = 0;
    std::vector<std::pair<int, int>> ssectors;   /* num_segs, first_seg */
    std::string log;
    SelectionList errld = nullptr;
    bool failed = false;
    std::vector<RSeg *> all_segs;   /* everything allocated, freed at the end */
    std::vector<RNode *> all_nodes;
};

// Points at the State on BuildReference's stack, so the helpers below work only while that call
// runs, and two builds cannot overlap.
State *S;

RSeg *NewSeg(RSeg init)
{
    S->all_segs.push_back(new RSeg(init));
    return S->all_segs.back();
}

// Returns a copy, so no caller holds a pointer into Vertexes while InsertObject makes the array
// grow.
Vertex V(int16_t n)
{
    ObjectsNeeded(KIND_VERTEX, 0);
    return Vertexes[n];
}

// Cross products telling on which side of line the ends of s lie: a and b for its start, c and d
// for its end. Greater first means right, equal means on the line. For a line going up with dx 0
// and dy 10, a point 5 to the right gives 50 against 0. With wrap the offsets are cut to 16 bits,
// so 40000 becomes -25536; FindLine works without it, Divide with it.
void Products(const RSeg *line, const RSeg *s, bool wrap, long *a, long *b,
              long *c, long *d)
{
    Vertex p0 = V(line->start_vertex), p1 = V(line->end_vertex);
    int16_t dx = (int16_t)(p1.x - p0.x), dy = (int16_t)(p1.y - p0.y);
    Vertex s0 = V(s->start_vertex), s1 = V(s->end_vertex);
    auto off = [&](int v, int o) -> long {
        return wrap ? (long)(int16_t)(v - o) : (long)(v - o);
    };
    *a = (long)(int32_t)(off(s0.x, p0.x) * dy);
    *b = (long)(int32_t)(off(s0.y, p0.y) * dx);
    *c = (long)(int32_t)(off(s1.x, p0.x) * dy);
    *d = (long)(int32_t)(off(s1.y, p0.y) * dx);
}

// Decides the side of a Seg lying on the line itself, where all products tie. Two opposite
// directions always differ in the sign test of at least one axis.
bool SameWay(const RSeg *line, const RSeg *s)
{
    Vertex p0 = V(line->start_vertex), p1 = V(line->end_vertex);
    int16_t dx = (int16_t)(p1.x - p0.x), dy = (int16_t)(p1.y - p0.y);
    Vertex s0 = V(s->start_vertex), s1 = V(s->end_vertex);
    int16_t sdx = (int16_t)(s1.x - s0.x), sdy = (int16_t)(s1.y - s0.y);
    return (sdx > 0) == (dx > 0) && (sdy > 0) == (dy > 0);
}

// Crosses the two endless lines; that s really reaches over n is for the caller to check from the
// products. With n from (0,0) to (0,100) and s from (-50,20) to (50,20), det is 10000 and the
// point (0,20).
int Intersection(int16_t *x, int16_t *y, const RSeg *n, const RSeg *s)
{
    Vertex n0 = V(n->start_vertex), n1 = V(n->end_vertex);
    Vertex s0 = V(s->start_vertex), s1 = V(s->end_vertex);
    double x1 = n0.x, y1 = n0.y;
    double dx1 = (int16_t)(n1.x - n0.x), dy1 = (int16_t)(n1.y - n0.y);
    double x2 = s0.x, y2 = s0.y;
    double dx2 = (int16_t)(s1.x - s0.x), dy2 = (int16_t)(s1.y - s0.y);
    double det = dy1 * dx2 - dx1 * dy2;
    // Parallel lines: x and y stay unset, so they may be used only after a return of 1.
    if (det == 0)
        return 0;
    double c1 = y1 * dx1 - x1 * dy1;
    double c2 = y2 * dx2 - x2 * dy2;
    *x = (int16_t)(int32_t)((dx1 * c2 - dx2 * c1) / det);
    *y = (int16_t)(int32_t)((dy1 * c2 - dy2 * c1) / det);
    // A crossing within 7 units, on both axes, of an end of either Seg is no split. It would cut
    // off a tiny piece.
    for (Vertex v : {n0, n1, s0, s1})
        if (v.x - 7 <= *x && *x <= v.x + 7 && v.y - 7 <= *y && *y <= v.y + 7)
            return 0;
    return 1;
}

// Tries each Seg as the partition line and returns the cheapest, or NULL when none has Segs on
// both sides. The cost is the larger side plus 8 for each split. Sides of 3 and 5 with one split
// cost 13.
RSeg *FindLine(RSeg *list)
{
    RSeg *best = nullptr;
    int best_cost = 32767;
    for (RSeg *n = list; n; n = n->next) {
        Vertex p0 = V(n->start_vertex), p1 = V(n->end_vertex);
        int16_t dx = (int16_t)(p1.x - p0.x), dy = (int16_t)(p1.y - p0.y);
        // A diagonal line starts with one split's worth of cost, so a straight one wins at equal
        // balance.
        int splits = (dx != 0 && dy != 0) ? 1 : 0, right = 0, left = 0;
        for (RSeg *s = list; s; s = s->next) {
            if (s == n) {
                // The candidate counts as right of itself, where Divide also puts it.
                right++;
                continue;
            }
            long a, b, c, d;
            Products(n, s, false, &a, &b, &c, &d);
            if (a != b && c != d && (a > b) != (c > d)) {
                int16_t x, y;
                if (Intersection(&x, &y, n, s)) {
                    splits++;
                    right++;
                    left++;
                }
            } else if (a > b || (a == b && c > d))
                right++;
            else if (a == b && c == d) {
                if (SameWay(n, s))
                    right++;
                else
                    left++;
            } else
                left++;
            // Counts only grow, so a candidate already above the best cost cannot win, and the
            // test after the loop rejects it.
            if (std::max(right, left) + 8 * splits > best_cost)
                break;
        }
        if (right > 0 && left > 0) {
            int cost = std::max(right, left) + 8 * splits;
            // Strictly less: among equal costs the first in list order stays, which makes the
            // result depend on the order of the list.
            if (cost < best_cost) {
                best = n;
                best_cost = cost;
            }
        }
    }
    return best;
}

void Widen(NodeBox *box, Vertex v)
{
    box->min_x = std::min(box->min_x, v.x);
    box->max_x = std::max(box->max_x, v.x);
    box->min_y = std::min(box->min_y, v.y);
    box->max_y = std::max(box->max_y, v.y);
}

// Two opposite corners are enough to take in a whole box. Call it only once Divide has returned
// and the child's boxes are filled.
void WidenByChild(NodeBox *box, const RNode *child)
{
    for (const NodeBox *b : {&child->right_box, &child->left_box}) {
        Widen(box, Vertex{b->min_x, b->min_y});
        Widen(box, Vertex{b->max_x, b->max_y});
    }
}

// Appends, so lists keep their order. It clears s->next, hence callers walking a list must fetch
// the next Seg first.
void Store(RSeg *s, RSeg **head, RSeg **tail, NodeBox *box)
{
    if (*tail)
        (*tail)->next = s;
    else
        *head = s;
    *tail = s;
    s->next = nullptr;
    if (!box)
        return;
    Widen(box, V(s->start_vertex));
    Widen(box, V(s->end_vertex));
}

int16_t SectorOf(const RSeg *s)
{
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    const LineDef &ld = LineDefs[s->linedef];
    int16_t sd = s->flip == 1 ? ld.second_sidedef : ld.first_sidedef;
    return SideDefs[sd].sector;
}

// False when the list can stand as one SSector: one sector throughout, and no turn the wrong way
// where one Seg ends and another starts.
bool NeedsDivision(RSeg *list)
{
    for (RSeg *s = list; s; s = s->next)
        if (SectorOf(s) != SectorOf(list))
            return true;
    for (RSeg *p = list; p; p = p->next)
        for (RSeg *q = list; q; q = q->next)
            if (q->start_vertex == p->end_vertex) {
                // The difference wraps at 16 bits: angles 0x4000 then 0 give 0x4000 and pass, 0
                // then 0x4000 give 0xC000 and call for a division.
                if ((uint16_t)(p->angle - q->angle) > 0x7FFF)
                    return true;
                if (q->end_vertex == p->start_vertex)
                    return true;
            }
    return false;
}

// Appends the whole list to the finished chain and records its range. With 5 Segs already there, a
// list of 3 becomes the pair {3, 5}. Returns the SSector number without SSECTOR_BIT.
int16_t Leaf(RSeg *list)
{
    int first = S->num_segs;
    if (S->last_seg)
        S->last_seg->next = list;
    else
        S->segs = list;
    for (RSeg *s = list; s; s = s->next) {
        S->num_segs++;
        S->last_seg = s;
    }
    S->ssectors.push_back({S->num_segs - first, first});
    return (int16_t)(S->ssectors.size() - 1);
}

// Splits the list by a partition line and finishes the right side completely before the left,
// which fixes the order of SSectors and of split Vertices. It returns NULL only if the build had
// already failed on entry.
RNode *Divide(RSeg *list)
{
    if (S->failed)
        return nullptr;
    S->all_nodes.push_back(new RNode{});
    RNode *node = S->all_nodes.back();
    // Inverted boxes, so that the first Vertex stored sets all four limits.
    node->right_box = node->left_box = NodeBox{32767, -32768, 32767, -32768};
    RSeg *rh = nullptr, *rt = nullptr, *lh = nullptr, *lt = nullptr;
    RSeg *n = FindLine(list);
    if (!n) {
        S->log += "\tNodeline could not be found.\n\t\tLineDefs in seglist:\n";
        // Without a partition line the first Seg serves as one: it goes left alone and the rest go
        // right, with no side tests.
        n = list;
        for (RSeg *cur = list, *next; cur; cur = next) {
            next = cur->next;
            char line[32];
            snprintf(line, sizeof line, "\t\t%6d\n", cur->linedef);
            S->log += line;
            // Both sides of a LineDef can be in the list, but it is to be selected once.
            if (!IsSelected(S->errld, cur->linedef))
                SelectObject(&S->errld, cur->linedef);
            if (cur == list)
                Store(cur, &lh, &lt, &node->left_box);
            else
                Store(cur, &rh, &rt, &node->right_box);
        }
        S->log += "\n";
        // The Segs are already handed out, so the dividing loop below must find nothing.
        list = nullptr;
    }
    Vertex p0 = V(n->start_vertex), p1 = V(n->end_vertex);
    node->x = p0.x;
    node->y = p0.y;
    node->dx = (int16_t)(p1.x - p0.x);
    node->dy = (int16_t)(p1.y - p0.y);
    for (RSeg *cur = list, *next; cur; cur = next) {
        next = cur->next;
        long a, b, c, d;
        Products(n, cur, true, &a, &b, &c, &d);
        // The start decides the side, then the end, then the direction. The partition Seg ties
        // with itself and goes right, uncut.
        bool right = a > b || (a == b && c > d)
                     || (a == b && c == d && SameWay(n, cur));
        int16_t x, y;
        bool split;
        if (right) {
            // The box takes in the Seg at full length, before any cut, so it still covers the old
            // end even if that part moves to the other side.
            Store(cur, &rh, &rt, &node->right_box);
            split = c < d && Intersection(&x, &y, n, cur);
        } else {
            Store(cur, &lh, &lt, &node->left_box);
            split = c > d && Intersection(&x, &y, n, cur);
        }
        if (split) {
            // The new Vertex goes to the end of the array, so the old numbers stay valid and
            // BuildReference can drop the new ones by count.
            InsertObject(KIND_VERTEX, -1, x, y);
            int16_t v = (int16_t)(NumVertexes - 1);
            RSeg *piece = NewSeg(RSeg{});
            Vertex s0 = V(cur->start_vertex);
            piece->start_vertex = v;
            // Takes the old end before cur is shortened to the new Vertex below.
            piece->end_vertex = cur->end_vertex;
            piece->angle = cur->angle;
            piece->linedef = cur->linedef;
            piece->flip = cur->flip;
            // Measured to the computed crossing, not to the stored Vertex. A Seg with dist 64 cut
            // 30 units after its start gives a piece with dist 94.
            piece->dist = (int16_t)(cur->dist
                                    + ComputeDist((int16_t)(x - s0.x),
                                                  (int16_t)(y - s0.y)));
            if (right)
                Store(piece, &lh, &lt, &node->left_box);
            else
                Store(piece, &rh, &rt, &node->right_box);
            cur->end_vertex = v;
            Widen(right ? &node->right_box : &node->left_box, V(v));
        }
    }
    // An empty side means the other holds the whole list again, and dividing that would never end.
    if (!rh || !lh) {
        S->failed = true;
        return node;
    }
    if (NeedsDivision(rh)) {
        node->right_node = Divide(rh);
        WidenByChild(&node->right_box, node->right_node);
    } else
        node->right_child = (int16_t)(Leaf(rh) | SSECTOR_BIT);
    // Keeps the left side from getting a NULL child, which WidenByChild would follow.
    if (S->failed)
        return node;
    if (NeedsDivision(lh)) {
        node->left_node = Divide(lh);
        WidenByChild(&node->left_box, node->left_node);
    } else
        node->left_child = (int16_t)(Leaf(lh) | SSECTOR_BIT);
    return node;
}

// Low byte first; negative numbers go out in two's complement, -2 as FE FF.
void Put16(std::string &out, int v)
{
    out.push_back((char)(v & 0xFF));
    out.push_back((char)((v >> 8) & 0xFF));
}

// Post-order: both subtrees are written first, so their numbers are known when the parent's child
// words go out. The root comes last, with the highest number.
int Write(std::string &out, RNode *node, int *count)
{
    int right = (uint16_t)node->right_child, left = (uint16_t)node->left_child;
    if (node->right_node)
        right = Write(out, node->right_node, count);
    if (node->left_node)
        left = Write(out, node->left_node, count);
    for (int v : {node->x, node->y, node->dx, node->dy})
        Put16(out, v);
    for (const NodeBox *b : {&node->right_box, &node->left_box})
        for (int v : {b->max_y, b->min_y, b->min_x, b->max_x})
            Put16(out, v);
    Put16(out, right);
    Put16(out, left);
    return (*count)++;
}

} // namespace

// Makes the Segs of all LineDefs, divides them, turns the result into bytes, then undoes its
// changes to the level. If a division fails, the entries stay empty but log and suspicious are
// still filled.
ReferenceBuild BuildReference(void)
{
    State state;
    S = &state;
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX, 0);
    int16_t vertices = NumVertexes;
    int16_t made = MadeChanges, mapmade = MadeMapChanges;
    RSeg *head = nullptr, *tail = nullptr;
    for (int16_t i = 0; i < NumLineDefs; i++) {
        LineDef ld = LineDefs[i];
        Vertex s = Vertexes[ld.start_vertex], e = Vertexes[ld.end_vertex];
        /* A LineDef without length makes no Seg and is suspicious. */
        if (s.x == e.x && s.y == e.y) {
            if (ld.first_sidedef >= 0 || ld.second_sidedef >= 0)
                SelectObject(&state.errld, i);
            continue;
        }
        if (ld.first_sidedef >= 0)
            Store(NewSeg(RSeg{nullptr, ld.start_vertex, ld.end_vertex,
                           ComputeAngle((int16_t)(e.x - s.x),
                                        (int16_t)(e.y - s.y)),
                           i, 0, 0}),
                  &head, &tail, nullptr);
        // The second side runs the other way, from end to start, so its angle is computed from the
        // reversed offsets.
        if (ld.second_sidedef >= 0)
            Store(NewSeg(RSeg{nullptr, ld.end_vertex, ld.start_vertex,
                           ComputeAngle((int16_t)(s.x - e.x),
                                        (int16_t)(s.y - e.y)),
                           i, 1, 0}),
                  &head, &tail, nullptr);
    }
    ReferenceBuild out;
    /* A whole level that needs no division and offers no partition line
       is one SSector without Nodes. */
    RNode *root = nullptr;
    if (head && !NeedsDivision(head) && !FindLine(head))
        Leaf(head);
    else if (head)
        root = Divide(head);
    out.split_failed = state.failed;
    out.log = state.log;
    for (SelectionListRec *r = state.errld; r; r = r->next)
        out.suspicious += std::to_string(r->objnum) + " ";
    ForgetSelection(&state.errld);
    if (!state.failed) {
        for (RSeg *s = state.segs; s; s = s->next)
            for (int v : {s->start_vertex, s->end_vertex, s->angle,
                          s->linedef, s->flip, s->dist})
                Put16(out.segs, v);
        for (auto &ss : state.ssectors) {
            Put16(out.ssectors, ss.first);
            Put16(out.ssectors, ss.second);
        }
        int count = 0;
        if (root)
            Write(out.nodes, root, &count);
        ObjectsNeeded(KIND_VERTEX, 0);
        // Has to come before the Vertex count is put back, so that the split Vertices are
        // included.
        for (int i = 0; i < NumVertexes; i++) {
            Put16(out.vertexes, Vertexes[i].x);
            Put16(out.vertexes, Vertexes[i].y);
        }
    }
    for (RSeg *seg : state.all_segs)
        delete seg;
    for (RNode *node : state.all_nodes)
        delete node;
    ObjectsNeeded(KIND_VERTEX, 0);
    // Split Vertices all lie past the old count, so cutting the array there removes just them.
    if (NumVertexes != vertices) {
        NumVertexes = vertices;
        Vertexes = (Vertex *)ResizeFarMemory(Vertexes,
                                             vertices * sizeof(Vertex));
    }
    MadeChanges = made;
    MadeMapChanges = mapmade;
    S = nullptr;
    return out;
}
