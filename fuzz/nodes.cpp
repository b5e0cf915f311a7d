/*
 * nodes.cpp -- fuzz target: the level of the input (a patch WAD over
 * Freedoom, as the level target loads it) saved with a rebuild: the node
 * builder, REJECT and BLOCKMAP on whatever geometry the file holds, then
 * the saved file merged and the level loaded back from it.
 */
#include "fuzz/fuzz.h"
#include "level/levels.h"
#include "save/save.h"
#include "memory/memory.h"
#include "objects/objects.h"
#include "platform/platform.h"
#include "wad/wads.h"

namespace {

struct Input {
    const uint8_t *data;
    size_t size;
    const char *file;
};

void Build(void *arg)
{
    const Input *in = (const Input *)arg;
    int16_t episode, mission;
    FirstEpisodeLevel(in->data, in->size, &episode, &mission);
    OpenMainWad(FreedoomMainWad());
    OpenPatchWad(in->file);
    CloseUnusedWadFiles();
    ReadLevelData(episode, mission);
    MadeChanges = MadeMapChanges = 1;
    /* Keys for the "Errors found" box and any notice. */
    SysEventsFromText("key Esc\nkey Esc\nkey Esc\n");
    SaveLevelData(FuzzScratch("saved.wad"));
    SysEventsFromText(nullptr);
    if (MadeChanges == 0) {
        /* Saved: the file now supplies the level; it must load again. */
        ReadLevelData(episode, mission);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzStart();
    Input in = { data, size, FuzzInputFile(data, size) };
    FuzzRun(Build, &in);
    SysEventsFromText(nullptr);
    return 0;
}
