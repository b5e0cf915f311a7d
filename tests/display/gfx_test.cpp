/*
 * gfx_test.cpp -- the graphics layer read back from the framebuffer: the
 * map-to-screen transform, panels, fields, meters, remembered text
 * positions, the colour translation, the palette from PLAYPAL, the
 * editor's pointer, vectors, the geometry helpers, and the opening and
 * switching of modes (each in a fresh child process).
 */
#include "zal.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "wad/wads.h"
#include "display/gfx.h"
#include "display_helpers.h"
#include "support/testutil.h"

#include <cmath>
#include <cstring>

/* The drawing colours of the standard colours in the 256-colour modes. */
static const int DoomEntry[16] = {0,   202, 118, 194, 183, 253, 144, 88,
                                  96,  197, 112, 193, 176, 250, 231, 4};

// The expected values follow from centre + (x - OrigX) / Scale across and centre + (OrigY - y) /
// Scale down, with C++ integer division. At scale 8, -7 gives 0 and stays on column 319, while -8
// and -9 both give -1 and land on 318. Every map unit from -7 to 7 therefore shares the centre
// pixel.
TEST(GfxTransform, DivisionTruncatesTowardZero)
{
    OpenScreen("VGA", 2, 2);
    Scale = 8;
    OrigX = 0;
    OrigY = 0;
    struct Case { int16_t x, y; int sx, sy; } cases[] = {
        {-7, 7, 319, 239}, {7, -7, 319, 239},  {-8, 8, 318, 238},
        {-9, -9, 318, 240}, {15, 16, 320, 237}, {-15, -16, 318, 241},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ScreenX(c.x), c.sx) << c.x;
        EXPECT_EQ(ScreenY(c.y), c.sy) << c.y;
    }
    EXPECT_EQ(ScreenLen(-7), 0);
    EXPECT_EQ(ScreenLen(17), 2);

    SetColor(WHITE);
    // Both ends are (-7, 7), which maps to the centre pixel, so the line must shrink to exactly
    // one white pixel.
    DrawMapLine(-7, 7, -7, 7);
    EXPECT_EQ(Pixel(319, 239), WHITE);
    EXPECT_EQ(CountColour(WHITE), 1);

    /* Far-apart 16-bit points do not wrap into view. */
    Scale = 1;
    // The distance from -32768 to 32767 is 65535. Cut to 16 bits it would become -1 and put the
    // point on column 318, in plain view, so the transform has to subtract in a wider type.
    OrigX = -32768;
    OrigY = 0;
    EXPECT_EQ(ScreenX(32767), 65535 + 319);
    ClearScreen();
    DrawMapLine(32767, -200, 32767, 200);
    EXPECT_EQ(CountColour(WHITE), 0);
}

// SetScale clamps into 1 to 20, returns what it stored and leaves the same value in Scale. The
// lower bound matters because the transforms divide by Scale. 65536 + 3 must give 20: narrowing to
// 16 bits before the clamp would turn it into 3.
TEST(GfxTransform, ScaleIsAlwaysAUsableDivisor)
{
    struct Case { int asked; int16_t set; } cases[] = {
        {0, 1}, {-5, 1}, {-32768, 1}, {1, 1}, {7, 7}, {20, 20}, {21, 20},
        {65536 + 3, 20},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SetScale(c.asked), c.set) << c.asked;
        EXPECT_EQ(Scale, c.set) << c.asked;
    }
    SetScale(0);
    OrigX = 0;
    // No screen is opened here, so the centre is set by hand; at the clamped scale of 1, map 40
    // lands on 319 + 40 = 359.
    ScrCenterX = 319;
    EXPECT_EQ(ScreenX(40), 359);
}

// At scale 1 a map point (m, m) lands on (319 + m, 239 - m). Rows 0 to 479 are met for m from 239
// down to -240, which spans columns 558 to 79 and stays inside the width. That leaves one pixel
// per row, 480 in all, with the top one at (558, 0).
TEST(GfxTransform, MapLineAcrossTheWholeMapCostsOnlyWhatShows)
{
    OpenScreen("VGA", 2, 2);
    Scale = 1;
    OrigX = 0;
    OrigY = 0;
    SetColor(YELLOW);
    DrawMapLine(-32768, -32768, 32767, 32767);
    /* y up on the map: the diagonal runs up to the right on the screen. */
    EXPECT_EQ(CountColour(YELLOW), 480);
    EXPECT_EQ(Pixel(319, 239), YELLOW);
    EXPECT_EQ(Pixel(320, 238), YELLOW);
    EXPECT_EQ(Pixel(558, 0), YELLOW);
}

