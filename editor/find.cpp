/*
 * find.cpp -- finding objects by what they hold: Things by type, LineDefs
 * by type, tag, wall texture or flag, Sectors by type, tag, flat or light
 * level.  A find selects every match and shows the first; repeating it
 * moves on to the next match after the current object; after a find by a
 * texture or flat name every use of that name in the matches can be
 * replaced by another.
 */
#include "editor/editor.h"
#include "zal.h"
#include "diagnostics/diagnostics.h"
#include "display/gfx.h"
#include "editobj/editobj.h"
#include "memory/memory.h"
#include "objects/objects.h"
#include "textures/textures.h"
#include "ui/menus.h"
#include "vocabulary/vocabulary.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <strings.h>

enum FindWhat { FIND_TYPE, FIND_TAG, FIND_TEXTURE, FIND_FLAG, FIND_FLAT,
                FIND_LIGHT };

/* What the last find looked for. */
struct FindRec {
    int16_t mode;               /* 0: nothing found yet */
    FindWhat what;
    int16_t value;              /* type, tag, flag bit or light level */
    char    name[9];            /* texture or flat name */
};

static FindRec Last;

/* Names are compared over their 8 characters, letter case ignored, as the
   game looks them up. */
static int SameName(const char field[8], const char *name)
{
    return strncasecmp(field, name, 8) == 0;
}

static int SideHasName(int16_t sd, const char *name)
{
    sd = RefSideDef(sd);
    if (sd < 0)
        return 0;
    const SideDef &s = SideDefs[sd];
    return SameName(s.upper_texture, name) || SameName(s.lower_texture, name)
           || SameName(s.normal_texture, name);
}

/* 1 when object n matches; the arrays of the find's kind are declared. */
static int Matches(const FindRec *f, int16_t n)
{
    switch (f->mode) {
    case KIND_THING:
        return Things[n].type == f->value;
    case KIND_LINEDEF: {
        const LineDef &l = LineDefs[n];
        switch (f->what) {
        case FIND_TYPE:    return l.type == f->value;
        case FIND_TAG:     return l.tag == f->value;
        case FIND_FLAG:    return (l.flags & f->value) != 0;
        case FIND_TEXTURE: return SideHasName(l.first_sidedef, f->name)
                                  || SideHasName(l.second_sidedef, f->name);
        default:           return 0;
        }
    }
    case KIND_SECTOR: {
        const Sector &s = Sectors[n];
        switch (f->what) {
        case FIND_TYPE:  return s.type == f->value;
        case FIND_TAG:   return s.tag == f->value;
        case FIND_LIGHT: return s.light == f->value;
        case FIND_FLAT:  return SameName(s.floor_texture, f->name)
                                || SameName(s.ceiling_texture, f->name);
        default:         return 0;
        }
    }
    }
    return 0;
}

static void NeedFor(int16_t mode)
{
    if (mode == KIND_LINEDEF)
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    else
        ObjectsNeeded(mode, 0);
}

/* The matches as a list whose front is the lowest number; their count. */
static int CollectMatches(const FindRec *f, SelectionList *list)
{
    int count = 0;
    NeedFor(f->mode);
    for (int16_t n = GetMaxObjectNum(f->mode); n >= 0; n--) {
        if (Matches(f, n)) {
            /* SelectObject may allocate: the arrays may move. */
            SelectObject(list, n);
            NeedFor(f->mode);
            count++;
        }
    }
    return count;
}

/* The flag bit chosen from the LineDef flags, 0 when cancelled. */
static int16_t AskFlag(void)
{
    const char *items[9];
    for (int k = 0; k < 9; k++)
        items[k] = GetLineDefFlagsLongName((int16_t)(1 << k));
    int16_t choice = DisplayMenuArray(-1, -1, "Find LineDefs with the flag:", 9,
                                      nullptr, items, nullptr);
    return choice >= 1 ? (int16_t)(1 << (choice - 1)) : (int16_t)0;
}

