/*
 * painters_test.cpp -- flats, pictures and wall textures drawn into the
 * headless screen, compared pixel by pixel with the test's own decoding
 * of the same lumps; and hand-made damaged lumps, which must draw what
 * they hold and never read outside themselves (the suite also runs under
 * AddressSanitizer).
 */
#include "textures/decode.h"

#include <array>

using namespace decode;
using screencheck::ShowsText;

namespace {

/* The wall browser's preview, where the size label has room on its left. */
const int PX1 = 300, PY1 = 100, PX2 = PX1 + 255, PY2 = PY1 + 127;

// The expected canvas is filled straight from the lump: byte i belongs to column i % 64 of row i /
// 64, so byte 130 is pixel (2, 2).
TEST(Flats, DrawnAsTheLumpHoldsThem)
{
    Start();
    for (const char *name : {"FLOOR0_1", "NUKAGE1", "CEIL5_2", "F_SKY1"}) {
        SCOPED_TRACE(name);
        std::string flat = Freedoom().Lump(name);
        // The size must hold before the loop below indexes 4096 bytes.
        ASSERT_EQ(flat.size(), 4096u);
        Canvas c(64, 64);
        for (int i = 0; i < 4096; i++)
            c.Set(i % 64, i / 64, U8(flat, i));
        ClearScreen();
        DisplayFloorTexture(200, 150, 263, 213, name);
        EXPECT_TRUE(ShowsCanvas(200, 150, 64, 64, c));
        // The row above and the column to the right must still be 0: x 199 to 264 is 66 pixels, y
        // 150 to 214 is 65. A flat reaching one pixel too far up or right would show here.
        EXPECT_EQ(screencheck::Count(199, 149, 264, 149, 0), 66);
        EXPECT_EQ(screencheck::Count(264, 150, 264, 214, 0), 65);
    }
}

TEST(Pictures, SpritesDrawnWithTheirOffsetsIgnored)
{
    Start();
    for (const char *name : {"TROOA1", "POSSA1", "PLAYA1", "SARGB5", "CYBRA1"}) {
        SCOPED_TRACE(name);
        std::string pic = Freedoom().Lump(name);
        ASSERT_FALSE(pic.empty());
        // Bytes 4 and 6 hold the picture's offsets. A sprite with both at zero would look the same
        // whether they were ignored or applied, and so would prove nothing.
        ASSERT_TRUE(S16(pic, 4) != 0 || S16(pic, 6) != 0) << "offsets are non-zero";
        Canvas c = Picture(pic);
        // Two blank pictures would also match, so the decoded sprite must have pixels to compare.
        ASSERT_GT(c.Drawn(), 100);
        ClearScreen();
        DisplayPic(PX1, PY1, PX2, PY2, name);
        EXPECT_TRUE(ShowsCanvas(PX1, PY1, 256, 128, c));
        /* Nothing outside the rectangle, even for a sprite taller than it. */
        EXPECT_EQ(screencheck::Count(PX1, PY2 + 1, PX2, PY2 + 40, 0), 256 * 40);
    }
}

TEST(Pictures, ColumnsFarFromTheFirstAreReadOneByOne)
{
    /* The title picture's last columns lie beyond the one big read. */
    Start();
    std::string pic = Freedoom().Lump("TITLEPIC");
    // The entry for column 319 stands at 8 + 4 * 319 = 1284, that for column 0 at 8. The distance
    // is checked first, because with the columns closer together the test could pass without a
    // column being read on its own.
    ASSERT_GT(S32(pic, 8 + 4 * 319) - S32(pic, 8), 60928);
    ClearScreen();
    DisplayPic(0, 0, 319, 199, "TITLEPIC");
    EXPECT_TRUE(ShowsCanvas(0, 0, 320, 200, Picture(pic)));
}

TEST(Pictures, ClippedToTheirRectangle)
{
    Start();
    std::string pic = Freedoom().Lump("TROOA1");
    // The expected picture is the top left 20 x 30 of the whole one. The rectangle 100..119 by
    // 100..129 includes both its ends.
    Canvas whole = Picture(pic), cut(20, 30);
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 20; x++)
            cut.Set(x, y, whole.At(x, y));
    DisplayPic(100, 100, 119, 129, "TROOA1");
    // Compared over an area larger than the whole sprite, so that pixels drawn past the 20 x 30
    // are looked at as well.
    EXPECT_TRUE(ShowsCanvas(100, 100, whole.w + 10, whole.h + 10, cut));
}

