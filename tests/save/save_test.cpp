/*
 * save_test.cpp -- saving a level: the file's layout, what is written from
 * memory and what is copied, the rebuild question, REJECT and BLOCKMAP as
 * laid out, the Node tree's order, the split Vertices, and saves that are
 * refused or fail, which must leave the old file and the level alone.
 */
#include "save/savecheck.h"
#include "nodes/nodes.h"
#include "support/doomplay.h"

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>

using namespace screencheck;

namespace {

/* A square room 0..size with the player's start in it, as file lumps. */
struct RoomLevel {
    std::string things, linedefs, sidedefs, vertexes, sectors;
    // Recognisable filler, sized as two Segs of 12 bytes, two SSectors of 4 and one Node of 28. A
    // rebuild cannot produce these letters, so finding them in a saved file proves the entry was
    // copied.
    std::string segs = std::string(24, 'S'), ssectors = std::string(8, 'U'),
                nodes = std::string(28, 'N'), reject = "R",
                blockmap = std::string(50, 'B');

    explicit RoomLevel(int x0 = 0, int y0 = 0, int x1 = 256, int y1 = 256)
    {
        things = ThingBytes((x0 + x1) / 2, (y0 + y1) / 2, 90, 1, 7);
        vertexes = Le16(x0) + Le16(y0) + Le16(x0) + Le16(y1) + Le16(x1) +
                   Le16(y1) + Le16(x1) + Le16(y0);
        for (int i = 0; i < 4; i++) {
            linedefs += LineDefBytes(i, (i + 1) % 4, 1, 0, 0, i, -1);
            sidedefs += SideDefBytes(0, 0, "-", "-", "STARTAN3", 0);
        }
        sectors = SectorBytes(0, 128, "FLAT1", "CEIL1", 160, 0, 0);
    }
    /* A square pillar inside, which the nodes must cut around. */
    void AddPillar(int x0, int y0, int x1, int y1)
    {
        int v = (int)vertexes.size() / 4, l = (int)linedefs.size() / 14;
        vertexes += Le16(x0) + Le16(y0) + Le16(x1) + Le16(y0) + Le16(x1) +
                    Le16(y1) + Le16(x0) + Le16(y1);
        for (int i = 0; i < 4; i++) {
            linedefs += LineDefBytes(v + i, v + (i + 1) % 4, 1, 0, 0, l + i, -1);
            sidedefs += SideDefBytes(0, 0, "-", "-", "STARTAN3", 0);
        }
    }
    std::vector<Lump> Lumps(const std::string &name = "E1M1") const
    {
        const std::string *data[LEVEL_ENTRIES];
        data[ENTRY_THINGS] = &things;
        data[ENTRY_LINEDEFS] = &linedefs;
        data[ENTRY_SIDEDEFS] = &sidedefs;
        data[ENTRY_VERTEXES] = &vertexes;
        data[ENTRY_SEGS] = &segs;
        data[ENTRY_SSECTORS] = &ssectors;
        data[ENTRY_NODES] = &nodes;
        data[ENTRY_SECTORS] = &sectors;
        data[ENTRY_REJECT] = &reject;
        data[ENTRY_BLOCKMAP] = &blockmap;
        std::vector<Lump> lumps = { { name, "" } };
        for (int e = 0; e < LEVEL_ENTRIES; e++)
            lumps.push_back({ LevelEntryNames[e], *data[e] });
        return lumps;
    }
};

class SaveTest : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override
    {
        OpenScreen();
        // These are globals that outlive a test, so each test starts from known values.
        Expert = 0;
        MadeChanges = 0;
        MadeMapChanges = 0;
        dir = MakeTempDir("save");
    }
    void TearDown() override
    {
        SysEventsFromText(nullptr);
        ForgetSelection(&errld);
        // Runs even when an ASSERT has left the test body early, so expert mode cannot leak into
        // the next test.
        Expert = 0;
    }
    /* Loads E1M1 of a main WAD made of these lumps. */
    void Load(const std::vector<Lump> &lumps)
    {
        std::string path = dir + "/MAIN.WAD";
        WriteFileBytes(path, BuildWad("IWAD", lumps));
        UseMainWad(path);
        ReadLevelData(1, 1);
        // Cleared after the load, so that a flag seen later was set by the test itself or by the
        // save.
        MadeChanges = 0;
        MadeMapChanges = 0;
    }
    std::string Save(const char *name = "OUT.WAD")
    {
        std::string out = dir + "/" + name;
        SaveLevelData(KeptName(out));
        return out;
    }
    /* The names in the test's folder. */
    std::set<std::string> Files()
    {
        std::set<std::string> names;
        DIR *d = opendir(dir.c_str());
        // Longer names that begin with a dot are kept, so a hidden temporary file left by a save
        // would show up when two listings are compared.
        while (struct dirent *e = readdir(d))
            if (e->d_name[0] != '.' || strlen(e->d_name) > 2)
                names.insert(e->d_name);
        closedir(d);
        names.erase(".");
        names.erase("..");
        return names;
    }
};

