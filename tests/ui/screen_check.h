/*
 * screen_check.h -- reading the headless framebuffer in the dialog tests.
 *
 * The tests open the 640x480 16-colour screen, where a pixel's index is
 * the standard colour number, feed scripted keys and mouse events, run a
 * dialog and then look at the pixels where the layout puts corners and
 * text.  Text is recognised by comparing the pixels of one colour with the
 * glyphs the display's own font draws, learnt once at start.
 */
#ifndef ZAL_SCREEN_CHECK_H
#define ZAL_SCREEN_CHECK_H

#include "zal.h"
#include "platform/platform.h"
#include "display/gfx.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace screencheck {

/* One 8x8 glyph per character: bit x of row y set where the font draws. */
inline uint8_t Glyphs[256][8];

inline int Px(int x, int y)
{
    if (x < 0 || y < 0 || x >= SysScreenWidth() || y >= SysScreenHeight())
        return -1;
    return SysScreenPixels()[y * SysScreenWidth() + x];
}

/* Pixels of a colour in the rectangle, corners included. */
inline int Count(int x1, int y1, int x2, int y2, int colour)
{
    int n = 0;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            n += Px(x, y) == colour;
    return n;
}

/* Opens the 16-colour screen once, learns the font, and clears it. */
inline void OpenScreen(void)
{
    if (!SysScreenIsOpen()) {
        VideoMode = 0;          /* the standard 640x480 16-colour mode */
        InitGfx();
        for (int c = 33; c < 127; c++) {
            ClearScreen();
            SetColor(WHITE);
            DrawScreenText(0, 0, "%c", c);
            for (int y = 0; y < 8; y++) {
                uint8_t row = 0;
                for (int x = 0; x < 8; x++)
                    if (Px(x, y) == WHITE)
                        row |= (uint8_t)(1 << x);
                Glyphs[c][y] = row;
            }
        }
        uint8_t any = 0;
        for (int y = 0; y < 8; y++)
            any |= Glyphs['A'][y];
        if (!any)
            ADD_FAILURE() << "the font draws nothing for 'A'";
    }
    ClearScreen();
    UseMouse = 0;
}

/*
 * True when exactly the font's pixels of text, drawn with its top-left at
 * (x, y), have the colour fg in that cell row.  On failure says where.
 */
inline ::testing::AssertionResult ShowsText(int x, int y, const char *text,
                                            int fg)
{
    for (int i = 0; text[i]; i++) {
        unsigned char c = (unsigned char)text[i];
        for (int gy = 0; gy < 8; gy++)
            for (int gx = 0; gx < 8; gx++) {
                bool want = (Glyphs[c][gy] >> gx) & 1;
                bool have = Px(x + 8 * i + gx, y + gy) == fg;
                if (want != have)
                    return ::testing::AssertionFailure()
                           << "\"" << text << "\" in colour " << fg << " at ("
                           << x << ", " << y << "): character " << i
                           << " differs at (" << x + 8 * i + gx << ", "
                           << y + gy << "), pixel " << Px(x + 8 * i + gx, y + gy);
            }
    }
    return ::testing::AssertionSuccess();
}

/* Checks a raised panel's outer corners: white top-left, dark grey
   bottom-right. */
inline ::testing::AssertionResult IsRaised(int x1, int y1, int x2, int y2)
{
    if (Px(x1, y1) == WHITE && Px(x2, y2) == DARKGRAY &&
        Px(x1, y2 - 1) == WHITE && Px(x2, y1 + 1) == DARKGRAY &&
        Px(x1 - 1, y1) != WHITE && Px(x2 + 1, y2) != DARKGRAY)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "no raised panel (" << x1 << ", " << y1 << ")-(" << x2 << ", "
           << y2 << "): corners " << Px(x1, y1) << " " << Px(x2, y2);
}

/* A sunken field: dark grey top-left, white bottom-right. */
inline ::testing::AssertionResult IsSunken(int x1, int y1, int x2, int y2)
{
    if (Px(x1, y1) == DARKGRAY && Px(x2, y2) == WHITE &&
        Px(x1 + 2, y1 + 2) == BLACK)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "no sunken field (" << x1 << ", " << y1 << ")-(" << x2 << ", "
           << y2 << "): corners " << Px(x1, y1) << " " << Px(x2, y2);
}

/* Replaces the pending scripted events; the tones heard start afresh. */
inline void Script(const std::string &events)
{
    SysEventsFromText(events.c_str());
    ForgetTones();
}

} // namespace screencheck

#endif
