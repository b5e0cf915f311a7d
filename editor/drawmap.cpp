/*
 * drawmap.cpp -- the editor's screen: the level seen from above in the
 * colours of the edit mode, the grid, the menu bar and the info bar; the
 * help panel.
 *
 * A large level holds thousands of LineDefs of which only a few cross the
 * screen when zoomed in, so the map is clipped here before any line is
 * handed to the screen: an object wholly beyond one edge of the screen is
 * skipped, which changes no pixel and costs a few comparisons.
 */
#include "editor/editor.h"
#include "zal.h"
#include "editor/editor_local.h"
#include "editor/editor_testing.h"
#include "display/gfx.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "objects/objects.h"
#include "platform/platform.h"
#include "vocabulary/vocabulary.h"

#include <cstring>

/*
 * 1 when the segment between two screen points lies wholly beyond one edge
 * of the screen widened by margin pixels, so that drawing it (and whatever
 * reaches no further than margin from it) would change no pixel.
 */
static inline bool OffScreen(int x1, int y1, int x2, int y2, int margin)
{
    int lo = -margin, hx = ScrMaxX + margin, hy = ScrMaxY + margin;
    return (x1 < lo && x2 < lo) || (x1 > hx && x2 > hx) ||
           (y1 < lo && y2 < lo) || (y1 > hy && y2 > hy);
}

/* The grid's lines stay within the 16-bit map; beyond it there is no map
   to show, and a counter that cannot wrap always ends its loop. */
static int ClampToMap(int v)
{
    return v < -32768 ? -32768 : (v > 32767 ? 32767 : v);
}

static void DrawGrid(int16_t g)
{
    int mask = ~(g - 1);
    /* The and-mask rounds toward minus infinity: -100 becomes -128. */
    int xl = (OrigX - ScrCenterX * Scale) & mask;
    int xr = (OrigX + (ScrMaxX - ScrCenterX) * Scale + g) & mask;
    int yb = (OrigY - (ScrMaxY - ScrCenterY) * Scale - g) & mask;
    int yt = (OrigY + ScrCenterY * Scale) & mask;
    xl = ClampToMap(xl);
    xr = ClampToMap(xr);
    yb = ClampToMap(yb);
    yt = ClampToMap(yt);
    SetColor(BLUE);
    for (int x = xl; x <= xr; x += g)
        DrawMapLine((int16_t)x, (int16_t)yb, (int16_t)x, (int16_t)yt);
    for (int y = yb; y <= yt; y += g)
        DrawMapLine((int16_t)xl, (int16_t)y, (int16_t)xr, (int16_t)y);
}

/* The colour of a Sector on a LineDef's side in Sectors mode, or -1 when
   that Sector neither is tagged nor has a type. */
static int16_t SectorColour(int16_t s)
{
    if (Sectors[s].tag > 0)
        return LIGHTGREEN;
    if (Sectors[s].type > 0)
        return LIGHTCYAN;
    return -1;
}

static int16_t LineDefColour(int16_t editmode, const LineDef &ld)
{
    int16_t plain = (ld.flags & 1) ? (int16_t)WHITE : (int16_t)LIGHTGRAY;
    switch (editmode) {
    case KIND_LINEDEF:
        if (ld.type > 0)
            return ld.tag > 0 ? LIGHTMAGENTA : LIGHTGREEN;
        return ld.tag > 0 ? (int16_t)LIGHTRED : plain;
    case KIND_SECTOR: {
        int16_t sd1 = RefSideDef(ld.first_sidedef);
        int16_t s1 = sd1 < 0 ? (int16_t)-1 : RefSector(SideDefs[sd1].sector);
        if (s1 < 0)
            return LIGHTRED;
        int16_t colour = SectorColour(s1);
        if (colour < 0)
            colour = plain;
        /* The second side is looked at last, so it has the last word. */
        int16_t sd2 = RefSideDef(ld.second_sidedef);
        if (sd2 >= 0) {
            int16_t s2 = RefSector(SideDefs[sd2].sector);
            if (s2 < 0)
                return LIGHTRED;
            int16_t c2 = SectorColour(s2);
            if (c2 >= 0)
                colour = c2;
        }
        return colour;
    }
    case KIND_THING:
        return plain;
    default:
        return LIGHTGRAY;
    }
}

