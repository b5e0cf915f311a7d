/*
 * checks.cpp -- the level's consistency checks: closed Sectors, the
 * cross-references between the records (with the repairs of what can be
 * repaired), missing textures and texture names that the WAD does not
 * define.
 *
 * The game crashes or draws garbage on levels whose objects do not fit
 * together, and every cross-reference can be changed by hand in the
 * editor, so each check walks the level in a fixed order and stops at the
 * first fault the user wants to see on the map.  Every fault shown is also
 * written to the debug log, under a heading per check.
 */
#include "editobj/editobj.h"
#include "zal.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "diagnostics/diagnostics.h"
#include "display/gfx.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "objects/objects.h"
#include "ui/menus.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

/* A texture field holding exactly "-" names no texture. */
static int IsMissing(const char name[8])
{
    // Two bytes decide, so the name needs no terminator within its eight. An empty name does not
    // count as missing here, and neither does a longer name that begins with "-".
    return name[0] == '-' && name[1] == '\0';
}

/* Between two sky ceilings the game draws sky, not an upper texture. */
static int IsSky(const char name[8])
{
    // The comparison stops at the terminator after "F_SKY1" or after eight bytes, whichever comes
    // first, so bytes behind the terminator do not matter. Unlike IsTextureNameInList, it is
    // sensitive to case.
    return strncmp(name, "F_SKY1", 8) == 0;
}

int CheckLevel(int16_t x0, int16_t y0)
{
    switch (DisplayMenu(x0, y0, x0 == -1 ? "Check level consistency" : nullptr,
                        "Number of objects", "Check if all Sectors are closed",
                        "Check all cross-references",
                        "Check for missing textures", "Check texture names",
                        "Check vanilla limits", nullptr)) {
    case 1:
        Statistics(-1, -1);
        break;
    case 2:
        CheckSectors();
        break;
    case 3:
        CheckCrossReferences();
        break;
    case 4:
        CheckTextures();
        break;
    case 5:
        CheckTextureNames();
        break;
    case 6:
        /* The sweep shows its result on the editor's map. */
        return CHECK_VANILLA_LIMITS;
    }
    return 0;
}

/* Faults shown so far: a check that shows none says so when it ends. */
static unsigned long FaultsShown;

int CheckFailed(int16_t x0, int16_t y0, const char *prompt1,
                const char *prompt2, int fatal)
{
    FaultsShown++;
    int len = fatal ? 44 : 27;
    len = std::max(len, (int)strlen(prompt1));
    if (prompt2)
        len = std::max(len, (int)strlen(prompt2));
    int h = 53 + (prompt2 ? 10 : 0) + (fatal ? 10 : 0);
    int x = CentredPosition(x0, 22 + 8 * len, ScrMaxX);
    int y = CentredPosition(y0, h, ScrMaxY);
    int line = y + (prompt2 ? 28 : 18);

    HideMousePointerIfUsed();
    DrawScreenBox3D(x, y, x + 8 * len + 22, y + h);
    SetColor(RED);
    DrawScreenText(x + 10, y + 8, "Verification failed:");
    Beep();
    SetColor(WHITE);
    DrawScreenText(x + 10, y + 18, "%s", prompt1);
    LogMessage("\t%s\n", prompt1);
    if (prompt2) {
        DrawScreenText(x + 10, y + 28, "%s", prompt2);
        LogMessage("\t%s\n", prompt2);
    }
    if (fatal) {
        DrawScreenText(x + 10, line + 10,
                       "DOOM will crash if you play with this level.");
        SetColor(YELLOW);
        DrawScreenText(x + 10, line + 30, "Press any key to see the object");
        LogMessage("\n");
    } else {
        SetColor(YELLOW);
        DrawScreenText(x + 10, line + 20, "Press Esc to see the object");
    }
    int key = SysKeyRead();
    int esc = KEY_ASCII(key) == 27;
    if (!esc) {
        /* The box stays while the check goes on. */
        DrawScreenBox3D(x, y, x + 8 * len + 22, y + h);
        SetColor(BLACK);
        DrawScreenText(x + 10, y + 28, "Verifying other objects...");
    }
    ShowMousePointerIfUsed();
    return esc;
}

