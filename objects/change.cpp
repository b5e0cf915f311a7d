/*
 * change.cpp -- inserting, deleting, copying and moving objects.
 *
 * These are the building blocks of every edit: they change the level's
 * arrays while keeping each cross-reference right.  Deleting an object
 * deletes what depends on it and renumbers everything after it; copying a
 * set of objects copies what they depend on; dragging, rotating and scaling
 * LineDefs or Sectors works through the Vertices they use.
 *
 * The arrays may be swapped out and moved by any allocation (a new list
 * record included), so the code indexes the global arrays afresh after each
 * call that may allocate and declares its needs again after each nested
 * operation, which makes its own declaration.
 */
#include "objects/objects.h"
#include "zal.h"
#include "diagnostics/diagnostics.h"
#include "memory/memory.h"
#include "display/gfx.h"
#include "objects/objects_local.h"

#include <algorithm>

char DefaultWallTexture[9] = "STARTAN3";
char DefaultFloorTexture[9] = "FLOOR4_8";
char DefaultCeilingTexture[9] = "CEIL3_5";
int16_t DefaultFloorHeight = 0;
int16_t DefaultCeilingHeight = 400;

/* The drag's reference point, kept from one call to the next. */
static int16_t DragRefX = 0, DragRefY = 0;

/*
 * Gives a level array room for newcount records, keeping the first ones.
 * The new block is taken before the old one is let go and before the caller
 * changes the count: the allocation may swap the arrays out and back in
 * (at a new address, read back with the old count), so the global is read
 * again only after it.
 */
template <typename T>
static void SetArraySize(T *&array, int16_t count, int16_t newcount)
{
    if (newcount <= 0) {
        if (array)
            FreeFarMemory(array);
        array = nullptr;
        return;
    }
    T *block = (T *)GetFarMemory((uint32_t)newcount * sizeof(T));
    if (array) {
        memcpy(block, array, (size_t)std::min(count, newcount) * sizeof(T));
        FreeFarMemory(array);
    }
    array = block;
}

/* Appends one record; its contents are the caller's to fill. */
template <typename T> static void AppendRecord(T *&array, int16_t &count)
{
    /* Object numbers and references are 16-bit, so a kind holds at most
       32767 objects; a level cannot hold more. */
    if (count == INT16_MAX)
        ProgError("too many objects of one kind (at most %d)", INT16_MAX);
    SetArraySize(array, count, (int16_t)(count + 1));
    array[count] = T{};
    count++;
}

/* Removes record n; the later ones move down one place. */
template <typename T>
static void RemoveRecord(T *&array, int16_t &count, int16_t n)
{
    memmove(&array[n], &array[n + 1], (size_t)(count - n - 1) * sizeof(T));
    SetArraySize(array, count, (int16_t)(count - 1));
    count--;
}

static void InsertThing(int16_t copyfrom, int16_t xpos, int16_t ypos)
{
    ObjectsNeeded(KIND_THING, 0);
    if (copyfrom >= NumThings)
        copyfrom = -1;
    AppendRecord(Things, NumThings);
    Thing &t = Things[NumThings - 1];
    t.x = xpos;
    t.y = ypos;
    if (copyfrom >= 0) {
        t.type = Things[copyfrom].type;
        t.angle = Things[copyfrom].angle;
        t.flags = Things[copyfrom].flags;
    } else {
        t.type = 3004;
        t.angle = 0;
        t.flags = 7;
    }
}

static void InsertLineDef(int16_t copyfrom, int16_t xpos, int16_t ypos)
{
    ObjectsNeeded(KIND_LINEDEF, 0);
    if (copyfrom >= NumLineDefs)
        copyfrom = -1;
    if (copyfrom < 0 && NumVertexes == 0) {
        /* A LineDef's Vertices always exist: every redraw, check and
           save follows them unchecked.  In a level without any, make
           two at the insert point, 64 units apart. */
        InsertObject(KIND_VERTEX, -1, xpos, ypos);
        InsertObject(KIND_VERTEX, -1,
                     (int16_t)(xpos <= 32767 - 64 ? xpos + 64 : xpos - 64),
                     ypos);
        ObjectsNeeded(KIND_LINEDEF, 0);
    }
    AppendRecord(LineDefs, NumLineDefs);
    LineDef &ld = LineDefs[NumLineDefs - 1];
    if (copyfrom >= 0) {
        ld = LineDefs[copyfrom];
    } else {
        ld.start_vertex = 0;
        ld.end_vertex = NumVertexes - 1;
        ld.flags = 1;
        ld.type = 0;
        ld.tag = 0;
    }
    /* The caller gives the new LineDef its SideDefs. */
    ld.first_sidedef = -1;
    ld.second_sidedef = -1;
}

