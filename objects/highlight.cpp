/*
 * highlight.cpp -- the marks the editor draws over objects.
 *
 * The current object (yellow), the selection (green) and the objects that
 * share a tag with them (light red) are drawn in exclusive-or mode, so that
 * drawing the same mark a second time takes it off the screen again.
 */
#include "objects/objects.h"
#include "zal.h"
#include "platform/platform.h"
#include "memory/memory.h"
#include "display/gfx.h"
#include "objects/objects_local.h"
#include "vocabulary/vocabulary.h"

/* The square around a point, half side m map units. */
static void DrawSquare(int16_t x, int16_t y, int16_t m)
{
    DrawMapLine(x - m, y - m, x - m, y + m);
    DrawMapLine(x - m, y + m, x + m, y + m);
    DrawMapLine(x + m, y + m, x + m, y - m);
    DrawMapLine(x + m, y - m, x - m, y - m);
}

static void HighlightLineDef(int16_t n, int16_t colour)
{
    ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
    int16_t x1 = Vertexes[LineDefs[n].start_vertex].x;
    int16_t y1 = Vertexes[LineDefs[n].start_vertex].y;
    int16_t x2 = Vertexes[LineDefs[n].end_vertex].x;
    int16_t y2 = Vertexes[LineDefs[n].end_vertex].y;
    int16_t tag = LineDefs[n].tag;

    /* The tick, a third of the length, points to the first SideDef's side. */
    int16_t mx = Middle(x1, x2);
    int16_t my = Middle(y1, y2);
    DrawMapLine(mx, my, mx + (int16_t)(y2 - y1) / 3,
                my + (int16_t)(x1 - x2) / 3);
    SysScreenSetThickLines(1);
    DrawMapVector(x1, y1, x2, y2);
    if (colour != LIGHTRED && tag > 0) {
        for (int16_t s = 0; s < NumSectors; s++) {
            ObjectsNeeded(KIND_SECTOR, 0);
            if (Sectors[s].tag == tag)
                HighlightObject(KIND_SECTOR, s, LIGHTRED);
        }
    }
    SysScreenSetThickLines(0);
}

static void HighlightSector(int16_t n, int16_t colour)
{
    SysScreenSetThickLines(1);
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX, 0);
    for (int16_t l = 0; l < NumLineDefs; l++) {
        if (LineDefBorders(l, n)) {
            const Vertex &s = Vertexes[LineDefs[l].start_vertex];
            const Vertex &e = Vertexes[LineDefs[l].end_vertex];
            DrawMapLine(s.x, s.y, e.x, e.y);
        }
    }
    ObjectsNeeded(KIND_SECTOR, 0);
    int16_t tag = Sectors[n].tag;
    if (colour != LIGHTRED && tag > 0) {
        for (int16_t l = 0; l < NumLineDefs; l++) {
            ObjectsNeeded(KIND_LINEDEF, 0);
            if (LineDefs[l].tag == tag)
                HighlightObject(KIND_LINEDEF, l, LIGHTRED);
        }
    }
    SysScreenSetThickLines(0);
}

void HighlightObject(int16_t kind, int16_t objnum, int16_t colour)
{
    if (objnum < 0 || objnum > GetMaxObjectNum(kind))
        return;
    SysScreenSetXorMode(1);
    SetColor(colour);
    switch (kind) {
    case KIND_THING: {
        ObjectsNeeded(KIND_THING, 0);
        int16_t x = Things[objnum].x;
        int16_t y = Things[objnum].y;
        int16_t m = (int16_t)((3 * GetThingRadius(Things[objnum].type)) / 2);
        DrawSquare(x, y, m);
        break;
    }
    case KIND_VERTEX:
        ObjectsNeeded(KIND_VERTEX, 0);
        DrawSquare(Vertexes[objnum].x, Vertexes[objnum].y, 20);
        break;
    case KIND_LINEDEF:
        HighlightLineDef(objnum, colour);
        break;
    case KIND_SECTOR:
        HighlightSector(objnum, colour);
        break;
    }
    SysScreenSetXorMode(0);
}

void HighlightSelection(int16_t kind, SelectionList list)
{
    for (SelectionListRec *cur = list; cur; cur = cur->next)
        HighlightObject(kind, cur->objnum, GREEN);
}
