/*
 * swapmem_test.cpp -- swapping the level arrays out to temporary files and
 * back: the files, their bytes and the log lines; a real level loaded with
 * the heap made to refuse; and the clean-up on fatal errors.
 */
#include "zal.h"
#include "diagnostics/diagnostics.h"
#include "memory/memory.h"
#include "memory/memory_testing.h"
#include "wad/wads.h"
#include "level/levels.h"
#include "vocabulary/vocabulary.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

/* The bytes of an array, to compare before and after a round trip. */
std::string Bytes(const void *p, size_t n)
{
    return p ? std::string((const char *)p, n) : std::string();
}

std::vector<std::string> FilesIn(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

template <typename T>
T *Filled(int16_t n, int seed)
{
    T *a = (T *)GetFarMemory((uint32_t)n * sizeof(T));
    for (size_t i = 0; i < n * sizeof(T); i++)
        ((unsigned char *)a)[i] = (unsigned char)(i * 7 + seed);
    return a;
}

/*
 * A private temporary folder for the swap files, the debug log open, and
 * five arrays of different sizes that no level file is behind.
 */
class Swapping : public ::testing::Test {
protected:
    std::string tmp, log, saved_tmpdir;
    std::string things, linedefs, sidedefs, vertexes, sectors;
    int16_t saved_swap_always = SwapAlways;

    void SetUp() override
    {
        /* These tests count every swap; no extra ones from the switch. */
        SwapAlways = 0;
        const char *t = getenv("TMPDIR");
        saved_tmpdir = t ? t : "";
        tmp = MakeTempDir("swap");
        log = MakeTempDir("swaplog") + "/ZAL.LOG";
        setenv("TMPDIR", tmp.c_str(), 1);
        logfile = fopen(log.c_str(), "w");
        Debug = 1;
        InitSwap();
        ForgetLevelData();
        Things = Filled<Thing>(NumThings = 400, 1);
        LineDefs = Filled<LineDef>(NumLineDefs = 300, 2);
        SideDefs = Filled<SideDef>(NumSideDefs = 200, 3);
        Vertexes = Filled<Vertex>(NumVertexes = 500, 4);
        Sectors = Filled<Sector>(NumSectors = 50, 5);
        things = Bytes(Things, 4000);
        linedefs = Bytes(LineDefs, 4200);
        sidedefs = Bytes(SideDefs, 6000);
        vertexes = Bytes(Vertexes, 2000);
        sectors = Bytes(Sectors, 1300);
    }
    void TearDown() override
    {
        SetHeapBudget(-1);
        ForgetLevelData();
        EXPECT_EQ(FilesIn(tmp), std::vector<std::string>{});
        SwapAlways = saved_swap_always;
        Debug = 0;
        fclose(logfile);
        logfile = nullptr;
        if (saved_tmpdir.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", saved_tmpdir.c_str(), 1);
    }
    /* The log's lines so far. */
    std::vector<std::string> LogLines()
    {
        fflush(logfile);
        std::vector<std::string> lines;
        std::istringstream in(ReadFileBytes(log));
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
    /* A swapped-out array's file: in our folder, named {ZAL}..., exact bytes. */
    void ExpectOnDisk(int16_t kind, const std::string &bytes)
    {
        const char *name = GetSwapFileName(kind);
        ASSERT_NE(name, nullptr) << GetObjectTypeName(kind);
        EXPECT_EQ(std::string(name).rfind(tmp + "/{ZAL}", 0), 0u) << name;
        EXPECT_LT(strlen(name), 128u);
        EXPECT_EQ(ReadFileBytes(name), bytes) << GetObjectTypeName(kind);
    }
};

}  // namespace

TEST_F(Swapping, OutToFilesAndBackOnDemand)
{
    ObjectsNeeded(0);
    FreeSomeMemory();
    EXPECT_TRUE(!Things && !LineDefs && !SideDefs && !Vertexes && !Sectors);
    EXPECT_EQ(NumThings, 400);
    EXPECT_EQ(FilesIn(tmp).size(), 5u);
    ExpectOnDisk(KIND_THING, things);
    ExpectOnDisk(KIND_LINEDEF, linedefs);
    ExpectOnDisk(KIND_SIDEDEF, sidedefs);
    ExpectOnDisk(KIND_VERTEX, vertexes);
    ExpectOnDisk(KIND_SECTOR, sectors);
    std::vector<std::string> want = {
        std::string("swapping out 1300 bytes to ") + GetSwapFileName(KIND_SECTOR),
        std::string("swapping out 2000 bytes to ") + GetSwapFileName(KIND_VERTEX),
        std::string("swapping out 6000 bytes to ") + GetSwapFileName(KIND_SIDEDEF),
        std::string("swapping out 4200 bytes to ") + GetSwapFileName(KIND_LINEDEF),
        std::string("swapping out 4000 bytes to ") + GetSwapFileName(KIND_THING),
    };
    EXPECT_EQ(LogLines(), want);

    /* Declared kinds come back, LineDefs first; the rest stay on disk. */
    std::string ldfile = GetSwapFileName(KIND_LINEDEF);
    std::string vxfile = GetSwapFileName(KIND_VERTEX);
    ObjectsNeeded(KIND_VERTEX, KIND_LINEDEF, 0);
    EXPECT_EQ(Bytes(LineDefs, 4200), linedefs);
    EXPECT_EQ(Bytes(Vertexes, 2000), vertexes);
    EXPECT_FALSE(FileExists(ldfile));
    EXPECT_FALSE(FileExists(vxfile));
    EXPECT_EQ(GetSwapFileName(KIND_LINEDEF), nullptr);
    EXPECT_TRUE(!Things && !SideDefs && !Sectors);
    EXPECT_EQ(FilesIn(tmp).size(), 3u);
    auto lines = LogLines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[5], "swapping in 4200 bytes from " + ldfile);
    EXPECT_EQ(lines[6], "swapping in 2000 bytes from " + vxfile);

    /* Segs are never swapped: naming them brings nothing back. */
    ObjectsNeeded(KIND_SEG, 0);
    EXPECT_TRUE(!Things && !SideDefs && !Sectors);
    /* Declaring does not push anything out; only a refused request does. */
    EXPECT_EQ(Bytes(LineDefs, 4200), linedefs);
    ObjectsNeeded(KIND_SSECTOR, KIND_NODE, KIND_REJECT, KIND_BLOCKMAP, 0);
    EXPECT_TRUE(!Things && !SideDefs && !Sectors);
    /* The list ends at a negative value too. */
    ObjectsNeeded(KIND_SIDEDEF, -1, KIND_SECTOR, 0);
    EXPECT_EQ(Bytes(SideDefs, 6000), sidedefs);
    EXPECT_EQ(Sectors, nullptr);
    EXPECT_EQ(LogLines().size(), 8u);

    ObjectsNeeded(KIND_THING, KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX,
                  KIND_SECTOR, 0);
    EXPECT_EQ(Bytes(Things, 4000), things);
    EXPECT_EQ(Bytes(Sectors, 1300), sectors);
    EXPECT_EQ(FilesIn(tmp).size(), 0u);
}

TEST_F(Swapping, DeclaredArrayComesStraightBack)
{
    ObjectsNeeded(KIND_VERTEX, 0);
    FreeSomeMemory();
    EXPECT_EQ(Bytes(Vertexes, 2000), vertexes);
    EXPECT_TRUE(!Things && !LineDefs && !SideDefs && !Sectors);
    auto lines = LogLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1].rfind("swapping out 2000 bytes to ", 0), 0u);
    EXPECT_EQ(lines[5], "swapping in 2000 bytes from " +
                            lines[1].substr(strlen("swapping out 2000 bytes to ")));
    EXPECT_EQ(FilesIn(tmp).size(), 4u);
}

