/*
 * rescue_test.cpp -- no lost work: a fatal error or a terminating signal
 * in the middle of an editing session writes the level as <LEVEL>.SAV
 * (never over a file), with the five edited entries from memory and the
 * five derived ones empty; the file merges like any level, and its next
 * save rebuilds the derived entries into a level the game plays.
 */
#include "save/savecheck.h"
#include "shell/shelltest.h"
#include "support/doomplay.h"
#include "memory/memory_testing.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/* Freedoom's E1M1 has 695 vertices that LineDefs use; V, Ins adds one. */
const int kE1M1Vertices = 695;

/* The rescue layout: one level, the derived entries empty. */
::testing::AssertionResult IsRescue(const std::string &path, int vertices)
{
    if (!FileExists(path))
        return ::testing::AssertionFailure() << path << " is missing";
    RawWad w(path);
    auto one = IsOneLevelPwad(w, "E1M1");
    if (!one)
        return one;
    RawWad shipped(FreedoomWad());
    if (w.LevelLump("E1M1", "THINGS") != shipped.LevelLump("E1M1", "THINGS"))
        return ::testing::AssertionFailure() << "THINGS differ";
    for (const char *e : { "SEGS", "SSECTORS", "NODES", "REJECT", "BLOCKMAP" })
        if (!w.LevelLump("E1M1", e).empty())
            return ::testing::AssertionFailure() << e << " is not empty";
    if ((int)w.LevelLump("E1M1", "VERTEXES").size() != 4 * vertices)
        return ::testing::AssertionFailure()
               << "VERTEXES has " << w.LevelLump("E1M1", "VERTEXES").size() / 4;
    return ::testing::AssertionSuccess();
}

TEST(Rescue, FatalErrorInTheEditorWritesTheLevelNeverOverAFile)
{
    std::string dir = MakeTempDir("rescue");
    /* The script ends in the editor with a Vertex added: the next poll
       is a fatal error. */
    WriteFileBytes(dir + "/s.txt", "key v\nkey Ins\n");
    const char *expected[] = { "E1M1.SAV", "E1M1-1.SAV", "E1M1-2.SAV" };
    std::string first;
    mkdir((dir + "/tmp").c_str(), 0755);
    for (const char *name : expected) {
        SCOPED_TRACE(name);
        /* The arrays swapped out before every allocation: the rescue reads
           them from their files, and the files go afterwards. */
        RunResult r = RunOnFreedoom(dir, "e 1 1\nq\n", {},
                                    { "ZAL_EVENTS=s.txt", "ZAL_SWAP_ALWAYS=1",
                                      "TMPDIR=" + dir + "/tmp" });
        EXPECT_EQ(r.status, 5) << r.out << r.err;
        EXPECT_NE(r.out.find(Fatal("end of input events")
                             + "The unsaved changes to E1M1 were written to \""
                             + name + "\" (start ZAL with -file " + name
                             + " to go on with them).\n"),
                  std::string::npos) << r.out;
        EXPECT_TRUE(IsRescue(dir + "/" + name, kE1M1Vertices + 1));
        if (first.empty())
            first = ReadFileBytes(dir + "/E1M1.SAV");
        /* The first rescue is never touched again. */
        EXPECT_EQ(ReadFileBytes(dir + "/E1M1.SAV"), first);
        EXPECT_TRUE(NamesStarting(dir + "/tmp", "{ZAL}").empty());
    }
}

TEST(Rescue, NothingIsWrittenWithoutChanges)
{
    std::string dir = MakeTempDir("rescue");
    WriteFileBytes(dir + "/s.txt", "key v\n");
    RunResult r = RunOnFreedoom(dir, "e 1 1\nq\n", {}, { "ZAL_EVENTS=s.txt" });
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.out.find("unsaved changes"), std::string::npos) << r.out;
    EXPECT_FALSE(FileExists(dir + "/E1M1.SAV"));
}