static void InsertSideDef(int16_t copyfrom)
{
    ObjectsNeeded(KIND_SIDEDEF, 0);
    if (copyfrom >= NumSideDefs)
        copyfrom = -1;
    AppendRecord(SideDefs, NumSideDefs);
    SideDef &sd = SideDefs[NumSideDefs - 1];
    if (copyfrom >= 0) {
        sd = SideDefs[copyfrom];
    } else {
        sd.x_offset = 0;
        sd.y_offset = 0;
        SetTexture(sd.upper_texture, "-");
        SetTexture(sd.lower_texture, "-");
        SetTexture(sd.normal_texture, DefaultWallTexture);
        sd.sector = NumSectors - 1;
    }
    MadeMapChanges = 1;
}

static void InsertVertex(int16_t xpos, int16_t ypos)
{
    ObjectsNeeded(KIND_VERTEX, 0);
    AppendRecord(Vertexes, NumVertexes);
    /* New Vertices sit on multiples of 8, rounded down. */
    Vertexes[NumVertexes - 1].x = (int16_t)(xpos & ~7);
    Vertexes[NumVertexes - 1].y = (int16_t)(ypos & ~7);
    MadeMapChanges = 1;
}

static void InsertSector(int16_t copyfrom)
{
    ObjectsNeeded(KIND_SECTOR, 0);
    if (copyfrom >= NumSectors)
        copyfrom = -1;
    AppendRecord(Sectors, NumSectors);
    Sector &s = Sectors[NumSectors - 1];
    if (copyfrom >= 0) {
        s = Sectors[copyfrom];
    } else {
        s.floor_height = DefaultFloorHeight;
        s.ceiling_height = DefaultCeilingHeight;
        SetTexture(s.floor_texture, DefaultFloorTexture);
        SetTexture(s.ceiling_texture, DefaultCeilingTexture);
        s.light = 255;
        s.type = 0;
        s.tag = 0;
    }
}

void InsertObject(int16_t kind, int16_t copyfrom, int16_t xpos, int16_t ypos)
{
    MadeChanges = 1;
    switch (kind) {
    case KIND_THING:   InsertThing(copyfrom, xpos, ypos); break;
    case KIND_LINEDEF: InsertLineDef(copyfrom, xpos, ypos); break;
    case KIND_SIDEDEF: InsertSideDef(copyfrom); break;
    case KIND_VERTEX:  InsertVertex(xpos, ypos); break;
    case KIND_SECTOR:  InsertSector(copyfrom); break;
    default:           Beep(); break;
    }
}

static void DeleteSideDef(int16_t n)
{
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    for (int16_t l = 0; l < NumLineDefs; l++) {
        LineDef &ld = LineDefs[l];
        if (ld.first_sidedef == n)
            ld.first_sidedef = -1;
        else if (ld.first_sidedef > n)
            ld.first_sidedef--;
        if (ld.second_sidedef == n)
            ld.second_sidedef = -1;
        else if (ld.second_sidedef > n)
            ld.second_sidedef--;
    }
    RemoveRecord(SideDefs, NumSideDefs, n);
    MadeMapChanges = 1;
}

static void DeleteLineDef(int16_t n)
{
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    int16_t sd = RefSideDef(LineDefs[n].first_sidedef);
    if (sd >= 0)
        DeleteObject(KIND_SIDEDEF, sd);
    /* Read after the first deletion, which may have renumbered it. */
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    sd = RefSideDef(LineDefs[n].second_sidedef);
    if (sd >= 0)
        DeleteObject(KIND_SIDEDEF, sd);
    ObjectsNeeded(KIND_LINEDEF, 0);
    RemoveRecord(LineDefs, NumLineDefs, n);
    MadeMapChanges = 1;
}

static void DeleteVertex(int16_t n)
{
    ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
    for (int16_t l = 0; l < NumLineDefs;) {
        if (LineDefs[l].start_vertex == n || LineDefs[l].end_vertex == n) {
            DeleteObject(KIND_LINEDEF, l);
            ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
            continue;
        }
        if (LineDefs[l].start_vertex > n)
            LineDefs[l].start_vertex--;
        if (LineDefs[l].end_vertex > n)
            LineDefs[l].end_vertex--;
        l++;
    }
    RemoveRecord(Vertexes, NumVertexes, n);
    MadeMapChanges = 1;
}

