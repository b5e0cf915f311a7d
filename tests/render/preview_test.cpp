/*
 * preview_test.cpp -- the 3D Preview screen run from the editor with
 * scripted keys on the headless screen, read back from its screenshots:
 * where it stands, the picture scaled and centred in the game's colours,
 * walking, turning, the eye keys, double detail, the limits line, and the
 * way back to the map; and pictures of small made levels that show the
 * sky, a two-sided middle texture and full-bright sprites by the game's
 * rules.
 */
#include "render/levelmaker.h"

#include "zal.h"
#include "display/gfx.h"
#include "editor/editor.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "objects/objects.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "render/render.h"
#include "wad/wads.h"
#include "support/pngfile.h"
#include "support/glyphs.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const int ForceHeadless = setenv("ZAL_DISPLAY", "headless", 0);

/* The Player 1 start of Freedoom's E1M1 is Thing 157 at (-160, 304),
   facing east; the test reads it back to be sure. */
const int StartThing = 157;

class Preview : public ::testing::Test {
protected:
    void SetUp() override
    {
        Quieter = 1;
        Quiet = 1;
        Expert = 0;
        InfoShown = 1;
        FakeCursor = 0;
        InitialScale = 4;
        MoveSpeed = 20;
        VideoMode = 0;
        MainWad = FreedoomWad();
        ForgetView();
        ForgetLevelData();
        CloseWadFiles();
        OpenMainWad(FreedoomWad());
        InitGfx();
        dir = MakeTempDir("preview");
    }
    void TearDown() override
    {
        SysEventsFromText(nullptr);
        TermGfx();
        ForgetView();
        ForgetLevelData();
        Level = nullptr;
        CloseWadFiles();
    }
    void Run(const std::string &script)
    {
        SysEventsFromText(script.c_str());
        CheckMouseDriver();
        EditorLoop(1, 1);
    }
    /* The made level in place of E1M1. */
    void LoadCorridor(const Corridor &c)
    {
        std::string path = dir + "/MADE.WAD";
        WriteFileBytes(path, CorridorWad(c));
        OpenPatchWad(KeepFileName(path.c_str()));
        ReadLevelData(1, 1);
    }
    std::string Shot(const char *name) { return dir + "/" + name; }
    std::string dir;
};

/* The 320 x 200 picture of a preview screenshot of the 640 x 480 screen:
   each pixel a 2 x 2 block, the picture 40 rows down; false when a block
   is not of one colour. */
bool PictureOf(const PngImage &img, std::vector<uint8_t> *pic)
{
    if (img.width != 640 || img.height != 480)
        return false;
    pic->assign(320 * 200, 0);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            int v = img.At(2 * x, 40 + 2 * y);
            if (img.At(2 * x + 1, 40 + 2 * y) != v || img.At(2 * x, 41 + 2 * y) != v
                || img.At(2 * x + 1, 41 + 2 * y) != v)
                return false;
            (*pic)[(size_t)y * 320 + x] = (uint8_t)v;
        }
    return true;
}

/* What the renderer draws from the camera, in a picture of w x h. */
std::vector<uint8_t> Render(const ViewCamera &cam, int w = 320, int h = 200,
                            ViewCounts *counts = nullptr)
{
    std::vector<uint8_t> pic((size_t)w * h);
    RenderView(&cam, pic.data(), w, h, counts);
    return pic;
}

ViewCamera StartCamera(void)
{
    const char *why = nullptr;
    EXPECT_TRUE(PrepareView(&why)) << (why ? why : "");
    ViewCamera cam;
    EXPECT_TRUE(CameraAt(-160, 304, 0, &cam));
    return cam;
}

/* The text's glyphs at (x, y): their pixels in the colour, the others
   not. */
bool TextAt(const PngImage &img, int x, int y, const std::string &text, int colour)
{
    for (size_t i = 0; i < text.size(); i++) {
        const uint8_t *g = SysFontGlyph((unsigned char)text[i]);
        for (int row = 0; row < 8; row++)
            for (int col = 0; col < 8; col++)
                if (((g[row] & (0x80 >> col)) != 0)
                    != (img.At(x + 8 * (int)i + col, y + row) == colour))
                    return false;
    }
    return true;
}

/* The colour of the text wherever it stands, -1 when it is nowhere. */
int TextColour(const PngImage &img, const std::string &text, int *x = nullptr,
               int *y = nullptr);