TEST(Pictures, MissingOnesShowTheGreyCross)
{
    Start();
    DisplayPic(100, 100, 355, 227, "NOSUCH");
    DisplayFloorTexture(400, 300, 463, 363, "NOFLAT");
    // The corners of both rectangles and the middle of the smaller one, (400 + 31, 300 + 31), lie
    // on the diagonals.
    for (auto [x, y] : std::vector<std::pair<int, int>>{
             {100, 100}, {355, 227}, {100, 227}, {355, 100}, {400, 300},
             {463, 363}, {400, 363}, {463, 300}, {431, 331}})
        EXPECT_EQ(Px(x, y), PAL_DARKGRAY) << x << ", " << y;
    // On the top edge but on neither diagonal: a frame or a filled box in place of the cross would
    // colour it.
    EXPECT_EQ(Px(200, 100), 0);
}

TEST(Pictures, AKeyWaitingStopsThemBeforeTheyDraw)
{
    Start();
    // The key is queued before either painter is called and the test reads none, so the first call
    // already finds it waiting.
    screencheck::Script("key a\n");
    DisplayPic(PX1, PY1, PX2, PY2, "TROOA1");
    DisplayWallTexture(PX1, PY1, PX2, PY2, "BIGDOOR1");
    // The whole screen is counted, not just the preview, which also rules out a label box cleared
    // or a label written on its left.
    EXPECT_EQ(screencheck::Count(0, 0, 639, 479, 0), 640 * 480);
    SysEventsFromText(nullptr);
}

/* The size label's box, where a stale label is left in another colour. */
const int LX1 = PX1 - 171, LY1 = PY1 + 40, LX2 = PX1 - 110, LY2 = PY1 + 50;
// Has to differ from the label's black and the panel's light grey, since ShowsLabel takes a pixel
// of this colour as a label not cleared.
const int STALE = 0x77;

/* Clears the screen, paints the browser's panel left of the preview and
   a stale label in its box. */
void Panel(void)
{
    // The order matters: the grey box goes over the cleared screen and the stale bar over the grey
    // box. The box ends at PX1 - 2, so the preview itself stays 0 for the counts made there.
    ClearScreen();
    SetColor(LIGHTGRAY);
    DrawScreenBox(PX1 - 200, PY1 - 10, PX1 - 2, PY2);
    SysScreenSetColor(STALE);
    SysScreenBar(LX1, LY1, LX2, LY2);
}

/* The label box cleared to light grey, with "%dx%d" in black at its left
   ("" for no label). */
::testing::AssertionResult ShowsLabel(const std::string &label)
{
    // Checked ahead of the text, so a label written over the old one without clearing the box
    // fails even when its letters are right.
    if (screencheck::Count(LX1, LY1, LX2, LY2, STALE) != 0)
        return ::testing::AssertionFailure() << "the old label is still there";
    if (!label.empty())
        return ShowsText(LX1, LY1, label.c_str(), PAL_BLACK);
    // With no label the box must be light grey throughout: 62 x 11 = 682 pixels.
    int grey = screencheck::Count(LX1, LY1, LX2, LY2, PAL_LIGHTGRAY);
    if (grey != (LX2 - LX1 + 1) * (LY2 - LY1 + 1))
        return ::testing::AssertionFailure() << "something drawn in the label box";
    return ::testing::AssertionSuccess();
}

/* Freedoom's textures, composed by the test and clipped to the preview. */
struct WallCase {
    const char *name;
    // Goes into the trace beside the name when a check fails.
    const char *why;
};

TEST(WallTextures, ComposedFromTheirPatches)
{
    const WallCase cases[] = {
        {"BIGDOOR1", "five patches"},
        {"TEKWALL3", "a patch with origin x -104 shows its part inside"},
        {"TEKWALL5", "negative origins x and y"},
        {"BRNPOIS2", "64 wide: the 128-wide patch covers only 64 columns"},
        {"P-SKY2", "1024 wide, cut at the preview's right edge"},
        {"BIGDOOR6", "from TEXTURE2"},
        {"SW1EXIT", "72 high with a patch at origin x -2"},
    };
    Start();
    for (const WallCase &k : cases) {
        SCOPED_TRACE(std::string(k.name) + ": " + k.why);
        TextureDef d = FindTexture(Freedoom(), k.name);
        ASSERT_GT(d.w, 0);
        Canvas c = Compose(Freedoom(), d);
        ASSERT_GT(c.Drawn(), 0);
        // Painted anew for every case, so that the label of the case before cannot satisfy the
        // check.
        Panel();
        DisplayWallTexture(PX1, PY1, PX2, PY2, k.name);
        EXPECT_TRUE(ShowsCanvas(PX1, PY1, 256, 128, c));
        // The label gives the texture's full size even where the preview cuts it: P-SKY2 is
        // labelled 1024x128 in a preview 256 wide.
        EXPECT_TRUE(ShowsLabel(std::to_string(d.w) + "x" + std::to_string(d.h)));
    }
}