static void DeleteSector(int16_t n)
{
    ObjectsNeeded(KIND_SIDEDEF, KIND_SECTOR, 0);
    for (int16_t s = 0; s < NumSideDefs;) {
        if (SideDefs[s].sector == n) {
            DeleteObject(KIND_SIDEDEF, s);
            ObjectsNeeded(KIND_SIDEDEF, KIND_SECTOR, 0);
            continue;
        }
        if (SideDefs[s].sector > n)
            SideDefs[s].sector--;
        s++;
    }
    RemoveRecord(Sectors, NumSectors, n);
    MadeMapChanges = 1;
}

void DeleteObjects(int16_t kind, SelectionList *list)
{
    MadeChanges = 1;
    if (kind != KIND_THING && kind != KIND_LINEDEF && kind != KIND_SIDEDEF &&
        kind != KIND_VERTEX && kind != KIND_SECTOR) {
        Beep();
        ForgetSelection(list);
        return;
    }
    while (*list) {
        int16_t n = (*list)->objnum;
        /* A number that names nothing only leaves the list. */
        if (n >= 0 && n <= GetMaxObjectNum(kind)) {
            switch (kind) {
            case KIND_THING:
                ObjectsNeeded(KIND_THING, 0);
                RemoveRecord(Things, NumThings, n);
                break;
            case KIND_LINEDEF:
                DeleteLineDef(n);
                break;
            case KIND_SIDEDEF:
                DeleteSideDef(n);
                break;
            case KIND_VERTEX:
                DeleteVertex(n);
                break;
            case KIND_SECTOR:
                DeleteSector(n);
                break;
            }
            RenumberAfterDelete(*list, n);
        }
        SelectionListRec *front = *list;
        *list = front->next;
        FreeMemory(front);
    }
}

void DeleteObject(int16_t kind, int16_t objnum)
{
    SelectionList list = nullptr;
    SelectObject(&list, objnum);
    DeleteObjects(kind, &list);
}

static void CopyLineDefs(SelectionList list)
{
    /* Sources and copies of the Vertices, element for element. */
    SelectionList vsrc = nullptr, vcopy = nullptr;
    int16_t count = NumLineDefs;
    for (SelectionListRec *cur = list; cur; cur = cur->next) {
        if (cur->objnum < 0 || cur->objnum >= count)
            continue;
        InsertObject(KIND_LINEDEF, cur->objnum, 0, 0);
        cur->objnum = NumLineDefs - 1;
        ObjectsNeeded(KIND_LINEDEF, 0);
        int16_t ends[2] = {LineDefs[cur->objnum].start_vertex,
                           LineDefs[cur->objnum].end_vertex};
        for (int16_t v : ends) {
            if (!IsSelected(vsrc, v)) {
                SelectObject(&vsrc, v);
                SelectObject(&vcopy, v);
            }
        }
    }
    CopyObjects(KIND_VERTEX, vcopy);
    ObjectsNeeded(KIND_LINEDEF, 0);
    for (SelectionListRec *s = vsrc, *c = vcopy; s && c;
         s = s->next, c = c->next) {
        for (SelectionListRec *cur = list; cur; cur = cur->next) {
            if (cur->objnum < 0 || cur->objnum >= NumLineDefs)
                continue;
            LineDef &ld = LineDefs[cur->objnum];
            if (ld.start_vertex == s->objnum)
                ld.start_vertex = c->objnum;
            if (ld.end_vertex == s->objnum)
                ld.end_vertex = c->objnum;
        }
    }
    ForgetSelection(&vsrc);
    ForgetSelection(&vcopy);
}

