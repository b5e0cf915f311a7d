/*
 * editobj.cpp -- the editor's dialogs about objects.
 *
 * Everything here asks the user about the level's objects on the graphics
 * screen and hands back what was confirmed: the number entry dialogs with
 * which the editor asks for an object number, a cross-reference or a pair
 * of numbers.  Each dialog is modal and leaves redrawing to its caller.
 */
#include "editobj/editobj.h"
#include "zal.h"
#include "platform/keys.h"
#include "diagnostics/diagnostics.h"
#include "display/gfx.h"
#include "ui/menus.h"
#include "objects/objects.h"
#include "vocabulary/vocabulary.h"

#include <cstring>

/* ---------------- number entry dialogs ---------------- */

/*
 * Runs the number field at (x, y) until it ends with Enter (the value in
 * range) or Esc (the value -32768); the arrows and Tab, which end the field
 * too, only beep here.
 */
static int16_t AskNumber(int x, int y, int16_t val, int16_t minv,
                         int16_t maxv)
{
    for (;;) {
        int c = KEY_ASCII(InputInteger(x, y, &val, minv, maxv));
        if (c == 13 || c == 27)
            return val;
        Beep();
    }
}

int16_t InputObjectNumber(int16_t x0, int16_t y0, int16_t kind, int16_t curobj)
{
    char prompt[80];
    int16_t maxnum = GetMaxObjectNum(kind);

    snprintf(prompt, sizeof prompt, "Enter a %s number between 0 and %d:",
             GetObjectTypeName(kind), maxnum);
    int len = (int)strlen(prompt);
    int x = CentredPosition(x0, 25 + 8 * len, ScrMaxX);
    int y = CentredPosition(y0, 55, ScrMaxY);

    HideMousePointerIfUsed();
    DrawScreenBox3D(x, y, x + 8 * len + 25, y + 55);
    SetColor(WHITE);
    DrawScreenText(x + 10, y + 8, "%s", prompt);
    int16_t val = AskNumber(x + 10, y + 28, curobj, 0, maxnum);
    ShowMousePointerIfUsed();
    return val;
}

int16_t InputObjectXRef(int16_t x0, int16_t y0, int16_t kind,
                        int16_t allownone, int16_t curobj)
{
    char prompt[80];
    int16_t maxnum = GetMaxObjectNum(kind);

    snprintf(prompt, sizeof prompt, "Enter a %s number between 0 and %d%c",
             GetObjectTypeName(kind), maxnum, allownone ? ',' : ':');
    int len = (int)strlen(prompt);
    if (len < 40)
        len = 40;               /* room for the warning */
    int h = allownone ? 85 : 75;
    int x = CentredPosition(x0, 25 + 8 * len, ScrMaxX);
    int y = CentredPosition(y0, h, ScrMaxY);
    int below = allownone ? 10 : 0;     /* the extra line moves the rest */

    HideMousePointerIfUsed();
    DrawScreenBox3D(x, y, x + 8 * len + 25, y + h);
    SetColor(WHITE);
    DrawScreenText(x + 10, y + 8, "%s", prompt);
    if (allownone)
        DrawScreenText(x + 10, y + 18, "or -1 for none:");
    SetColor(RED);
    DrawScreenText(x + 10, y + 50 + below,
                   "Warning: modifying the cross-references");
    DrawScreenText(x + 10, y + 60 + below,
                   "between some objects may crash the game.");
    int16_t val = AskNumber(x + 10, y + 28 + below, curobj,
                            allownone ? -1 : 0, maxnum);
    ShowMousePointerIfUsed();
    return val;
}

/* Paints one field of the two-number dialogs, grey when out of range. */
static void DrawNumberField(int x, int y, int16_t val, int16_t maxv)
{
    DrawScreenBox3D(x, y, x + 61, y + 13);
    SetColor(val >= 0 && val <= maxv ? BLACK : DARKGRAY);
    DrawScreenText(x + 4, y + 3, "%d", val);
}