static void DrawLineDefs(int16_t editmode)
{
    if (editmode == KIND_SECTOR)
        ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, KIND_SIDEDEF, KIND_SECTOR, 0);
    else
        ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
    /* An arrow head reaches 48 / Scale pixels beyond the line's end. */
    int margin = editmode == KIND_VERTEX ? 48 / Scale + 2 : 0;
    int16_t current = -1;
    for (int16_t n = 0; n < NumLineDefs; n++) {
        const LineDef &ld = LineDefs[n];
        int16_t v1 = RefVertex(ld.start_vertex), v2 = RefVertex(ld.end_vertex);
        if (v1 < 0 || v2 < 0)
            continue;
        int16_t x1 = Vertexes[v1].x, y1 = Vertexes[v1].y;
        int16_t x2 = Vertexes[v2].x, y2 = Vertexes[v2].y;
        int sx1 = ScreenX(x1), sy1 = ScreenY(y1);
        int sx2 = ScreenX(x2), sy2 = ScreenY(y2);
        if (OffScreen(sx1, sy1, sx2, sy2, margin))
            continue;
        int16_t colour = LineDefColour(editmode, ld);
        if (colour != current) {
            SetColor(colour);
            current = colour;
        }
        if (editmode == KIND_VERTEX)
            DrawMapVector(x1, y1, x2, y2);
        else
            SysScreenLine(sx1, sy1, sx2, sy2);
    }
}

/* Whether a mark reaching r map units from (x, y) would show: when its
   ends wrap at 16 bits, its lines cross the map and are always drawn. */
static bool MarkOffScreen(int16_t x, int16_t y, int r)
{
    if (x - r < -32768 || x + r > 32767 || y - r < -32768 || y + r > 32767)
        return false;
    int sx = ScreenX(x), sy = ScreenY(y);
    return OffScreen(sx, sy, sx, sy, r / Scale + 2);
}

static void DrawVertexCrosses(void)
{
    ObjectsNeeded(KIND_VERTEX, 0);
    SetColor(LIGHTGREEN);
    for (int16_t n = 0; n < NumVertexes; n++) {
        int16_t x = Vertexes[n].x, y = Vertexes[n].y;
        if (MarkOffScreen(x, y, 10))
            continue;
        DrawMapLine((int16_t)(x - 10), (int16_t)(y - 10),
                    (int16_t)(x + 10), (int16_t)(y + 10));
        DrawMapLine((int16_t)(x + 10), (int16_t)(y - 10),
                    (int16_t)(x - 10), (int16_t)(y + 10));
    }
}

static void DrawThings(int16_t editmode)
{
    ObjectsNeeded(KIND_THING, 0);
    if (editmode != KIND_THING)
        SetColor(LIGHTGRAY);
    for (int16_t n = 0; n < NumThings; n++) {
        int16_t x = Things[n].x, y = Things[n].y;
        if (editmode == KIND_THING) {
            int16_t r = GetThingRadius(Things[n].type);
            if (MarkOffScreen(x, y, r))
                continue;
            SetColor(GetThingColour(Things[n].type));
            DrawMapLine((int16_t)(x - r), y, (int16_t)(x + r), y);
            DrawMapLine(x, (int16_t)(y - r), x, (int16_t)(y + r));
            DrawMapCircle(x, y, r);
        } else {
            if (MarkOffScreen(x, y, 10))
                continue;
            DrawMapLine((int16_t)(x - 10), y, (int16_t)(x + 10), y);
            DrawMapLine(x, (int16_t)(y - 10), x, (int16_t)(y + 10));
        }
    }
}

