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
    int16_t episode = 1, mission = 1;
    for (const std::string &n : InputEntryNames(in->data, in->size, 64))
        if (n.size() == 4 && n[0] == 'E' && n[2] == 'M' && n[1] >= '1'
            && n[1] <= '9' && n[3] >= '1' && n[3] <= '9') {
            episode = (int16_t)(n[1] - '0');
            mission = (int16_t)(n[3] - '0');
            break;
        }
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
