/*
 * info.cpp -- the info panel in the bottom left corner of the editor: the
 * fields of the current object of the edit mode.  For a LineDef it also
 * shows both SideDefs, colouring the upper and lower textures the game
 * will draw, so that a missing one ("-" where a wall shows) stands out in
 * red while editing.
 */
#include "editobj/editobj.h"
#include "zal.h"
#include "display/gfx.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "vocabulary/vocabulary.h"

#include <cstring>

/* The info bar takes the bottom 13 rows when shown. */
static int16_t PanelTop(int height)
{
    return (int16_t)(ScrMaxY - height - (InfoShown ? 13 : 0));
}

/* An 8-character name field as a terminated string. */
struct Name9 {
    char text[9];
};

static Name9 NameOf(const char field[8])
{
    Name9 n;
    memcpy(n.text, field, 8);
    n.text[8] = '\0';
    return n;
}

static void ThingInfo(int16_t n)
{
    int16_t top = PanelTop(60);
    DrawScreenBox3D(0, top, 260, (int16_t)(top + 60));
    if (n < 0 || n >= NumThings) {
        DrawScreenText(60, (int16_t)(top + 20), "Use the cursor to");
        DrawScreenText(72, (int16_t)(top + 30), "select a Thing  ");
        return;
    }
    Thing t = Things[n];
    SetColor(YELLOW);
    DrawScreenText(5, (int16_t)(top + 5), "Selected Thing (#%d)", n);
    SetColor(BLACK);
    DrawScreenText(-1, (int16_t)(top + 20), "Coordinates:  (%d, %d)", t.x, t.y);
    DrawScreenText(-1, -1, "Type:         %s", GetThingName(t.type));
    DrawScreenText(-1, -1, "Angle:        %s", GetAngleName(t.angle));
    DrawScreenText(-1, -1, "Appears when: %s", GetWhenName(t.flags));
}

/* A SideDef's upper or lower texture line: dark grey when that part of
   the wall does not show, red when it shows but has no texture. */
static void TextureLine(const char *format, const char field[8], bool shows)
{
    Name9 name = NameOf(field);
    if (!shows)
        SetColor(DARKGRAY);
    else if (strcmp(name.text, "-") == 0)
        SetColor(RED);
    else
        SetColor(BLACK);
    DrawScreenText(-1, -1, format, name.text);
}

/*
 * One SideDef box at x.  'mine' is the Sector on this SideDef's side (its
 * number as the SideDef holds it), 'other' the one behind; upper and lower
 * parts show where this side's ceiling is higher or its floor lower.
 */
static void SideDefInfo(int16_t x, int16_t top, const char *title,
                        int16_t sd, int16_t mine, int16_t other)
{
    SideDef side = SideDefs[sd];
    int16_t s1 = RefSector(mine), s2 = RefSector(other);
    bool upper = false, lower = false;
    if (s1 >= 0 && s2 >= 0) {
        upper = Sectors[s1].ceiling_height > Sectors[s2].ceiling_height;
        lower = Sectors[s1].floor_height < Sectors[s2].floor_height;
    }
    SetColor(YELLOW);
    DrawScreenText((int16_t)(x + 5), (int16_t)(top + 5), title, sd);
    SetColor(BLACK);
    DrawScreenText(-1, (int16_t)(top + 20), "Normal texture: %s",
                   NameOf(side.normal_texture).text);
    TextureLine("Upper texture:  %s", side.upper_texture, upper);
    TextureLine("Lower texture:  %s", side.lower_texture, lower);
    SetColor(BLACK);
    DrawScreenText(-1, -1, "Tex. X offset:  %d", side.x_offset);
    DrawScreenText(-1, -1, "Tex. Y offset:  %d", side.y_offset);
    DrawScreenText(-1, -1, "Sector:         #%d", mine);
}

