/*
 * render.cpp -- fuzz target: the 3D Preview of the input's first level
 * (the input the main WAD, or a patch over a small main WAD that has a
 * level, palette, COLORMAP, textures, flats and a sprite): the scene
 * built, then views from the map's middle and from its first Things in
 * four directions drawn at both sizes, late in the game too, and counted.
 */
#include "fuzz/fuzz.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "render/render.h"
#include "wad/wads.h"

#include <vector>

namespace {

struct Input {
    const uint8_t *data;
    size_t size;
    const char *file;
};

void View(void *arg)
{
    const Input *in = (const Input *)arg;
    int16_t episode, mission;
    FirstEpisodeLevel(in->data, in->size, &episode, &mission);
    if (IsMainWad(in->data, in->size)) {
        OpenMainWad(in->file);
    } else {
        OpenMainWad(SmallMainWad());
        OpenPatchWad(in->file);
    }
    CloseUnusedWadFiles();
    ReadLevelData(episode, mission);
    const char *why = nullptr;
    if (!PrepareView(&why))
        return;
    std::vector<std::pair<int, int>> spots;
    spots.push_back({ (MapMinX + MapMaxX) / 2, (MapMinY + MapMaxY) / 2 });
    ObjectsNeeded(KIND_THING, 0);
    for (int16_t i = 0; i < NumThings && i < 4; i++)
        spots.push_back({ Things[i].x, Things[i].y });
    static uint8_t pixels[640 * 400];
    for (const auto &s : spots)
        for (int angle = 0; angle < 360; angle += 90) {
            ViewCamera cam;
            if (!CameraAt(s.first, s.second, angle, &cam))
                continue;
            ViewCounts counts;
            RenderView(&cam, pixels, 320, 200, &counts);
            CountView(&cam, &counts);
            cam.tic = 1000 + angle;
            RenderView(&cam, pixels, 640, 400, &counts);
        }
    ForgetView();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzStart();
    Input in = { data, size, FuzzInputFile(data, size) };
    FuzzRun(View, &in);
    return 0;
}