std::string EntryOf(const RawWad &w, const std::string &name)
{
    return w.LevelLump("E1M1", name);
}

/* ---------------- what is written and what is copied ---------------- */

TEST_F(SaveTest, WithoutMapChangesTheDerivedEntriesAreCopiedByteForByte)
{
    RoomLevel room;
    Load(room.Lumps());
    // The editor's arrays are asked for through ObjectsNeeded before a test touches them directly.
    ObjectsNeeded(KIND_THING, 0);
    Things[0].x = 40;
    // MadeMapChanges stays 0 from Load: moving a Thing does not affect the Segs, Nodes or
    // BLOCKMAP, so copying them is right.
    MadeChanges = 1;
    std::string out = Save();       /* no question: no key is scripted */

    RawWad w(out);
    ASSERT_TRUE(IsOneLevelPwad(w, "E1M1"));
    EXPECT_EQ(EntryOf(w, "THINGS"), ThingBytes(40, 128, 90, 1, 7));
    EXPECT_EQ(EntryOf(w, "LINEDEFS"), room.linedefs);
    EXPECT_EQ(EntryOf(w, "SIDEDEFS"), room.sidedefs);
    EXPECT_EQ(EntryOf(w, "SECTORS"), room.sectors);
    EXPECT_EQ(EntryOf(w, "VERTEXES"), room.vertexes);
    EXPECT_EQ(EntryOf(w, "SEGS"), room.segs);
    EXPECT_EQ(EntryOf(w, "SSECTORS"), room.ssectors);
    EXPECT_EQ(EntryOf(w, "NODES"), room.nodes);
    EXPECT_EQ(EntryOf(w, "REJECT"), room.reject);
    EXPECT_EQ(EntryOf(w, "BLOCKMAP"), room.blockmap);
    EXPECT_EQ(MadeChanges, 0);

    /* The new file supplies the level now, and a second save copies from it. */
    ASSERT_NE(Level, nullptr);
    EXPECT_EQ(std::string(Level->wad->file_name), out);
    EXPECT_EQ(FindMasterDir(Level, "BLOCKMAP")->wad, Level->wad);
    // MadeChanges is 0 by now, yet the save must still write a complete file, here identical to
    // the first.
    std::string again = Save("AGAIN.WAD");
    EXPECT_EQ(ReadFileBytes(again), ReadFileBytes(out));
}

struct QuestionCase {
    int16_t expert;
    const char *keys;           /* answer to the question, if asked */
    bool rebuilt;
};