static void LineDefInfo(int16_t n)
{
    int16_t top = PanelTop(80);
    int16_t bottom = (int16_t)(top + 80);
    int16_t sd1 = -1, sd2 = -1, s1 = -1, s2 = -1;
    DrawScreenBox3D(0, top, 218, bottom);
    bool current = n >= 0 && n < NumLineDefs;
    if (!current) {
        SetColor(DARKGRAY);
        DrawScreenText(25, (int16_t)(top + 35), "(No LineDef selected)");
    } else {
        LineDef ld = LineDefs[n];
        SetColor(YELLOW);
        DrawScreenText(5, (int16_t)(top + 5), "Selected LineDef (#%d)", n);
        SetColor(BLACK);
        DrawScreenText(-1, (int16_t)(top + 20), "Vertexes:    (#%d, #%d)",
                       ld.start_vertex, ld.end_vertex);
        DrawScreenText(-1, -1, "Flags:%3d    %s", ld.flags,
                       GetLineDefFlagsName(ld.flags));
        DrawScreenText(-1, -1, "Type: %3d %s", ld.type,
                       GetLineDefTypeName(ld.type));
        sd1 = ld.first_sidedef;
        sd2 = ld.second_sidedef;
        ObjectsNeeded(KIND_SIDEDEF, KIND_SECTOR, 0);
        int16_t tagged = -1;
        if (ld.tag > 0)
            for (int16_t s = 0; s < NumSectors && tagged < 0; s++)
                if (Sectors[s].tag == ld.tag)
                    tagged = s;
        if (tagged >= 0)
            DrawScreenText(-1, -1, "Sector tag:  %d (#%d)", ld.tag, tagged);
        else
            DrawScreenText(-1, -1, "Sector tag:  %d (none)", ld.tag);
        DrawScreenText(-1, -1, "1st SideDef: #%d", sd1);
        DrawScreenText(-1, -1, "2nd SideDef: #%d", sd2);
        /* A SideDef number beyond the array is no SideDef. */
        if (RefSideDef(sd1) < 0)
            sd1 = -1;
        if (RefSideDef(sd2) < 0)
            sd2 = -1;
        s1 = sd1 >= 0 ? SideDefs[sd1].sector : (int16_t)-1;
        s2 = sd2 >= 0 ? SideDefs[sd2].sector : (int16_t)-1;
    }

    DrawScreenBox3D(220, top, 438, bottom);
    if (sd1 >= 0) {
        SideDefInfo(220, top, "First SideDef (#%d)", sd1, s1, s2);
    } else {
        SetColor(DARKGRAY);
        DrawScreenText(245, (int16_t)(top + 35), "(No first SideDef)");
    }
    DrawScreenBox3D(440, top, 640, bottom);
    if (sd2 >= 0) {
        SideDefInfo(440, top, "Second SideDef (#%d)", sd2, s2, s1);
    } else {
        SetColor(DARKGRAY);
        DrawScreenText(465, (int16_t)(top + 35), "(No second SideDef)");
    }
}

static void VertexInfo(int16_t n)
{
    int16_t top = PanelTop(30);
    DrawScreenBox3D(0, top, 220, (int16_t)(top + 30));
    if (n < 0 || n >= NumVertexes) {
        SetColor(DARKGRAY);
        DrawScreenText(30, (int16_t)(top + 12), "(No Vertex selected)");
        return;
    }
    Vertex v = Vertexes[n];
    SetColor(YELLOW);
    DrawScreenText(5, (int16_t)(top + 5), "Selected Vertex (#%d)", n);
    SetColor(BLACK);
    DrawScreenText(-1, (int16_t)(top + 20), "Coordinates: (%d, %d)", v.x, v.y);
}

static void SectorInfo(int16_t n)
{
    int16_t top = PanelTop(90);
    DrawScreenBox3D(0, top, 255, (int16_t)(top + 90));
    if (n < 0 || n >= NumSectors) {
        SetColor(DARKGRAY);
        DrawScreenText(48, (int16_t)(top + 35), "(No Sector selected)");
        return;
    }
    Sector s = Sectors[n];
    SetColor(YELLOW);
    DrawScreenText(5, (int16_t)(top + 5), "Selected Sector (#%d)", n);
    SetColor(BLACK);
    DrawScreenText(-1, (int16_t)(top + 20), "Floor height:    %d", s.floor_height);
    DrawScreenText(-1, -1, "Ceiling height:  %d", s.ceiling_height);
    DrawScreenText(-1, -1, "Floor texture:   %s", NameOf(s.floor_texture).text);
    DrawScreenText(-1, -1, "Ceiling texture: %s", NameOf(s.ceiling_texture).text);
    DrawScreenText(-1, -1, "Light level:     %d", s.light);
    DrawScreenText(-1, -1, "Type: %3d        %s", s.type,
                   GetSectorTypeName(s.type));
    ObjectsNeeded(KIND_LINEDEF, 0);
    int16_t tagged = -1;
    if (s.tag != 0)
        for (int16_t l = 0; l < NumLineDefs && tagged < 0; l++)
            if (LineDefs[l].tag == s.tag)
                tagged = l;
    if (tagged >= 0)
        DrawScreenText(-1, -1, "LineDef tag:     %d (#%d)", s.tag, tagged);
    else if (s.tag == 99 || s.tag == 999)
        DrawScreenText(-1, -1, "LineDef tag:     %d (stairs?)", s.tag);
    else if (s.tag == 666)
        DrawScreenText(-1, -1, "LineDef tag:     %d (lower@end)", s.tag);
    else
        DrawScreenText(-1, -1, "LineDef tag:     %d (none)", s.tag);
}

void DisplayObjectInfo(int16_t kind, int16_t objnum)
{
    switch (kind) {
    case KIND_THING:
        ObjectsNeeded(KIND_THING, 0);
        ThingInfo(objnum);
        break;
    case KIND_LINEDEF:
        ObjectsNeeded(KIND_LINEDEF, 0);
        LineDefInfo(objnum);
        break;
    case KIND_VERTEX:
        ObjectsNeeded(KIND_VERTEX, 0);
        VertexInfo(objnum);
        break;
    case KIND_SECTOR:
        ObjectsNeeded(KIND_SECTOR, 0);
        SectorInfo(objnum);
        break;
    }
}
