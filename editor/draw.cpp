/*
 * draw.cpp -- the editor's Draw mode: LineDefs and Sectors made by
 * clicking their corners.
 *
 * The pointer snaps to a Vertex (or a point of the shape) within 8
 * pixels, else to a LineDef within 4, else to the grid; a click adds the
 * snapped point.  Clicking the first point closes the shape, clicking a
 * point on existing LineDefs that the shape's first point is joined to
 * ends it as a chain, Enter ends any chain.  The shape is made into the
 * level's objects in one change (MakeDrawnShape), which the editor's undo
 * takes as one step.
 */
#include "editor/editor.h"
#include "zal.h"
#include "editor/editor_local.h"
#include "editor/editor_testing.h"
#include "diagnostics/diagnostics.h"
#include "display/gfx.h"
#include "memory/memory.h"
#include "objects/objects.h"
#include "platform/platform.h"
#include "platform/keys.h"
#include "ui/menus.h"

#include <cctype>
#include <cmath>
#include <vector>

/* The key word of the right button in Draw mode: drop the shape. */
static const uint16_t KEY_DROP_SHAPE = 0xF400;

/* The snapping distances, in screen pixels. */
static const int SNAP_VERTEX_PIXELS = 8;
static const int SNAP_LINEDEF_PIXELS = 4;

/* The box of coordinates: two lines of text. */
static const int BOX_WIDTH = 8 * 24 + 10;
static const int BOX_HEIGHT = 25;

static int Drawing;                     /* Draw mode is on */
static std::vector<int16_t> ShapeX, ShapeY;  /* the points clicked so far */
static std::vector<int> ShapeOn;        /* what each one snapped to */
static int16_t SnapX, SnapY;            /* where a click would put a point */
static int SnapKind;                    /* SNAP_... of it */
static int BoxLeft;                     /* the box stands at the left */

int DrawModeOn(void)
{
    return Drawing;
}

void DrawModeStart(void)
{
    Drawing = 1;
    ShapeX.clear();
    ShapeY.clear();
    ShapeOn.clear();
    SnapKind = -1;
}

void DrawModeStop(void)
{
    Drawing = 0;
    ShapeX.clear();
    ShapeY.clear();
    ShapeOn.clear();
}

static int Points(void)
{
    return (int)ShapeX.size();
}

int DrawModeFollow(int16_t grid)
{
    int16_t x = 0, y = 0;
    int kind = SnapPoint(MapX(PointerX), MapY(PointerY), SNAP_VERTEX_PIXELS * Scale,
                         SNAP_LINEDEF_PIXELS * Scale, grid, ShapeX.data(),
                         ShapeY.data(), Points(), &x, &y);
    int left = PointerX > ScrCenterX;
    int changed = kind != SnapKind || x != SnapX || y != SnapY || left != BoxLeft;
    SnapKind = kind;
    SnapX = x;
    SnapY = y;
    BoxLeft = left;
    return changed;
}

/* A square of half side h pixels round a map point. */
static void SquareAt(int16_t x, int16_t y, int h)
{
    int16_t sx = ScreenX(x), sy = ScreenY(y);
    DrawScreenLine((int16_t)(sx - h), (int16_t)(sy - h), (int16_t)(sx + h), (int16_t)(sy - h));
    DrawScreenLine((int16_t)(sx + h), (int16_t)(sy - h), (int16_t)(sx + h), (int16_t)(sy + h));
    DrawScreenLine((int16_t)(sx + h), (int16_t)(sy + h), (int16_t)(sx - h), (int16_t)(sy + h));
    DrawScreenLine((int16_t)(sx - h), (int16_t)(sy + h), (int16_t)(sx - h), (int16_t)(sy - h));
}

void DrawModeOverlay(void)
{
    if (!Drawing)
        return;
    HideMousePointerIfUsed();
    SetColor(YELLOW);
    int n = Points();
    for (int i = 0; i + 1 < n; i++)
        DrawMapLine(ShapeX[i], ShapeY[i], ShapeX[i + 1], ShapeY[i + 1]);
    for (int i = 0; i < n; i++)
        SquareAt(ShapeX[i], ShapeY[i], 1);
    if (n > 0)
        DrawMapLine(ShapeX[n - 1], ShapeY[n - 1], SnapX, SnapY);
    SquareAt(SnapX, SnapY, 3);

    /* The box stands on the side away from the pointer. */
    int16_t bx = (int16_t)(BoxLeft ? 4 : ScrMaxX - 4 - BOX_WIDTH);
    int16_t by = 21;
    DrawScreenBox3D(bx, by, (int16_t)(bx + BOX_WIDTH), (int16_t)(by + BOX_HEIGHT));
    SetColor(BLACK);
    DrawScreenText((int16_t)(bx + 5), (int16_t)(by + 4), "X: %d  Y: %d", SnapX, SnapY);
    if (n > 0) {
        double dx = SnapX - ShapeX[n - 1], dy = SnapY - ShapeY[n - 1];
        long len = std::lround(std::hypot(dx, dy));
        long ang = std::lround(std::atan2(dy, dx) * 180 / M_PI);
        if (ang < 0)
            ang += 360;
        DrawScreenText((int16_t)(bx + 5), (int16_t)(by + 14), "Length: %ld  Angle: %ld",
                       len, ang % 360);
    }
    ShowMousePointerIfUsed();
}