int TextColour(const PngImage &img, const std::string &text, int *x, int *y)
{
    /* The first glyph's first lit pixel tells the colour to look for. */
    int gr, gc;
    FirstLitPixel((unsigned char)text[0], &gr, &gc);
    for (int yy = 0; yy + 8 <= img.height; yy++)
        for (int xx = 0; xx + 8 * (int)text.size() <= img.width; xx++) {
            int c = img.At(xx + gc, yy + gr);
            if (TextAt(img, xx, yy, text, c)) {
                if (x)
                    *x = xx;
                if (y)
                    *y = yy;
                return c;
            }
        }
    return -1;
}

TEST_F(Preview, OpensOnTheThingInTheGameColoursAndComesBackCentred)
{
    ReadLevelData(1, 1);
    ObjectsNeeded(KIND_THING, 0);
    ASSERT_EQ(Things[StartThing].type, 1);
    ASSERT_EQ(Things[StartThing].x, -160);
    Run("key j\ntype " + std::to_string(StartThing) + "\nkey Enter\nkey 3\n"
        "shot " + Shot("open.png") + "\nkey Esc\nshot " + Shot("map.png")
        + "\nkey Esc\n");
    PngImage img;
    ASSERT_TRUE(ReadIndexedPng(Shot("open.png"), &img));
    /* The game's palette is on: PLAYPAL's first colours. */
    ASSERT_EQ(img.palette.size(), 256u);
    std::string pal = WadEntryNamed(ReadFileBytes(FreedoomWad()), "PLAYPAL");
    for (int i = 0; i < 256; i += 17) {
        uint32_t want = (uint32_t)(uint8_t)pal[3 * i] << 16
                        | (uint32_t)(uint8_t)pal[3 * i + 1] << 8
                        | (uint8_t)pal[3 * i + 2];
        EXPECT_NEAR((double)(img.palette[(size_t)i] >> 16), (double)(want >> 16), 4) << i;
    }
    std::vector<uint8_t> pic;
    ASSERT_TRUE(PictureOf(img, &pic)) << "the picture is not doubled in place";
    /* Black around the picture. */
    for (int x = 0; x < 640; x += 7) {
        EXPECT_EQ(img.At(x, 5), 0) << x;
        EXPECT_EQ(img.At(x, 475), 0) << x;
    }
    EXPECT_TRUE(pic == Render(StartCamera())) << "not the view from the start";
    EXPECT_GE(TextColour(img, "(-160, 304) facing 0"), 0);

    /* Back on the 16-colour map, centred where the camera stood. */
    ASSERT_TRUE(ReadIndexedPng(Shot("map.png"), &img));
    EXPECT_EQ(OrigX, -160);
    EXPECT_EQ(OrigY, 304);
    EXPECT_EQ(GfxMode, 2);
}

TEST_F(Preview, WalksAndTurnsAtTheGameSpeeds)
{
    ReadLevelData(1, 1);
    Run("key j\ntype " + std::to_string(StartThing) + "\nkey Enter\nkey 3\n"
        "key Up\nkey Up\nkey Up\nshot " + Shot("walk.png") + "\n"
        "key Shift+Up\nshot " + Shot("run.png") + "\n"
        "key Left\nshot " + Shot("left.png") + "\n"
        "key Shift+Right\nshot " + Shot("right.png") + "\n"
        "key Down\nkey Esc\nkey Esc\n");
    ViewCamera cam = StartCamera();
    /* 8.33 units a tic walking, twice that running, facing east. */
    struct Step { const char *shot; int32_t dx; uint32_t turn; } steps[] = {
        { "walk.png", 3 * 546133, 0 },
        { "run.png", 1092267, 0 },
        { "left.png", 0, 640u << 16 },
        { "right.png", 0, (uint32_t)0 - (1280u << 16) },
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.shot);
        cam.x += s.dx;
        cam.angle += s.turn;
        PngImage img;
        ASSERT_TRUE(ReadIndexedPng(Shot(s.shot), &img));
        std::vector<uint8_t> pic;
        ASSERT_TRUE(PictureOf(img, &pic));
        EXPECT_TRUE(pic == Render(cam));
    }
    /* Down walked back from where the turns left the camera. */
    double a = cam.angle * (2.0 * M_PI / 4294967296.0);
    int16_t wantx = (int16_t)((cam.x + (int64_t)std::llround(-546133 * std::cos(a))) >> 16);
    EXPECT_EQ(OrigX, wantx);
}

