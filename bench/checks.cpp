/*
 * checks.cpp -- speed of the level checks on Freedoom's E1M5 (about 7,000
 * LineDefs and 900 Sectors; the closure check walks every LineDef and
 * Vertex once per Sector) and E1M1, on which they find nothing to show, so
 * that only the walks are timed.
 */
#include "zal.h"
#include "display/gfx.h"
#include "editobj/editobj.h"
#include "level/levels.h"
#include "wad/wads.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

static void Load(int16_t mission)
{
    static bool opened = false;
    static int16_t loaded = 0;
    if (!opened) {
        setenv("ZAL_DISPLAY", "headless", 1);
        VideoMode = 0;
        InitGfx();
        OpenMainWad(FREEDOOM_WAD);
        ReadWTextureNames();
        ReadFTextureNames();
        opened = true;
    }
    if (loaded != mission) {
        ReadLevelData(1, mission);
        loaded = mission;
    }
}

static void BM_CheckSectors(benchmark::State &state)
{
    Load((int16_t)state.range(0));
    for (auto _ : state)
        CheckSectors();
    state.counters["Sectors"] = NumSectors;
    state.counters["LineDefs"] = NumLineDefs;
}
BENCHMARK(BM_CheckSectors)->ArgName("E1M")->Arg(1)->Arg(5)
    ->Unit(benchmark::kMillisecond);

/* Nothing to repair on either level, so nothing is asked. */
static void BM_CheckCrossReferences(benchmark::State &state)
{
    Load((int16_t)state.range(0));
    for (auto _ : state)
        CheckCrossReferences();
    state.counters["LineDefs"] = NumLineDefs;
}
BENCHMARK(BM_CheckCrossReferences)->ArgName("E1M")->Arg(1)->Arg(5)
    ->Unit(benchmark::kMicrosecond);

static void BM_CheckTextureNames(benchmark::State &state)
{
    Load((int16_t)state.range(0));
    for (auto _ : state)
        CheckTextureNames();
    state.counters["SideDefs"] = NumSideDefs;
}
BENCHMARK(BM_CheckTextureNames)->ArgName("E1M")->Arg(1)->Arg(5)
    ->Unit(benchmark::kMicrosecond);

static void BM_CheckTextures(benchmark::State &state)
{
    Load(1);
    for (auto _ : state)
        CheckTextures();
    state.counters["LineDefs"] = NumLineDefs;
}
BENCHMARK(BM_CheckTextures)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