/* A long label ("1024x128", P-SKY2's) is cleared whole by the next. */
TEST(WallTextures, TheNextLabelClearsALongOneWhole)
{
    Start();
    Panel();
    DisplayWallTexture(PX1, PY1, PX2, PY2, "P-SKY2");
    ASSERT_TRUE(ShowsText(LX1, LY1, "1024x128", PAL_BLACK));
    DisplayWallTexture(PX1, PY1, PX2, PY2, "BIGDOOR1");
    EXPECT_TRUE(ShowsText(LX1, LY1, "128x96", PAL_BLACK));
    // "128x96" takes six cells of 8 pixels, so whatever is black from LX1 + 48 on belongs to the
    // old label. "1024x128" is 64 pixels wide and the box only 62, so its last cell ends beyond
    // LX2; the count therefore runs on to LX1 + 103.
    EXPECT_EQ(screencheck::Count(LX1 + 8 * 6, LY1, LX1 + 8 * 13 - 1, LY2,
                                 PAL_BLACK), 0) << "a sliver of 1024x128";
}

TEST(WallTextures, SixtyFourWideCoversSixtyFourColumns)
{
    Start();
    DisplayWallTexture(PX1, PY1, PX2, PY2, "BRNPOIS2");
    EXPECT_GT(256 - screencheck::Count(PX1 + 63, PY1, PX1 + 63, PY2, 0), 100);
    // Columns 64 to 255 of the preview stay untouched: 192 x 128 = 24576 pixels.
    EXPECT_EQ(screencheck::Count(PX1 + 64, PY1, PX2, PY2, 0), 192 * 128);
}

TEST(WallTextures, UnknownNameLeavesNoLabelAndNoPicture)
{
    Start();
    Panel();
    DisplayWallTexture(PX1, PY1, PX2, PY2, "NOSUCHTX");
    // Panel left a stale label behind, so the painter has to clear the box even when it finds no
    // texture to describe.
    EXPECT_TRUE(ShowsLabel(""));
    EXPECT_EQ(screencheck::Count(PX1, PY1, PX2, PY2, 0), 256 * 128);
}

/* A patch WAD with two small patches and its own texture lumps. */
std::string TexturePwad(const std::string &tex1, const std::string &tex2,
                        const std::string &pnames)
{
    // Guard lumps stand on both sides of PNAMES and of TEXTURE1, so a read running over either end
    // meets a guard first; the damaged cases then look for GUARD on the screen. PATCHA holds 4 x 4
    // = 16 pixels of 0x51 and PATCHB 6 x 3 = 18 of 0x52, the numbers the tests below count.
    std::vector<Lump> lumps = {Guard("GUARD1"), {"PNAMES", pnames}, Guard("GUARD2"),
                               {"TEXTURE1", tex1}, Guard("GUARD3"),
                               {"PATCHA", SolidPic(4, 4, 0x51)},
                               {"PATCHB", SolidPic(6, 3, 0x52)}};
    // An empty string means a WAD with no TEXTURE2 at all, not one with an empty lump.
    if (!tex2.empty())
        lumps.push_back({"TEXTURE2", tex2});
    lumps.push_back(Guard("GUARD4"));
    return BuildWad("PWAD", lumps);
}

/* One texture record: name, size, placements (x, y, patch number). */
std::string Record(const std::string &name, int w, int h,
                   const std::vector<std::array<int, 3>> &patches,
                   int count = -1)
{
    // The head is 8 + 4 + 2 + 2 + 4 + 2 = 22 bytes. A count of zero or more is written as it
    // stands, even when it disagrees with the placements that follow; the default -1 writes their
    // real number.
    std::string r = Name8(name) + Le32(0) + Le16(w) + Le16(h) + Le32(0)
                    + Le16(count < 0 ? (int)patches.size() : count);
    // Ten bytes for each placement, so a record with one patch is 32 bytes long.
    for (auto &p : patches)
        r += Le16(p[0]) + Le16(p[1]) + Le16(p[2]) + Le16(1) + Le16(0);
    return r;
}

