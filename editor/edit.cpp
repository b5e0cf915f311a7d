/*
 * edit.cpp -- one editing run of a level (EditLevel), the level chooser,
 * the choice of the WAD file a save writes (with the backup of an open
 * WAD about to be overwritten), and the editor's command loop.
 *
 * The loop turns keys, mouse buttons and pull-down menu items into one key
 * word each and carries out at most one command a pass, so that every
 * action has exactly one implementation.
 */
#include "editor/editor.h"
#include "zal.h"
#include "editor/editor_local.h"
#include "editor/editor_testing.h"
#include "diagnostics/diagnostics.h"
#include "display/gfx.h"
#include "editobj/editobj.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "objects/objects.h"
#include "platform/platform.h"
#include "platform/keys.h"
#include "save/save.h"
#include "render/render.h"
#include "ui/menus.h"
#include "wad/wads.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

int16_t MoveSpeed = 20;

/* The key words of menu items that no key gives. */
static const uint16_t CMD_PRINT      = 0xF000;
static const uint16_t CMD_FIND_AGAIN = 0xF100;
static const uint16_t CMD_ABOUT      = 0xF200;

/* Ctrl+Z and Ctrl+Y: undo and redo (Ctrl+Shift+Z redoes too). */
static const int ASCII_UNDO = 26;
static const int ASCII_REDO = 25;

/* What an idle pass sleeps at most before looking again (the selection
   box blinks on its own 50 ms pause and never sleeps here). */
static const int IDLE_WAIT_MS = 100;

/* A step of edge scrolling is shown for this long before the next: a
   full redraw takes a fraction of a millisecond, and unpaced the view
   would race to the level's edge the moment the pointer touched it. */
static const int EDGE_SCROLL_MS = 50;


/* ---------------- editing a level ---------------- */

/*
 * The marker of a level created from nothing: a level the master
 * directory lacks has no entry to name it, so the run uses this one,
 * which belongs to no directory and has nothing after it.
 */
static MasterEntry NewLevelMarker;

static int IsLevelMarkerEntry(const MasterEntry *m)
{
    return m->entry.size == 0 && IsLevelName(m->entry.name);
}

void EditLevel(int16_t episode, int16_t mission, int16_t newlevel)
{
    char name[16];
    MasterEntry *marker = nullptr;
    /* A mission names the level (MAPnn with episode 0); 0 asks for one. */
    if (mission > 0) {
        LevelName(name, sizeof name, episode, mission);
        marker = FindMasterDir(MasterDir, name);
        /* Asked for by number, a level that is not there is a user error,
           not a reason to end the program. */
        if (marker == nullptr && !newlevel) {
            printf("[Level %s is not in the main WAD or any patch WAD.]\n",
                   name);
            return;
        }
        /* Nor is a level too big for the 16-bit object numbers. */
        char why[160];
        if (marker != nullptr && !newlevel
            && !LevelFitsCounts(name, why, sizeof why)) {
            printf("[Level %s cannot be edited: %s.]\n", name, why);
            return;
        }
    }

    /* Without a display there is nothing to edit on: say so at the
       prompt, rather than fail inside the graphics layer. */
    if (!GfxAvailable())
        return;
    ReadWTextureNames();
    ReadFTextureNames();
    InitGfx();
    CheckMouseDriver();
    if (mission < 1) {
        SelectLevel(&episode, &mission);
        if (mission > 0) {
            LevelName(name, sizeof name, episode, mission);
            marker = FindMasterDir(MasterDir, name);
            char why[160];
            if (marker != nullptr && !newlevel
                && !LevelFitsCounts(name, why, sizeof why)) {
                TermGfx();
                printf("[Level %s cannot be edited: %s.]\n", name, why);
                ForgetWTextureNames();
                ForgetFTextureNames();
                return;
            }
        }
    }
    if (mission > 0) {
        ClearScreen();
        if (marker != nullptr) {
            ReadLevelData(episode, mission);
        } else {
            ForgetLevelData();
            memset(&NewLevelMarker, 0, sizeof NewLevelMarker);
            NewLevelMarker.wad = WadFileList;
            memcpy(NewLevelMarker.entry.name, name, strnlen(name, 8));
            Level = &NewLevelMarker;
        }
        if (newlevel) {
            ForgetLevelData();
            MapMinX = -4000;
            MapMinY = -4000;
            MapMaxX = 4000;
            MapMaxY = 4000;
        }
        LogMessage(": Editing %s...\n", name);
        int16_t e = episode, m = mission;
        EditorLoop(e, m);
        LogMessage(": Finished editing %s...\n", name);
        TermGfx();
        ForgetLevelData();
        Level = nullptr;
    } else {
        TermGfx();
    }
    ForgetWTextureNames();
    ForgetFTextureNames();
}

void SelectLevel(int16_t *episode, int16_t *mission)
{
    char **levels = nullptr;
    int16_t n = 0;
    for (MasterEntry *m = MasterDir; m != nullptr && n < 32767; m = m->next) {
        if (!IsLevelMarkerEntry(m))
            continue;
        size_t size = ((size_t)n + 1) * sizeof *levels;
        levels = (char **)(levels ? ResizeMemory(levels, size) : GetMemory(size));
        levels[n++] = m->entry.name;
    }
    /* With no level named, DOOM II starts from MAP01, DOOM from E1M1. */
    if (*mission < 1) {
        *mission = 1;
        if (*episode < 1 && !GameDoom2)
            *episode = 1;
    }
    if (*episode < 0)
        *episode = 0;
    char name[16];
    LevelName(name, sizeof name, *episode, *mission);
    InputNameFromList(-1, -1, *episode == 0 ? "Select a map number:"
                                            : "Select an episode and a mission number:",
                      n, levels, name);
    FreeMemory(levels);
    int16_t e = 0, m = 0;
    if (name[0] != '\0' && ParseLevelName(name, &e, &m)) {
        *episode = e;
        *mission = m;
    } else {
        *episode = 0;
        *mission = 0;
    }
}

/* Asks for the output file's name, never the main WAD's; NULL when the
   user cancels. */
static char *AskWadFileName(int16_t episode, int16_t mission)
{
    char *outfile = (char *)GetMemory(80);
    const WadFile *from = Level != nullptr ? Level->wad : nullptr;
    const char *mainwad = MainWad != nullptr ? MainWad : "";
    char level[16];
    LevelName(level, sizeof level, episode, mission);
    if (from == nullptr || strcmp(from->file_name, mainwad) == 0)
        snprintf(outfile, 80, "%s.WAD", level);
    else
        snprintf(outfile, 80, "%s", from->file_name);
    do {
        InputFileName(-1, -1, "Name of the new WAD file:", 79, outfile);
    } while (strcmp(outfile, mainwad) == 0);
    if (outfile[0] == '\0') {
        FreeMemory(outfile);
        return nullptr;
    }
    return outfile;
}

/* The open WAD the name may overwrite stays where it is: the saver makes
   its backup only once the new file is complete, so that a save that
   fails leaves the user's file under its own name. */
char *GetWadFileName(int16_t episode, int16_t mission)
{
    return AskWadFileName(episode, mission);
}


/* ---------------- the editor loop ---------------- */

static int ShiftHeld(int shift)
{
    return (shift & (SHIFT_LEFT | SHIFT_RIGHT)) != 0;
}

/* The command character: the ASCII code upper-cased, or 0 for none. */
static int CommandChar(uint16_t key)
{
    int c = KEY_ASCII(key);
    return (c >= 32 && c <= 126) ? toupper(c) : 0;
}

