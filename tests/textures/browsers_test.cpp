/*
 * browsers_test.cpp -- the flat, wall texture and sprite browsers run on
 * Freedoom with scripted keys, and the prompt's view command: where they
 * stand, what their lists hold, the previews in the game's colours (read
 * from screenshots), the switch to 256 colours and back, and a key that
 * stops a drawing in progress.
 */
#include "textures/decode.h"
#include "display/display_helpers.h"
#include "level/levels.h"

using namespace decode;

namespace {

/* A screenshot the browser took, read back. */
struct Shot {
    PngImage img;
    // Reads outside the picture give -1, which equals no palette index, so a check that strays off
    // the picture or uses an empty shot does not match a colour by chance.
    int At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= img.width || y >= img.height)
            return -1;
        return img.pixels[(size_t)y * img.width + x];
    }
    PixelFn Fn(void) const
    {
        // The function holds a pointer to this shot, so the shot must outlive it.
        return [this](int x, int y) { return At(x, y); };
    }
};

/* Freedoom in the master directory, the 16-colour screen open, the
   font learnt; a scratch folder for the screenshots. */
std::string Begin(void)
{
    // Closing first gives each test a directory of Freedoom alone, whatever WAD the test before it
    // left open.
    CloseWadFiles();
    OpenMainWad(FreedoomWad());
    screencheck::OpenScreen();
    // Mode -1 is the 256-colour browsing screen. Starting in sixteen colours lets the tests see
    // the browser switch over and come back.
    if (GfxMode == -1)
        SwitchToVGA16();
    return MakeTempDir("browse");
}

void ReadShot(const std::string &path, Shot *s)
{
    // A failed assertion leaves only this helper: the calling test goes on, and its pixel checks
    // then fail as well.
    ASSERT_TRUE(ReadIndexedPng(path, &s->img)) << path;
}

/* The screenshot's colours are the game's palette, PLAYPAL's first. */
::testing::AssertionResult InGameColours(const Shot &s)
{
    std::string pal = Freedoom().Lump("PLAYPAL");
    if (s.img.palette.size() != 256)
        return ::testing::AssertionFailure() << s.img.palette.size() << " colours";
    for (int i = 0; i < 256; i++)
        for (int k = 0; k < 3; k++) {
            // PLAYPAL holds three bytes a colour, red first, while the screenshot's entry packs
            // them as 0xRRGGBB: the shifts for k = 0, 1, 2 are 16, 8 and 0.
            int want = U8(pal, 3 * i + k);
            int have = (int)(s.img.palette[i] >> (16 - 8 * k)) & 255;
            // The allowance of 3 is the most that losing the two low bits of a component can cost,
            // as when 255 becomes 252.
            if (abs(have - want) > 3)
                return ::testing::AssertionFailure()
                       << "entry " << i << " component " << k << " is " << have
                       << ", PLAYPAL has " << want;
        }
    return ::testing::AssertionSuccess();
}

/* The list lines from (x, y) show the names from index first on. */
::testing::AssertionResult ShowsList(const Shot &s, int x, int y, char **list,
                                     int n, int first, int lines)
{
    // Lines are 10 pixels apart. The check stops at the end of the list, so an empty list passes
    // without a pixel being read; callers that expect blank space must test it themselves.
    for (int k = 0; k < lines && first + k < n; k++) {
        ::testing::AssertionResult r =
            ShowsTextIn(s.Fn(), x, y + 10 * k, list[first + k], PAL_BLACK);
        if (!r)
            return r << " (line " << k << ")";
    }
    return ::testing::AssertionSuccess();
}

int IndexOf(char **list, int n, const char *name)
{
    for (int i = 0; i < n; i++)
        if (strcmp(list[i], name) == 0)
            return i;
    return -1;
}

