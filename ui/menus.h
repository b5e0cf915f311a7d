/*
 * menus.h -- menus, input boxes and messages.
 */
#ifndef ZAL_UI_MENUS_H
#define ZAL_UI_MENUS_H

#include "zal.h"

/* A preview painter of the name-entry dialog: paints name into the
   rectangle (x1, y1)-(x2, y2), which the dialog has cleared to black. */
typedef void (*PreviewPainter)(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                               const char *name);

/*
 * The corner of a box of that size on an axis: pos itself, or centred on
 * the screen (0 .. scrmax) when negative.  A box larger than the screen
 * starts at its edge: a negative origin would make DrawScreenText reuse
 * its previous position instead.
 */
int  CentredPosition(int pos, int size, int scrmax);

/*
 * Runs a modal menu of numitems items and returns the 1-based item chosen,
 * or 0 when cancelled.  Without hotkeys the items are numbered 1-9, A...;
 * with hotkeys (one character per item) hilite[i] is the 1-based position
 * of item i's marked character, 0 or less drawing the item disabled; hilite
 * may be NULL for numbered menus.  A negative x0 or y0 centres the menu.
 */
int16_t DisplayMenuArray(int16_t x0, int16_t y0, const char *title,
                         int16_t numitems, const char *hotkeys,
                         const char *items[], const int16_t *hilite);
/* A numbered menu of the const char * texts up to NULL (at most 30). */
int16_t DisplayMenu(int16_t x0, int16_t y0, const char *title, ...);
/*
 * An untitled hot-key menu; per item: const char *text, int result, int
 * hotkey, int hilite; then NULL (at most 30 items are read).  Returns the
 * chosen item's result, 0 when cancelled; a zero number is a fatal BUG.
 */
int16_t PullDownMenu(int x0, int y0, ...);
/* Paints item line 'line' of a menu whose items start at y0 + 8, in the
   current colour (labels and marks white, disabled items dark grey). */
void DisplayMenuText(int16_t x0, int16_t y0, int16_t line, const char *text,
                     int16_t hilite, int16_t numbered);

/*
 * Edits *valp in a 62x14 field at (x0, y0) until Enter (only in minv..maxv),
 * an arrow, Tab or Shift+Tab (in range or not) or Esc (value -32768), and
 * returns that key word; the value is stored back.
 */
uint16_t InputInteger(int16_t x0, int16_t y0, int16_t *valp,
                      int16_t minv, int16_t maxv);
/* Asks for a number in minv..maxv; returns it, or -32768 when cancelled. */
int16_t InputIntegerValue(int16_t x0, int16_t y0, int16_t minv, int16_t maxv,
                          int16_t val);
/*
 * Lets the user type or pick a name of the sorted list (strcmp order),
 * showing listdisp lines and, with a painter, a width x height preview.
 * name holds the initial text and must have room for the longest list
 * name; it ends holding the chosen name, empty when cancelled.  Leaves the
 * mouse pointer to the caller.
 */
void InputNameFromListWithFunc(int16_t x0, int16_t y0, const char *prompt,
                               int16_t listsize, char **list,
                               int16_t listdisp, char *name,
                               int16_t width, int16_t height,
                               PreviewPainter hookfunc);
/* The width in characters that the name entry gives its field column for
   the prompt and the list: the preview starts 8 times that plus 113
   pixels right of the panel's left edge. */
int16_t NameListColumns(const char *prompt, int16_t listsize, char **list);
/* The name entry with 5 lines and no preview, the pointer hidden. */
void InputNameFromList(int16_t x0, int16_t y0, const char *prompt,
                       int16_t listsize, char **list, char *name);
/*
 * Asks for a short DOS-style path ('/' or '\' between components) of at
 * most maxlen characters into filename (maxlen + 1 bytes); empty when
 * cancelled.
 */
void InputFileName(int16_t x0, int16_t y0, const char *prompt,
                   int16_t maxlen, char *filename);
/* Asks a yes/no question (prompt2 may be NULL); 1 only for Y or y. */
int16_t Confirm(int16_t x0, int16_t y0, const char *prompt1,
                const char *prompt2);
/* Shows a notice (prompt2 may be NULL) and waits for a key. */
void Notify(int16_t x0, int16_t y0, const char *prompt1, const char *prompt2);
/* A short notice in a box at the bottom left, over the status line, with
   no key to press; it stays until the screen is drawn over. */
void ShowBriefNotice(const char *text);
/* Keeps a brief notice of what a command did ("Undone.") for the editor
   to show once it has redrawn its screen. */
void PostBriefNotice(const char *fmt, ...) ZAL_PRINTF(1, 2);
/* Shows the notice kept, if any, and forgets it. */
void ShowPostedNotice(void);
/* Clears the screen and shows a one-line message; returns at once. */
void DisplayMessage(int16_t x0, int16_t y0, const char *fmt, ...)
    ZAL_PRINTF(3, 4);

#endif /* ZAL_UI_MENUS_H */
