/*
 * shell.cpp -- the program's start and end: the GNU-style answers, the
 * banner, the settings, the log, the WAD files opened and closed around
 * the command prompt, and the terminal restored on a fatal error.
 */
#include "shell/shell.h"
#include "zal.h"
#include "platform/platform.h"
#include "diagnostics/diagnostics.h"
#include "memory/memory.h"
#include "wad/wads.h"

#include <cctype>
#include <cstring>

static const char LogFileName[] = "ZAL.LOG";

/* A fatal error leaves the terminal as the user had it. */
[[maybe_unused]] static const bool ConsoleRegistered =
    (RegisterCleanUp(SysConsoleRestore, CLEANUP_SCREEN),
     RegisterSafeCleanUp(SysConsoleRestore), true);

/*
 * "--help" and "--version" answer as every command-line program does,
 * before the banner and the configuration file; 1 when one was given.
 */
static int AnswerGnuOption(int argc, char *argv[])
{
    for (int i = 0; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0) {
            Usage(stdout);
            return 1;
        }
        if (strcmp(argv[i], "--version") == 0) {
            printf("ZAL %s\n", ZAL_VERSION);
            return 1;
        }
    }
    return 0;
}

int ZalMain(int argc, char *argv[])
{
    argc--;
    argv++;
    if (AnswerGnuOption(argc, argv))
        return 0;
    Credits(stdout);
    InitSwap();
    for (int i = 0; i < argc - 1; i++)
        if (strcmp(argv[i], "-config") == 0) {
            CfgFile = argv[i + 1];
            break;
        }
    ParseConfigFileOptions(CfgFile);
    ParseCommandLineOptions(argc, argv);
    if (Debug) {
        logfile = SysFileCreate(LogFileName, "w");
        if (logfile == nullptr)
            printf("Warning: Could not open log file \"%s\"", LogFileName);
        LogMessage(": Welcome to ZAL!\n");
    }
    if (Quieter)
        Quiet = 1;
    LocateDefaultMainWad();
    OpenMainWad(MainWad);
    /* The names are arguments or heap copies, so they may be changed. */
    for (int i = 0; PatchWads != nullptr && PatchWads[i] != nullptr; i++) {
        char *name = (char *)PatchWads[i];
        for (char *c = name; *c; c++)
            *c = (char)toupper((unsigned char)*c);
        OpenPatchWad(name);
    }
    CloseUnusedWadFiles();
    MainLoop();
    CloseWadFiles();
    LogMessage(": The end!\n");
    if (logfile != nullptr) {
        fclose(logfile);
        logfile = nullptr;
    }
    return 0;
}