/* Special keys are told apart by scan code alone, so that the keypad's
   keys act as their cursor keys whatever Num Lock says. */
static int IsScanOf(uint16_t key, uint16_t pckey)
{
    return KEY_SCAN(key) == KEY_SCAN(pckey);
}

/* Draws or erases the editor's own pointer when it is shown. */
static void ToggleOwnPointer(const EditorState *st)
{
    if (!FakeCursor && !st->rulers)
        return;
    HideMousePointerIfUsed();
    DrawPointer((int16_t)st->rulers);
    ShowMousePointerIfUsed();
}

/* The reference point of a drag: a Thing or Vertex drags from its exact
   place, anything else from the pointer, on the grid. */
static void SetDragReference(const EditorState *st)
{
    if ((st->mode == KIND_THING || st->mode == KIND_VERTEX) && st->cur >= 0) {
        int16_t x, y;
        GetObjectCoords(st->mode, st->cur, &x, &y);
        MoveObjectsToCoords(st->mode, nullptr, x, y, 0);
    } else {
        MoveObjectsToCoords(st->mode, nullptr, MapX(PointerX), MapY(PointerY),
                            st->grid);
    }
}

/* Runs an operation on the selection, or on the current object alone
   (selected for the call and forgotten afterwards) when none is marked. */
static void OnSelectionOrCurrent(EditorState *st,
                                 void (*op)(EditorState *, SelectionList *))
{
    if (st->sel == nullptr && st->cur >= 0) {
        SelectionList one = nullptr;
        SelectObject(&one, st->cur);
        op(st, &one);
        ForgetSelection(&one);
    } else {
        op(st, &st->sel);
    }
}

static void MiscAtMenu(EditorState *st, SelectionList *list)
{
    MiscOperations(234, 19, st->mode, list);
}

static void MiscCentred(EditorState *st, SelectionList *list)
{
    MiscOperations(-1, -1, st->mode, list);
}

static void EditInfo(EditorState *st, SelectionList *list)
{
    EditObjectsInfo(0, 30, st->mode, *list);
}

static void MiscCommand(EditorState *st, int frommenu)
{
    OnSelectionOrCurrent(st, frommenu ? MiscAtMenu : MiscCentred);
    st->cur = -1;
    st->drag = 0;
    st->box = 0;
}

/* A standard object; when it brought LineDefs, they become the selection
   in LineDefs mode, the last one current. */
static void StandardObject(EditorState *st, int16_t x0, int16_t y0)
{
    int16_t before = NumLineDefs;
    InsertStandardObject(x0, y0, MapX(PointerX), MapY(PointerY));
    if (NumLineDefs > before) {
        ForgetSelection(&st->sel);
        st->mode = KIND_LINEDEF;
        for (int16_t n = before; n < NumLineDefs; n++)
            SelectObject(&st->sel, n);
        st->cur = (int16_t)(NumLineDefs - 1);
        st->prev = -1;
        st->drag = 0;
        st->box = 0;
    }
    st->redraw = 1;
}


/* ---------------- the pull-down menus ---------------- */

static bool ForDoom(const EditorState *) { return !GameDoom2; }
static bool ForDoom2(const EditorState *) { return GameDoom2 != 0; }
static bool NotInVertices(const EditorState *st) { return st->mode != KIND_VERTEX; }
static bool InThings(const EditorState *st) { return st->mode == KIND_THING; }
static bool InLineDefs(const EditorState *st) { return st->mode == KIND_LINEDEF; }
static bool InVertices(const EditorState *st) { return st->mode == KIND_VERTEX; }
static bool InSectors(const EditorState *st) { return st->mode == KIND_SECTOR; }
static bool InDrawMode(const EditorState *) { return DrawModeOn() != 0; }
static bool InfoBarOn(const EditorState *) { return InfoShown != 0; }

/* DOOM II's level names are a character longer; the keys stay aligned. */
static const EditorMenuItem FileItems[] = {
    { "Save         F2",   PCKEY_F2,  'S', 1, ForDoom,  nullptr },
    { "Save          F2",  PCKEY_F2,  'S', 1, ForDoom2, nullptr },
    { "Save As ExMx F3",   PCKEY_F3,  'A', 6, ForDoom,  nullptr },
    { "Save As MAPxx F3",  PCKEY_F3,  'A', 6, ForDoom2, nullptr },
    { "Print          ",   CMD_PRINT, 'P', 1, ForDoom,  nullptr },
    { "Print           ",  CMD_PRINT, 'P', 1, ForDoom2, nullptr },
    { "Test play    F7",   PCKEY_F7,  'T', 1, ForDoom,  nullptr },
    { "Test play     F7",  PCKEY_F7,  'T', 1, ForDoom2, nullptr },
    { "Quit          Q",   'Q',       'Q', 1, ForDoom,  nullptr },
    { "Quit           Q",  'Q',       'Q', 1, ForDoom2, nullptr },
};

static const EditorMenuItem EditItems[] = {
    { "Copy object(s)      O", 'O',       'C', 1, nullptr,       nullptr },
    { "Add object        Ins", PCKEY_INS, 'A', 1, nullptr,       nullptr },
    { "Delete object(s)  Del", PCKEY_DEL, 'D', 1, nullptr,       nullptr },
    { "Preferences        F5", PCKEY_F5,  'P', 1, NotInVertices, nullptr },
};

static const EditorMenuItem SearchItems[] = {
    { "Find/Change       F4", PCKEY_F4,       'F', 1, nullptr, nullptr },
    { "Repeat last find    ", CMD_FIND_AGAIN, 'R', 1, nullptr, nullptr },
    { "Next object        N", 'N',            'N', 1, nullptr, nullptr },
    { "Prev object        P", 'P',            'P', 1, nullptr, nullptr },
    { "Jump to object...  J", 'J',            'J', 1, nullptr, nullptr },
};

/* The current mode's item has the check mark in its first place. */
static const EditorMenuItem ModesItems[] = {
    { "  Things              T", 'T',             'T', 3, nullptr, InThings },
    { "  Linedefs+Sidedefs   L", 'L',             'L', 3, nullptr, InLineDefs },
    { "  Vertexes            V", 'V',             'V', 3, nullptr, InVertices },
    { "  Sectors             S", 'S',             'S', 3, nullptr, InSectors },
    { "  Next mode         Tab", PCKEY_TAB,       'N', 3, nullptr, nullptr },
    { "  Last mode   Shift+Tab", PCKEY_SHIFT_TAB, 'L', 3, nullptr, nullptr },
    { "  3D Preview          3", '3',             '3', 3, nullptr, nullptr },
    { "  Draw lines and sectors  W", 'W',         'D', 3, nullptr, InDrawMode },
};

static const EditorMenuItem HelpItems[] = {
    { "  Keyboard & mouse  F1", PCKEY_F1,  'K', 3, nullptr, nullptr },
    { "  Info bar           I", 'I',       'I', 3, nullptr, InfoBarOn },
    { "  About ZAL...        ", CMD_ABOUT, 'A', 3, nullptr, nullptr },
};

static void MiscMenu(EditorState *st)
{
    MiscCommand(st, 1);
}

static void ObjectsMenu(EditorState *st)
{
    if (PointerY < 20) {
        PointerX = ScrCenterX;
        PointerY = ScrCenterY;
    }
    StandardObject(st, 282, 19);
}

static void LimitsCommand(EditorState *st);

static void CheckMenu(EditorState *st)
{
    if (CheckLevel(354, 19) == CHECK_VANILLA_LIMITS)
        LimitsCommand(st);
}

#define MENU_ITEMS(a) a, sizeof a / sizeof a[0]