TEST_F(Swapping, EmptyArraysAreNeverSwapped)
{
    FreeFarMemory(Sectors);
    Sectors = nullptr;
    NumSectors = 0;
    ObjectsNeeded(KIND_SECTOR, 0);
    FreeSomeMemory();
    EXPECT_EQ(GetSwapFileName(KIND_SECTOR), nullptr);
    EXPECT_EQ(FilesIn(tmp).size(), 4u);
    for (const std::string &l : LogLines())
        EXPECT_EQ(l.find("1300"), std::string::npos) << l;
    EXPECT_EQ(Sectors, nullptr);
}

TEST_F(Swapping, ReleasingTheLevelRemovesTheFiles)
{
    ObjectsNeeded(KIND_THING, 0);
    FreeSomeMemory();
    EXPECT_EQ(FilesIn(tmp).size(), 4u);
    /* Even with no memory left: the files go without being read back. */
    SetHeapBudget(0);
    ForgetLevelData();
    SetHeapBudget(-1);
    EXPECT_EQ(FilesIn(tmp).size(), 0u);
    EXPECT_EQ(NumThings + NumLineDefs + NumSideDefs + NumVertexes +
                  NumSectors, 0);
    EXPECT_TRUE(!Things && !LineDefs && !SideDefs && !Vertexes && !Sectors);
}

