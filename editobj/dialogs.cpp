/*
 * dialogs.cpp -- the field editor: cascades of menus through which every
 * field of the selected Things, LineDefs, SideDefs, Vertices and Sectors
 * is changed.
 *
 * Each menu shows the values of one object, the current one (the first of
 * the selection), and writes what the user confirms to every object of the
 * selection.  Positions change by a displacement, so that a group moves as
 * a whole.  Every menu and box lies at a fixed offset from the anchor the
 * editor passes.  A dialog makes at most one change and leaves redrawing
 * to its caller.
 */
#include "editobj/editobj.h"
#include "zal.h"
#include "diagnostics/diagnostics.h"
#include "memory/memory.h"
#include "ui/menus.h"
#include "objects/objects.h"
#include "textures/textures.h"
#include "vocabulary/vocabulary.h"

#include <cstring>

/* What the number boxes return on Esc.  No typed number reaches it, so it
   never counts as a value, even where a range reaches that far down. */
static const int16_t CANCELLED = -32768;

/* The most entries a type menu takes. */
static const int TYPE_MENU_MAX = 30;

/* Menu lines that show a current value; longer texts are cut. */
typedef char MenuLine[60];

static int Accepted(int16_t val, int16_t minv)
{
    return val != CANCELLED && val >= minv;
}

/* An 8-character name field as a terminated string, for showing and for
   pre-filling a chooser. */
static void CopyName(char buf[9], const char field[8])
{
    memcpy(buf, field, 8);
    buf[8] = '\0';
}

/* Writes at most 8 characters of name into a name field, zero-padded. */
static void StoreName(char field[8], const char *name)
{
    memset(field, 0, 8);
    memcpy(field, name, strnlen(name, 8));
}

/* ---------------- menus of types ---------------- */

int16_t DisplayThingsMenu(int16_t x0, int16_t y0, const char *title,
                          const int16_t *types)
{
    /* The names are copied: an unknown type's name lives in a buffer that
       later calls reuse. */
    char names[TYPE_MENU_MAX][40];
    const char *items[TYPE_MENU_MAX];
    int n = 0;
    while (n < TYPE_MENU_MAX && types[n] >= 0) {
        snprintf(names[n], sizeof names[n], "%s", GetThingName(types[n]));
        items[n] = names[n];
        n++;
    }
    int16_t choice = DisplayMenuArray(x0, y0, title, (int16_t)n, nullptr,
                                      items, nullptr);
    return choice > 0 ? types[choice - 1] : (int16_t)-1;
}

int16_t DisplayLineDefTypeMenu(int16_t x0, int16_t y0, const char *title,
                               const int16_t *types)
{
    const char *items[TYPE_MENU_MAX];
    int n = 0;
    while (n < TYPE_MENU_MAX && types[n] >= 0) {
        items[n] = GetLineDefTypeLongName(types[n]);
        n++;
    }
    int16_t choice = DisplayMenuArray(x0, y0, title, (int16_t)n, nullptr,
                                      items, nullptr);
    return choice > 0 ? types[choice - 1] : (int16_t)-1;
}

/* ---------------- Things ---------------- */

/* The titles of the type menus of the classes, in class order. */
static const char *const ThingClassTitles[] = {
    "Select Start Position Type",
    "Select Enemy",
    "Select Weapon",
    "Select Bonus",
    "Select Decoration",
    "Select Decoration",
    "Select Decoration",
    "Select Decoration",
};

/* The type the user picks by class, or a negative number; a class menu
   left without a choice beeps. */
int16_t AskThingType(int16_t x0, int16_t y0, int16_t current)
{
    const char *items[NUM_THING_CLASSES + 1];
    for (int16_t c = 0; c < NUM_THING_CLASSES; c++)
        items[c] = GetThingClassName(c);
    items[NUM_THING_CLASSES] = "(Enter a decimal value)";

    int16_t cls = DisplayMenuArray((int16_t)(x0 + 42), (int16_t)(y0 + 34),
                                   "Select Class", NUM_THING_CLASSES + 1,
                                   nullptr, items, nullptr);
    if (cls == 0) {
        Beep();
        return -1;
    }
    if (cls == THING_CLASS_TELEPORT + 1) {
        /* One landing type is taken at once; DOOM II's spawn spot makes a
           second, which its menu offers. */
        const int16_t *types = GetThingClassTypes(THING_CLASS_TELEPORT);
        if (types[1] < 0)
            return types[0];
        return DisplayThingsMenu((int16_t)(x0 + 84), (int16_t)(y0 + 58 + 10 * cls),
                                 "Select Teleport Landing", types);
    }
    if (cls == NUM_THING_CLASSES + 1)
        return InputIntegerValue((int16_t)(x0 + 84), (int16_t)(y0 + 158), 0,
                                 9999, current);
    return DisplayThingsMenu((int16_t)(x0 + 84), (int16_t)(y0 + 58 + 10 * cls),
                             ThingClassTitles[cls - 1],
                             GetThingClassTypes((int16_t)(cls - 1)));
}