TEST(WallBrowser, AtTheLeftEdgeInTheGamesColoursAndBackToSixteen)
{
    std::string dir = Begin();
    ReadWTextureNames();
    char name[9] = "BIGDOOR1";
    // The script has to be in place before the browser is called, because the call returns only
    // after a key ends it. The idle polls let the picture be finished before the shot.
    screencheck::Script("idle 1000\nshot " + dir + "/w.png\nkey Esc\n");
    // The place asked for, (100, 100), is not where the box is expected below: it has to stand at
    // the left edge.
    ChooseWallTexture(100, 100, "Wall texture", NumWTexture, WTexture, name);
    // Escape hands back an empty name, not the one passed in.
    EXPECT_STREQ(name, "");
    EXPECT_EQ(GfxMode, 2);
    EXPECT_EQ(SysScreenColours(), 16);

    Shot s;
    ReadShot(dir + "/w.png", &s);
    EXPECT_TRUE(InGameColours(s));
    /* 8 x 8 + 110 + 256 + 10 wide, 128 + 20 high, centred vertically. */
    int x0 = 0, y0 = (479 - 148) / 2;
    // Here y0 is 165. The box's light border starts at its top-left corner and its dark border
    // ends at (440, 313); one pixel further right is already background.
    EXPECT_EQ(s.At(x0, y0), PAL_WHITE);
    EXPECT_EQ(s.At(x0 + 440, y0 + 148), PAL_DARKGRAY);
    EXPECT_EQ(s.At(x0 + 441, y0 + 148), PAL_BLACK);
    EXPECT_TRUE(ShowsTextIn(s.Fn(), x0 + 13, y0 + 31, "BIGDOOR1", PAL_WHITE));
    // The list begins with the current name itself, followed by the next ten.
    EXPECT_TRUE(ShowsList(s, x0 + 110, y0 + 30, WTexture, NumWTexture,
                          IndexOf(WTexture, NumWTexture, "BIGDOOR1"), 11));
    EXPECT_TRUE(ShowsTextIn(s.Fn(), x0 + 6, y0 + 51, "128x96", PAL_BLACK));
    Canvas c = Compose(Freedoom(), FindTexture(Freedoom(), "BIGDOOR1"));
    // The texture is 128 x 96 but the whole 256 x 128 preview area is compared, so the part it
    // does not cover must be black.
    EXPECT_TRUE(ShowsCanvas(x0 + 177, y0 + 11, 256, 128, c, s.Fn()));
    ForgetWTextureNames();
}

TEST(WallBrowser, AKeyStopsTheDrawingAndTheNextNameIsDrawn)
{
    std::string dir = Begin();
    ReadWTextureNames();
    int i = IndexOf(WTexture, NumWTexture, "BIGDOOR1");
    // The index is used to find the following name, so the test stops here if the texture is not
    // listed.
    ASSERT_GE(i, 0);
    std::string next = WTexture[i + 1];
    /* Three polls pass: the painter's first two and the first patch's. */
    char name[9] = "BIGDOOR1";
    // The first shot falls in the middle of the drawing, and the Down key after it cuts that
    // drawing off. The second shot is taken once the next texture has had time to finish.
    screencheck::Script("idle 3\nshot " + dir + "/a.png\nkey Down\n"
                        "idle 1000\nshot " + dir + "/b.png\nkey Enter\n");
    ChooseWallTexture(-1, -1, "Wall texture", NumWTexture, WTexture, name);
    EXPECT_EQ(std::string(name), next);

    int x0 = 0, y0 = (479 - 148) / 2;
    Shot a, b;
    ReadShot(dir + "/a.png", &a);
    ReadShot(dir + "/b.png", &b);
    TextureDef big = FindTexture(Freedoom(), "BIGDOOR1");
    // With a single patch the interrupted picture would equal the complete one, and the comparison
    // below would prove nothing.
    ASSERT_GT(big.patches.size(), 1u);
    Canvas first = Compose(Freedoom(), big, 1);
    EXPECT_TRUE(ShowsCanvas(x0 + 177, y0 + 11, 256, 128, first, a.Fn()))
        << "only the first patch before the key";
    // The size label is there even though the drawing was stopped.
    EXPECT_TRUE(ShowsTextIn(a.Fn(), x0 + 6, y0 + 51, "128x96", PAL_BLACK));
    TextureDef d = FindTexture(Freedoom(), next);
    EXPECT_TRUE(ShowsCanvas(x0 + 177, y0 + 11, 256, 128, Compose(Freedoom(), d),
                            b.Fn()));
    EXPECT_TRUE(ShowsTextIn(b.Fn(), x0 + 6, y0 + 51,
                            std::to_string(d.w) + "x" + std::to_string(d.h),
                            PAL_BLACK));
    ForgetWTextureNames();
}

/*
 * A prompt longer than the names plus 12 widens the field column and
 * moves the preview right: the size label stays below the field, off the
 * name list, and the current name's picture is there before any key.
 */
