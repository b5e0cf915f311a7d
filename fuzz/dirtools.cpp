/*
 * dirtools.cpp -- fuzz target: the prompt's directory tools on the input
 * (as the main WAD, or as a patch over a small main WAD): both listings,
 * dumps, extraction as a raw file and as a one-entry patch WAD, a patch
 * WAD made from the input as a raw file, and both kinds of new WAD.
 */
#include "fuzz/fuzz.h"
#include "wad/wads.h"

#include <cstdio>

namespace {

struct Input {
    const uint8_t *data;
    size_t size;
    const char *file;
};

FILE *Sink;
FILE *Files[2];                 /* the outputs a run has open */

FILE *OpenFile(int slot, const char *name, const char *mode)
{
    Files[slot] = fopen(name, mode);
    return Files[slot];
}

void CloseFiles(void)
{
    for (FILE *&f : Files) {
        if (f != nullptr)
            fclose(f);
        f = nullptr;
    }
}

void Tools(void *arg)
{
    const Input *in = (const Input *)arg;
    if (IsMainWad(in->data, in->size)) {
        OpenMainWad(in->file);
    } else {
        OpenMainWad(SmallMainWad());
        OpenPatchWad(in->file);
        CloseUnusedWadFiles();
    }
    ListMasterDirectory(Sink);
    for (WadFile *w = WadFileList; w != nullptr; w = w->next)
        ListFileDirectory(Sink, w);

    std::vector<std::string> names = InputEntryNames(in->data, in->size, 4);
    names.push_back("E1M1");
    names.push_back("NOSUCH");
    for (const std::string &name : names) {
        DumpDirectoryEntry(Sink, name.c_str());
        SaveDirectoryEntry(OpenFile(0, FuzzScratch("out1"), "wb"), name.c_str());
        CloseFiles();
        SaveEntryToRawFile(OpenFile(0, FuzzScratch("out2"), "wb"), name.c_str());
        CloseFiles();
    }
    FILE *raw = OpenFile(1, in->file, "rb");
    SaveEntryFromRawFile(OpenFile(0, FuzzScratch("out3"), "wb"), raw, "RAWENTRY");
    CloseFiles();

    BuildNewMainWad(FuzzScratch("out4"), 1);
    BuildNewMainWad(FuzzScratch("out4"), 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzStart();
    if (Sink == nullptr)
        Sink = fopen("/dev/null", "w");
    Input in = { data, size, FuzzInputFile(data, size) };
    FuzzRun(Tools, &in);
    CloseFiles();
    return 0;
}
