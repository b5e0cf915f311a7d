/*
 * misc.cpp -- the editor's commands that are not field edits: the object
 * statistics, the predefined shapes (rectangles and regular polygons), the
 * "Misc. Operations" menu of each edit mode and the preferences for new
 * objects.
 *
 * Each command is modal: it asks, changes the level through the object
 * operations and leaves redrawing the map to the editor loop.
 */
#include "editobj/editobj.h"
#include "zal.h"
#include "platform/platform.h"
#include "diagnostics/diagnostics.h"
#include "display/gfx.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "objects/objects.h"
#include "textures/textures.h"
#include "ui/menus.h"
#include "vocabulary/vocabulary.h"

#include <algorithm>
#include <cmath>
#include <cstring>


/* ---------------- statistics ---------------- */

/* Kilobytes of count records of size bytes, to the nearest one. */
static uint32_t StoredKilobytes(int16_t count, uint32_t size)
{
    return ((uint32_t)(uint16_t)count * size + 512) / 1024;
}

void Statistics(int16_t x0, int16_t y0)
{
    /* Stored sizes of the level records, as the level file holds them. */
    const struct {
        const char *format;
        const void *array;
        int16_t count;
        uint32_t size;
    } lines[] = {
        {"Number of Things:   %4d (%lu K)", Things, NumThings, 10},
        {"Number of Vertices: %4d (%lu K)", Vertexes, NumVertexes, 4},
        {"Number of LineDefs: %4d (%lu K)", LineDefs, NumLineDefs, 14},
        {"Number of SideDefs: %4d (%lu K)", SideDefs, NumSideDefs, 30},
        {"Number of Sectors:  %4d (%lu K)", Sectors, NumSectors, 26},
    };
    int x = CentredPosition(x0, 270, ScrMaxX);
    int y = CentredPosition(y0, 100, ScrMaxY);

    HideMousePointerIfUsed();
    DrawScreenBox3D(x, y, x + 270, y + 100);
    SetColor(WHITE);
    DrawScreenText(x + 10, y + 5, "Statistics");
    for (int i = 0; i < 5; i++) {
        /* An array swapped out (or never made) shows in grey: its size is
           not taking memory now. */
        SetColor(lines[i].array ? BLACK : DARKGRAY);
        DrawScreenText(x + 10, y + 25 + 10 * i, lines[i].format,
                       lines[i].count,
                       (unsigned long)StoredKilobytes(lines[i].count,
                                                      lines[i].size));
    }
    SetColor(YELLOW);
    DrawScreenText(x + 10, y + 85, "Press any key to continue...");
    SysKeyRead();
    ShowMousePointerIfUsed();
}


/* ---------------- standard objects ---------------- */

/*
 * Makes a new LineDef from vertex start to vertex end with a new first
 * SideDef; inside a Sector the SideDef faces that Sector, outside it keeps
 * the newest Sector, the one made for the shape.
 */
static void AddShapeSide(int16_t sector, int16_t start, int16_t end)
{
    InsertObject(KIND_LINEDEF, -1, 0, 0);
    ObjectsNeeded(KIND_LINEDEF, 0);
    LineDefs[NumLineDefs - 1].start_vertex = start;
    LineDefs[NumLineDefs - 1].end_vertex = end;
    LineDefs[NumLineDefs - 1].first_sidedef = NumSideDefs;
    InsertObject(KIND_SIDEDEF, -1, 0, 0);
    if (sector >= 0) {
        ObjectsNeeded(KIND_SIDEDEF, 0);
        SideDefs[NumSideDefs - 1].sector = sector;
    }
}

void InsertPolygonVertices(int16_t centerx, int16_t centery, int16_t sides,
                           int16_t radius)
{
    /* x and y take slightly different full turns, 6.28 and 6.2832: the
       corners stay where ZAL has always put them. */
    for (int k = 0; k < sides; k++) {
        int dx = (int)(radius * cos(k * 6.28 / sides));
        int dy = (int)(radius * sin(k * 6.2832 / sides));
        InsertObject(KIND_VERTEX, -1, (int16_t)(centerx + dx),
                     (int16_t)(centery + dy));
    }
}