/* The menu bar, left to right. */
static const EditorMenu Menus[] = {
    { 0x21, "File",    18,  MENU_ITEMS(FileItems),   nullptr },
    { 0x12, "Edit",    66,  MENU_ITEMS(EditItems),   nullptr },
    { 0x1F, "Search",  114, MENU_ITEMS(SearchItems), nullptr },
    { 0x32, "Modes",   178, MENU_ITEMS(ModesItems),  nullptr },
    { 0x17, "Misc",    0,   nullptr, 0,              MiscMenu },
    { 0x18, "Objects", 0,   nullptr, 0,              ObjectsMenu },
    { 0x2E, "Check",   0,   nullptr, 0,              CheckMenu },
    { 0x23, "Help",    -1,  MENU_ITEMS(HelpItems),   nullptr },
};

#undef MENU_ITEMS

/* Shows a menu's items that apply now and returns the key word of the
   one chosen, 0 when none. */
static uint16_t PullDown(const EditorState *st, const EditorMenu *menu)
{
    enum { MAX_ITEMS = 16 };
    const char *texts[MAX_ITEMS];
    char marked[MAX_ITEMS][32];
    char hotkeys[MAX_ITEMS];
    int16_t hilite[MAX_ITEMS];
    uint16_t keys[MAX_ITEMS] = {};
    int16_t n = 0;
    for (size_t i = 0; i < menu->count && n < MAX_ITEMS; i++) {
        const EditorMenuItem *item = &menu->items[i];
        if (item->shown != nullptr && !item->shown(st))
            continue;
        texts[n] = item->text;
        if (item->checked != nullptr && item->checked(st)) {
            /* The check mark is character 251 of the PC's set. */
            snprintf(marked[n], sizeof marked[n], "%s", item->text);
            marked[n][0] = '\xFB';
            texts[n] = marked[n];
        }
        hotkeys[n] = item->hotkey;
        hilite[n] = item->hilite;
        keys[n] = item->key;
        n++;
    }
    int16_t x = menu->x >= 0 ? menu->x : ScrMaxX;
    int16_t choice = DisplayMenuArray(x, 19, nullptr, n, hotkeys, texts, hilite);
    return choice > 0 ? keys[choice - 1] : 0;
}

/* Opens the menu of an Alt key; the key word becomes its result. */
static void OpenMenu(EditorState *st)
{
    const EditorMenu *menu = nullptr;
    for (const EditorMenu &m : Menus)
        if (m.scan == KEY_SCAN(st->key))
            menu = &m;
    uint16_t result = 0;
    if (menu == nullptr)
        Beep();
    else if (menu->items != nullptr)
        result = PullDown(st, menu);
    else
        menu->act(st);
    st->key = result;
    st->redraw = 1;
}


/* ---------------- commands ---------------- */

/* A view coordinate kept in the 16-bit range instead of wrapping to the
   far side of the map. */