/* The facings of the angle menu, in menu order. */
static const struct {
    const char *name;
    int16_t angle;
} AngleChoices[] = {
    {"North", 90},      {"NorthEast", 45}, {"East", 0},
    {"SouthEast", 315}, {"South", 270},    {"SouthWest", 225},
    {"West", 180},      {"NorthWest", 135},
};

static int16_t AskThingAngle(int16_t x0, int16_t y0)
{
    const int n = (int)(sizeof AngleChoices / sizeof AngleChoices[0]);
    const char *items[n];
    for (int i = 0; i < n; i++)
        items[i] = AngleChoices[i].name;
    int16_t choice = DisplayMenuArray((int16_t)(x0 + 42), (int16_t)(y0 + 44),
                                      "Select Angle", n, nullptr, items,
                                      nullptr);
    return choice > 0 ? AngleChoices[choice - 1].angle : CANCELLED;
}

/*
 * The appearance menu.  The first seven entries set the skill bits to the
 * entry's number, keeping Deaf (8) and Multi-player (16) and clearing any
 * bit above them; the two toggles invert one bit of each Thing; the last
 * replaces the flags whole.
 */
static void EditThingFlags(int16_t x0, int16_t y0, SelectionList list,
                           int16_t current)
{
    int16_t choice = DisplayMenu((int16_t)(x0 + 42), (int16_t)(y0 + 54),
                                 "Choose the difficulty level(s)",
                                 "D12          (Easy only)",
                                 "D3           (Medium only)",
                                 "D12, D3      (Easy and Medium)",
                                 "D45          (Hard only)",
                                 "D12, D45     (Easy and Hard)",
                                 "D3, D45      (Medium and Hard)",
                                 "D12, D3, D45 (Easy, Medium, Hard)",
                                 "Toggle \"Deaf/Ambush\" bit",
                                 "Toggle \"Multi-player only\" bit",
                                 "(Enter a decimal value)", nullptr);
    int16_t whole = 0;
    if (choice == 0)
        return;
    if (choice == 10) {
        whole = InputIntegerValue((int16_t)(x0 + 84), (int16_t)(y0 + 158), 1,
                                  31, current);
        if (!Accepted(whole, 1))
            return;
    }
    ObjectsNeeded(KIND_THING, 0);
    for (SelectionListRec *cur = list; cur; cur = cur->next) {
        int16_t &flags = Things[cur->objnum].flags;
        if (choice <= 7)
            flags = (int16_t)((flags & 24) | choice);
        else if (choice == 8)
            flags ^= 8;
        else if (choice == 9)
            flags ^= 16;
        else
            flags = whole;
    }
    MadeChanges = 1;
}