static void CopySectors(SelectionList list)
{
    /* The LineDefs around the Sectors, and their copies. */
    SelectionList lsrc = nullptr, lcopy = nullptr;
    int16_t count = NumSectors;
    for (SelectionListRec *cur = list; cur; cur = cur->next) {
        for (int16_t l = 0; l < NumLineDefs; l++) {
            ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
            if (LineDefBorders(l, cur->objnum) && !IsSelected(lsrc, l)) {
                SelectObject(&lsrc, l);
                SelectObject(&lcopy, l);
            }
        }
    }
    CopyObjects(KIND_LINEDEF, lcopy);

    /* The copies get copies of the SideDefs; the two lists then name the
       new first and second SideDefs (-1 where a side is absent). */
    for (SelectionListRec *s = lsrc, *c = lcopy; s && c;
         s = s->next, c = c->next) {
        int16_t newsd[2] = {-1, -1};
        for (int side = 0; side < 2; side++) {
            ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
            const LineDef &src = LineDefs[s->objnum];
            int16_t sd =
                RefSideDef(side == 0 ? src.first_sidedef : src.second_sidedef);
            if (sd < 0)
                continue;
            InsertObject(KIND_SIDEDEF, sd, 0, 0);
            newsd[side] = NumSideDefs - 1;
            ObjectsNeeded(KIND_LINEDEF, 0);
            if (side == 0)
                LineDefs[c->objnum].first_sidedef = newsd[side];
            else
                LineDefs[c->objnum].second_sidedef = newsd[side];
        }
        s->objnum = newsd[0];
        c->objnum = newsd[1];
    }

    /* Each copied Sector takes the new SideDefs that faced its source; new
       SideDefs that face a Sector left out keep pointing to it. */
    for (SelectionListRec *cur = list; cur; cur = cur->next) {
        int16_t s = cur->objnum;
        if (s < 0 || s >= count)
            continue;
        InsertObject(KIND_SECTOR, s, 0, 0);
        int16_t news = NumSectors - 1;
        ObjectsNeeded(KIND_SIDEDEF, 0);
        for (SelectionList side : {lsrc, lcopy})
            for (SelectionListRec *p = side; p; p = p->next)
                if (p->objnum >= 0 && SideDefs[p->objnum].sector == s)
                    SideDefs[p->objnum].sector = news;
        cur->objnum = news;
    }
    ForgetSelection(&lsrc);
    ForgetSelection(&lcopy);
}

/*
 * A number that names nothing when the copy starts stays in the list as it
 * is; the counts are taken first, so that the copies appended meanwhile do
 * not make it name one of them.
 */
void CopyObjects(int16_t kind, SelectionList list)
{
    if (!list)
        return;
    int16_t count = (int16_t)(GetMaxObjectNum(kind) + 1);
    switch (kind) {
    case KIND_THING:
        for (SelectionListRec *cur = list; cur; cur = cur->next) {
            ObjectsNeeded(KIND_THING, 0);
            if (cur->objnum < 0 || cur->objnum >= count)
                continue;
            InsertObject(KIND_THING, cur->objnum, Things[cur->objnum].x,
                         Things[cur->objnum].y);
            cur->objnum = NumThings - 1;
        }
        MadeChanges = 1;
        break;
    case KIND_VERTEX:
        for (SelectionListRec *cur = list; cur; cur = cur->next) {
            ObjectsNeeded(KIND_VERTEX, 0);
            if (cur->objnum < 0 || cur->objnum >= count)
                continue;
            InsertObject(KIND_VERTEX, cur->objnum, Vertexes[cur->objnum].x,
                         Vertexes[cur->objnum].y);
            cur->objnum = NumVertexes - 1;
        }
        MadeChanges = 1;
        MadeMapChanges = 1;
        break;
    case KIND_LINEDEF:
        CopyLineDefs(list);
        break;
    case KIND_SECTOR:
        CopySectors(list);
        break;
    }
}

/* The Vertices that the LineDefs of the list use, each once. */
static SelectionList VerticesOfLineDefs(SelectionList list)
{
    SelectionList vlist = nullptr;
    for (SelectionListRec *cur = list; cur; cur = cur->next) {
        ObjectsNeeded(KIND_LINEDEF, 0);
        if (cur->objnum < 0 || cur->objnum >= NumLineDefs)
            continue;
        int16_t ends[2] = {LineDefs[cur->objnum].start_vertex,
                           LineDefs[cur->objnum].end_vertex};
        for (int16_t v : ends)
            if (!IsSelected(vlist, v))
                SelectObject(&vlist, v);
    }
    return vlist;
}

/* The Vertices of every LineDef that borders a Sector of the list. */
static SelectionList VerticesOfSectors(SelectionList list)
{
    SelectionList vlist = nullptr;
    for (int16_t l = 0; l < NumLineDefs; l++) {
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
        int16_t s1 = SideSector(LineDefs[l].first_sidedef);
        int16_t s2 = SideSector(LineDefs[l].second_sidedef);
        if (!(s1 >= 0 && IsSelected(list, s1)) &&
            !(s2 >= 0 && IsSelected(list, s2)))
            continue;
        int16_t ends[2] = {LineDefs[l].start_vertex, LineDefs[l].end_vertex};
        for (int16_t v : ends)
            if (!IsSelected(vlist, v))
                SelectObject(&vlist, v);
    }
    return vlist;
}