static int16_t InRange16(long v)
{
    return (int16_t)(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

/*
 * One scroll step of the view's centre from c by step (either sign),
 * going no further than the map's bound in that direction (nor past the
 * 16-bit range).  A centre already beyond the bound does not move.
 */
static int16_t ScrollStep(int16_t c, long step, int16_t bound)
{
    long to = (long)c + step;
    if (step > 0 && to > bound)
        to = bound > c ? bound : c;
    if (step < 0 && to < bound)
        to = bound < c ? bound : c;
    return InRange16(to);
}

/* Zooms by one step keeping the map point under the pointer in place. */
static void Zoom(EditorState *st, int step)
{
    long px = (long)(PointerX - ScrCenterX), py = (long)(ScrCenterY - PointerY);
    long x = OrigX + px * Scale, y = OrigY + py * Scale;
    SetScale(Scale + step);
    OrigX = InRange16(x - px * Scale);
    OrigY = InRange16(y - py * Scale);
    st->redraw = 1;
}

static void MovePointer(int16_t x, int16_t y)
{
    if (UseMouse) {
        SetMouseCoords(x, y);
    } else {
        PointerX = x;
        PointerY = y;
    }
}

static void ChangeMode(EditorState *st, int16_t newmode)
{
    if (st->sel != nullptr)
        ConvertSelection(st->mode, newmode, &st->sel);
    st->cur = GetMaxObjectNum(newmode) >= 0 ? 0 : -1;
    st->prev = -1;
    st->drag = 0;
    st->box = 0;
    st->redraw = 1;
    st->mode = newmode;
}

static int16_t NextMode(int16_t mode, int back)
{
    /* Things, Vertices, LineDefs, Sectors, and round again. */
    static const int16_t order[4] = {KIND_THING, KIND_VERTEX, KIND_LINEDEF,
                                     KIND_SECTOR};
    int i = 0;
    while (i < 4 && order[i] != mode)
        i++;
    return order[(i + (back ? 3 : 1)) % 4];
}

static void Mark(EditorState *st)
{
    if (st->box) {
        st->box = 0;
        st->redraw = 1;
        SelectionList old = nullptr;
        if (AdditiveSelBox)
            old = st->sel;
        else
            ForgetSelection(&st->sel);
        st->sel = SelectObjectsInBox(st->mode, st->boxx, st->boxy,
                                     MapX(PointerX), MapY(PointerY));
        for (SelectionListRec *r = old; r != nullptr; r = r->next)
            if (!IsSelected(st->sel, r->objnum))
                SelectObject(&st->sel, r->objnum);
        ForgetSelection(&old);
        if (st->sel != nullptr) {
            st->cur = st->sel->objnum;
            PlaySound(440, 10);
        } else {
            st->cur = -1;
        }
    } else if (ShiftHeld(st->shift)) {
        st->boxx = MapX(PointerX);
        st->boxy = MapY(PointerY);
        st->box = 1;
        st->drag = 0;
    } else if (st->cur >= 0) {
        if (IsSelected(st->sel, st->cur))
            UnSelectObject(&st->sel, st->cur);
        else
            SelectObject(&st->sel, st->cur);
        HideMousePointerIfUsed();
        HighlightObject(st->mode, st->cur, GREEN);
        ShowMousePointerIfUsed();
        if (st->sel != nullptr)
            PlaySound(440, 10);
        st->drag = 0;
    } else {
        Beep();
    }
}

static void Drag(EditorState *st)
{
    st->box = 0;
    if (st->drag) {
        st->drag = 0;
        if (st->mode != KIND_VERTEX)
            return;
        /* A merge deletes the dragged Vertex: the current object becomes
           the one it was merged into, never a number past the array. */
        if (st->sel != nullptr) {
            if (CheckMergedVertices(&st->sel)) {
                st->redraw = 1;
                st->cur = st->sel != nullptr ? st->sel->objnum : -1;
            }
        } else if (st->cur >= 0) {
            SelectionList one = nullptr;
            SelectObject(&one, st->cur);
            if (CheckMergedVertices(&one)) {
                st->redraw = 1;
                st->cur = one != nullptr ? one->objnum : -1;
            }
            ForgetSelection(&one);
        }
    } else {
        st->drag = 1;
        SetDragReference(st);
    }
}

static void Copy(EditorState *st)
{
    if (st->sel == nullptr)
        SelectObject(&st->sel, st->cur);
    CopyObjects(st->mode, st->sel);
    st->drag = 1;
    st->cur = st->sel->objnum;
    SetDragReference(st);
    st->redraw = 1;
    st->box = 0;
}

static void Delete(EditorState *st)
{
    int go = 1;
    if (st->mode != KIND_THING && !Expert) {
        if (st->sel != nullptr)
            go = Confirm(-1, -1, "Do you really want to delete these objects?",
                         "This will also delete the objects bound to them.");
        else
            go = Confirm(-1, -1, "Do you really want to delete this object?",
                         "This will also delete the objects bound to it.");
    }
    if (go) {
        if (st->sel != nullptr)
            DeleteObjects(st->mode, &st->sel);
        else
            DeleteObject(st->mode, st->cur);
        st->cur = -1;
    }
    st->drag = 0;
    st->box = 0;
    st->redraw = 1;
}

static void Insert(EditorState *st)
{
    if (st->mode == KIND_VERTEX && st->sel != nullptr && st->sel->next != nullptr) {
        int16_t ld = InsertLineDefsAlongVertices(&st->sel, ShiftHeld(st->shift));
        if (ld >= 0) {
            st->mode = KIND_LINEDEF;
            st->cur = ld;
        }
    } else if (st->mode == KIND_LINEDEF && st->sel != nullptr) {
        if (InsertSectorFromLineDefs(&st->sel)) {
            st->mode = KIND_SECTOR;
            st->cur = st->sel != nullptr ? st->sel->objnum
                                         : (int16_t)(NumSectors - 1);
        }
    } else {
        ForgetSelection(&st->sel);
        int16_t x = MapX(PointerX), y = MapY(PointerY);
        if (st->grid > 0) {
            x = (int16_t)((x + st->grid / 2) & ~(st->grid - 1));
            y = (int16_t)((y + st->grid / 2) & ~(st->grid - 1));
        }
        InsertObject(st->mode, st->cur, x, y);
        st->cur = GetMaxObjectNum(st->mode);
        if (st->mode == KIND_LINEDEF && st->cur >= 0) {
            ObjectsNeeded(KIND_LINEDEF, 0);
            int16_t v1 = LineDefs[st->cur].start_vertex;
            int16_t v2 = LineDefs[st->cur].end_vertex;
            if (Input2VertexNumbers(-1, -1,
                                    "Choose the two vertices for the new LineDef",
                                    &v1, &v2)) {
                ObjectsNeeded(KIND_LINEDEF, 0);
                LineDefs[st->cur].start_vertex = v1;
                LineDefs[st->cur].end_vertex = v2;
                MadeChanges = 1;
                MadeMapChanges = 1;
            } else {
                DeleteObject(KIND_LINEDEF, st->cur);
                st->cur = -1;
            }
        }
    }
    st->drag = 0;
    st->box = 0;
    st->redraw = 1;
}

static int HasLevelEntries(const MasterEntry *marker)
{
    const MasterEntry *e = marker;
    for (int i = 0; i < LEVEL_ENTRIES; i++) {
        e = e->next;
        if (e == nullptr || strncmp(e->entry.name, LevelEntryNames[i], 8) != 0)
            return 0;
    }
    return 1;
}

/* 1 when the level has its marker and ten entries, else 0 with a notice. */
static int CanTakeLevel(int16_t episode, int16_t mission)
{
    char name[16];
    LevelName(name, sizeof name, episode, mission);
    MasterEntry *m = FindMasterDir(MasterDir, name);
    if (m != nullptr && HasLevelEntries(m))
        return 1;
    char msg[80];
    snprintf(msg, sizeof msg, "Level %s is not followed by its ten entries", name);
    Beep();
    Notify(-1, -1, msg, "It cannot take the level being edited.");
    return 0;
}

/*
 * Saving under another level's name: the chosen level's entries take over
 * the data of the level edited (CanTakeLevel has said they are there).
 */
static void RenameLevel(EditorState *st, int16_t episode, int16_t mission)
{
    char name[16];
    LevelName(name, sizeof name, episode, mission);
    MasterEntry *newm = FindMasterDir(MasterDir, name);
    MasterEntry *oldm = Level;
    st->episode = episode;
    st->mission = mission;
    newm->wad = oldm->wad;
    if (HasLevelEntries(oldm)) {
        MasterEntry *o = oldm->next, *n = newm->next;
        for (int i = 0; i < LEVEL_ENTRIES; i++, o = o->next, n = n->next) {
            n->wad = o->wad;
            n->entry = o->entry;
        }
    } else {
        /* A level made from nothing has no derived data to copy: what the
           chosen level had must not be saved with this one. */
        MadeMapChanges = 1;
    }
    Level = newm;
}

/*
 * Saves the level to the named file.  A level made from nothing has a
 * marker of its own until its first save puts a real one, with its
 * entries, in the master directory; later saves take their unchanged
 * entries from there.
 */
static void SaveTo(const char *name)
{
    char level[9] = {};
    memcpy(level, Level->entry.name, 8);
    /* A failed save has said why in its notice. */
    if (SaveLevelData(name))
        PostBriefNotice("%s saved to %s.", level, name);
    if (!MadeChanges) {
        UndoLevelSaved();
        AutoSaveLevelSaved();
    }
    if (Level == &NewLevelMarker) {
        char level[9] = {};
        memcpy(level, NewLevelMarker.entry.name, 8);
        MasterEntry *saved = FindMasterDir(MasterDir, level);
        if (saved != nullptr)
            Level = saved;
    }
}

static void Save(EditorState *st, int other)
{
    if (!other) {
        char *name = GetWadFileName(st->episode, st->mission);
        if (name != nullptr)
            SaveTo(name);
        FreeMemory(name);       /* the saver keeps its own copy */
        return;
    }
    char *name = AskWadFileName(st->episode, st->mission);
    if (name == nullptr)
        return;
    int16_t e = st->episode, m = st->mission;
    SelectLevel(&e, &m);
    int change = m >= 1 && (e != st->episode || m != st->mission);
    if (change && !CanTakeLevel(e, m)) {
        FreeMemory(name);
        return;
    }
    if (change)
        RenameLevel(st, e, m);
    SaveTo(name);
    FreeMemory(name);
}

static void Quit(EditorState *st)
{
    ForgetSelection(&st->sel);
    if (!MadeChanges) {
        st->leave = 1;
        return;
    }
    char *name = GetWadFileName(st->episode, st->mission);
    if (name != nullptr) {
        SaveTo(name);
        FreeMemory(name);       /* the saver keeps its own copy */
        /* A save that did not happen leaves the edits here, not lost. */
        if (!MadeChanges)
            st->leave = 1;
    }
    st->redraw = 1;
}

static void Escape(EditorState *st)
{
    if (st->drag) {
        st->drag = 0;
    } else if (st->box) {
        st->box = 0;
    } else {
        ForgetSelection(&st->sel);
        if (!MadeChanges
            || Confirm(-1, -1,
                       "You have unsaved changes.  Do you really want to quit?",
                       nullptr))
            st->leave = 1;
        else
            st->redraw = 1;
    }
}

/* Undo or redo one step; the objects' numbers may have changed, so the
   selection and the current object go. */
static void UndoCommand(EditorState *st, int redo)
{
    st->drag = 0;
    st->box = 0;
    if (!(redo ? Redo() : Undo())) {
        Beep();
        return;
    }
    PostBriefNotice(redo ? "Redone." : "Undone.");
    ForgetSelection(&st->sel);
    st->cur = -1;
    st->prev = -1;
    st->redraw = 1;
}

static void About(void)
{
    Notify(-1, -1, "ZAL " ZAL_VERSION ": DOOM level editor and WAD utility",
           "Free software (GPL 2 or later); manual: README.md in ZAL's sources");
}

/* ---------------- the key table ---------------- */

static void KeyUndo(EditorState *st) { UndoCommand(st, ShiftHeld(st->shift)); }
static void KeyRedo(EditorState *st) { UndoCommand(st, 1); }
static void KeyPrint(EditorState *st) { PrintCommand(st->mode, st->episode, st->mission); }
static void KeyAbout(EditorState *) { About(); }
static void KeyHelp(EditorState *st) { DisplayHelp(st->mode, st->grid); }
static void KeySave(EditorState *st) { Save(st, 0); }
static void KeySaveAs(EditorState *st) { Save(st, 1); }
static void KeyTestPlay(EditorState *st) { TestPlay(st->episode, st->mission); }
static void KeyPreferences(EditorState *) { Preferences(-1, -1); }
static void KeyMisc(EditorState *st) { MiscCommand(st, 0); }
static void KeyStandardObject(EditorState *st) { StandardObject(st, -1, -1); }
static void KeyCheck(EditorState *st)
{
    if (CheckLevel(-1, -1) == CHECK_VANILLA_LIMITS)
        LimitsCommand(st);
}

/* The vanilla limits check; its points show over the Sectors mode. */
static void LimitsCommand(EditorState *st)
{
    if (CheckVanillaLimits(st->episode, st->mission, st->mode, st->grid)
        && st->mode != KIND_SECTOR)
        ChangeMode(st, KIND_SECTOR);
    st->redraw = 1;
}

/* To the worst view of the limits check, in Sectors mode. */
static void LimitsJump(EditorState *st)
{
    int16_t x, y;
    uint32_t angle;
    if (!LimitsWorstView(&x, &y, &angle)) {
        Beep();
        return;
    }
    if (st->mode != KIND_SECTOR)
        ChangeMode(st, KIND_SECTOR);
    CenterMapAroundCoords(x, y);
    MovePointer(ScrCenterX, ScrCenterY);
}
static void KeyInfoBar(EditorState *) { InfoShown = !InfoShown; }

/*
 * The 3D Preview: on the current Thing facing its angle in Things mode,
 * on a point of the vanilla limits check facing its worst view in Sectors
 * mode, else at the pointer facing north; the map comes back centred
 * where the walk ended.
 */
static void OpenPreview(EditorState *st)
{
    int16_t x = MapX(PointerX), y = MapY(PointerY), angle = 90;
    int16_t lx, ly;
    uint32_t la;
    if (st->mode == KIND_SECTOR && LimitsViewNear(x, y, &lx, &ly, &la)) {
        int16_t endx, endy;
        if (RunPreviewFacing(lx, ly, la, &endx, &endy))
            CenterMapAroundCoords(endx, endy);
        st->redraw = 1;
        return;
    }
    if (st->mode == KIND_THING && st->cur >= 0) {
        ObjectsNeeded(KIND_THING, 0);
        if (st->cur < NumThings) {
            x = Things[st->cur].x;
            y = Things[st->cur].y;
            angle = Things[st->cur].angle;
        }
    }
    int16_t endx, endy;
    if (RunPreview(x, y, angle, &endx, &endy))
        CenterMapAroundCoords(endx, endy);
    st->redraw = 1;
}

static void KeyFind(EditorState *st)
{
    if (FindObjects(st->mode, &st->sel, &st->cur)) {
        st->prev = -1;
        st->drag = 0;
        st->box = 0;
        st->redraw = 1;
    } else {
        Beep();
    }
}

static void KeyFindAgain(EditorState *st)
{
    if (RepeatFind(st->mode, &st->cur)) {
        st->prev = -1;
        st->redraw = 1;
    } else {
        Beep();
    }
}

static bool CanZoomIn(const EditorState *) { return Scale > 1; }
static bool CanZoomOut(const EditorState *) { return Scale < 20; }
static void KeyZoomIn(EditorState *st) { Zoom(st, -1); }
static void KeyZoomOut(EditorState *st) { Zoom(st, 1); }

/* The pointer moves by MoveSpeed pixels while it stays on the screen. */
static bool CanMoveUp(const EditorState *) { return PointerY - MoveSpeed >= 0; }
static bool CanMoveDown(const EditorState *) { return PointerY + MoveSpeed <= ScrMaxY; }
static bool CanMoveLeft(const EditorState *) { return PointerX - MoveSpeed >= 0; }
static bool CanMoveRight(const EditorState *) { return PointerX + MoveSpeed <= ScrMaxX; }
static void KeyUp(EditorState *) { MovePointer(PointerX, (int16_t)(PointerY - MoveSpeed)); }
static void KeyDown(EditorState *) { MovePointer(PointerX, (int16_t)(PointerY + MoveSpeed)); }
static void KeyLeft(EditorState *) { MovePointer((int16_t)(PointerX - MoveSpeed), PointerY); }
static void KeyRight(EditorState *) { MovePointer((int16_t)(PointerX + MoveSpeed), PointerY); }

/* The view scrolls by two pointer steps while its centre is inside the
   level's bounds, and no further than they are. */
static bool CanScrollUp(const EditorState *) { return OrigY < MapMaxY; }
static bool CanScrollDown(const EditorState *) { return OrigY > MapMinY; }
static bool CanScrollLeft(const EditorState *) { return OrigX > MapMinX; }
static bool CanScrollRight(const EditorState *) { return OrigX < MapMaxX; }
static void KeyScrollUp(EditorState *) { OrigY = ScrollStep(OrigY, 2L * MoveSpeed * Scale, MapMaxY); }
static void KeyScrollDown(EditorState *) { OrigY = ScrollStep(OrigY, -2L * MoveSpeed * Scale, MapMinY); }
static void KeyScrollLeft(EditorState *) { OrigX = ScrollStep(OrigX, -2L * MoveSpeed * Scale, MapMinX); }
static void KeyScrollRight(EditorState *) { OrigX = ScrollStep(OrigX, 2L * MoveSpeed * Scale, MapMaxX); }

static void KeySpeed(EditorState *) { MoveSpeed = MoveSpeed == 1 ? 20 : 1; }
static void KeyNextMode(EditorState *st) { ChangeMode(st, NextMode(st->mode, 0)); }
static void KeyLastMode(EditorState *st) { ChangeMode(st, NextMode(st->mode, 1)); }
static void KeyThings(EditorState *st) { ChangeMode(st, KIND_THING); }
static void KeyVertices(EditorState *st) { ChangeMode(st, KIND_VERTEX); }
static void KeyLineDefs(EditorState *st) { ChangeMode(st, KIND_LINEDEF); }
static void KeySectors(EditorState *st) { ChangeMode(st, KIND_SECTOR); }

/* The grid steps are 8 .. 256 map units and none: Shift+G coarser, G finer. */
static void KeyGrid(EditorState *st)
{
    if (ShiftHeld(st->shift))
        st->grid = st->grid == 0 ? 8 : st->grid < 256 ? st->grid * 2 : 0;
    else
        st->grid = st->grid == 0 ? 256 : st->grid > 8 ? st->grid / 2 : 0;
}

static void KeyNoGrid(EditorState *st) { st->grid = 0; }
static void KeyRulers(EditorState *st) { st->rulers = !st->rulers; }

/* The next and previous objects come round at the ends, where the view
   stays. */
static void KeyNextObject(EditorState *st)
{
    if (st->cur < GetMaxObjectNum(st->mode)) {
        st->cur++;
        GoToObject(st->mode, st->cur);
    } else {
        st->cur = GetMaxObjectNum(st->mode) >= 0 ? 0 : -1;
    }
}

static void KeyPrevObject(EditorState *st)
{
    if (st->cur > 0) {
        st->cur--;
        GoToObject(st->mode, st->cur);
    } else {
        st->cur = GetMaxObjectNum(st->mode);
    }
}

static void KeyJump(EditorState *st)
{
    int16_t n = InputObjectNumber(-1, -1, st->mode, st->cur);
    if (n >= 0) {
        st->cur = n;
        st->prev = n;
        GoToObject(st->mode, n);
    } else {
        st->prev = st->cur;
    }
}

static void KeyClearMarks(EditorState *st)
{
    ForgetSelection(&st->sel);
    st->drag = 0;
    st->box = 0;
}

static void KeyEdit(EditorState *st)
{
    OnSelectionOrCurrent(st, EditInfo);
    st->drag = 0;
    st->box = 0;
}

static bool HasCurrent(const EditorState *st) { return st->cur >= 0; }

/* Draw mode starts with nothing marked and no current object. */
static void KeyDrawMode(EditorState *st)
{
    DrawModeStart();
    ForgetSelection(&st->sel);
    st->cur = -1;
    st->prev = -1;
    st->drag = 0;
    st->box = 0;
    st->redraw = 1;
}

/* The editor's commands, in the order they are tested. */
static const EditorKey EditorKeys[] = {
    { MATCH_ASCII, ASCII_UNDO,      "Ctrl+Z",    nullptr,        KeyUndo,           false },
    { MATCH_ASCII, ASCII_REDO,      "Ctrl+Y",    nullptr,        KeyRedo,           false },
    { MATCH_WORD,  CMD_PRINT,       nullptr,     nullptr,        KeyPrint,          true },
    { MATCH_WORD,  CMD_ABOUT,       nullptr,     nullptr,        KeyAbout,          true },
    { MATCH_CHAR,  'Q',             "Q",         nullptr,        Quit,              false },
    { MATCH_ASCII, 27,              "Esc",       nullptr,        Escape,            false },
    { MATCH_FKEY,  PCKEY_F1,        "F1",        nullptr,        KeyHelp,           true },
    { MATCH_FKEY,  PCKEY_F2,        "F2",        nullptr,        KeySave,           true },
    { MATCH_FKEY,  PCKEY_F3,        "F3",        nullptr,        KeySaveAs,         true },
    { MATCH_FKEY,  PCKEY_F4,        "F4",        nullptr,        KeyFind,           false },
    { MATCH_WORD,  CMD_FIND_AGAIN,  nullptr,     nullptr,        KeyFindAgain,      false },
    { MATCH_FKEY,  PCKEY_F7,        "F7",        nullptr,        KeyTestPlay,       true },
    { MATCH_FKEY,  PCKEY_F5,        "F5",        nullptr,        KeyPreferences,    true },
    { MATCH_FKEY,  PCKEY_F8,        "F8",        nullptr,        KeyMisc,           true },
    { MATCH_FKEY,  PCKEY_F9,        "F9",        nullptr,        KeyStandardObject, false },
    { MATCH_FKEY,  PCKEY_F10,       "F10",       nullptr,        KeyCheck,          true },
    { MATCH_CHAR,  'I',             "I",         nullptr,        KeyInfoBar,        true },
    { MATCH_CHAR,  '3',             "3",         nullptr,        OpenPreview,       false },
    { MATCH_CHAR,  'X',             "X",         nullptr,        LimitsJump,        true },
    { MATCH_CHAR,  '+',             "+",         CanZoomIn,      KeyZoomIn,         false },
    { MATCH_CHAR,  '=',             "=",         CanZoomIn,      KeyZoomIn,         false },
    { MATCH_CHAR,  '-',             "-",         CanZoomOut,     KeyZoomOut,        false },
    { MATCH_CHAR,  '_',             "_",         CanZoomOut,     KeyZoomOut,        false },
    { MATCH_SCAN,  PCKEY_UP,        "Up",        CanMoveUp,      KeyUp,             false },
    { MATCH_SCAN,  PCKEY_DOWN,      "Down",      CanMoveDown,    KeyDown,           false },
    { MATCH_SCAN,  PCKEY_LEFT,      "Left",      CanMoveLeft,    KeyLeft,           false },
    { MATCH_SCAN,  PCKEY_RIGHT,     "Right",     CanMoveRight,   KeyRight,          false },
    { MATCH_SCAN,  PCKEY_PGUP,      "PgUp",      CanScrollUp,    KeyScrollUp,       true },
    { MATCH_SCAN,  PCKEY_PGDN,      "PgDn",      CanScrollDown,  KeyScrollDown,     true },
    { MATCH_SCAN,  PCKEY_HOME,      "Home",      CanScrollLeft,  KeyScrollLeft,     true },
    { MATCH_SCAN,  PCKEY_END,       "End",       CanScrollRight, KeyScrollRight,    true },
    { MATCH_CHAR,  ' ',             "Space",     nullptr,        KeySpeed,          false },
    { MATCH_ASCII, 9,               "Tab",       nullptr,        KeyNextMode,       false },
    { MATCH_FKEY,  PCKEY_SHIFT_TAB, "Shift+Tab", nullptr,        KeyLastMode,       false },
    { MATCH_CHAR,  'T',             "T",         nullptr,        KeyThings,         false },
    { MATCH_CHAR,  'V',             "V",         nullptr,        KeyVertices,       false },
    { MATCH_CHAR,  'L',             "L",         nullptr,        KeyLineDefs,       false },
    { MATCH_CHAR,  'S',             "S",         nullptr,        KeySectors,        false },
    { MATCH_CHAR,  'G',             "G",         nullptr,        KeyGrid,           true },
    { MATCH_CHAR,  'H',             "H",         nullptr,        KeyNoGrid,         true },
    { MATCH_CHAR,  'R',             "R",         nullptr,        KeyRulers,         false },
    { MATCH_CHAR,  'D',             "D",         nullptr,        Drag,              false },
    { MATCH_CHAR,  'N',             "N",         nullptr,        KeyNextObject,     true },
    { MATCH_CHAR,  '>',             ">",         nullptr,        KeyNextObject,     true },
    { MATCH_CHAR,  'P',             "P",         nullptr,        KeyPrevObject,     true },
    { MATCH_CHAR,  '<',             "<",         nullptr,        KeyPrevObject,     true },
    { MATCH_CHAR,  'J',             "J",         nullptr,        KeyJump,           true },
    { MATCH_CHAR,  '#',             "#",         nullptr,        KeyJump,           true },
    { MATCH_CHAR,  'M',             "M",         nullptr,        Mark,              false },
    { MATCH_CHAR,  'C',             "C",         nullptr,        KeyClearMarks,     true },
    { MATCH_CHAR,  'O',             "O",         HasCurrent,     Copy,              false },
    { MATCH_ASCII, 13,              "Enter",     HasCurrent,     KeyEdit,           true },
    { MATCH_SCAN,  PCKEY_DEL,       "Del",       HasCurrent,     Delete,            false },
    { MATCH_SCAN,  PCKEY_INS,       "Ins",       nullptr,        Insert,            false },
    { MATCH_CHAR,  'W',             "W",         nullptr,        KeyDrawMode,       false },
};

bool EditorKeyMatches(const EditorKey *row, uint16_t key)
{
    switch (row->match) {
    case MATCH_CHAR:  return CommandChar(key) == row->code;
    case MATCH_ASCII: return KEY_ASCII(key) == row->code;
    case MATCH_SCAN:  return IsScanOf(key, row->code);
    case MATCH_FKEY:  return IsScanOf(key, row->code) && KEY_ASCII(key) == 0;
    case MATCH_WORD:  return key == row->code;
    }
    return false;
}

/* Carries out the command of the pass's key word; one that no row takes
   beeps. */
static void Command(EditorState *st)
{
    if (st->key == 0)
        return;
    /* Draw mode takes its own keys first; the others act as ever. */
    if (DrawModeKey(st->key)) {
        st->redraw = 1;
        return;
    }
    for (const EditorKey &row : EditorKeys) {
        if (!EditorKeyMatches(&row, st->key)
            || (row.when != nullptr && !row.when(st)))
            continue;
        row.run(st);
        if (row.redraw)
            st->redraw = 1;
        return;
    }
    Beep();
}

const EditorKey *EditorKeyTable(size_t *count)
{
    *count = sizeof EditorKeys / sizeof EditorKeys[0];
    return EditorKeys;
}

const EditorMenu *EditorMenuTable(size_t *count)
{
    *count = sizeof Menus / sizeof Menus[0];
    return Menus;
}


/* ---------------- one pass ---------------- */

/* The menu bar's hot zones, left to right: the Alt key word of each. */
static uint16_t MenuBarKey(int16_t x)
{
    if (x < 12)   return 0;
    if (x < 60)   return 0x2100;        /* File */
    if (x < 108)  return 0x1200;        /* Edit */
    if (x < 172)  return 0x1F00;        /* Search */
    if (x < 228)  return 0x3200;        /* Modes */
    if (x < 276)  return 0x1700;        /* Misc */
    if (x < 348)  return 0x1800;        /* Objects */
    if (x < 406)  return 0x2E00;        /* Check */
    if (x < ScrMaxX - 43) return 0;
    return 0x2300;                      /* Help */
}

/* Reads the mouse and turns it into the key word of this pass. */
static void ReadMouse(EditorState *st)
{
    /* The own pointer moves only when the mouse did: redrawn in place it
       would be a change of the screen on every pass. */
    int16_t x, y;
    GetMouseCoords(&x, &y, &st->buttons);
    st->wheel += SysMouseWheel();
    if (x != PointerX || y != PointerY) {
        ToggleOwnPointer(st);
        PointerX = x;
        PointerY = y;
        ToggleOwnPointer(st);
    }

    if (st->buttons == 1 && PointerY < 17) {
        st->shift = SHIFT_ALT;
        st->key = MenuBarKey(PointerX);
        if (st->key == 0)
            Beep();
    } else if (st->buttons != st->oldbuttons && DrawModeOn()) {
        st->key = DrawModeMouseKey(st->buttons);
        if (st->key != 0)
            st->shift = SysShiftState();
    } else if (st->buttons != st->oldbuttons) {
        switch (st->buttons) {
        case 1:
            st->key = SwapButtons ? PCKEY_ENTER : 'M';
            break;
        case 2:
            if (!st->drag)
                st->key = 'D';
            break;
        case 3:
        case 4:
            st->key = SwapButtons ? 'M' : PCKEY_ENTER;
            break;
        default:
            if (st->box)
                st->key = 'M';
            if (st->drag)
                st->key = 'D';
            break;
        }
        if (st->key != 0)
            st->shift = SysMouseShiftState();
    }
    /* The wheel is '+' away from the user and '-' toward, one a pass. */
    if (st->key == 0 && st->wheel != 0) {
        st->key = st->wheel > 0 ? '+' : '-';
        st->wheel += st->wheel > 0 ? -1 : 1;
        st->shift = SysShiftState();
    }
    st->oldbuttons = st->buttons;
}

/* The objects follow the pointer; the current object is not re-picked. */
static void FollowDrag(EditorState *st)
{
    if (st->cur >= 0 && IsSelected(st->sel, st->cur)) {
        UnSelectObject(&st->sel, st->cur);
        SelectObject(&st->sel, st->cur);
    } else {
        ForgetSelection(&st->sel);
    }
    int temporary = 0;
    if (st->sel == nullptr && st->cur >= 0) {
        SelectObject(&st->sel, st->cur);
        temporary = 1;
    }
    if (st->sel != nullptr) {
        if (MoveObjectsToCoords(st->mode, st->sel, MapX(PointerX),
                                MapY(PointerY), st->grid))
            st->redraw = 1;
        if (temporary)
            ForgetSelection(&st->sel);
    } else {
        Beep();
        st->drag = 0;
    }
}

/* The selection box's four cyan lines, in XOR: drawn again they go. */
static void DrawBox(const EditorState *st, int16_t x, int16_t y)
{
    HideMousePointerIfUsed();
    SetColor(CYAN);
    SysScreenSetXorMode(1);
    DrawMapLine(st->boxx, st->boxy, st->boxx, y);
    DrawMapLine(st->boxx, y, x, y);
    DrawMapLine(x, y, x, st->boxy);
    DrawMapLine(x, st->boxy, st->boxx, st->boxy);
    SysScreenSetXorMode(0);
    ShowMousePointerIfUsed();
}

static void EraseBox(EditorState *st)
{
    if (st->boxshown)
        DrawBox(st, st->boxtox, st->boxtoy);
    st->boxshown = 0;
}

/*
 * The selection box follows the pointer: when the pointer moved, the box
 * is drawn at its new corner and shown 50 ms before the next pass; while
 * the pointer rests it stays drawn and the editor sleeps.
 */
static void BlinkBox(EditorState *st)
{
    int16_t x = MapX(PointerX), y = MapY(PointerY);
    if (st->boxshown && x == st->boxtox && y == st->boxtoy)
        return;
    EraseBox(st);
    DrawBox(st, x, y);
    st->boxshown = 1;
    st->boxtox = x;
    st->boxtoy = y;
    SysDelay(50);
}

static void EdgeScroll(EditorState *st)
{
    if (SysShiftState() & SHIFT_SCROLL)
        return;
    /* A pointer outside the window, or on the border around the picture,
       is clamped to the screen's edge: it touches no edge there. */
    if (UseMouse && !SysMouseInside())
        return;
    int m = UseMouse ? 8 : 20;
    int top = UseMouse ? 2 : 20;
    long step = 2L * MoveSpeed * Scale;
    int16_t oldx = OrigX, oldy = OrigY;
    if (PointerY <= top) {
        if (!UseMouse)
            PointerY = (int16_t)(PointerY + MoveSpeed);
        if (OrigY < MapMaxY) {
            OrigY = ScrollStep(OrigY, step, MapMaxY);
            st->redraw = 1;
        }
    }
    if (PointerY >= ScrMaxY - m) {
        if (!UseMouse)
            PointerY = (int16_t)(PointerY - MoveSpeed);
        if (OrigY > MapMinY) {
            OrigY = ScrollStep(OrigY, -step, MapMinY);
            st->redraw = 1;
        }
    }
    if (PointerX <= m) {
        if (!UseMouse)
            PointerX = (int16_t)(PointerX + MoveSpeed);
        if (OrigX > MapMinX) {
            OrigX = ScrollStep(OrigX, -step, MapMinX);
            st->redraw = 1;
        }
    }
    if (PointerX >= ScrMaxX - m) {
        if (!UseMouse)
            PointerX = (int16_t)(PointerX - MoveSpeed);
        if (OrigX < MapMaxX) {
            OrigX = ScrollStep(OrigX, step, MapMaxX);
            st->redraw = 1;
        }
    }
    /* The box's own blink has paused this pass already. */
    if ((OrigX != oldx || OrigY != oldy) && !st->box)
        SysDelay(EDGE_SCROLL_MS);
}

/* Whether any of a LineDef shows on the screen. */
static int LineDefOnScreen(int16_t ld)
{
    ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
    const LineDef &l = LineDefs[ld];
    if (l.start_vertex < 0 || l.start_vertex >= NumVertexes || l.end_vertex < 0
        || l.end_vertex >= NumVertexes)
        return 0;
    double x1 = ScreenX(Vertexes[l.start_vertex].x);
    double y1 = ScreenY(Vertexes[l.start_vertex].y);
    double x2 = ScreenX(Vertexes[l.end_vertex].x);
    double y2 = ScreenY(Vertexes[l.end_vertex].y);
    /* The segment clipped to the screen, parameter t from 0 to 1. */
    double t0 = 0, t1 = 1;
    const double p[4] = {-(x2 - x1), x2 - x1, -(y2 - y1), y2 - y1};
    const double q[4] = {x1, ScrMaxX - x1, y1, ScrMaxY - y1};
    for (int i = 0; i < 4; i++) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return 0;
        } else {
            double t = q[i] / p[i];
            if (p[i] < 0 && t > t0)
                t0 = t;
            if (p[i] > 0 && t < t1)
                t1 = t;
        }
    }
    return t0 <= t1;
}