TEST_F(SaveTest, MapChangesAskToRebuildUnlessExpert)
{
    const QuestionCase cases[] = {
        { 0, "key y\n", true },
        { 0, "key n\n", false },
        { 0, "key Esc\n", false },
        { 1, "", true },
    };
    for (const QuestionCase &c : cases) {
        SCOPED_TRACE(c.keys);
        RoomLevel room;
        // The pillar makes the room non-convex, so the node builder finds a partition line.
        // Without it the rebuild would stop at the suspicious LineDefs warning and need another
        // key.
        room.AddPillar(96, 96, 160, 160);
        Load(room.Lumps());
        Expert = c.expert;
        MadeChanges = 1;
        MadeMapChanges = 1;
        // Removes the question left by the previous case, which the search of the screen below
        // would otherwise find.
        ClearScreen();
        Script(c.keys);
        std::string out = Save();
        RawWad w(out);
        ASSERT_TRUE(IsOneLevelPwad(w, "E1M1"));
        /* A rebuild clears the screen; declined, the question stays. */
        if (!c.rebuilt) {
            EXPECT_TRUE(ScreenShows("Do you want to rebuild the NODES, SEGS, "
                                    "SSECTORS, REJECT and BLOCKMAP?", WHITE));
        }
        EXPECT_EQ(MadeChanges, 0);
        // Declining clears MadeChanges but leaves this flag set, so the file's outdated node data
        // is still on record after the save.
        EXPECT_EQ(MadeMapChanges, c.rebuilt ? 0 : 1);
        /* Declined, the geometry is written and the rest copied. */
        EXPECT_EQ(EntryOf(w, "VERTEXES").substr(0, room.vertexes.size()),
                  room.vertexes);
        if (c.rebuilt) {
            // NumVertexes counts the level's own Vertices, as the split ones stay out of memory.
            // The checker uses it to tell the two apart.
            EXPECT_TRUE(NodesAreSound(w, "E1M1", NumVertexes));
            EXPECT_EQ(Words(EntryOf(w, "BLOCKMAP")), ReferenceBlockMap());
        } else {
            EXPECT_EQ(EntryOf(w, "SEGS"), room.segs);
            EXPECT_EQ(EntryOf(w, "BLOCKMAP"), room.blockmap);
        }
        Expert = 0;
    }
}

/* ---------------- REJECT, BLOCKMAP and NODES as laid out ---------------- */

TEST_F(SaveTest, BlockMapGridFromTheVertexBounds)
{
    RoomLevel room(-100, 0, 300, 130);
    Load(room.Lumps());
    MadeChanges = MadeMapChanges = 1;
    Expert = 1;
    RawWad w(Save());
    std::vector<int16_t> bm = Words(EntryOf(w, "BLOCKMAP"));
    ASSERT_GE(bm.size(), 19u);
    EXPECT_EQ(bm[0], -160);
    EXPECT_EQ(bm[1], -64);
    EXPECT_EQ(bm[2], 5);
    EXPECT_EQ(bm[3], 3);
    EXPECT_EQ(bm[4], 19);
    EXPECT_EQ(bm, ReferenceBlockMap());
    EXPECT_EQ(EntryOf(w, "BLOCKMAP").size() % 2, 0u);
}

TEST_F(SaveTest, RejectHasOneZeroBitPerPairOfSectors)
{
    RoomLevel room;
    for (int i = 1; i < 300; i++)
        room.sectors += SectorBytes(0, 128, "FLAT1", "CEIL1", 160, 0, 0);
    Load(room.Lumps());
    MadeChanges = MadeMapChanges = 1;
    Expert = 1;
    Script("key Esc\n");           /* the convex room's warning */
    RawWad w(Save());
    // 300 Sectors give 300 * 300 = 90000 bits, which is 11250 bytes.
    EXPECT_EQ(EntryOf(w, "REJECT"), std::string(11250, '\0'));
}

