/*
 * screen_test.cpp -- the software screen of the platform layer: modes,
 * clipping of far-off lines and circles, XOR drawing, thick lines, the
 * clipping window and its origin, text, blocks and screenshots.
 */
#include "platform/platform.h"
#include "display_helpers.h"
#include "support/testutil.h"

#include <cmath>
#include <set>

// Draws through the SysScreen calls and reads the result back with Pixel, CountColour and
// Snapshot, which the tests compare with sizes, counts or shapes worked out by hand. The line
// tests share LinePixels, which wipes the screen, draws one line in colour 15 and returns the set
// of pixels hit. Mode, colour, XOR mode, thick lines and clipping window are state that stays set
// between calls. A test therefore opens its mode first, and switches thick lines, XOR and the
// window off again once it is done with them.
TEST(ScreenModes, DriversAndModesOpenAtTheirSizes)
{
    // The last row repeats VESA mode 2 in lower case, so driver names have to match whatever their
    // case.
    struct Case {
        const char *driver;
        int mode, width, height, colours;
    } cases[] = {
        {"VGA", 2, 640, 480, 16},     {"VESA", 0, 640, 400, 256},
        {"VESA", 1, 640, 480, 256},   {"VESA", 2, 800, 600, 256},
        {"VESA", 3, 1024, 768, 256},  {"VESA", 4, 1280, 1024, 256},
        {"VGA256", 0, 640, 480, 256}, {"vesa", 2, 800, 600, 256},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + std::to_string(c.mode));
        // The loop opens each mode on top of the one before without closing it, so a change of
        // mode has to work from an open screen. ASSERT stops the test here, because the sizes
        // below would otherwise describe the previous mode.
        ASSERT_EQ(SysScreenOpen(c.driver, c.mode), 0);
        EXPECT_EQ(SysScreenWidth(), c.width);
        EXPECT_EQ(SysScreenHeight(), c.height);
        EXPECT_EQ(SysScreenColours(), c.colours);
        EXPECT_TRUE(SysScreenIsOpen());
        /* A fresh mode is cleared. */
        EXPECT_EQ(CountColour(0), (long)c.width * c.height);
    }
    SysScreenClose();
    EXPECT_FALSE(SysScreenIsOpen());
}

TEST(ScreenModes, UnknownDriversAndModesFailWithATextNamingThem)
{
    struct Case {
        const char *driver;
        int mode;
        const char *text;
    } cases[] = {
        {"VGA", 0, "VGA has no mode 0"}, {"VGA", 1, "no mode 1"},
        {"VESA", 5, "no mode 5"},        {"VESA", -1, "no mode -1"},
        {"VGA256", 1, "no mode 1"},      {"SVGA", 0, "\"SVGA\""},
        {"", 2, "no display driver"},
    };
    for (const Case &c : cases) {
        int err = SysScreenOpen(c.driver, c.mode);
        EXPECT_LT(err, 0) << c.driver << " " << c.mode;
        // Only a part of each text is looked for, so the wording around it may change as long as
        // the mode number or the driver's name stays in.
        EXPECT_NE(std::string(SysScreenErrorText(err)).find(c.text),
                  std::string::npos) << SysScreenErrorText(err);
    }
}

TEST(ScreenModes, DrawingWithNoModeOpenDoesNothing)
{
    ASSERT_EQ(SysScreenOpen("VGA", 2), 0);
    SysScreenSetColor(15);
    // Paints 100 pixels so that the picture is not blank: a close that wiped it, or a later call
    // that still drew, would then show in the comparison.
    SysScreenBar(0, 0, 9, 9);
    std::vector<uint8_t> before = Snapshot();
    SysScreenClose();
    SysScreenLine(0, 0, 639, 479);
    SysScreenBar(0, 0, 639, 479);
    SysScreenText(0, 0, "x");
    SysScreenCircle(100, 100, 50);
    SysScreenPutPixel(5, 5, 3);
    // This Snapshot is taken with the screen closed, so the picture has to outlive its mode.
    EXPECT_EQ(Snapshot(), before);
}

