/*
 * idle.cpp -- what an editor left alone costs: ZAL runs `e 1 1` in the
 * real SDL window under a virtual X server, and the processor time it
 * uses over a few seconds of nobody touching it is reported as a share
 * of one core (counter "core_percent"; the aim is at most 2).  The same
 * with the rulers on (R), with a selection box open (Shift+M), and for
 * the 3D Preview opened there with key 3, each pressed by a script which
 * then gives the keyboard back to nobody.
 *
 * Needs xvfb-run; without it the benchmark reports an error and skips.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

/* The zal program next to this benchmark in the build folder. */
static std::string ZalPath(void)
{
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "zal";
    self[n] = '\0';
    std::string s(self);
    return s.substr(0, s.rfind('/') + 1) + "zal";
}

/* Reads a process's parent and its user + system time in clock ticks. */
static bool ReadStat(pid_t pid, pid_t *ppid, long *ticks, std::string *comm)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *f = fopen(path, "r");
    if (f == nullptr)
        return false;
    char buf[1024];
    size_t len = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[len] = '\0';
    char *open = strchr(buf, '('), *close = strrchr(buf, ')');
    if (open == nullptr || close == nullptr)
        return false;
    if (comm)
        *comm = std::string(open + 1, close);
    /* After the name: state ppid pgrp session tty tpgid flags minflt
       cminflt majflt cmajflt utime stime. */
    char state;
    long p, skip, ut, st;
    if (sscanf(close + 2, "%c %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld",
               &state, &p, &skip, &skip, &skip, &skip, &skip, &skip, &skip,
               &skip, &skip, &ut, &st) != 13)
        return false;
    if (ppid)
        *ppid = (pid_t)p;
    if (ticks)
        *ticks = ut + st;
    return true;
}

/* The zal process started (directly or through a shell) by parent. */
static pid_t FindZal(pid_t parent)
{
    DIR *d = opendir("/proc");
    if (d == nullptr)
        return -1;
    pid_t found = -1;
    while (dirent *e = readdir(d)) {
        pid_t pid = (pid_t)atoi(e->d_name);
        pid_t ppid;
        std::string comm;
        if (pid > 0 && ReadStat(pid, &ppid, nullptr, &comm) && comm == "zal"
            && ppid == parent)
            found = pid;
    }
    closedir(d);
    return found;
}

/* The share of a core the editor uses when left alone, after the input
   script (none when empty) has played. */
static void MeasureIdle(benchmark::State &state, const char *script)
{
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) {
        state.SkipWithError("needs xvfb-run");
        return;
    }
    for (auto _ : state) {
        int in[2];
        if (pipe(in) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        pid_t runner = fork();
        if (runner == 0) {
            dup2(in[0], 0);
            close(in[0]);
            close(in[1]);
            int null = open("/dev/null", 1);
            dup2(null, 1);
            dup2(null, 2);
            setenv("ZAL_DISPLAY", "sdl", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            unsetenv("ZAL_EVENTS");
            if (*script) {
                std::string path = "/tmp/zal-idle-" + std::to_string(getpid()) + ".txt";
                FILE *f = fopen(path.c_str(), "w");
                if (f) {
                    fputs(script, f);
                    fclose(f);
                    setenv("ZAL_EVENTS", path.c_str(), 1);
                }
            }
            std::string zal = ZalPath();
            std::string first = std::to_string(200 + getpid() % 5000);
            execlp("xvfb-run", "xvfb-run", "-a", "-n", first.c_str(), "-s",
                   "-screen 0 1280x1024x24", zal.c_str(), "-w", FREEDOOM_WAD,
                   (char *)nullptr);
            _exit(127);
        }
        close(in[0]);
        if (write(in[1], "e 1 1\n", 6) != 6) {
            state.SkipWithError("cannot type at the prompt");
            return;
        }
        pid_t zal = -1;
        for (int i = 0; i < 100 && zal < 0; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            zal = FindZal(runner);
        }
        /* Let the editor open its window, load and draw the level. */
        std::this_thread::sleep_for(std::chrono::seconds(3));
        long t0 = 0, t1 = 0;
        bool ok = zal > 0 && ReadStat(zal, nullptr, nullptr, nullptr)
                  && ReadStat(zal, nullptr, &t0, nullptr);
        const double seconds = 5.0;
        std::this_thread::sleep_for(std::chrono::milliseconds((long)(seconds * 1000)));
        ok = ok && ReadStat(zal, nullptr, &t1, nullptr);
        if (zal > 0)
            kill(zal, SIGTERM);
        close(in[1]);
        int st;
        waitpid(runner, &st, 0);
        unlink(("/tmp/zal-idle-" + std::to_string(runner) + ".txt").c_str());
        if (!ok) {
            state.SkipWithError("the editor did not run");
            return;
        }
        double share = 100.0 * (double)(t1 - t0) / (double)sysconf(_SC_CLK_TCK)
                       / seconds;
        state.counters["core_percent"] = share;
        state.SetIterationTime(seconds);
    }
}

static void BM_IdleEditor(benchmark::State &state)
{
    MeasureIdle(state, "");
}
BENCHMARK(BM_IdleEditor)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

static void BM_IdleRulers(benchmark::State &state)
{
    MeasureIdle(state, "key r\n");
}
BENCHMARK(BM_IdleRulers)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

/* The box's first corner is where the pointer rests. */
static void BM_IdleBox(benchmark::State &state)
{
    MeasureIdle(state, "key Shift+m\n");
}
BENCHMARK(BM_IdleBox)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

/* The editor starts with the pointer on the middle of E1M1's map, inside
   a Sector: 3 opens the preview there. */
static void BM_IdlePreview(benchmark::State &state)
{
    MeasureIdle(state, "key 3\n");
}
BENCHMARK(BM_IdlePreview)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
