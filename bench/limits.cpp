/*
 * limits.cpp -- speed of the vanilla limits check: the whole sweep of
 * Freedoom's E1M5 (every 32 units of every Sector the player fits in, 16
 * views a point, counted and merged) on every core and on one, and the
 * file's own limits alone.  Target: under 5 s on every core.
 */
#include "zal.h"
#include "display/gfx.h"
#include "editor/editor.h"
#include "level/levels.h"
#include "render/render.h"
#include "wad/wads.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <thread>

static void Load(void)
{
    static bool done = false;
    if (done)
        return;
    setenv("ZAL_DISPLAY", "headless", 1);
    VideoMode = 0;
    InitGfx();
    OpenMainWad(FREEDOOM_WAD);
    ReadLevelData(1, 5);
    const char *why = nullptr;
    if (!PrepareView(&why)) {
        fprintf(stderr, "E1M5 cannot be drawn: %s\n", why ? why : "");
        exit(1);
    }
    done = true;
}

/* Workers 0: every core the machine has. */
static void BM_SweepE1M5(benchmark::State &state)
{
    Load();
    int workers = (int)state.range(0);
    int32_t points = 0;
    for (auto _ : state) {
        points = MakeLimitPoints();
        benchmark::DoNotOptimize(SweepLimits(workers, 0));
    }
    state.counters["points"] = points;
    state.counters["views"] = (double)points * LIMIT_ANGLES;
    state.counters["threads"] = workers > 0 ? workers
                                            : (int)std::thread::hardware_concurrency();
}
BENCHMARK(BM_SweepE1M5)->ArgName("workers")->Arg(0)->Arg(1)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

static void BM_FileLimitsE1M5(benchmark::State &state)
{
    Load();
    LimitLine lines[24];
    for (auto _ : state)
        benchmark::DoNotOptimize(LimitsReport(lines, 24));
}
BENCHMARK(BM_FileLimitsE1M5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