TEST(ScreenModes, ColoursAreMaskedToTheMode)
{
    ASSERT_EQ(SysScreenOpen("VGA", 2), 0);
    SysScreenSetColor(0x1E);            /* 30: yellow in 16 colours */
    SysScreenPutPixel(0, 0, 0x13);
    // A bar with equal corners is one pixel. It is used because it draws in the current colour,
    // while SysScreenPutPixel is given its own.
    SysScreenBar(1, 0, 1, 0);
    EXPECT_EQ(Pixel(0, 0), 3);
    EXPECT_EQ(Pixel(1, 0), 14);
    ASSERT_EQ(SysScreenOpen("VGA256", 0), 0);
    // With 256 colours eight bits are kept, 0x1E5 & 0xFF = 0xE5; with 16 colours above only four,
    // 0x1E & 0x0F = 14 and 0x13 & 0x0F = 3.
    SysScreenSetColor(0x1E5);
    SysScreenBar(1, 0, 1, 0);
    EXPECT_EQ(Pixel(1, 0), 0xE5);
}

/* Pixels drawn by one line call on an empty screen. */
static std::set<std::pair<int, int>> LinePixels(int x1, int y1, int x2, int y2)
{
    SysScreenClear();
    // Colour 15 stays set after the return, and the clipping test relies on it when it draws its
    // second line.
    SysScreenSetColor(15);
    SysScreenLine(x1, y1, x2, y2);
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < SysScreenHeight(); y++)
        for (int x = 0; x < SysScreenWidth(); x++)
            if (Pixel(x, y))
                s.insert({x, y});
    // The set is empty when the whole line was clipped away, which the tests of lines off the
    // screen look for.
    return s;
}

TEST(ScreenLines, EndsAreIncludedAndBothDirectionsAgree)
{
    OpenScreen("VGA", 2, 2);
    int lines[][4] = {{10, 10, 10, 10}, {10, 10, 20, 10}, {10, 10, 10, 30},
                      {3, 7, 40, 22},   {3, 7, 12, 60},   {50, 5, 5, 27},
                      {0, 0, 9, 9},     {7, 100, 100, 99}};
    for (auto &l : lines) {
        auto fwd = LinePixels(l[0], l[1], l[2], l[3]);
        auto back = LinePixels(l[2], l[3], l[0], l[1]);
        // Where the true line passes halfway between two pixels, both directions must round to the
        // same one, or drawing a line backwards in XOR mode would not erase it.
        EXPECT_EQ(fwd, back);
        EXPECT_TRUE(fwd.count({l[0], l[1]}));
        EXPECT_TRUE(fwd.count({l[2], l[3]}));
        int dx = std::abs(l[2] - l[0]), dy = std::abs(l[3] - l[1]);
        // One pixel for each step along the longer axis: from (3,7) to (40,22) dx is 37 and dy 15,
        // so 38 pixels. The first case, a single point, gives 0 + 1 = 1.
        EXPECT_EQ((int)fwd.size(), std::max(dx, dy) + 1);
    }
}

TEST(ScreenLines, ClippingKeepsThePixelsTheFullLineHas)
{
    OpenScreen("VGA", 2, 2);
    /* Lines drawn whole, then through a window whose origin shifts them
       back: the same pixels inside, none outside. */
    int lines[][4] = {{5, 7, 600, 300},  {600, 10, 20, 470}, {300, 0, 310, 479},
                      {0, 240, 639, 250}, {30, 400, 500, 20}, {100, 100, 400, 400}};
    const int wx1 = 150, wy1 = 120, wx2 = 420, wy2 = 330;
    for (auto &l : lines) {
        auto whole = LinePixels(l[0], l[1], l[2], l[3]);
        SysScreenClear();
        SysScreenViewport(wx1, wy1, wx2, wy2);
        // Window coordinates start at its top left corner, so the end (5,7) becomes (-145,-113)
        // and lands on the same screen pixel as before.
        SysScreenLine(l[0] - wx1, l[1] - wy1, l[2] - wx1, l[3] - wy1);
        SysScreenViewportReset();
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++) {
                bool inside = x >= wx1 && x <= wx2 && y >= wy1 && y <= wy2;
                bool want = inside && whole.count({x, y});
                // A line cut at the window's edge and started afresh from the rounded crossing
                // point could run one pixel beside the whole line. Comparing each pixel of the
                // screen, inside and outside, catches that.
                ASSERT_EQ(Pixel(x, y) != 0, want) << x << "," << y;
            }
    }
}