/*
 * Joins the n Vertices from first on in a ring.  Inside a Sector each
 * LineDef runs counter-clockwise, so its first side faces the Sector
 * around the pillar; outside it runs clockwise and faces the new Sector.
 */
static void JoinShape(int16_t sector, int16_t first, int n)
{
    for (int k = 0; k < n; k++) {
        int16_t a = (int16_t)(first + k);
        int16_t b = (int16_t)(first + (k + 1) % n);
        if (sector >= 0)
            AddShapeSide(sector, a, b);
        else
            AddShapeSide(sector, b, a);
    }
}

/*
 * Asks for the stairs' numbers and builds them in Sector s from the
 * pointer northwards.  Hidden stairs climb 8 units a step, the height the
 * game's W1 Raise stairs gives each.
 */
static void InsertStairs(int16_t s, int16_t xpos, int16_t ypos, int hidden)
{
    int16_t steps = 8, rise = 8, depth = 32, width = 128;
    if (!Input2Numbers(-1, -1, "Steps", "Rise", 32, 128, &steps, &rise))
        return;
    if (!Input2Numbers(-1, -1, "Depth", "Width", 1024, 2000, &depth, &width))
        return;
    steps = std::clamp<int16_t>(steps, 2, 32);
    depth = std::max<int16_t>(depth, 8);
    width = std::max<int16_t>(width, 8);
    if (hidden && rise != 8)
        Notify(-1, -1, "Hidden stairs rise 8 units a step,",
               "as the game raises them");
    BuildStairs(s, (int16_t)(xpos & ~7), (int16_t)(ypos & ~7), steps, depth,
                width, rise, hidden);
}

void InsertStandardObject(int16_t x0, int16_t y0, int16_t xpos, int16_t ypos)
{
    HideMousePointerIfUsed();
    DrawPointer(1);
    ShowMousePointerIfUsed();

    int16_t s = GetCurObject(KIND_SECTOR, xpos, ypos, xpos, ypos);
    int16_t choice;
    if (s >= 0)
        choice = DisplayMenu(x0, y0,
                             x0 == -1 ? "Insert a pre-defined object "
                                        "(inside a Sector)"
                                      : nullptr,
                             "Rectangle", "Polygon (N sides)", "Stairs",
                             "Hidden stairs", nullptr);
    else
        choice = DisplayMenu(x0, y0,
                             x0 == -1 ? "Insert a pre-defined object "
                                        "(outside)"
                                      : nullptr,
                             "Rectangle", "Polygon (N sides)", nullptr);

    switch (choice) {
    case 1: {
        int16_t w = 256, h = 128;
        if (!Input2Numbers(-1, -1, "Width", "Height", 2000, 2000, &w, &h))
            break;
        if (w < 8)
            w = 8;
        if (h < 8)
            h = 8;
        int16_t x = (int16_t)(xpos - w / 2);
        int16_t y = (int16_t)(ypos - h / 2);
        int16_t first = NumVertexes;
        InsertObject(KIND_VERTEX, -1, x, y);
        InsertObject(KIND_VERTEX, -1, (int16_t)(x + w), y);
        InsertObject(KIND_VERTEX, -1, (int16_t)(x + w), (int16_t)(y + h));
        InsertObject(KIND_VERTEX, -1, x, (int16_t)(y + h));
        if (s < 0) {
            /* Round the other way from P3 on: P3->P2, P2->P1, P1->P0,
               P0->P3. */
            InsertObject(KIND_SECTOR, -1, 0, 0);
            for (int k = 3; k >= 0; k--)
                AddShapeSide(s, (int16_t)(first + k),
                             (int16_t)(first + (k + 3) % 4));
        } else
            JoinShape(s, first, 4);
        break;
    }
    case 2: {
        int16_t n = 8, r = 128;
        if (!Input2Numbers(-1, -1, "Number of sides", "Radius", 32, 2000, &n,
                           &r))
            break;
        if (n < 3)
            n = 3;
        if (r < 8)
            r = 8;
        int16_t first = NumVertexes;
        InsertPolygonVertices(xpos, ypos, n, r);
        if (s < 0)
            InsertObject(KIND_SECTOR, -1, 0, 0);
        JoinShape(s, first, n);
        break;
    }
    case 3:
    case 4:
        InsertStairs(s, xpos, ypos, choice == 4);
        break;
    }
}