TEST_F(Swapping, FatalErrorRemovesTheFiles)
{
    EXPECT_EXIT(
        {
            MessagesToStderr();
            ObjectsNeeded(0);
            FreeSomeMemory();
            ProgError("test stop with %d files", (int)FilesIn(tmp).size());
        },
        ::testing::ExitedWithCode(5), "test stop with 5 files");
    EXPECT_EQ(FilesIn(tmp).size(), 0u);
}

/* A fatal error inside the clean-ups of another still removes the files. */
TEST_F(Swapping, SecondFatalErrorRemovesTheFiles)
{
    EXPECT_EXIT(
        {
            MessagesToStderr();
            ObjectsNeeded(0);
            FreeSomeMemory();
            if (FilesIn(tmp).size() != 5)
                _exit(1);
            /* Runs before the level's clean-ups, and fails. */
            RegisterCleanUp([] { ProgError("second stop"); }, CLEANUP_SCREEN);
            ProgError("first stop");
        },
        ::testing::ExitedWithCode(5), "second stop");
    EXPECT_EQ(FilesIn(tmp).size(), 0u);
}

/* Ctrl+C, kill and a closed terminal remove the files too, and the program
   ends as the signal ends it. */
TEST_F(Swapping, TerminatingSignalsRemoveTheFiles)
{
    for (int sig : { SIGINT, SIGTERM, SIGHUP, SIGQUIT }) {
        SCOPED_TRACE(strsignal(sig));
        EXPECT_EXIT(
            {
                ObjectsNeeded(0);
                FreeSomeMemory();
                if (FilesIn(tmp).size() != 5)
                    _exit(1);
                raise(sig);
            },
            ::testing::KilledBySignal(sig), "");
        EXPECT_EQ(FilesIn(tmp).size(), 0u);
    }
}

/* Running out while reading an array back: the error, and no files left. */
TEST_F(Swapping, OutOfMemoryWhileSwappingInRemovesTheFiles)
{
    EXPECT_EXIT(
        {
            MessagesToStderr();
            ObjectsNeeded(0);
            FreeSomeMemory();
            SetHeapBudget(0);
            ObjectsNeeded(KIND_SIDEDEF, 0);
        },
        ::testing::ExitedWithCode(5), "out of memory \\(cannot allocate 8192 far bytes\\)");
    EXPECT_EQ(FilesIn(tmp).size(), 0u);
}