TEST(ScreenLines, FarOffEndsKeepTheTrueSlope)
{
    OpenScreen("VGA", 2, 2);
    /* The whole 16-bit map diagonal at scale 1 through the centre. */
    auto diag = LinePixels(-32768 + 319, -32768 + 239, 32767 + 319, 32767 + 239);
    // On this diagonal x - y is 319 - 239 = 80, so rows 0 to 479 fall in columns 80 to 559, all on
    // the screen: one pixel a row.
    EXPECT_EQ(diag.size(), 480u);
    for (auto &p : diag)
        EXPECT_EQ(p.first - p.second, 80);

    /* Ends beyond 16 and even 31 bits: one pixel a column, each within
       half a pixel of the true line y = 240 + (x - 320) / 3. */
    int cases[][4] = {{320 - 300000, 240 - 100000, 320 + 300000, 240 + 100000},
                      {320 + 1998000000, 240 + 666000000,
                       320 - 1998000000, 240 - 666000000}};
    // In the second case the ends lie 3996000000 columns apart, more than a signed 32-bit int
    // holds, so the slope has to be worked out in a wider type.
    for (auto &c : cases) {
        auto px = LinePixels(c[0], c[1], c[2], c[3]);
        std::set<int> columns;
        for (auto &p : px) {
            columns.insert(p.first);
            double want = 240.0 + (p.first - 320) / 3.0;
            EXPECT_LE(std::fabs(p.second - want), 0.5 + 1e-6) << p.first;
        }
        EXPECT_EQ(columns.size(), 640u);
        // Together with the 640 different columns this means exactly one pixel in each. The line
        // stays on the screen all the way, from row 133 at the left edge to row 346 at the right.
        EXPECT_EQ(px.size(), 640u);
    }
    /* Lines wholly outside draw nothing. */
    EXPECT_TRUE(LinePixels(-5, -5, -100000, 700).empty());
    EXPECT_TRUE(LinePixels(2147483647, 0, 2147483647, 479).empty());
    EXPECT_TRUE(LinePixels(-2147483647, -2147483647, -1, -1).empty());
}

TEST(ScreenLines, XorTwiceLeavesTheScreenAsItWas)
{
    OpenScreen("VGA256", 0, -1);
    // Neighbours differ by 7 along a row and by 13 down a column, so a pixel put back in the wrong
    // place would show.
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            SysScreenPutPixel(x, y, (x * 7 + y * 13) & 255);
    std::vector<uint8_t> before = Snapshot();
    SysScreenSetColor(0x5A);
    SysScreenSetXorMode(1);
    for (int thick = 0; thick <= 1; thick++) {
        SysScreenSetThickLines(thick);
        SysScreenLine(-40, 20, 700, 300);
        SysScreenLine(320, -900, 321, 900);
        SysScreenCircle(320, 240, 100);
        SysScreenCircle(0, 0, 0);
        // Makes sure that something was drawn, as calls that did nothing would pass the restoring
        // check below.
        EXPECT_NE(Snapshot(), before);
        SysScreenLine(-40, 20, 700, 300);
        SysScreenLine(320, -900, 321, 900);
        SysScreenCircle(320, 240, 100);
        SysScreenCircle(0, 0, 0);
        EXPECT_EQ(Snapshot(), before);
    }
    /* XOR touches each pixel of a line or circle once: drawn once over
       black it gives as many pixels as drawn in copy mode. */
    SysScreenSetThickLines(1);
    SysScreenClear();
    SysScreenLine(10, 10, 300, 200);
    SysScreenCircle(400, 300, 77);
    // A pixel hit twice would be back at 0, since 0 ^ 0x5A ^ 0x5A = 0, and the count would fall
    // short. The two shapes do not cancel each other: the line ends 141 pixels from the circle's
    // centre, well outside its radius of 77.
    long xored = CountColour(0x5A);
    SysScreenSetXorMode(0);
    SysScreenClear();
    SysScreenLine(10, 10, 300, 200);
    SysScreenCircle(400, 300, 77);
    EXPECT_EQ(CountColour(0x5A), xored);
    SysScreenSetThickLines(0);
}

