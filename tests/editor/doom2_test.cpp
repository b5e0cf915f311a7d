/*
 * doom2_test.cpp -- the editor on DOOM II's levels (Freedoom's MAP01 ..
 * MAP32): the File menu's item, the file name a save proposes, the level
 * chooser listing MAPxx, and a session that edits MAP01 with a DOOM II
 * monster, saves it and plays the file in the game.
 */
#include "editor/loop_helpers.h"
#include "level/leveltest.h"
#include "shell/shelltest.h"
#include "support/doomplay.h"
#include "wad/wads.h"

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
        const uint8_t *g = SysFontGlyph((unsigned char)text[i]);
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

/*
 * e 1 on DOOM II's IWAD: a Vertex dragged, a Revenant added through the
 * Thing dialog, F2 with the rebuild; the file holds MAP01 with both, and
 * Chocolate Doom plays it as MAP01 with a demo.
 */
TEST_F(Doom2Session, EditedMap01SavesAndPlays)
{
    InitialScale = 4;
    ReadLevelData(0, 1);
    StartView v = ViewOfLevel(InitialScale);
    std::vector<int16_t> vs = PickableAtOwnPlace(v, KIND_VERTEX, 1);
    ASSERT_EQ(vs.size(), 1u);
    ObjectsNeeded(KIND_THING, KIND_VERTEX, 0);
    int16_t moved = vs[0];
    int vx = ScrX(v, Vertexes[moved].x), vy = ScrY(v, Vertexes[moved].y);
    Vertex was = Vertexes[moved];
    int16_t tox = MapXAt(v, vx + 8), toy = MapYAt(v, vy - 4);
    int16_t vertices = NumVertexes, things = NumThings;
    /* The Revenant goes a little off the first player's start. */
    int tx = -1, ty = -1;
    for (int16_t t = 0; t < NumThings; t++)
        if (Things[t].type == 1) {
            tx = ScrX(v, Things[t].x) + 12;
            ty = ScrY(v, Things[t].y) - 12;
        }
    ASSERT_TRUE(Inside(tx, ty));
    ASSERT_EQ(PickedAt(v, KIND_THING, tx, ty), -1);
    int16_t revx = MapXAt(v, tx), revy = MapYAt(v, ty);

    std::string dir = MakeTempDir("doom2save");
    WriteFileBytes(dir + "/s.txt",
                   "key v\n" + PointAt(vx, vy) + "key d\n" + MouseLine(vx + 4, vy - 2, 0)
                   + MouseLine(vx + 8, vy - 4, 0) + "key d\n"
                   + "key t\n" + PointAt(tx, ty) + "key Ins\n" + PointAt(tx, ty)
                   + "key Enter\ntype 1\ntype 2\ntype D\n"
                   + "key F2\nkey Enter\nkey y\nidle 2\n"
                   /* The builder lists MAP01's suspicious LineDefs. */
                   + "key Esc\nkey Esc\n");
    RunResult r = RunZal({"-w", Freedoom2Wad(), "-v", "0", "-z", "4"}, "e 1\nq\n", dir,
                         {"ZAL_EVENTS=s.txt"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Loading patch WAD file: MAP01.WAD..."), std::string::npos) << r.out;
    ASSERT_TRUE(FileExists(dir + "/MAP01.WAD")) << r.out;

    RawWad w(dir + "/MAP01.WAD");
    ASSERT_EQ(w.dir.size(), 11u);
    EXPECT_EQ(w.dir[0].name, "MAP01");
    EXPECT_EQ(w.dir[0].size, 0);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(w.dir[1 + i].name, LevelEntryNames[i]);
    std::string th = w.LevelLump("MAP01", "THINGS");
    ASSERT_EQ(th.size(), 10u * (things + 1));
    size_t last = 10u * things;
    EXPECT_EQ(w.I16(w.dir[1].offset + last + 6), 66) << "a Revenant";
    EXPECT_LE(abs(w.I16(w.dir[1].offset + last) - revx), 8);
    EXPECT_LE(abs(w.I16(w.dir[1].offset + last + 2) - revy), 8);
    /* The rebuild adds split Vertices after the level's own. */
    std::string vxl = w.LevelLump("MAP01", "VERTEXES");
    ASSERT_GE(vxl.size(), 4u * vertices);
    /* Dragged to the pointer, on the 8-unit grid. */
    int16_t nowx = w.I16(w.dir[4].offset + 4 * moved);
    int16_t nowy = w.I16(w.dir[4].offset + 4 * moved + 2);
    EXPECT_TRUE(nowx != was.x || nowy != was.y);
    EXPECT_LE(abs(nowx - tox), 4);
    EXPECT_LE(abs(nowy - toy), 4);
    EXPECT_EQ(nowx % 8, 0);
    EXPECT_EQ(nowy % 8, 0);
    EXPECT_NE(w.LevelLump("MAP01", "SEGS"), RawWad(Freedoom2Wad()).LevelLump("MAP01", "SEGS"));

    std::string demo = BuildLevelDemo("MAP01", WanderingMoves());
    ASSERT_GE(demo.size(), 4u);
    EXPECT_EQ(demo[2], 1) << "DOOM II demos name episode 1";
    EXPECT_EQ(demo[3], 1);
    PlayResult p = PlayDemo(Freedoom2Wad(), dir + "/MAP01.WAD", demo);
    if (!p.available)
        GTEST_SKIP() << "no Chocolate Doom or xvfb-run";
    EXPECT_TRUE(p.timed) << p.output;
}

/* F3 in DOOM II asks for the new level from MAP01 on; the file holds the
   level chosen, under its MAPxx marker. */
TEST(Doom2Runs, SaveAsAnotherMap)
{
    std::string dir = MakeTempDir("doom2f3");
    WriteFileBytes(dir + "/s.txt", "key F3\nkey Enter\nshot f3.png\n"
                                   "key Backspace\ntype 2\nkey Enter\nkey Esc\n");
    RunResult r = RunZal({"-w", Freedoom2Wad(), "-v", "0"}, "e 1\nq\n", dir,
                         {"ZAL_EVENTS=s.txt"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    Shot16 img;
    ASSERT_TRUE(ReadShot(dir + "/f3.png", &img));
    EXPECT_TRUE(TextShown(img, "Select a map number:"));
    EXPECT_TRUE(TextShown(img, "MAP01"));
    RawWad w(dir + "/MAP01.WAD");
    ASSERT_EQ(w.dir.size(), 11u) << r.out;
    EXPECT_EQ(w.dir[0].name, "MAP02");
    EXPECT_EQ(w.LevelLump("MAP02", "LINEDEFS"),
              RawWad(Freedoom2Wad()).LevelLump("MAP01", "LINEDEFS"));
}