TEST(WallBrowser, ALongPromptKeepsTheLabelOffTheList)
{
    std::string dir = Begin();
    ReadWTextureNames();
    char name[9] = "BIGDOOR1";
    screencheck::Script("idle 1000\nshot " + dir + "/w.png\nkey Esc\n");
    ChooseWallTexture(-1, -1, "Change it to the wall texture", NumWTexture,
                      WTexture, name);
    Shot s;
    ReadShot(dir + "/w.png", &s);
    /* 29 characters: the column is 17 wide, the preview at 8 * 17 + 113. */
    int x0 = 0, y0 = (479 - 148) / 2;
    // The list keeps its distance of 110 from the box's edge although the field column is wider.
    EXPECT_TRUE(ShowsList(s, x0 + 110, y0 + 30, WTexture, NumWTexture,
                          IndexOf(WTexture, NumWTexture, "BIGDOOR1"), 11));
    EXPECT_TRUE(ShowsTextIn(s.Fn(), x0 + 6, y0 + 51, "128x96", PAL_BLACK));
    Canvas c = Compose(Freedoom(), FindTexture(Freedoom(), "BIGDOOR1"));
    // The column is 9 characters wider than the usual 8, which moves the preview 72 pixels right,
    // from 177 to 249.
    EXPECT_TRUE(ShowsCanvas(x0 + 249, y0 + 11, 256, 128, c, s.Fn()));
    ForgetWTextureNames();
}

TEST(FlatBrowser, CentredWithItsPreviewAndTheChoiceReturned)
{
    std::string dir = Begin();
    ReadFTextureNames();
    int i = IndexOf(FTexture, NumFTexture, "FLOOR0_1");
    ASSERT_GE(i, 0);
    char name[9] = "FLOOR0_1";
    // The key comes first this time, so the shot shows the flat after FLOOR0_1, and Enter returns
    // that same one.
    screencheck::Script("key Down\nidle 10\nshot " + dir + "/f.png\nkey Enter\n");
    ChooseFloorTexture(0, 0, "Floor", NumFTexture, FTexture, name);
    EXPECT_STREQ(name, FTexture[i + 1]);
    EXPECT_EQ(GfxMode, 2);

    Shot s;
    ReadShot(dir + "/f.png", &s);
    /* 8 x 8 + 110 + 64 + 10 wide, 85 high, centred both ways. */
    int x0 = (639 - 248) / 2, y0 = (479 - 85) / 2;
    // The corner works out at (195, 197), although (0, 0) was asked for.
    EXPECT_EQ(s.At(x0, y0), PAL_WHITE);
    EXPECT_EQ(s.At(x0 + 248, y0 + 85), PAL_DARKGRAY);
    EXPECT_TRUE(ShowsList(s, x0 + 110, y0 + 30, FTexture, NumFTexture, i + 1, 5));
    std::string flat = Freedoom().Lump(FTexture[i + 1]);
    Canvas c(64, 64);
    // A flat is 64 rows of 64 raw bytes with no header: byte 130 is column 2 of row 2.
    for (int k = 0; k < 4096; k++)
        c.Set(k % 64, k / 64, U8(flat, k));
    EXPECT_TRUE(ShowsCanvas(x0 + 177, y0 + 11, 64, 64, c, s.Fn()));
    ForgetFTextureNames();
}

TEST(FlatBrowser, AStartUpTwoHundredFiftySixColourModeKeepsThePlace)
{
    std::string dir = Begin();
    ReadFTextureNames();
    // Opened after Begin, so that it replaces the sixteen-colour screen.
    OpenScreen("VESA", 2, -2);          /* 800 x 600, as the start-up opened it */
    SetDoomPalette(0);
    char name[9] = "FLOOR0_1";
    screencheck::Script("idle 10\nshot " + dir + "/f.png\nkey Esc\n");
    ChooseFloorTexture(20, 30, "Floor", NumFTexture, FTexture, name);
    // The browser was already in 256 colours, so it must neither switch modes nor move the box:
    // the position (20, 30) passed in is used as it is.
    EXPECT_EQ(GfxMode, -2);
    EXPECT_EQ(SysScreenWidth(), 800);
    Shot s;
    ReadShot(dir + "/f.png", &s);
    EXPECT_EQ(s.img.width, 800);
    EXPECT_EQ(s.At(20, 30), PAL_WHITE);
    EXPECT_EQ(s.At(20 + 248, 30 + 85), PAL_DARKGRAY);
    ForgetFTextureNames();
    TermGfx();
}