TEST_F(SaveTest, NodesAreWrittenInPostOrder)
{
    /* root: right child Node A (leaves 0 and 1), left child leaf 2. */
    Node *a = (Node *)GetMemory(sizeof(Node));
    Node *root = (Node *)GetMemory(sizeof(Node));
    *a = Node{ 1, 2, 3, 4, { 10, 11, 12, 13 }, { 20, 21, 22, 23 },
               (int16_t)(SSECTOR_BIT | 0), (int16_t)(SSECTOR_BIT | 1),
               nullptr, nullptr, -1 };
    *root = Node{ 5, 6, 7, 8, { 30, 31, 32, 33 }, { 40, 41, 42, 43 }, 0,
                  (int16_t)(SSECTOR_BIT | 2), a, nullptr, -1 };
    FILE *f = tmpfile();
    NumNodes = 0;
    SaveNodes(f, root);
    FreeNodeTree(root);
    EXPECT_EQ(NumNodes, 2);
    NumNodes = 0;
    rewind(f);
    std::string bytes(56, '\0');
    ASSERT_EQ(fread(bytes.data(), 1, 56, f), 56u);
    fclose(f);
    /* Boxes go out as max_y, min_y, min_x, max_x (held min_y, max_y,
       min_x, max_x). */
    std::vector<int16_t> want = {
        1, 2, 3, 4, 11, 10, 12, 13, 21, 20, 22, 23, -32768, -32767,
        5, 6, 7, 8, 31, 30, 32, 33, 41, 40, 42, 43, 0, -32766 };
    EXPECT_EQ(Words(bytes), want);
}

TEST_F(SaveTest, SplitVerticesAreInTheFileOnly)
{
    RoomLevel room(0, 0, 512, 512);
    room.AddPillar(100, 100, 180, 180);
    room.AddPillar(300, 260, 420, 330);
    Load(room.Lumps());
    int16_t before = NumVertexes;
    ObjectsNeeded(KIND_VERTEX, 0);
    // Copied by value, since the save may change or move the array itself.
    std::vector<Vertex> kept(Vertexes, Vertexes + NumVertexes);
    MadeChanges = MadeMapChanges = 1;
    Expert = 1;
    RawWad w(Save());
    ASSERT_TRUE(NodesAreSound(w, "E1M1", NumVertexes));
    std::string vx = EntryOf(w, "VERTEXES");
    EXPECT_GT((int)vx.size() / 4, before);
    // The level's own Vertices must come first and unchanged, because the LineDefs refer to them
    // by number; split ones are appended.
    EXPECT_EQ(vx.substr(0, 4 * before), room.vertexes);
    /* The Segs use the split Vertices; the editor keeps only its own. */
    std::vector<int16_t> sg = Words(EntryOf(w, "SEGS"));
    std::set<int> split;
    for (size_t i = 0; i < sg.size(); i += 6)
        for (int v : { sg[i], sg[i + 1] })
            if (v >= before)
                split.insert(v);
    // NodesAreSound has already checked that Seg ends lie within VERTEXES, so equal counts mean
    // that every added Vertex is used by some Seg.
    EXPECT_EQ((int)split.size(), (int)vx.size() / 4 - before);
    EXPECT_EQ(NumVertexes, before);
    ObjectsNeeded(KIND_VERTEX, 0);
    for (int16_t i = 0; i < before; i++)
        EXPECT_TRUE(Vertexes[i].x == kept[i].x && Vertexes[i].y == kept[i].y);
}

/* ---------------- the loader's renumbered vertices ---------------- */

