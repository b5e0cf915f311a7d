/*
 * selconv.cpp -- turning the marked objects into objects of another kind:
 * the selection carried over when the edit mode changes, LineDefs joining
 * the marked Vertices, and a Sector enclosed by the marked LineDefs.
 *
 * Membership tests over whole levels use a bit per object rather than
 * walking the list for every LineDef; the lists come out exactly as the
 * walks would build them.
 */
#include "editor/editor.h"
#include "zal.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "objects/objects.h"
#include "ui/menus.h"
#include "diagnostics/diagnostics.h"

#include <cstring>

/* One byte per object number 0 .. count - 1, set for those in the list
   (numbers outside that range are left out).  Free with FreeMemory. */
static uint8_t *MarksOf(SelectionList list, int16_t count)
{
    uint8_t *marks = (uint8_t *)GetFarMemory(count > 0 ? (uint32_t)count : 1);
    memset(marks, 0, count > 0 ? (size_t)count : 1);
    for (SelectionListRec *cur = list; cur; cur = cur->next)
        if (cur->objnum >= 0 && cur->objnum < count)
            marks[cur->objnum] = 1;
    return marks;
}

static SelectionList SectorsToLineDefs(SelectionList list)
{
    uint8_t *sectors = MarksOf(list, NumSectors);
    SelectionList result = nullptr;
    for (int16_t n = 0; n < NumLineDefs; n++) {
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
        int16_t s1 = SectorOfSide(n, 1), s2 = SectorOfSide(n, 2);
        if ((s1 >= 0 && sectors[s1]) || (s2 >= 0 && sectors[s2]))
            SelectObject(&result, n);
    }
    FreeFarMemory(sectors);
    return result;
}

static SelectionList LineDefsToVertices(SelectionList *list)
{
    SelectionList result = nullptr;
    while (*list != nullptr) {
        int16_t n = (*list)->objnum;
        UnSelectObject(list, n);
        ObjectsNeeded(KIND_LINEDEF, 0);
        if (n >= NumLineDefs)
            continue;
        int16_t start = RefVertex(LineDefs[n].start_vertex);
        int16_t end = RefVertex(LineDefs[n].end_vertex);
        if (start >= 0 && !IsSelected(result, start))
            SelectObject(&result, start);
        if (end >= 0 && !IsSelected(result, end))
            SelectObject(&result, end);
    }
    return result;
}

static SelectionList LineDefsToSectors(SelectionList list)
{
    uint8_t *linedefs = MarksOf(list, NumLineDefs);
    uint8_t *bordered = MarksOf(nullptr, NumSectors);
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    for (int16_t n = 0; n < NumLineDefs; n++) {
        if (linedefs[n])
            continue;
        for (int side = 1; side <= 2; side++) {
            int16_t s = SectorOfSide(n, side);
            if (s >= 0)
                bordered[s] = 1;
        }
    }
    /* Every Sector went in, in number order, and those an unselected
       LineDef borders came out again. */
    SelectionList result = nullptr;
    for (int16_t s = 0; s < NumSectors; s++)
        if (!bordered[s])
            SelectObject(&result, s);
    FreeFarMemory(bordered);
    FreeFarMemory(linedefs);
    return result;
}

static SelectionList VerticesToLineDefs(SelectionList list)
{
    uint8_t *vertices = MarksOf(list, NumVertexes);
    SelectionList result = nullptr;
    for (int16_t n = 0; n < NumLineDefs; n++) {
        ObjectsNeeded(KIND_LINEDEF, 0);
        int16_t v1 = RefVertex(LineDefs[n].start_vertex);
        int16_t v2 = RefVertex(LineDefs[n].end_vertex);
        if (v1 >= 0 && v2 >= 0 && vertices[v1] && vertices[v2])
            SelectObject(&result, n);
    }
    FreeFarMemory(vertices);
    return result;
}

void ConvertSelection(int16_t oldmode, int16_t newmode, SelectionList *list)
{
    if (*list == nullptr)
        return;
    SelectionList result = nullptr;
    if (oldmode == KIND_SECTOR && newmode == KIND_LINEDEF)
        result = SectorsToLineDefs(*list);
    else if (oldmode == KIND_LINEDEF && newmode == KIND_VERTEX)
        result = LineDefsToVertices(list);
    else if (oldmode == KIND_LINEDEF && newmode == KIND_SECTOR)
        result = LineDefsToSectors(*list);
    else if (oldmode == KIND_VERTEX && newmode == KIND_LINEDEF)
        result = VerticesToLineDefs(*list);
    ForgetSelection(list);
    *list = result;
}

/* The first LineDef, in number order, joining the two Vertices either way
   round; -1 when there is none. */
static int16_t FindLineDefBetween(int16_t a, int16_t b)
{
    ObjectsNeeded(KIND_LINEDEF, 0);
    for (int16_t n = 0; n < NumLineDefs; n++) {
        const LineDef &ld = LineDefs[n];
        if ((ld.start_vertex == a && ld.end_vertex == b) ||
            (ld.start_vertex == b && ld.end_vertex == a))
            return n;
    }
    return -1;
}