// Angles are 16-bit with 65536 to the full turn, counterclockwise from east, and a half is added
// before truncation toward zero. That is why the two signs differ: north is 16384, but south is
// -16384 + 0.5, cut to -16383. West comes to 32768, which wraps to -32768, and the zero vector
// gives 0.
TEST(GfxGeometry, AnglesAndDistances)
{
    struct Angle { int16_t dx, dy, want; } angles[] = {
        {0, 1, 16384},   {-1, 0, -32768}, {1, 1, 8192},     {0, -1, -16383},
        {-1, -1, -24575}, {1, 0, 0},      {0, 0, 0},        {-1, 1, 24576},
        {1, -1, -8191},  {100, 1, 104},
    };
    for (const Angle &a : angles)
        EXPECT_EQ(ComputeAngle(a.dx, a.dy), a.want) << a.dx << "," << a.dy;

    // Distances are rounded to the nearest whole number: (1, 2) is 2.24 and gives 2, (2, 3) is
    // 3.61 and gives 4. The result is then narrowed to 16 bits, so 42426 comes back as -23110 and
    // callers can see a negative distance for far-apart points.
    struct Dist { int16_t dx, dy, want; } dists[] = {
        {3, 4, 5}, {1, 1, 1}, {0, 0, 0}, {-3, -4, 5}, {1, 2, 2}, {2, 3, 4},
        {-32768, 0, -32768},            /* 32768 kept in 16 bits */
        {30000, 30000, (int16_t)42426}, /* wraps as the 16-bit result did */
    };
    for (const Dist &d : dists)
        EXPECT_EQ(ComputeDist(d.dx, d.dy), d.want) << d.dx << "," << d.dy;
}

// Both results must be computed from the old pair before either is stored. Turning (10, 0) by a
// quarter gives (0, 10); if y were worked out from the new x it would be 0. In the last case (8,
// -6) turns to (6, 8), halves to (3, 4), and the added half is cut off again.
TEST(GfxGeometry, RotateAndScaleRoundsByAddingAHalf)
{
    struct Case { int16_t x, y; double angle, scale; int16_t wx, wy; } cases[] = {
        {10, 0, M_PI / 2, 1.0, 0, 10},
        {10, 0, M_PI, 1.0, -9, 0},      /* -10 + 0.5 truncates to -9 */
        {10, 20, 0.0, 2.0, 20, 40},
        {-3, 0, 0.0, 1.0, -2, 0},       /* -2.5 truncates toward zero */
        {0, 0, 1.0, 5.0, 0, 0},
        {100, 100, -M_PI / 4, 1.0, 141, 0},
        {8, -6, M_PI / 2, 0.5, 3, 4},
    };
    for (const Case &c : cases) {
        // The function changes its arguments in place, so it gets copies and the failure messages
        // can still name the input.
        int16_t x = c.x, y = c.y;
        RotateAndScaleCoords(&x, &y, c.angle, c.scale);
        EXPECT_EQ(x, c.wx) << c.x << "," << c.y;
        EXPECT_EQ(y, c.wy) << c.x << "," << c.y;
    }
}

/* Which colour each edge and inner line of a box came out. */
struct BoxLook {
    int outer_top, outer_left, outer_bottom, outer_right;
    int inner_top, inner_left, inner_bottom, inner_right, fill;
};

static BoxLook LookAtBox(int x1, int y1, int x2, int y2)
{
    // Edges are sampled at their midpoints, away from the corners, where lines of two colours
    // meet. The fill is taken at (x1 + 2, y1 + 2), the first pixel that a double edge leaves free.
    int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    return {Pixel(mx, y1),     Pixel(x1, my),     Pixel(mx, y2),
            Pixel(x2, my),     Pixel(mx, y1 + 1), Pixel(x1 + 1, my),
            Pixel(mx, y2 - 1), Pixel(x2 - 1, my), Pixel(x1 + 2, y1 + 2)};
}

// A second edge line is drawn only when both width and height exceed 20. The 250 by 15 box keeps a
// single edge although it is wide, and its inner ring already has the fill colour. Hollow boxes
// swap the light and dark sides and fill with black.
TEST(GfxPanels, RaisedAndSunkenEdgesSingleAndDouble)
{
    OpenScreen("VGA", 2, 2);
    struct Case {
        int x1, y1, x2, y2;
        int hollow;
        BoxLook want;
    } cases[] = {
        /* 20 wide is not above 20: single edges. */
        {0, 0, 20, 30, 0, {WHITE, WHITE, DARKGRAY, DARKGRAY,
                           LIGHTGRAY, LIGHTGRAY, LIGHTGRAY, LIGHTGRAY, LIGHTGRAY}},
        {0, 0, 21, 21, 0, {WHITE, WHITE, DARKGRAY, DARKGRAY,
                           WHITE, WHITE, DARKGRAY, DARKGRAY, LIGHTGRAY}},
        {50, 60, 300, 75, 0, {WHITE, WHITE, DARKGRAY, DARKGRAY,
                              LIGHTGRAY, LIGHTGRAY, LIGHTGRAY, LIGHTGRAY, LIGHTGRAY}},
        {0, 0, 20, 30, 1, {DARKGRAY, DARKGRAY, WHITE, WHITE,
                           BLACK, BLACK, BLACK, BLACK, BLACK}},
        {0, 0, 21, 21, 1, {DARKGRAY, DARKGRAY, WHITE, WHITE,
                           DARKGRAY, DARKGRAY, WHITE, WHITE, BLACK}},
    };
    for (const Case &c : cases) {
        // Blue is used by neither kind of box, so a pixel that a box failed to paint, or painted
        // outside its rectangle, shows up.
        SysScreenSetColor(BLUE);
        SysScreenBar(0, 0, 639, 479);
        if (c.hollow)
            DrawScreenBoxHollow(c.x1, c.y1, c.x2, c.y2);
        else
            DrawScreenBox3D(c.x1, c.y1, c.x2, c.y2);
        BoxLook got = LookAtBox(c.x1, c.y1, c.x2, c.y2);
        SCOPED_TRACE(std::to_string(c.x2) + "x" + std::to_string(c.y2)
                     + (c.hollow ? " hollow" : " raised"));
        EXPECT_EQ(got.outer_top, c.want.outer_top);
        EXPECT_EQ(got.outer_left, c.want.outer_left);
        EXPECT_EQ(got.outer_bottom, c.want.outer_bottom);
        EXPECT_EQ(got.outer_right, c.want.outer_right);
        EXPECT_EQ(got.inner_top, c.want.inner_top);
        EXPECT_EQ(got.inner_left, c.want.inner_left);
        EXPECT_EQ(got.inner_bottom, c.want.inner_bottom);
        EXPECT_EQ(got.inner_right, c.want.inner_right);
        EXPECT_EQ(got.fill, c.want.fill);
        /* Corners: the top and left edges are drawn last, so only the
           bottom-right corner keeps the lower colour. */
        int upper = c.hollow ? DARKGRAY : WHITE, lower = c.hollow ? WHITE : DARKGRAY;
        EXPECT_EQ(Pixel(c.x1, c.y1), upper);
        EXPECT_EQ(Pixel(c.x2, c.y1), upper);
        EXPECT_EQ(Pixel(c.x1, c.y2), upper);
        EXPECT_EQ(Pixel(c.x2, c.y2), lower);
        /* Nothing outside the rectangle. */
        EXPECT_EQ(Pixel(c.x2 + 1, c.y2 + 1), BLUE);
        /* The colour left behind: black after a panel, white after a field. */
        DrawScreenBox(600, 400, 600, 400);
        EXPECT_EQ(Pixel(600, 400), c.hollow ? WHITE : BLACK);
    }
}

