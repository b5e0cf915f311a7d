/*
 * sectors.cpp -- building Sectors and the game's structures out of them.
 *
 * Cutting a Sector in two along a new LineDef, cutting two LineDefs and the
 * Sector between them, turning a Sector into a door or a lift, and lining
 * up the vertical texture offsets of a run of SideDefs.  Each operation
 * checks everything it needs before it changes anything, so a refusal
 * leaves the level as it was; the one exception is cutting two LineDefs
 * and the Sector between them, which keeps the cut LineDefs when the
 * Sector split that follows refuses.
 */
#include "objects/objects.h"
#include "zal.h"
#include "diagnostics/diagnostics.h"
#include "memory/memory.h"
#include "ui/menus.h"
#include "objects/objects_local.h"

#include <algorithm>

/* LineDef types, flags and textures of the game. */
enum {
    LDF_IMPASSABLE = 0x01,
    LDF_TWO_SIDED = 0x04,
    LDF_LOWER_UNPEGGED = 0x10,
    LDT_DOOR = 1,               /* DR Door */
    LDT_LIFT_SWITCH = 62,       /* WR Raise lift/SL */
    LDT_LIFT_WALK = 88          /* WR Lower lift */
};

/* Adds every number of 'from' that 'to' lacks. */
static void MergeLists(SelectionList *to, SelectionList from)
{
    for (SelectionListRec *cur = from; cur; cur = cur->next)
        if (!IsSelected(*to, cur->objnum))
            SelectObject(to, cur->objnum);
}

/*
 * The next LineDef of Sector s's boundary from Vertex v, keeping s on the
 * right: the first that starts at v with s on its first side or ends at v
 * with s on its second.  -1 when none; *next is its far Vertex, *second 1
 * when it is walked along its second side.
 */
static int16_t NextBoundaryLineDef(int16_t s, int16_t v, int16_t *next,
                                   int *second)
{
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    for (int16_t l = 0; l < NumLineDefs; l++) {
        const LineDef &ld = LineDefs[l];
        if (SideSector(ld.first_sidedef) == s && ld.start_vertex == v) {
            *next = ld.end_vertex;
            *second = 0;
            return l;
        }
        if (SideSector(ld.second_sidedef) == s && ld.end_vertex == v) {
            *next = ld.start_vertex;
            *second = 1;
            return l;
        }
    }
    return -1;
}

/*
 * Walks along the boundary of s from a to b, keeping s on the right,
 * taking the first LineDef that goes on from each Vertex.  The choice
 * depends only on the Vertex, so a walk that takes a LineDef a second
 * time would go round that loop for ever: it is refused like an open
 * boundary.  Only a LineDef taken back to a (a spike of s, both sides in
 * s, that the walk started on) ends the walk as any return to a does.
 * Returns 1 with the LineDefs walked in *path (those walked along their
 * second side also in *backwards); else 0 after a notice, both empty.
 */
/* Ends a walk that found no way: a notice, both lists emptied. */
static int RefuseWalk(const char *msg1, const char *msg2, SelectionList *path,
                      SelectionList *backwards)
{
    Beep();
    Notify(-1, -1, msg1, msg2);
    ForgetSelection(path);
    ForgetSelection(backwards);
    return 0;
}

static int WalkSectorBoundary(int16_t s, int16_t a, int16_t b,
                              SelectionList *path, SelectionList *backwards)
{
    char msg1[100], msg2[100];
    for (int16_t cur = a; cur != b;) {
        int16_t next = -1;
        int second = 0;
        int16_t found = NextBoundaryLineDef(s, cur, &next, &second);
        if (found < 0 || (next != a && IsSelected(*path, found))) {
            snprintf(msg1, sizeof msg1,
                     "Cannot find a closed path from Vertex #%d to Vertex #%d",
                     a, b);
            if (cur == a)
                snprintf(msg2, sizeof msg2,
                         "There is no SideDef starting from Vertex #%d on "
                         "Sector #%d",
                         a, s);
            else
                snprintf(msg2, sizeof msg2,
                         "Check if Sector #%d is closed (cannot go past "
                         "Vertex #%d)",
                         s, cur);
            return RefuseWalk(msg1, msg2, path, backwards);
        }
        SelectObject(path, found);
        if (second)
            SelectObject(backwards, found);
        cur = next;
        if (cur == a) {
            snprintf(msg1, sizeof msg1,
                     "Vertex #%d is not on the same Sector (#%d) as Vertex #%d",
                     b, s, a);
            return RefuseWalk(msg1, nullptr, path, backwards);
        }
    }
    return 1;
}

