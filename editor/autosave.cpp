/*
 * autosave.cpp -- the level's unsaved work written out every few minutes
 * (AutoSaveMinutes) to <LEVEL>.ASV in the current folder, as the rescue
 * file a fatal error writes, so that a crash or a power cut loses at most
 * those minutes.  The file is a patch WAD: `zal -file E1M1.ASV` opens it.
 *
 * The clock starts at the first change not yet written anywhere; the
 * editor's undo steps tell whether anything changed since the last
 * autosave.
 */
#include "editor/editor.h"
#include "zal.h"
#include "diagnostics/diagnostics.h"
#include "level/levels.h"
#include "platform/platform.h"
#include "ui/menus.h"

#include <cstdio>
#include <cstring>

static int           Timing;        /* changes wait for their autosave */
static unsigned long ChangedAt;     /* when they began to wait, ms */
static unsigned long WrittenGen;    /* UndoGeneration of what was written */
static char          Written[32];   /* the autosave this run wrote, or "" */

/* "<LEVEL>.ASV" of the level edited now. */
static void AutoSaveName(char *buf, size_t size)
{
    char level[9] = "";
    if (Level != nullptr)
        memcpy(level, Level->entry.name, 8);
    snprintf(buf, size, "%s.ASV", level);
}

/* An open WAD is read from as long as the run lasts: never deleted. */
static int IsOpenWad(const char *name)
{
    for (WadFile *w = WadFileList; w != nullptr; w = w->next)
        if (w->stream != nullptr && SysFileSame(name, w->stream))
            return 1;
    return 0;
}

static void RemoveAutoSave(const char *name)
{
    char found[4096];
    if (name[0] != '\0' && SysFileFind(name, found, sizeof found)
        && !IsOpenWad(name) && SysFileRemove(name) == 0)
        LogMessage(": Removed the autosave %s\n", name);
}

void AutoSaveStart(void)
{
    Timing = 0;
    WrittenGen = UndoGeneration();
    Written[0] = '\0';
}

void AutoSaveTick(void)
{
    if (AutoSaveMinutes <= 0 || !MadeChanges || Level == nullptr) {
        Timing = 0;
        return;
    }
    unsigned long gen = UndoGeneration();
    if (gen == WrittenGen)
        return;
    unsigned long now = SysClockMs();
    if (!Timing || now < ChangedAt) {
        Timing = 1;
        ChangedAt = now;
        return;
    }
    if (now - ChangedAt < (unsigned long)AutoSaveMinutes * 60000UL)
        return;
    char name[32];
    AutoSaveName(name, sizeof name);
    Timing = 0;
    /* Tried once for these changes; the next change tries again. */
    WrittenGen = gen;
    char msg[64];
    if (WriteRescueFile(name) == 0) {
        snprintf(Written, sizeof Written, "%s", name);
        LogMessage(": Autosaved the level to %s\n", name);
        snprintf(msg, sizeof msg, "Autosaved to %s", name);
    } else {
        LogMessage(": The autosave to %s failed\n", name);
        snprintf(msg, sizeof msg, "Autosave to %s failed", name);
    }
    ShowBriefNotice(msg);
}

void AutoSaveLevelSaved(void)
{
    char name[32];
    AutoSaveName(name, sizeof name);
    RemoveAutoSave(name);
    if (strcmp(name, Written) != 0)
        RemoveAutoSave(Written);
    Written[0] = '\0';
    Timing = 0;
    WrittenGen = UndoGeneration();
}

void AutoSaveEnd(void)
{
    RemoveAutoSave(Written);
    Written[0] = '\0';
    Timing = 0;
}