static void EditThings(int16_t x0, int16_t y0, SelectionList list)
{
    ObjectsNeeded(KIND_THING, 0);
    const Thing t = Things[list->objnum];
    char title[60];
    MenuLine type, angle, when, xpos, ypos;
    snprintf(title, sizeof title, "Edit Thing #%d", list->objnum);
    snprintf(type, sizeof type, "Change Type          (Current: %s)",
             GetThingName(t.type));
    snprintf(angle, sizeof angle, "Change Angle         (Current: %s)",
             GetAngleName(t.angle));
    snprintf(when, sizeof when, "Change When Appears  (Current: %s)",
             GetWhenName(t.flags));
    snprintf(xpos, sizeof xpos, "Change X position    (Current: %d)", t.x);
    snprintf(ypos, sizeof ypos, "Change Y position    (Current: %d)", t.y);

    int16_t val;
    switch (DisplayMenu(x0, y0, title, type, angle, when, xpos, ypos,
                        nullptr)) {
    case 1:
        val = AskThingType(x0, y0, t.type);
        if (Accepted(val, 0)) {
            ObjectsNeeded(KIND_THING, 0);
            for (SelectionListRec *cur = list; cur; cur = cur->next)
                Things[cur->objnum].type = val;
            MadeChanges = 1;
        }
        break;
    case 2:
        val = AskThingAngle(x0, y0);
        if (Accepted(val, 0)) {
            ObjectsNeeded(KIND_THING, 0);
            for (SelectionListRec *cur = list; cur; cur = cur->next)
                Things[cur->objnum].angle = val;
            MadeChanges = 1;
        }
        break;
    case 3:
        EditThingFlags(x0, y0, list, t.flags);
        break;
    case 4:
        val = InputIntegerValue((int16_t)(x0 + 42), (int16_t)(y0 + 64),
                                MapMinX, MapMaxX, t.x);
        if (Accepted(val, MapMinX)) {
            /* Coordinates wrap at 16 bits, as the level format's do. */
            int16_t d = (int16_t)(val - t.x);
            ObjectsNeeded(KIND_THING, 0);
            for (SelectionListRec *cur = list; cur; cur = cur->next)
                Things[cur->objnum].x = (int16_t)(Things[cur->objnum].x + d);
            MadeChanges = 1;
        }
        break;
    case 5:
        val = InputIntegerValue((int16_t)(x0 + 42), (int16_t)(y0 + 74),
                                MapMinY, MapMaxY, t.y);
        if (Accepted(val, MapMinY)) {
            int16_t d = (int16_t)(val - t.y);
            ObjectsNeeded(KIND_THING, 0);
            for (SelectionListRec *cur = list; cur; cur = cur->next)
                Things[cur->objnum].y = (int16_t)(Things[cur->objnum].y + d);
            MadeChanges = 1;
        }
        break;
    }
}

/* ---------------- Vertices ---------------- */

static void EditVertices(int16_t x0, int16_t y0, SelectionList list)
{
    ObjectsNeeded(KIND_VERTEX, 0);
    const Vertex v = Vertexes[list->objnum];
    char title[60];
    MenuLine xpos, ypos;
    snprintf(title, sizeof title, "Edit Vertex #%d", list->objnum);
    snprintf(xpos, sizeof xpos, "Change X position (Current: %d)", v.x);
    snprintf(ypos, sizeof ypos, "Change Y position (Current: %d)", v.y);

    int16_t axis = DisplayMenu(x0, y0, title, xpos, ypos, nullptr);
    if (axis == 0)
        return;
    /* The map may grow well beyond its bounds, but not past +-10000
       unless it reaches that far already. */
    int16_t lo = axis == 1 ? MapMinX : MapMinY;
    int16_t hi = axis == 1 ? MapMaxX : MapMaxY;
    if (lo > -10000)
        lo = -10000;
    if (hi < 10000)
        hi = 10000;
    int16_t old = axis == 1 ? v.x : v.y;
    int16_t val = InputIntegerValue((int16_t)(x0 + 42),
                                    (int16_t)(y0 + 24 + 10 * axis), lo, hi,
                                    old);
    if (!Accepted(val, lo))
        return;
    int16_t d = (int16_t)(val - old);
    ObjectsNeeded(KIND_VERTEX, 0);
    for (SelectionListRec *cur = list; cur; cur = cur->next) {
        int16_t &c = axis == 1 ? Vertexes[cur->objnum].x
                               : Vertexes[cur->objnum].y;
        c = (int16_t)(c + d);
    }
    MadeChanges = 1;
    MadeMapChanges = 1;
}

/* ---------------- SideDefs ---------------- */

/*
 * The SideDef menu on a list of SideDefs, which it empties whatever
 * happens.  The current SideDef is the list's first.
 */