// The fraction is clamped first, so 1.5 draws like 1.0 and -0.2 like 0. At 0.25, w is 24.5, cut to
// 24, and columns 11 to 35 turn green, 25 of them. A w of 0 draws no green at all, not one column.
TEST(GfxPanels, MeterIsClampedIntoZeroToOne)
{
    OpenScreen("VGA", 2, 2);
    struct Case { float fraction; int green_columns; } cases[] = {
        {1.5f, 99}, {1.0f, 99}, {-0.2f, 0}, {0.0f, 0}, {0.5f, 50}, {0.25f, 25},
    };
    /* Inside is (11..109) x (11..19): 99 columns; w = 98 x fraction. */
    for (const Case &c : cases) {
        SysScreenSetColor(BLUE);
        SysScreenBar(0, 0, 639, 479);
        DrawScreenMeter(10, 10, 110, 20, c.fraction);
        int green = 0, black = 0;
        // Row 15 stands for its whole column: the inner loop demands the same colour from top to
        // bottom. Green and black together must then fill all 99 columns, which leaves no gap
        // where the two parts meet.
        for (int x = 11; x <= 109; x++) {
            int p = Pixel(x, 15);
            green += p == LIGHTGREEN;
            black += p == BLACK;
            for (int y = 11; y <= 19; y++)
                ASSERT_EQ(Pixel(x, y), p);
        }
        EXPECT_EQ(green, c.green_columns) << c.fraction;
        EXPECT_EQ(green + black, 99) << c.fraction;
        EXPECT_EQ(Pixel(10, 15), BLUE);         /* the frame is the caller's */
        EXPECT_EQ(Pixel(110, 15), BLUE);
        EXPECT_EQ(Pixel(50, 10), BLUE);
    }
}

/* The top-left corner of the pixels of one colour. */
static std::pair<int, int> TopLeftOf(int colour)
{
    // The two minimums are taken separately, so the result is the corner of the bounding box and
    // need not itself be a pixel of that colour. If the colour is absent, (10000, 10000) comes
    // back, which no screen position matches.
    int mx = 10000, my = 10000;
    for (int y = 0; y < SysScreenHeight(); y++)
        for (int x = 0; x < SysScreenWidth(); x++)
            if (Pixel(x, y) == colour) {
                mx = std::min(mx, x);
                my = std::min(my, y);
            }
    return {mx, my};
}

// A negative coordinate means "go on from the last text": x repeats the remembered column and y
// moves 10 pixels below the remembered row. Each call updates the memory, so the rows run 110,
// 120, 130, 140. Each line has its own colour so that its position can be found afterwards.
TEST(GfxText, RememberedPositionsGoOnLineByLine)
{
    OpenScreen("VGA", 2, 2);
    ClearScreen();
    /* "H" has pixels in its top-left corner. */
    SetColor(WHITE);
    DrawScreenText(147, 110, "H");
    SetColor(RED);
    DrawScreenText(-1, -1, "H");
    SetColor(GREEN);
    DrawScreenText(-1, -1, "H");
    SetColor(BLUE);
    DrawScreenText(-1, -1, "H%d", 7);
    EXPECT_EQ(TopLeftOf(WHITE), std::make_pair(147, 110));
    EXPECT_EQ(TopLeftOf(RED), std::make_pair(147, 120));
    EXPECT_EQ(TopLeftOf(GREEN), std::make_pair(147, 130));
    EXPECT_EQ(TopLeftOf(BLUE), std::make_pair(147, 140));

    /* Each half on its own: x from before, y given; x given, y below. */
    ClearScreen();
    SetColor(YELLOW);
    // Any negative value counts, not just -1, and ClearScreen does not forget the position: x is
    // still 147. The next call gives x = 300 and gets y = 50 + 10.
    DrawScreenText(-5, 50, "H");
    SetColor(CYAN);
    DrawScreenText(300, -1, "H");
    EXPECT_EQ(TopLeftOf(YELLOW), std::make_pair(147, 50));
    EXPECT_EQ(TopLeftOf(CYAN), std::make_pair(300, 60));
}