/* The new LineDef from a to b has s on its right and the new Sector on
   its left; the part of s walked through goes to the new Sector. */
static void CutSectorAlongPath(int16_t s, int16_t a, int16_t b,
                               SelectionList path, SelectionList backwards)
{
    InsertObject(KIND_SECTOR, s, 0, 0);
    int16_t news = NumSectors - 1;
    InsertObject(KIND_LINEDEF, -1, 0, 0);
    int16_t newld = NumLineDefs - 1;
    InsertObject(KIND_SIDEDEF, -1, 0, 0);
    int16_t right = NumSideDefs - 1;
    InsertObject(KIND_SIDEDEF, -1, 0, 0);
    int16_t left = NumSideDefs - 1;

    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    LineDef &ld = LineDefs[newld];
    ld.start_vertex = a;
    ld.end_vertex = b;
    ld.flags = LDF_TWO_SIDED;
    ld.first_sidedef = right;
    ld.second_sidedef = left;
    SetTexture(SideDefs[right].normal_texture, "-");
    SideDefs[right].sector = s;
    SetTexture(SideDefs[left].normal_texture, "-");
    SideDefs[left].sector = news;
    /* The side the walk took changes: a LineDef with s on both sides may
       have been walked along either. */
    for (SelectionListRec *p = path; p; p = p->next) {
        const LineDef &walked = LineDefs[p->objnum];
        int16_t side = IsSelected(backwards, p->objnum) ? walked.second_sidedef
                                                         : walked.first_sidedef;
        if (SideSector(side) == s)
            SideDefs[side].sector = news;
    }
    MadeChanges = 1;
    MadeMapChanges = 1;
}

void SplitSector(int16_t vertex1, int16_t vertex2)
{
    int16_t a = vertex1, b = vertex2;

    /* A LineDef from a Vertex to itself would have no length. */
    ObjectsNeeded(KIND_VERTEX, 0);
    if (a == b || RefVertex(a) < 0 || RefVertex(b) < 0) {
        Beep();
        return;
    }
    int16_t s = GetCurObject(KIND_SECTOR, Vertexes[a].x, Vertexes[a].y,
                             Vertexes[b].x, Vertexes[b].y);
    if (s < 0) {
        char msg[100];
        Beep();
        snprintf(msg, sizeof msg,
                 "There is no Sector between Vertex #%d and Vertex #%d", a, b);
        Notify(-1, -1, msg, nullptr);
        return;
    }
    SelectionList path = nullptr;
    SelectionList backwards = nullptr;  /* LineDefs walked along their second side */
    if (!WalkSectorBoundary(s, a, b, &path, &backwards))
        return;
    CutSectorAlongPath(s, a, b, path, backwards);
    ForgetSelection(&path);
    ForgetSelection(&backwards);
}

void SplitLineDefsAndSector(int16_t linedef1, int16_t linedef2)
{
    int16_t l1 = linedef1, l2 = linedef2;
    int adjacent = 0;

    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    if (l1 != l2 && l1 >= 0 && l1 < NumLineDefs && l2 >= 0 &&
        l2 < NumLineDefs) {
        int16_t s1[2] = {SideSector(LineDefs[l1].first_sidedef),
                         SideSector(LineDefs[l1].second_sidedef)};
        int16_t s2[2] = {SideSector(LineDefs[l2].first_sidedef),
                         SideSector(LineDefs[l2].second_sidedef)};
        for (int16_t x : s1)
            for (int16_t y : s2)
                if (x >= 0 && x == y)
                    adjacent = 1;
    }
    if (!adjacent) {
        char msg[100];
        Beep();
        snprintf(msg, sizeof msg,
                 "LineDefs #%d and #%d are not adjacent to the same Sector", l1,
                 l2);
        Notify(-1, -1, msg, nullptr);
        return;
    }
    /* l2 is cut first, so the last new Vertex is the middle of l1. */
    SelectionList list = nullptr;
    SelectObject(&list, l1);
    SelectObject(&list, l2);
    SplitLineDefs(list);
    ForgetSelection(&list);
    SplitSector(NumVertexes - 1, NumVertexes - 2);
}

/*
 * Sorts the LineDefs around Sector s: two-sided ones with s behind them
 * (second side) and in front of them (first side; those are to be turned
 * round), and one-sided ones of s.  Each two-sided LineDef counts once for
 * each side that s has; the Sectors on their other sides are collected in
 * 'others' when asked for.
 */