/* The sprites as the test reads them: between S_START and S_END, sorted. */
std::vector<std::string> SortedSprites(void)
{
    std::vector<std::string> v;
    bool in = false;
    for (const WadDirEntry &e : Freedoom().dir) {
        // The markers are not sprites: the end marker stops the walk before it is stored, and the
        // flag is set only after the push, which leaves the start marker out.
        if (e.name == "S_END")
            break;
        if (in)
            v.push_back(e.name);
        in = in || e.name == "S_START";
    }
    std::sort(v.begin(), v.end());
    return v;
}

TEST(SpriteBrowser, SortedSpritesFromTheFirstOn)
{
    std::string dir = Begin();
    std::vector<std::string> sprites = SortedSprites();
    // Guards against the test's own reading finding no sprite section, which would make the
    // comparisons below empty.
    ASSERT_GT(sprites.size(), 500u);
    // These pointers lead into the strings of sprites, which must not change while the list is in
    // use.
    std::vector<char *> list;
    for (std::string &n : sprites)
        list.push_back(n.data());
    screencheck::Script("idle 10\nshot " + dir + "/s.png\nkey End\nidle 10\nshot "
                        + dir + "/e.png\nkey Esc\n");
    // Without a name the browser starts at the first sprite in sorted order.
    ChooseSprite(300, 300, "Sprite viewer", nullptr);
    EXPECT_EQ(GfxMode, 2);

    int x0 = 0, y0 = (479 - 148) / 2;
    Shot s, e;
    ReadShot(dir + "/s.png", &s);
    ReadShot(dir + "/e.png", &e);
    EXPECT_TRUE(InGameColours(s));
    EXPECT_TRUE(ShowsTextIn(s.Fn(), x0 + 10, y0 + 8, "Sprite viewer", PAL_WHITE));
    EXPECT_TRUE(ShowsTextIn(s.Fn(), x0 + 13, y0 + 31, sprites[0], PAL_WHITE));
    EXPECT_TRUE(ShowsList(s, x0 + 110, y0 + 30, list.data(), (int)list.size(), 0, 11));
    Canvas first = Picture(Freedoom().Lump(sprites[0]));
    EXPECT_TRUE(ShowsCanvas(x0 + 177, y0 + 11, 256, 128, first, s.Fn()));
    /* End: the last sprite alone heads the list. */
    EXPECT_TRUE(ShowsTextIn(e.Fn(), x0 + 13, y0 + 31, sprites.back(), PAL_WHITE));
    // Only one line can be compared, since the list starts at its last entry.
    EXPECT_TRUE(ShowsList(e, x0 + 110, y0 + 30, list.data(), (int)list.size(),
                          (int)list.size() - 1, 1));
}

TEST(SpriteBrowser, ANameLongerThanEightIsCut)
{
    std::string dir = Begin();
    screencheck::Script("idle 10\nshot " + dir + "/s.png\nkey Esc\n");
    // Nine characters go in; the field is expected to hold the first eight.
    ChooseSprite(-1, -1, "Sprite viewer", "TROOA1XYZ");
    Shot s;
    ReadShot(dir + "/s.png", &s);
    int x0 = 0, y0 = (479 - 148) / 2;
    /* Not a sprite: light grey, and the missing picture's cross. */
    EXPECT_TRUE(ShowsTextIn(s.Fn(), x0 + 13, y0 + 31, "TROOA1XY", PAL_LIGHTGRAY));
    // Two opposite corners of the 256 x 128 preview, (0, 0) and (255, 127), stand for one stroke
    // of the cross.
    EXPECT_EQ(s.At(x0 + 177, y0 + 11), PAL_DARKGRAY);
    EXPECT_EQ(s.At(x0 + 177 + 255, y0 + 11 + 127), PAL_DARKGRAY);
}

/* A main WAD of only a palette and the sprites given. */
void SpriteWad(const std::vector<Lump> &lumps)
{
    // The palette is taken from Freedoom, so the colour indices checked in the shots mean the same
    // as in the other tests.
    std::vector<Lump> all = {{"PLAYPAL", Freedoom().Lump("PLAYPAL")}};
    all.insert(all.end(), lumps.begin(), lumps.end());
    std::string path = MakeTempDir("sprwad") + "/SPR.WAD";
    WriteFileBytes(path, BuildWad("IWAD", all));
    // Begin has opened Freedoom by now; it is closed so that its sprites cannot appear in the
    // list.
    CloseWadFiles();
    // The WAD records hold on to the file name, so it is stored for the rest of the run rather
    // than in this function's local string.
    OpenMainWad(Keep(path));
}