int MoveObjectsToCoords(int16_t kind, SelectionList list, int16_t newx,
                        int16_t newy, int16_t grid)
{
    /* For a power of two, the nearest multiple of the grid, halves rounded
       up; without a grid, Vertices go to the nearest multiple of 8. */
    if (grid > 0) {
        newx = (int16_t)((newx + grid / 2) & ~(grid - 1));
        newy = (int16_t)((newy + grid / 2) & ~(grid - 1));
    } else if (kind == KIND_VERTEX) {
        newx = (int16_t)((newx + 4) & ~7);
        newy = (int16_t)((newy + 4) & ~7);
    }
    /* LineDefs and Sectors are not snapped here but through their Vertices
       below, so without a grid the reference point of a drag start keeps
       its odd units and the first step may move them by a distance that is
       no multiple of 8; only the Vertices' new places are rounded. */
    if (!list) {
        DragRefX = newx;
        DragRefY = newy;
        return 1;
    }
    int16_t dx = (int16_t)(newx - DragRefX);
    int16_t dy = (int16_t)(newy - DragRefY);
    if (dx == 0 && dy == 0)
        return 0;

    SelectionList vlist = nullptr;
    switch (kind) {
    case KIND_THING:
        ObjectsNeeded(KIND_THING, 0);
        for (SelectionListRec *cur = list; cur; cur = cur->next) {
            if (cur->objnum < 0 || cur->objnum >= NumThings)
                continue;
            Things[cur->objnum].x += dx;
            Things[cur->objnum].y += dy;
        }
        DragRefX = newx;
        DragRefY = newy;
        MadeChanges = 1;
        break;
    case KIND_VERTEX:
        ObjectsNeeded(KIND_VERTEX, 0);
        for (SelectionListRec *cur = list; cur; cur = cur->next) {
            if (cur->objnum < 0 || cur->objnum >= NumVertexes)
                continue;
            Vertexes[cur->objnum].x += dx;
            Vertexes[cur->objnum].y += dy;
        }
        DragRefX = newx;
        DragRefY = newy;
        MadeChanges = 1;
        MadeMapChanges = 1;
        break;
    case KIND_LINEDEF:
        vlist = VerticesOfLineDefs(list);
        MoveObjectsToCoords(KIND_VERTEX, vlist, newx, newy, grid);
        ForgetSelection(&vlist);
        break;
    case KIND_SECTOR:
        vlist = VerticesOfSectors(list);
        MoveObjectsToCoords(KIND_VERTEX, vlist, newx, newy, grid);
        ForgetSelection(&vlist);
        break;
    }
    return 1;
}

static void GetMapCentre(int16_t *xpos, int16_t *ypos)
{
    *xpos = Middle(MapMinX, MapMaxX);
    *ypos = Middle(MapMinY, MapMaxY);
}

/* The middle of a LineDef. */
static void GetLineDefMiddle(int16_t ld, int16_t *xpos, int16_t *ypos)
{
    ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
    const Vertex &s = Vertexes[LineDefs[ld].start_vertex];
    const Vertex &e = Vertexes[LineDefs[ld].end_vertex];
    *xpos = Middle(s.x, e.x);
    *ypos = Middle(s.y, e.y);
}

void GetObjectCoords(int16_t kind, int16_t objnum, int16_t *xpos,
                     int16_t *ypos)
{
    switch (kind) {
    case KIND_THING:
    case KIND_VERTEX:
    case KIND_LINEDEF:
    case KIND_SIDEDEF:
    case KIND_SECTOR:
        /* A number that names nothing gives the map centre. */
        if (objnum < 0 || objnum > GetMaxObjectNum(kind)) {
            GetMapCentre(xpos, ypos);
            return;
        }
        break;
    default:
        return;
    }
    switch (kind) {
    case KIND_THING:
        ObjectsNeeded(KIND_THING, 0);
        *xpos = Things[objnum].x;
        *ypos = Things[objnum].y;
        break;
    case KIND_VERTEX:
        ObjectsNeeded(KIND_VERTEX, 0);
        *xpos = Vertexes[objnum].x;
        *ypos = Vertexes[objnum].y;
        break;
    case KIND_LINEDEF:
        GetLineDefMiddle(objnum, xpos, ypos);
        break;
    case KIND_SIDEDEF:
        ObjectsNeeded(KIND_LINEDEF, 0);
        for (int16_t l = 0; l < NumLineDefs; l++) {
            if (LineDefs[l].first_sidedef == objnum ||
                LineDefs[l].second_sidedef == objnum) {
                GetLineDefMiddle(l, xpos, ypos);
                return;
            }
        }
        GetMapCentre(xpos, ypos);
        break;
    case KIND_SECTOR: {
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX, 0);
        int32_t sumx = 0, sumy = 0, count = 0;
        for (int16_t l = 0; l < NumLineDefs; l++) {
            if (!LineDefBorders(l, objnum))
                continue;
            const Vertex &s = Vertexes[LineDefs[l].start_vertex];
            const Vertex &e = Vertexes[LineDefs[l].end_vertex];
            sumx += s.x + e.x;
            sumy += s.y + e.y;
            count += 2;
        }
        if (count == 0) {
            GetMapCentre(xpos, ypos);
            return;
        }
        *xpos = (int16_t)((sumx + count / 2) / count);
        *ypos = (int16_t)((sumy + count / 2) / count);
        break;
    }
    }
}