TEST_F(Swapping, DamagedSwapFilesAreFatal)
{
    const struct {
        const char *what;
        bool truncate;
        const char *message;
    } cases[] = {
        { "file gone", false, "error opening temporary file \".*\\{ZAL\\}" },
        { "file cut short", true, "error reading from temporary file \".*\\{ZAL\\}" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                MessagesToStderr();
                ObjectsNeeded(0);
                FreeSomeMemory();
                const char *name = GetSwapFileName(KIND_LINEDEF);
                if (c.truncate)
                    WriteFileBytes(name, "short");
                else
                    remove(name);
                ObjectsNeeded(KIND_LINEDEF, 0);
            },
            ::testing::ExitedWithCode(5), c.message);
        EXPECT_EQ(FilesIn(tmp).size(), 0u);
    }
}

/* A full disk may only show when the file is closed; the file goes too. */
TEST_F(Swapping, FullDiskIsFatal)
{
    EXPECT_EXIT(
        {
            MessagesToStderr();
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = 1000;
            setrlimit(RLIMIT_FSIZE, &limit);
            ObjectsNeeded(0);
            FreeSomeMemory();
        },
        ::testing::ExitedWithCode(5),
        "error writing to temporary file \".*\\{ZAL\\}");
    EXPECT_EQ(FilesIn(tmp).size(), 0u);
}

