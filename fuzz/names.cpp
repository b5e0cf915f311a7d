/*
 * names.cpp -- fuzz target: the wall and flat name lists built from the
 * input (as the main WAD, or merged as a patch over a small main WAD).
 */
#include "fuzz/fuzz.h"
#include "level/levels.h"
#include "wad/wads.h"

namespace {

struct Input {
    const uint8_t *data;
    size_t size;
    const char *file;
};

void Names(void *arg)
{
    const Input *in = (const Input *)arg;
    if (IsMainWad(in->data, in->size)) {
        OpenMainWad(in->file);
    } else {
        OpenMainWad(SmallMainWad());
        OpenPatchWad(in->file);
    }
    ReadWTextureNames();
    ReadFTextureNames();
    /* Built twice in a row, as two editing runs do. */
    ForgetWTextureNames();
    ForgetFTextureNames();
    ReadWTextureNames();
    ReadFTextureNames();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzStart();
    Input in = { data, size, FuzzInputFile(data, size) };
    FuzzRun(Names, &in);
    return 0;
}
