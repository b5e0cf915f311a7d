/*
 * drawmap.cpp -- speed of the editor's full redraw: Freedoom's E1M5 (about
 * 7,000 LineDefs) in each edit mode, at scale 1 (most of the map off the
 * screen) and at the start-up scale 8 (all of it on the screen).
 */
#include "zal.h"
#include "platform/platform.h"
#include "display/gfx.h"
#include "editor/editor.h"
#include "level/levels.h"
#include "objects/objects.h"
#include "wad/wads.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

static void LoadE1M5(void)
{
    static bool loaded = false;
    if (loaded)
        return;
    setenv("ZAL_DISPLAY", "headless", 1);
    VideoMode = 0;
    InitGfx();
    OpenMainWad(FREEDOOM_WAD);
    ReadLevelData(1, 5);
    loaded = true;
}

static void BM_DrawMap(benchmark::State &state)
{
    LoadE1M5();
    int16_t mode = (int16_t)state.range(0);
    SetScale((int)state.range(1));
    InfoShown = 1;
    CenterMapAroundCoords((int16_t)((MapMinX + MapMaxX) / 2),
                          (int16_t)((MapMinY + MapMaxY) / 2));
    for (auto _ : state)
        DrawMap(mode, 0);
    state.counters["LineDefs"] = NumLineDefs;
}
BENCHMARK(BM_DrawMap)
    ->ArgNames({"mode", "scale"})
    ->ArgsProduct({{KIND_THING, KIND_LINEDEF, KIND_VERTEX, KIND_SECTOR}, {1, 8}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