// Characters are 8 pixels wide, so of the 200 given only 160 fit on the 1280-pixel screen. The
// 160th starts at 159 * 8 = 1272, the column that is probed. The screen has 256 colours, so white
// is read back as its translated entry.
TEST(GfxText, LongTextIsDrawnToTheScreenEdge)
{
    OpenScreen("VESA", 4, -4);
    ClearScreen();
    SetColor(WHITE);
    std::string s(200, 'H');
    DrawScreenText(0, 0, "%s", s.c_str());
    /* 160 characters fill 1280 pixels: the last one shows too. */
    EXPECT_EQ(Pixel(1272, 0), DoomEntry[WHITE]);
}

// The sign of GfxMode alone decides: negative modes have 256 colours and translate. No screen is
// opened, so the function must depend on nothing but that global and its argument.
TEST(GfxColours, TranslationOnlyInTheTwoHundredFiftySixColourModes)
{
    GfxMode = 2;
    for (int c = 0; c < 16; c++)
        EXPECT_EQ(TranslateToDoomColor((int16_t)c), c);
    for (int16_t gm : {-1, -2, -4}) {
        GfxMode = gm;
        for (int c = 0; c < 16; c++)
            EXPECT_EQ(TranslateToDoomColor((int16_t)c), DoomEntry[c]);
    }
    // Only 0 to 15 are table indices; values outside that range pass through unchanged in either
    // kind of mode, so a caller may hand over a palette entry directly.
    for (int16_t gm : {0, 2, -1}) {
        GfxMode = gm;
        EXPECT_EQ(TranslateToDoomColor(16), 16);
        EXPECT_EQ(TranslateToDoomColor(-1), -1);
        EXPECT_EQ(TranslateToDoomColor(200), 200);
    }
}

/* The golden panel: a dialog with a title, lines of text, a field and a
   meter, as every dialog of the program is built. */
static void DrawGoldenPanel(void)
{
    ClearScreen();
    DrawScreenBox3D(20, 20, 300, 150);
    SetColor(YELLOW);
    DrawScreenText(30, 28, "Sprite viewer");
    SetColor(BLACK);
    DrawScreenText(30, 44, "1 - Angle %d\xF8", 90);
    // This and the "Hot key" line use remembered positions, so they follow the angle line at (30,
    // 54) and (30, 64). Moving that line moves them too.
    DrawScreenText(-1, -1, "\xFB Vertexes   (Tab)");
    SetColor(WHITE);
    DrawScreenText(-1, -1, "Hot key: [Q]");
    DrawScreenBoxHollow(30, 80, 200, 93);
    DrawScreenText(33, 83, "E1M1.WAD_");
    DrawScreenBoxHollow(30, 100, 290, 140);
    // The meter gets the same corners as the hollow box before it, because it paints only the
    // inside and leaves the frame to the box.
    DrawScreenMeter(30, 100, 290, 140, 0.4f);
    DrawScreenBox3D(230, 40, 250, 60);
    SetColor(LIGHTRED);
    DrawScreenLine(230, 70, 290, 90);
}

// The 16-colour drawing is held against the stored image, and then serves as the reference for the
// 256-colour one. Any change to DrawGoldenPanel or to the look of boxes, text or meter needs a new
// image.
TEST(GfxGolden, PanelWithTextMatchesTheCommittedImage)
{
    OpenScreen("VGA", 2, 2);
    DrawGoldenPanel();
    std::string golden = std::string(ZAL_SOURCE_DIR) + "/tests/display/panel16.png";
    // With the variable set, the image is written first and then compared with the screen it came
    // from, so such a run says nothing about the drawing. Look at the new picture before keeping
    // it.
    if (getenv("ZAL_UPDATE_GOLDEN") != nullptr) {
        ASSERT_EQ(SysScreenShot(golden.c_str()), 0);
    }
    PngImage img;
    ASSERT_TRUE(ReadIndexedPng(golden, &img)) << golden;
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 480);
    std::vector<uint8_t> now = Snapshot();
    long differ = 0;
    for (size_t i = 0; i < now.size(); i++)
        differ += now[i] != img.pixels[i];
    EXPECT_EQ(differ, 0) << "pixels differ from " << golden
                         << " (ZAL_UPDATE_GOLDEN=1 rewrites it)";

    /* The same panel in 256 colours: every pixel its colour's entry. */
    OpenScreen("VGA256", 0, -1);
    // Both modes are 640x480, so index i means the same pixel in both snapshots. Each colour
    // number from the first is looked up in DoomEntry to get what the second must hold.
    DrawGoldenPanel();
    std::vector<uint8_t> translated = Snapshot();
    differ = 0;
    for (size_t i = 0; i < now.size(); i++)
        differ += translated[i] != DoomEntry[now[i]];
    EXPECT_EQ(differ, 0);
}