TEST_F(Preview, EyeRisesFallsAndComesHomeOverTheFloor)
{
    ReadLevelData(1, 1);
    Run("key j\ntype " + std::to_string(StartThing) + "\nkey Enter\nkey 3\n"
        "key PgUp\nkey PgUp\nshot " + Shot("up.png") + "\n"
        "key PgDn\nkey PgDn\nkey PgDn\nshot " + Shot("down.png") + "\n"
        "key Home\nshot " + Shot("home.png") + "\nkey Esc\nkey Esc\n");
    ViewCamera cam = StartCamera();
    struct { const char *shot; int eye; } cases[] = {
        { "up.png", 57 }, { "down.png", 33 }, { "home.png", 41 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shot);
        ViewCamera at = cam;
        at.z = ViewFloorAt(cam.x, cam.y) + c.eye * 65536;
        PngImage img;
        ASSERT_TRUE(ReadIndexedPng(Shot(c.shot), &img));
        std::vector<uint8_t> pic;
        ASSERT_TRUE(PictureOf(img, &pic));
        EXPECT_TRUE(pic == Render(at));
        EXPECT_GE(TextColour(img, "eye " + std::to_string(c.eye) + " "), 0);
    }
}

TEST_F(Preview, EyeFollowsTheFloorItWalksOver)
{
    /* Two rooms, the second's floor 24 higher: walking into it lifts the
       eye to 41 over the new floor. */
    Corridor c;
    c.cells.resize(2);
    c.cells[1].floor = 24;
    c.things.push_back({ 64, 128, 0, 1 });
    LoadCorridor(c);
    const char *why = nullptr;
    ASSERT_TRUE(PrepareView(&why)) << why;
    std::string keys;
    /* 16 tics at 8.33 units: from x 64 to about 197, in the second room. */
    for (int i = 0; i < 16; i++)
        keys += "key Up\n";
    Run("key j\ntype 0\nkey Enter\nkey 3\n" + keys + "shot " + Shot("step.png")
        + "\nkey Esc\nkey Esc\n");
    ASSERT_TRUE(PrepareView(&why)) << why;
    ViewCamera cam;
    ASSERT_TRUE(CameraAt(64, 128, 0, &cam));
    cam.x += 16 * 546133;
    cam.z = (24 + 41) * 65536;
    PngImage img;
    ASSERT_TRUE(ReadIndexedPng(Shot("step.png"), &img));
    std::vector<uint8_t> pic;
    ASSERT_TRUE(PictureOf(img, &pic));
    EXPECT_TRUE(pic == Render(cam));
}

/*
 * The eye stands where a player's does: the player's body is a square 32
 * wide around its point, and it stands on the highest floor and under the
 * lowest ceiling of the Sectors on both sides of every two-sided LineDef
 * whose line crosses that square.  A room with a passage east of it,
 * either 32 high (the eye 4 under its ceiling, at 28) or a step 16 up (the
 * eye at 57): 12 units from the passage's edge the eye is the passage's,
 * 16 units away the square only touches the edge, and 17 away it is the
 * room's 41.  Walking up to the step lifts the eye the moment the square
 * crosses the edge, and the raised eye stands over the step too.
 */