/* A TEXTURE lump of the records, with the count given or their number. */
const int64_t THEIR_NUMBER = INT64_MIN;
// THEIR_NUMBER lies outside the 32 bits of the count, so that a negative count such as -3 can
// still be asked for.
std::string TextureLump(const std::vector<std::string> &records,
                        int64_t count = THEIR_NUMBER)
{
    std::string offs, body;
    // Offsets are measured from the start of the lump, past the count and the offset table. Two
    // records of 32 bytes get the offsets 12 and 44.
    int32_t start = 4 + 4 * (int32_t)records.size();
    for (const std::string &r : records) {
        offs += Le32(start + (int32_t)body.size());
        body += r;
    }
    return Le32(count == THEIR_NUMBER ? (int32_t)records.size() : (int32_t)count)
           + offs + body;
}

std::string Pnames(const std::vector<std::string> &names)
{
    // The count and then eight bytes a name: two names make 20 bytes, which the case that cuts the
    // lump at 15 relies on.
    std::string s = Le32((int32_t)names.size());
    for (const std::string &n : names)
        s += Name8(n);
    return s;
}

TEST(WallTextures, TextureOneBeforeTextureTwo)
{
    // DUPTEX stands in both lumps with different sizes and patches, so the label and the colour
    // each tell which definition was used.
    std::string t1 = TextureLump({Record("DUPTEX", 8, 8, {{0, 0, 0}})});
    std::string t2 = TextureLump({Record("DUPTEX", 16, 16, {{0, 0, 1}}),
                                  Record("ONLYTWO", 16, 16, {{2, 1, 1}})});
    Start(TexturePwad(t1, t2, Pnames({"PATCHA", "PATCHB"})));
    Panel();
    DisplayWallTexture(PX1, PY1, PX2, PY2, "DUPTEX");
    EXPECT_TRUE(ShowsLabel("8x8"));
    EXPECT_EQ(screencheck::Count(PX1, PY1, PX2, PY2, 0x51), 16);
    EXPECT_EQ(screencheck::Count(PX1, PY1, PX2, PY2, 0x52), 0);

    Panel();
    DisplayWallTexture(PX1, PY1, PX2, PY2, "ONLYTWO");
    EXPECT_TRUE(ShowsLabel("16x16"));
    // PATCHB at origin (2, 1) fills columns 2 to 7 of rows 1 to 3, 18 pixels. The second count,
    // over the whole preview, finds the same 18, so none lie elsewhere.
    EXPECT_EQ(screencheck::Count(PX1 + 2, PY1 + 1, PX1 + 7, PY1 + 3, 0x52), 18);
    EXPECT_EQ(screencheck::Count(PX1, PY1, PX2, PY2, 0x52), 18);
}

/* Damaged texture definitions: what shows, and that nothing else does. */
struct BadTexture {
    const char *why;
    std::string tex1;
    std::string pnames;
    const char *label;          /* "" for none */
    int patcha;                 /* pixels of PATCHA's colour expected */
    int cross;                  /* 1 when the grey cross is expected */
};

