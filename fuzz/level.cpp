/*
 * level.cpp -- fuzz target: the input merged as a patch WAD over
 * Freedoom, then the first level it names (E1M1 when it names none)
 * loaded and every LineDef's sides looked up.
 */
#include "fuzz/fuzz.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "wad/wads.h"

namespace {

struct Input {
    const uint8_t *data;
    size_t size;
    const char *file;
};

void Load(void *arg)
{
    const Input *in = (const Input *)arg;
    int16_t episode, mission;
    FirstEpisodeLevel(in->data, in->size, &episode, &mission);
    OpenMainWad(FreedoomMainWad());
    OpenPatchWad(in->file);
    CloseUnusedWadFiles();
    ReadLevelData(episode, mission);
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    for (int16_t ld = 0; ld < NumLineDefs; ld++) {
        SectorOfSide(ld, 1);
        SectorOfSide(ld, 2);
    }
    ObjectsNeeded(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzStart();
    Input in = { data, size, FuzzInputFile(data, size) };
    FuzzRun(Load, &in);
    return 0;
}