uint16_t DrawModeMouseKey(int16_t buttons)
{
    switch (buttons) {
    case 1:
        return SwapButtons ? PCKEY_ENTER : PCKEY_INS;
    case 2:
        return KEY_DROP_SHAPE;
    case 3:
    case 4:
        return SwapButtons ? PCKEY_INS : PCKEY_ENTER;
    default:
        return 0;
    }
}

/* The Vertices a point of the shape stands on or between (none: free). */
static std::vector<int16_t> Anchors(int16_t x, int16_t y)
{
    std::vector<int16_t> at;
    ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
    for (int16_t v = 0; v < NumVertexes; v++)
        if (Vertexes[v].x == x && Vertexes[v].y == y)
            at.push_back(v);
    if (!at.empty())
        return at;
    for (int16_t l = 0; l < NumLineDefs; l++) {
        int16_t a = RefVertex(LineDefs[l].start_vertex);
        int16_t b = RefVertex(LineDefs[l].end_vertex);
        if (a < 0 || b < 0)
            continue;
        const Vertex &va = Vertexes[a], &vb = Vertexes[b];
        double dx = vb.x - va.x, dy = vb.y - va.y, len2 = dx * dx + dy * dy;
        if (len2 == 0)
            continue;
        double t = ((x - va.x) * dx + (y - va.y) * dy) / len2;
        double off = std::fabs((x - va.x) * dy - (y - va.y) * dx) / std::sqrt(len2);
        if (t > 0 && t < 1 && off <= 1.0) {
            at.push_back(a);
            at.push_back(b);
        }
    }
    return at;
}

/* 1 when existing LineDefs join the two points of the shape. */
static int JoinedByLineDefs(int i, int j)
{
    std::vector<int16_t> from = Anchors(ShapeX[i], ShapeY[i]);
    std::vector<int16_t> to = Anchors(ShapeX[j], ShapeY[j]);
    if (from.empty() || to.empty())
        return 0;
    ObjectsNeeded(KIND_LINEDEF, 0);
    std::vector<char> reached((size_t)NumVertexes, 0), goal((size_t)NumVertexes, 0);
    for (int16_t v : to)
        goal[v] = 1;
    std::vector<int16_t> todo;
    for (int16_t v : from)
        if (!reached[v]) {
            reached[v] = 1;
            todo.push_back(v);
        }
    /* Few steps suffice for a wall; the scan over all LineDefs is
       repeated only while new Vertices are reached. */
    std::vector<std::vector<int16_t>> around((size_t)NumVertexes);
    for (int16_t l = 0; l < NumLineDefs; l++) {
        int16_t a = RefVertex(LineDefs[l].start_vertex);
        int16_t b = RefVertex(LineDefs[l].end_vertex);
        if (a < 0 || b < 0)
            continue;
        around[a].push_back(b);
        around[b].push_back(a);
    }
    while (!todo.empty()) {
        int16_t v = todo.back();
        todo.pop_back();
        if (goal[v])
            return 1;
        for (int16_t w : around[v])
            if (!reached[w]) {
                reached[w] = 1;
                todo.push_back(w);
            }
    }
    return 0;
}

/* Makes the shape; on success it is forgotten, else the last point
   clicked is taken back when it was the one that ended the chain. */
static void Finish(int closed, int droplast)
{
    int16_t lines = NumLineDefs, sectors = NumSectors;
    if (MakeDrawnShape(ShapeX.data(), ShapeY.data(), Points(), closed)) {
        int nl = NumLineDefs - lines, ns = NumSectors - sectors;
        PostBriefNotice("Shape made: %d LineDef%s and %d Sector%s added.", nl,
                        nl == 1 ? "" : "s", ns, ns == 1 ? "" : "s");
        ShapeX.clear();
        ShapeY.clear();
        ShapeOn.clear();
    } else if (droplast) {
        ShapeX.pop_back();
        ShapeY.pop_back();
        ShapeOn.pop_back();
    }
}

static void AddPoint(void)
{
    int n = Points();
    int16_t x = SnapX, y = SnapY;
    if (n >= 3 && x == ShapeX[0] && y == ShapeY[0]) {
        if (ShapeSegmentAllowed(ShapeX.data(), ShapeY.data(), n, x, y, 1))
            Finish(1, 0);
        else
            Beep();
        return;
    }
    if (!ShapeSegmentAllowed(ShapeX.data(), ShapeY.data(), n, x, y, 0)) {
        Beep();
        return;
    }
    ShapeX.push_back(x);
    ShapeY.push_back(y);
    ShapeOn.push_back(SnapKind);
    if (n >= 1 && (SnapKind == SNAP_VERTEX || SnapKind == SNAP_LINEDEF)
        && (ShapeOn[0] == SNAP_VERTEX || ShapeOn[0] == SNAP_LINEDEF)
        && JoinedByLineDefs(0, n))
        Finish(0, 1);
}