TEST(WallTextures, DamagedDefinitionsDrawWhatTheyCan)
{
    std::string pn = Pnames({"PATCHA", "PATCHB"});
    std::string one = Record("BAD", 16, 16, {{0, 0, 0}});
    // The lump is only 4 + 4 + 32 = 40 bytes long, far short of offset 5000.
    std::string outside = Le32(1) + Le32(5000) + one;
    // Fifteen of the head's 22 bytes: the name, four bytes, the width and half of the height. The
    // record starts inside the lump but its size cannot be read.
    std::string cut = Le32(1) + Le32(8) + one.substr(0, 15);
    // Claims 50 patches where the lump has room for one; that one must still be drawn, giving 16
    // pixels.
    std::string longcount = TextureLump({Record("BAD", 16, 16, {{0, 0, 0}}, 50)});
    std::string lower = Pnames({"patcha"});
    // A damaged patch reference still gives the label, with the cross in place of the patch; a
    // definition that cannot be reached gives neither. Sizes are labelled as stored, so a width of
    // -5 reads "-5x64" with nothing drawn. PNAMES cut at 15 bytes keeps 3 of the second name's 8.
    const BadTexture cases[] = {
        {"patch number beyond PNAMES", TextureLump({Record("BAD", 16, 16, {{0, 0, 7}})}),
         pn, "16x16", 0, 1},
        {"negative patch number", TextureLump({Record("BAD", 16, 16, {{0, 0, -1}})}),
         pn, "16x16", 0, 1},
        {"PNAMES cut inside its second name", TextureLump({Record("BAD", 16, 16, {{0, 0, 1}})}),
         pn.substr(0, 15), "16x16", 0, 1},
        {"record offset outside the lump", outside, pn, "", 0, 0},
        {"record head cut by the lump's end", cut, pn, "", 0, 0},
        {"count far beyond the offsets", TextureLump({one}, 0x7fffffff), pn, "16x16", 16, 0},
        {"negative count", TextureLump({one}, -3), pn, "", 0, 0},
        {"patch count beyond the lump", longcount, pn, "16x16", 16, 0},
        {"negative width", TextureLump({Record("BAD", -5, 64, {{0, 0, 0}})}), pn, "-5x64", 0, 0},
        {"zero height", TextureLump({Record("BAD", 16, 0, {{0, 0, 0}})}), pn, "16x0", 0, 0},
        {"huge size", TextureLump({Record("BAD", 32767, 32767, {{0, 0, 0}})}), pn,
         "32767x32767", 16, 0},
        {"patch far off the area", TextureLump({Record("BAD", 16, 16, {{-30000, 30000, 0}})}),
         pn, "16x16", 0, 0},
        {"patch name in lower case", TextureLump({one}), lower, "16x16", 16, 0},
    };
    for (const BadTexture &k : cases) {
        SCOPED_TRACE(k.why);
        Start(TexturePwad(k.tex1, "", k.pnames));
        Panel();
        DisplayWallTexture(PX1, PY1, PX2, PY2, "BAD");
        EXPECT_TRUE(ShowsLabel(k.label));
        EXPECT_EQ(screencheck::Count(PX1, PY1, PX2, PY2, 0x51), k.patcha);
        if (k.cross) {
            EXPECT_EQ(Px(PX1, PY1), PAL_DARKGRAY);
            EXPECT_EQ(Px(PX1 + 15, PY1 + 15), PAL_DARKGRAY);
            EXPECT_EQ(Px(PX1 + 15, PY1), PAL_DARKGRAY);
            // The next pixel on the same diagonal: a cross drawn over the whole preview or over a
            // larger area would colour it.
            EXPECT_EQ(Px(PX1 + 16, PY1 + 16), 0) << "cut at the texture's area";
        } else {
            EXPECT_EQ(screencheck::Count(PX1, PY1, PX2, PY2, PAL_DARKGRAY), 0);
        }
        EXPECT_EQ(screencheck::Count(0, 0, 639, 479, GUARD), 0);
    }
}

/* Damaged pictures: the pixels they must show; nothing else may. */
struct BadPicture {
    const char *why;
    std::string lump;
    std::vector<std::array<int, 3>> pixels;     /* x, y, colour */
    bool last;                  /* the lump ends the data of the file */
};

// A run of n pixels downwards from y0 in one colour, for pictures whose columns are solid.
std::vector<std::array<int, 3>> ColumnOf(int x, int y0, int n, int colour)
{
    std::vector<std::array<int, 3>> v;
    for (int i = 0; i < n; i++)
        v.push_back({x, y0 + i, colour});
    return v;
}

