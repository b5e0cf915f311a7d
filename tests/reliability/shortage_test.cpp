/*
 * shortage_test.cpp -- memory and disk running out under real limits set
 * in the child (setrlimit): a list that cannot grow is a fatal error with
 * the rescue, not an abort; a save that runs out of memory or file size
 * fails with the old file under its own name and the editor going on;
 * no run leaves a swap file or a half-written file.
 */
#include "reliability/bigmap.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "shell/shelltest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <sys/stat.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZAL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAL_ASAN 1
#endif
#endif

namespace {

const char kFreedoom[] = FREEDOOM_WAD;

/* The names of a folder, . and .. left out. */
std::vector<std::string> Names(const std::string &dir)
{
    std::vector<std::string> found;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                found.push_back(e->d_name);
        closedir(d);
    }
    return found;
}

bool HasNameStarting(const std::string &dir, const std::string &prefix)
{
    for (const std::string &n : Names(dir))
        if (n.rfind(prefix, 0) == 0)
            return true;
    return false;
}

/* An address-space limit cannot be set for the sanitizers' shadow memory. */
#ifdef ZAL_ASAN
#define SKIP_UNDER_ASAN() GTEST_SKIP() << "address-space limits and ASan do not mix"
#else
#define SKIP_UNDER_ASAN() (void)0
#endif

TEST(Shortage, AnInputScriptTooBigForMemoryIsAFatalErrorNotAnAbort)
{
    SKIP_UNDER_ASAN();
    std::string dir = MakeTempDir("shortage");
    /* Two million keys to type: far more than 64 MB of events. */
    WriteFileBytes(dir + "/s.txt", "type " + std::string(2000000, 'a') + "\n");
    LimitedRun r = RunLimited(dir, { "-w", kFreedoom }, "e 1 1\nq\n",
                              { "ZAL_EVENTS=s.txt" }, RLIMIT_AS, 64u << 20);
    ASSERT_TRUE(WIFEXITED(r.status)) << r.status << "\n" << r.out;
    EXPECT_EQ(WEXITSTATUS(r.status), 5) << r.out;
    EXPECT_NE(r.out.find("\nProgram Error: *** out of memory (cannot allocate "
                         "memory for a list) ***\n"), std::string::npos) << r.out;
}

/* A list nothing stands ready to do without. */
void GrowAListPastTheLimit(void) noexcept
{
    std::vector<char> list;
    list.resize(2u << 30);
}

/* A list that cannot grow after an edit: the rescue holds the edit. */
TEST(Shortage, AListThatCannotGrowWritesTheRescue)
{
    SKIP_UNDER_ASAN();
    std::string dir = MakeTempDir("shortage");
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    EXPECT_EXIT(
        {
            if (chdir(dir.c_str()) != 0)
                _exit(1);
            MessagesToStderr();
            UseMainWad(kFreedoom);
            ReadLevelData(1, 1);
            MadeChanges = 1;
            struct rlimit r;
            getrlimit(RLIMIT_AS, &r);
            r.rlim_cur = 1u << 30;
            setrlimit(RLIMIT_AS, &r);
            GrowAListPastTheLimit();
            _exit(0);
        },
        ::testing::ExitedWithCode(5),
        "out of memory \\(cannot allocate memory for a list\\)");
    ASSERT_EQ(chdir(old), 0);
    EXPECT_TRUE(FileExists(dir + "/E1M1.SAV"));
}

/*
 * A save over the open patch WAD of a big level (three copies of E1M5),
 * then more edits, under address-space limits from where the level just
 * loads to where the save goes through.  Each run ends in the rescue (the
 * script's end), never by a signal; the user's file is there under its
 * own name, whole (the old one or the new), and nothing temporary stays.
 */