/* Whether the object shows, however little of it, on the screen. */
static int ObjectOnScreen(int16_t kind, int16_t obj)
{
    if (obj < 0 || obj > GetMaxObjectNum(kind))
        return 0;
    if (kind == KIND_LINEDEF)
        return LineDefOnScreen(obj);
    if (kind == KIND_SECTOR) {
        for (int16_t n = 0; n < NumLineDefs; n++)
            if ((SectorOfSide(n, 1) == obj || SectorOfSide(n, 2) == obj)
                && LineDefOnScreen(n))
                return 1;
        return 0;
    }
    int16_t x, y;
    GetObjectCoords(kind, obj, &x, &y);
    int sx = ScreenX(x), sy = ScreenY(y);
    return sx >= 0 && sx <= ScrMaxX && sy >= 0 && sy <= ScrMaxY;
}

/*
 * A current object the user cannot see is not one to act on: when the
 * view changed and took it off the screen, there is none.  A dragged
 * object follows the pointer and stays.
 */
static void ForgetUnseenObject(EditorState *st)
{
    if (OrigX == st->viewx && OrigY == st->viewy && Scale == st->viewscale
        && ScrMaxX == st->viewmaxx && ScrMaxY == st->viewmaxy)
        return;
    st->viewx = OrigX;
    st->viewy = OrigY;
    st->viewscale = Scale;
    st->viewmaxx = ScrMaxX;
    st->viewmaxy = ScrMaxY;
    if (!st->drag && st->cur >= 0 && !ObjectOnScreen(st->mode, st->cur)) {
        st->cur = -1;
        st->redraw = 1;
    }
}