static int SortLineDefsAround(int16_t s, SelectionList *behind,
                              SelectionList *infront, SelectionList *walls,
                              SelectionList *others)
{
    int count = 0;
    for (int16_t l = 0; l < NumLineDefs; l++) {
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
        int16_t first = RefSideDef(LineDefs[l].first_sidedef);
        int16_t second = RefSideDef(LineDefs[l].second_sidedef);
        int16_t fs = SideSector(first), ss = SideSector(second);
        if (first >= 0 && second >= 0) {
            if (ss == s) {
                SelectObject(behind, l);
                count++;
                if (others && fs >= 0 && fs != s && !IsSelected(*others, fs))
                    SelectObject(others, fs);
            }
            if (fs == s) {
                SelectObject(infront, l);
                count++;
                if (others && ss >= 0 && ss != s && !IsSelected(*others, ss))
                    SelectObject(others, ss);
            }
        } else if (first >= 0 && fs == s) {
            SelectObject(walls, l);
        }
    }
    return count;
}

/*
 * A door or lift of a Sector that is not there is refused: the sides whose
 * Sector lies outside the array, which lead to none (-1), would pass for
 * its sides.
 */
static int SectorIsThere(int16_t s)
{
    if (RefSector(s) >= 0)
        return 1;
    Beep();
    return 0;
}

void MakeDoorFromSector(int16_t sector)
{
    int16_t s = sector;
    SelectionList door = nullptr, flip = nullptr, track = nullptr;

    if (!SectorIsThere(s))
        return;
    int count = SortLineDefsAround(s, &door, &flip, &track, nullptr);
    if (count < 2) {
        Beep();
        Notify(-1, -1, "The door must be connected to two other Sectors.",
               nullptr);
    } else if (count == 2 || Expert ||
               Confirm(-1, -1, "The door will have more than two sides.",
                       "Do you still want to create it?")) {
        /* Every door LineDef gets the door on its second side. */
        FlipLineDefs(flip, 1);
        MergeLists(&door, flip);
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_SECTOR, 0);
        for (SelectionListRec *cur = door; cur; cur = cur->next) {
            LineDef &ld = LineDefs[cur->objnum];
            ld.type = LDT_DOOR;
            ld.flags = LDF_TWO_SIDED;
            int16_t out = RefSideDef(ld.first_sidedef);
            int16_t in = RefSideDef(ld.second_sidedef);
            if (out >= 0) {
                SideDef &sd = SideDefs[out];
                if (!IsNoTexture(sd.normal_texture)) {
                    if (IsNoTexture(sd.upper_texture))
                        memcpy(sd.upper_texture, sd.normal_texture, 8);
                    SetTexture(sd.normal_texture, "-");
                }
                if (IsNoTexture(sd.upper_texture))
                    SetTexture(sd.upper_texture, "BIGDOOR2");
            }
            if (in >= 0)
                SetTexture(SideDefs[in].normal_texture, "-");
        }
        for (SelectionListRec *cur = track; cur; cur = cur->next) {
            LineDef &ld = LineDefs[cur->objnum];
            ld.flags = LDF_IMPASSABLE | LDF_LOWER_UNPEGGED;
            SideDef &sd = SideDefs[ld.first_sidedef];
            if (IsNoTexture(sd.normal_texture))
                SetTexture(sd.normal_texture, "DOORTRAK");
            SetTexture(sd.upper_texture, "-");
            SetTexture(sd.lower_texture, "-");
        }
        /* The door starts closed. */
        Sectors[s].ceiling_height = Sectors[s].floor_height;
        MadeChanges = 1;
    }
    ForgetSelection(&door);
    ForgetSelection(&flip);
    ForgetSelection(&track);
}

