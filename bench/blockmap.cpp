/*
 * blockmap.cpp -- speed of the BLOCKMAP and REJECT of a save: a level of
 * 30000 x 30000 units with 10000 LineDefs (short walls, and lines between
 * random points, the worst case), each Freedoom level, and for comparison
 * the plain block-by-block test that asks every LineDef of every block.
 */
#include "zal.h"
#include "level/levels.h"
#include "save/save.h"
#include "memory/memory.h"
#include "objects/objects.h"
#include "wad/wads.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>

/* A level of only Vertices and LineDefs: 'lines' segments in 0..span. */
static void MakeLines(int lines, int span, int maxlen)
{
    ForgetLevelData();
    // The seed is fixed, so every run draws the same vertices and times can be compared between
    // runs.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> at(0, span), off(-maxlen, maxlen);
    // Two Vertices per LineDef plus the two corners: 10000 lines give 20002, which fits int16_t.
    // More than 16382 lines would overflow this count.
    NumVertexes = (int16_t)(2 * lines + 2);
    NumLineDefs = (int16_t)lines;
    Vertexes = (Vertex *)GetFarMemory((uint32_t)NumVertexes * sizeof(Vertex));
    LineDefs = (LineDef *)GetFarMemory((uint32_t)lines * sizeof(LineDef));
    /* Two corners fix the span. */
    Vertexes[2 * lines] = Vertex{ 0, 0 };
    Vertexes[2 * lines + 1] = Vertex{ (int16_t)span, (int16_t)span };
    for (int i = 0; i < lines; i++) {
        int x = at(rng), y = at(rng), x2, y2;
        // maxlen bounds the offset along each axis, not the length itself. With 0, the second end
        // is drawn independently of the first, so a line may cross the whole level.
        if (maxlen > 0) {
            // Clamping keeps the far end within the bounds set below and within int16_t.
            x2 = std::clamp(x + off(rng), 0, span);
            y2 = std::clamp(y + off(rng), 0, span);
        } else {
            x2 = at(rng);
            y2 = at(rng);
        }
        Vertexes[2 * i] = Vertex{ (int16_t)x, (int16_t)y };
        Vertexes[2 * i + 1] = Vertex{ (int16_t)x2, (int16_t)y2 };
        // LineDef i owns Vertices 2i and 2i + 1, so no two lines share one; LineDef 3 uses 6 and
        // 7.
        LineDefs[i] = LineDef{ (int16_t)(2 * i), (int16_t)(2 * i + 1), 1, 0, 0,
                               0, -1 };
    }
    MapMinX = MapMinY = 0;
    MapMaxX = MapMaxY = (int16_t)span;
}

static void BM_BlockMapShortWalls30000(benchmark::State &state)
{
    MakeLines(10000, 30000, 512);
    int32_t n = 0;
    for (auto _ : state) {
        uint16_t *w = BuildBlockMap(&n);
        benchmark::DoNotOptimize(w);
        // Freed inside the loop, so the measured time includes the release and memory does not
        // grow with the iterations.
        FreeFarMemory(w);
    }
    state.counters["words"] = n;
    ForgetLevelData();
}
BENCHMARK(BM_BlockMapShortWalls30000)->Unit(benchmark::kMillisecond);

static void BM_BlockMapLongLines30000(benchmark::State &state)
{
    MakeLines(10000, 30000, 0);
    int32_t n = 0;
    for (auto _ : state) {
        uint16_t *w = BuildBlockMap(&n);
        benchmark::DoNotOptimize(w);
        FreeFarMemory(w);
    }
    state.counters["words"] = n;
    ForgetLevelData();
}
BENCHMARK(BM_BlockMapLongLines30000)->Unit(benchmark::kMillisecond);

static void LoadFreedoom(int episode, int mission)
{
    // Kept across calls, because the library enters a benchmark function once per argument and
    // often several times while it settles the iteration count.
    static bool open = false;
    if (!open) {
        OpenMainWad(FREEDOOM_WAD);
        open = true;
    }
    // Read again on every call, since each caller ends by forgetting the level.
    ReadLevelData((int16_t)episode, (int16_t)mission);
}

/* REJECT is a table of zero bits; BLOCKMAP the lists of every block. */
static void BM_RejectAndBlockMapFreedoom(benchmark::State &state)
{
    // The argument packs both numbers: 23 is episode 2, mission 3.
    int episode = (int)state.range(0) / 10, mission = (int)state.range(0) % 10;
    LoadFreedoom(episode, mission);
    int32_t n = 0;
    for (auto _ : state) {
        // One bit per ordered pair of Sectors, rounded up to whole bytes: 10 Sectors need 100
        // bits, so 13 bytes.
        uint32_t bytes = (uint32_t)(((int64_t)NumSectors * NumSectors + 7) / 8);
        uint8_t *reject = (uint8_t *)GetFarMemory(bytes);
        memset(reject, 0, bytes);
        // The table is freed unread; without this the compiler could drop the memset.
        benchmark::DoNotOptimize(reject);
        FreeFarMemory(reject);
        uint16_t *w = BuildBlockMap(&n);
        benchmark::DoNotOptimize(w);
        FreeFarMemory(w);
    }
    state.SetLabel("E" + std::to_string(episode) + "M" + std::to_string(mission));
    state.counters["words"] = n;
    ForgetLevelData();
}
// The ranges skip 20, 30 and 40, which would decode to mission 0.
BENCHMARK(BM_RejectAndBlockMapFreedoom)
    ->DenseRange(11, 19)->DenseRange(21, 29)->DenseRange(31, 39)
    ->DenseRange(41, 49)->Unit(benchmark::kMillisecond);

/* The same lists, each block asking every LineDef. */
static void BM_PlainBlockMapE1M5(benchmark::State &state)
{
    LoadFreedoom(1, 5);
    for (auto _ : state) {
        // Division truncates toward zero, so a negative minimum can round up by as much as 7; the
        // 64 units taken off still leave the origin below it. For example, -770 gives -768, then
        // -832.
        int ox = MapMinX / 8 * 8 - 64, oy = MapMinY / 8 * 8 - 64;
        int cols = MapMaxX / 128 - ox / 128 + 2, rows = MapMaxY / 128 - oy / 128 + 2;
        long found = 0;
        for (int r = 0; r < rows; r++)
            for (int c = 0; c < cols; c++)
                for (int16_t l = 0; l < NumLineDefs; l++)
                    found += IsLineDefInside(l, (int16_t)(ox + 128 * c),
                                             (int16_t)(oy + 128 * r),
                                             (int16_t)(ox + 128 * c + 127),
                                             (int16_t)(oy + 128 * r + 127));
        benchmark::DoNotOptimize(found);
    }
    ForgetLevelData();
}
BENCHMARK(BM_PlainBlockMapE1M5)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