TEST(GfxPointer, DrawnTwiceErasesItself)
{
    OpenScreen("VGA", 2, 2);
    // Blocks of 8 by 8 pixels cycle through all 16 colours, so the pointer is drawn over many
    // different backgrounds and must restore each of them.
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            SysScreenPutPixel(x, y, (x / 8 + y / 8) & 15);
    std::vector<uint8_t> before = Snapshot();
    PointerX = 300;
    PointerY = 200;
    for (int16_t scale : {1, 4, 100}) {
        Scale = scale;
        for (int16_t rulers : {0, 1}) {
            DrawPointer(rulers);
            // Without this check a pointer that draws nothing would pass the erase test below.
            EXPECT_NE(Snapshot(), before);
            DrawPointer(rulers);
            EXPECT_EQ(Snapshot(), before) << scale << " " << rulers;
        }
    }
    /* Drawing mode is back to copying afterwards. */
    SetColor(RED);
    // In XOR mode the second drawing of this single pixel would cancel the first. Red surviving
    // both shows that DrawPointer put copy mode back.
    DrawScreenLine(0, 0, 0, 0);
    DrawScreenLine(0, 0, 0, 0);
    EXPECT_EQ(Pixel(0, 0), RED);

    /* What it looks like on black: a yellow cross, or magenta rulers. */
    ClearScreen();
    Scale = 4;
    // XOR onto black, which is 0, leaves the drawing colour itself, so the colours can be read
    // back directly here. The probes are corners 15 pixels across and 13 down from the pointer, so
    // the cross is diagonal.
    DrawPointer(0);
    EXPECT_EQ(Pixel(285, 187), YELLOW);
    EXPECT_EQ(Pixel(315, 213), YELLOW);
    EXPECT_EQ(Pixel(285, 213), YELLOW);
    // Drawing it a second time removes the yellow cross, so only the rulers are on the screen for
    // the magenta checks.
    DrawPointer(0);
    DrawPointer(1);
    EXPECT_EQ(Pixel(300 + 129, 200), MAGENTA);      /* the cross alone */
    EXPECT_EQ(Pixel(300 + 200, 200), MAGENTA);      /* the cross, 1024 / 4 */
    EXPECT_EQ(Pixel(300 + 256, 200), MAGENTA);
    EXPECT_EQ(Pixel(300 + 257, 200), BLACK);
    EXPECT_EQ(Pixel(300, 200 - 64 - 10), MAGENTA);  /* on the cross */
    // The ring numbers here are radii in pixels: (90, 91) is 127.99 from the centre. The next
    // probe, (17, 1), lies just outside ring 16 and one row off the cross, so it must be black.
    EXPECT_EQ(Pixel(300 + 90, 200 + 91), MAGENTA);  /* ring 128 at 45 degrees */
    EXPECT_EQ(Pixel(300 + 17, 200 + 1), BLACK);
    EXPECT_EQ(Pixel(300 + 1, 200 + 16), MAGENTA);   /* ring 16 */
}

TEST(GfxVectors, ArrowHeadsAndTheDegenerateVector)
{
    OpenScreen("VGA", 2, 2);
    Scale = 1;
    OrigX = 0;
    OrigY = 0;
    SetColor(WHITE);
    /* East by 100: the head's barbs run back 32 and out 16 pixels. */
    ClearScreen();
    // The shaft covers columns 319 to 419, 101 pixels. Each barb covers columns 387 to 419, 33
    // pixels, and shares two of them with the shaft, which leaves 31 new ones per barb and 163
    // white pixels in all.
    DrawMapVector(0, 0, 100, 0);
    EXPECT_EQ(Pixel(319, 239), WHITE);
    EXPECT_EQ(Pixel(419, 239), WHITE);
    EXPECT_EQ(Pixel(387, 223), WHITE);
    EXPECT_EQ(Pixel(387, 255), WHITE);
    EXPECT_EQ(Pixel(386, 223), BLACK);
    /* Each barb meets the shaft at the tip and at the pixel before it. */
    EXPECT_EQ(CountColour(WHITE), 101 + 2 * 31);
    /* At scale 2 the head is half as big: 16 pixels back, 8 out. */
    Scale = 2;
    ClearScreen();
    // North by 200 at scale 2 is 100 pixels up, from row 239 to 139. The barbs end 16 rows lower
    // at 155, on columns 319 - 8 and 319 + 8.
    DrawMapVector(0, 0, 0, 200);
    EXPECT_EQ(Pixel(319, 139), WHITE);
    EXPECT_EQ(Pixel(311, 155), WHITE);
    EXPECT_EQ(Pixel(327, 155), WHITE);
    EXPECT_EQ(Pixel(310, 155), BLACK);
    /* Both ends on one pixel: a point and no strokes; in XOR the point
       is toggled by all three lines, so it shows once. */
    Scale = 8;
    for (int xormode : {0, 1}) {
        ClearScreen();
        SysScreenSetXorMode(xormode);
        // At scale 8 both (1, 1) and (6, 6) divide to 0 and land on the centre pixel. Shaft and
        // two barbs make three toggles, an odd number, so the point stays visible in XOR mode; an
        // even number would erase it.
        DrawMapVector(1, 1, 6, 6);
        SysScreenSetXorMode(0);
        EXPECT_EQ(CountColour(WHITE), 1) << xormode;
        EXPECT_EQ(Pixel(319, 239), WHITE);
    }
}

