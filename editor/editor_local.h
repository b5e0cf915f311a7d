/*
 * editor_local.h -- the editor loop's state and its command tables,
 * shared by the files of editor/ only.
 *
 * Every command of the editor is one row of the key table: the key word
 * that gives it, the condition under which it applies, its handler and
 * whether the screen is redrawn after it.  Keys, mouse buttons and menu
 * items all become key words, so a new command is one row (and, when a
 * menu offers it, one menu item).
 */
#ifndef ZAL_EDITOR_EDITOR_LOCAL_H
#define ZAL_EDITOR_EDITOR_LOCAL_H

#include "zal.h"

#include <cstddef>

/* The editor's state for one run of the loop. */
struct EditorState {
    int16_t       mode;         /* KIND_THING, _LINEDEF, _VERTEX or _SECTOR */
    int16_t       cur;          /* object under the pointer, -1 none */
    int16_t       prev;         /* the current object as last highlighted */
    int           redraw;       /* the whole screen must be redrawn */
    int           infopending;  /* the info panel was put off */
    int           drag;         /* the selection follows the pointer */
    SelectionList sel;          /* the marked objects */
    int16_t       grid;         /* 0 or 8 .. 256 */
    int           box;          /* a selection box is stretched */
    int16_t       boxx, boxy;   /* its first corner, map units */
    int           rulers;       /* the pointer has distance rings */
    int           boxshown;     /* the box is drawn, to (boxtox, boxtoy) */
    int16_t       boxtox, boxtoy;
    int16_t       viewx, viewy, viewscale;  /* the view the current object */
    int16_t       viewmaxx, viewmaxy;       /* was last seen in */
    uint16_t      key;          /* the command of this pass */
    int           shift;        /* the shift state read with it */
    int16_t       buttons;      /* the mouse buttons now */
    int16_t       oldbuttons;   /* and at the previous pass */
    int           wheel;        /* wheel clicks not yet turned into zooms */
    int16_t       episode;      /* the level's numbers (F3 changes them) */
    int16_t       mission;
    int           leave;        /* the loop ends after this pass */
};

/* How a row of the key table recognises its key word. */
enum EditorKeyMatch {
    /* The command character: the ASCII code upper-cased, so that lower and
       upper case letters act alike. */
    MATCH_CHAR,
    /* The ASCII code exactly (Esc, Tab, Enter, the Ctrl letters). */
    MATCH_ASCII,
    /* The scan code, whatever the ASCII code: the keypad's keys act as
       their cursor keys whatever Num Lock says. */
    MATCH_SCAN,
    /* The scan code of a key with no ASCII code (function keys, Shift+Tab). */
    MATCH_FKEY,
    /* The key word exactly: the words of menu items that no key gives. */
    MATCH_WORD
};

/*
 * One editor command.  The rows are tested from the top; the first whose
 * key word matches and whose condition holds runs, and a key word that no
 * such row takes beeps.  Two rows may share a handler ('N' and '>').
 */
struct EditorKey {
    EditorKeyMatch match;
    uint16_t    code;           /* the character, ASCII code or key word */
    const char *name;           /* as the menus and ZAL.TXT name the key;
                                   NULL for words only a menu gives */
    bool      (*when)(const EditorState *st);   /* NULL: always */
    void      (*run)(EditorState *st);
    bool        redraw;         /* the screen is redrawn after it */
};

/* One item of a pull-down menu of the menu bar. */
struct EditorMenuItem {
    const char *text;           /* as shown; a key hint ends it, right-aligned */
    uint16_t    key;            /* the key word carried out when chosen */
    char        hotkey;
    int16_t     hilite;         /* the marked character's place; -1 disabled */
    bool      (*shown)(const EditorState *st);    /* NULL: always */
    bool      (*checked)(const EditorState *st);  /* NULL: never */
};

/* A menu of the menu bar, opened by Alt and its letter (or a click on its
   title).  A menu without items acts at once through its handler. */
struct EditorMenu {
    uint8_t               scan;     /* the scan code of its Alt letter */
    const char           *title;
    int16_t               x;        /* where it opens; -1: the right edge */
    const EditorMenuItem *items;
    size_t                count;
    void                (*act)(EditorState *st);
};

/* The figure a line of the help panel shows in its %d. */
enum HelpFigure {
    HELP_NO_FIGURE,
    HELP_SCALE,                 /* the map scale */
    HELP_GRID                   /* the grid step */
};

/* Every edit mode, for the modes of a help line. */
static const int HELP_ALL_MODES = KIND_THING | KIND_LINEDEF | KIND_VERTEX | KIND_SECTOR;

/*
 * One key line of the F1 help panel: the names of its keys, then " - "
 * (or "- " where the names fill their column) and what they do; a line
 * that starts with a blank goes on with the one above.  The lines shown
 * stand one under another in the order of their table, so that a test
 * can hold the names to the keys the editor takes.
 */
struct HelpKeyLine {
    const char *text;           /* a format, %d its figure */
    HelpFigure  figure;
    int         modes;          /* the edit modes it shows in, KIND_ bits */
    int         swapped;        /* it shows with the mouse buttons swapped
                                   (1), not swapped (0), either way (-1) */
    const char *buttons;        /* the names that are mouse buttons
                                   ("Left", "Middle", "Right"), blank
                                   apart; NULL: none */
};

/* Draws the lines shown in the edit mode, the first at (x, y). */
void ShowHelpKeys(const HelpKeyLine *lines, size_t count, int16_t editmode,
                  int16_t grid, int16_t x, int16_t y);

/* 1 when the key word is the one the row names (its condition aside). */
bool EditorKeyMatches(const EditorKey *row, uint16_t key);

#endif /* ZAL_EDITOR_EDITOR_LOCAL_H */