static void EditSideDefs(int16_t x0, int16_t y0, SelectionList *sides)
{
    if (*sides == nullptr)
        return;
    ObjectsNeeded(KIND_SIDEDEF, 0);
    const SideDef sd = SideDefs[(*sides)->objnum];
    char normal[9], upper[9], lower[9];
    CopyName(normal, sd.normal_texture);
    CopyName(upper, sd.upper_texture);
    CopyName(lower, sd.lower_texture);

    char title[60];
    MenuLine l1, l2, l3, l4, l5, l6;
    snprintf(title, sizeof title, "Edit SideDef #%d", (*sides)->objnum);
    snprintf(l1, sizeof l1, "Change Normal Texture   (Current: %s)", normal);
    snprintf(l2, sizeof l2, "Change Upper texture    (Current: %s)", upper);
    snprintf(l3, sizeof l3, "Change Lower texture    (Current: %s)", lower);
    snprintf(l4, sizeof l4, "Change Texture X offset (Current: %d)",
             sd.x_offset);
    snprintf(l5, sizeof l5, "Change Texture Y offset (Current: %d)",
             sd.y_offset);
    snprintf(l6, sizeof l6, "Change Sector ref.      (Current: #%d)",
             sd.sector);

    int16_t choice = DisplayMenu((int16_t)(x0 + 42), (int16_t)(y0 + 54),
                                 title, l1, l2, l3, l4, l5, l6, nullptr);
    if (choice >= 1 && choice <= 3) {
        char *name = choice == 1 ? normal : choice == 2 ? upper : lower;
        /* The browser may need the room the level arrays take. */
        ObjectsNeeded(0);
        ChooseWallTexture((int16_t)(x0 + 84), (int16_t)(y0 + 78 + 10 * choice),
                          "Choose a wall texture", NumWTexture, WTexture,
                          name);
        ObjectsNeeded(KIND_SIDEDEF, 0);
        if (name[0] != '\0') {
            for (SelectionListRec *cur = *sides; cur; cur = cur->next) {
                SideDef &s = SideDefs[cur->objnum];
                StoreName(choice == 1   ? s.normal_texture
                          : choice == 2 ? s.upper_texture
                                        : s.lower_texture,
                          name);
            }
            MadeChanges = 1;
        }
    } else if (choice == 4 || choice == 5) {
        int16_t val = InputIntegerValue((int16_t)(x0 + 84),
                                        (int16_t)(y0 + 78 + 10 * choice),
                                        -255, 255,
                                        choice == 4 ? sd.x_offset
                                                    : sd.y_offset);
        if (Accepted(val, -255)) {
            ObjectsNeeded(KIND_SIDEDEF, 0);
            for (SelectionListRec *cur = *sides; cur; cur = cur->next)
                (choice == 4 ? SideDefs[cur->objnum].x_offset
                             : SideDefs[cur->objnum].y_offset) = val;
            MadeChanges = 1;
        }
    } else if (choice == 6) {
        int16_t val = InputObjectXRef((int16_t)(x0 + 84), (int16_t)(y0 + 138),
                                      KIND_SECTOR, 0, sd.sector);
        if (Accepted(val, 0)) {
            ObjectsNeeded(KIND_SIDEDEF, 0);
            for (SelectionListRec *cur = *sides; cur; cur = cur->next)
                SideDefs[cur->objnum].sector = val;
            MadeChanges = 1;
        }
    }
    ForgetSelection(sides);
}

/* ---------------- LineDefs ---------------- */

/* The type lists of the LineDef type menu, each ended by -1. */
static const int16_t DoorTypes[] = {1,  26, 27, 28, 63, 29, 90, 31, 32, 34, 33,
                                    61, 103, 86, 2, 46, 42, 75, 3,  76, 16, -1};
static const int16_t CeilingTypes[] = {41, 44, 40, -1};
static const int16_t FloorTypes[] = {102, 70, 23, 9,  21, 82, 19, 38,
                                     37,  98, 36, 18, 20, 14, 5,  22,
                                     59,  30, 58, 91, 56, -1};
static const int16_t LiftTypes[] = {62, 88, 10, 77, 73, 74, 87, 89, 7, 8, -1};
static const int16_t SpecialTypes[] = {48, 11, 52, 51, 97,
                                       39, 13, 35, 80, 104, -1};
static const int16_t *const LineDefTypeLists[] = {
    DoorTypes, CeilingTypes, FloorTypes, LiftTypes, SpecialTypes,
};

/* The flags menu: the flags to store, or a bit to invert in each
   LineDef (*toggle, the result 0 then), or CANCELLED. */
static int16_t AskLineDefFlags(int16_t x0, int16_t y0, int16_t current,
                               int16_t *toggle)
{
    const char *items[10];
    for (int k = 0; k < 9; k++)
        items[k] = GetLineDefFlagsLongName((int16_t)(1 << k));
    items[9] = "(Enter a decimal value)";
    int16_t choice = DisplayMenuArray((int16_t)(x0 + 84), (int16_t)(y0 + 68),
                                      "Toggle the flags:", 10, nullptr, items,
                                      nullptr);
    if (choice == 0)
        return CANCELLED;
    if (choice <= 9) {
        *toggle = (int16_t)(1 << (choice - 1));
        return 0;
    }
    return InputIntegerValue((int16_t)(x0 + 126), (int16_t)(y0 + 182), 0, 511,
                             current);
}