// The centre is 319 + 80 / 8 = 329 across and 239 + 80 / 8 = 249 down, and the radius 87 / 8 is
// cut to 10. The circle is an outline: its centre and the pixel at distance 11 stay black.
TEST(GfxCircles, MapCirclesUseTheScaledRadius)
{
    OpenScreen("VGA", 2, 2);
    Scale = 8;
    OrigX = 80;
    OrigY = -80;
    SetColor(LIGHTCYAN);
    ClearScreen();
    DrawMapCircle(160, -160, 87);       /* centre (329, 249), radius 10 */
    EXPECT_EQ(Pixel(339, 249), LIGHTCYAN);
    EXPECT_EQ(Pixel(329, 239), LIGHTCYAN);
    EXPECT_EQ(Pixel(319, 249), LIGHTCYAN);
    EXPECT_EQ(Pixel(340, 249), BLACK);
    EXPECT_EQ(Pixel(329, 249), BLACK);
}

/* ---------------- the palette from PLAYPAL ---------------- */

static WadFile HandWad;
// These have static storage because they point at one another: MasterDir to HandEntry, that to
// HandWad, and that to the array inside HandDir. Each call of HandMadeMasterDir overwrites them,
// so only one hand-made directory exists at a time.
static MasterEntry HandEntry;
static std::vector<DirEntry> HandDir;

/* Makes a one-entry master directory for one lump of a WAD file. */
static bool HandMadeMasterDir(const std::string &path, const char *lump)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    char magic[4];
    int32_t count, offset;
    // The header is read as four magic bytes, the entry count and the directory offset, in that
    // order. The numbers are taken in the machine's own byte order, which suits WAD files on
    // little-endian machines.
    if (fread(magic, 1, 4, f) != 4 || fread(&count, 4, 1, f) != 1
        || fread(&offset, 4, 1, f) != 1) {
        fclose(f);
        return false;
    }
    HandDir.resize((size_t)count);
    fseek(f, offset, SEEK_SET);
    if (fread(HandDir.data(), sizeof(DirEntry), (size_t)count, f) != (size_t)count) {
        fclose(f);
        return false;
    }
    HandWad = WadFile{};
    HandWad.file_name = "hand";
    // The file stays open on success, because the lump's data is still to be read through this
    // stream; only the directory has been loaded so far.
    HandWad.stream = f;
    memcpy(HandWad.magic, magic, 4);
    HandWad.entry_count = count;
    HandWad.dir_offset = offset;
    HandWad.entries = HandDir.data();
    for (const DirEntry &e : HandDir)
        if (strncmp(e.name, lump, 8) == 0) {
            HandEntry = MasterEntry{nullptr, &HandWad, e};
            MasterDir = &HandEntry;
            return true;
        }
    return false;
}

// Two separate guards are tried: palette 0 with no master directory, then numbers just outside 0
// to 13 with a real PLAYPAL present.
TEST(GfxPalette, OutOfRangeNumbersAndNoPlaypalChangeNothing)
{
    OpenScreen("VGA256", 0, -1);
    uint8_t pal[768];
    // Values stay at 60 or below, so they fit six-bit registers and can be compared byte for byte
    // afterwards.
    for (int i = 0; i < 768; i++)
        pal[i] = (uint8_t)(i % 61);
    SysScreenSetPalette(pal);
    MasterDir = nullptr;
    SetDoomPalette(0);
    ASSERT_TRUE(HandMadeMasterDir(FreedoomWad(), "PLAYPAL"));
    SetDoomPalette(14);
    SetDoomPalette(-1);
    EXPECT_EQ(memcmp(SysScreenPaletteRegisters(), pal, 768), 0);
    // MasterDir is global and outlives the test, so it is cleared to keep the hand-made entry out
    // of later ones.
    MasterDir = nullptr;
}

TEST(GfxPalette, FreedoomPalettesLoadAsSixBitRegisters)
{
    OpenScreen("VGA256", 0, -1);
    ASSERT_TRUE(HandMadeMasterDir(FreedoomWad(), "PLAYPAL"));
    std::string wad = ReadFileBytes(FreedoomWad());
    // Palettes are 256 colours of 3 bytes, 768 each, one after another: number 13 starts 9984
    // bytes into the lump. First, second and last are tried, so a wrong stride would show.
    for (int n : {0, 1, 13}) {
        SetDoomPalette((int16_t)n);
        const uint8_t *reg = SysScreenPaletteRegisters();
        for (int i = 0; i < 768; i++)
            ASSERT_EQ(reg[i],
                      (uint8_t)wad[(size_t)HandEntry.entry.offset + 768 * n + i] / 4)
                << "palette " << n << " byte " << i;
    }
    MasterDir = nullptr;
}