/*
 * The name a texture or flat find starts from, so that its chooser shows
 * a picture at once: the current object's (a LineDef's first texture that
 * is not "-", side by side; a Sector's floor), else the last name found.
 */
static void StartingName(int16_t mode, int16_t cur, char name[9])
{
    name[0] = '\0';
    if (mode == KIND_LINEDEF && cur >= 0 && cur < NumLineDefs) {
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
        for (int16_t sd : {LineDefs[cur].first_sidedef,
                           LineDefs[cur].second_sidedef}) {
            sd = RefSideDef(sd);
            if (sd < 0)
                continue;
            for (const char *t : {SideDefs[sd].normal_texture,
                                  SideDefs[sd].upper_texture,
                                  SideDefs[sd].lower_texture})
                if (name[0] == '\0' && strncmp(t, "-", 8) != 0)
                    snprintf(name, 9, "%.8s", t);
        }
    } else if (mode == KIND_SECTOR && cur >= 0 && cur < NumSectors) {
        ObjectsNeeded(KIND_SECTOR, 0);
        snprintf(name, 9, "%.8s", Sectors[cur].floor_texture);
    }
    FindWhat what = mode == KIND_SECTOR ? FIND_FLAT : FIND_TEXTURE;
    if (name[0] == '\0' && Last.mode == mode && Last.what == what)
        snprintf(name, 9, "%s", Last.name);
}

/* Asks what to find in the mode; 0 when the user cancels. */
static int AskWhat(int16_t mode, int16_t cur, FindRec *f)
{
    memset(f, 0, sizeof *f);
    f->mode = mode;
    int16_t v;
    switch (mode) {
    case KIND_THING:
        f->what = FIND_TYPE;
        f->value = AskThingType(-1, -1, 0);
        return f->value >= 0;
    case KIND_LINEDEF:
        switch (DisplayMenu(-1, -1, "Find LineDefs by:", "Type", "Tag",
                            "Texture (on any of its SideDefs)", "Flag",
                            nullptr)) {
        case 1:
            f->what = FIND_TYPE;
            f->value = AskLineDefType(-1, -1, 0);
            return f->value >= 0;
        case 2:
            f->what = FIND_TAG;
            v = InputIntegerValue(-1, -1, 0, 32767, 0);
            f->value = v;
            return v >= 0;
        case 3:
            f->what = FIND_TEXTURE;
            StartingName(mode, cur, f->name);
            ObjectsNeeded(0);
            ChooseWallTexture(-1, -1, "Find the wall texture", NumWTexture,
                              WTexture, f->name);
            return f->name[0] != '\0';
        case 4:
            f->what = FIND_FLAG;
            f->value = AskFlag();
            return f->value != 0;
        }
        return 0;
    case KIND_SECTOR:
        switch (DisplayMenu(-1, -1, "Find Sectors by:", "Type", "Tag",
                            "Flat (floor or ceiling)", "Light level",
                            nullptr)) {
        case 1:
            f->what = FIND_TYPE;
            f->value = AskSectorType(-1, -1, 0);
            return f->value >= 0;
        case 2:
            f->what = FIND_TAG;
            v = InputIntegerValue(-1, -1, 0, 32767, 0);
            f->value = v;
            return v >= 0;
        case 3:
            f->what = FIND_FLAT;
            StartingName(mode, cur, f->name);
            ObjectsNeeded(0);
            ChooseFloorTexture(-1, -1, "Find the flat", NumFTexture, FTexture,
                               f->name);
            return f->name[0] != '\0';
        case 4:
            f->what = FIND_LIGHT;
            v = InputIntegerValue(-1, -1, 0, 255, 160);
            f->value = v;
            return v >= 0;
        }
        return 0;
    }
    return 0;
}