/*
 * The two fields at height fy of a box at (x, y): Tab, Shift+Tab and the
 * side arrows swap fields, Enter moves to the second field and, there,
 * confirms both values when they are in range.  Returns 1 after Enter,
 * 0 after Esc.
 */
static int RunTwoFields(int x, int y, int fy, int16_t v1max, int16_t v2max,
                        int16_t *v1, int16_t *v2)
{
    int second = 0;
    for (;;) {
        DrawNumberField(x + 10, y + fy, *v1, v1max);
        DrawNumberField(x + 180, y + fy, *v2, v2max);

        uint16_t key = second
            ? InputInteger(x + 180, y + fy, v2, 0, v2max)
            : InputInteger(x + 10, y + fy, v1, 0, v1max);
        /* Judged on the values as the field left them: a second value
           corrected just now confirms with this Enter. */
        int valid = *v1 >= 0 && *v1 <= v1max && *v2 >= 0 && *v2 <= v2max;
        int c = KEY_ASCII(key);
        if (KEY_SCAN(key) == KEY_SCAN(PCKEY_LEFT) ||
            KEY_SCAN(key) == KEY_SCAN(PCKEY_RIGHT) || c == 9 ||
            KEY_SCAN(key) == KEY_SCAN(PCKEY_SHIFT_TAB)) {
            second = !second;
        } else if (c == 27) {
            return 0;
        } else if (c == 13 && !second) {
            second = 1;
        } else if (c == 13 && valid) {
            return 1;
        } else {
            Beep();
        }
    }
}

int Input2VertexNumbers(int16_t x0, int16_t y0, const char *prompt1,
                        int16_t *v1, int16_t *v2)
{
    char prompt2[80];
    int16_t maxv = (int16_t)(NumVertexes - 1);

    snprintf(prompt2, sizeof prompt2, "Enter two numbers between 0 and %d:",
             maxv);
    int len = (int)strlen(prompt1);
    if ((int)strlen(prompt2) > len)
        len = (int)strlen(prompt2);
    int x = CentredPosition(x0, 25 + 8 * len, ScrMaxX);
    int y = CentredPosition(y0, 75, ScrMaxY);

    HideMousePointerIfUsed();
    DrawScreenBox3D(x, y, x + 8 * len + 25, y + 75);
    SetColor(BLACK);
    DrawScreenText(x + 10, y + 36, "From this Vertex");
    DrawScreenText(x + 180, y + 36, "To this Vertex");
    SetColor(WHITE);
    DrawScreenText(x + 10, y + 8, "%s", prompt1);
    DrawScreenText(x + 10, y + 18, "%s", prompt2);
    int ok = RunTwoFields(x, y, 48, maxv, maxv, v1, v2);
    ShowMousePointerIfUsed();
    return ok;
}

int Input2Numbers(int16_t x0, int16_t y0, const char *name1,
                  const char *name2, int16_t v1max, int16_t v2max,
                  int16_t *v1, int16_t *v2)
{
    char title[80];

    snprintf(title, sizeof title, "Give the %s and %s for the object:", name1,
             name2);
    int len = (int)strlen(title);
    int x = CentredPosition(x0, 25 + 8 * len, ScrMaxX);
    int y = CentredPosition(y0, 75, ScrMaxY);

    HideMousePointerIfUsed();
    DrawScreenBox3D(x, y, x + 8 * len + 25, y + 75);
    SetColor(BLACK);
    DrawScreenText(x + 10, y + 26, "%s", name1);
    DrawScreenText(x + 180, y + 26, "%s", name2);
    DrawScreenText(x + 10, y + 58, "(0-%d)", v1max);
    DrawScreenText(x + 180, y + 58, "(0-%d)", v2max);
    SetColor(WHITE);
    DrawScreenText(x + 10, y + 8, "%s", title);
    int ok = RunTwoFields(x, y, 38, v1max, v2max, v1, v2);
    ShowMousePointerIfUsed();
    return ok;
}