/* A fault written into one line of at most 99 characters. */
#define FORMAT(buf, ...) snprintf(buf, sizeof buf, __VA_ARGS__)


/* ---------------- closed Sectors ---------------- */

void CheckSectors(void)
{
    char msg1[100], msg2[100];

    unsigned long shown = FaultsShown;
    LogMessage("\nVerifying Sectors...\n");
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    /* Bit 1: a side of the Sector leaves the Vertex; bit 2: one arrives. */
    uint8_t *marks = (uint8_t *)GetFarMemory(NumVertexes > 0 ? NumVertexes : 1);
    for (int16_t s = 0; s < NumSectors; s++) {
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
        memset(marks, 0, NumVertexes > 0 ? NumVertexes : 1);
        for (int16_t l = 0; l < NumLineDefs; l++) {
            int16_t from = RefVertex(LineDefs[l].start_vertex);
            int16_t to = RefVertex(LineDefs[l].end_vertex);
            if (from < 0 || to < 0)
                continue;
            /* The second side runs against the LineDef's direction. */
            if (SectorOfSide(l, 1) == s) {
                marks[from] |= 1;
                marks[to] |= 2;
            }
            if (SectorOfSide(l, 2) == s) {
                marks[to] |= 1;
                marks[from] |= 2;
            }
        }
        for (int16_t v = 0; v < NumVertexes; v++) {
            if (marks[v] != 1 && marks[v] != 2)
                continue;
            FORMAT(msg1, "Sector #%d is not closed!", s);
            FORMAT(msg2, "There is no SideDef %s at Vertex #%d",
                   marks[v] == 1 ? "ending" : "starting", v);
            if (CheckFailed(-1, -1, msg1, msg2, 0)) {
                FreeFarMemory(marks);
                GoToObject(KIND_VERTEX, v);
                return;
            }
        }
    }
    FreeFarMemory(marks);
    if (FaultsShown == shown)
        PostBriefNotice("All Sectors are closed.");
}


/* ---------------- cross-references ---------------- */

/*
 * The first fault of a LineDef that would crash the game, in msg; 0 when
 * it has none.  SideDef, Vertex and Sector numbers outside their arrays
 * are faults too: a level file may hold them and the game follows them.
 */
static int LineDefFault(int16_t i, char *msg, size_t size)
{
    // The order of the tests matters. A missing first SideDef is caught before the two numbers are
    // compared, so a pair of -1 is not reported as the same SideDef used twice. The existence of
    // both SideDefs is settled before the last branch uses their numbers as indexes.
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    LineDef ld = LineDefs[i];
    if (ld.first_sidedef < 0)
        snprintf(msg, size, "ERROR: LineDef #%d has no first SideDef!", i);
    else if (ld.first_sidedef == ld.second_sidedef)
        snprintf(msg, size, "ERROR: LineDef #%d uses the same SideDef twice "
                            "(#%d)", i, ld.first_sidedef);
    else if (ld.start_vertex == ld.end_vertex)
        snprintf(msg, size, "ERROR: LineDef #%d uses the same Vertex twice "
                            "(#%d)", i, ld.start_vertex);
    else if (RefSideDef(ld.first_sidedef) < 0)
        snprintf(msg, size, "ERROR: LineDef #%d uses SideDef #%d, which does "
                            "not exist", i, ld.first_sidedef);
    else if (ld.second_sidedef != -1 && RefSideDef(ld.second_sidedef) < 0)
        snprintf(msg, size, "ERROR: LineDef #%d uses SideDef #%d, which does "
                            "not exist", i, ld.second_sidedef);
    else if (RefVertex(ld.start_vertex) < 0 || RefVertex(ld.end_vertex) < 0)
        snprintf(msg, size, "ERROR: LineDef #%d uses Vertex #%d, which does "
                            "not exist", i,
                 RefVertex(ld.start_vertex) < 0 ? ld.start_vertex
                                                : ld.end_vertex);
    else {
        // Here a second SideDef of -1 simply means a one-sided LineDef, and the sign test passes
        // over it before SideDefs is indexed.
        for (int16_t sd : {ld.first_sidedef, ld.second_sidedef}) {
            if (sd < 0 || RefSector(SideDefs[sd].sector) >= 0)
                continue;
            snprintf(msg, size, "ERROR: SideDef #%d of LineDef #%d uses "
                                "Sector #%d, which does not exist",
                     sd, i, SideDefs[sd].sector);
            return 1;
        }
        return 0;
    }
    return 1;
}