void MakeLiftFromSector(int16_t sector)
{
    int16_t s = sector;
    SelectionList lift = nullptr, flip = nullptr, walls = nullptr;
    SelectionList others = nullptr;

    if (!SectorIsThere(s))
        return;
    SortLineDefsAround(s, &lift, &flip, &walls, &others);
    if (!others) {
        Beep();
        Notify(-1, -1, "The lift must be connected to at least one other "
                       "Sector.", nullptr);
        ForgetSelection(&lift);
        ForgetSelection(&flip);
        ForgetSelection(&walls);
        return;
    }
    /* Every lift LineDef gets the lift on its second side. */
    FlipLineDefs(flip, 1);
    MergeLists(&lift, flip);
    int16_t tag = FindFreeTag();

    ObjectsNeeded(KIND_SECTOR, 0);
    int16_t low = Sectors[others->objnum].floor_height;
    int16_t high = low;
    for (SelectionListRec *cur = others; cur; cur = cur->next) {
        low = std::min(low, Sectors[cur->objnum].floor_height);
        high = std::max(high, Sectors[cur->objnum].floor_height);
    }
    if (Sectors[s].floor_height < high)
        Sectors[s].floor_height = high;
    Sectors[s].tag = tag;
    int16_t liftfloor = Sectors[s].floor_height;

    for (SelectionListRec *cur = lift; cur; cur = cur->next) {
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_SECTOR, 0);
        LineDef &ld = LineDefs[cur->objnum];
        ld.type = LDT_LIFT_SWITCH;
        ld.flags = LDF_TWO_SIDED;
        ld.tag = tag;
        int16_t out = RefSideDef(ld.first_sidedef);
        int16_t in = RefSideDef(ld.second_sidedef);
        int16_t o = SideSector(out);
        if (out >= 0) {
            SideDef &sd = SideDefs[out];
            if (!IsNoTexture(sd.normal_texture)) {
                if (IsNoTexture(sd.lower_texture))
                    memcpy(sd.lower_texture, sd.normal_texture, 8);
                SetTexture(sd.normal_texture, "-");
            }
            if (IsNoTexture(sd.lower_texture))
                SetTexture(sd.lower_texture, "SHAWN2");
        }
        if (in >= 0) {
            SideDef &sd = SideDefs[in];
            SetTexture(sd.normal_texture, "-");
            if (o >= 0 && Sectors[o].floor_height > low) {
                if (IsNoTexture(sd.lower_texture))
                    SetTexture(sd.lower_texture, "SHAWN2");
            } else {
                SetTexture(sd.lower_texture, "-");
            }
        }
        /* From a floor at the lift's height or above, one walks on. */
        if (o >= 0 && Sectors[o].floor_height >= liftfloor) {
            ld.type = LDT_LIFT_WALK;
            SelectionList one = nullptr;
            SelectObject(&one, cur->objnum);
            FlipLineDefs(one, 1);
            ForgetSelection(&one);
        }
    }
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    for (SelectionListRec *cur = walls; cur; cur = cur->next) {
        LineDef &ld = LineDefs[cur->objnum];
        ld.flags = LDF_IMPASSABLE;
        SideDef &sd = SideDefs[ld.first_sidedef];
        if (IsNoTexture(sd.normal_texture))
            SetTexture(sd.normal_texture, DefaultWallTexture);
        SetTexture(sd.upper_texture, "-");
        SetTexture(sd.lower_texture, "-");
    }
    MadeChanges = 1;
    ForgetSelection(&lift);
    ForgetSelection(&flip);
    ForgetSelection(&walls);
    ForgetSelection(&others);
}

int16_t GetTextureRefHeight(int16_t sidedef)
{
    int16_t d = sidedef;
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_SECTOR, 0);
    if (RefSideDef(d) < 0)
        return 0;
    int16_t other = -1;
    for (int16_t l = 0; l < NumLineDefs; l++) {
        if (LineDefs[l].first_sidedef == d) {
            other = RefSideDef(LineDefs[l].second_sidedef);
            break;
        }
        if (LineDefs[l].second_sidedef == d) {
            other = RefSideDef(LineDefs[l].first_sidedef);
            break;
        }
    }
    int16_t h = RefSector(SideDefs[d].sector);
    if (h < 0)
        return 0;
    /* A lower ceiling on the other side is the top of the upper wall. */
    int16_t t = SideSector(other);
    if (t >= 0 && Sectors[t].ceiling_height < Sectors[h].ceiling_height &&
        Sectors[t].ceiling_height > Sectors[h].floor_height)
        h = t;
    return Sectors[h].ceiling_height;
}

void AlignTextures(SelectionList *sdlist)
{
    if (!*sdlist)
        return;
    int16_t first = (*sdlist)->objnum;
    int16_t ref = GetTextureRefHeight(first);
    ObjectsNeeded(KIND_SIDEDEF, 0);
    if (RefSideDef(first) >= 0)
        SideDefs[first].y_offset = 0;
    UnSelectObject(sdlist, first);
    while (*sdlist) {
        int16_t d = (*sdlist)->objnum;
        int16_t h = GetTextureRefHeight(d);
        ObjectsNeeded(KIND_SIDEDEF, 0);
        /* The difference of two heights wraps at 16 bits, as the level
           format's fields do, and the remainder takes its sign. */
        if (RefSideDef(d) >= 0)
            SideDefs[d].y_offset = (int16_t)((int16_t)(ref - h) % 128);
        UnSelectObject(sdlist, d);
    }
    MadeChanges = 1;
}