void RotateAndScaleObjects(int16_t kind, SelectionList list, double angle,
                           double scale)
{
    if (!list)
        return;
    SelectionList vlist = nullptr;
    switch (kind) {
    case KIND_THING:
    case KIND_VERTEX: {
        int isthing = kind == KIND_THING;
        if (isthing)
            ObjectsNeeded(KIND_THING, 0);
        else
            ObjectsNeeded(KIND_VERTEX, 0);
        int16_t max = GetMaxObjectNum(kind);
        int32_t sumx = 0, sumy = 0, count = 0;
        for (SelectionListRec *cur = list; cur; cur = cur->next) {
            if (cur->objnum < 0 || cur->objnum > max)
                continue;
            sumx += isthing ? Things[cur->objnum].x : Vertexes[cur->objnum].x;
            sumy += isthing ? Things[cur->objnum].y : Vertexes[cur->objnum].y;
            count++;
        }
        if (count == 0)
            return;
        /* The rounded mean of the positions. */
        int16_t cx = (int16_t)((sumx + count / 2) / count);
        int16_t cy = (int16_t)((sumy + count / 2) / count);
        for (SelectionListRec *cur = list; cur; cur = cur->next) {
            if (cur->objnum < 0 || cur->objnum > max)
                continue;
            int16_t &x = isthing ? Things[cur->objnum].x
                                 : Vertexes[cur->objnum].x;
            int16_t &y = isthing ? Things[cur->objnum].y
                                 : Vertexes[cur->objnum].y;
            int16_t dx = (int16_t)(x - cx);
            int16_t dy = (int16_t)(y - cy);
            RotateAndScaleCoords(&dx, &dy, angle, scale);
            if (isthing) {
                x = (int16_t)(cx + dx);
                y = (int16_t)(cy + dy);
            } else {
                /* Vertices go to the nearest multiple of 8. */
                x = (int16_t)((cx + dx + 4) & ~7);
                y = (int16_t)((cy + dy + 4) & ~7);
            }
        }
        MadeChanges = 1;
        if (!isthing)
            MadeMapChanges = 1;
        break;
    }
    case KIND_LINEDEF:
        vlist = VerticesOfLineDefs(list);
        RotateAndScaleObjects(KIND_VERTEX, vlist, angle, scale);
        ForgetSelection(&vlist);
        break;
    case KIND_SECTOR:
        vlist = VerticesOfSectors(list);
        RotateAndScaleObjects(KIND_VERTEX, vlist, angle, scale);
        ForgetSelection(&vlist);
        break;
    }
}

int16_t FindFreeTag(void)
{
    /* One bit per tag that some LineDef or Sector uses. */
    uint8_t used[(INT16_MAX + 1) / 8] = {};
    ObjectsNeeded(KIND_LINEDEF, KIND_SECTOR, 0);
    for (int16_t l = 0; l < NumLineDefs; l++)
        if (LineDefs[l].tag > 0)
            used[LineDefs[l].tag / 8] |= 1 << (LineDefs[l].tag % 8);
    for (int16_t s = 0; s < NumSectors; s++)
        if (Sectors[s].tag > 0)
            used[Sectors[s].tag / 8] |= 1 << (Sectors[s].tag % 8);
    for (int t = 1; t <= INT16_MAX; t++)
        if (!(used[t / 8] & (1 << (t % 8))))
            return (int16_t)t;
    /* Every positive tag is taken: no tag links nothing. */
    return 0;
}