/* What the cross-reference check running has found: questions or
   reports. */
static int CrossFindings;

/* Asks (unless Expert) whether to repair; a refusal forgets the list. */
static int AllowRepair(SelectionList *list, const char *q1, const char *q2)
{
    if (*list == nullptr)
        return 0;
    CrossFindings++;
    if (Expert || Confirm(-1, -1, q1, q2))
        return 1;
    ForgetSelection(list);
    return 0;
}

/*
 * The LineDefs that join the same two Vertices as a lower-numbered one,
 * highest first, into redundant when every Sector their sides name is
 * also named by a lower one of the group that is kept: deleting them
 * opens no Sector.  The others are kept, and each goes into kept with the
 * lowest of its group after it, as a pair.
 */
static void RedundantLineDefs(SelectionList *redundant, SelectionList *kept)
{
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    struct Pair {
        int16_t lo, hi, ld;
    };
    std::vector<Pair> pairs(NumLineDefs);
    for (int16_t i = 0; i < NumLineDefs; i++) {
        int16_t a = LineDefs[i].start_vertex, b = LineDefs[i].end_vertex;
        pairs[i] = Pair{std::min(a, b), std::max(a, b), i};
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair &p, const Pair &q) {
        if (p.lo != q.lo)
            return p.lo < q.lo;
        if (p.hi != q.hi)
            return p.hi < q.hi;
        return p.ld < q.ld;
    });
    /* The Sectors a LineDef's sides name. */
    auto sides = [](int16_t ld) {
        std::vector<int16_t> v;
        for (int side = 1; side <= 2; side++) {
            int16_t s = SectorOfSide(ld, side);
            if (s >= 0)
                v.push_back(s);
        }
        return v;
    };
    std::vector<char> gone(NumLineDefs, 0);
    std::vector<int16_t> partner(NumLineDefs, -1);
    for (size_t k = 0; k < pairs.size();) {
        size_t end = k + 1;
        while (end < pairs.size() && pairs[end].lo == pairs[k].lo
               && pairs[end].hi == pairs[k].hi)
            end++;
        std::vector<int16_t> covered = sides(pairs[k].ld);
        for (size_t j = k + 1; j < end; j++) {
            std::vector<int16_t> own = sides(pairs[j].ld);
            bool all = true;
            for (int16_t d : own)
                all = all && std::find(covered.begin(), covered.end(), d)
                                 != covered.end();
            if (all)
                gone[pairs[j].ld] = 1;
            else {
                partner[pairs[j].ld] = pairs[k].ld;
                covered.insert(covered.end(), own.begin(), own.end());
            }
        }
        k = end;
    }
    *redundant = *kept = nullptr;
    for (int16_t i = (int16_t)(NumLineDefs - 1); i >= 1; i--) {
        if (gone[i])
            SelectObject(redundant, i);
        else if (partner[i] >= 0) {
            SelectObject(kept, partner[i]);
            SelectObject(kept, i);
        }
    }
}