TEST_F(Preview, EyeStandsUnderTheLowestCeilingAndOnTheHighestFloorItsBodyTouches)
{
    struct Case {
        const char *what;
        int ceiling, floor;     /* the passage's */
        int away;               /* the Thing's distance west of its edge */
        std::string keys;
        int tics;               /* walked east */
        int eye;                /* map units, what the screen must show */
        int wrong;              /* the eye of the other Sector, which would show */
    } cases[] = {
        { "low ceiling, 12 away", 32, 0, 12, "", 0, 28, 41 },
        { "low ceiling, 16 away", 32, 0, 16, "", 0, 41, 28 },
        { "low ceiling, 17 away", 32, 0, 17, "", 0, 41, 28 },
        { "step, 12 away", 128, 16, 12, "", 0, 57, 41 },
        { "step, 17 away", 128, 16, 17, "", 0, 41, 57 },
        { "step, walked from 40 to 23 away", 128, 16, 40, "key Up\nkey Up\n", 2, 41, 57 },
        { "step, walked from 40 to 15 away", 128, 16, 40, "key Up\nkey Up\nkey Up\n", 3,
          57, 41 },
        { "step, 12 away, the eye raised", 128, 16, 12, "key PgUp\n", 0, 16 + 49, 49 },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Corridor c;
        c.cells.resize(2);
        c.cells[0].width = 256;
        c.cells[1].ceiling = k.ceiling;
        c.cells[1].floor = k.floor;
        c.things.push_back({ 256 - k.away, 128, 0, 1 });
        LoadCorridor(c);
        Run("key j\ntype 0\nkey Enter\nkey 3\n" + k.keys + "shot " + Shot("body.png")
            + "\nkey Esc\nkey Esc\n");
        const char *why = nullptr;
        ASSERT_TRUE(PrepareView(&why)) << why;
        ViewCamera at = { (256 - k.away) * 65536 + k.tics * 546133, 128 * 65536,
                          k.eye * 65536, 0, 0 };
        PngImage img;
        ASSERT_TRUE(ReadIndexedPng(Shot("body.png"), &img));
        std::vector<uint8_t> pic;
        ASSERT_TRUE(PictureOf(img, &pic));
        EXPECT_TRUE(pic == Render(at));
        ViewCamera other = at;
        other.z = k.wrong * 65536;
        EXPECT_FALSE(pic == Render(other));
    }
}

TEST_F(Preview, DoubleDetailDrawsTheSameViewAt640By400)
{
    ReadLevelData(1, 1);
    Run("key j\ntype " + std::to_string(StartThing) + "\nkey Enter\nkey 3\n"
        "key F5\nshot " + Shot("fine.png") + "\nkey d\nshot " + Shot("back.png")
        + "\nkey Esc\nkey Esc\n");
    ViewCamera cam = StartCamera();
    std::vector<uint8_t> want = Render(cam, 640, 400);
    PngImage img;
    ASSERT_TRUE(ReadIndexedPng(Shot("fine.png"), &img));
    int differ = 0;
    for (int y = 0; y < 400; y++)
        for (int x = 0; x < 640; x++)
            differ += img.At(x, 40 + y) != want[(size_t)y * 640 + x];
    EXPECT_EQ(differ, 0);
    /* Not just the small picture doubled. */
    std::vector<uint8_t> pic;
    EXPECT_FALSE(PictureOf(img, &pic));
    ASSERT_TRUE(ReadIndexedPng(Shot("back.png"), &img));
    ASSERT_TRUE(PictureOf(img, &pic));
    EXPECT_TRUE(pic == Render(cam));
}

TEST_F(Preview, F1ShowsTheKeysUntilAKeyIsPressed)
{
    ReadLevelData(1, 1);
    Run("key j\ntype " + std::to_string(StartThing) + "\nkey Enter\nkey 3\n"
        "key F1\nshot " + Shot("keys.png") + "\nkey Up\nshot " + Shot("after.png")
        + "\nkey Esc\nkey Esc\n");
    PngImage img;
    ASSERT_TRUE(ReadIndexedPng(Shot("keys.png"), &img));
    EXPECT_GE(TextColour(img, "3D Preview keys"), 0);
    EXPECT_GE(TextColour(img, "Esc or 3"), 0);
    /* The key that closes the panel does nothing else. */
    ASSERT_TRUE(ReadIndexedPng(Shot("after.png"), &img));
    EXPECT_LT(TextColour(img, "3D Preview keys"), 0);
    std::vector<uint8_t> pic;
    ASSERT_TRUE(PictureOf(img, &pic));
    EXPECT_TRUE(pic == Render(StartCamera()));
}