/* ---------------- misc. operations ---------------- */

double DegreesToRadians(int16_t degrees)
{
    /* pi / 180 to six figures, as ZAL has always turned objects: a right
       angle is 1.570797, not exactly pi / 2. */
    return degrees * 0.0174533;
}

/* Beeps and shows a one-line notice naming an object kind. */
static void Refuse(const char *format, int16_t kind)
{
    char text[80];
    snprintf(text, sizeof text, format, GetObjectTypeName(kind));
    Beep();
    Notify(-1, -1, text, nullptr);
}

static int CountSelected(SelectionList list)
{
    int n = 0;
    for (SelectionListRec *cur = list; cur; cur = cur->next)
        n++;
    return n;
}

static void RotateAndScale(int16_t mode, SelectionList list)
{
    if ((mode == KIND_THING || mode == KIND_VERTEX) && list->next == nullptr) {
        Refuse("You must select more than one %s", mode);
        return;
    }
    int16_t a = 0, p = 100;
    if (Input2Numbers(-1, -1, "rotation angle (\xF8)", "scale (%)", 360,
                      1000, &a, &p))
        RotateAndScaleObjects(mode, list, DegreesToRadians(a), p * 0.01);
}

/*
 * The SideDefs of the selected LineDefs, those of the first LineDef in
 * front, so that the alignment starts from the LineDef the user marked
 * last.
 */
static SelectionList SideDefsOfLineDefs(SelectionList list)
{
    SelectionList sdlist = nullptr;
    auto add = [&](int16_t ld) {
        ObjectsNeeded(KIND_LINEDEF, 0);
        if (ld < 0 || ld >= NumLineDefs)
            return;
        int16_t sd1 = LineDefs[ld].first_sidedef;
        int16_t sd2 = LineDefs[ld].second_sidedef;
        if (sd1 >= 0)
            SelectObject(&sdlist, sd1);
        if (sd2 >= 0)
            SelectObject(&sdlist, sd2);
    };
    for (SelectionListRec *cur = list->next; cur; cur = cur->next)
        add(cur->objnum);
    add(list->objnum);
    return sdlist;
}

void MiscOperations(int16_t x0, int16_t y0, int16_t mode, SelectionList *list)
{
    char rotate[80];
    snprintf(rotate, sizeof rotate, "Rotate and scale %s",
             GetEditModeName(mode));
    const char *title = x0 == -1 ? "Misc. Operations" : nullptr;

    int16_t choice;
    switch (mode) {
    case KIND_VERTEX:
        choice = DisplayMenu(x0, y0, title, "Find first free tag number",
                             rotate, "Delete Vertex and join LineDefs",
                             "Merge several Vertices into one",
                             "Add a LineDef and split Sector", nullptr);
        break;
    case KIND_LINEDEF:
        choice = DisplayMenu(x0, y0, title, "Find first free tag number",
                             rotate, "Split LineDef (add new Vertex)",
                             "Split LineDefs and Sector", "Flip LineDef",
                             "Swap SideDefs", "Align textures (Y offset)",
                             nullptr);
        break;
    case KIND_SECTOR:
        choice = DisplayMenu(x0, y0, title, "Find first free tag number",
                             rotate, "Make door from Sector",
                             "Make lift from Sector", nullptr);
        break;
    default:
        choice = DisplayMenu(x0, y0, title, "Find first free tag number",
                             rotate, nullptr);
        break;
    }
    if (choice <= 0)
        return;

    if (choice == 1) {
        char text[80];
        snprintf(text, sizeof text, "First free tag number: %d",
                 FindFreeTag());
        Notify(-1, -1, text, nullptr);
        return;
    }
    if (*list == nullptr) {
        Refuse("You must select at least one %s", mode);
        return;
    }
    if (choice == 2) {
        RotateAndScale(mode, *list);
        return;
    }

    int count = CountSelected(*list);
    switch (mode) {
    case KIND_VERTEX:
        switch (choice) {
        case 3:
            DeleteVerticesJoinLineDefs(*list);
            ForgetSelection(list);
            break;
        case 4:
            MergeVertices(list);
            break;
        case 5:
            if (count != 2) {
                Beep();
                Notify(-1, -1, "You must select exactly two Vertices",
                       nullptr);
                break;
            }
            SplitSector((*list)->objnum, (*list)->next->objnum);
            ForgetSelection(list);
            break;
        }
        break;
    case KIND_LINEDEF:
        switch (choice) {
        case 3:
            SplitLineDefs(*list);
            break;
        case 4:
            if (count != 2) {
                Beep();
                Notify(-1, -1, "You must select exactly two LineDefs",
                       nullptr);
                break;
            }
            SplitLineDefsAndSector((*list)->objnum, (*list)->next->objnum);
            ForgetSelection(list);
            break;
        case 5:
            FlipLineDefs(*list, 1);
            break;
        case 6:
            if (Expert ||
                Confirm(-1, -1,
                        "Warning: the Sector references are also swapped",
                        "You may get strange results if you don't know "
                        "what you are doing..."))
                FlipLineDefs(*list, 0);
            break;
        case 7: {
            SelectionList sdlist = SideDefsOfLineDefs(*list);
            AlignTextures(&sdlist);
            ForgetSelection(&sdlist);
            break;
        }
        }
        break;
    case KIND_SECTOR:
        if (count != 1) {
            Beep();
            Notify(-1, -1, "You must select exactly one Sector", nullptr);
            break;
        }
        if (choice == 3)
            MakeDoorFromSector((*list)->objnum);
        else
            MakeLiftFromSector((*list)->objnum);
        break;
    }
}