/* One of the three flag repairs over every LineDef. */
static void RepairFlags(int16_t bit, int set, int twosided, const char *q1,
                        const char *q2)
{
    // Picks the LineDefs whose bit differs from the wanted state, among those with the given
    // number of sides. set and twosided are compared directly with 0 or 1 results, so they must be
    // exactly 0 or 1.
    SelectionList list = nullptr;
    ObjectsNeeded(KIND_LINEDEF, 0);
    for (int16_t i = 0; i < NumLineDefs; i++) {
        int has = (LineDefs[i].flags & bit) != 0;
        int two = LineDefs[i].second_sidedef >= 0;
        if (has != set && two == twosided)
            SelectObject(&list, i);
    }
    if (!AllowRepair(&list, q1, q2))
        return;
    // The LineDefs are asked for again after the question, before they are written to.
    ObjectsNeeded(KIND_LINEDEF, 0);
    // The other flags are kept: clearing bit 4 in flags of 5 leaves 1.
    for (SelectionListRec *cur = list; cur; cur = cur->next) {
        if (set)
            LineDefs[cur->objnum].flags |= bit;
        else
            LineDefs[cur->objnum].flags &= (int16_t)~bit;
    }
    // Reached only when at least one LineDef was changed, as AllowRepair returns 0 for an empty
    // list. The list is released here because no deletion takes it over.
    MadeChanges = 1;
    ForgetSelection(&list);
}

/* Every object of the kind that used[] does not mark, highest first, as
   a list built in increasing order has them. */
static SelectionList Unused(const std::vector<char> &used)
{
    SelectionList list = nullptr;
    for (size_t n = 0; n < used.size(); n++)
        if (!used[n])
            SelectObject(&list, (int16_t)n);
    return list;
}

// The index in used is the object's number, so used must have one entry for each object of the
// kind.
static void DeleteUnused(int16_t kind, const std::vector<char> &used,
                         const char *q1, const char *q2)
{
    SelectionList list = Unused(used);
    if (AllowRepair(&list, q1, q2))
        DeleteObjects(kind, &list);
}

void CheckCrossReferences(void)
{
    char msg[120];

    LogMessage("\nVerifying cross-references...\n");
    CrossFindings = 0;
    ObjectsNeeded(KIND_LINEDEF, 0);
    for (int16_t i = 0; i < NumLineDefs; i++) {
        if (LineDefFault(i, msg, sizeof msg)) {
            CheckFailed(-1, -1, msg, nullptr, 1);
            GoToObject(KIND_LINEDEF, i);
            return;
        }
    }

    SelectionList list, kept;
    RedundantLineDefs(&list, &kept);
    /* Deleting either of two LineDefs with other Sectors behind would
       open a Sector: both stay, and are shown. */
    while (kept != nullptr) {
        int16_t b = kept->objnum, a = kept->next->objnum;
        UnSelectObject(&kept, b);
        UnSelectObject(&kept, a);
        FORMAT(msg, "LineDefs #%d and #%d join the same two Vertices", a, b);
        CrossFindings++;
        if (CheckFailed(-1, -1, msg,
                        "Their sides border different Sectors: both stay",
                        0)) {
            ForgetSelection(&kept);
            ForgetSelection(&list);
            GoToObject(KIND_LINEDEF, b);
            return;
        }
    }
    if (AllowRepair(&list, "There are multiple LineDefs between the same "
                           "Vertices",
                    "Do you want to delete the redundant LineDefs?"))
        DeleteObjects(KIND_LINEDEF, &list);

    RepairFlags(1, 1, 0,
                "Some LineDefs have only one side but their Im bit is not "
                "set",
                "Do you want to set the 'Impassible' flag?");
    RepairFlags(4, 0, 0,
                "Some LineDefs have only one side but their 2S bit is set",
                "Do you want to clear the 'two-sided' flag?");
    RepairFlags(4, 1, 1,
                "Some LineDefs have two sides but their 2S bit is not set",
                "Do you want to set the 'two-sided' flag?");

    ObjectsNeeded(KIND_LINEDEF, 0);
    std::vector<char> used(NumVertexes, 0);
    for (int16_t i = 0; i < NumLineDefs; i++)
        for (int16_t v : {LineDefs[i].start_vertex, LineDefs[i].end_vertex})
            if (RefVertex(v) >= 0)
                used[v] = 1;
    DeleteUnused(KIND_VERTEX, used, "Some Vertices are not bound to any "
                                    "LineDef",
                 "Do you want to delete these unused Vertices?");

    ObjectsNeeded(KIND_LINEDEF, 0);
    used.assign(NumSideDefs, 0);
    for (int16_t i = 0; i < NumLineDefs; i++)
        for (int16_t sd :
             {LineDefs[i].first_sidedef, LineDefs[i].second_sidedef})
            if (RefSideDef(sd) >= 0)
                used[sd] = 1;
    DeleteUnused(KIND_SIDEDEF, used, "Some SideDefs are not bound to any "
                                     "LineDef",
                 "Do you want to delete these unused SideDefs?");

    /* Only the SideDefs a LineDef uses keep a Sector. */
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    used.assign(NumSectors, 0);
    for (int16_t i = 0; i < NumLineDefs; i++)
        for (int side = 1; side <= 2; side++) {
            int16_t s = SectorOfSide(i, side);
            if (s >= 0)
                used[s] = 1;
        }
    DeleteUnused(KIND_SECTOR, used, "Some Sectors are not bound to any "
                                    "SideDef",
                 "Do you want to delete these unused Sectors?");
    if (CrossFindings == 0)
        PostBriefNotice("All cross-references are in order.");
}