// The lump holds exactly one palette. Number 1 is within the allowed range but would need bytes
// 768 to 1535, so the length has to be checked as well as the number. Number 0 must still load:
// 255 / 4 = 63 in the first register, 0 in the last.
TEST(GfxPalette, APlaypalTooShortForThePaletteIsLeftAlone)
{
    std::string dir = MakeTempDir("pal");
    std::string one(768, '\0');
    for (int i = 0; i < 768; i++)
        one[i] = (char)(255 - i % 256);
    WriteFileBytes(dir + "/short.wad", BuildWad("PWAD", {{"PLAYPAL", one}}));
    OpenScreen("VGA256", 0, -1);
    ASSERT_TRUE(HandMadeMasterDir(dir + "/short.wad", "PLAYPAL"));
    std::vector<uint8_t> before(SysScreenPaletteRegisters(),
                                SysScreenPaletteRegisters() + 768);
    SetDoomPalette(1);
    EXPECT_EQ(memcmp(SysScreenPaletteRegisters(), before.data(), 768), 0);
    SetDoomPalette(0);
    EXPECT_EQ(SysScreenPaletteRegisters()[0], 255 / 4);
    EXPECT_EQ(SysScreenPaletteRegisters()[767], (255 - 767 % 256) / 4);
    MasterDir = nullptr;
}

// The expected registers are worked out in the parent from the file's bytes, and the forked child
// inherits them. MasterDir is cleared before the fork so that the child's palette comes from
// OpenMainWad and not from the hand-made entry. One round asks for a 256-colour mode at start-up,
// the other switches to it later.
TEST(GfxPalette, OpeningTwoHundredFiftySixColoursLoadsTheMainWadsPalette)
{
    /* The palette, divided by 4, as the file holds it. */
    std::string wad = ReadFileBytes(FreedoomWad());
    ASSERT_TRUE(HandMadeMasterDir(FreedoomWad(), "PLAYPAL"));
    std::string want;
    for (int i = 0; i < 768; i++)
        want += (char)((uint8_t)wad[(size_t)HandEntry.entry.offset + i] / 4);
    MasterDir = nullptr;
    for (int how : {0, 1}) {
        ChildResult r = InChild([&] {
            OpenMainWad(FreedoomWad());
            if (how == 0) {
                VideoMode = 2;
                InitGfx();
            } else {
                VideoMode = 0;
                InitGfx();
                SwitchToVGA256();
            }
            const uint8_t *reg = SysScreenPaletteRegisters();
            // A failed expectation inside the child would not reach the parent's test result, so
            // the child prints a word for the parent to look for. The explicit length of 768 is
            // needed because palette data can contain zero bytes.
            printf("[%s]\n", std::string((const char *)reg, 768) == want
                                 ? "loaded" : "different");
        });
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("[loaded]"), std::string::npos) << how << ": " << r.out;
    }
}

/* ---------------- opening and switching modes ---------------- */

/* One line saying which screen is open and how the globals stand. */
static void Report(const char *label)
{
    // Width and height are asked for only while a screen is open and print as 0 otherwise. The
    // tests below search for pieces of this exact line, so a change of wording here breaks them.
    printf("%s: GfxMode %d, %dx%d in %d colours, max %d,%d centre %d,%d\n", label,
           GfxMode, SysScreenIsOpen() ? SysScreenWidth() : 0,
           SysScreenIsOpen() ? SysScreenHeight() : 0, SysScreenColours(),
           ScrMaxX, ScrMaxY, ScrCenterX, ScrCenterY);
}

// A 256-colour start needs both the VESA driver and a VideoMode from 1 to 4, and GfxMode is then
// the negated number. Everything else, including -3, 5 and other drivers, falls back to 640x480 in
// 16 colours with GfxMode 2.
TEST(GfxModes, FirstStartChoosesTheUsersModeOrFallsBack)
{
    struct Case {
        const char *driver;
        int16_t videomode;
        const char *want;
    } cases[] = {
        {"VESA", 2, "GfxMode -2, 800x600 in 256 colours, max 799,599 centre 399,299"},
        {"VESA", 4, "GfxMode -4, 1280x1024 in 256 colours, max 1279,1023 centre 639,511"},
        {"VESA", 1, "GfxMode -1, 640x480 in 256 colours"},
        {"VGA256", 0, "GfxMode 2, 640x480 in 16 colours, max 639,479 centre 319,239"},
        {"VESA", 0, "GfxMode 2, 640x480 in 16 colours"},
        {"VESA", -3, "GfxMode 2, 640x480 in 16 colours"},
        {"VESA", 5, "GfxMode 2, 640x480 in 16 colours"},
        {"CGA", 2, "GfxMode 2, 640x480 in 16 colours"},
        {"VGA", 2, "GfxMode 2, 640x480 in 16 colours"},
    };
    for (const Case &c : cases) {
        // InitGfx remembers its first choice for the life of the process, so each case needs its
        // own child.
        ChildResult r = InChild([&] {
            BGIDriver = c.driver;
            VideoMode = c.videomode;
            InitGfx();
            Report("open");
        });
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("Switching to graphics mode...\nopen: " + std::string(c.want)),
                  std::string::npos) << c.driver << " " << c.videomode << ": " << r.out;
    }
}

// The mode is settled by the first InitGfx: setting VideoMode to 0 before the second has no effect
// and mode -3 returns. TermGfx sets GfxMode to 0, and a second call on the closed screen does
// nothing harmful.
TEST(GfxModes, LaterStartsReuseTheFirstChoice)
{
    ChildResult r = InChild([] {
        BGIDriver = "VESA";
        VideoMode = 3;
        InitGfx();
        TermGfx();
        Report("closed");
        TermGfx();
        VideoMode = 0;
        InitGfx();
        Report("again");
    });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("closed: GfxMode 0, 0x0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("again: GfxMode -3, 1024x768 in 256 colours"),
              std::string::npos) << r.out;
}

