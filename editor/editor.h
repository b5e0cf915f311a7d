/*
 * editor.h -- editing a level: the editor loop, the map display, the help
 * screen and the conversions of the selection.
 */
#ifndef ZAL_EDITOR_EDITOR_H
#define ZAL_EDITOR_EDITOR_H

#include "zal.h"

/* One editing run: name lists, graphics, the level ExMy or MAPnn (episode
   0; asked for when mission is 0; an empty one when newlevel), the editor
   loop, then text. */
void EditLevel(int16_t episode, int16_t mission, int16_t newlevel);
/* Lets the user choose a level; both become 0 when the user cancels. */
void SelectLevel(int16_t *episode, int16_t *mission);
/* Asks for the file to save level ExMy (MAPnn for episode 0) to, never
   the main WAD, moving an open WAD of that name to its .BAK; a GetMemory
   block the caller frees (with FreeMemory), or NULL when cancelled or the
   file cannot be moved. */
char *GetWadFileName(int16_t episode, int16_t mission);
/* The editor's event loop on the loaded level; returns when the user leaves. */
void EditorLoop(int16_t episode, int16_t mission);
/* Clears the screen and draws the map of an edit mode, with the grid
   (0: none), the menu bar and (InfoShown) the info bar. */
void DrawMap(int16_t editmode, int16_t grid);
/* Shows the help panel of an edit mode over the screen and returns on a
   key; the caller redraws. */
void DisplayHelp(int16_t editmode, int16_t grid);
/* Carries the selection over from one edit mode to another (emptied for
   any pair that has no conversion, and for the same mode again). */
void ConvertSelection(int16_t oldmode, int16_t newmode, SelectionList *list);
/* Joins the marked Vertices by LineDefs in marking order (closing the loop
   when closeloop and three or more); the list then names the LineDefs.
   Returns the LineDef found or made last. */
int16_t InsertLineDefsAlongVertices(SelectionList *list, int closeloop);
/* Builds a new Sector enclosed by the marked LineDefs, adding SideDefs;
   refuses with a notice.  Returns 1 when the Sector was made. */
int  InsertSectorFromLineDefs(SelectionList *list);


/* editor/testplay.cpp.  Writes the level, rebuilt, to a temporary patch
   WAD and runs the engine (PortProgram, PortArgs) on it, the window
   hidden, until it ends; the level, its flags, the user's files and the
   master directory stay as they were.  1 when the engine ran; else 0
   after a notice (headless, without a window, it runs nothing). */
int  TestPlay(int16_t episode, int16_t mission);

/* editor/find.cpp.  Asks what to find in the edit mode (Things, LineDefs,
   Sectors: 0 for another mode), selects every match, makes the first
   current and shows it, says how many; after a find by texture or flat
   offers to change that name in all of them.  Returns 1. */
int  FindObjects(int16_t mode, SelectionList *sel, int16_t *cur);
/* Makes the next match of the last find after *cur current (round to
   the first) and shows it; 0 when the mode has no find or no match. */
int  RepeatFind(int16_t mode, int16_t *cur);

/* editor/print.cpp.  Writes the whole map as the mode shows it (no grid,
   bars or pointer) to a PNG at most 4096 pixels on its longer side, and
   says so in a notice; 1 when written. */
int  PrintMap(int16_t mode, const char *pngfile);
/* Asks for the picture's file name (ExMy.PNG proposed) and prints. */
void PrintCommand(int16_t mode, int16_t episode, int16_t mission);

/* editor/autosave.cpp.  The autosave of the level to <LEVEL>.ASV. */
/* At the start of an editing run: nothing is waiting. */
void AutoSaveStart(void);
/* Once a pass: writes the autosave when changes have waited
   AutoSaveMinutes, with a short notice at the bottom of the screen. */
void AutoSaveTick(void);
/* After a successful save: the level's autosave is deleted. */
void AutoSaveLevelSaved(void);
/* On leaving the editor: the autosave this run wrote is deleted. */
void AutoSaveEnd(void);

/* editor/undo.cpp: the steps of undo and redo. */
/* Forgets every step; the level as it is counts as saved. */
void UndoReset(void);
/* Takes a copy of the level before an action (nothing when one is open). */
void UndoOpen(void);
/* Ends the open action: a step when the level differs from its copy,
   dropping the redo steps; nothing when it is the same. */
void UndoCommit(void);
/* Puts the level back as it was before the last step (Undo) or after the
   step undone last (Redo), change flags included; 0 when there is none. */
int  Undo(void);
int  Redo(void);
/* The level as it is now is what the last save wrote. */
void UndoLevelSaved(void);
/* A number that changes whenever a step is made, undone or redone. */
unsigned long UndoGeneration(void);
/* The bytes the copies hold, and the undo (0) or redo (1) steps kept. */
size_t UndoBytesKept(void);
int  UndoStepsKept(int redo);

#endif /* ZAL_EDITOR_EDITOR_H */