static void DrawMenuBar(void)
{
    DrawScreenBox3D(0, 0, ScrMaxX, 16);
    SetColor(WHITE);
    DrawScreenText(20, 4, "File  Edit  Search  Modes  Misc  Objects  Check");
    DrawScreenText(20, 6, "_     _     _       _       _    _        _    ");
    DrawScreenText((int16_t)(ScrMaxX - 45), 4, "Help");
    DrawScreenText((int16_t)(ScrMaxX - 45), 6, "_   ");
}

static void DrawInfoBar(int16_t editmode, int16_t grid)
{
    int16_t y = (int16_t)(ScrMaxY - 8);
    DrawScreenBox3D(0, (int16_t)(ScrMaxY - 11), ScrMaxX, ScrMaxY);
    char name[9] = "";
    if (Level != nullptr) {
        memcpy(name, Level->entry.name, 8);
        name[8] = '\0';
    }
    if (DrawModeOn())
        DrawScreenText(5, y, "Drawing on %s", name);
    else
        DrawScreenText(5, y, "Editing %s on %s", GetEditModeName(editmode), name);
    DrawScreenText((int16_t)(ScrMaxX - 176), y, "Scale: 1/%d  Grid: %d",
                   Scale, grid);
    unsigned long freemem = FreeMemoryLeft();
    if (freemem < 20000)
        SetColor(LIGHTRED);
    else if (freemem < 50000)
        SetColor(RED);
    else
        SetColor(BLACK);
    int16_t x = (int16_t)(ScrCenterX - (editmode == KIND_LINEDEF ? 10 : 50));
    /* The figure ends a blank before "Scale:": a machine's free memory
       can have more digits than the field, and is then shown in K, M or
       G (the colours still go by the bytes). */
    int room = ((ScrMaxX - 176 - 8) - x) / 8 - (int)strlen("Free mem: ");
    char figure[32];
    snprintf(figure, sizeof figure, "%lu", freemem);
    static const char units[] = "KMGT";
    unsigned long value = freemem;
    for (int u = 0; (int)strlen(figure) > room && u < 4; u++) {
        value /= 1024;
        snprintf(figure, sizeof figure, "%lu%c", value, units[u]);
    }
    DrawScreenText(x, y, "Free mem: %s", figure);
}

void DrawMap(int16_t editmode, int16_t grid)
{
    ClearScreen();
    if (grid > 0)
        DrawGrid(grid);
    DrawLineDefs(editmode);
    if (editmode == KIND_VERTEX)
        DrawVertexCrosses();
    DrawThings(editmode);
    if (editmode == KIND_SECTOR)
        DrawLimitsOverlay();
    DrawMenuBar();
    if (InfoShown)
        DrawInfoBar(editmode, grid);
}