TEST(ScreenLines, ThickLinesAreThreePixelsAcrossTheMinorAxis)
{
    OpenScreen("VGA", 2, 2);
    SysScreenSetThickLines(1);
    auto flat = LinePixels(100, 50, 200, 60);
    // The line is flatter than it is steep, so it is widened up and down: 101 columns of 3 pixels,
    // with nothing added beyond its ends.
    EXPECT_EQ(flat.size(), 3u * 101);
    for (int x = 100; x <= 200; x++) {
        int n = 0;
        for (int y = 0; y < 480; y++)
            n += Pixel(x, y) != 0;
        EXPECT_EQ(n, 3) << x;
    }
    auto steep = LinePixels(300, 10, 305, 200);
    EXPECT_EQ(steep.size(), 3u * 191);
    // A steep line is widened sideways instead, one pixel left and right of its own column 300 in
    // the first row.
    EXPECT_TRUE(steep.count({299, 10}));
    EXPECT_TRUE(steep.count({301, 10}));
    SysScreenSetThickLines(0);
}

TEST(ScreenCircles, PixelsLieOnTheRadiusWithoutGaps)
{
    OpenScreen("VGA", 2, 2);
    SysScreenSetColor(15);
    for (int r : {1, 2, 5, 10, 37, 100, 200}) {
        SysScreenClear();
        SysScreenCircle(320, 240, r);
        // Kept relative to the centre, so that mirroring a pixel is a change of sign and the
        // diagonal a swap of x and y.
        std::set<std::pair<int, int>> px;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++)
                if (Pixel(x, y))
                    px.insert({x - 320, y - 240});
        for (auto &p : px) {
            double d = std::hypot(p.first, p.second);
            EXPECT_LT(std::fabs(d - r), 1.0) << r << ": " << p.first << "," << p.second;
            /* Symmetric in both axes and the diagonal. */
            EXPECT_TRUE(px.count({-p.first, p.second}));
            EXPECT_TRUE(px.count({p.first, -p.second}));
            EXPECT_TRUE(px.count({p.second, p.first}));
            /* Connected: a neighbour on either side along the ring. */
            int neighbours = 0;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    if ((dx || dy) && px.count({p.first + dx, p.second + dy}))
                        neighbours++;
            // Fewer than two neighbours would mean a gap in the ring. At radius 1 the four axis
            // points alone are enough: (1,0) touches (0,1) and (0,-1) at the corners.
            EXPECT_GE(neighbours, 2);
        }
        // Also catches a circle that drew nothing, for which the loop above has no pixel to test.
        EXPECT_TRUE(px.count({r, 0}) && px.count({0, -r}));
    }
    SysScreenClear();
    SysScreenCircle(5, 6, 0);
    EXPECT_EQ(CountColour(15), 1);
    EXPECT_EQ(Pixel(5, 6), 15);
    // A negative radius draws nothing, so the one pixel of the radius 0 circle is still the only
    // one.
    SysScreenCircle(5, 6, -3);
    EXPECT_EQ(CountColour(15), 1);
}