/* ---------------- missing textures ---------------- */

void CheckTextures(void)
{
    char msg1[100], msg2[100];
    static const char *const brain =
        "You probaly used a brain-damaged editor to do that...";

    unsigned long shown = FaultsShown;
    LogMessage("\nVerifying textures...\n");
    for (int16_t i = 0; i < NumSectors; i++) {
        ObjectsNeeded(KIND_SECTOR, 0);
        Sector s = Sectors[i];
        int failed = 0;
        if (IsMissing(s.ceiling_texture)) {
            FORMAT(msg1, "Error: Sector #%d has no ceiling texture", i);
            failed = CheckFailed(-1, -1, msg1, brain, 0);
        }
        if (!failed && IsMissing(s.floor_texture)) {
            FORMAT(msg1, "Error: Sector #%d has no floor texture", i);
            failed = CheckFailed(-1, -1, msg1, brain, 0);
        }
        if (!failed && s.ceiling_height < s.floor_height) {
            FORMAT(msg1, "Error: Sector #%d has its ceiling lower than its "
                         "floor", i);
            failed = CheckFailed(-1, -1, msg1,
                                 "The textures will never be displayed if "
                                 "you cannot go there", 0);
        }
        if (failed) {
            GoToObject(KIND_SECTOR, i);
            return;
        }
    }

    for (int16_t i = 0; i < NumLineDefs; i++) {
        ObjectsNeeded(KIND_LINEDEF, 0);
        int16_t sd1 = LineDefs[i].first_sidedef;
        int16_t sd2 = LineDefs[i].second_sidedef;
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_SECTOR, 0);
        int16_t s1 = SectorOfSide(i, 1);
        int16_t s2 = SectorOfSide(i, 2);
        if (s1 < 0)
            continue;
        /* A second side that leads nowhere is not a one-sided wall: the
           game follows it and crashes. */
        if (s2 < 0 && sd2 != -1) {
            FORMAT(msg1, "Error in second SideDef of Linedef #%d:", i);
            if (RefSideDef(sd2) < 0)
                FORMAT(msg2, "SideDef #%d does not exist", sd2);
            else
                FORMAT(msg2, "SideDef #%d uses Sector #%d, which does not "
                             "exist", sd2, SideDefs[sd2].sector);
            CheckFailed(-1, -1, msg1, msg2, 1);
            GoToObject(KIND_LINEDEF, i);
            return;
        }
        /* Copies: the level may be swapped while a fault is shown. */
        SideDef side1 = SideDefs[sd1], side2{};
        Sector a = Sectors[s1], b{};
        if (s2 >= 0) {
            side2 = SideDefs[sd2];
            b = Sectors[s2];
        }
        int sky = s2 >= 0 &&
                  (IsSky(a.ceiling_texture) || IsSky(b.ceiling_texture));
        const struct {
            bool fault;
            const char *where, *what;
            int16_t sd;
        } tests[] = {
            {s2 < 0 && IsMissing(side1.normal_texture), "one-sided",
             "normal", sd1},
            {s2 >= 0 && a.ceiling_height > b.ceiling_height &&
                 IsMissing(side1.upper_texture) && !sky,
             "first SideDef of", "upper", sd1},
            {s2 >= 0 && a.floor_height < b.floor_height &&
                 IsMissing(side1.lower_texture),
             "first SideDef of", "lower", sd1},
            {s2 >= 0 && b.ceiling_height > a.ceiling_height &&
                 IsMissing(side2.upper_texture) && !sky,
             "second SideDef of", "upper", sd2},
            {s2 >= 0 && b.floor_height < a.floor_height &&
                 IsMissing(side2.lower_texture),
             "second SideDef of", "lower", sd2},
        };
        for (const auto &t : tests) {
            if (!t.fault)
                continue;
            FORMAT(msg1, "Error in %s Linedef #%d:", t.where, i);
            FORMAT(msg2, "SideDef #%d has no %s texture", t.sd, t.what);
            if (CheckFailed(-1, -1, msg1, msg2, 0)) {
                GoToObject(KIND_LINEDEF, i);
                return;
            }
        }
    }
    if (FaultsShown == shown)
        PostBriefNotice("No missing textures.");
}


