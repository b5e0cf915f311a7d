/*
 * vertices.cpp -- reshaping the network of Vertices and LineDefs.
 *
 * Turning LineDefs around, removing a Vertex between two LineDefs, merging
 * Vertices, and cutting LineDefs in two.  Every change of the arrays goes
 * through InsertObject and DeleteObjects, so SideDefs and Sectors stay
 * attached and the numbering stays right.
 */
#include "objects/objects.h"
#include "zal.h"
#include "diagnostics/diagnostics.h"
#include "memory/memory.h"
#include "ui/menus.h"
#include "objects/objects_local.h"

#include <utility>

void FlipLineDefs(SelectionList list, int16_t swapvertices)
{
    ObjectsNeeded(KIND_LINEDEF, 0);
    for (SelectionListRec *cur = list; cur; cur = cur->next) {
        if (cur->objnum < 0 || cur->objnum >= NumLineDefs)
            continue;
        LineDef &ld = LineDefs[cur->objnum];
        if (swapvertices)
            std::swap(ld.start_vertex, ld.end_vertex);
        std::swap(ld.first_sidedef, ld.second_sidedef);
    }
    MadeChanges = 1;
    MadeMapChanges = 1;
}

/*
 * The one LineDef that starts (or ends) at Vertex v, or -1 when there is
 * none or more than one.
 */
static int16_t TheLineDefAt(int16_t v, int atend)
{
    int16_t found = -1;
    ObjectsNeeded(KIND_LINEDEF, 0);
    for (int16_t l = 0; l < NumLineDefs; l++) {
        int16_t end = atend ? LineDefs[l].end_vertex : LineDefs[l].start_vertex;
        if (end != v)
            continue;
        if (found >= 0)
            return -1;
        found = l;
    }
    return found;
}

void DeleteVerticesJoinLineDefs(SelectionList list)
{
    char msg[80];
    for (SelectionListRec *cur = list; cur; cur = cur->next) {
        int16_t v = cur->objnum;
        int16_t out = TheLineDefAt(v, 0);
        int16_t in = TheLineDefAt(v, 1);
        if (out < 0 || in < 0) {
            Beep();
            snprintf(msg, sizeof msg,
                     "Cannot delete Vertex #%d and join the LineDefs", v);
            Notify(-1, -1, msg,
                   "The Vertex must be the start of one LineDef and the end "
                   "of another one");
            continue;
        }
        ObjectsNeeded(KIND_LINEDEF, 0);
        /* Two LineDefs between the same two Vertices would join into one
           from a Vertex to itself, which no node builder can use. */
        if (LineDefs[out].end_vertex == LineDefs[in].start_vertex) {
            Beep();
            snprintf(msg, sizeof msg,
                     "Cannot delete Vertex #%d and join the LineDefs", v);
            Notify(-1, -1, msg,
                   "The joined LineDef would end where it starts");
            continue;
        }
        LineDefs[in].end_vertex = LineDefs[out].end_vertex;
        DeleteObject(KIND_LINEDEF, out);
        DeleteObject(KIND_VERTEX, v);
        RenumberAfterDelete(cur->next, v);
        MadeChanges = 1;
        MadeMapChanges = 1;
    }
}

void MergeVertices(SelectionList *list)
{
    if (!*list)
        return;
    int16_t survivor = (*list)->objnum;
    UnSelectObject(list, survivor);
    if (survivor >= NumVertexes) {
        /* No LineDef may be moved onto a Vertex that does not exist. */
        Beep();
        ForgetSelection(list);
        return;
    }
    if (!*list) {
        Beep();
        Notify(-1, -1, "You must select at least two vertices", nullptr);
        return;
    }
    /* LineDefs with both ends in the list, or that would join the survivor
       to itself, keep their Vertices and go with them below. */
    ObjectsNeeded(KIND_LINEDEF, 0);
    for (int16_t l = 0; l < NumLineDefs; l++) {
        LineDef &ld = LineDefs[l];
        int instart = IsSelected(*list, ld.start_vertex);
        int inend = IsSelected(*list, ld.end_vertex);
        if (instart && !inend) {
            if (ld.end_vertex != survivor)
                ld.start_vertex = survivor;
        } else if (inend && !instart) {
            if (ld.start_vertex != survivor)
                ld.end_vertex = survivor;
        }
    }
    DeleteObjects(KIND_VERTEX, list);
}

int CheckMergedVertices(SelectionList *list)
{
    int result = 0;
    int asked = 0;
    SelectionListRec *next;
    for (SelectionListRec *cur = *list; cur; cur = next) {
        next = cur->next;
        int16_t a = cur->objnum;
        if (a < 0 || a >= NumVertexes)
            continue;
        ObjectsNeeded(KIND_VERTEX, 0);
        int16_t b;
        for (b = 0; b < NumVertexes; b++)
            if (b != a && Vertexes[b].x == Vertexes[a].x &&
                Vertexes[b].y == Vertexes[a].y)
                break;
        if (b >= NumVertexes)
            continue;
        result = 1;
        if (!asked && !Expert &&
            !Confirm(-1, -1, "Some Vertices occupy the same position",
                     "Do you want to merge them into one?"))
            return 1;
        asked = 1;

        SelectionList pair = nullptr;
        SelectObject(&pair, a);
        SelectObject(&pair, b);
        MergeVertices(&pair);

        /* The list now names the Vertex that was already there. */
        RenumberAfterDelete(*list, a);
        UnSelectObject(list, a);
        int16_t kept = b > a ? (int16_t)(b - 1) : b;
        if (!IsSelected(*list, kept))
            SelectObject(list, kept);
    }
    return result;
}

void SplitLineDefAtVertex(int16_t l, int16_t m)
{
    ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
    if (l < 0 || l >= NumLineDefs || RefVertex(m) < 0)
        return;
    int16_t endv = LineDefs[l].end_vertex;
    InsertObject(KIND_LINEDEF, l, 0, 0);
    int16_t n = NumLineDefs - 1;
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    LineDefs[l].end_vertex = m;
    LineDefs[n].start_vertex = m;
    LineDefs[n].end_vertex = endv;

    int16_t sd = RefSideDef(LineDefs[l].first_sidedef);
    if (sd >= 0) {
        InsertObject(KIND_SIDEDEF, sd, 0, 0);
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
        LineDefs[n].first_sidedef = NumSideDefs - 1;
    }
    sd = RefSideDef(LineDefs[l].second_sidedef);
    if (sd >= 0) {
        InsertObject(KIND_SIDEDEF, sd, 0, 0);
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
        LineDefs[n].second_sidedef = NumSideDefs - 1;
    }
    MadeChanges = 1;
    MadeMapChanges = 1;
}

void SplitLineDefs(SelectionList list)
{
    for (SelectionListRec *cur = list; cur; cur = cur->next) {
        int16_t l = cur->objnum;
        if (l < 0 || l >= NumLineDefs)
            continue;
        ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
        const Vertex &s = Vertexes[LineDefs[l].start_vertex];
        const Vertex &e = Vertexes[LineDefs[l].end_vertex];
        int16_t mx = Middle(s.x, e.x);
        int16_t my = Middle(s.y, e.y);

        /* InsertObject rounds the middle down to multiples of 8. */
        InsertObject(KIND_VERTEX, -1, mx, my);
        SplitLineDefAtVertex(l, (int16_t)(NumVertexes - 1));
    }
    MadeChanges = 1;
    MadeMapChanges = 1;
}
