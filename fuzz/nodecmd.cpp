/*
 * nodecmd.cpp -- fuzz target: the input file given to "zal --nodes" on
 * two threads: its directory checked, every level loaded from its bytes
 * and rebuilt, the output written.  Whatever the file holds, the command
 * must end with a status, never crash or leak.
 */
#include "fuzz/fuzz.h"
#include "shell/shell.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzStart();
    const char *in = FuzzInputFile(data, size);
    const char *out = FuzzScratch("nodecmd.wad");
    char *argv[] = { (char *)"zal", (char *)"--nodes", (char *)in,
                     (char *)"-o", (char *)out, (char *)"-q", (char *)"-j",
                     (char *)"2", nullptr };
    int status = NodesCommand(8, argv);
    if (status != 0 && status != 1 && status != 5)
        __builtin_trap();
    remove(out);
    return 0;
}
