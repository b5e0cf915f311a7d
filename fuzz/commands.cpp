/*
 * commands.cpp -- fuzz target: the text prompt's command parser, each
 * line of the input typed at the prompt over a small main WAD.  Lines
 * naming a path are dropped and every file goes to the confined folder,
 * so that the commands that write files write only there; the editor and
 * the sprite browser meet an empty input script and end at once.
 */
#include "fuzz/fuzz.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "wad/wads.h"

#include <cstdio>
#include <string>

namespace {

void Commands(void *arg)
{
    const char *file = (const char *)arg;
    OpenMainWad(SmallMainWad());
    if (freopen(file, "r", stdin) == nullptr)
        return;
    SysEventsFromText("");
    MainLoop();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzStart();
    FuzzConfine();
    std::string lines, line;
    for (size_t i = 0; i <= size; i++) {
        char c = i < size ? (char)data[i] : '\n';
        line += c;
        if (c != '\n')
            continue;
        if (line.find('/') == std::string::npos
            && line.find('\\') == std::string::npos)
            lines += line;
        line.clear();
    }
    std::string input = FuzzScratch("commands.txt");
    FILE *f = fopen(input.c_str(), "wb");
    if (f == nullptr)
        return 0;
    fwrite(lines.data(), 1, lines.size(), f);
    fclose(f);
    FuzzRun(Commands, (void *)input.c_str());
    clearerr(stdin);
    SysEventsFromText(nullptr);
    FuzzEmptyConfinedFolder();
    return 0;
}
