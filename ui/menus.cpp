/*
 * menus.cpp -- the modal menus and small dialogs of the graphics screen.
 *
 * One menu routine serves both the numbered menus of the editing dialogs
 * and the pull-down menus of the editor's menu bar.  Beside it stand the
 * number field, the name and file-name entries, the yes/no question, the
 * notice and the status message.  Each blocks until the user has answered
 * and leaves the redrawing of what lay beneath to its caller.
 */
#include "ui/menus.h"
#include "zal.h"
#include "platform/platform.h"
#include "platform/keys.h"
#include "diagnostics/diagnostics.h"
#include "display/gfx.h"

#include <algorithm>
#include <cstring>

enum { MENU_MAX_ITEMS = 30 };   /* items DisplayMenu and PullDownMenu take */

static bool IsScan(uint16_t key, uint16_t pckey)
{
    return KEY_SCAN(key) == KEY_SCAN(pckey);
}

int CentredPosition(int pos, int size, int scrmax)
{
    if (pos >= 0)
        return pos;
    pos = (scrmax - size) / 2;
    return pos < 0 ? 0 : pos;
}

static int Longer(int len, const char *text)
{
    if (text) {
        int l = (int)strlen(text);
        if (l > len)
            return l;
    }
    return len;
}


/* ---------------- menus ---------------- */

void DisplayMenuText(int16_t x0, int16_t y0, int16_t line, const char *text,
                     int16_t hilite, int16_t numbered)
{
    int y = y0 + 8 + 10 * line;

    if (numbered) {
        DrawScreenText(x0 + 26, y, "- %s", text);
        SetColor(WHITE);
        if (line < 9)
            DrawScreenText(x0 + 10, y, "%d", line + 1);
        else
            DrawScreenText(x0 + 10, y, "%c", 56 + line);
    } else if (hilite > 0) {
        DrawScreenText(x0 + 10, y, "%s", text);
        /* A mark past the end of the text would read beyond it. */
        if ((size_t)hilite <= strlen(text)) {
            SetColor(WHITE);
            DrawScreenText(x0 + 2 + 8 * hilite, y, "%c", text[hilite - 1]);
        }
    } else {
        /* Disabled items are grey but can still be chosen. */
        SetColor(DARKGRAY);
        DrawScreenText(x0 + 10, y, "%s", text);
    }
}

/* A menu on the screen: its box, its items and how they are chosen. */
struct MenuBox {
    int          x, y;          /* the box's corner */
    int          width, height;
    int          itemy;         /* the origin DisplayMenuText takes */
    int          maxlen;        /* the longest item's length */
    int          n;
    int          numbered;      /* no hot keys: items numbered 1-9, A... */
    const char  *hotkeys;
    const char **items;
    const int16_t *hilite;
};

static MenuBox LayOutMenu(int16_t x0, int16_t y0, const char *title, int n,
                          const char *hotkeys, const char *items[],
                          const int16_t *hilite)
{
    MenuBox m;
    m.n = n;
    m.numbered = hotkeys == nullptr;
    m.hotkeys = hotkeys;
    m.items = items;
    m.hilite = hilite;
    m.maxlen = 1;
    for (int i = 0; i < n; i++)
        m.maxlen = Longer(m.maxlen, items[i]);
    if (title)
        m.maxlen = Longer(m.maxlen + 2, title) - 2;
    m.width = 8 * m.maxlen + (m.numbered ? 53 : 19);
    m.height = 10 * n + (title ? 28 : 12);
    m.x = CentredPosition(x0, m.width, ScrMaxX);
    m.y = CentredPosition(y0, m.height, ScrMaxY);
    if (m.x + m.width > ScrMaxX)
        m.x = ScrMaxX - m.width;
    if (m.x < 0)
        m.x = 0;
    m.itemy = title ? m.y + 16 : m.y;
    return m;
}

static void PaintMenuItem(const MenuBox &m, int i, int colour)
{
    SetColor(colour);
    DisplayMenuText(m.x, m.itemy, i, m.items[i], m.hilite ? m.hilite[i] : 1,
                    m.numbered);
}

static void DrawMenu(const MenuBox &m, const char *title)
{
    HideMousePointerIfUsed();
    DrawScreenBox3D(m.x, m.y, m.x + m.width, m.y + m.height);
    if (title) {
        SetColor(YELLOW);
        DrawScreenText(m.x + 10, m.y + 8, "%s", title);
    }
    for (int i = 0; i < m.n; i++)
        PaintMenuItem(m, i, BLACK);
    ShowMousePointerIfUsed();
}