TEST(Rescue, TheRescuedLevelIsEditedAndItsSaveRebuiltAndPlayed)
{
    std::string dir = MakeTempDir("rescue");
    WriteFileBytes(dir + "/s.txt", "key v\nkey Ins\n");
    RunOnFreedoom(dir, "e 1 1\nq\n", {}, { "ZAL_EVENTS=s.txt" });
    ASSERT_TRUE(IsRescue(dir + "/E1M1.SAV", kE1M1Vertices + 1));
    std::string rescued = ReadFileBytes(dir + "/E1M1.SAV");

    /* No change at all: F2 saves, and the empty entries force a rebuild. */
    WriteFileBytes(dir + "/s2.txt", "key F2\nkey Enter\nkey q\n");
    RunResult r = RunOnFreedoom(dir, "e 1 1\nq\n", { "-file", "E1M1.SAV" },
                                { "ZAL_EVENTS=s2.txt" });
    EXPECT_NE(r.out.find("Loading patch WAD file: E1M1.SAV..."),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("   [Updating level E1M1]"), std::string::npos);
    /* The save went over the open file, which stayed as the backup. */
    EXPECT_EQ(ReadFileBytes(dir + "/E1M1.BAK"), rescued);
    RawWad w(dir + "/E1M1.SAV");
    ASSERT_TRUE(IsOneLevelPwad(w, "E1M1"));
    RawWad old(dir + "/E1M1.BAK");
    for (const char *e : { "THINGS", "LINEDEFS", "SIDEDEFS", "SECTORS" })
        EXPECT_EQ(w.LevelLump("E1M1", e), old.LevelLump("E1M1", e)) << e;
    EXPECT_TRUE(NodesAreSound(w, "E1M1", kE1M1Vertices + 1));
    /* The engine takes a file without the .WAD extension for one lump. */
    WriteFileBytes(dir + "/PLAY.WAD", w.bytes);
    PlayResult p = PlayDemo(FreedoomWad(), dir + "/PLAY.WAD",
                            BuildDemo(1, 1, WanderingMoves()));
    if (!p.available)
        GTEST_SKIP() << "Chocolate Doom or xvfb-run is not installed";
    EXPECT_TRUE(p.timed) << p.output;
}

/*
 * Runs zal in dir with the editor script, waits until the script has
 * taken its "shot" (the change is made), sends sig and returns how the
 * program ended (the raw wait status) and its output.
 */
int RunAndSignal(const std::string &dir, const std::string &script, int sig,
                 std::string *out)
{
    WriteFileBytes(dir + "/s.txt", script);
    WriteFileBytes(dir + "/in.txt", "e 1 1\nq\n");
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        int in = open("in.txt", O_RDONLY);
        int o = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(o, 1);
        dup2(o, 2);
        setenv("ZAL_DISPLAY", "headless", 1);
        setenv("ZAL_EVENTS", "s.txt", 1);
        setenv("ZAL_SWAP_ALWAYS", "1", 1);
        setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
        execl(ZAL_EXE, ZAL_EXE, "-w", FreedoomWad(), (char *)nullptr);
        _exit(127);
    }
    for (int i = 0; i < 1200 && !FileExists(dir + "/ready.png"); i++)
        usleep(50000);
    usleep(100000);
    kill(pid, sig);
    int status = 0;
    for (int i = 0; i < 600; i++) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            break;
        usleep(50000);
        if (i == 599) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    *out = ReadFileBytes(dir + "/out.txt");
    return status;
}

TEST(Rescue, TerminatingSignalsWriteTheLevelAndLeaveNoSwapFile)
{
    for (int sig : { SIGTERM, SIGHUP, SIGINT }) {
        SCOPED_TRACE(strsignal(sig));
        std::string dir = MakeTempDir("signal");
        mkdir((dir + "/tmp").c_str(), 0755);
        std::string out;
        /* Every array is swapped out before each allocation: the rescue
           reads them back from their files. */
        int status = RunAndSignal(dir, "key v\nkey Ins\nshot ready.png\n"
                                  "idle 2000000000\n", sig, &out);
        ASSERT_TRUE(WIFSIGNALED(status)) << status << "\n" << out;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_NE(out.find("The unsaved changes to E1M1 were written to "
                           "\"E1M1.SAV\""), std::string::npos) << out;
        EXPECT_TRUE(IsRescue(dir + "/E1M1.SAV", kE1M1Vertices + 1));
        EXPECT_TRUE(NamesStarting(dir + "/tmp", "{ZAL}").empty());
    }
}

/* In the program itself: swapped-out arrays and a folder that takes no
   file. */
class RescueInProcess : public ::testing::Test {
protected:
    std::string dir, home;
    char oldcwd[4096] = "";

    void SetUp() override
    {
        screencheck::OpenScreen();
        dir = MakeTempDir("rescue");
        home = MakeTempDir("home");
        ASSERT_NE(getcwd(oldcwd, sizeof oldcwd), nullptr);
        UseMainWad(FreedoomWad());
        ReadLevelData(1, 1);
        MadeChanges = 1;
    }
    void TearDown() override
    {
        if (chdir(oldcwd) != 0)
            ADD_FAILURE() << "cannot go back to " << oldcwd;
        ForgetLevelData();
        MadeChanges = 0;
    }
    /* The five arrays' records as the file must hold them. */
    std::string Records(const void *array, int count, size_t size)
    {
        return std::string((const char *)array, count * size);
    }
};