TEST(SpriteBrowser, ListsFromTheDirectory)
{
    struct Case {
        const char *why;
        std::vector<Lump> lumps;
        std::vector<std::string> shown;
    };
    // AFTERA0 lies behind the end marker and must not be listed. The second case stores its
    // sprites in reverse order, so a list in directory order would fail.
    const Case cases[] = {
        {"nothing between the markers", {{"S_START", ""}, {"S_END", ""}, {"AFTERA0", ""}}, {}},
        {"no end marker: to the directory's end",
         {{"S_START", ""}, {"ZZZZA0", SolidPic(2, 2, 9)}, {"AAAAA0", SolidPic(2, 2, 9)}},
         {"AAAAA0", "ZZZZA0"}},
        {"no start marker", {{"TROOA1", ""}, {"S_END", ""}}, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.why);
        std::string dir = Begin();
        SpriteWad(k.lumps);
        // Down is sent in every case, so moving within an empty list is exercised too.
        screencheck::Script("idle 10\nshot " + dir + "/s.png\nkey Down\nkey Esc\n");
        ChooseSprite(-1, -1, "Sprite viewer", nullptr);
        Shot s;
        ReadShot(dir + "/s.png", &s);
        int x0 = 0, y0 = (479 - 148) / 2;
        std::vector<char *> list;
        std::vector<std::string> names = k.shown;
        for (std::string &n : names)
            list.push_back(n.data());
        EXPECT_TRUE(ShowsList(s, x0 + 110, y0 + 30, list.data(), (int)list.size(), 0, 11));
        /* Below the names the list area is plain light grey. */
        int below = y0 + 30 + 10 * (int)names.size();
        // Starting from 1 keeps the strip searched at least 9 pixels wide when no name is
        // expected.
        size_t maxlen = 1;
        for (const std::string &n : names)
            maxlen = std::max(maxlen, n.size());
        int blacks = 0;
        // With two names the search runs from row 215 down to row 305, and one black pixel there
        // would betray a surplus name.
        for (int y = below; y <= y0 + 30 + 110; y++)
            for (int x = x0 + 110; x <= x0 + 110 + 8 * (int)maxlen; x++)
                blacks += s.At(x, y) == PAL_BLACK;
        EXPECT_EQ(blacks, 0);
    }
}

TEST(ViewCommand, BrowsesTheSpritesAndReturnsToThePrompt)
{
    screencheck::OpenScreen();          /* the font, for reading the shots */
    std::string dir = MakeTempDir("view");
    // The browser runs in another process, so its keys come from a file. The first shot and Escape
    // serve the command with a name, the second pair serves the one without.
    WriteFileBytes(dir + "/ev.txt", "idle 10\nshot " + dir + "/v1.png\nkey Esc\n"
                                    "idle 10\nshot " + dir + "/v2.png\nkey Esc\n");
    RunResult r = RunZal({"-v", "0", "-w", FreedoomWad()}, "v trooa1\nview\nq\n", dir,
                         {"ZAL_EVENTS=" + dir + "/ev.txt"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::vector<std::string> replies = PromptReplies(r.out);
    // Element 0 is the text before the first prompt, so elements 1 and 2 answer the two view
    // commands.
    ASSERT_GE(replies.size(), 3u) << r.out;
    EXPECT_EQ(replies[1], "Switching to graphics mode...\n");
    EXPECT_EQ(replies[2], "Switching to graphics mode...\n");

    int x0 = 0, y0 = (479 - 148) / 2;
    Shot a, b;
    ReadShot(dir + "/v1.png", &a);
    ReadShot(dir + "/v2.png", &b);
    EXPECT_EQ(a.img.width, 640);
    EXPECT_TRUE(InGameColours(a));
    EXPECT_TRUE(ShowsTextIn(a.Fn(), x0 + 10, y0 + 8, "Sprite viewer", PAL_WHITE));
    // The name was typed in small letters and has to show, and be found, in capitals.
    EXPECT_TRUE(ShowsTextIn(a.Fn(), x0 + 13, y0 + 31, "TROOA1", PAL_WHITE));
    EXPECT_TRUE(ShowsCanvas(x0 + 177, y0 + 11, 256, 128,
                            Picture(Freedoom().Lump("TROOA1")), a.Fn()));
    // The second command named no sprite, so it opens on the first one, not on the sprite viewed
    // before.
    EXPECT_TRUE(ShowsTextIn(b.Fn(), x0 + 13, y0 + 31, SortedSprites()[0], PAL_WHITE));
}

} // namespace