int16_t AskLineDefType(int16_t x0, int16_t y0, int16_t current)
{
    int16_t choice = DisplayMenu((int16_t)(x0 + 84), (int16_t)(y0 + 78),
                                 "Choose a LineDef type:", "Normal",
                                 "Doors...", "Ceilings...", "Floors...",
                                 "Lifts & Moving things...", "Special...",
                                 "(Enter a decimal value)", nullptr);
    if (choice == 0)
        return CANCELLED;
    if (choice == 1)
        return 0;
    if (choice == 7)
        return InputIntegerValue((int16_t)(x0 + 126), (int16_t)(y0 + 172), 0,
                                 255, current);
    return DisplayLineDefTypeMenu((int16_t)(x0 + 126),
                                  (int16_t)(y0 + 102 + 10 * choice), nullptr,
                                  LineDefTypeLists[choice - 2]);
}

/* The LineDef menu: one field of every selected LineDef. */
static void EditLineDefFields(int16_t x0, int16_t y0, SelectionList list)
{
    ObjectsNeeded(KIND_LINEDEF, 0);
    const LineDef ld = LineDefs[list->objnum];
    char title[60];
    MenuLine l1, l2, l3, l4, l5, l6, l7;
    snprintf(title, sizeof title, "Edit LineDef #%d", list->objnum);
    snprintf(l1, sizeof l1, "Change Flags            (Current: %d)", ld.flags);
    snprintf(l2, sizeof l2, "Change Type             (Current: %d)", ld.type);
    snprintf(l3, sizeof l3, "Change Sector tag       (Current: %d)", ld.tag);
    snprintf(l4, sizeof l4, "Change Starting Vertex  (Current: #%d)",
             ld.start_vertex);
    snprintf(l5, sizeof l5, "Change Ending Vertex    (Current: #%d)",
             ld.end_vertex);
    snprintf(l6, sizeof l6, "Change 1st SideDef ref. (Current: #%d)",
             ld.first_sidedef);
    snprintf(l7, sizeof l7, "Change 2nd SideDef ref. (Current: #%d)",
             ld.second_sidedef);

    int16_t field = DisplayMenu((int16_t)(x0 + 42), (int16_t)(y0 + 34), title,
                                l1, l2, l3, l4, l5, l6, l7, nullptr);
    int16_t val = CANCELLED, minv = 0;
    int16_t toggle = 0;
    switch (field) {
    case 1:
        val = AskLineDefFlags(x0, y0, ld.flags, &toggle);
        break;
    case 2:
        val = AskLineDefType(x0, y0, ld.type);
        break;
    case 3:
        val = InputIntegerValue((int16_t)(x0 + 84), (int16_t)(y0 + 88), 0, 255,
                                ld.tag);
        break;
    case 4:
    case 5:
        val = InputObjectXRef((int16_t)(x0 + 84), (int16_t)(y0 + 58 + 10 * field),
                              KIND_VERTEX, 0,
                              field == 4 ? ld.start_vertex : ld.end_vertex);
        break;
    case 6:
    case 7:
        minv = -1;
        val = InputObjectXRef((int16_t)(x0 + 84), (int16_t)(y0 + 58 + 10 * field),
                              KIND_SIDEDEF, 1,
                              field == 6 ? ld.first_sidedef : ld.second_sidedef);
        break;
    }
    if (!Accepted(val, minv))
        return;

    ObjectsNeeded(KIND_LINEDEF, 0);
    for (SelectionListRec *cur = list; cur; cur = cur->next) {
        LineDef &l = LineDefs[cur->objnum];
        switch (field) {
        case 1: l.flags = toggle ? (int16_t)(l.flags ^ toggle) : val; break;
        case 2: l.type = val; break;
        case 3: l.tag = val; break;
        case 4: l.start_vertex = val; break;
        case 5: l.end_vertex = val; break;
        case 6: l.first_sidedef = val; break;
        case 7: l.second_sidedef = val; break;
        }
    }
    MadeChanges = 1;
    if (field >= 4)
        MadeMapChanges = 1;
}

/*
 * The SideDefs of the selected LineDefs, in a new list in front-insertion
 * order: each one's first SideDef, or for the second side its second one,
 * falling back to its first.  A reference outside the SideDefs counts as
 * none.
 */
