/*
 * decode.h -- what the picture tests share: the test's own reading of a
 * WAD's lumps and decoding of flats, pictures and composed wall textures
 * straight from the lump formats, the screen opened in 256 colours with
 * Freedoom (and a patch WAD) in the master directory, and pixel reading.
 */
#ifndef ZAL_TEXTURES_DECODE_H
#define ZAL_TEXTURES_DECODE_H

#include "zal.h"
#include "display/gfx.h"
#include "platform/platform.h"
#include "support/testutil.h"
#include "textures/textures.h"
#include "wad/wads.h"
#include "ui/screen_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <list>
#include <string>
#include <vector>

namespace decode {

/* The standard colours' palette entries while the 256-colour screen shows. */
enum { PAL_BLACK = 0, PAL_WHITE = 4, PAL_LIGHTGRAY = 88, PAL_DARKGRAY = 96 };

inline int U8(const std::string &b, size_t at)
{
    return (unsigned char)b.at(at);
}

inline int S16(const std::string &b, size_t at)
{
    return (int16_t)(U8(b, at) | U8(b, at + 1) << 8);
}

inline int32_t S32(const std::string &b, size_t at)
{
    return (int32_t)((uint32_t)U8(b, at) | (uint32_t)U8(b, at + 1) << 8
                     | (uint32_t)U8(b, at + 2) << 16
                     | (uint32_t)U8(b, at + 3) << 24);
}

/* One WAD read whole by the test. */
struct WadBytes {
    std::string bytes;
    std::vector<WadDirEntry> dir;

    explicit WadBytes(const std::string &path)
        : bytes(ReadFileBytes(path)), dir(ReadWadDirectory(bytes)) {}