// There is nothing to fall back to below the 16-colour screen, so InitGfx ends the process with
// status 5. Had it returned, the child would have exited with 0.
TEST(GfxModes, AStandardScreenThatCannotOpenIsFatal)
{
    ChildResult r = InChild([] {
        VideoMode = 0;
        SysScreenFailDriver("VGA");
        InitGfx();
        Report("opened anyway");
    });
    EXPECT_EQ(r.status, 5) << r.out;
    EXPECT_NE(r.out.find("Program Error: *** graphics error: display driver VGA"),
              std::string::npos) << r.out;
}

// The switches return 1 when they changed the mode and 0 when the screen was already right. A
// browser can use that to tell whether it has to switch back.
TEST(GfxModes, SwitchingForTheBrowsersAndBack)
{
    ChildResult r = InChild([] {
        VideoMode = 0;
        InitGfx();
        printf("to256 %d\n", SwitchToVGA256());
        Report("browsing");
        printf("again %d\n", SwitchToVGA256());
        printf("to16 %d\n", SwitchToVGA16());
        Report("back");
        printf("again16 %d\n", SwitchToVGA16());
    });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("to256 1\nbrowsing: GfxMode -1, 640x480 in 256 colours, "
                         "max 639,479 centre 319,239\nagain 0\nto16 1\nback: GfxMode 2, 640x480 "
                         "in 16 colours, max 639,479 centre 319,239\nagain16 0\n"),
              std::string::npos) << r.out;
}

TEST(GfxModes, AStartUpTwoHundredFiftySixColourModeStaysThroughBrowsers)
{
    ChildResult r = InChild([] {
        BGIDriver = "VESA";
        VideoMode = 2;
        InitGfx();
        // The results go into variables first because C++ does not fix the order in which function
        // arguments are evaluated; inside the printf call the two switches could run the wrong way
        // round.
        int up = SwitchToVGA256();
        int down = SwitchToVGA16();
        printf("to256 %d to16 %d\n", up, down);
        Report("kept");
        TermGfx();
    });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("to256 0 to16 0\nkept: GfxMode -2, 800x600"),
              std::string::npos) << r.out;

    /* Mode 1 is GfxMode -1 like browsing: leaving a browser goes to 16
       colours, which stays until the screen is closed. */
    r = InChild([] {
        // SwitchToVGA256 finds a 256-colour mode and returns 0, yet SwitchToVGA16 does leave mode
        // -1, unlike -2 above. The start-up choice is still remembered, so closing and opening
        // again brings 256 colours back.
        BGIDriver = "VESA";
        VideoMode = 1;
        InitGfx();
        int up = SwitchToVGA256();
        int down = SwitchToVGA16();
        printf("to256 %d to16 %d\n", up, down);
        Report("left");
        TermGfx();
        InitGfx();
        Report("reopened");
    });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("to256 0 to16 1\nleft: GfxMode 2, 640x480 in 16 colours"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("reopened: GfxMode -1, 640x480 in 256 colours"),
              std::string::npos) << r.out;
}

// After the failure the 16-colour screen is open again with its globals restored, and colours are
// not translated: white is still 15.
TEST(GfxModes, AFailedTwoHundredFiftySixColourDriverStaysInSixteen)
{
    ChildResult r = InChild([] {
        VideoMode = 0;
        InitGfx();
        SysScreenFailDriver("VGA256");
        printf("to256 %d\n", SwitchToVGA256());
        Report("fallen back");
        printf("colour %d\n", TranslateToDoomColor(WHITE));
        // The driver would work again from here, but the switch still returns 0: one failure is
        // remembered and the driver is not tried again.
        SysScreenFailDriver(nullptr);
        printf("later %d\n", SwitchToVGA256());
        printf("to16 %d\n", SwitchToVGA16());
    });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("to256 0\nfallen back: GfxMode 2, 640x480 in 16 colours, max 639,479 "
                         "centre 319,239\n"
                         "colour 15\nlater 0\nto16 0\n"),
              std::string::npos) << r.out;
}

// The screen is filled with colour 7 first so that the clear has something to remove; 800 * 600
// gives the 480000 zero pixels. The line from 5 to 50 includes both ends, 46 pixels, and white is
// stored as entry 4 in this mode.
TEST(GfxModes, SettingsAfterOpeningAndTermGfxWhenClosed)
{
    ChildResult r = InChild([] {
        TermGfx();
        Report("never opened");
        VideoMode = 2;
        BGIDriver = "VESA";
        InitGfx();
        /* Black background and copy mode: a clear makes every pixel 0,
           and a line drawn twice stays. */
        SysScreenSetColor(7);
        SysScreenBar(0, 0, 799, 599);
        ClearScreen();
        printf("cleared %ld\n", CountColour(0));
        SetColor(WHITE);
        DrawScreenLine(5, 5, 50, 5);
        DrawScreenLine(5, 5, 50, 5);
        printf("line %ld of colour %d\n", CountColour(4), Pixel(5, 5));
    });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("never opened: GfxMode 0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("cleared 480000\nline 46 of colour 4\n"), std::string::npos)
        << r.out;
}
