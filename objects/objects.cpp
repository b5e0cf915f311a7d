/*
 * objects.cpp -- selection lists and object picking.
 *
 * Every editing operation names the objects it acts on with a selection
 * list.  This file keeps those lists, tells the number range of each kind,
 * finds the object under the pointer and the objects inside a dragged box,
 * and tests whether a LineDef touches a rectangle (the BLOCKMAP builder uses
 * that test as well).
 *
 * Geometry follows the level format: coordinates are 16-bit, differences of
 * coordinates wrap at 16 bits, products are 32-bit and division truncates
 * toward zero.
 */
#include "objects/objects.h"
#include "zal.h"
#include "diagnostics/diagnostics.h"
#include "memory/memory.h"
#include "objects/objects_local.h"

#include <utility>

int IsSelected(SelectionList list, int16_t objnum)
{
    for (SelectionListRec *cur = list; cur; cur = cur->next)
        if (cur->objnum == objnum)
            return 1;
    return 0;
}

void SelectObject(SelectionList *list, int16_t objnum)
{
    if (objnum < 0)
        ProgError("BUG: SelectObject called with %d", objnum);
    SelectionListRec *rec =
        (SelectionListRec *)GetMemory(sizeof(SelectionListRec));
    rec->objnum = objnum;
    rec->next = *list;
    *list = rec;
}

void UnSelectObject(SelectionList *list, int16_t objnum)
{
    if (objnum < 0)
        ProgError("BUG: UnSelectObject called with %d", objnum);
    for (SelectionList *link = list; *link; link = &(*link)->next) {
        if ((*link)->objnum == objnum) {
            SelectionListRec *rec = *link;
            *link = rec->next;
            FreeMemory(rec);
            return;
        }
    }
}

void ForgetSelection(SelectionList *list)
{
    while (*list) {
        SelectionListRec *rec = *list;
        *list = rec->next;
        FreeMemory(rec);
    }
}

int16_t GetMaxObjectNum(int16_t kind)
{
    switch (kind) {
    case KIND_THING:
        return NumThings - 1;
    case KIND_LINEDEF:
        return NumLineDefs - 1;
    case KIND_SIDEDEF:
        return NumSideDefs - 1;
    case KIND_VERTEX:
        return NumVertexes - 1;
    case KIND_SEG:
        return NumSegs - 1;
    case KIND_SSECTOR:
        return NumSSectors - 1;
    case KIND_SECTOR:
        return NumSectors - 1;
    }
    return -1;
}

/* Puts the corners of a box in order, so that x0 <= x1 and y0 <= y1. */
static void OrderBox(int16_t *x0, int16_t *y0, int16_t *x1, int16_t *y1)
{
    if (*x0 > *x1)
        std::swap(*x0, *x1);
    if (*y0 > *y1)
        std::swap(*y0, *y1);
}

static int InBox(int16_t x, int16_t y, int16_t x0, int16_t y0, int16_t x1,
                 int16_t y1)
{
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

int IsLineDefInside(int16_t ldnum, int16_t x0, int16_t y0, int16_t x1,
                    int16_t y1)
{
    ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
    return IsSegmentInBox(Vertexes[LineDefs[ldnum].start_vertex].x,
                          Vertexes[LineDefs[ldnum].start_vertex].y,
                          Vertexes[LineDefs[ldnum].end_vertex].x,
                          Vertexes[LineDefs[ldnum].end_vertex].y,
                          x0, y0, x1, y1);
}

/*
 * The Sector around a point: a ray goes from the point toward +x, and the
 * nearest LineDef it crosses tells, by the side that faces the point, which
 * Sector the point is in.  The first LineDef in number order wins a tie.
 *
 * The ray has no end.  Stopping it at the map bounds would miss every
 * LineDef drawn or dragged east of them (the bounds are only brought up to
 * date when the level is saved), and at 32767 the bound plus one would
 * wrap so that nothing was found at all.
 */
static int16_t GetSectorAt(int16_t mx, int16_t my)
{
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX, 0);
    int16_t best = -1;
    int32_t bestx = INT32_MAX;
    for (int16_t n = 0; n < NumLineDefs; n++) {
        const Vertex &s = Vertexes[LineDefs[n].start_vertex];
        const Vertex &e = Vertexes[LineDefs[n].end_vertex];
        if ((s.y > my) == (e.y > my))
            continue;
        int16_t xi = SegmentCrossing(s.y, s.x, e.y, e.x, my);
        if (xi >= mx && xi < bestx) {
            best = n;
            bestx = xi;
        }
    }
    if (best < 0)
        return -1;
    /* The first SideDef faces the point when the LineDef runs toward -y. */
    const LineDef &ld = LineDefs[best];
    if (Vertexes[ld.start_vertex].y > Vertexes[ld.end_vertex].y)
        return SideSector(ld.first_sidedef);
    return SideSector(ld.second_sidedef);
}