TEST_F(SaveTest, VerticesPackedOnLoadingMakeTheSaveRebuild)
{
    /* Vertex 0 is used by no LineDef: the loader renumbers the others. */
    RoomLevel room;
    std::string vertexes = Le16(999) + Le16(999) + room.vertexes;
    std::string linedefs;
    for (int i = 0; i < 4; i++)
        linedefs += LineDefBytes(1 + i, 1 + (i + 1) % 4, 1, 0, 0, i, -1);
    std::vector<Lump> lumps = room.Lumps();
    lumps[2].data = linedefs;
    lumps[4].data = vertexes;
    Load(lumps);
    EXPECT_EQ(VertexesRenumbered, 1);
    MadeChanges = 1;                /* a Thing moved, say */
    /* No question: the notice that the nodes are rebuilt (N, which would
       have declined the rebuild, only closes it), the convex room's
       warning. */
    Script("key n\nkey Esc\n");
    RawWad w(Save());
    EXPECT_EQ(EntryOf(w, "LINEDEFS"), room.linedefs);
    EXPECT_EQ(EntryOf(w, "VERTEXES").substr(0, 16), room.vertexes);
    EXPECT_TRUE(NodesAreSound(w, "E1M1", NumVertexes));
    EXPECT_EQ(VertexesRenumbered, 0);

    /* Unused vertices after the used ones move nothing: copied as they are. */
    room.vertexes += Le16(999) + Le16(999);
    Load(room.Lumps());
    EXPECT_EQ(VertexesRenumbered, 0);
    MadeChanges = 1;
    RawWad w2(Save("TAIL.WAD"));
    EXPECT_EQ(EntryOf(w2, "VERTEXES"), room.vertexes);
    EXPECT_EQ(EntryOf(w2, "SEGS"), room.segs);
}

/*
 * A convex room needs no partition: its nodes are one SSector of its four
 * walls and no Node, saved without a warning or a key to press, and the
 * game plays it.  So is a lone wall, which used to refuse the save.
 */
TEST_F(SaveTest, AConvexRoomIsOneSSectorAndPlays)
{
    RoomLevel room(-256, -128, 256, 256);
    room.sectors = SectorBytes(0, 128, "FLAT1", "CEIL3_5", 160, 0, 0);
    RoomLevel lone;
    lone.linedefs = lone.linedefs.substr(0, 14);
    for (const RoomLevel *level : {&room, &lone}) {
        SCOPED_TRACE(level == &room ? "room" : "lone wall");
        Load(level->Lumps());
        MadeChanges = MadeMapChanges = 1;
        Expert = 1;
        ClearScreen();
        RawWad w(Save());                   /* no key is waited for */
        EXPECT_EQ(MadeChanges, 0);
        EXPECT_FALSE(ScreenShows("Suspicious LineDefs:", BLACK));
        EXPECT_EQ(EntryOf(w, "NODES"), "");
        std::string segs = EntryOf(w, "SEGS");
        int n = (int)level->linedefs.size() / 14;
        ASSERT_EQ(segs.size(), 12u * n);
        EXPECT_EQ(EntryOf(w, "SSECTORS"), Le16(n) + Le16(0));
        for (int i = 0; i < n; i++)
            EXPECT_EQ((uint8_t)segs[12 * i + 6] | (uint8_t)segs[12 * i + 7] << 8,
                      i) << "Seg " << i;
        if (level != &room)
            continue;
        /* Saved again without changes, its empty NODES is copied. */
        ClearScreen();
        Expert = 0;
        MadeChanges = 1;
        std::string again = Save();
        EXPECT_FALSE(ScreenShows("Do you want to rebuild the NODES, SEGS, "
                                 "SSECTORS, REJECT and BLOCKMAP?", WHITE));
        EXPECT_EQ(RawWad(again).bytes, w.bytes);
        PlayResult r = PlayDemo(FreedoomWad(), again,
                                BuildDemo(1, 1, WanderingMoves()));
        if (!r.available)
            GTEST_SKIP() << "Chocolate Doom or xvfb-run is not installed";
        EXPECT_TRUE(r.timed) << "status " << r.status << "\n" << r.output;
    }
}

/* ---------------- saves that cannot be made ---------------- */

struct RefusalCase {
    const char *what;
    std::vector<Lump> lumps;
    const char *reason;         /* a piece of the notice's second line */
};