TEST_F(RescueInProcess, SwappedOutArraysAreCopiedFromTheirFiles)
{
    ObjectsNeeded(KIND_THING, KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX,
                  KIND_SECTOR, 0);
    std::string things = Records(Things, NumThings, sizeof(Thing));
    std::string linedefs = Records(LineDefs, NumLineDefs, sizeof(LineDef));
    std::string sidedefs = Records(SideDefs, NumSideDefs, sizeof(SideDef));
    std::string vertexes = Records(Vertexes, NumVertexes, sizeof(Vertex));
    std::string sectors = Records(Sectors, NumSectors, sizeof(Sector));
    ObjectsNeeded(KIND_SECTOR, 0);
    FreeSomeMemory();
    ASSERT_EQ(Things, nullptr);
    ASSERT_NE(GetSwapFileName(KIND_LINEDEF), nullptr);

    std::string path = dir + "/OUT.WAD";
    WriteFileBytes(path, "old contents");
    ASSERT_EQ(WriteRescueFile(path.c_str()), 0);
    ASSERT_TRUE(IsRescue(path, NumVertexes));
    RawWad w(path);
    EXPECT_EQ(w.LevelLump("E1M1", "THINGS"), things);
    EXPECT_EQ(w.LevelLump("E1M1", "LINEDEFS"), linedefs);
    EXPECT_EQ(w.LevelLump("E1M1", "SIDEDEFS"), sidedefs);
    EXPECT_EQ(w.LevelLump("E1M1", "VERTEXES"), vertexes);
    EXPECT_EQ(w.LevelLump("E1M1", "SECTORS"), sectors);
    EXPECT_FALSE(FileExists(path + ".$$$"));
    /* The arrays are still swapped out, their files in place. */
    EXPECT_EQ(Things, nullptr);
    EXPECT_TRUE(FileExists(GetSwapFileName(KIND_THING)));
}

TEST_F(RescueInProcess, AFolderThatTakesNoFileSendsTheRescueHome)
{
    /* A folder removed under the program takes no file, even for root. */
    std::string gone = MakeTempDir("gone");
    ASSERT_EQ(chdir(gone.c_str()), 0);
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    setenv("HOME", home.c_str(), 1);
    const char *path = RescueUnsavedLevel();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path), home + "/E1M1.SAV");
    EXPECT_TRUE(IsRescue(home + "/E1M1.SAV", NumVertexes));

    MadeChanges = 0;
    EXPECT_EQ(RescueUnsavedLevel(), nullptr);
}

} // namespace

namespace {

/* A swap file gone under the program: the rescue still holds the other
   arrays, whole, and says which one it could not read. */
TEST_F(RescueInProcess, AnArrayThatCannotBeReadLeavesTheOthersInTheRescue)
{
    ObjectsNeeded(KIND_THING, KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX,
                  KIND_SECTOR, 0);
    std::string things = Records(Things, NumThings, sizeof(Thing));
    std::string sectors = Records(Sectors, NumSectors, sizeof(Sector));
    ObjectsNeeded(0);
    FreeSomeMemory();
    ASSERT_NE(GetSwapFileName(KIND_SIDEDEF), nullptr);
    ASSERT_EQ(remove(GetSwapFileName(KIND_SIDEDEF)), 0);

    std::string path = dir + "/OUT.WAD";
    ASSERT_EQ(WriteRescueFile(path.c_str()), 0);
    RawWad w(path);
    ASSERT_TRUE(IsOneLevelPwad(w, "E1M1"));
    EXPECT_EQ(w.LevelLump("E1M1", "THINGS"), things);
    EXPECT_EQ(w.LevelLump("E1M1", "SECTORS"), sectors);
    EXPECT_EQ(w.LevelLump("E1M1", "SIDEDEFS"), "");
    EXPECT_EQ((int)w.LevelLump("E1M1", "VERTEXES").size(), 4 * NumVertexes);
}

} // namespace

namespace {

/* A replacement that fails after the open file moved to its backup puts
   it back under its own name, its records and stream with it. */
TEST(Backup, AMoveUndoneReadsTheFileUnderItsOwnNameAgain)
{
    std::string dir = MakeTempDir("undo");
    std::string mine = dir + "/MINE.WAD";
    WriteFileBytes(mine, BuildWad("PWAD", { { "ZALA", "alpha" } }));
    UseMainWad(FreedoomWad());
    OpenPatchWad(KeptName(mine));
    char why[256] = "";
    ASSERT_EQ(MoveOpenWadToBackup(mine.c_str(), why, sizeof why), 1);
    ASSERT_FALSE(FileExists(mine));
    ASSERT_EQ(UndoMoveToBackup(why, sizeof why), 1) << why;
    EXPECT_TRUE(FileExists(mine));
    EXPECT_FALSE(FileExists(dir + "/MINE.BAK"));
    MasterEntry *a = FindMasterDir(MasterDir, "ZALA");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::string(a->wad->file_name), mine);
    char got[6] = {};
    BasicWadSeek(a->wad, a->entry.offset);
    BasicWadRead(a->wad, got, 5);
    EXPECT_STREQ(got, "alpha");
    /* Nothing more to undo. */
    EXPECT_EQ(UndoMoveToBackup(why, sizeof why), 1) << why;
    EXPECT_TRUE(FileExists(mine));
    CloseWadFiles();
}

} // namespace