int16_t GetCurObject(int16_t kind, int16_t x0, int16_t y0, int16_t x1,
                     int16_t y1)
{
    OrderBox(&x0, &y0, &x1, &y1);
    switch (kind) {
    case KIND_THING:
        ObjectsNeeded(KIND_THING, 0);
        for (int16_t n = 0; n < NumThings; n++)
            if (InBox(Things[n].x, Things[n].y, x0, y0, x1, y1))
                return n;
        return -1;
    case KIND_VERTEX:
        ObjectsNeeded(KIND_VERTEX, 0);
        for (int16_t n = 0; n < NumVertexes; n++)
            if (InBox(Vertexes[n].x, Vertexes[n].y, x0, y0, x1, y1))
                return n;
        return -1;
    case KIND_LINEDEF:
        for (int16_t n = 0; n < NumLineDefs; n++)
            if (IsLineDefInside(n, x0, y0, x1, y1))
                return n;
        return -1;
    case KIND_SECTOR:
        return GetSectorAt(Middle(x0, x1), Middle(y0, y1));
    }
    return -1;
}

SelectionList SelectObjectsInBox(int16_t kind, int16_t x0, int16_t y0,
                                 int16_t x1, int16_t y1)
{
    SelectionList list = nullptr;
    OrderBox(&x0, &y0, &x1, &y1);
    switch (kind) {
    case KIND_THING:
        for (int16_t n = 0; n < NumThings; n++) {
            ObjectsNeeded(KIND_THING, 0);
            if (InBox(Things[n].x, Things[n].y, x0, y0, x1, y1))
                SelectObject(&list, n);
        }
        break;
    case KIND_VERTEX:
        for (int16_t n = 0; n < NumVertexes; n++) {
            ObjectsNeeded(KIND_VERTEX, 0);
            if (InBox(Vertexes[n].x, Vertexes[n].y, x0, y0, x1, y1))
                SelectObject(&list, n);
        }
        break;
    case KIND_LINEDEF:
        for (int16_t n = 0; n < NumLineDefs; n++) {
            ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
            const Vertex &s = Vertexes[LineDefs[n].start_vertex];
            const Vertex &e = Vertexes[LineDefs[n].end_vertex];
            if (InBox(s.x, s.y, x0, y0, x1, y1) &&
                InBox(e.x, e.y, x0, y0, x1, y1))
                SelectObject(&list, n);
        }
        break;
    case KIND_SECTOR:
        /* Every Sector, then out with those that a LineDef leaving the box
           borders; a Sector that no LineDef borders stays. */
        for (int16_t n = 0; n < NumSectors; n++)
            SelectObject(&list, n);
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX, 0);
        for (int16_t n = 0; n < NumLineDefs; n++) {
            const Vertex &s = Vertexes[LineDefs[n].start_vertex];
            const Vertex &e = Vertexes[LineDefs[n].end_vertex];
            if (InBox(s.x, s.y, x0, y0, x1, y1) &&
                InBox(e.x, e.y, x0, y0, x1, y1))
                continue;
            int16_t s1 = SideSector(LineDefs[n].first_sidedef);
            int16_t s2 = SideSector(LineDefs[n].second_sidedef);
            if (s1 >= 0)
                UnSelectObject(&list, s1);
            if (s2 >= 0)
                UnSelectObject(&list, s2);
        }
        break;
    }
    return list;
}