/*
 * The mouse's part of a pass: the right button cancels, the left one held
 * over the items points at one, and its release ends the menu.  choice
 * may leave 0..n-1 while the left button is held off the items; releasing
 * it there cancels.  Returns true when the menu ends.
 */
static bool MenuMouse(const MenuBox &m, int *choice, int *oldbuttons)
{
    int16_t buttons = 0;
    bool done = false;
    GetMouseCoords(&PointerX, &PointerY, &buttons);
    if (buttons & 2) {
        *choice = -1;
        done = true;
    } else if (buttons == 1 && PointerX >= m.x
               && PointerX <= m.x + 8 * m.maxlen + 53) {
        /* Truncation toward zero puts the few pixels above the first line
           on the first item. */
        *choice = (PointerY - m.itemy - 8) / 10;
    } else if (buttons == 0 && *oldbuttons == 1) {
        done = true;
    }
    *oldbuttons = buttons;
    return done;
}

/* A key's part: moving, choosing or cancelling (choice -1).  Returns true
   when the menu ends. */
static bool MenuKey(const MenuBox &m, uint16_t key, int *choice)
{
    int c = KEY_ASCII(key);
    int n = m.n;
    if (c == 13)
        return true;
    if (c == 27) {
        *choice = -1;
        return true;
    }
    if (IsScan(key, PCKEY_UP)) {
        *choice = *choice > 0 ? *choice - 1 : n - 1;
    } else if (IsScan(key, PCKEY_DOWN)) {
        *choice = *choice < n - 1 ? *choice + 1 : 0;
    } else if (IsScan(key, PCKEY_HOME)) {
        *choice = 0;
    } else if (IsScan(key, PCKEY_END)) {
        *choice = n - 1;
    } else if (IsScan(key, PCKEY_PGUP)) {
        *choice = *choice >= 5 ? *choice - 5 : 0;
    } else if (IsScan(key, PCKEY_PGDN)) {
        *choice = *choice < n - 5 ? *choice + 5 : n - 1;
    } else if (c >= '1' && c <= '9' && c - '1' < n) {
        /* Digits and letters come before the hot keys. */
        *choice = c - '1';
        return true;
    } else if (c >= 'A' && c <= 'Z' && c - 'A' + 9 < n) {
        *choice = c - 'A' + 9;
        return true;
    } else if (c >= 'a' && c <= 'z' && c - 'a' + 9 < n) {
        *choice = c - 'a' + 9;
        return true;
    } else {
        int upper = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
        for (int i = 0; m.hotkeys && i < n; i++)
            if ((unsigned char)m.hotkeys[i] == upper) {
                *choice = i;
                return true;
            }
        Beep();
    }
    return false;
}

int16_t DisplayMenuArray(int16_t x0, int16_t y0, const char *title,
                         int16_t numitems, const char *hotkeys,
                         const char *items[], const int16_t *hilite)
{
    MenuBox m = LayOutMenu(x0, y0, title, numitems > 0 ? numitems : 0,
                           hotkeys, items, hilite);
    DrawMenu(m, title);

    int choice = 0, shown = -1, oldbuttons = 0;
    bool done = false;
    while (!done) {
        if (UseMouse)
            done = MenuMouse(m, &choice, &oldbuttons);
        /* A key waiting is taken even in the pass in which the mouse
           ended the menu, and may still change the choice. */
        if (SysKeyWaiting() && MenuKey(m, SysKeyRead(), &choice))
            done = true;
        if (choice != shown) {
            HideMousePointerIfUsed();
            if (shown >= 0 && shown < m.n)
                PaintMenuItem(m, shown, BLACK);
            if (choice >= 0 && choice < m.n)
                PaintMenuItem(m, choice, WHITE);
            ShowMousePointerIfUsed();
            shown = choice;
        }
    }
    return (int16_t)(choice >= 0 && choice < m.n ? choice + 1 : 0);
}

int16_t DisplayMenu(int16_t x0, int16_t y0, const char *title, ...)
{
    const char *items[MENU_MAX_ITEMS];
    int n = 0;
    va_list ap;

    va_start(ap, title);
    while (n < MENU_MAX_ITEMS) {
        const char *text = va_arg(ap, const char *);
        if (!text)
            break;
        items[n++] = text;
    }
    va_end(ap);
    return DisplayMenuArray(x0, y0, title, (int16_t)n, nullptr, items,
                            nullptr);
}