int DrawModeKey(uint16_t key)
{
    if (!Drawing)
        return 0;
    int ascii = KEY_ASCII(key);
    int c = (ascii >= 32 && ascii <= 126) ? toupper(ascii) : 0;
    if (c == 'W') {
        DrawModeStop();
        return 1;
    }
    /* A mode key leaves Draw mode and then changes the mode. */
    if (c == 'T' || c == 'V' || c == 'L' || c == 'S' || c == '3' || ascii == 9
        || (ascii == 0 && KEY_SCAN(key) == KEY_SCAN(PCKEY_SHIFT_TAB))) {
        DrawModeStop();
        return 0;
    }
    if (ascii == 27) {
        if (Points() > 0)
            DrawModeStart();
        else
            DrawModeStop();
        return 1;
    }
    if (key == KEY_DROP_SHAPE) {
        DrawModeStart();
        return 1;
    }
    if (ascii == 0 && KEY_SCAN(key) == KEY_SCAN(PCKEY_INS)) {
        AddPoint();
        return 1;
    }
    if (ascii == 8) {
        if (Points() == 0) {
            Beep();
        } else {
            ShapeX.pop_back();
            ShapeY.pop_back();
            ShapeOn.pop_back();
        }
        return 1;
    }
    if (ascii == 13) {
        if (Points() >= 2)
            Finish(0, 0);
        else
            Beep();
        return 1;
    }
    return 0;
}

/* The key lines of Draw mode's help page.  The button that adds a point
   is the one that marks outside Draw mode. */
static const HelpKeyLine DrawHelpKeys[] = {
    { "Left, Ins - Add the point (the first one", HELP_NO_FIGURE, HELP_ALL_MODES, 0, "Left" },
    { "Middle,Ins- Add the point (the first one", HELP_NO_FIGURE, HELP_ALL_MODES, 1, "Middle" },
    { "            again closes the shape)",      HELP_NO_FIGURE, HELP_ALL_MODES, -1, nullptr },
    { "Backspace - Take the last point back",     HELP_NO_FIGURE, HELP_ALL_MODES, -1, nullptr },
    { "Enter     - Finish an open chain",         HELP_NO_FIGURE, HELP_ALL_MODES, -1, nullptr },
    { "Right     - Drop the shape being drawn",   HELP_NO_FIGURE, HELP_ALL_MODES, -1, "Right" },
    { "Esc       - Drop the shape, or leave",     HELP_NO_FIGURE, HELP_ALL_MODES, -1, nullptr },
    { "W         - Leave Draw mode",              HELP_NO_FIGURE, HELP_ALL_MODES, -1, nullptr },
    { "T V L S 3 - Leave for another mode",       HELP_NO_FIGURE, HELP_ALL_MODES, -1, nullptr },
    { "G         - Grid scale (cur.: %d)",        HELP_GRID,      HELP_ALL_MODES, -1, nullptr },
    { "+/-       - Map scale (current: %d)",      HELP_SCALE,     HELP_ALL_MODES, -1, nullptr },
    { "Ctrl+Z    - Undo the last shape",          HELP_NO_FIGURE, HELP_ALL_MODES, -1, nullptr },
};

const HelpKeyLine *DrawModeHelpKeys(size_t *count)
{
    *count = sizeof DrawHelpKeys / sizeof DrawHelpKeys[0];
    return DrawHelpKeys;
}

void DisplayDrawHelp(int16_t editmode, int16_t grid)
{
    HideMousePointerIfUsed();
    DrawScreenBox3D(137, 50, 501, 405);
    SetColor(LIGHTCYAN);
    DrawScreenText(237, 70, "Zalworks");
    DrawScreenText(221, 82, "- Draw mode -");
    SetColor(BLACK);
    DrawScreenText(147, 110, "Click the corners of a room: the pointer");
    DrawScreenText(-1, -1, "snaps to a Vertex within 8 pixels, else");
    DrawScreenText(-1, -1, "to a LineDef within 4, else to the grid.");
    DrawScreenText(147, 150, "Keys and buttons:");
    ShowHelpKeys(DrawHelpKeys, sizeof DrawHelpKeys / sizeof DrawHelpKeys[0], editmode, grid,
                 147, 165);
    DrawScreenText(147, 290, "A closed shape makes a Sector; a chain");
    DrawScreenText(-1, -1, "from wall to wall cuts one in two.  A point");
    DrawScreenText(-1, -1, "on existing LineDefs joined to the first");
    DrawScreenText(-1, -1, "point ends the shape.");
    DrawScreenText(147, 370, "Please read ZAL.TXT for more information");
    SetColor(YELLOW);
    DrawScreenText(147, 390, "Press any key to return to the editor...");
    SysKeyRead();
    ShowMousePointerIfUsed();
}