/* The LineDef joining two Vertices: an existing one, or a new one without
   SideDefs running from 'from' to 'to'. */
static int16_t LineDefBetween(int16_t from, int16_t to)
{
    int16_t n = FindLineDefBetween(from, to);
    if (n >= 0)
        return n;
    InsertObject(KIND_LINEDEF, -1, 0, 0);
    ObjectsNeeded(KIND_LINEDEF, 0);
    n = (int16_t)(NumLineDefs - 1);
    LineDefs[n].start_vertex = from;
    LineDefs[n].end_vertex = to;
    MadeChanges = 1;
    MadeMapChanges = 1;
    return n;
}

int16_t InsertLineDefsAlongVertices(SelectionList *list, int closeloop)
{
    if (*list == nullptr || (*list)->next == nullptr)
        return -1;
    /* The list runs from the Vertex marked last to the one marked first. */
    int16_t closing = (*list)->next->next != nullptr ? (*list)->objnum : -1;
    int16_t current = -1;
    SelectionListRec *e = *list;
    for (; e->next != nullptr; e = e->next) {
        current = LineDefBetween(e->next->objnum, e->objnum);
        e->objnum = current;
    }
    /* e is the last element, still holding the Vertex marked first. */
    if (closing >= 0 && closeloop) {
        current = LineDefBetween(closing, e->objnum);
        e->objnum = current;
    } else {
        /* Take out this very element: an earlier one may by now hold a
           LineDef number equal to its Vertex number. */
        SelectionListRec *prev = *list;
        while (prev->next != e)
            prev = prev->next;
        prev->next = nullptr;
        FreeMemory(e);
    }
    return current;
}

/* Copies the heights, flats and light (not the type or tag) of Sector
   from to Sector to. */
static void CopySectorLooks(int16_t from, int16_t to)
{
    Sector &d = Sectors[to];
    const Sector &s = Sectors[from];
    d.floor_height = s.floor_height;
    d.ceiling_height = s.ceiling_height;
    memcpy(d.floor_texture, s.floor_texture, 8);
    memcpy(d.ceiling_texture, s.ceiling_texture, 8);
    d.light = s.light;
}

int InsertSectorFromLineDefs(SelectionList *list)
{
    ObjectsNeeded(KIND_LINEDEF, 0);
    for (SelectionListRec *cur = *list; cur; cur = cur->next) {
        int16_t n = cur->objnum;
        if (n < 0 || n >= NumLineDefs)
            continue;
        if (RefSideDef(LineDefs[n].first_sidedef) >= 0 &&
            RefSideDef(LineDefs[n].second_sidedef) >= 0) {
            char line[60];
            snprintf(line, sizeof line, "LineDef #%d already has two SideDefs",
                     n);
            Beep();
            Notify(-1, -1, "Error: cannot add the new Sector", line);
            return 0;
        }
    }
    if (*list == nullptr)
        return 0;

    InsertObject(KIND_SECTOR, -1, 0, 0);
    int16_t s = (int16_t)(NumSectors - 1);
    for (SelectionListRec *cur = *list; cur; cur = cur->next) {
        int16_t n = cur->objnum;
        ObjectsNeeded(KIND_LINEDEF, 0);
        if (n < 0 || n >= NumLineDefs)
            continue;
        InsertObject(KIND_SIDEDEF, -1, 0, 0);
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_SECTOR, 0);
        int16_t sd = (int16_t)(NumSideDefs - 1);
        SideDefs[sd].sector = s;
        LineDef &ld = LineDefs[n];
        int16_t first = RefSideDef(ld.first_sidedef);
        if (first >= 0) {
            int16_t t = RefSector(SideDefs[first].sector);
            if (t >= 0)
                CopySectorLooks(t, s);
            /* The wall opens: two-sided and passable, its other flags
               (unpegging, secret, ...) kept.  Its texture moves to the
               upper and lower parts that have none, which show where the
               new Sector's floor or ceiling comes to differ. */
            ld.second_sidedef = sd;
            ld.flags = (int16_t)((ld.flags | 4) & ~1);
            SideDef &wall = SideDefs[first];
            if (!IsNoTexture(wall.normal_texture)) {
                if (IsNoTexture(wall.upper_texture))
                    memcpy(wall.upper_texture, wall.normal_texture, 8);
                if (IsNoTexture(wall.lower_texture))
                    memcpy(wall.lower_texture, wall.normal_texture, 8);
            }
            memcpy(SideDefs[sd].normal_texture, "-\0\0\0\0\0\0\0", 8);
            memcpy(wall.normal_texture, "-\0\0\0\0\0\0\0", 8);
        } else {
            ld.first_sidedef = sd;
        }
    }
    MadeChanges = 1;
    MadeMapChanges = 1;
    ForgetSelection(list);
    SelectObject(list, s);
    return 1;
}