int16_t PullDownMenu(int x0, int y0, ...)
{
    const char *items[MENU_MAX_ITEMS];
    int16_t results[MENU_MAX_ITEMS];
    char hotkeys[MENU_MAX_ITEMS];
    int16_t hilite[MENU_MAX_ITEMS];
    int n = 0;
    va_list ap;

    va_start(ap, y0);
    while (n < MENU_MAX_ITEMS) {
        const char *text = va_arg(ap, const char *);
        if (!text)
            break;
        int result = va_arg(ap, int);
        int key = va_arg(ap, int);
        int pos = va_arg(ap, int);
        if (result == 0 || key == 0 || pos == 0) {
            va_end(ap);
            ProgError("BUG: PullDownMenu() called with invalid arguments");
        }
        items[n] = text;
        results[n] = (int16_t)result;   /* key words, kept in 16 bits */
        hotkeys[n] = (char)key;
        hilite[n] = (int16_t)pos;
        n++;
    }
    va_end(ap);

    int choice = DisplayMenuArray((int16_t)x0, (int16_t)y0, nullptr,
                                  (int16_t)n, hotkeys, items, hilite);
    return choice ? results[choice - 1] : 0;
}


/* ---------------- number entry ---------------- */

uint16_t InputInteger(int16_t x0, int16_t y0, int16_t *valp, int16_t minv,
                      int16_t maxv)
{
    /* The sign is kept apart so that "-0" can be typed on the way to a
       negative number. */
    int neg = *valp < 0;
    int absval = neg ? -(int)*valp : *valp;
    int firstkey = 1;

    DrawScreenBoxHollow(x0, y0, x0 + 61, y0 + 13);
    for (;;) {
        int value = neg ? -absval : absval;
        int ok = value >= minv && value <= maxv;

        SetColor(BLACK);
        DrawScreenBox(x0 + 1, y0 + 1, x0 + 60, y0 + 12);
        SetColor(ok ? WHITE : LIGHTGRAY);
        DrawScreenText(x0 + 3, y0 + 3, neg ? "-%d" : "%d", absval);

        uint16_t key = SysKeyRead();
        int c = KEY_ASCII(key);
        if (firstkey && c > 32) {
            /* Typing replaces the value; editing keys keep it. */
            absval = 0;
            neg = 0;
        }
        firstkey = 0;

        if (c >= '0' && c <= '9' && absval < 3275) {
            /* Stops at 32749, which still fits 16 bits. */
            absval = 10 * absval + (c - '0');
        } else if (c == 8 && absval != 0) {
            absval /= 10;
        } else if (c == 8 && neg) {
            neg = 0;
        } else if (c == '-') {
            neg = !neg;
        } else if ((c == 13 && ok) || IsScan(key, PCKEY_UP) ||
                   IsScan(key, PCKEY_DOWN) || IsScan(key, PCKEY_LEFT) ||
                   IsScan(key, PCKEY_RIGHT) || c == 9 ||
                   IsScan(key, PCKEY_SHIFT_TAB)) {
            /* Arrows and Tab leave out of range too: the editing dialogs
               move between fields with them and check the range there. */
            *valp = (int16_t)(neg ? -absval : absval);
            return key;
        } else if (c == 27) {
            *valp = -32768;
            return key;
        } else {
            Beep();
        }
    }
}

int16_t InputIntegerValue(int16_t x0, int16_t y0, int16_t minv, int16_t maxv,
                          int16_t val)
{
    char prompt[80];

    HideMousePointerIfUsed();
    snprintf(prompt, sizeof prompt, "Enter a decimal number between %d and %d:",
             minv, maxv);
    int len = (int)strlen(prompt);
    int x = CentredPosition(x0, 25 + 8 * len, ScrMaxX);
    int y = CentredPosition(y0, 55, ScrMaxY);
    DrawScreenBox3D(x, y, x + 25 + 8 * len, y + 55);
    SetColor(WHITE);
    DrawScreenText(x + 10, y + 8, "%s", prompt);
    for (;;) {
        int c = KEY_ASCII(InputInteger(x + 10, y + 28, &val, minv, maxv));
        if (c == 13 || c == 27)
            break;
        Beep();
    }
    ShowMousePointerIfUsed();
    return val;
}