static SelectionList SideDefsOf(SelectionList list, int second)
{
    SelectionList sides = nullptr;
    for (SelectionListRec *cur = list; cur; cur = cur->next) {
        /* SelectObject allocates, which may swap the LineDefs out. */
        ObjectsNeeded(KIND_LINEDEF, 0);
        int16_t sd = RefSideDef(LineDefs[cur->objnum].first_sidedef);
        if (second && RefSideDef(LineDefs[cur->objnum].second_sidedef) >= 0)
            sd = LineDefs[cur->objnum].second_sidedef;
        if (sd >= 0)
            SelectObject(&sides, sd);
    }
    return sides;
}

/* Appends a SideDef with the defaults for new objects; its number. */
static int16_t NewSideDef(void)
{
    InsertObject(KIND_SIDEDEF, -1, 0, 0);
    return (int16_t)(NumSideDefs - 1);
}

/* Gives each selected LineDef without a first SideDef a new one. */
static void AddFirstSideDefs(SelectionList list)
{
    for (SelectionListRec *cur = list; cur; cur = cur->next) {
        ObjectsNeeded(KIND_LINEDEF, 0);
        if (RefSideDef(LineDefs[cur->objnum].first_sidedef) >= 0)
            continue;
        int16_t sd = NewSideDef();
        /* The insertion may have swapped the LineDefs out. */
        ObjectsNeeded(KIND_LINEDEF, 0);
        LineDefs[cur->objnum].first_sidedef = sd;
    }
}

/*
 * Makes each selected LineDef two-sided: one without any SideDef only gets
 * a first one; one with a first side only gets a second, both middle
 * textures become "-" and its flags exactly two-sided.
 */
static void AddSecondSideDefs(SelectionList list)
{
    for (SelectionListRec *cur = list; cur; cur = cur->next) {
        ObjectsNeeded(KIND_LINEDEF, 0);
        int16_t s = RefSideDef(LineDefs[cur->objnum].first_sidedef);
        int16_t second = RefSideDef(LineDefs[cur->objnum].second_sidedef);
        if (s < 0) {
            int16_t sd = NewSideDef();
            ObjectsNeeded(KIND_LINEDEF, 0);
            LineDefs[cur->objnum].first_sidedef = sd;
        } else if (second < 0) {
            int16_t sd = NewSideDef();
            ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
            StoreName(SideDefs[sd].normal_texture, "-");
            StoreName(SideDefs[s].normal_texture, "-");
            LineDefs[cur->objnum].second_sidedef = sd;
            LineDefs[cur->objnum].flags = 4;
        }
    }
}

static void EditLineDefs(int16_t x0, int16_t y0, SelectionList list)
{
    ObjectsNeeded(KIND_LINEDEF, 0);
    int has1 = RefSideDef(LineDefs[list->objnum].first_sidedef) >= 0;
    int has2 = RefSideDef(LineDefs[list->objnum].second_sidedef) >= 0;

    SelectionList sides;
    switch (DisplayMenu(x0, y0, "Choose the object to edit:",
                        "Edit the LineDef",
                        has1 ? "Edit the 1st SideDef" : "Add a 1st SideDef",
                        has2 ? "Edit the 2nd SideDef" : "Add a 2nd SideDef",
                        nullptr)) {
    case 1:
        EditLineDefFields(x0, y0, list);
        break;
    case 2:
        if (has1) {
            sides = SideDefsOf(list, 0);
            EditSideDefs(x0, y0, &sides);
        } else {
            AddFirstSideDefs(list);
        }
        break;
    case 3:
        if (has2) {
            sides = SideDefsOf(list, 1);
            EditSideDefs(x0, y0, &sides);
        } else {
            AddSecondSideDefs(list);
        }
        break;
    }
}

/* ---------------- Sectors ---------------- */

/* The Sector types of the special behaviour menu, in menu order. */
static const int16_t SectorMenuTypes[] = {0, 1,  2,  3,  4,  5,  7, 8,
                                          9, 10, 11, 12, 13, 14, 16};

