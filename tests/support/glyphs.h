/*
 * glyphs.h -- where the font lights a glyph: tests that look for drawn
 * text take its colour from the first glyph's first lit pixel.
 */
#ifndef ZAL_GLYPHS_H
#define ZAL_GLYPHS_H

#include "platform/platform_testing.h"

/* The row and column of the first lit pixel of c's glyph, row by row;
   (8, 0) for a glyph with none. */
inline void FirstLitPixel(unsigned char c, int *row, int *col)
{
    const uint8_t *g = SysFontGlyph(c);
    for (*row = 0; *row < 8; ++*row)
        for (*col = 0; *col < 8; ++*col)
            if (g[*row] & (0x80 >> *col))
                return;
    *col = 0;
}

#endif /* ZAL_GLYPHS_H */