TEST(ScreenCircles, HugeCirclesDrawOnlyTheirVisibleArc)
{
    OpenScreen("VGA", 2, 2);
    SysScreenSetColor(15);
    /* Centre far to the right: the arc crosses the screen near x = 300. */
    SysScreenClear();
    SysScreenCircle(1000300, 240, 1000000);
    EXPECT_EQ(Pixel(300, 240), 15);
    // The arc is almost straight here: 240 rows from the centre it has moved 240 * 240 / 2000000,
    // about 0.03 of a pixel. Each of the 480 rows gets a pixel, and the upper limit allows two.
    long n = CountColour(15);
    EXPECT_GE(n, 480);
    EXPECT_LE(n, 2 * 480);
    /* Wholly off screen, or beyond the size limit: nothing. */
    SysScreenClear();
    SysScreenCircle(-5000, 240, 1000);
    SysScreenCircle(320, 240, 2000000000);
    EXPECT_EQ(CountColour(15), 0);
}

TEST(ScreenBars, CornersIncludedInEitherOrderAndClipped)
{
    OpenScreen("VGA", 2, 2);
    SysScreenSetColor(4);
    SysScreenBar(20, 30, 10, 15);
    // Both corners belong to the bar: columns 10 to 20 are 11 and rows 15 to 30 are 16.
    EXPECT_EQ(CountColour(4), 11 * 16);
    EXPECT_EQ(Pixel(10, 15), 4);
    EXPECT_EQ(Pixel(20, 30), 4);
    EXPECT_EQ(Pixel(21, 30), 0);
    SysScreenClear();
    SysScreenBar(-100000, -5, 100000, 2);
    EXPECT_EQ(CountColour(4), 640 * 3);
}