/* ---------------- text entry ---------------- */

/* Zeroes the buffer after its text, up to maxlen, as the entries expect. */
static void PadText(char *text, int maxlen)
{
    int len = (int)strlen(text);
    if (len < maxlen)
        memset(text + len, 0, maxlen + 1 - len);
}

/*
 * The editing keys the name and file-name entries share: the first key,
 * when printable, clears the text; printable keys are appended upper-cased
 * while there is room; Backspace takes the last character.  Returns 1 when
 * the key was applied, 0 when the caller should look at it.
 */
static int EditText(char *text, int maxlen, uint16_t key, int *firstkey)
{
    int c = KEY_ASCII(key);

    if (*firstkey && c > 32)
        memset(text, 0, Longer(maxlen, text));
    *firstkey = 0;

    int len = (int)strlen(text);
    if (c > 32 && len < maxlen) {
        text[len] = (char)(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        text[len + 1] = '\0';
        return 1;
    }
    if (c == 8 && len > 0) {
        text[len - 1] = '\0';
        return 1;
    }
    return 0;
}

/*
 * The first index whose name is not less than name, counted from the
 * start rather than halving: the level chooser passes its list in
 * directory order, which need not be sorted.
 */
static int FirstNotLess(char **list, int n, const char *name)
{
    int i = 0;
    while (i < n && strcmp(list[i], name) < 0)
        i++;
    return i;
}

/* Where the name entry's parts lie on the screen. */
struct NameBox {
    int x, y;                   /* the box's corner */
    int boxw, boxh;
    int maxlen;                 /* the longest name of the list */
    int px1, py1, px2, py2;     /* the preview's rectangle */
};

/* The longest name of the list, at least 1. */
static int LongestName(int16_t listsize, char **list)
{
    int maxlen = 1;
    for (int i = 0; i < listsize; i++)
        maxlen = Longer(maxlen, list[i]);
    return maxlen;
}

/* The field column's width in characters: a long prompt widens it. */
static int FieldColumns(const char *prompt, int maxlen)
{
    int plen = (int)strlen(prompt);
    return plen > maxlen + 12 ? plen - 12 : maxlen;
}

int16_t NameListColumns(const char *prompt, int16_t listsize, char **list)
{
    return (int16_t)FieldColumns(prompt, LongestName(listsize, list));
}

static NameBox LayOutNameBox(int16_t x0, int16_t y0, const char *prompt,
                             int maxlen, int16_t width, int16_t height)
{
    NameBox b;
    b.maxlen = maxlen;
    int w = FieldColumns(prompt, maxlen);
    b.boxw = 8 * w + 110 + (width > 0 ? width + 10 : 0);
    b.boxh = height > 65 ? height + 20 : 85;
    b.x = CentredPosition(x0, b.boxw, ScrMaxX);
    b.y = CentredPosition(y0, b.boxh, ScrMaxY);
    int px1 = b.x + 8 * w + 113, py1 = b.y + 11;
    b.px1 = std::min(px1, (int)ScrMaxX);
    b.py1 = std::min(py1, (int)ScrMaxY);
    b.px2 = std::min(px1 + width - 1, (int)ScrMaxX);
    b.py2 = std::min(py1 + height - 1, (int)ScrMaxY);
    return b;
}

static void DrawNameBox(const NameBox &b, const char *prompt, int16_t width)
{
    DrawScreenBox3D(b.x, b.y, b.x + b.boxw, b.y + b.boxh);
    DrawScreenBoxHollow(b.x + 10, b.y + 28, b.x + 101, b.y + 41);
    SetColor(WHITE);
    DrawScreenText(b.x + 10, b.y + 8, "%s", prompt);
    if (width > 0) {
        /* The preview area's sunken frame. */
        SetColor(WHITE);
        DrawScreenBox(b.px1, b.py1, b.px2 + 1, b.py2 + 1);
        SetColor(DARKGRAY);
        DrawScreenBox(b.px1 - 1, b.py1 - 1, b.px2, b.py2);
    }
}

/* The list from name i on, the name typed (white when it is in the list)
   and the preview of it. */
static void DrawNameChoice(const NameBox &b, char **list, int n, int i,
                           int16_t listdisp, const char *name, int exact,
                           PreviewPainter hookfunc)
{
    SetColor(LIGHTGRAY);
    DrawScreenBox(b.x + 110, b.y + 30, b.x + 110 + 8 * b.maxlen,
                  b.y + 30 + 10 * listdisp);
    SetColor(BLACK);
    for (int k = 0; k < listdisp && i + k < n; k++)
        DrawScreenText(b.x + 110, b.y + 30 + 10 * k, "%s", list[i + k]);

    SetColor(BLACK);
    DrawScreenBox(b.x + 11, b.y + 29, b.x + 100, b.y + 40);
    SetColor(exact ? WHITE : LIGHTGRAY);
    DrawScreenText(b.x + 13, b.y + 31, "%s", name);

    if (hookfunc) {
        SetColor(BLACK);
        DrawScreenBox(b.px1, b.py1, b.px2, b.py2);
        hookfunc(b.px1, b.py1, b.px2, b.py2, name);
    }
}

/* The list name a moving key takes from name i on, or -1 for another key
   or one that cannot move. */
static int NameListMove(uint16_t key, int i, int n, int16_t listdisp)
{
    if (IsScan(key, PCKEY_DOWN) && i < n - 1)
        return i + 1;
    if (IsScan(key, PCKEY_UP) && i > 0)
        return i - 1;
    if (IsScan(key, PCKEY_PGDN) && i < n - listdisp)
        return i + listdisp;
    if (IsScan(key, PCKEY_PGUP) && i > 0)
        return i > listdisp ? i - listdisp : 0;
    if (IsScan(key, PCKEY_END) && n > 0)
        return n - 1;
    if (IsScan(key, PCKEY_HOME) && n > 0)
        return 0;
    if (KEY_ASCII(key) == 9 && n > 0)
        return i;
    return -1;
}

void InputNameFromListWithFunc(int16_t x0, int16_t y0, const char *prompt,
                               int16_t listsize, char **list,
                               int16_t listdisp, char *name, int16_t width,
                               int16_t height, PreviewPainter hookfunc)
{
    int n = listsize > 0 ? listsize : 0;
    int maxlen = LongestName(listsize, list);
    PadText(name, maxlen);

    NameBox box = LayOutNameBox(x0, y0, prompt, maxlen, width, height);
    DrawNameBox(box, prompt, width);
    int firstkey = 1;
    for (;;) {
        /* The list always starts at the best match. */
        int i = FirstNotLess(list, n, name);
        int exact = i < n && strcmp(name, list[i]) == 0;
        if (i == n && n > 0)
            i = n - 1;
        DrawNameChoice(box, list, n, i, listdisp, name, exact, hookfunc);

        uint16_t key = SysKeyRead();
        int c = KEY_ASCII(key);
        if (EditText(name, maxlen, key, &firstkey))
            continue;
        int take = NameListMove(key, i, n, listdisp);
        if (take >= 0) {
            strncpy(name, list[take], maxlen);
            name[maxlen] = '\0';
        } else if (c == 13 && exact) {
            return;
        } else if (c == 27) {
            name[0] = '\0';
            return;
        } else {
            Beep();
        }
    }
}

void InputNameFromList(int16_t x0, int16_t y0, const char *prompt,
                       int16_t listsize, char **list, char *name)
{
    HideMousePointerIfUsed();
    InputNameFromListWithFunc(x0, y0, prompt, listsize, list, 5, name, 0, 0,
                              nullptr);
    ShowMousePointerIfUsed();
}

/*
 * A short DOS-style path: an optional drive, then components of at most 8
 * characters before a dot and 3 after it.  '/' separates components as
 * '\' does, so that the names of this system's folders pass too.
 */
static int IsValidFileName(const char *name)
{
    if (name[0] && name[1] == ':')
        name += 2;
    int allowance = 8;
    for (; *name; name++) {
        if (*name == '.')
            allowance = 3;
        else if (*name == '\\' || *name == '/')
            allowance = 8;
        else if (--allowance < 0)
            return 0;
    }
    return 1;
}

void InputFileName(int16_t x0, int16_t y0, const char *prompt,
                   int16_t maxlen, char *filename)
{
    HideMousePointerIfUsed();
    PadText(filename, maxlen);
    int f = maxlen < 20 ? maxlen : 20;
    int w = Longer(f, prompt);
    int x = CentredPosition(x0, 26 + 8 * w, ScrMaxX);
    int y = CentredPosition(y0, 50, ScrMaxY);
    DrawScreenBox3D(x, y, x + 26 + 8 * w, y + 50);
    DrawScreenBoxHollow(x + 10, y + 28, x + 15 + 8 * f, y + 41);
    SetColor(WHITE);
    DrawScreenText(x + 10, y + 8, "%s", prompt);

    int firstkey = 1;
    for (;;) {
        int valid = IsValidFileName(filename);
        SetColor(BLACK);
        DrawScreenBox(x + 11, y + 29, x + 14 + 8 * f, y + 40);
        SetColor(valid ? WHITE : LIGHTGRAY);
        int len = (int)strlen(filename);
        if (len > f) {
            /* The two marks overlap into one bold mark before the tail. */
            int tail = f > 1 ? f - 1 : 0;
            DrawScreenText(x + 11, y + 31, "<");
            DrawScreenText(x + 13, y + 31, "<%s", filename + len - tail);
        } else {
            DrawScreenText(x + 13, y + 31, "%s", filename);
        }

        uint16_t key = SysKeyRead();
        int c = KEY_ASCII(key);
        if (EditText(filename, maxlen, key, &firstkey))
            continue;
        if (c == 13 && valid)
            break;
        if (c == 27) {
            filename[0] = '\0';
            break;
        }
        Beep();
    }
    ShowMousePointerIfUsed();
}


/* ---------------- questions and messages ---------------- */

/* The panel shared by Confirm and Notify, with its yellow last line. */
static void DrawQuestion(int16_t x0, int16_t y0, const char *prompt1,
                         const char *prompt2, int minlen, const char *last)
{
    int len = Longer(Longer(minlen, prompt1), prompt2);
    int h = prompt2 ? 53 : 43;
    int x = CentredPosition(x0, 22 + 8 * len, ScrMaxX);
    int y = CentredPosition(y0, h, ScrMaxY);

    HideMousePointerIfUsed();
    DrawScreenBox3D(x, y, x + 22 + 8 * len, y + h);
    SetColor(WHITE);
    DrawScreenText(x + 10, y + 8, "%s", prompt1);
    if (prompt2)
        DrawScreenText(x + 10, y + 18, "%s", prompt2);
    SetColor(YELLOW);
    DrawScreenText(x + 10, y + (prompt2 ? 38 : 28), "%s", last);
}

int16_t Confirm(int16_t x0, int16_t y0, const char *prompt1,
                const char *prompt2)
{
    DrawQuestion(x0, y0, prompt1, prompt2, 46,
                 "Press Y to confirm, or any other key to cancel");
    int c = KEY_ASCII(SysKeyRead());
    ShowMousePointerIfUsed();
    return c == 'Y' || c == 'y';
}

void Notify(int16_t x0, int16_t y0, const char *prompt1, const char *prompt2)
{
    DrawQuestion(x0, y0, prompt1, prompt2, 30, "Press any key to continue...");
    SysKeyRead();
    ShowMousePointerIfUsed();
}

void ShowBriefNotice(const char *text)
{
    /* Cut to the screen's width, box included. */
    int len = (int)strlen(text), room = (ScrMaxX - 10) / 8;
    if (len > room)
        len = room;
    HideMousePointerIfUsed();
    DrawScreenBox3D(0, (int16_t)(ScrMaxY - 11), (int16_t)(8 * len + 10),
                    ScrMaxY);
    SetColor(BLUE);
    DrawScreenText(5, (int16_t)(ScrMaxY - 8), "%.*s", len, text);
    ShowMousePointerIfUsed();
}

static char PostedNotice[120];          /* "" when none is kept */

void PostBriefNotice(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(PostedNotice, sizeof PostedNotice, fmt, ap);
    va_end(ap);
}

void ShowPostedNotice(void)
{
    if (PostedNotice[0] == '\0')
        return;
    ShowBriefNotice(PostedNotice);
    PostedNotice[0] = '\0';
}

void DisplayMessage(int16_t x0, int16_t y0, const char *fmt, ...)
{
    char text[120];
    va_list ap;

    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);

    int len = (int)strlen(text);
    int x = CentredPosition(x0, 40 + 8 * len, ScrMaxX);
    int y = CentredPosition(y0, 40, ScrMaxY);
    HideMousePointerIfUsed();
    ClearScreen();
    DrawScreenBox3D(x, y, x + 40 + 8 * len, y + 40);
    SetColor(BLACK);
    DrawScreenText(x + 20, y + 17, "%s", text);
    ShowMousePointerIfUsed();
}
