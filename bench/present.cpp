/*
 * present.cpp -- what showing the screen costs in the real SDL window:
 * the processor time (all of the program's threads) of presenting a
 * frame of 800x600 in which every pixel changed, of one in which a single
 * text line changed, and of redrawing Freedoom's E1M1 in the editor's
 * view.  Counter "cpu_ms" is milliseconds a frame; the aim for a full
 * frame is under 1.
 *
 * It opens a window, so without a display it runs itself again under
 * xvfb-run, twice: on a 1024x768 desktop the window shows the screen at
 * factor 1, on a 1920x1300 one at factor 2 (label "desktop").  Without
 * xvfb-run it reports an error and skips.
 */
#include "zal.h"
#include "platform/platform.h"
#include "display/gfx.h"
#include "editor/editor.h"
#include "level/levels.h"
#include "objects/objects.h"
#include "wad/wads.h"

#include <benchmark/benchmark.h>

#include <string>
#include <sys/wait.h>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

static double CpuMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec / 1e6;
}

static bool OpenWindow(benchmark::State &state)
{
    if (getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs a display (xvfb-run)");
        return false;
    }
    static bool opened = false;
    if (!opened) {
        setenv("ZAL_DISPLAY", "sdl", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SysScreenOpen("VESA", 2) != 0) {
            state.SkipWithError(SysScreenErrorText(-1));
            return false;
        }
        opened = true;
        GfxMode = -2;
        SetDoomPalette(0);
    }
    const char *desk = getenv("ZAL_BENCH_DESKTOP");
    state.SetLabel(desk ? desk : "");
    return true;
}

/* Every pixel changes from one frame to the next. */
static void BM_PresentFullFrame(benchmark::State &state)
{
    if (!OpenWindow(state))
        return;
    double cpu = 0;
    int colour = 0;
    for (auto _ : state) {
        SysScreenSetBkColor(colour = (colour + 37) & 255);
        SysScreenClear();
        double t0 = CpuMs();
        SysScreenPresent();
        double ms = CpuMs() - t0;
        cpu += ms;
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["cpu_ms"] = cpu / (double)state.iterations();
    state.counters["pixels"] = SysScreenWidth() * SysScreenHeight();
}
BENCHMARK(BM_PresentFullFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

/* One line of the info bar changes, as when the pointer moves. */
static void BM_PresentOneLine(benchmark::State &state)
{
    if (!OpenWindow(state))
        return;
    double cpu = 0;
    int n = 0;
    for (auto _ : state) {
        SysScreenSetColor(0);
        SysScreenBar(0, 580, 300, 590);
        SysScreenSetColor(15);
        char text[32];
        snprintf(text, sizeof text, "Frame %d", n++);
        SysScreenText(5, 582, text);
        double t0 = CpuMs();
        SysScreenPresent();
        double ms = CpuMs() - t0;
        cpu += ms;
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["cpu_ms"] = cpu / (double)state.iterations();
}
BENCHMARK(BM_PresentOneLine)->UseManualTime()->Unit(benchmark::kMillisecond);

/* The editor's full redraw of E1M1, then shown; the scale goes between
   8 and 9 so that every frame differs from the one before. */
static void BM_DrawMapE1M1(benchmark::State &state)
{
    if (!OpenWindow(state))
        return;
    static bool loaded = false;
    if (!loaded) {
        OpenMainWad(FREEDOOM_WAD);
        ReadLevelData(1, 1);
        loaded = true;
    }
    ScrMaxX = (int16_t)(SysScreenWidth() - 1);
    ScrMaxY = (int16_t)(SysScreenHeight() - 1);
    ScrCenterX = (int16_t)(ScrMaxX / 2);
    ScrCenterY = (int16_t)(ScrMaxY / 2);
    SetScale(8);
    InfoShown = 1;
    CenterMapAroundCoords((int16_t)(((int)MapMinX + MapMaxX) / 2),
                          (int16_t)(((int)MapMinY + MapMaxY) / 2));
    double draw = 0, show = 0;
    int n = 0;
    for (auto _ : state) {
        SetScale(8 + (n++ & 1));
        double t0 = CpuMs();
        DrawMap((int16_t)state.range(0), 0);
        double t1 = CpuMs();
        SysScreenPresent();
        double t2 = CpuMs();
        draw += t1 - t0;
        show += t2 - t1;
        state.SetIterationTime((t2 - t0) / 1e3);
    }
    state.counters["draw_cpu_ms"] = draw / (double)state.iterations();
    state.counters["present_cpu_ms"] = show / (double)state.iterations();
}
BENCHMARK(BM_DrawMapE1M1)->ArgName("mode")->Arg(KIND_THING)->Arg(KIND_SECTOR)
    ->UseManualTime()->Unit(benchmark::kMillisecond);

/* Runs this program again under xvfb-run on a desktop of that size. */
static void RunUnderXvfb(const char *desktop, int argc, char **argv)
{
    pid_t pid = fork();
    if (pid == 0) {
        setenv("ZAL_BENCH_UNDER_XVFB", "1", 1);
        setenv("ZAL_BENCH_DESKTOP", desktop, 1);
        std::string screen = std::string("-screen 0 ") + desktop + "x24";
        char **args = (char **)calloc((size_t)argc + 6, sizeof *args);
        int n = 0;
        args[n++] = (char *)"xvfb-run";
        args[n++] = (char *)"-a";
        args[n++] = (char *)"-s";
        args[n++] = (char *)screen.c_str();
        char self[4096];
        ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
        self[len > 0 ? len : 0] = '\0';
        args[n++] = self;
        for (int i = 1; i < argc; i++)
            args[n++] = argv[i];
        execvp("xvfb-run", args);
        _exit(127);
    }
    int st;
    if (pid > 0)
        waitpid(pid, &st, 0);
}

int main(int argc, char **argv)
{
    if (getenv("DISPLAY") == nullptr && getenv("ZAL_BENCH_UNDER_XVFB") == nullptr
        && system("command -v xvfb-run > /dev/null 2>&1") == 0) {
        RunUnderXvfb("1024x768", argc, argv);
        RunUnderXvfb("1920x1300", argc, argv);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