/* ---------------- texture names ---------------- */

int IsTextureNameInList(const char *name, char **list, int16_t numelems)
{
    // At most eight characters are compared, without regard to case, so a name that fills its
    // field needs no terminator. An empty list contains no name.
    for (int16_t n = 0; n < numelems; n++)
        if (strncasecmp(list[n], name, 8) == 0)
            return 1;
    return 0;
}

/* Reports a name missing from its list; 1 when the user pressed Esc. */
static int BadName(const char *field, char **list, int16_t count,
                   const char *what, const char *kind, int16_t i)
{
    char msg1[100], msg2[100];
    // The 0 for a known name is the same as the 0 for a fault the user passed over: both tell the
    // caller to go on.
    if (IsTextureNameInList(field, list, count))
        return 0;
    FORMAT(msg1, "Invalid %s texture in %s #%d", what, kind, i);
    // The precision of 8 keeps the output within the field, which may have no terminator. The
    // wording depends on the list pointer, so callers must pass FTexture itself for floors and
    // ceilings.
    FORMAT(msg2, "The name \"%.8s\" is not a %s", field,
           list == FTexture ? "floor/ceiling texture" : "wall texture");
    return CheckFailed(-1, -1, msg1, msg2, 0);
}

void CheckTextureNames(void)
{
    unsigned long shown = FaultsShown;
    LogMessage("\nVerifying texture names...\n");
    for (int16_t i = 0; i < NumSectors; i++) {
        ObjectsNeeded(KIND_SECTOR, 0);
        Sector s = Sectors[i];
        if (BadName(s.ceiling_texture, FTexture, NumFTexture, "ceiling",
                    "Sector", i) ||
            BadName(s.floor_texture, FTexture, NumFTexture, "floor", "Sector",
                    i)) {
            GoToObject(KIND_SECTOR, i);
            return;
        }
    }
    for (int16_t i = 0; i < NumSideDefs; i++) {
        ObjectsNeeded(KIND_SIDEDEF, 0);
        SideDef sd = SideDefs[i];
        if (BadName(sd.upper_texture, WTexture, NumWTexture, "upper",
                    "SideDef", i) ||
            BadName(sd.lower_texture, WTexture, NumWTexture, "lower",
                    "SideDef", i) ||
            BadName(sd.normal_texture, WTexture, NumWTexture, "normal",
                    "SideDef", i)) {
            GoToObject(KIND_SIDEDEF, i);
            return;
        }
    }
    if (FaultsShown == shown)
        PostBriefNotice("No invalid texture names.");
}
