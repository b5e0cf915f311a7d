/*
 * loop_helpers.h -- what the editor loop's tests share: Freedoom's IWAD
 * opened in this process with the 640x480 16-colour headless screen, an
 * editing session run from an input script, the view the editor starts
 * with (to aim the mouse at objects), and screenshots read back.
 */
#ifndef ZAL_LOOP_HELPERS_H
#define ZAL_LOOP_HELPERS_H

#include "zal.h"
#include "display/gfx.h"
#include "editor/editor.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "objects/objects.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "vocabulary/vocabulary.h"
#include "wad/wads.h"
#include "support/pngfile.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

[[maybe_unused]] static const int LoopForceHeadless =
    setenv("ZAL_DISPLAY", "headless", 0);

/* The view the editor starts with: the map's centre at the screen's. */
struct StartView {
    int16_t ox, oy, scale;
};

inline StartView ViewOfLevel(int16_t scale)
{
    StartView v;
    v.ox = (int16_t)(((int)MapMinX + MapMaxX) / 2);
    v.oy = (int16_t)(((int)MapMinY + MapMaxY) / 2);
    v.scale = scale < 1 ? 1 : scale > 20 ? 20 : scale;
    return v;
}

inline int ScrX(const StartView &v, int x) { return (x - v.ox) / v.scale + 319; }
inline int ScrY(const StartView &v, int y) { return (v.oy - y) / v.scale + 239; }
inline int16_t MapXAt(const StartView &v, int px)
{
    return (int16_t)(v.ox + (int16_t)((px - 319) * v.scale));
}
inline int16_t MapYAt(const StartView &v, int py)
{
    return (int16_t)(v.oy + (int16_t)((239 - py) * v.scale));
}

/* The object the editor picks with the pointer at (px, py). */
inline int16_t PickedAt(const StartView &v, int16_t kind, int px, int py)
{
    return GetCurObject(kind, MapXAt(v, px - 4), MapYAt(v, py + 4),
                        MapXAt(v, px + 4), MapYAt(v, py - 4));
}

/* A point well inside the screen, away from the bars and the edges. */
inline bool Inside(int px, int py)
{
    return px >= 40 && px <= 600 && py >= 40 && py <= 430;
}

/* Things or Vertices the pointer picks at their own place, in number
   order, at most count of them. */
inline std::vector<int16_t> PickableAtOwnPlace(const StartView &v, int16_t kind,
                                               size_t count)
{
    std::vector<int16_t> found;
    int16_t n = kind == KIND_THING ? NumThings : NumVertexes;
    for (int16_t i = 0; i < n && found.size() < count; i++) {
        /* Picking declares its own arrays, which may swap these out. */
        ObjectsNeeded(kind, 0);
        int16_t x = kind == KIND_THING ? Things[i].x : Vertexes[i].x;
        int16_t y = kind == KIND_THING ? Things[i].y : Vertexes[i].y;
        int px = ScrX(v, x), py = ScrY(v, y);
        if (Inside(px, py) && PickedAt(v, kind, px, py) == i)
            found.push_back(i);
    }
    return found;
}

inline std::string MouseLine(int x, int y, int buttons)
{
    return "mouse " + std::to_string(x) + " " + std::to_string(y) + " "
           + std::to_string(buttons) + "\n";
}

/*
 * The pointer moved to (x, y) and left there for a pass: the loop picks
 * the object under the pointer only in a pass that finds no key waiting
 * after the last one (its info panel is put off while keys wait).
 */
inline std::string PointAt(int x, int y)
{
    return MouseLine(x, y, 0) + MouseLine(x, y, 0);
}

/* The fixture: Freedoom's IWAD open, the screen open, settings at their
   defaults (sounds off). */
class EditorSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        Quieter = 1;
        Quiet = 1;
        Expert = 0;
        SwapButtons = 0;
        AdditiveSelBox = 0;
        InfoShown = 1;
        FakeCursor = 0;
        InitialScale = 4;
        MoveSpeed = 20;
        VideoMode = 0;
        MainWad = FreedoomWad();
        OpenMainWad(FreedoomWad());
        InitGfx();
        dir = MakeTempDir("loop");
    }

    void TearDown() override
    {
        SysEventsFromText(nullptr);
        TermGfx();
        ForgetLevelData();
        Level = nullptr;
        CloseWadFiles();
    }

    /* Runs the editor loop on the loaded level until the script leaves it. */
    void Run(const std::string &script, int16_t episode = 1, int16_t mission = 1)
    {
        SysEventsFromText(script.c_str());
        CheckMouseDriver();
        EditorLoop(episode, mission);
    }

    std::string Shot(const char *name) { return dir + "/" + name; }

    std::string dir;
};

/* A screenshot read back (in the 16-colour mode, indices are colours). */
using Shot16 = PngImage;

inline bool ReadShot(const std::string &path, Shot16 *img)
{
    return ReadIndexedPng(path, img);
}

/* 1 when every set pixel of the text's glyphs at (x, y) has the colour. */
inline bool TextAt(const Shot16 &img, int x, int y, const std::string &text,
                   int colour)
{
    for (size_t i = 0; i < text.size(); i++) {
        const uint8_t *g = SysFontGlyph((unsigned char)text[i]);
        for (int row = 0; row < 8; row++)
            for (int col = 0; col < 8; col++)
                if ((g[row] & (0x80 >> col))
                    && img.At(x + 8 * (int)i + col, y + row) != colour)
                    return false;
    }
    return true;
}

/* Somewhere in the screenshot, the text in the colour. */
inline bool ShowsTextAnywhere(const Shot16 &img, const std::string &text,
                              int colour)
{
    for (int y = 0; y + 8 <= img.height; y++)
        for (int x = 0; x + 8 * (int)text.size() <= img.width; x++)
            if (TextAt(img, x, y, text, colour))
                return true;
    return false;
}

#endif
