/*
 * screen.cpp -- speed of the software screen: a line or circle whose ends
 * lie far off the screen must cost about what its visible pixels cost,
 * not what its whole length would.
 */
#include "zal.h"
#include "platform/platform.h"
#include "display/gfx.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

static void OpenHeadless(void)
{
    setenv("ZAL_DISPLAY", "headless", 1);
    SysScreenOpen("VGA", 2);
    GfxMode = 2;
    ScrMaxX = 639;
    ScrMaxY = 479;
    ScrCenterX = 319;
    ScrCenterY = 239;
    OrigX = 0;
    OrigY = 0;
    Scale = 1;
    SetColor(WHITE);
}

/* The reference: a line of 640 pixels wholly on the screen. */
static void BM_ScreenWideLine(benchmark::State &state)
{
    OpenHeadless();
    for (auto _ : state)
        SysScreenLine(0, 0, 639, 479);
}
BENCHMARK(BM_ScreenWideLine);

/* The whole 16-bit map's diagonal at scale 1: 480 pixels show. */
static void BM_WholeMapDiagonal(benchmark::State &state)
{
    OpenHeadless();
    for (auto _ : state)
        DrawMapLine(-32768, -32768, 32767, 32767);
}
BENCHMARK(BM_WholeMapDiagonal);

/* Ends two thousand million pixels apart, 640 pixels showing. */
static void BM_HugeLineAcross(benchmark::State &state)
{
    OpenHeadless();
    for (auto _ : state)
        SysScreenLine(-2000000000, 240 - 666666666, 2000000000, 240 + 666666666);
}
BENCHMARK(BM_HugeLineAcross);

/* Nothing shows: the cost of finding that out. */
static void BM_HugeLineOffScreen(benchmark::State &state)
{
    OpenHeadless();
    for (auto _ : state)
        SysScreenLine(-2000000000, -5, 2000000000, -100000);
}
BENCHMARK(BM_HugeLineOffScreen);

/* A circle of radius 1000000 whose arc crosses the screen. */
static void BM_HugeCircleArc(benchmark::State &state)
{
    OpenHeadless();
    for (auto _ : state)
        SysScreenCircle(1000300, 240, 1000000);
}
BENCHMARK(BM_HugeCircleArc);

/* A radius-200 circle wholly on the screen, for comparison. */
static void BM_ScreenCircle(benchmark::State &state)
{
    OpenHeadless();
    for (auto _ : state)
        SysScreenCircle(320, 240, 200);
}
BENCHMARK(BM_ScreenCircle);

/* One line of 80 characters of text. */
static void BM_TextLine(benchmark::State &state)
{
    OpenHeadless();
    for (auto _ : state)
        DrawScreenText(0, 100, "%s", "The quick brown fox jumps over the lazy dog; "
                                     "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXY");
}
BENCHMARK(BM_TextLine);

BENCHMARK_MAIN();
