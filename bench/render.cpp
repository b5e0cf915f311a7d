/*
 * render.cpp -- speed of the 3D Preview's renderer on Freedoom's E1M5:
 * 20 fixed cameras (every fifth Thing that stands in a Sector, facing in
 * turn the eight directions), drawn at 320 x 200 and at 640 x 400 on one
 * core, and counted only (what the limits check sweeps with).
 *
 *   build/bench_render
 */
#include "zal.h"
#include "display/gfx.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "render/render.h"
#include "wad/wads.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

static std::vector<ViewCamera> Cameras;

static void Prepare(void)
{
    if (!Cameras.empty())
        return;
    setenv("ZAL_DISPLAY", "headless", 1);
    VideoMode = 0;
    InitGfx();
    OpenMainWad(FREEDOOM_WAD);
    ReadLevelData(1, 5);
    const char *why = nullptr;
    if (!PrepareView(&why)) {
        fprintf(stderr, "cannot prepare the view: %s\n", why);
        exit(1);
    }
    ObjectsNeeded(KIND_THING, 0);
    for (int i = 0; i < NumThings && Cameras.size() < 20; i += 5) {
        ViewCamera cam;
        ObjectsNeeded(KIND_THING, 0);
        if (CameraAt(Things[i].x, Things[i].y, (int)(45 * (Cameras.size() % 8)),
                     &cam))
            Cameras.push_back(cam);
    }
}

static void BM_RenderView(benchmark::State &state)
{
    Prepare();
    int w = (int)state.range(0), h = w == 640 ? 400 : 200;
    std::vector<uint8_t> pixels((size_t)w * h);
    size_t i = 0;
    for (auto _ : state) {
        ViewCounts counts;
        RenderView(&Cameras[i], pixels.data(), w, h, &counts);
        benchmark::DoNotOptimize(pixels.data());
        i = (i + 1) % Cameras.size();
    }
    state.counters["cameras"] = (double)Cameras.size();
}
BENCHMARK(BM_RenderView)->ArgName("width")->Arg(320)->Arg(640)
    ->Unit(benchmark::kMicrosecond);

static void BM_CountView(benchmark::State &state)
{
    Prepare();
    size_t i = 0;
    for (auto _ : state) {
        ViewCounts counts;
        CountView(&Cameras[i], &counts);
        benchmark::DoNotOptimize(counts);
        i = (i + 1) % Cameras.size();
    }
}
BENCHMARK(BM_CountView)->Unit(benchmark::kMicrosecond);

static void BM_PrepareView(benchmark::State &state)
{
    Prepare();
    for (auto _ : state) {
        const char *why = nullptr;
        benchmark::DoNotOptimize(PrepareView(&why));
    }
}
BENCHMARK(BM_PrepareView)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