int16_t AskSectorType(int16_t x0, int16_t y0, int16_t current)
{
    const int n = (int)(sizeof SectorMenuTypes / sizeof SectorMenuTypes[0]);
    const char *items[n + 1];
    for (int i = 0; i < n; i++)
        items[i] = GetSectorTypeLongName(SectorMenuTypes[i]);
    items[n] = "(Enter a decimal value)";
    int16_t choice = DisplayMenuArray((int16_t)(x0 + 42), (int16_t)(y0 + 84),
                                      "Choose a special behaviour", n + 1,
                                      nullptr, items, nullptr);
    if (choice == 0)
        return CANCELLED;
    if (choice <= n)
        return SectorMenuTypes[choice - 1];
    return InputIntegerValue((int16_t)(x0 + 84), (int16_t)(y0 + 208), 0, 255,
                             current);
}

static void EditSectors(int16_t x0, int16_t y0, SelectionList list)
{
    ObjectsNeeded(KIND_SECTOR, 0);
    const Sector s = Sectors[list->objnum];
    char floor[9], ceiling[9];
    CopyName(floor, s.floor_texture);
    CopyName(ceiling, s.ceiling_texture);

    char title[60];
    MenuLine l1, l2, l3, l4, l5, l6, l7;
    snprintf(title, sizeof title, "Edit Sector #%d", list->objnum);
    snprintf(l1, sizeof l1, "Change Floor height     (Current: %d)",
             s.floor_height);
    snprintf(l2, sizeof l2, "Change Ceiling height   (Current: %d)",
             s.ceiling_height);
    snprintf(l3, sizeof l3, "Change Floor texture    (Current: %s)", floor);
    snprintf(l4, sizeof l4, "Change Ceiling texture  (Current: %s)", ceiling);
    snprintf(l5, sizeof l5, "Change Light level      (Current: %d)", s.light);
    snprintf(l6, sizeof l6, "Change Type             (Current: %d)", s.type);
    snprintf(l7, sizeof l7, "Change LineDef tag      (Current: %d)", s.tag);

    int16_t field = DisplayMenu(x0, y0, title, l1, l2, l3, l4, l5, l6, l7,
                                nullptr);
    int16_t val = CANCELLED, minv = 0;
    char *name = nullptr;
    switch (field) {
    case 1:
    case 2:
        minv = -512;
        val = InputIntegerValue((int16_t)(x0 + 42), (int16_t)(y0 + 24 + 10 * field),
                                -512, 511,
                                field == 1 ? s.floor_height : s.ceiling_height);
        break;
    case 3:
    case 4:
        name = field == 3 ? floor : ceiling;
        /* The browser may need the room the level arrays take. */
        ObjectsNeeded(0);
        ChooseFloorTexture((int16_t)(x0 + 42), (int16_t)(y0 + 24 + 10 * field),
                           field == 3 ? "Choose a floor texture"
                                      : "Choose a ceiling texture",
                           NumFTexture, FTexture, name);
        ObjectsNeeded(KIND_SECTOR, 0);
        if (name[0] != '\0')
            val = 0;
        break;
    case 5:
        val = InputIntegerValue((int16_t)(x0 + 42), (int16_t)(y0 + 74), 0, 255,
                                s.light);
        break;
    case 6:
        val = AskSectorType(x0, y0, s.type);
        break;
    case 7:
        val = InputIntegerValue((int16_t)(x0 + 42), (int16_t)(y0 + 94), 0, 999,
                                s.tag);
        break;
    }
    if (!Accepted(val, minv))
        return;

    ObjectsNeeded(KIND_SECTOR, 0);
    for (SelectionListRec *cur = list; cur; cur = cur->next) {
        Sector &t = Sectors[cur->objnum];
        switch (field) {
        case 1: t.floor_height = val; break;
        case 2: t.ceiling_height = val; break;
        case 3: StoreName(t.floor_texture, name); break;
        case 4: StoreName(t.ceiling_texture, name); break;
        case 5: t.light = val; break;
        case 6: t.type = val; break;
        case 7: t.tag = val; break;
        }
    }
    MadeChanges = 1;
}

/* ---------------- the entry point ---------------- */

void EditObjectsInfo(int16_t x0, int16_t y0, int16_t kind, SelectionList list)
{
    ObjectsNeeded(kind, 0);
    if (list == nullptr)
        return;
    switch (kind) {
    case KIND_THING:
        EditThings(x0, y0, list);
        break;
    case KIND_VERTEX:
        EditVertices(x0, y0, list);
        break;
    case KIND_LINEDEF:
        EditLineDefs(x0, y0, list);
        break;
    case KIND_SECTOR:
        EditSectors(x0, y0, list);
        break;
    }
}