static void Pass(EditorState *st)
{
    st->key = 0;
    st->shift = 0;
    /* A window made larger or smaller brings a screen of its size. */
    if (FollowScreenSize()) {
        st->redraw = 1;
        st->boxshown = 0;
    }
    if (UseMouse)
        ReadMouse(st);
    ForgetUnseenObject(st);

    if (st->drag) {
        UndoOpen();             /* a drag is one step, however long */
        FollowDrag(st);
    } else if (st->box) {
        /* Drawn below, once the map is. */
    } else if (DrawModeOn()) {
        st->cur = -1;
        if (DrawModeFollow(st->grid))
            st->redraw = 1;
    } else if (!st->infopending) {
        st->prev = st->cur;
        /* Shift held while the pointer moved keeps the object, even
           when it was let go before this pass saw the move. */
        if (!ShiftHeld(UseMouse ? SysMouseShiftState() : SysShiftState())) {
            int16_t obj = GetCurObject(st->mode, MapX(PointerX - 4),
                                       MapY(PointerY + 4), MapX(PointerX + 4),
                                       MapY(PointerY - 4));
            /* Empty space keeps the last object current, but a point in
               no Sector (a pillar, the void) is in none: keeping the
               last Sector, or Sector 0 after a mode change, would
               highlight one that may lie across the map. */
            if (obj >= 0 || st->mode == KIND_SECTOR)
                st->cur = obj;
        }
    }

    if (st->redraw) {
        st->boxshown = 0;
        HideMousePointerIfUsed();
        DrawMap(st->mode, st->grid);
        HighlightSelection(st->mode, st->sel);
        DrawModeOverlay();
        ShowMousePointerIfUsed();
    }
    /* What the last command did, over the screen it left. */
    ShowPostedNotice();
    if (st->redraw || st->cur != st->prev || st->infopending) {
        st->infopending = 0;
        HideMousePointerIfUsed();
        if (!st->redraw && st->prev >= 0)
            HighlightObject(st->mode, st->prev, YELLOW);
        if (st->cur != st->prev) {
            PlaySound(50, 10);
            st->prev = st->cur;
        }
        if (st->cur >= 0)
            HighlightObject(st->mode, st->cur, YELLOW);
        ShowMousePointerIfUsed();
        if (SysKeyWaiting())
            st->infopending = 1;
        else if (!DrawModeOn())
            DisplayObjectInfo(st->mode, st->cur);
    }
    if (st->redraw)
        ToggleOwnPointer(st);
    st->redraw = 0;
    if (st->box)
        BlinkBox(st);

    if (st->key != 0 || SysKeyWaiting()) {
        if (st->key == 0) {
            st->key = SysKeyRead();
            /* As it was when the key was pressed: keys typed ahead keep
               their Shift and Alt. */
            st->shift = SysKeyShiftState();
        }
        /* What a command draws is drawn on the map, not over the box. */
        EraseBox(st);
        /* One command (with its menu) is one step of undo; a drag's
           step stays open until the drag ends. */
        if (!st->drag)
            UndoCommit();
        UndoOpen();
        if (st->shift & SHIFT_ALT)
            OpenMenu(st);
        ToggleOwnPointer(st);
        Command(st);
        ToggleOwnPointer(st);
        if (!st->drag)
            UndoCommit();
    }

    if (!st->leave) {
        AutoSaveTick();
        EdgeScroll(st);
    }
}

