/*
 * config.cpp -- fuzz target: the configuration file parser.  Every
 * setting is put back afterwards and the copies the parser made are
 * given back, so that one input does not change the next one's start.
 */
#include "fuzz/fuzz.h"
#include "zal.h"
#include "memory/memory_testing.h"
#include "shell/shell.h"

namespace {

/* Every setting the configuration file may change. */
struct Settings {
    int16_t debug, quiet, quieter, expert, swapbuttons, initialscale,
        videomode, fakecursor, colour2, infoshown, additiveselbox, autosave;
    const char *cfgfile, *bgidriver, *mainwad, *portprogram, *portargs;
    const char **patchwads;
};

Settings Take(void)
{
    return { Debug, Quiet, Quieter, Expert, SwapButtons, InitialScale,
             VideoMode, FakeCursor, Colour2, InfoShown, AdditiveSelBox,
             AutoSaveMinutes, CfgFile, BGIDriver, MainWad, PortProgram,
             PortArgs, PatchWads };
}

void Put(const Settings &s)
{
    Debug = s.debug; Quiet = s.quiet; Quieter = s.quieter; Expert = s.expert;
    SwapButtons = s.swapbuttons; InitialScale = s.initialscale;
    VideoMode = s.videomode; FakeCursor = s.fakecursor; Colour2 = s.colour2;
    InfoShown = s.infoshown; AdditiveSelBox = s.additiveselbox;
    AutoSaveMinutes = s.autosave; CfgFile = s.cfgfile; BGIDriver = s.bgidriver;
    MainWad = s.mainwad; PortProgram = s.portprogram; PortArgs = s.portargs;
    PatchWads = s.patchwads;
}

void Config(void *arg)
{
    ParseConfigFileOptions((const char *)arg);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzStart();
    Settings before = Take();
    unsigned long long mark = HeapMark();
    FuzzRun(Config, (void *)FuzzInputFile(data, size));
    /* The copies of the file's values went with the run (FuzzRun); the
       lists of patch WADs that named them go too. */
    Put(before);
    ReleaseBlocksSince(mark);
    return 0;
}
