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

/* editor/draw.cpp.  Draw mode: LineDefs and Sectors made by clicking
   their corners, over the map of the edit mode. */
int  DrawModeOn(void);
/* Enters Draw mode with no shape begun (also: drops the shape). */
void DrawModeStart(void);
/* Leaves Draw mode; the shape being drawn is dropped. */
void DrawModeStop(void);
/* Snaps the pointer afresh; 1 when the overlay must be drawn again. */
int  DrawModeFollow(int16_t grid);
/* Draws the shape, its rubber line, the snapped point and the box of
   coordinates over the map. */
void DrawModeOverlay(void);
/* The key word a change of the mouse buttons gives in Draw mode. */
uint16_t DrawModeMouseKey(int16_t buttons);
/* Carries out a key of Draw mode; 0 when it is none of its keys (a mode
   key leaves Draw mode and gives 0, so that the mode then changes). */
int  DrawModeKey(uint16_t key);
/* The help panel of Draw mode, over the edit mode's map; returns on a key. */
void DisplayDrawHelp(int16_t editmode, int16_t grid);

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


/*
 * editor/limits.cpp: the vanilla limits check.  The renderer's fixed
 * tables counted from every 32 map units of the Sectors the player fits
 * in (floor to ceiling at least 56), 16 views a point, and the file's own
 * limits; the result stays on the map (Sectors mode) until the level
 * changes.
 */
enum { VIEW_VISPLANES, VIEW_DRAWSEGS, VIEW_VISSPRITES, VIEW_SOLIDSEGS, NUM_VIEW_TABLES };
#define LIMIT_STEP   32         /* map units between sample points */
#define LIMIT_ANGLES 16         /* views a point, a sixteenth of a turn apart */
/* One sample point and the worst of its views for each table. */
struct LimitPoint {
    int16_t x, y;               /* map units, on the 32-unit lattice */
    int32_t z;                  /* the eye, 16.16 fixed point */
    int16_t count[NUM_VIEW_TABLES];     /* the highest count of its views */
    int8_t  angle[NUM_VIEW_TABLES];     /* the first view with it, 0 .. 15 */
};
/* One line of the report; over when it tells of a limit passed. */
struct LimitLine {
    char text[96];
    int  over;
};
/* The size of a table of the game's renderer (128, 256, 128, 32) and
   its name in the report ("Visplanes"); 0 and "?" for another number. */
int  ViewTableLimit(int table);
const char *ViewTableName(int table);
/* The facing of view 0 .. 15 ("East", "East-NorthEast", ... counter-
   clockwise) and its 32-bit binary angle. */
const char *LimitAngleName(int angle);
uint32_t LimitAngle(int angle);
/* The sample points of the level in memory, south to north and west to
   east, where the prepared view (PrepareView) finds a Sector and the
   player's body fits; forgets the last result.  Returns how many. */
int32_t MakeLimitPoints(void);
/* Counts every view of the points on workers threads (every core for 0)
   and merges them in point and angle order; with meter, shows progress,
   and Esc stops the sweep keeping the points done.  Returns how many
   points were swept (the first ones). */
int32_t SweepLimits(int workers, int meter);
/* The points of the last check and how many of them are counted. */
const LimitPoint *GetLimitPoints(int32_t *made, int32_t *swept);
/* The report of the last sweep and of the level's own limits, at most
   max lines; returns how many. */
int  LimitsReport(LimitLine *lines, int max);
/* F10's "Check vanilla limits" on the map of the edit mode and grid:
   the sweep with its meter, the report (where P writes the map with the
   points as a PNG); 1 when points were swept and stand on the map. */
int  CheckVanillaLimits(int16_t episode, int16_t mission, int16_t mode, int16_t grid);
/* The view most over its table (visplanes first), while the level is as
   it was swept; 0 when there is none. */
int  LimitsWorstView(int16_t *x, int16_t *y, uint32_t *angle);
/* The view the preview opens on from map point (x, y) in Sectors mode:
   the worst view when it lies within 16 units, else the nearest point
   within 16 units facing its worst visplane view; 0 when there is none. */
int  LimitsViewNear(int16_t x, int16_t y, int16_t *px, int16_t *py, uint32_t *angle);
/* The points in the colour of their worst visplane count (green under
   100, yellow to 128, red past it), the worst view ringed. */
void DrawLimitsOverlay(void);
/* Forgets the result. */
void ForgetLimits(void);

#endif /* ZAL_EDITOR_EDITOR_H */