TEST_F(Preview, OutsideEverySectorANoticeAndTheMapStays)
{
    ReadLevelData(1, 1);
    /* A point of the screen the editor starts with that no Sector holds. */
    int16_t ox = (int16_t)((int16_t)(MapMinX + MapMaxX) / 2);
    int16_t oy = (int16_t)((int16_t)(MapMinY + MapMaxY) / 2);
    int px = -1, py = -1;
    for (int y = 60; y < 420 && px < 0; y += 10)
        for (int x = 60; x < 580 && px < 0; x += 10)
            if (GetCurObject(KIND_SECTOR, (int16_t)(ox + (x - 319) * 4),
                             (int16_t)(oy + (239 - y) * 4),
                             (int16_t)(ox + (x - 319) * 4),
                             (int16_t)(oy + (239 - y) * 4)) < 0) {
                px = x;
                py = y;
            }
    ASSERT_GE(px, 0);
    std::string at = "mouse " + std::to_string(px) + " " + std::to_string(py) + " 0\n";
    Run(at + at + "key 3\nshot " + Shot("notice.png") + "\nkey Esc\nkey Esc\n");
    PngImage img;
    ASSERT_TRUE(ReadIndexedPng(Shot("notice.png"), &img));
    EXPECT_GE(TextColour(img, "There is no Sector at this point:"), 0)
        << "no notice";
    /* The notice is on the 16-colour map, which stays where it was. */
    EXPECT_EQ(img.palette.size(), 16u);
    EXPECT_EQ(OrigX, ox);
    EXPECT_EQ(OrigY, oy);
}

TEST_F(Preview, LimitsLineCountsAndShowsOverflowInRed)
{
    /* 160 cells each of its own light: every floor and every ceiling is a
       visplane of its own, far past the game's 128. */
    Corridor c;
    c.depth = 64;
    for (int i = 0; i < 160; i++) {
        Cell cell;
        cell.width = 8;
        cell.light = 80 + i;
        c.cells.push_back(cell);
    }
    c.things.push_back({ 4, 32, 0, 1 });
    LoadCorridor(c);
    Run("key j\ntype 0\nkey Enter\nkey 3\nshot " + Shot("limits.png")
        + "\nkey l\nshot " + Shot("nolimits.png") + "\nkey Esc\nkey Esc\n");
    const char *why = nullptr;
    ASSERT_TRUE(PrepareView(&why)) << why;
    ViewCamera cam;
    ASSERT_TRUE(CameraAt(4, 32, 0, &cam));
    ViewCounts counts;
    CountView(&cam, &counts);
    EXPECT_GT(counts.visplanes, VIEW_MAX_VISPLANES);
    PngImage img;
    ASSERT_TRUE(ReadIndexedPng(Shot("limits.png"), &img));
    std::string planes = "Visplanes " + std::to_string(counts.visplanes) + "/128";
    std::string segs = "Drawsegs " + std::to_string(counts.drawsegs) + "/256";
    /* The colours by their looks: red is strong red and weak green and
       blue, white all three strong. */
    int x = -1, y = -1;
    int red = TextColour(img, planes, &x, &y);
    ASSERT_GE(red, 0) << planes << " not shown";
    uint32_t rgb = img.palette[(size_t)red];
    EXPECT_GT(rgb >> 16, 0x90u);
    EXPECT_LT((rgb >> 8) & 255, 0x40u);
    EXPECT_LT(rgb & 255, 0x40u);
    EXPECT_GE(y, 440) << "the line stands under the picture";
    int white = TextColour(img, segs, &x, &y);
    ASSERT_GE(white, 0) << segs << " not shown";
    rgb = img.palette[(size_t)white];
    EXPECT_GT(rgb >> 16, 0xc0u);
    EXPECT_GT((rgb >> 8) & 255, 0xc0u);
    EXPECT_GT(rgb & 255, 0xc0u);
    ASSERT_TRUE(ReadIndexedPng(Shot("nolimits.png"), &img));
    EXPECT_LT(TextColour(img, planes), 0);
    for (int y = 441; y < 480; y++)
        for (int x = 0; x < 640; x++)
            ASSERT_EQ(img.At(x, y), 0) << "(" << x << ", " << y << ")";
}

/* ------------------------------------------------------------------ */
/* Pictures of made levels                                             */
/* ------------------------------------------------------------------ */

class MadeLevel : public Preview {
protected:
    ViewCamera Prepare(const Corridor &c, int x, int y, int angle)
    {
        LoadCorridor(c);
        const char *why = nullptr;
        EXPECT_TRUE(PrepareView(&why)) << (why ? why : "");
        ViewCamera cam;
        EXPECT_TRUE(CameraAt(x, y, angle, &cam));
        return cam;
    }
    std::string Lump(const char *name)
    {
        return WadEntryNamed(ReadFileBytes(FreedoomWad()), name);
    }
};

