/*
 * editobj.h -- the info panel, the editing dialogs, the checks, the
 * standard objects and the number entry dialogs.
 */
#ifndef ZAL_EDITOBJ_EDITOBJ_H
#define ZAL_EDITOBJ_EDITOBJ_H

#include "zal.h"

/* The info panel of the current object of an edit mode (none when < 0). */
void DisplayObjectInfo(int16_t kind, int16_t objnum);
/* The field editor of the selection's kind: shows the first, changes all. */
void EditObjectsInfo(int16_t x0, int16_t y0, int16_t kind, SelectionList list);
/* The menus of misc operations, standard objects, preferences, checks and
   statistics; x0 = -1 asks for a centred, titled menu. */
void MiscOperations(int16_t x0, int16_t y0, int16_t kind, SelectionList *list);
void InsertStandardObject(int16_t x0, int16_t y0, int16_t xpos, int16_t ypos);
void Preferences(int16_t x0, int16_t y0);
void CheckLevel(int16_t x0, int16_t y0);
void Statistics(int16_t x0, int16_t y0);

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
