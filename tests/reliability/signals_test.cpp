/*
 * signals_test.cpp -- a terminating signal at any moment of a save, with
 * every array swapped out before each allocation, writes the rescue and
 * leaves neither a swap file in the temporary folder nor the save's
 * half-written file beside the target.
 */
#include "save/savecheck.h"
#include "shell/shelltest.h"

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct SaveRun {
    std::string dir;
    pid_t pid = -1;
    int status = 0;
};

/* Starts zal on freedoom2's MAP12 in its own folder: a Vertex added, a
   shot taken, then the save (Expert: no question) and a long idle. */
void StartSave(SaveRun *run)
{
    run->dir = MakeTempDir("sigsave");
    mkdir((run->dir + "/tmp").c_str(), 0755);
    WriteFileBytes(run->dir + "/s.txt", "key v\nkey Ins\nshot ready.png\n"
                                        "key F2\nkey Enter\nidle 2000000000\n");
    WriteFileBytes(run->dir + "/in.txt", "e 12\nq\n");
    run->pid = fork();
    if (run->pid == 0) {
        if (chdir(run->dir.c_str()) != 0)
            _exit(126);
        int in = open("in.txt", O_RDONLY);
        int o = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(o, 1);
        dup2(o, 2);
        setenv("ZAL_DISPLAY", "headless", 1);
        setenv("ZAL_EVENTS", "s.txt", 1);
        setenv("ZAL_SWAP_ALWAYS", "1", 1);
        setenv("TMPDIR", (run->dir + "/tmp").c_str(), 1);
        execl(ZAL_EXE, ZAL_EXE, "-w", Freedoom2Wad(), "-e", (char *)nullptr);
        _exit(127);
    }
}

TEST(SignalDuringSave, EveryMomentRescuesAndLeavesNoTemporaryFile)
{
    if (!FileExists(Freedoom2Wad()))
        GTEST_SKIP() << "freedoom2.wad is not installed";
    const int kRuns = 20;
    std::vector<SaveRun> runs(kRuns);
    for (SaveRun &r : runs)
        StartSave(&r);
    /* Each run is stopped at its own moment after the save began, 100 ms
       apart, so that the signals fall all over the save's first seconds. */
    std::vector<long> left(kRuns, -1);      /* ms to the signal, once ready */
    for (int tick = 0, sent = 0; sent < kRuns && tick < 6000; tick++) {
        for (int i = 0; i < kRuns; i++) {
            if (left[i] == -1 && FileExists(runs[i].dir + "/ready.png"))
                left[i] = 100L * i;
            else if (left[i] > 0)
                left[i] -= 10;
            if (left[i] == 0) {
                kill(runs[i].pid, SIGTERM);
                left[i] = -2;
                sent++;
            }
        }
        usleep(10000);
    }
    int rescued = 0;
    for (SaveRun &r : runs) {
        for (int t = 0; t < 1000; t++) {
            if (waitpid(r.pid, &r.status, WNOHANG) == r.pid)
                break;
            usleep(20000);
            if (t == 999) {
                kill(r.pid, SIGKILL);
                waitpid(r.pid, &r.status, 0);
            }
        }
        std::string out = ReadFileBytes(r.dir + "/out.txt");
        SCOPED_TRACE(r.dir + "\n" + out);
        EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGTERM)
            << r.status;
        EXPECT_EQ(NamesStarting(r.dir + "/tmp", "{ZAL}"),
                  std::vector<std::string>());
        EXPECT_EQ(NamesStarting(r.dir, ".zal-"), std::vector<std::string>());
        bool saved = FileExists(r.dir + "/MAP12.WAD");
        if (saved) {
            /* The save was complete before the signal: nothing unsaved. */
            EXPECT_TRUE(IsOneLevelPwad(RawWad(r.dir + "/MAP12.WAD"), "MAP12"));
            continue;
        }
        EXPECT_NE(out.find("The unsaved changes to MAP12 were written to "
                           "\"MAP12.SAV\""), std::string::npos);
        EXPECT_EQ(out.find("could not be read back"), std::string::npos);
        RawWad w(r.dir + "/MAP12.SAV");
        ASSERT_TRUE(IsOneLevelPwad(w, "MAP12"));
        RawWad shipped(Freedoom2Wad());
        for (const char *e : { "THINGS", "SECTORS" })
            EXPECT_EQ(w.LevelLump("MAP12", e), shipped.LevelLump("MAP12", e))
                << e;
        rescued++;
    }
    /* The save takes seconds with every array swapped at each allocation:
       the signals land inside it. */
    printf("signal during save: %d of %d runs rescued, the others saved\n",
           rescued, kRuns);
    EXPECT_GT(rescued, kRuns / 2);
}

}  // namespace
