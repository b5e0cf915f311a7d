/*
 * draw.cpp -- speed of Draw mode on Freedoom's E1M5 (about 7,000
 * LineDefs): finishing a square drawn inside a Sector (a new Sector
 * inside it), finishing one drawn across a two-sided LineDef (cuts and
 * crossings, two new Sectors), and the snapping done at every move of the
 * pointer.  A frame is 16 ms; each must take well under one.
 */
#include "zal.h"
#include "platform/platform.h"
#include "display/gfx.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "objects/objects.h"
#include "wad/wads.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

static void LoadE1M5(void)
{
    static bool opened = false;
    if (!opened) {
        setenv("ZAL_DISPLAY", "headless", 1);
        VideoMode = 0;
        InitGfx();
        OpenMainWad(FREEDOOM_WAD);
        opened = true;
    }
    ReadLevelData(1, 5);
}

/* 1 when no LineDef comes within margin of the square of half side h. */
static int Clear(int16_t x, int16_t y, int h, int margin, int16_t except)
{
    for (int16_t l = 0; l < NumLineDefs; l++)
        if (l != except
            && IsLineDefInside(l, (int16_t)(x - h - margin), (int16_t)(y - h - margin),
                               (int16_t)(x + h + margin), (int16_t)(y + h + margin)))
            return 0;
    return 1;
}

/* The middle of a square of half side 64 inside a Sector, touching
   nothing; with across, centred on a horizontal two-sided LineDef. */
static int FindSquare(int across, int16_t *cx, int16_t *cy)
{
    for (int16_t l = 0; l < NumLineDefs; l++) {
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX, 0);
        const Vertex a = Vertexes[LineDefs[l].start_vertex];
        const Vertex b = Vertexes[LineDefs[l].end_vertex];
        int16_t x = (int16_t)((a.x + b.x) / 2), y = a.y;
        if (a.y != b.y || abs(b.x - a.x) < 256)
            continue;
        if (across) {
            if (SectorOfSide(l, 1) < 0 || SectorOfSide(l, 2) < 0
                || SectorOfSide(l, 1) == SectorOfSide(l, 2))
                continue;
            if (Clear(x, y, 64, 40, l)) {
                *cx = x;
                *cy = y;
                return 1;
            }
            continue;
        }
        /* Beside the LineDef, in the Sector its first side faces. */
        int16_t side = SectorOfSide(l, 1);
        int16_t sy = (int16_t)(b.x > a.x ? y - 160 : y + 160);
        if (side >= 0 && GetCurObject(KIND_SECTOR, x, sy, x, sy) == side
            && Clear(x, sy, 64, 40, -1)) {
            *cx = x;
            *cy = sy;
            return 1;
        }
    }
    return 0;
}

static void BM_FinishSquare(benchmark::State &state)
{
    int across = (int)state.range(0);
    LoadE1M5();
    int16_t x = 0, y = 0;
    if (!FindSquare(across, &x, &y)) {
        state.SkipWithError("no place for the square");
        return;
    }
    int16_t xs[4] = { (int16_t)(x - 64), (int16_t)(x + 64), (int16_t)(x + 64),
                      (int16_t)(x - 64) };
    int16_t ys[4] = { (int16_t)(y + 64), (int16_t)(y + 64), (int16_t)(y - 64),
                      (int16_t)(y - 64) };
    int16_t before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LoadE1M5();
        before = NumSectors;
        state.ResumeTiming();
        if (!MakeDrawnShape(xs, ys, 4, 1))
            state.SkipWithError("the square was refused");
    }
    state.counters["LineDefs"] = NumLineDefs;
    state.counters["new Sectors"] = NumSectors - before;
}
BENCHMARK(BM_FinishSquare)->ArgNames({"across"})->Arg(0)->Arg(1)
    ->Unit(benchmark::kMicrosecond);

static void BM_Snap(benchmark::State &state)
{
    LoadE1M5();
    int16_t x = 0, y = 0;
    int16_t mx = (int16_t)((MapMinX + MapMaxX) / 2);
    int16_t my = (int16_t)((MapMinY + MapMaxY) / 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SnapPoint(mx, my, 64, 32, 0, nullptr, nullptr, 0,
                                           &x, &y));
        mx = (int16_t)(mx + 7);
    }
}
BENCHMARK(BM_Snap)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