TEST(Shortage, ASaveThatRunsOutOfMemoryKeepsTheFileAndTheEditorGoesOn)
{
    SKIP_UNDER_ASAN();
    std::string wad = ThreeE1M5();
    int failed_saves = 0;
    /* The limit counts the whole address space, the program's libraries
       with it: the program starts from about 7 MB, the level loads from
       about 9, the save goes through from about 19. */
    for (rlim_t mb = 8; mb <= 30; mb += 2) {
        SCOPED_TRACE(std::to_string(mb) + " MB");
        std::string dir = MakeTempDir("shortage");
        mkdir((dir + "/tmp").c_str(), 0755);
        WriteFileBytes(dir + "/BIG3.WAD", wad);
        WriteFileBytes(dir + "/s.txt", "key v\nkey Ins\nkey F2\nkey Enter\n"
                                       "key Esc\nkey Ins\nkey Ins\n");
        LimitedRun r = RunLimited(dir, { "-w", kFreedoom, "-e", "-d", "-file",
                                         "BIG3.WAD" },
                                  "e 1 1\nq\n",
                                  { "ZAL_EVENTS=s.txt", "TMPDIR=" + dir + "/tmp" },
                                  RLIMIT_AS, mb << 20);
        ASSERT_TRUE(WIFEXITED(r.status)) << r.status << "\n" << r.out;
        EXPECT_EQ(WEXITSTATUS(r.status), 5) << r.out;
        EXPECT_EQ(Names(dir + "/tmp"), std::vector<std::string>());
        EXPECT_FALSE(HasNameStarting(dir, ".zal-"));
        std::string log = ReadFileBytes(dir + "/ZAL.LOG");
        if (log.find(": Editing E1M1") == std::string::npos)
            continue;                   /* too little to load it at all */
        EXPECT_NE(r.out.find("were written to \"E1M1.SAV\""), std::string::npos)
            << r.out;
        bool notsaved = log.find(": The level was not saved") != std::string::npos;
        failed_saves += notsaved;
        /* The file is there: the old bytes after a failed save. */
        ASSERT_TRUE(FileExists(dir + "/BIG3.WAD"));
        if (notsaved) {
            EXPECT_TRUE(ReadFileBytes(dir + "/BIG3.WAD") == wad);
        }
    }
    /* The range reaches saves that fail. */
    EXPECT_GT(failed_saves, 0);
}

/*
 * A file-size limit: the write fails (the program ignores SIGXFSZ) and the
 * save says so; the open file stays whole under its name, and the rescue,
 * smaller than the save, fits under the limit.
 */
TEST(Shortage, AFileSizeLimitFailsTheSaveAndKeepsTheFile)
{
    std::string dir = MakeTempDir("fsize");
    RawWad w(kFreedoom);
    size_t kept = 0;
    for (const char *e : { "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS" })
        kept += w.LevelLump("E1M1", e).size();
    std::vector<Lump> lumps = { { "E1M1", "" } };
    for (const char *e : { "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES",
                                  "SEGS", "SSECTORS", "NODES", "SECTORS",
                                  "REJECT", "BLOCKMAP" })
        lumps.push_back({ e, w.LevelLump("E1M1", e) });
    std::string old = BuildWad("PWAD", lumps);
    WriteFileBytes(dir + "/E1M1.WAD", old);
    WriteFileBytes(dir + "/s.txt", "key v\nkey Ins\nkey F2\nkey Enter\nkey Esc\n");
    LimitedRun r = RunLimited(dir, { "-w", kFreedoom, "-e", "-d", "-file",
                                     "E1M1.WAD" },
                              "e 1 1\nq\n", { "ZAL_EVENTS=s.txt" }, RLIMIT_FSIZE,
                              kept + 4096);
    ASSERT_TRUE(WIFEXITED(r.status)) << r.status << "\n" << r.out;
    EXPECT_EQ(WEXITSTATUS(r.status), 5) << r.out;
    EXPECT_NE(ReadFileBytes(dir + "/ZAL.LOG").find(
                  ": The level was not saved: error writing to file"),
              std::string::npos);
    EXPECT_TRUE(ReadFileBytes(dir + "/E1M1.WAD") == old);
    EXPECT_FALSE(FileExists(dir + "/E1M1.BAK"));
    EXPECT_FALSE(HasNameStarting(dir, ".zal-"));
    EXPECT_NE(r.out.find("were written to \"E1M1.SAV\""), std::string::npos)
        << r.out;
}

}  // namespace
