/*
 * doom2_test.cpp -- the editor on DOOM II's levels (Freedoom's MAP01 ..
 * MAP32): the File menu's item, the file name a save proposes, the level
 * chooser listing MAPxx, and the Thing type menus' DOOM II types.
 */
#include "editor/loop_helpers.h"
#include "shell/shelltest.h"

namespace {

/* The editor fixture with Freedoom's DOOM II IWAD as the main WAD. */
class Doom2Session : public EditorSession {
protected:
    void SetUp() override
    {
        EditorSession::SetUp();
        CloseWadFiles();
        MainWad = Freedoom2Wad();
        OpenMainWad(Freedoom2Wad());
        ASSERT_EQ(GameDoom2, 1);
    }
};

/* Whether the text is drawn exactly at (x, y): its glyphs' pixels in the
   colour, every other pixel of its cells in another. */
bool TextExactlyAt(const Shot16 &img, int x, int y, const std::string &text,
                   int colour)
{
    for (size_t i = 0; i < text.size(); i++) {
        const uint8_t *g = SysFont8x8[(unsigned char)text[i]];
        for (int row = 0; row < 8; row++)
            for (int col = 0; col < 8; col++) {
                bool set = (g[row] & (0x80 >> col)) != 0;
                if ((img.At(x + 8 * (int)i + col, y + row) == colour) != set)
                    return false;
            }
    }
    return true;
}

/* Whether the text stands anywhere on the screen, in any one colour. */
bool TextShown(const Shot16 &img, const std::string &text)
{
    for (int y = 0; y + 8 <= img.height; y++)
        for (int x = 0; x + 8 * (int)text.size() <= img.width; x++)
            for (int c = 0; c < 16; c++)
                if (TextExactlyAt(img, x, y, text, c))
                    return true;
    return false;
}

}  // namespace

TEST_F(Doom2Session, FileMenuAndSaveNameUseTheMapName)
{
    ReadLevelData(0, 5);
    Run("key Alt+F\nshot " + Shot("file.png") + "\nkey Esc\n"
        "key F2\nshot " + Shot("f2.png") + "\nkey Esc\n"
        "key Esc\n", 0, 5);
    Shot16 img;
    ASSERT_TRUE(ReadShot(Shot("file.png"), &img));
    /* The first letters are hot keys, drawn in another colour. */
    for (const char *item : {"ave          F2", "s MAPxx F3", "rint           ",
                             "uit           Q"})
        EXPECT_TRUE(TextShown(img, item)) << item;
    ASSERT_TRUE(ReadShot(Shot("f2.png"), &img));
    EXPECT_TRUE(TextShown(img, "Name of the new WAD file:"));
    EXPECT_TRUE(TextShown(img, "MAP05.WAD"));
}

/* In DOOM the item keeps its ExMx. */
TEST_F(EditorSession, FileMenuOfDoomSaysExMx)
{
    ReadLevelData(1, 1);
    Run("key Alt+F\nshot " + Shot("file.png") + "\nkey Esc\nkey Esc\n");
    Shot16 img;
    ASSERT_TRUE(ReadShot(Shot("file.png"), &img));
    EXPECT_TRUE(TextShown(img, "s ExMx F3"));
    EXPECT_FALSE(TextShown(img, "MAPxx"));
}

/* e alone in DOOM II opens the chooser on MAP01; a typed number edits that
   level, and the log names it. */
TEST(Doom2Runs, EditWithoutANumberAsksForTheMap)
{
    std::string dir = MakeTempDir("chooser2");
    WriteFileBytes(dir + "/s.txt", "shot chooser.png\nkey Esc\n"
                                   "key Backspace\nkey 7\nkey Enter\nkey Esc\n");
    RunResult r = RunZal({"-w", Freedoom2Wad(), "-d", "-v", "0"}, "e\ne\nq\n", dir,
                         {"ZAL_EVENTS=s.txt"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    Shot16 img;
    ASSERT_TRUE(ReadShot(dir + "/chooser.png", &img));
    EXPECT_TRUE(TextShown(img, "Select a map number:"));
    EXPECT_TRUE(TextShown(img, "MAP01"));
    std::string log = ReadFileBytes(dir + "/ZAL.LOG");
    EXPECT_EQ(log.find("Editing MAP01"), std::string::npos) << log;
    EXPECT_NE(log.find(": Editing MAP07...\n"), std::string::npos) << log;
    EXPECT_NE(log.find(": Finished editing MAP07...\n"), std::string::npos) << log;
}