/* Puts name over every field of the matches that holds the old one. */
static void ReplaceName(SelectionList matches, const char *oldname,
                        const char *newname)
{
    char field[8];
    memset(field, 0, sizeof field);
    memcpy(field, newname, strnlen(newname, 8));
    NeedFor(Last.mode);
    for (SelectionListRec *r = matches; r != nullptr; r = r->next) {
        if (Last.mode == KIND_SECTOR) {
            Sector &s = Sectors[r->objnum];
            if (SameName(s.floor_texture, oldname))
                memcpy(s.floor_texture, field, 8);
            if (SameName(s.ceiling_texture, oldname))
                memcpy(s.ceiling_texture, field, 8);
            continue;
        }
        const LineDef &l = LineDefs[r->objnum];
        const int16_t sides[2] = {RefSideDef(l.first_sidedef),
                                  RefSideDef(l.second_sidedef)};
        for (int16_t sd : sides) {
            if (sd < 0)
                continue;
            SideDef &s = SideDefs[sd];
            if (SameName(s.upper_texture, oldname))
                memcpy(s.upper_texture, field, 8);
            if (SameName(s.lower_texture, oldname))
                memcpy(s.lower_texture, field, 8);
            if (SameName(s.normal_texture, oldname))
                memcpy(s.normal_texture, field, 8);
        }
    }
    MadeChanges = 1;
}

static const char *KindNames(int16_t mode, int count)
{
    switch (mode) {
    case KIND_THING:   return count == 1 ? "Thing" : "Things";
    case KIND_LINEDEF: return count == 1 ? "LineDef" : "LineDefs";
    default:           return count == 1 ? "Sector" : "Sectors";
    }
}

int FindObjects(int16_t mode, SelectionList *sel, int16_t *cur)
{
    if (mode != KIND_THING && mode != KIND_LINEDEF && mode != KIND_SECTOR)
        return 0;
    FindRec f;
    if (!AskWhat(mode, *cur, &f))
        return 1;
    Last = f;
    SelectionList matches = nullptr;
    int count = CollectMatches(&f, &matches);
    char msg[80];
    if (count == 0) {
        snprintf(msg, sizeof msg, "No %s found.", KindNames(mode, 2));
        Beep();
        Notify(-1, -1, msg, nullptr);
        return 1;
    }
    ForgetSelection(sel);
    *sel = matches;
    *cur = matches->objnum;
    GoToObject(mode, *cur);
    /* The choosers leave the screen of their own: the matches behind the
       notice. */
    HideMousePointerIfUsed();
    DrawMap(mode, 0);
    HighlightSelection(mode, *sel);
    ShowMousePointerIfUsed();
    snprintf(msg, sizeof msg, "%d %s found.", count, KindNames(mode, count));
    if (f.what != FIND_TEXTURE && f.what != FIND_FLAT) {
        Notify(-1, -1, msg, nullptr);
        return 1;
    }
    char prompt[80];
    snprintf(prompt, sizeof prompt, "Change %.8s in all of them to another %s?",
             f.name, f.what == FIND_FLAT ? "flat" : "texture");
    if (!Confirm(-1, -1, msg, prompt))
        return 1;
    char newname[9];
    snprintf(newname, sizeof newname, "%s", f.name);
    ObjectsNeeded(0);
    if (f.what == FIND_FLAT)
        ChooseFloorTexture(-1, -1, "Change it to the flat", NumFTexture,
                           FTexture, newname);
    else
        ChooseWallTexture(-1, -1, "Change it to the wall texture", NumWTexture,
                          WTexture, newname);
    if (newname[0] != '\0' && !SameName(f.name, newname))
        ReplaceName(*sel, f.name, newname);
    return 1;
}

int RepeatFind(int16_t mode, int16_t *cur)
{
    if (Last.mode == 0 || Last.mode != mode)
        return 0;
    SelectionList matches = nullptr;
    if (CollectMatches(&Last, &matches) == 0)
        return 0;
    /* The first match after the current object, else round to the first. */
    int16_t next = matches->objnum;
    for (SelectionListRec *r = matches; r != nullptr; r = r->next)
        if (r->objnum > *cur) {
            next = r->objnum;
            break;
        }
    ForgetSelection(&matches);
    *cur = next;
    GoToObject(mode, next);
    return 1;
}