TEST_F(SaveTest, RefusedRebuildLeavesTheOldFileAndTheLevel)
{
    RoomLevel sideless;             /* LineDefs without SideDefs */
    sideless.linedefs.clear();
    for (int i = 0; i < 4; i++)
        sideless.linedefs += LineDefBytes(i, (i + 1) % 4, 1, 0, 0, -1, -1);
    RoomLevel empty;                /* Things only */
    empty.linedefs.clear();
    empty.sidedefs.clear();
    empty.vertexes.clear();
    RoomLevel wide(-16000, 0, 16800, 256);
    /* 257 x 257 blocks: their offsets alone pass word 65535, so no
       sharing of lists brings them within 16 bits. */
    RoomLevel huge(0, 0, 32700, 32700);
    const RefusalCase cases[] = {
        { "no sides", sideless.Lumps(), "no LineDef with a SideDef" },
        { "no LineDefs", empty.Lumps(), "no LineDef with a SideDef" },
        { "32800 units wide", wide.Lumps(), "spans 32800 units" },
        { "a huge BLOCKMAP", huge.Lumps(), "BLOCKMAP" },
    };
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.lumps);
        std::string out = dir + "/OLD.WAD";
        WriteFileBytes(out, "the previous save");
        std::set<std::string> files = Files();
        int16_t vertexes = NumVertexes;
        MasterEntry *level = Level;
        WadFile *wad = Level->wad;
        MadeChanges = MadeMapChanges = 1;
        Expert = 1;
        ClearScreen();
        Script("key Esc\n");
        SaveLevelData(KeptName(out));
        EXPECT_TRUE(ScreenShows("The level was not saved:", WHITE));
        EXPECT_TRUE(ScreenShows(c.reason, WHITE));
        EXPECT_EQ(ReadFileBytes(out), "the previous save");
        EXPECT_EQ(Files(), files);
        EXPECT_EQ(MadeChanges, 1);
        EXPECT_EQ(MadeMapChanges, 1);
        EXPECT_EQ(NumVertexes, vertexes);
        EXPECT_EQ(Level, level);
        EXPECT_EQ(Level->wad, wad);
        EXPECT_EQ(Segs, nullptr);
        EXPECT_EQ(Nodes, nullptr);
        EXPECT_EQ(errld, nullptr);
    }
}

/* A LineDef without length makes no Seg: the level is saved, the LineDef
   named among the suspicious ones. */
TEST_F(SaveTest, ALineDefWithoutLengthIsSavedWithoutSegs)
{
    RoomLevel room;
    room.vertexes += Le16(128) + Le16(128);
    room.linedefs += LineDefBytes(4, 4, 1, 0, 0, 0, -1);
    Load(room.Lumps());
    MadeChanges = MadeMapChanges = 1;
    Expert = 1;
    ClearScreen();
    Script("key Esc\n");
    RawWad w(Save());
    EXPECT_TRUE(ScreenShows("Suspicious LineDefs:", BLACK));
    EXPECT_TRUE(ScreenShows("#4", BLACK));
    EXPECT_TRUE(ScreenShows("Errors found.  Press any key to continue...", YELLOW));
    EXPECT_EQ(MadeChanges, 0);
    ASSERT_TRUE(IsOneLevelPwad(w, "E1M1"));
    std::string segs = EntryOf(w, "SEGS");
    ASSERT_EQ(segs.size(), 4u * 12);
    for (size_t i = 0; i < 4; i++)
        EXPECT_NE((uint8_t)segs[12 * i + 6], 4);
}

TEST_F(SaveTest, AFolderThatCannotBeWrittenGivesANotice)
{
    RoomLevel room;
    Load(room.Lumps());
    // A plain file used as a folder makes opening fail for any user, whereas permission bits would
    // not stop root.
    WriteFileBytes(dir + "/file", "x");
    MadeChanges = 1;
    Script("key Esc\n");
    SaveLevelData(KeptName(dir + "/file/E1M1.WAD"));
    EXPECT_TRUE(ScreenShows("The level was not saved:", WHITE));
    EXPECT_EQ(MadeChanges, 1);
    EXPECT_EQ(Level->wad, WadFileList);
}