    /* The data of the first entry of that name; empty when there is none. */
    std::string Lump(const std::string &name) const
    {
        for (const WadDirEntry &e : dir)
            if (e.name == name)
                return WadEntryData(bytes, e);
        return "";
    }
    bool Has(const std::string &name) const
    {
        for (const WadDirEntry &e : dir)
            if (e.name == name)
                return true;
        return false;
    }
};

inline const WadBytes &Freedoom(void)
{
    static const WadBytes wad(FreedoomWad());
    return wad;
}

/* Palette indices, -1 where nothing is drawn. */
struct Canvas {
    int w, h;
    std::vector<int> px;
    Canvas(int width, int height) : w(width), h(height), px((size_t)width * height, -1) {}
    int At(int x, int y) const
    {
        return (x >= 0 && y >= 0 && x < w && y < h) ? px[(size_t)y * w + x] : -1;
    }
    void Set(int x, int y, int c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[(size_t)y * w + x] = c;
    }
    int Drawn(void) const
    {
        return (int)std::count_if(px.begin(), px.end(), [](int c) { return c >= 0; });
    }
};

/* Paints a picture lump (column format) with its column 0, row 0 at (ox, oy). */
inline void PaintPicture(Canvas &c, const std::string &pic, int ox, int oy)
{
    int width = S16(pic, 0);
    for (int col = 0; col < width; col++) {
        size_t p = (size_t)S32(pic, 8 + 4 * col);
        while (U8(pic, p) != 255) {
            int top = U8(pic, p), n = U8(pic, p + 1);
            for (int j = 0; j < n; j++)
                c.Set(ox + col, oy + top + j, U8(pic, p + 3 + j));
            p += (size_t)n + 4;
        }
    }
}

inline Canvas Picture(const std::string &pic)
{
    Canvas c(S16(pic, 0), S16(pic, 2));
    PaintPicture(c, pic, 0, 0);
    return c;
}

/* One wall texture's definition. */
struct Placement {
    int x, y;
    std::string patch;
};
struct TextureDef {
    std::string name;
    int w = 0, h = 0;
    std::vector<Placement> patches;
};

inline std::vector<TextureDef> Textures(const WadBytes &wad, const std::string &which)
{
    std::vector<TextureDef> out;
    std::string t = wad.Lump(which), pn = wad.Lump("PNAMES");
    if (t.empty())
        return out;
    for (int i = 0; i < S32(t, 0); i++) {
        size_t o = (size_t)S32(t, 4 + 4 * i);
        TextureDef d;
        d.name = std::string(t.c_str() + o, strnlen(t.c_str() + o, 8));
        d.w = S16(t, o + 12);
        d.h = S16(t, o + 14);
        for (int p = 0; p < S16(t, o + 20); p++) {
            size_t a = o + 22 + 10 * p;
            size_t n = 4 + 8 * (size_t)(uint16_t)S16(t, a + 4);
            std::string name = pn.substr(n, strnlen(pn.data() + n, 8));
            for (char &ch : name)
                ch = (char)toupper((unsigned char)ch);
            d.patches.push_back({S16(t, a), S16(t, a + 2), name});
        }
        out.push_back(d);
    }
    return out;
}

inline TextureDef FindTexture(const WadBytes &wad, const std::string &name)
{
    for (const char *which : {"TEXTURE1", "TEXTURE2"})
        for (const TextureDef &d : Textures(wad, which))
            if (d.name == name)
                return d;
    return TextureDef{};
}

/* The texture composed as the game composes it: w x h, patches in order. */
inline Canvas Compose(const WadBytes &wad, const TextureDef &d, int npatches = -1)
{
    Canvas c(d.w, d.h);
    int n = npatches < 0 ? (int)d.patches.size() : npatches;
    for (int i = 0; i < n; i++)
        PaintPicture(c, wad.Lump(d.patches[i].patch), d.patches[i].x, d.patches[i].y);
    return c;
}

/* ---- the screen ---- */

/* Where pixels are read: the screen, or a screenshot. */
using PixelFn = std::function<int(int, int)>;

inline int Px(int x, int y)
{
    return screencheck::Px(x, y);
}

/*
 * Compares the w x h rectangle with top-left (x1, y1) with what the canvas
 * says, nothing drawn counting as black.
 */
inline ::testing::AssertionResult ShowsCanvas(int x1, int y1, int w, int h,
                                              const Canvas &c,
                                              const PixelFn &px = Px)
{
    int wrong = 0;
    std::string first;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int want = c.At(x, y) < 0 ? 0 : c.At(x, y);
            if (px(x1 + x, y1 + y) != want && wrong++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is "
                        + std::to_string(px(x1 + x, y1 + y)) + ", wants "
                        + std::to_string(want);
        }
    if (wrong == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ, first " << first;
}

/*
 * True when exactly the font's pixels of text at (x, y) have colour fg in
 * its cells (the font learnt by screencheck::OpenScreen).
 */
inline ::testing::AssertionResult ShowsTextIn(const PixelFn &px, int x, int y,
                                              const std::string &text, int fg)
{
    for (size_t i = 0; i < text.size(); i++)
        for (int gy = 0; gy < 8; gy++)
            for (int gx = 0; gx < 8; gx++) {
                bool want = (screencheck::Glyphs[(unsigned char)text[i]][gy] >> gx) & 1;
                int have = px(x + 8 * (int)i + gx, y + gy);
                if (want != (have == fg))
                    return ::testing::AssertionFailure()
                           << "\"" << text << "\" at (" << x << ", " << y
                           << "): character " << i << " differs, pixel " << have;
            }
    return ::testing::AssertionSuccess();
}

/* File names the WAD records keep for the rest of the run. */
inline const char *Keep(const std::string &s)
{
    static std::list<std::string> names;
    names.push_back(s);
    return names.back().c_str();
}

/*
 * A fresh master directory of Freedoom (and the patch WAD's bytes, when
 * given), the 256-colour browsing screen cleared, and key tests that see
 * no key.
 */
inline void Start(const std::string &pwad = "")
{
    CloseWadFiles();
    OpenMainWad(FreedoomWad());
    if (!pwad.empty()) {
        std::string path = MakeTempDir("pwad") + "/TEST.WAD";
        WriteFileBytes(path, pwad);
        OpenPatchWad(Keep(path));
    }
    screencheck::OpenScreen();
    if (GfxMode != -1) {
        ASSERT_EQ(SwitchToVGA256(), 1);
    }
    SysScreenViewportReset();
    ClearScreen();
    screencheck::Script("idle 100000000\n");
}

/* ---- hand-made lumps ---- */

/* A picture: header, the column offsets as given, then the body. */
inline std::string Pic(int w, int h, const std::vector<int32_t> &offsets,
                       const std::string &body)
{
    std::string s = Le16(w) + Le16(h) + Le16(5) + Le16(7);
    for (int32_t o : offsets)
        s += Le32(o);
    return s + body;
}

/* One post: its row, its pixels. */
inline std::string Post(int row, const std::string &pixels)
{
    return std::string(1, (char)row) + std::string(1, (char)pixels.size()) + '\0'
           + pixels + '\0';
}

/* A w x h picture of one colour, each column one post. */
inline std::string SolidPic(int w, int h, int colour)
{
    std::vector<int32_t> offs;
    std::string body;
    int32_t start = 8 + 4 * w;
    for (int c = 0; c < w; c++) {
        offs.push_back(start + (int32_t)body.size());
        body += Post(0, std::string((size_t)h, (char)colour)) + "\xff";
    }
    return Pic(w, h, offs, body);
}

/* A byte no hand-made lump uses: it fills the lumps around a hostile one,
   so that a read outside the lump shows on the screen. */
const int GUARD = 247;
inline Lump Guard(const char *name)
{
    return {name, std::string(700, (char)GUARD)};
}

} // namespace decode

#endif