/* The key lines of the help panel; D and C share a line's place. */
static const HelpKeyLine HelpKeys[] = {
    { "Q     - Quit, saving changes",                HELP_NO_FIGURE, HELP_ALL_MODES, -1, nullptr },
    { "Esc   - Exit without saving changes",         HELP_NO_FIGURE, HELP_ALL_MODES, -1, nullptr },
    { "Tab   - Switch to the next editing mode",     HELP_NO_FIGURE, HELP_ALL_MODES, -1, nullptr },
    { "Space - Change the move/scroll speed",        HELP_NO_FIGURE, HELP_ALL_MODES, -1, nullptr },
    { "+/-   - Change the map scale (current: %d)",  HELP_SCALE,     HELP_ALL_MODES, -1, nullptr },
    { "G     - Change the grid scale (cur.: %d)",    HELP_GRID,      HELP_ALL_MODES, -1, nullptr },
    { "N, >  - Jump to the next object.",            HELP_NO_FIGURE, HELP_ALL_MODES, -1, nullptr },
    { "P, <  - Jump to the previous object.",        HELP_NO_FIGURE, HELP_ALL_MODES, -1, nullptr },
    { "J, #  - Jump to a specific object (enter #)", HELP_NO_FIGURE, HELP_ALL_MODES, -1, nullptr },
    { "M     - Mark/unmark current object (select)", HELP_NO_FIGURE, HELP_ALL_MODES, -1, nullptr },
    { "D     - Toggle drag mode",                    HELP_NO_FIGURE, KIND_THING | KIND_VERTEX, -1, nullptr },
    { "C     - Clear all marks and redraw map",      HELP_NO_FIGURE, KIND_LINEDEF | KIND_SECTOR, -1, nullptr },
    { "Ins   - Insert a new object",                 HELP_NO_FIGURE, HELP_ALL_MODES, -1, nullptr },
    { "Del   - Delete the current object",           HELP_NO_FIGURE, HELP_ALL_MODES, -1, nullptr },
    { "Enter - Edit the current/selected object(s)", HELP_NO_FIGURE, HELP_ALL_MODES, -1, nullptr },
    { "3     - 3D Preview: the level as the game",   HELP_NO_FIGURE, HELP_ALL_MODES, -1, nullptr },
};

void ShowHelpKeys(const HelpKeyLine *lines, size_t count, int16_t editmode,
                  int16_t grid, int16_t x, int16_t y)
{
    int swapped = SwapButtons != 0;
    for (size_t i = 0; i < count; i++) {
        const HelpKeyLine &line = lines[i];
        if ((line.modes & editmode) == 0
            || (line.swapped >= 0 && line.swapped != swapped))
            continue;
        int figure = line.figure == HELP_SCALE ? Scale
                     : line.figure == HELP_GRID ? grid : 0;
        DrawScreenText(x, y, line.text, figure);
        x = -1;
        y = -1;
    }
}

const HelpKeyLine *HelpPanelKeys(size_t *count)
{
    *count = sizeof HelpKeys / sizeof HelpKeys[0];
    return HelpKeys;
}

void DisplayHelp(int16_t editmode, int16_t grid)
{
    if (DrawModeOn()) {
        DisplayDrawHelp(editmode, grid);
        return;
    }
    const char *modename = GetEditModeName(editmode);
    HideMousePointerIfUsed();
    DrawScreenBox3D(137, 50, 501, 405);
    SetColor(LIGHTCYAN);
    DrawScreenText(237, 70, "Zalworks");
    DrawScreenText((int16_t)(269 - 4 * (int)strlen(modename)), 82,
                   "- %s Editor -", modename);
    SetColor(BLACK);
    DrawScreenText(147, 110, "Use the mouse or the cursor keys to move");
    DrawScreenText(-1, -1, "around.  The map scrolls when the pointer");
    DrawScreenText(-1, -1, "reaches the edge of the screen.");
    DrawScreenText(147, 150, "Other useful keys are:");
    ShowHelpKeys(HelpKeys, sizeof HelpKeys / sizeof HelpKeys[0], editmode, grid, 147, 165);
    DrawScreenText(147, 315, "Mouse buttons:");
    if (SwapButtons) {
        DrawScreenText(147, 330, "Left  - Edit the current/selected object(s)");
        DrawScreenText(-1, -1, "Middle- Mark/unmark the current object.");
    } else {
        DrawScreenText(147, 330, "Left  - Mark/unmark the current object");
        DrawScreenText(-1, -1, "Middle- Edit the current/selected object(s)");
    }
    DrawScreenText(-1, -1, "Right - Drag the current/selected object(s)");
    DrawScreenText(147, 370, "Please read ZAL.TXT for more information");
    SetColor(YELLOW);
    DrawScreenText(147, 390, "Press any key to return to the editor...");
    SysKeyRead();
    ShowMousePointerIfUsed();
}