TEST_F(SaveTest, AFullDiskLeavesThePreviousFile)
{
    RoomLevel room(0, 0, 512, 512);
    room.AddPillar(100, 100, 180, 180);
    Load(room.Lumps());
    std::string out = dir + "/OLD.WAD";
    WriteFileBytes(out, "the previous save");
    std::set<std::string> files = Files();
    int16_t vertexes = NumVertexes;
    MadeChanges = MadeMapChanges = 1;
    Expert = 1;
    Script("key Esc\n");

    /* Files may not grow past 300 bytes while the save runs; the signal
       the limit sends is the program's to ignore. */
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 300;
    setrlimit(RLIMIT_FSIZE, &small);
    SaveLevelData(KeptName(out));
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_TRUE(ScreenShows("error writing to file", WHITE));
    EXPECT_EQ(ReadFileBytes(out), "the previous save");
    EXPECT_EQ(Files(), files);
    EXPECT_EQ(MadeMapChanges, 1);
    EXPECT_EQ(NumVertexes, vertexes);
}

TEST_F(SaveTest, AnEntryThatCannotBeReadAbandonsTheCopy)
{
    /* The SEGS entry claims more bytes than the file has. */
    RoomLevel room;
    std::string wad = BuildWad("IWAD", room.Lumps());
    std::string path = dir + "/MAIN.WAD";
    std::vector<WadDirEntry> d = ReadWadDirectory(wad);
    // The directory's offset is the little-endian number in bytes 8 to 11 of the header. Each
    // directory entry is 16 bytes with its size at byte 4, which is what the loop overwrites with
    // 1048576.
    int32_t diroff = (int32_t)((uint8_t)wad[8] | (uint8_t)wad[9] << 8 |
                               (uint8_t)wad[10] << 16 | (uint8_t)wad[11] << 24);
    for (size_t i = 0; i < d.size(); i++)
        if (d[i].name == "SEGS")
            wad.replace(diroff + 16 * i + 4, 4, Le32(1 << 20));
    WriteFileBytes(path, wad);
    UseMainWad(path);
    ReadLevelData(1, 1);
    std::string out = dir + "/OLD.WAD";
    WriteFileBytes(out, "the previous save");
    std::set<std::string> files = Files();
    MadeChanges = 1;
    // Without map changes the save copies SEGS instead of rebuilding it, and so reaches the entry
    // that cannot be read.
    MadeMapChanges = 0;
    Script("key Esc\n");
    SaveLevelData(KeptName(out));
    EXPECT_TRUE(ScreenShows("The level was not saved:", WHITE));
    EXPECT_EQ(ReadFileBytes(out), "the previous save");
    EXPECT_EQ(Files(), files);
    EXPECT_EQ(MadeChanges, 1);
}

TEST_F(SaveTest, SavingOverTheFileThatSuppliesTheLevel)
{
    /* The level comes from a patch WAD, which the save then replaces. */
    RoomLevel room;
    Load(room.Lumps());
    std::string patch = dir + "/LEVEL.WAD";
    WriteFileBytes(patch, BuildWad("PWAD", room.Lumps()));
    OpenPatchWad(KeptName(patch));
    // Read again so that the level comes from the patch WAD just opened instead of the main one.
    ReadLevelData(1, 1);
    MadeChanges = 1;
    // The entries to copy are in the very file being replaced, so their bytes have to be read
    // before the old contents are out of reach.
    SaveLevelData(KeptName(patch));
    RawWad w(patch);
    ASSERT_TRUE(IsOneLevelPwad(w, "E1M1"));
    EXPECT_EQ(EntryOf(w, "SEGS"), room.segs);
    // The replaced file survives under the .BAK name with its bytes unchanged.
    EXPECT_EQ(ReadFileBytes(dir + "/LEVEL.BAK"), BuildWad("PWAD", room.Lumps()));
    EXPECT_EQ(std::string(Level->wad->file_name), patch);
    /* Everything still reads: a second save copies from the new file. */
    MadeChanges = 1;
    RawWad again(Save("AGAIN.WAD"));
    EXPECT_EQ(EntryOf(again, "SEGS"), room.segs);
}

} // namespace
