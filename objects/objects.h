/*
 * objects.h -- selection, picking, highlighting and every operation on the
 * level's objects.
 */
#ifndef ZAL_OBJECTS_OBJECTS_H
#define ZAL_OBJECTS_OBJECTS_H

#include "zal.h"

#include <cstring>

/*
 * Every operation declares the arrays it reads with ObjectsNeeded and
 * keeps no pointer into them across an allocation.  A SideDef or Sector
 * number outside its array counts as none (-1) wherever it is followed.
 */

/* 1 when the number is in the list, else 0. */
int  IsSelected(SelectionList list, int16_t objnum);
/* Puts a number (0 or more) in front of the list; a negative one is a BUG. */
void SelectObject(SelectionList *list, int16_t objnum);
/* Takes the number out of the list, if there; a negative one is a BUG. */
void UnSelectObject(SelectionList *list, int16_t objnum);
/* Frees every record of the list, which becomes empty. */
void ForgetSelection(SelectionList *list);
/* The highest valid number of a kind; -1 when it has none (Nodes never). */
int16_t GetMaxObjectNum(int16_t kind);
/* The lowest-numbered object of a kind at the box (corners in any order),
   a Sector by a ray cast east from its centre; -1 when there is none. */
int16_t GetCurObject(int16_t kind, int16_t x0, int16_t y0,
                     int16_t x1, int16_t y1);
/* A new list, highest number first, of the objects of a kind in the box:
   LineDefs with both ends in it, Sectors with every LineDef in it. */
SelectionList SelectObjectsInBox(int16_t kind, int16_t x0, int16_t y0,
                                 int16_t x1, int16_t y1);
/* 1 when some point of the LineDef lies in the box (x0 <= x1, y0 <= y1). */
int  IsLineDefInside(int16_t ldnum, int16_t x0, int16_t y0,
                     int16_t x1, int16_t y1);
/* Draws an object's mark in exclusive-or mode (drawn twice, it is gone),
   with the objects that share its tag in light red. */
void HighlightObject(int16_t kind, int16_t objnum, int16_t colour);
/* Marks every object of the list in green. */
void HighlightSelection(int16_t kind, SelectionList list);

/* Appends one object (the new count - 1), with the defaults or the fields
   of object copyfrom; x and y place Things and Vertices, Vertices rounded
   down to multiples of 8.  A new LineDef has no SideDefs. */
void InsertObject(int16_t kind, int16_t copyfrom, int16_t xpos, int16_t ypos);
/* Deletes one object with everything that depends on it. */
void DeleteObject(int16_t kind, int16_t objnum);
/* Deletes the listed objects with their dependents and renumbers the rest
   (the list with them, as it goes); the list ends empty. */
void DeleteObjects(int16_t kind, SelectionList *list);
/* Duplicates the objects with the Vertices, LineDefs and SideDefs they
   need; the list then names the copies. */
void CopyObjects(int16_t kind, SelectionList list);
/* Moves the objects by the step from the drag's reference point to (x, y)
   snapped to the grid (or Vertices to multiples of 8); an empty list only
   sets the reference point.  Returns 0 when nothing had to move. */
int  MoveObjectsToCoords(int16_t kind, SelectionList list,
                         int16_t newx, int16_t newy, int16_t grid);
/* A point of the object: its place, a LineDef's middle, the mean of a
   Sector's LineDef ends; the map centre for what has none. */
void GetObjectCoords(int16_t kind, int16_t objnum, int16_t *xpos,
                     int16_t *ypos);
/* Turns the objects by angle (radians) and scales them about their
   centre; Vertices end on multiples of 8. */
void RotateAndScaleObjects(int16_t kind, SelectionList list,
                           double angle, double scale);
/* The smallest tag (1 or more) of no LineDef and no Sector; 0 if none. */
int16_t FindFreeTag(void);

/* Exchanges each LineDef's SideDefs, with swapvertices also its ends. */
void FlipLineDefs(SelectionList list, int16_t swapvertices);
/* Removes each Vertex that ends one LineDef and starts one other, joining
   the two; any other Vertex is refused with a notice. */
void DeleteVerticesJoinLineDefs(SelectionList list);
/* Merges the listed Vertices into the one in front, deleting the LineDefs
   that would shrink to it; the list is used up. */
void MergeVertices(SelectionList *list);
/* Offers to merge each listed Vertex into another at the same place, which
   the list then names; 1 when some Vertex shared its place. */
int  CheckMergedVertices(SelectionList *list);
/* Cuts each LineDef at its middle (rounded down to multiples of 8); the
   new half gets copies of the SideDefs. */
void SplitLineDefs(SelectionList list);
/* Cuts the LineDef at the Vertex (wherever it lies): the LineDef ends
   there and a copy, with copies of its SideDefs, runs on to its end. */
void SplitLineDefAtVertex(int16_t linedef, int16_t vertex);

/* Cuts the Sector around the two Vertices along a new LineDef between
   them; the sides walked from the first Vertex to the second go to the new
   Sector.  Refuses, changing nothing, unless both lie on one closed
   boundary of it: with a beep alone for the same Vertex twice or one that
   does not exist, with a beep and a notice otherwise. */
void SplitSector(int16_t vertex1, int16_t vertex2);
/* Cuts two LineDefs of one Sector at their middles, then the Sector
   between the middles. */