TEST(ScreenWindow, OriginMovesAndWindowClips)
{
    OpenScreen("VGA256", 0, -1);
    SysScreenViewport(100, 50, 109, 59);
    SysScreenPutPixel(0, 0, 7);
    SysScreenPutPixel(9, 9, 8);
    // Colour 9 is put only outside the window, so the count of 9 further down must be 0. The
    // block's own 9 sits in its third row, which is clipped too.
    SysScreenPutPixel(10, 0, 9);        /* just outside */
    SysScreenPutPixel(-1, 0, 9);
    EXPECT_EQ(SysScreenGetPixel(0, 0), 7);
    SysScreenSetColor(3);
    SysScreenBar(-20, -20, 30, 30);
    uint8_t block[4 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Only columns 8 and 9 and rows 8 and 9 of the window are left, so of the 4 by 3 block just 1,
    // 2, 5 and 6 appear.
    SysScreenPutBlock(8, 8, 4, 3, block);
    SysScreenViewportReset();
    EXPECT_EQ(Pixel(100, 50), 3);
    EXPECT_EQ(Pixel(108, 58), 1);
    EXPECT_EQ(Pixel(109, 58), 2);
    EXPECT_EQ(Pixel(108, 59), 5);
    EXPECT_EQ(Pixel(109, 59), 6);
    EXPECT_EQ(CountColour(9), 0);
    // The bar fills the 10 by 10 window and the block covers 4 of its pixels: 96 + 4 = 100.
    EXPECT_EQ(CountColour(3) + CountColour(1) + CountColour(2) + CountColour(5)
                  + CountColour(6), 100);
    /* Blocks put at the origin of the whole screen and beyond its edges. */
    SysScreenClear();
    SysScreenPutBlock(638, 478, 4, 3, block);
    EXPECT_EQ(Pixel(638, 478), 1);
    EXPECT_EQ(Pixel(639, 479), 6);
    EXPECT_EQ(CountColour(0), 640 * 480 - 4);
}

TEST(ScreenText, GlyphsAreDrawnTransparentlyAndClipped)
{
    OpenScreen("VGA", 2, 2);
    SysScreenSetColor(1);
    SysScreenBar(0, 0, 639, 479);
    SysScreenSetColor(14);
    SysScreenText(10, 20, "\xDB\xDB");  /* full blocks */
    EXPECT_EQ(CountColour(14), 128);
    EXPECT_EQ(Pixel(10, 20), 14);
    // Two glyphs of 8 by 8 end at column 10 + 16 - 1 = 25 and row 20 + 8 - 1 = 27.
    EXPECT_EQ(Pixel(25, 27), 14);
    EXPECT_EQ(Pixel(26, 27), 1);
    /* A space leaves the background; half a glyph past the edge is cut. */
    SysScreenSetColor(1);
    SysScreenBar(0, 0, 639, 479);
    SysScreenSetColor(14);
    // The space takes columns 628 to 635, so the block starts at 636 and keeps 4 columns and 4
    // rows, 16 pixels. The one at (-4,-4) keeps as many in the opposite corner.
    SysScreenText(628, 476, " \xDB");
    SysScreenText(-4, -4, "\xDB");
    EXPECT_EQ(CountColour(14), 16 + 16);
    EXPECT_EQ(Pixel(636, 476), 14);
    EXPECT_EQ(Pixel(635, 476), 1);
    /* The check mark and the degree sign of code page 437 are there. */
    for (const char *s : {"\xFB", "\xF8", "A", "~"}) {
        SysScreenClear();
        SysScreenText(0, 0, s);
        EXPECT_GT(CountColour(14), 4) << (int)(unsigned char)s[0];
    }
}

TEST(ScreenPalette, RegistersTakeSixBitsAndShotsShowThem)
{
    std::string dir = MakeTempDir("shot");
    OpenScreen("VGA256", 0, -1);
    uint8_t pal[768];
    // The cast wraps at 256, a multiple of 64, so the low six bits stay those of i * 5: for i =
    // 100, 500 is stored as 244, and both give 52.
    for (int i = 0; i < 768; i++)
        pal[i] = (uint8_t)(i * 5);
    SysScreenSetPalette(pal);
    const uint8_t *reg = SysScreenPaletteRegisters();
    for (int i = 0; i < 768; i++)
        ASSERT_EQ(reg[i], (i * 5) & 63);
    SysScreenSetColor(200);
    SysScreenBar(10, 10, 20, 20);
    ASSERT_EQ(SysScreenShot((dir + "/a.png").c_str()), 0);
    PngImage img;
    ASSERT_TRUE(ReadIndexedPng(dir + "/a.png", &img));
    EXPECT_EQ(img.width, 640);
    EXPECT_EQ(img.height, 480);
    ASSERT_EQ(img.palette.size(), 256u);
    /* 6-bit components shown as 8 bits: 63 is 255, 21 is 85. */
    auto expand = [](int v) { return (uint32_t)((v << 2) | (v >> 4)); };
    // Colour 200 has its three components at 600 to 602. They hold 56, 61 and 2, which expand to
    // 227, 247 and 8, so the entry is 0xE3F708.
    EXPECT_EQ(img.palette[200], expand(reg[600]) << 16 | expand(reg[601]) << 8
                                    | expand(reg[602]));
    EXPECT_EQ(img.pixels, Snapshot());

    /* The 16-colour mode shows the standard VGA colours. */
    OpenScreen("VGA", 2, 2);
    SysScreenSetColor(14);
    SysScreenBar(0, 0, 3, 3);
    ASSERT_EQ(SysScreenShot((dir + "/b.png").c_str()), 0);
    ASSERT_TRUE(ReadIndexedPng(dir + "/b.png", &img));
    ASSERT_EQ(img.palette.size(), 16u);
    // Entry 6 is brown, 0xAA5500, with its green halved, and so breaks the regular pattern of the
    // other dark colours.
    uint32_t vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                        0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(img.palette[i], vga[i]) << i;
    EXPECT_EQ(img.pixels, Snapshot());
    EXPECT_NE(SysScreenShot((dir + "/no/such/dir.png").c_str()), 0);
}