/* ---------------- preferences ---------------- */

/* Opens a chooser on a copy of the setting; a name chosen replaces it. */
static void ChooseDefault(int wall, int16_t x, int16_t y, const char *prompt,
                          char setting[9])
{
    char name[16];
    snprintf(name, sizeof name, "%.8s", setting);
    if (wall)
        ChooseWallTexture(x, y, prompt, NumWTexture, WTexture, name);
    else
        ChooseFloorTexture(x, y, prompt, NumFTexture, FTexture, name);
    if (name[0] != '\0')
        snprintf(setting, 9, "%.8s", name);
}

static void AskDefaultHeight(int16_t x, int16_t y, int16_t *setting)
{
    int16_t val = InputIntegerValue(x, y, -512, 511, *setting);
    if (val >= -512)
        *setting = val;
}

void Preferences(int16_t x0, int16_t y0)
{
    char lines[5][80];
    const char *items[5];
    int x = CentredPosition(x0, 419, ScrMaxX);
    int y = CentredPosition(y0, 78, ScrMaxY);

    snprintf(lines[0], 80, "Change default wall texture    (Current: %s)",
             DefaultWallTexture);
    snprintf(lines[1], 80, "Change default floor texture   (Current: %s)",
             DefaultFloorTexture);
    snprintf(lines[2], 80, "Change default ceiling texture (Current: %s)",
             DefaultCeilingTexture);
    snprintf(lines[3], 80, "Change default floor height    (Current: %d)",
             DefaultFloorHeight);
    snprintf(lines[4], 80, "Change default ceiling height  (Current: %d)",
             DefaultCeilingHeight);
    for (int i = 0; i < 5; i++)
        items[i] = lines[i];

    switch (DisplayMenuArray((int16_t)x, (int16_t)y, "Preferences", 5,
                             nullptr, items, nullptr)) {
    case 1:
        ChooseDefault(1, (int16_t)(x + 42), (int16_t)(y + 34),
                      "Choose a wall texture", DefaultWallTexture);
        break;
    case 2:
        ChooseDefault(0, (int16_t)(x + 42), (int16_t)(y + 44),
                      "Choose a floor texture", DefaultFloorTexture);
        break;
    case 3:
        ChooseDefault(0, (int16_t)(x + 42), (int16_t)(y + 54),
                      "Choose a ceiling texture", DefaultCeilingTexture);
        break;
    case 4:
        AskDefaultHeight((int16_t)(x + 42), (int16_t)(y + 64),
                         &DefaultFloorHeight);
        break;
    case 5:
        AskDefaultHeight((int16_t)(x + 42), (int16_t)(y + 74),
                         &DefaultCeilingHeight);
        break;
    }
}
