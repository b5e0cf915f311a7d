/*
 * blockmap_test.cpp -- BLOCKMAPs whose lists pass word 32767, which DOOM
 * and Chocolate Doom read as negative offsets and crash on: blocks with
 * the same list share it (the empty list first), which keeps a huge empty
 * room playable; a level still past it saves only after a question (a
 * notice in Expert mode), and a test play that dies on it names the cause.
 */
#include "reliability/bigmap.h"
#include "save/save.h"
#include "save/savecheck.h"
#include "shell/shelltest.h"
#include "support/doomplay.h"
#include "editor/editor.h"
#include "editor/editor_testing.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

/* The big level's saves take minutes with every array swapped at each
   allocation (the suite's third run): these runs swap only when short. */
const char kNoSwapping[] = "ZAL_SWAP_ALWAYS=0";

/* A BLOCKMAP entry as words. */
std::vector<uint16_t> BlockMapWords(const std::string &wad, const char *level)
{
    std::string b = RawWad(wad).LevelLump(level, "BLOCKMAP");
    std::vector<uint16_t> w(b.size() / 2);
    for (size_t i = 0; i < w.size(); i++)
        w[i] = (uint16_t)((uint8_t)b[2 * i] | (uint8_t)b[2 * i + 1] << 8);
    return w;
}

/* Block n's list, followed from its offset. */
std::vector<uint16_t> ListOf(const std::vector<uint16_t> &w, size_t n)
{
    std::vector<uint16_t> l;
    for (size_t at = w[4 + n]; at < w.size(); at++) {
        l.push_back(w[at]);
        if (w[at] == 0xFFFF)
            break;
    }
    return l;
}

size_t LastOffset(const std::vector<uint16_t> &w)
{
    size_t last = 0;
    for (size_t n = 0; n < (size_t)w[2] * w[3]; n++)
        last = std::max(last, (size_t)w[4 + n]);
    return last;
}

/*
 * The saved BLOCKMAP holds, block for block, the lists the unshared
 * build makes of the saved level (loaded here, in the program itself).
 */
::testing::AssertionResult SameListsAsUnshared(const std::string &saved,
                                               const char *level)
{
    UseMainWad(FreedoomWad());
    OpenPatchWad(KeptName(saved));
    ReadLevelData(1, 1);
    int32_t n = 0;
    uint16_t *plain = BuildBlockMap(&n);
    std::vector<uint16_t> unshared(plain, plain + n);
    FreeFarMemory(plain);
    ForgetLevelData();
    CloseWadFiles();
    std::vector<uint16_t> w = BlockMapWords(saved, level);
    if (w.size() < 4 || w[2] != unshared[2] || w[3] != unshared[3])
        return ::testing::AssertionFailure() << "another grid";
    /* The unshared lists lie in block order, one after the other. */
    size_t at = 4 + (size_t)w[2] * w[3];
    for (size_t b = 0; b < (size_t)w[2] * w[3]; b++) {
        std::vector<uint16_t> want;
        do
            want.push_back(unshared[at]);
        while (unshared[at++] != 0xFFFF);
        if (ListOf(w, b) != want)
            return ::testing::AssertionFailure() << "block " << b << " differs";
    }
    return ::testing::AssertionSuccess();
}

/* One room of w x h units, its four walls one-sided, Player 1 inside. */
std::string RoomWad(int w, int h)
{
    RawWad fd(FreedoomWad());
    std::string side = fd.LevelLump("E1M1", "SIDEDEFS").substr(0, 28) + Le16(0);
    std::string sector = fd.LevelLump("E1M1", "SECTORS").substr(0, 26);
    std::string v = Le16(0) + Le16(0) + Le16(0) + Le16(h) + Le16(w) + Le16(h)
                    + Le16(w) + Le16(0);
    std::string l, s;
    for (int i = 0; i < 4; i++) {
        l += Le16(i) + Le16((i + 1) % 4) + Le16(1) + Le16(0) + Le16(0)
             + Le16(i) + Le16(-1);
        s += side;
    }
    std::string t = Le16(256) + Le16(256) + Le16(90) + Le16(1) + Le16(7);
    return BigLevelWad("E1M1", { { "THINGS", t },   { "LINEDEFS", l },
                                 { "SIDEDEFS", s }, { "VERTEXES", v },
                                 { "SEGS", "" },    { "SSECTORS", "" },
                                 { "NODES", "" },   { "SECTORS", sector },
                                 { "REJECT", "" },  { "BLOCKMAP", "" } });
}