void SplitLineDefsAndSector(int16_t linedef1, int16_t linedef2);
/* Makes the Sector a closed door to the Sectors around it; refuses with a
   notice, changing nothing, when there are fewer than two (with a beep
   alone when the Sector is not there). */
void MakeDoorFromSector(int16_t sector);
/* Makes the Sector a lift up to its neighbours' highest floor; refuses
   with a notice, changing nothing, when it has none (with a beep alone
   when the Sector is not there). */
void MakeLiftFromSector(int16_t sector);
/* The top of the wall the SideDef shows: its Sector's ceiling, or a lower
   one behind it; 0 when it has no Sector. */
int16_t GetTextureRefHeight(int16_t sidedef);
/* Lines the Y offsets of the listed SideDefs up with the first one's; the
   list is used up. */
void AlignTextures(SelectionList *sdlist);

/* Texture names are 8-character fields; "-" is no texture. */
static inline int IsNoTexture(const char name[8])
{
    return strncmp(name, "-", 8) == 0;
}

/* objects/shapes.cpp: shapes drawn with the mouse, and stairs. */
/* What SnapPoint put the point on. */
enum { SNAP_NONE, SNAP_VERTEX, SNAP_LINEDEF, SNAP_GRID };
/* The point a shape would take for the pointer at (mx, my): the nearest
   of the shape's n points or of the Vertices within vertexdist, else the
   nearest point of a LineDef within linedist, else the grid's nearest
   point (grid > 0), else the pointer's own.  Returns what it snapped to. */
int  SnapPoint(int16_t mx, int16_t my, int vertexdist, int linedist,
               int16_t grid, const int16_t *xs, const int16_t *ys, int n,
               int16_t *sx, int16_t *sy);
/* 1 when (x, y) may follow the shape's n points: no line of no length,
   none that meets an earlier one; closing: (x, y) is the first point. */
int  ShapeSegmentAllowed(const int16_t *xs, const int16_t *ys, int n,
                         int16_t x, int16_t y, int closing);
/* Makes the shape of n points (closed: back to the first) into the
   level's objects as one change: Vertices at its points and crossings,
   LineDefs cut there, a LineDef for each line not already there, and the
   Sectors of the regions it closes or cuts.  Refuses with a notice,
   changing nothing, when the result would not be sound; 1 when made. */
int  MakeDrawnShape(const int16_t *xs, const int16_t *ys, int n, int closed);
/* Steps (2..32) of depth by width map units inside the Sector, climbing
   north from the middle of the first step's south edge at (x, y), each a
   Sector rise above the last; hidden: all at the Sector's floor, raised
   by a W1 Raise stairs LineDef across the first step's south edge.
   Refuses with a notice when they do not fit; 1 when built. */
int  BuildStairs(int16_t sector, int16_t x, int16_t y, int16_t steps,
                 int16_t depth, int16_t width, int16_t rise, int hidden);

/*
 * Where the segment (a1, b1)-(a2, b2) crosses the line a = at, measured
 * along b (a1 != a2).  Differences wrap at 16 bits, the product and the
 * quotient are 32-bit truncating toward zero and the quotient is added in
 * 16 bits, so that every test on the level's lines agrees to the unit.
 */
static inline int16_t SegmentCrossing(int16_t a1, int16_t b1, int16_t a2,
                                      int16_t b2, int16_t at)
{
    int16_t db = (int16_t)(b2 - b1);
    int16_t da = (int16_t)(at - a1);
    int16_t span = (int16_t)(a2 - a1);
    return (int16_t)(b1 + (int32_t)db * da / span);
}

/* IsLineDefInside on the ends (sx, sy)-(ex, ey) themselves; inline, as
   the BLOCKMAP asks it of every block near every LineDef. */
static inline int IsSegmentInBox(int16_t sx, int16_t sy, int16_t ex,
                                 int16_t ey, int16_t x0, int16_t y0,
                                 int16_t x1, int16_t y1)
{
    if ((sx >= x0 && sx <= x1 && sy >= y0 && sy <= y1)
        || (ex >= x0 && ex <= x1 && ey >= y0 && ey <= y1))
        return 1;
    int16_t c;
    if ((sy > y0) != (ey > y0)) {
        c = SegmentCrossing(sy, sx, ey, ex, y0);
        if (c >= x0 && c <= x1)
            return 1;
    }
    if ((sy > y1) != (ey > y1)) {
        c = SegmentCrossing(sy, sx, ey, ex, y1);
        if (c >= x0 && c <= x1)
            return 1;
    }
    if ((sx > x0) != (ex > x0)) {
        c = SegmentCrossing(sx, sy, ex, ey, x0);
        if (c >= y0 && c <= y1)
            return 1;
    }
    if ((sx > x1) != (ex > x1)) {
        c = SegmentCrossing(sx, sy, ex, ey, x1);
        if (c >= y0 && c <= y1)
            return 1;
    }
    return 0;
}


/* objects/view.cpp. */
/* Centres the view on the object and zooms in (never out) until it is the
   one at the pointer; a Sector whose mean point lies outside it is shown
   just inside its first LineDef.  Moves the mouse, does not redraw. */
void GoToObject(int16_t kind, int16_t objnum);
/* The view's centre := (xpos, ypos), the pointer at the screen centre (the
   mouse's own pointer is not moved). */
void CenterMapAroundCoords(int16_t xpos, int16_t ypos);

#endif /* ZAL_OBJECTS_OBJECTS_H */
