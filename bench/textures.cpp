/*
 * textures.cpp -- speed of the browsers' previews: each key in a browser
 * redraws the preview, so a wall texture, a sprite and the biggest picture
 * (whose far columns are read one by one) must draw well within a frame.
 */
#include "zal.h"
#include "platform/platform.h"
#include "display/gfx.h"
#include "textures/textures.h"
#include "wad/wads.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

static void OpenBrowsingScreen(void)
{
    static bool open = false;
    if (open)
        return;
    setenv("ZAL_DISPLAY", "headless", 1);
    OpenMainWad(FREEDOOM_WAD);
    VideoMode = 0;
    InitGfx();
    SwitchToVGA256();
    /* The painters test for a waiting key; none ever comes. */
    SysEventsFromText("idle 1000000000\n");
    open = true;
}

/* A wall texture in the 256 x 128 preview: P-SKY2 (4 patches, 1024 wide)
   and BIGDOOR1 (5 patches). */
static void BM_WallTexture(benchmark::State &state, const char *name)
{
    OpenBrowsingScreen();
    for (auto _ : state)
        DisplayWallTexture(177, 176, 432, 303, name);
}
BENCHMARK_CAPTURE(BM_WallTexture, BIGDOOR1, "BIGDOOR1");
BENCHMARK_CAPTURE(BM_WallTexture, P_SKY2, "P-SKY2");

/* A sprite in the same preview. */
static void BM_Sprite(benchmark::State &state)
{
    OpenBrowsingScreen();
    for (auto _ : state)
        DisplayPic(177, 176, 432, 303, "CYBRA1");
}
BENCHMARK(BM_Sprite);

/* The 320 x 200 title picture: 28 columns lie beyond the one big read. */
static void BM_TitlePicture(benchmark::State &state)
{
    OpenBrowsingScreen();
    for (auto _ : state)
        DisplayPic(0, 0, 319, 199, "TITLEPIC");
}
BENCHMARK(BM_TitlePicture);

/* A flat in the 64 x 64 preview. */
static void BM_Flat(benchmark::State &state)
{
    OpenBrowsingScreen();
    for (auto _ : state)
        DisplayFloorTexture(372, 208, 435, 271, "FLOOR0_1");
}
BENCHMARK(BM_Flat);

BENCHMARK_MAIN();
