/*
 * editobj.h -- the info panel, the editing dialogs, the checks, the
 * standard objects and the number entry dialogs.
 */
#ifndef ZAL_EDITOBJ_EDITOBJ_H
#define ZAL_EDITOBJ_EDITOBJ_H

#include "zal.h"

/* The info panel of the current object of an edit mode (none when < 0). */
void DisplayObjectInfo(int16_t kind, int16_t objnum);
/*
 * editobj/dialogs.cpp.  The field editor of the selection's kind (Things,
 * LineDefs with their SideDefs, Vertices, Sectors): its menus show the
 * first object and change all; menus and boxes lie at fixed offsets from
 * (x0, y0).  Does nothing for an empty list or another kind, and never
 * changes the list.  Called by the editor on Enter and the middle button.
 */
void EditObjectsInfo(int16_t x0, int16_t y0, int16_t kind, SelectionList list);
/* A menu of the names of the Thing types listed (ended by a negative
   number, at most 30 taken); the type chosen, or -1 when cancelled. */
int16_t DisplayThingsMenu(int16_t x0, int16_t y0, const char *title,
                          const int16_t *types);
/* The same with the long names of LineDef types; title may be NULL. */
int16_t DisplayLineDefTypeMenu(int16_t x0, int16_t y0, const char *title,
                               const int16_t *types);
/* The field editors' questions for a type, their menus placed from
   (x0, y0): a Thing type by class, a LineDef type by group, a Sector type;
   a negative number when the user cancels. */
int16_t AskThingType(int16_t x0, int16_t y0, int16_t current);
int16_t AskLineDefType(int16_t x0, int16_t y0, int16_t current);
int16_t AskSectorType(int16_t x0, int16_t y0, int16_t current);
/*
 * editobj/misc.cpp.  The editor opens these from its keys with x0 = y0 = -1
 * (a centred, titled menu) and from its pull-down menu at the menu's place.
 */
/* The "Misc. Operations" menu of the edit mode, run on the selection. */
void MiscOperations(int16_t x0, int16_t y0, int16_t kind, SelectionList *list);
/* A rectangle or polygon round (xpos, ypos): a new Sector outside any, a
   pillar inside the Sector there. */
void InsertStandardObject(int16_t x0, int16_t y0, int16_t xpos, int16_t ypos);
/* Changes the textures and heights new Sectors and SideDefs receive. */
void Preferences(int16_t x0, int16_t y0);
/* Shows the number of objects of each kind and their size; waits for a key. */
void Statistics(int16_t x0, int16_t y0);
/* Adds sides Vertices round the centre, counter-clockwise from the east. */
void InsertPolygonVertices(int16_t centerx, int16_t centery, int16_t sides,
                           int16_t radius);
/* The turn, in radians, that the rotate command makes of a number of
   degrees. */
double DegreesToRadians(int16_t degrees);

/*
 * editobj/checks.cpp.  Each check stops at the first fault the user asks
 * to see (Esc), which GoToObject then shows; every fault is logged.
 */
/* The menu of the checks and the statistics; runs the one chosen, except
   the vanilla limits check, which it leaves to the editor by returning
   CHECK_VANILLA_LIMITS (else 0). */
#define CHECK_VANILLA_LIMITS 6
int  CheckLevel(int16_t x0, int16_t y0);
/* Shows one fault (prompt2 may be NULL); 1 when the user pressed Esc. */
int  CheckFailed(int16_t x0, int16_t y0, const char *prompt1,
                 const char *prompt2, int fatal);
/* Reports Vertices where a Sector's boundary does not close. */
void CheckSectors(void);
/* Reports references that crash the game, then offers to delete redundant
   LineDefs, mend the one- and two-sided flags and delete unused objects. */
void CheckCrossReferences(void);
/* Reports Sectors without flats or with the ceiling below the floor, and
   walls that show a missing texture. */
void CheckTextures(void);
/* Reports texture and flat names that the name lists do not hold. */
void CheckTextureNames(void);
/* 1 when the list holds the name, letter case ignored, over 8 characters. */
int  IsTextureNameInList(const char *name, char **list, int16_t numelems);

/* Number entry dialogs.  A negative x0 or y0 centres the dialog. */
/* Asks for an object number of a kind; -32768 when cancelled. */
int16_t InputObjectNumber(int16_t x0, int16_t y0, int16_t kind, int16_t curobj);
/* Asks for a cross-reference to an object of a kind, -1 allowed with
   allownone; -32768 when cancelled. */
int16_t InputObjectXRef(int16_t x0, int16_t y0, int16_t kind,
                        int16_t allownone, int16_t curobj);
/* Asks for two Vertex numbers; 1 when confirmed, 0 when cancelled (the
   values are then meaningless). */
int  Input2VertexNumbers(int16_t x0, int16_t y0, const char *prompt1,
                         int16_t *v1, int16_t *v2);
/* Asks for two numbers in 0..v1max and 0..v2max; 1 when confirmed, 0 when
   cancelled (the values are then meaningless). */
int  Input2Numbers(int16_t x0, int16_t y0, const char *name1,
                   const char *name2, int16_t v1max, int16_t v2max,
                   int16_t *v1, int16_t *v2);

#endif /* ZAL_EDITOBJ_EDITOBJ_H */