TEST_F(MadeLevel, SkyIsFullBrightAndFixedToTheViewAngle)
{
    Corridor c;
    c.cells.resize(1);
    c.cells[0].width = 1024;
    c.depth = 1024;
    c.cells[0].ceilflat = "F_SKY1";
    c.cells[0].light = 0;
    ViewCamera cam = Prepare(c, 512, 512, 0);
    std::vector<uint8_t> dark = Render(cam);
    std::string cm = Lump("COLORMAP");
    /* The top rows are sky: SKY1's columns through COLORMAP 0, whatever
       the room's light (0, nearly black walls). */
    std::string sky = Lump("SKY1");
    ASSERT_GT(sky.size(), 8u);
    auto column = [&](int col) {
        std::vector<int> rows(128, -1);
        size_t ofs = (uint8_t)sky[8 + 4 * col] | (uint8_t)sky[9 + 4 * col] << 8
                     | (uint8_t)sky[10 + 4 * col] << 16;
        while (ofs < sky.size() && (uint8_t)sky[ofs] != 255) {
            int top = (uint8_t)sky[ofs], len = (uint8_t)sky[ofs + 1];
            for (int j = 0; j < len && top + j < 128; j++)
                rows[(size_t)(top + j)] = (uint8_t)cm[(uint8_t)sky[ofs + 3 + j]];
            ofs += len + 4;
        }
        return rows;
    };
    int width = (uint8_t)sky[0] | (uint8_t)sky[1] << 8;
    int prev = -1, matched = 0;
    for (int x = 0; x < 320; x += 5) {
        int found = -1;
        for (int col = 0; col < width && found < 0; col++) {
            std::vector<int> rows = column(col);
            bool same = true;
            for (int y = 0; y < 20 && same; y++)
                same = rows[(size_t)y] == dark[(size_t)y * 320 + x];
            if (same)
                found = col;
        }
        EXPECT_GE(found, 0) << "column " << x << " is not the sky";
        if (found >= 0 && prev >= 0)
            matched++;
        prev = found;
    }
    EXPECT_GT(matched, 50);
    /* Turning a quarter turns the 256-wide sky by exactly its width: the
       same pixels where both show sky; moving and a brighter room change
       nothing of it. */
    ViewCamera turned = cam;
    turned.angle += 0x40000000u;
    ViewCamera moved = cam;
    moved.x -= 200 << 16;
    std::vector<uint8_t> t = Render(turned), m = Render(moved);
    for (int x = 0; x < 320; x++)
        for (int y = 0; y < 20; y++) {
            EXPECT_EQ(t[(size_t)y * 320 + x], dark[(size_t)y * 320 + x]);
            EXPECT_EQ(m[(size_t)y * 320 + x], dark[(size_t)y * 320 + x]);
        }
}

TEST_F(MadeLevel, TwoSidedMiddleTextureIsDrawnOnce)
{
    /* Two rooms 128 high joined by a two-sided LineDef with a texture
       64 high in the middle. */
    Corridor c;
    c.cells.resize(2);
    c.cells[0].width = 512;
    c.cells[1].westmid = "BRNSMAL1";
    ViewCamera cam = Prepare(c, 16, 128, 0);
    std::vector<uint8_t> with = Render(cam);
    Corridor bare = c;
    bare.cells[1].westmid = "-";
    ViewCamera cam2 = Prepare(bare, 16, 128, 0);
    std::vector<uint8_t> without = Render(cam2);
    /* The texture hangs from the ceiling: the rows that differ at the
       centre column are the top ones only, 64 of the opening's 128
       units, never repeated below. */
    int first = -1, last = -1;
    for (int y = 0; y < 200; y++)
        if (with[(size_t)y * 320 + 160] != without[(size_t)y * 320 + 160]) {
            if (first < 0)
                first = y;
            last = y;
        }
    ASSERT_GE(first, 0) << "no middle texture drawn";
    /* The LineDef at x 512 from the eye at x 16, 41 over the floor: the
       ceiling edge at row 100 - 87 * 160 / 496, the texture's foot 64
       units down. */
    int top = 100 - 87 * 160 / 496, foot = 100 - (87 - 64) * 160 / 496;
    EXPECT_NEAR(first, top, 2);
    EXPECT_LE(last, foot + 2);
    int floorrow = 100 + 41 * 160 / 496;
    for (int y = foot + 3; y < floorrow; y++)
        EXPECT_EQ(with[(size_t)y * 320 + 160], without[(size_t)y * 320 + 160]) << y;
}

