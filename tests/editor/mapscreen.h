/*
 * mapscreen.h -- reading the editor's screen back in the map display and
 * info panel tests: the pixel that shows a map point, and whether a text
 * stands at a place in a colour, glyph pixel by glyph pixel.
 */
#ifndef ZAL_EDITOR_MAPSCREEN_H
#define ZAL_EDITOR_MAPSCREEN_H

#include "objects/fixture.h"
#include "objects/screen.h"
#include "display/gfx.h"
#include "editor/editor.h"
#include "level/levels.h"
#include "memory/memory_testing.h"
#include "platform/keys.h"
#include "platform/platform_testing.h"
#include "vocabulary/vocabulary.h"
#include "wad/wads.h"

#include <cstdlib>
#include <iterator>
#include <string>

[[maybe_unused]] static const int MapScreenHeadless =
    setenv("ZAL_DISPLAY", "headless", 0);

inline int ScreenPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= SysScreenWidth() || y >= SysScreenHeight())
        return -1;
    return SysScreenPixels()[(size_t)y * SysScreenWidth() + x];
}

inline long CountColour(int colour)
{
    long n = 0;
    for (int y = 0; y < SysScreenHeight(); y++)
        for (int x = 0; x < SysScreenWidth(); x++)
            n += ScreenPixel(x, y) == colour;
    return n;
}

/* The colour of the pixel that shows map point (x, y). */
inline int MapPixel(int x, int y)
{
    return ScreenPixel(ScreenX((int16_t)x), ScreenY((int16_t)y));
}

/*
 * Empty when the text stands at (x, y) in the colour: every set pixel of
 * its glyphs has that colour and no unset one has.  Else what differs.
 */
inline std::string TextShown(int x, int y, int colour, const std::string &text)
{
    for (size_t i = 0; i < text.size(); i++) {
        const uint8_t *glyph = SysFontGlyph((uint8_t)text[i]);
        for (int r = 0; r < 8; r++)
            for (int c = 0; c < 8; c++) {
                bool set = glyph[r] & (0x80 >> c);
                int px = x + 8 * (int)i + c, py = y + r;
                int got = ScreenPixel(px, py);
                if (set != (got == colour))
                    return "\"" + text + "\" at (" + std::to_string(x) + ", " +
                           std::to_string(y) + ") in colour " +
                           std::to_string(colour) + ": character " +
                           std::to_string(i) + " pixel (" + std::to_string(px) +
                           ", " + std::to_string(py) + ") is " +
                           std::to_string(got);
            }
    }
    return "";
}

/* A test on a hand-built level with the 640x480 screen open. */
class MapScreenTest : public ObjectsTest
{
  protected:
    int16_t saved_info = 0, saved_swap = 0, saved_colour2 = 0;
    void SetUp() override
    {
        ObjectsTest::SetUp();
        OpenTestScreen();
        saved_info = InfoShown;
        saved_swap = SwapButtons;
        saved_colour2 = Colour2;
        InfoShown = 1;
        Level = nullptr;
        OrigX = 0;
        OrigY = 0;
        SetScale(1);
        PointerX = ScrCenterX;
        PointerY = ScrCenterY;
    }
    void TearDown() override
    {
        InfoShown = saved_info;
        SwapButtons = saved_swap;
        Colour2 = saved_colour2;
        SetHeapBudget(-1);
        SysEventsFromText(nullptr);
        Level = nullptr;
        ObjectsTest::TearDown();
    }
};

#endif