void EditorLoop(int16_t episode, int16_t mission)
{
    EditorState st = {};
    st.viewscale = -1;
    st.mode = KIND_THING;
    st.cur = -1;
    st.prev = -1;
    st.redraw = 1;
    st.episode = episode;
    st.mission = mission;

    MadeChanges = 0;
    MadeMapChanges = 0;
    ForgetLimits();
    DrawModeStop();
    UndoReset();
    AutoSaveStart();
    PostBriefNotice("%s", "");         /* none left from an earlier run */
    if (InitialScale < 1)
        InitialScale = 1;
    if (InitialScale > 20)
        InitialScale = 20;
    SetScale(InitialScale);
    /* In 32 bits: a 16-bit sum of a level east of x 16384 wraps, and the
       view would open on the empty far side of the map. */
    CenterMapAroundCoords((int16_t)(((int)MapMinX + MapMaxX) / 2),
                          (int16_t)(((int)MapMinY + MapMaxY) / 2));
    if (UseMouse) {
        ResetMouseLimits();
        SetMouseCoords(PointerX, PointerY);
        ShowMousePointer();
        st.oldbuttons = 0;
    } else {
        FakeCursor = 1;
    }

    while (!st.leave) {
        Pass(&st);
        /* Nothing happened and nothing is due: sleep until the user acts. */
        if (!st.leave && !st.redraw && !st.infopending
            && (!st.box || st.boxshown) && st.key == 0 && st.wheel == 0)
            SysWaitForInput(IDLE_WAIT_MS);
    }
    ForgetSelection(&st.sel);
    ForgetLimits();
    DrawModeStop();
    UndoReset();
    AutoSaveEnd();
    if (UseMouse)
        HideMousePointer();
}