TEST(BlockMap, AHugeRoomSharesItsEmptyListAndPlays)
{
    std::string dir = MakeTempDir("bmroom");
    WriteFileBytes(dir + "/ROOM.WAD", RoomWad(16384, 13000));
    WriteFileBytes(dir + "/s.txt", "key F2\nkey Enter\nkey q\n");
    RunResult r = RunOnFreedoom(dir, "e 1 1\nq\n",
                                { "-e", "-file", "ROOM.WAD" },
                                { "ZAL_EVENTS=s.txt" });
    ASSERT_NE(ReadFileBytes(dir + "/ROOM.BAK"), "") << r.out;
    std::vector<uint16_t> w = BlockMapWords(dir + "/ROOM.WAD", "E1M1");
    size_t blocks = (size_t)w[2] * w[3];
    /* One list a block would reach past word 32767. */
    ASSERT_GT(4 + 3 * blocks, 32767u);
    EXPECT_LE(LastOffset(w), 32767u);
    /* The empty list comes first, right after the offsets. */
    EXPECT_EQ(w[4 + blocks], 0);
    EXPECT_EQ(w[5 + blocks], 0xFFFF);
    EXPECT_TRUE(SameListsAsUnshared(dir + "/ROOM.WAD", "E1M1"));
    PlayResult p = PlayDemo(FreedoomWad(), dir + "/ROOM.WAD",
                            BuildDemo(1, 1, WanderingMoves()));
    if (!p.available)
        GTEST_SKIP() << "Chocolate Doom or xvfb-run is not installed";
    EXPECT_TRUE(p.timed) << p.status << "\n" << p.output;
}

/*
 * Three copies of E1M5 side by side: even shared, lists start past word
 * 32767.  Asked, N keeps the old file and the edits; Y saves; Expert
 * saves after a notice.  Chocolate Doom dies on the saved level, and the
 * test play says why.
 */
TEST(BlockMap, ListsPastTheSignedOffsetsAreSavedOnlyAfterAWord)
{
    std::string wad = ThreeE1M5();
    const struct {
        const char *what;
        std::vector<std::string> args;
        const char *answer;
        bool saved;
    } cases[] = {
        { "no", {}, "key n\nkey Esc\n", false },
        { "yes", {}, "key y\n", true },
        { "expert", { "-e" }, "key Enter\n", true },
    };
    std::string saved;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = MakeTempDir("bmbig");
        WriteFileBytes(dir + "/BIG3.WAD", wad);
        WriteFileBytes(dir + "/s.txt", std::string("key F2\nkey Enter\n")
                                           + c.answer + "key q\nkey y\n");
        std::vector<std::string> args = { "-d", "-file", "BIG3.WAD" };
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = RunOnFreedoom(dir, "e 1 1\nq\n", args,
                                    { "ZAL_EVENTS=s.txt", kNoSwapping });
        EXPECT_TRUE(r.status == 0 || r.status == 5) << r.out;
        std::string log = ReadFileBytes(dir + "/ZAL.LOG");
        EXPECT_NE(log.find(": The BLOCKMAP's lists start as far as word "),
                  std::string::npos) << log;
        if (!c.saved) {
            EXPECT_NE(log.find(": The level was not saved: the BLOCKMAP's "
                               "lists pass word 32767"), std::string::npos);
            EXPECT_TRUE(ReadFileBytes(dir + "/BIG3.WAD") == wad);
            continue;
        }
        std::vector<uint16_t> w = BlockMapWords(dir + "/BIG3.WAD", "E1M1");
        EXPECT_GT(LastOffset(w), 32767u);
        EXPECT_TRUE(SameListsAsUnshared(dir + "/BIG3.WAD", "E1M1"));
        saved = dir + "/BIG3.WAD";
    }

    /* The engine itself on the saved level, then through the test play. */
    ASSERT_FALSE(saved.empty());
    PlayResult p = PlayDemo(FreedoomWad(), saved, BuildDemo(1, 1, WanderingMoves()));
    if (!p.available)
        GTEST_SKIP() << "Chocolate Doom or xvfb-run is not installed";
    EXPECT_FALSE(p.timed);
    EXPECT_GT(p.status, 128) << p.output;

    /* The test play, in the program itself (headless, it runs only when
       a test allows it): the engine dies, and the notice says why. */
    std::string dir = MakeTempDir("bmplay");
    WriteFileBytes(dir + "/demo.lmp", BuildDemo(1, 1, WanderingMoves()));
    screencheck::OpenScreen();
    /* Rebuilding the big level with every array swapped at each
       allocation, would take minutes: this part swaps only when short. */
    int16_t swapalways = SwapAlways;
    SwapAlways = 0;
    UseMainWad(FreedoomWad());
    OpenPatchWad(KeptName(saved));
    ReadLevelData(1, 1);
    std::string args = "-a " + std::string(ChocolateDoom())
                       + " -nogui -iwad %i -file %f -timedemo " + dir
                       + "/demo.lmp -nosound -nomusic -window";
    const char *oldport = PortProgram, *oldargs = PortArgs;
    PortProgram = "/usr/bin/xvfb-run";
    PortArgs = args.c_str();
    std::string logname = dir + "/ZAL.LOG";
    Debug = 1;
    logfile = fopen(logname.c_str(), "w");
    setenv("HOME", dir.c_str(), 1);
    TestPlayAllowHeadless(1);
    SysEventsFromText("key Enter\n");
    TestPlay(1, 1);
    SysEventsFromText(nullptr);
    TestPlayAllowHeadless(0);
    fclose(logfile);
    logfile = nullptr;
    Debug = 0;
    PortProgram = oldport;
    PortArgs = oldargs;
    ForgetLevelData();
    CloseWadFiles();
    SwapAlways = swapalways;
    std::string log = ReadFileBytes(logname);
    EXPECT_NE(log.find(": The BLOCKMAP's lists pass word 32767, which DOOM and "
                       "Chocolate Doom crash on."), std::string::npos)
        << log;
}

}  // namespace
