/*
 * testplay.cpp -- playing the level being edited in a DOOM engine: the
 * level is written, rebuilt, to a temporary patch WAD of its own, the
 * engine is run on it while the editor waits, and the file is removed.
 * Nothing of the user's changes: no file of theirs, not the master
 * directory, not the level in memory nor its change flags.
 */
#include "editor/editor.h"
#include "editor/editor_testing.h"
#include "zal.h"
#include "diagnostics/diagnostics.h"
#include "platform/platform.h"
#include "save/save.h"
#include "ui/menus.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

/*
 * The arguments of the engine's command line: PortArgs split at blanks
 * (double quotes keep blanks in one), %i the main WAD, %f the level's
 * file, %e the episode, %m the mission, %% a '%'.  An argument that comes
 * out empty is dropped: a DOOM II level has no episode, so "-warp %e %m"
 * becomes "-warp 5".
 */
static std::vector<std::string> TestPlayArguments(const char *args, const char *iwad,
                                           const char *file, int16_t episode,
                                           int16_t mission)
{
    std::vector<std::string> out;
    std::string cur;
    int inword = 0, quoted = 0;
    char num[16];
    for (const char *p = args ? args : ""; ; p++) {
        char c = *p;
        if (c == '\0' || ((c == ' ' || c == '\t') && !quoted)) {
            if (inword && !cur.empty())
                out.push_back(cur);
            cur.clear();
            inword = 0;
            if (c == '\0')
                break;
            continue;
        }
        inword = 1;
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '%' && p[1] != '\0') {
            switch (*++p) {
            case 'i': cur += iwad; break;
            case 'f': cur += file; break;
            case 'e':
                if (episode > 0) {
                    snprintf(num, sizeof num, "%d", episode);
                    cur += num;
                }
                break;
            case 'm':
                snprintf(num, sizeof num, "%d", mission);
                cur += num;
                break;
            case '%': cur += '%'; break;
            default:
                cur += '%';
                cur += *p;
                break;
            }
        } else {
            cur += c;
        }
    }
    return out;
}

static int AllowHeadless = 0;

void TestPlayAllowHeadless(int on)
{
    AllowHeadless = on;
}

int TestPlay(int16_t episode, int16_t mission)
{
    /* Headless there is no one to play, and the engine would wait for
       a window nobody sees. */
    if (!SysScreenShown() && !AllowHeadless) {
        Notify(-1, -1, "Test play needs the editor's window:",
               "ZAL runs headless (ZAL_DISPLAY=headless).");
        return 0;
    }
    const char *program = PortProgram != nullptr && *PortProgram
                              ? PortProgram : "chocolate-doom";
    char base[4096];
    FILE *f = SysTempFile("{ZAL}", base, sizeof base);
    if (f == nullptr) {
        Beep();
        Notify(-1, -1, "No temporary file for the test play:", base);
        return 0;
    }
    fclose(f);
    /* An engine may tell a WAD by its extension. */
    std::string wad = std::string(base) + ".WAD";
    int played = 0;
    if (SaveLevelForPlay(wad.c_str())) {
        const char *iwad = WadFileList != nullptr ? WadFileList->file_name
                                                  : MainWad;
        std::vector<std::string> args =
            TestPlayArguments(PortArgs, iwad ? iwad : "", wad.c_str(), episode,
                              mission);
        std::vector<const char *> argv;
        argv.push_back(program);
        for (const std::string &a : args)
            argv.push_back(a.c_str());
        argv.push_back(nullptr);
        LogMessage(": Test play with \"%s\"\n", program);
        char err[256] = "";
        int status = SysRunProgram(program, argv.data(), err, sizeof err);
        if (status < 0) {
            char what[300];
            snprintf(what, sizeof what, "The engine \"%s\" could not be started:",
                     program);
            LogMessage(": %s %s\n", what, err);
            Beep();
            Notify(-1, -1, what, err);
        } else {
            played = 1;
            if (status != 0) {
                char what[300];
                snprintf(what, sizeof what, "The engine \"%s\" ended with status %d.",
                         program, status);
                LogMessage(": %s\n", what);
                /* Killed by a signal on a level whose BLOCKMAP the engine
                   reads past its signed offsets: most likely that. */
                const char *cause = status > 128 && LastBlockMapPastSigned()
                    ? "The BLOCKMAP's lists pass word 32767, which DOOM and "
                      "Chocolate Doom crash on."
                    : nullptr;
                if (cause != nullptr)
                    LogMessage(": %s\n", cause);
                Notify(-1, -1, what, cause);
            }
        }
    }
    SysFileRemove(wad.c_str());
    SysFileRemove(base);
    return played;
}