TEST_F(MadeLevel, FullBrightSpritesIgnoreTheDark)
{
    /* A lamp (full bright) and a stimpack (lit by its Sector) in front of
       the eye, in a room of light 0 and in one of light 255: the lamp's
       pixels are the same in both, the stimpack's are not. */
    struct { int type; bool bright; } cases[] = { { 2028, true }, { 2011, false } };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.type);
        std::vector<uint8_t> pics[2], empty;
        for (int lit = 0; lit < 2; lit++) {
            Corridor c;
            c.cells.resize(1);
            c.cells[0].width = 512;
            c.cells[0].light = lit ? 255 : 0;
            if (lit == 0)
                empty = Render(Prepare(c, 16, 128, 0));
            c.things.push_back({ 160, 128, 0, k.type });
            pics[lit] = Render(Prepare(c, 16, 128, 0));
        }
        int drawn = 0, same = 0;
        for (size_t i = 0; i < empty.size(); i++)
            if (pics[0][i] != empty[i]) {
                drawn++;
                same += pics[0][i] == pics[1][i];
            }
        EXPECT_GT(drawn, 100) << "the Thing is not drawn";
        if (k.bright)
            EXPECT_EQ(same, drawn);
        else
            EXPECT_LT(same, drawn / 4);
    }
}

TEST_F(MadeLevel, MissingTextureShowsInItsOwnColour)
{
    /* The far wall of a room has no middle texture: the game would leave
       a hole there, the preview shows the missing colour, unlit. */
    Corridor c;
    c.cells.resize(1);
    c.cells[0].width = 512;
    c.cells[0].light = 96;
    ViewCamera cam = Prepare(c, 16, 128, 0);
    std::vector<uint8_t> whole = Render(cam);
    int colour = MissingTextureColour();
    int before = 0;
    for (uint8_t p : whole)
        before += p == colour;
    /* The same room with its east wall's texture taken away. */
    LoadCorridor(c);
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    int16_t east = -1;
    for (int16_t i = 0; i < NumLineDefs; i++) {
        ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
        if (Vertexes[LineDefs[i].start_vertex].x == 512
            && Vertexes[LineDefs[i].end_vertex].x == 512)
            east = i;
    }
    ASSERT_GE(east, 0);
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    memcpy(SideDefs[LineDefs[east].first_sidedef].normal_texture, "-\0\0\0\0\0\0\0", 8);
    const char *why = nullptr;
    ASSERT_TRUE(PrepareView(&why)) << why;
    std::vector<uint8_t> holed = Render(cam);
    int after = 0;
    for (uint8_t p : holed)
        after += p == colour;
    /* The wall 256 wide at 496 units: rows 100 - 87 * 160 / 496 to 100 +
       41 * 160 / 496 (41 rows), columns 160 -+ 128 * 160 / 496 (82). */
    EXPECT_GT(after - before, 78 * 38);
    EXPECT_EQ(holed[100 * 320 + 160], colour);
    EXPECT_NE(whole[100 * 320 + 160], colour);
}

TEST_F(MadeLevel, GlowingLightFollowsTheGameTime)
{
    /* A room of light 200 that glows (type 8) beside one of 120: 8 down a
       tic from 200, up again from just over 120.  Each tic's picture is
       that of the room lit steadily at the light the game gives it. */
    Corridor c;
    c.cells.resize(2);
    c.cells[0].width = 512;
    c.cells[0].light = 200;
    c.cells[0].type = 8;
    c.cells[1].light = 120;
    struct { int tic, light; } cases[] = {
        { 0, 192 }, { 3, 168 }, { 8, 128 }, { 9, 128 }, { 12, 152 },
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.tic);
        ViewCamera cam = Prepare(c, 16, 128, 0);
        cam.tic = k.tic;
        std::vector<uint8_t> glowing = Render(cam);
        Corridor steady = c;
        steady.cells[0].type = 0;
        steady.cells[0].light = k.light;
        ViewCamera at = Prepare(steady, 16, 128, 0);
        at.tic = k.tic;
        EXPECT_TRUE(glowing == Render(at));
    }
}

}  // namespace
