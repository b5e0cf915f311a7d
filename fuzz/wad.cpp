/*
 * wad.cpp -- fuzz target: the input opened as the main WAD (when it says
 * IWAD) or merged twice as a patch WAD over a small main WAD, then the
 * unused files closed.
 */
#include "fuzz/fuzz.h"
#include "wad/wads.h"

namespace {

struct Input {
    const uint8_t *data;
    size_t size;
    const char *file;
};

void Open(void *arg)
{
    const Input *in = (const Input *)arg;
    if (IsMainWad(in->data, in->size)) {
        OpenMainWad(in->file);
        OpenPatchWad(SmallMainWad());   /* an IWAD: refused as a patch */
        return;
    }
    OpenMainWad(SmallMainWad());
    OpenPatchWad(in->file);
    CloseUnusedWadFiles();
    /* Read again: the record is reused and every entry now updates. */
    OpenPatchWad(in->file);
    CloseUnusedWadFiles();
    for (MasterEntry *m = MasterDir; m != nullptr; m = m->next)
        FindMasterDir(m->next, m->entry.name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzStart();
    Input in = { data, size, FuzzInputFile(data, size) };
    FuzzRun(Open, &in);
    return 0;
}