/* A folder the file cannot be made in: the message names the path tried. */
TEST_F(Swapping, NoTemporaryFolderIsFatal)
{
    WriteFileBytes(tmp + "/plain", "a file, not a folder");
    std::string deep = tmp + "/" + std::string(120, 'd');
    const struct {
        std::string folder;
        std::string message;
    } cases[] = {
        { tmp + "/missing", "error creating temporary file \"" + tmp +
                                "/missing/\\{ZAL\\}[^\"]{6}\"" },
        { tmp + "/plain/", "error creating temporary file \"" + tmp +
                               "/plain/\\{ZAL\\}[^\"]{6}\"" },
        /* Too long for a swap name: the start of the path, cut. */
        { deep, "error creating temporary file \"" + tmp + "/d+\" \\*\\*\\*" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        setenv("TMPDIR", c.folder.c_str(), 1);
        EXPECT_EXIT({ MessagesToStderr(); FreeSomeMemory(); },
                    ::testing::ExitedWithCode(5), c.message);
    }
    remove((tmp + "/plain").c_str());
}

/* ------------------------------------------------------------------ */
/* A real level with the heap made to refuse                           */
/* ------------------------------------------------------------------ */

namespace {

uint32_t Rounded(uint32_t n) { return n < 1024 ? n : (n + 4095) & ~4095u; }

struct LevelCopy {
    std::string things, linedefs, sidedefs, vertexes, sectors;
    int16_t bounds[4];
};

LevelCopy CopyLevel()
{
    ObjectsNeeded(KIND_THING, KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX,
                  KIND_SECTOR, 0);
    return { Bytes(Things, NumThings * sizeof(Thing)),
             Bytes(LineDefs, NumLineDefs * sizeof(LineDef)),
             Bytes(SideDefs, NumSideDefs * sizeof(SideDef)),
             Bytes(Vertexes, NumVertexes * sizeof(Vertex)),
             Bytes(Sectors, NumSectors * sizeof(Sector)),
             { MapMinX, MapMinY, MapMaxX, MapMaxY } };
}

/* The level of Freedoom's first episode with the most LineDefs. */
const int16_t BigEpisode = 1, BigMission = 5;

}  // namespace

TEST_F(Swapping, BigLevelLoadsWithTheHeapRefusing)
{
    ForgetLevelData();
    CloseWadFiles();
    OpenMainWad(FreedoomWad());
    ReadLevelData(BigEpisode, BigMission);
    LevelCopy want = CopyLevel();
    MasterEntry *vx = FindMasterDir(Level, "VERTEXES");
    uint32_t usage = Rounded((uint32_t)(vx->entry.size / 4) * 2);
    uint32_t all = Rounded(want.things.size()) + Rounded(want.linedefs.size()) +
                   Rounded(want.sidedefs.size()) +
                   Rounded(want.vertexes.size()) + Rounded(want.sectors.size());
    /* Room for the biggest array or what renumbering needs at once. */
    uint32_t budget = usage + std::max(Rounded(want.linedefs.size()) +
                                           Rounded(want.vertexes.size()),
                                       Rounded(want.sidedefs.size())) + 4096;
    ASSERT_GT(want.linedefs.size(), 64000u);
    ASSERT_LT(budget, all);
    ForgetLevelData();
    fclose(logfile);
    logfile = fopen(log.c_str(), "w");

    SetHeapBudget((long)budget);
    ReadLevelData(BigEpisode, BigMission);
    ObjectsNeeded(KIND_LINEDEF, KIND_VERTEX, 0);
    EXPECT_EQ(Bytes(LineDefs, want.linedefs.size()), want.linedefs);
    EXPECT_EQ(Bytes(Vertexes, want.vertexes.size()), want.vertexes);
    EXPECT_EQ(MapMinX, want.bounds[0]);
    EXPECT_EQ(MapMaxY, want.bounds[3]);
    /* Those that were pushed out wait on disk, with exactly their bytes. */
    int on_disk = 0;
    if (!Things && ++on_disk)
        ExpectOnDisk(KIND_THING, want.things);
    if (!SideDefs && ++on_disk)
        ExpectOnDisk(KIND_SIDEDEF, want.sidedefs);
    if (!Sectors && ++on_disk)
        ExpectOnDisk(KIND_SECTOR, want.sectors);
    EXPECT_GT(on_disk, 0);
    EXPECT_EQ((int)FilesIn(tmp).size(), on_disk);
    bool swapped_out = false;
    for (const std::string &l : LogLines())
        swapped_out |= l.rfind("swapping out ", 0) == 0;
    EXPECT_TRUE(swapped_out);

    SetHeapBudget(-1);
    LevelCopy got = CopyLevel();
    EXPECT_EQ(got.things, want.things);
    EXPECT_EQ(got.linedefs, want.linedefs);
    EXPECT_EQ(got.sidedefs, want.sidedefs);
    EXPECT_EQ(got.vertexes, want.vertexes);
    EXPECT_EQ(got.sectors, want.sectors);
    EXPECT_EQ(FilesIn(tmp).size(), 0u);
    ForgetLevelData();
    CloseWadFiles();
}

/* With everything swapped out at every allocation, loading still holds. */
TEST_F(Swapping, LevelLoadsWhenEveryAllocationSwaps)
{
    ForgetLevelData();
    CloseWadFiles();
    OpenMainWad(FreedoomWad());
    ReadLevelData(1, 1);
    LevelCopy want = CopyLevel();
    ForgetLevelData();

    int16_t saved = SwapAlways;
    SwapAlways = 1;
    ReadLevelData(1, 1);
    /* Nothing is declared after loading: every array may be on disk. */
    ObjectsNeeded(0);
    FreeMemory(GetMemory(16));  /* an allocation now swaps everything out */
    EXPECT_EQ(FilesIn(tmp).size(), 5u);
    LevelCopy got = CopyLevel();
    SwapAlways = saved;
    EXPECT_EQ(got.things, want.things);
    EXPECT_EQ(got.linedefs, want.linedefs);
    EXPECT_EQ(got.sidedefs, want.sidedefs);
    EXPECT_EQ(got.vertexes, want.vertexes);
    EXPECT_EQ(got.sectors, want.sectors);
    EXPECT_EQ(std::vector<int16_t>(got.bounds, got.bounds + 4),
              std::vector<int16_t>(want.bounds, want.bounds + 4));
    ForgetLevelData();
    CloseWadFiles();
}