TEST(Pictures, DamagedLumpsDrawWhatTheyHold)
{
    std::string col0 = Post(0, "\x01\x02") + "\xff";
    std::string posts;
    // One post of 5 bytes for each row and no end marker. In 512 bytes 102 posts fit (510 bytes)
    // and the next would end at 515, hence the 102 pixels expected of this lump.
    for (int r = 0; r < 130; r++)
        posts += Post(r, "\x03");
    std::string small = SolidPic(3, 5, 0x44);
    std::vector<std::array<int, 3>> smallpx;
    for (int x = 0; x < 3; x++)
        for (auto &p : ColumnOf(x, 0, 5, 0x44))
            smallpx.push_back(p);
    /* Column 1 lies before column 0, outside the block read from it. */
    std::string behind = Pic(2, 3, {8 + 8 + 6, 8 + 8}, Post(1, "\x0b") + "\xff"
                             + Post(0, "\x0c\x0d") + "\xff");
    // The expected pixels follow from the lump's bytes. In the wild offsets case the lump is 24 +
    // 7 = 31 bytes long, so only offset 24 leads to a column and 40 is already beyond the end. The
    // run cut to 5 bytes keeps the post's 3 leading bytes and two pixels, rows 2 and 3. Nine
    // columns need 8 + 36 bytes before their data, but that lump has 15.
    const BadPicture cases[] = {
        {"header cut short", std::string("\x03\x00\x03\x00\x00", 5), {}, false},
        {"negative width", Pic(-3, 3, {16}, col0), {}, false},
        {"offsets cut short of the width", Pic(9, 3, {8 + 4}, "") + col0.substr(0, 3), {}, true},
        {"wild column offsets", Pic(4, 3, {24, -5, 0x7ffffff0, 40}, col0),
         {{0, 0, 1}, {0, 1, 2}}, false},
        {"no end marker", Pic(1, 3, {12}, Post(0, "\x05\x06\x07")),
         {{0, 0, 5}, {0, 1, 6}, {0, 2, 7}}, false},
        {"pixel run past the lump's end", Pic(1, 9, {12}, Post(2, "\x09\x09\x09\x09\x09").substr(0, 5)),
         {{0, 2, 9}, {0, 3, 9}}, false},
        {"no end marker within 512 bytes", Pic(1, 130, {12}, posts), ColumnOf(0, 0, 102, 3),
         false},
        {"small picture ending the file", small, smallpx, true},
        {"column behind the first one's block", behind,
         {{0, 0, 0x0c}, {0, 1, 0x0d}, {1, 1, 0x0b}}, false},
    };
    for (const BadPicture &k : cases) {
        SCOPED_TRACE(k.why);
        std::vector<Lump> lumps = {Guard("GUARD1"), {"BADPIC", k.lump}};
        // Without the second guard the lump is the last data put into the WAD, so reading on would
        // leave the lump data altogether.
        if (!k.last)
            lumps.push_back(Guard("GUARD2"));
        Start(BuildWad("PWAD", lumps));
        DisplayPic(PX1, PY1, PX2, PY2, "BADPIC");
        Canvas c(256, 128);
        for (auto &p : k.pixels)
            c.Set(p[0], p[1], p[2]);
        EXPECT_TRUE(ShowsCanvas(PX1, PY1, 256, 128, c));
        EXPECT_EQ(screencheck::Count(0, 0, 639, 479, GUARD), 0);
    }
}

TEST(Pictures, DirectoryPromisingMoreThanTheFileHolds)
{
    /* The last lump's size reaches far past the end of the file. */
    std::string wad = BuildWad("PWAD", {{"BADPIC", SolidPic(2, 2, 0x33)}});
    std::vector<WadDirEntry> dir = ReadWadDirectory(wad);
    // The WAD's header holds the directory's offset at byte 8, and a directory entry has the
    // lump's offset first and its size 4 bytes on. The WAD has one lump, so this is that lump's
    // size.
    size_t at = (size_t)S32(wad, 8) + 4;
    wad.replace(at, 4, Le32(1000000));
    ASSERT_EQ(dir.size(), 1u);
    Start(wad);
    DisplayPic(PX1, PY1, PX2, PY2, "BADPIC");
    // The bytes themselves are complete and only the size is wrong, so the picture must appear
    // whole.
    Canvas c = Picture(SolidPic(2, 2, 0x33));
    EXPECT_TRUE(ShowsCanvas(PX1, PY1, 256, 128, c));
}

TEST(Flats, ShortFlatShowsWhatItHas)
{
    std::string flat(100, '\x21');
    Start(BuildWad("PWAD", {Guard("GUARD1"), {"SHORTFL", flat}, Guard("GUARD2")}));
    DisplayFloorTexture(200, 150, 263, 213, "SHORTFL");
    // 100 bytes are one full row of 64 and 36 pixels of the next, which ends at x 200 + 35.
    EXPECT_EQ(screencheck::Count(200, 150, 263, 213, 0x21), 100);
    EXPECT_EQ(Px(200 + 35, 151), 0x21);
    EXPECT_EQ(Px(200 + 36, 151), 0);
    EXPECT_EQ(screencheck::Count(0, 0, 639, 479, GUARD), 0);
}

} // namespace
