/*
 * wads.cpp -- WAD files, the master directory, and the directory tools
 * behind the text commands.
 *
 * The main WAD and the patch WADs stay open for reading; their directories
 * are merged into MasterDir, in which each name resolves to the data the
 * game would use.  Every reader seeks and reads through the checked
 * BasicWadSeek and BasicWadRead, so a truncated or hostile file ends the
 * program with a message instead of a crash.
 *
 * All numbers in a WAD file are little-endian; records are decoded field by
 * field and never read straight into host structures.
 */
#include "wad/wads.h"
#include "zal.h"
#include "platform/platform.h"
#include "diagnostics/diagnostics.h"
#include "memory/memory.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>

WadFile     *WadFileList = nullptr;
MasterEntry *MasterDir = nullptr;
int16_t      GameDoom2 = 0;

static_assert(sizeof(DirEntry) == 16, "a directory entry is 16 bytes");

/* A fatal error closes the files. */
[[maybe_unused]] static const bool WadsRegistered =
    (RegisterCleanUp(CloseWadFiles, CLEANUP_FILES), true);

/*
 * An entry name as a terminated string, for messages, listings and the
 * level-marker test.  Bytes after the name's first NUL are no part of it.
 */
static void EntryName(char out[9], const char name[8])
{
    size_t len = strnlen(name, 8);
    memcpy(out, name, len);
    memset(out + len, 0, 9 - len);
}

/*
 * A name as the listings print it: bytes a terminal would act on (control
 * bytes, DEL) and bytes above 126 become "\xNN", so that a hostile WAD
 * cannot clear the screen or send escape sequences to the user's terminal.
 * At most len bytes are read, up to the first NUL; out takes 4 * len + 1.
 */
static void VisibleName(char *out, size_t size, const char *name, size_t len)
{
    static const char hex[] = "0123456789ABCDEF";
    size_t n = 0;
    for (size_t i = 0; i < len && name[i] != '\0' && n + 5 <= size; i++) {
        unsigned char c = (unsigned char)name[i];
        if (c >= 32 && c <= 126) {
            out[n++] = (char)c;
        } else {
            out[n++] = '\\';
            out[n++] = 'x';
            out[n++] = hex[c >> 4];
            out[n++] = hex[c & 15];
        }
    }
    out[n] = '\0';
}

void ListedName(char out[33], const char name[8])
{
    VisibleName(out, 33, name, 8);
}

/* A file name for a listing; a long one is cut. */
static void ListedFileName(char out[257], const char *name)
{
    VisibleName(out, 257, name, strlen(name));
}

/* Offsets shown in listings are the file's 32-bit values, in 8 digits. */
static unsigned long Hex32(long long v)
{
    return (unsigned long)(uint32_t)v;
}

static void FreeWadFile(WadFile *wad)
{
    if (wad->stream != nullptr)
        fclose(wad->stream);
    FreeFarMemory(wad->entries);
    FreeMemory(wad);
}

static MasterEntry *LastMasterEntry(void)
{
    MasterEntry *last = MasterDir;
    while (last != nullptr && last->next != nullptr)
        last = last->next;
    return last;
}

static MasterEntry *AppendMasterEntry(MasterEntry **last, WadFile *wad,
                                      const DirEntry *entry)
{
    MasterEntry *m = (MasterEntry *)GetMemory(sizeof(MasterEntry));
    m->next = nullptr;
    m->wad = wad;
    m->entry = *entry;
    if (*last == nullptr)
        MasterDir = m;
    else
        (*last)->next = m;
    *last = m;
    return m;
}

/* ---------------------------------------------------------------- */
/* Opening and closing                                               */
/* ---------------------------------------------------------------- */

WadFile *BasicWadOpen(const char *filename)
{
    WadFile *wad = WadFileList;
    while (wad != nullptr && strcmp(wad->file_name, filename) != 0)
        wad = wad->next;
    if (wad != nullptr) {
        if (wad->stream != nullptr)
            fclose(wad->stream);
        FreeFarMemory(wad->entries);
        wad->stream = nullptr;
        wad->entries = nullptr;
        wad->entry_count = 0;
    } else {
        wad = (WadFile *)GetMemory(sizeof(WadFile));
        memset(wad, 0, sizeof(WadFile));
        wad->file_name = filename;
        WadFile **tail = &WadFileList;
        while (*tail != nullptr)
            tail = &(*tail)->next;
        *tail = wad;
    }

    wad->stream = SysFileOpen(filename, "rb");
    if (wad->stream == nullptr)
        ProgError("error opening \"%s\"", filename);

    /*
     * The header must describe a directory that lies inside the file:
     * otherwise a hostile count would make a wild allocation and read.
     */
    long long filesize = -1;
    if (fseek(wad->stream, 0, SEEK_END) == 0)
        filesize = ftell(wad->stream);
    unsigned char head[12];
    if (filesize < 12 || fseek(wad->stream, 0, SEEK_SET) != 0
        || fread(head, 1, 12, wad->stream) != 12)
        ProgError("\"%s\" is not a valid WAD file", filename);
    memcpy(wad->magic, head, 4);
    if (memcmp(head, "IWAD", 4) != 0 && memcmp(head, "PWAD", 4) != 0)
        ProgError("\"%s\" is not a valid WAD file", filename);
    int32_t count = GetLe32(head + 4);
    int32_t diroffset = GetLe32(head + 8);
    if (count < 0 || 16LL * count > INT32_MAX
        || (count > 0 && (diroffset < 0
                          || diroffset + 16LL * count > filesize)))
        ProgError("\"%s\" is not a valid WAD file", filename);
    wad->entry_count = count;
    wad->dir_offset = diroffset;

    /* Far memory: big directories (Freedoom has 3081 entries) exceed 64 KB. */
    wad->entries = (DirEntry *)GetFarMemory((uint32_t)(16LL * count));
    if (count > 0) {
        BasicWadSeek(wad, diroffset);
        BasicWadRead(wad, wad->entries, 16 * count);
    }
    for (int32_t n = 0; n < count; n++) {
        unsigned char raw[16];
        memcpy(raw, &wad->entries[n], 16);
        wad->entries[n].offset = GetLe32(raw);
        wad->entries[n].size = GetLe32(raw + 4);
        memcpy(wad->entries[n].name, raw + 8, 8);
    }
    return wad;
}

void OpenMainWad(const char *filename)
{
    printf("\nLoading main WAD file: %s...\n", filename);
    WadFile *wad = BasicWadOpen(filename);
    if (memcmp(wad->magic, "IWAD", 4) != 0)
        ProgError("\"%s\" is not the main WAD file", filename);
    MasterEntry *last = LastMasterEntry();
    int map01 = 0, e1m1 = 0;
    for (int32_t n = 0; n < wad->entry_count; n++) {
        AppendMasterEntry(&last, wad, &wad->entries[n]);
        char name[9];
        EntryName(name, wad->entries[n].name);
        map01 |= strcmp(name, "MAP01") == 0;
        e1m1 |= strcmp(name, "E1M1") == 0;
    }
    GameDoom2 = map01 && !e1m1;
}

int IsLevelName(const char *name8)
{
    char name[9];
    EntryName(name, name8);
    if (name[0] == 'E' && name[2] == 'M' && name[4] == '\0')
        return 1;
    return strncmp(name, "MAP", 3) == 0 && isdigit((unsigned char)name[3])
           && isdigit((unsigned char)name[4]) && name[5] == '\0';
}

void LevelName(char *out, size_t size, int16_t episode, int16_t mission)
{
    if (episode == 0)
        snprintf(out, size, "MAP%02d", mission);
    else
        snprintf(out, size, "E%dM%d", episode, mission);
}

int ParseLevelName(const char *name, int16_t *episode, int16_t *mission)
{
    /* Episode 0 stands for MAPnn, so E0My names no level; nor does M0. */
    if (name[0] == 'E' && name[1] >= '1' && name[1] <= '9' && name[2] == 'M'
        && name[3] >= '1' && name[3] <= '9' && name[4] == '\0') {
        *episode = (int16_t)(name[1] - '0');
        *mission = (int16_t)(name[3] - '0');
        return 1;
    }
    if (strncmp(name, "MAP", 3) == 0 && isdigit((unsigned char)name[3])
        && isdigit((unsigned char)name[4]) && name[5] == '\0'
        && (name[3] != '0' || name[4] != '0')) {
        *episode = 0;
        *mission = (int16_t)((name[3] - '0') * 10 + (name[4] - '0'));
        return 1;
    }
    return 0;
}

/* One of the ten entries that follow a level's marker. */
static int IsLevelEntry(const char name[9])
{
    for (const char *n : LevelEntryNames)
        if (strcmp(name, n) == 0)
            return 1;
    return 0;
}

void OpenPatchWad(const char *filename)
{
    if (!Exists(filename)) {
        printf("Warning: patch WAD file \"%s\" doesn't exist.  Ignored.\n",
               filename);
        return;
    }
    printf("Loading patch WAD file: %s...\n", filename);
    WadFile *wad = BasicWadOpen(filename);
    if (memcmp(wad->magic, "PWAD", 4) != 0)
        ProgError("\"%s\" is not a patch WAD file", filename);

    /*
     * The first master entry of each name, so that a big patch does not
     * walk the whole directory per entry.  Replacements keep their names
     * and new entries go to the end, so the index stays true.
     */
    std::unordered_map<std::string, MasterEntry *> first;
    MasterEntry *last = nullptr;
    for (MasterEntry *m = MasterDir; m != nullptr; m = m->next) {
        char name[9];
        EntryName(name, m->entry.name);
        first.emplace(name, m);
        last = m;
    }

    int levelentries = 0;               /* entries of a level group to come */
    int newentries = 0;                 /* entries of a new level to come */
    MasterEntry *cur = nullptr;
    for (int32_t n = 0; n < wad->entry_count; n++) {
        const DirEntry *entry = &wad->entries[n];
        char name[9], shown[33];
        EntryName(name, entry->name);
        ListedName(shown, entry->name);
        MasterEntry *m;
        if (newentries > 0 && !IsLevelEntry(name))
            newentries = 0;
        if (newentries > 0) {
            /* A new level brings its own entries: they must not replace
               the first level's entries of the same names. */
            printf("   [Adding new entry %s]\n", shown);
            m = AppendMasterEntry(&last, wad, entry);
            first.emplace(name, m);
            newentries--;
        } else if (levelentries == 0) {
            auto it = first.find(name);
            if (it == first.end()) {
                printf("   [Adding new entry %s]\n", shown);
                m = AppendMasterEntry(&last, wad, entry);
                first.emplace(name, m);
                if (IsLevelName(name))
                    newentries = 10;
            } else if (IsLevelName(name)) {
                printf("   [Updating level %s]\n", shown);
                m = it->second;
                levelentries = 10;
            } else {
                printf("   [Updating entry %s]\n", shown);
                m = it->second;
            }
        } else {
            /* A level is replaced as a whole group, entry by entry. */
            m = cur->next;
            if (m == nullptr || strncmp(m->entry.name, entry->name, 8) != 0)
                ProgError("%s\" is not an understandable PWAD file (error with %s)",
                          filename, shown);
            levelentries--;
        }
        m->wad = wad;
        m->entry = *entry;
        cur = m;
    }
}

/*
 * The main WAD stays open even when patches have replaced all of it: it is
 * the first file of the list, which the wads and group commands take for
 * the main WAD.
 */
void CloseUnusedWadFiles(void)
{
    std::unordered_set<WadFile *> used;
    for (MasterEntry *m = MasterDir; m != nullptr; m = m->next)
        used.insert(m->wad);
    if (WadFileList == nullptr)
        return;
    WadFile **link = &WadFileList->next;
    while (*link != nullptr) {
        WadFile *wad = *link;
        if (used.count(wad) == 0) {
            *link = wad->next;
            FreeWadFile(wad);
        } else {
            link = &wad->next;
        }
    }
}

/* The new WAD being built: a fatal error removes the half-written file. */
static FILE       *Building = nullptr;
static const char *BuildingName = nullptr;

void CloseWadFiles(void)
{
    if (Building != nullptr) {
        fclose(Building);
        SysFileRemove(BuildingName);
        Building = nullptr;
        BuildingName = nullptr;
    }
    while (WadFileList != nullptr) {
        WadFile *wad = WadFileList;
        WadFileList = wad->next;
        FreeWadFile(wad);
    }
    while (MasterDir != nullptr) {
        MasterEntry *m = MasterDir;
        MasterDir = m->next;
        FreeMemory(m);
    }
    GameDoom2 = 0;
}

MasterEntry *FindMasterDir(MasterEntry *from, const char *name)
{
    for (MasterEntry *m = from; m != nullptr; m = m->next)
        if (strncmp(m->entry.name, name, 8) == 0)
            return m;
    return nullptr;
}

const char *KeepFileName(const char *filename)
{
    static std::unordered_set<std::string> kept;
    return kept.insert(filename).first->c_str();
}

const char *BackupFileName(const char *filename)
{
    std::string bak = filename;
    size_t dot = bak.rfind('.');
    size_t slash = bak.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        bak.erase(dot);
    bak += ".BAK";
    return KeepFileName(bak.c_str());
}

/* The last move to a backup, for UndoMoveToBackup. */
static WadFile    *MovedWad;
static const char *MovedFrom;
static const char *MovedTo;
/* Where the older backup it replaced waits until the save is in place;
   NULL when there was none. */
static const char *OlderBackup;

/* Every record of the file (one name may have been opened under two
   spellings) takes name; the first reads it through a fresh stream. */
static void RenameRecords(WadFile *wad, const char *name)
{
    FILE *reopened = SysFileOpen(name, "rb");
    FILE *old = wad->stream;
    if (reopened != nullptr)
        wad->stream = reopened;
    for (WadFile *w = WadFileList; w != nullptr; w = w->next)
        if (w == wad || (w->stream != nullptr && SysFileSame(name, w->stream)))
            w->file_name = name;
    if (reopened != nullptr)
        fclose(old);
}

/* Adds to why (size bytes) where the older backup waits. */
static void SayWhereOlderBackupIs(const char *aside, char *why, size_t size)
{
    size_t used = size > 0 ? strlen(why) : 0;
    if (used + 1 < size)
        snprintf(why + used, size - used, "%sthe older backup is now \"%s\"",
                 used > 0 ? "; " : "", aside);
}

/* Puts the older backup back under bak: 0, with why saying where it
   is, when it cannot go. */
static int PutOlderBackupBack(const char *bak, char *why, size_t size)
{
    const char *aside = OlderBackup;
    OlderBackup = nullptr;
    if (aside == nullptr || SysFileRename(aside, bak) == 0)
        return 1;
    SayWhereOlderBackupIs(aside, why, size);
    return 0;
}

int MoveOpenWadToBackup(const char *target, char *why, size_t size)
{
    MovedWad = nullptr;
    OlderBackup = nullptr;
    WadFile *wad = WadFileList;
    while (wad != nullptr && !SysFileSame(target, wad->stream))
        wad = wad->next;
    if (wad == nullptr)
        return 1;
    const char *bak = BackupFileName(wad->file_name);
    /* The older backup stays, under another name, until the new file is
       in place, so that a save failing before then can give it back. */
    char aside[4096];
    if (SysFileMoveAside(bak, aside, sizeof aside) == 0) {
        OlderBackup = KeepFileName(aside);
        if (SysFileRename(target, bak) != 0) {
            snprintf(why, size, "could not rename \"%s\" to \"%s\"", target,
                     bak);
            PutOlderBackupBack(bak, why, size);
            return 0;
        }
    } else if (SysFileRename(target, bak) != 0) {
        /* What is in the way could not be set aside (a folder, or no
           unique name to be had): it goes, or no backup can be made. */
        char found[4096];
        if (SysFileFind(bak, found, sizeof found) && SysFileRemove(bak) != 0) {
            snprintf(why, size, "could not delete file \"%s\"", bak);
            return 0;
        }
        if (SysFileRename(target, bak) != 0) {
            snprintf(why, size, "could not rename \"%s\" to \"%s\"", target,
                     bak);
            return 0;
        }
    }
    /* The open streams follow the file to its new name. */
    MovedWad = wad;
    MovedFrom = KeepFileName(target);
    MovedTo = bak;
    RenameRecords(wad, bak);
    return 1;
}

int UndoMoveToBackup(char *why, size_t size)
{
    WadFile *wad = MovedWad;
    MovedWad = nullptr;
    if (size > 0)
        why[0] = '\0';
    if (wad == nullptr)
        return 1;
    int listed = 0;
    for (WadFile *w = WadFileList; w != nullptr; w = w->next)
        listed |= w == wad;
    if (!listed || SysFileRename(MovedTo, MovedFrom) != 0) {
        /* The file is still under the backup's name: the older backup
           stays where it waits. */
        snprintf(why, size, "\"%s\" is now \"%s\"", MovedFrom, MovedTo);
        if (OlderBackup != nullptr)
            SayWhereOlderBackupIs(OlderBackup, why, size);
        OlderBackup = nullptr;
        return 0;
    }
    RenameRecords(wad, MovedFrom);
    return PutOlderBackupBack(MovedTo, why, size);
}

void FinishMoveToBackup(void)
{
    /* A copy that cannot be removed is only a stray file: the save is
       made, and the new backup is in place. */
    if (OlderBackup != nullptr)
        SysFileRemove(OlderBackup);
    MovedWad = nullptr;
    OlderBackup = nullptr;
}

int Exists(const char *filename)
{
    FILE *f = SysFileOpen(filename, "rb");
    if (f == nullptr)
        return 0;
    fclose(f);
    return 1;
}

/* ---------------------------------------------------------------- */
/* Checked input and output                                          */
/* ---------------------------------------------------------------- */

/*
 * One call may read any size, so callers reading big entries in one go
 * stay correct.
 */
void BasicWadRead(WadFile *wad, void *buf, int32_t size)
{
    if (size < 0 || wad->stream == nullptr
        || fread(buf, 1, (size_t)size, wad->stream) != (size_t)size)
        ProgError("error reading from \"%s\"", wad->file_name);
}

void BasicWadSeek(WadFile *wad, int32_t offset)
{
    if (offset < 0 || wad->stream == nullptr
        || fseek(wad->stream, offset, SEEK_SET) != 0)
        ProgError("error reading from \"%s\"", wad->file_name);
}

void WriteBytes(FILE *file, const void *addr, int32_t size)
{
    if (size < 0)
        ProgError("error writing to file");
    const char *p = (const char *)addr;
    while (size > 0) {
        int32_t piece = size > 32768 ? 32768 : size;
        if (fwrite(p, 1, (size_t)piece, file) != (size_t)piece)
            ProgError("error writing to file");
        p += piece;
        size -= piece;
    }
}

void CopyBytes(FILE *dest, FILE *source, int32_t size)
{
    if (size < 0)
        ProgError("error reading from file");
    char *buf = (char *)GetFarMemory(32770);
    while (size > 0) {
        int32_t piece = size > 32768 ? 32768 : size;
        if (fread(buf, 1, (size_t)piece, source) != (size_t)piece)
            ProgError("error reading from file");
        if (fwrite(buf, 1, (size_t)piece, dest) != (size_t)piece)
            ProgError("error writing to file");
        size -= piece;
    }
    FreeFarMemory(buf);
}

/* ---------------------------------------------------------------- */
/* Directory tools                                                   */
/* ---------------------------------------------------------------- */

/* The tools take names as the user typed them: letter case is ignored. */
MasterEntry *FindMasterDirIgnoringCase(MasterEntry *from, const char *name)
{
    for (MasterEntry *m = from; m != nullptr; m = m->next)
        if (strncasecmp(m->entry.name, name, 8) == 0)
            return m;
    return nullptr;
}

static const char ListWipe[] = "\r                                       \r";
static const char DumpWipe[] =
    "\r                                                                    \r";

/*
 * Counts one line of a listing and pauses when a screenful is full.  Only
 * the console pauses, and only when someone sits at it.  Returns the key
 * that ended the pause (-1 at the end of input), or 0 without a pause.
 */
static int PageLine(FILE *file, int *lines, const char *prompt,
                    const char *wipe)
{
    if (file != stdout || !SysConsoleInteractive())
        return 0;
    if (*lines > 21) {
        *lines = 0;
        printf("%s", prompt);
        int key = SysConsoleGetKey();
        printf("%s", wipe);
        return key;
    }
    (*lines)++;
    return 0;
}

static int IsQuitKey(int key)
{
    return key == 'Q' || key == 'q' || key < 0;
}

void ListMasterDirectory(FILE *file)
{
    fprintf(file, "The Master Directory\n");
    fprintf(file, "====================\n\n");
    fprintf(file, "NAME____  FILE________________  SIZE__  START____\n");
    int lines = 3;
    for (MasterEntry *m = MasterDir; m != nullptr; m = m->next) {
        char name[33], wadname[257];
        ListedName(name, m->entry.name);
        ListedFileName(wadname, m->wad->file_name);
        fprintf(file, "%-8s  %-20s  %6ld  x%08lx\n", name, wadname,
                (long)m->entry.size, Hex32(m->entry.offset));
        int key = PageLine(file, &lines,
                           "[Q to abort, any other key to continue]", ListWipe);
        if (key != 0 && IsQuitKey(key))
            return;
    }
}

void ListFileDirectory(FILE *file, WadFile *wad)
{
    fprintf(file, "WAD File Directory\n");
    fprintf(file, "==================\n\n");
    char wadname[257];
    ListedFileName(wadname, wad->file_name);
    fprintf(file, "Wad File: %s\n\n", wadname);
    fprintf(file, "NAME____  SIZE__  START____  END______\n");
    int lines = 5;
    for (int32_t n = 0; n < wad->entry_count; n++) {
        const DirEntry *e = &wad->entries[n];
        char name[33];
        ListedName(name, e->name);
        fprintf(file, "%-8s  %6ld  x%08lx  x%08lx\n", name, (long)e->size,
                Hex32(e->offset),
                Hex32((long long)e->offset + e->size - 1));
        int key = PageLine(file, &lines,
                           "[Q to abort, any other key to continue]", ListWipe);
        if (key != 0 && IsQuitKey(key))
            return;
    }
}

void DumpDirectoryEntry(FILE *file, const char *entryname)
{
    int lines = 5;
    int found = 0;
    for (MasterEntry *m = FindMasterDirIgnoringCase(MasterDir, entryname);
         m != nullptr; m = FindMasterDirIgnoringCase(m->next, entryname)) {
        found = 1;
        char name[33];
        ListedName(name, m->entry.name);
        int32_t size = m->entry.size;
        fprintf(file, "Contents of entry %s (size = %ld bytes):\n", name,
                (long)size);
        if (size <= 0)
            continue;
        BasicWadSeek(m->wad, m->entry.offset);
        for (int32_t off = 0; off < size; off += 16) {
            /*
             * A line shows 16 bytes, so the last line of an entry runs on
             * into what follows it in the file; past the file's end it
             * shows blanks.  The entry's own bytes must all be there.
             */
            unsigned char b[16];
            int inside = (size - off < 16) ? (int)(size - off) : 16;
            BasicWadRead(m->wad, b, inside);
            int got = inside;
            if (inside < 16)
                got += (int)fread(b + inside, 1, (size_t)(16 - inside),
                                  m->wad->stream);
            fprintf(file, "%04X: ", (unsigned)(off & 0xFFFF));
            for (int i = 0; i < 16; i++) {
                if (i < got)
                    fprintf(file, " %02X", b[i]);
                else
                    fprintf(file, "   ");
            }
            fprintf(file, "   ");
            /* One column a byte: what a terminal would act on or could
               not show as one character is a dot (its value is in the
               hex columns). */
            for (int i = 0; i < 16; i++)
                fputc(i >= got || b[i] < 32 ? ' ' : b[i] > 126 ? '.' : b[i],
                      file);
            fputc('\n', file);

            long long shown = (size - off < 16) ? size : off + 16;
            char prompt[80];
            snprintf(prompt, sizeof prompt,
                     "[%d%% - Q to abort, S to skip this entry, any other key to continue]",
                     (int)(shown * 100 / size));
            int key = PageLine(file, &lines, prompt, DumpWipe);
            if (key != 0 && IsQuitKey(key))
                return;
            if (key == 'S' || key == 's')
                break;
        }
    }
    if (!found)
        printf("[Entry not in master directory]\n");
}

void SaveEntryToRawFile(FILE *file, const char *entryname)
{
    MasterEntry *m = FindMasterDirIgnoringCase(MasterDir, entryname);
    if (m == nullptr) {
        printf("[Entry not in master directory]\n");
        return;
    }
    if (m->entry.size == 0)
        return;
    BasicWadSeek(m->wad, m->entry.offset);
    CopyBytes(file, m->wad->stream, m->entry.size);
}

/* The 28 bytes before the data of a one-entry patch WAD. */
static void WriteOneEntryHeader(FILE *file, int32_t size, const char name[8])
{
    unsigned char head[28];
    memcpy(head, "PWAD", 4);
    PutLe32(head + 4, 1);
    PutLe32(head + 8, 12);
    PutLe32(head + 12, 28);
    PutLe32(head + 16, size);
    memcpy(head + 20, name, 8);
    WriteBytes(file, head, 28);
}

void SaveDirectoryEntry(FILE *file, const char *entryname)
{
    MasterEntry *m = FindMasterDirIgnoringCase(MasterDir, entryname);
    if (m == nullptr) {
        printf("[Entry not in master directory]\n");
        return;
    }
    WriteOneEntryHeader(file, m->entry.size, m->entry.name);
    if (m->entry.size == 0)
        return;
    BasicWadSeek(m->wad, m->entry.offset);
    CopyBytes(file, m->wad->stream, m->entry.size);
}

void SaveEntryFromRawFile(FILE *file, FILE *raw, const char *entryname)
{
    char name[8] = {};
    memcpy(name, entryname, strnlen(entryname, 8));
    long size = -1;
    if (fseek(raw, 0, SEEK_END) == 0)
        size = ftell(raw);
    if (size < 0 || size > INT32_MAX || fseek(raw, 0, SEEK_SET) != 0)
        ProgError("error reading from raw file");
    WriteOneEntryHeader(file, (int32_t)size, name);
    CopyBytes(file, raw, (int32_t)size);
}

void BuildNewMainWad(const char *filename, int16_t patchonly)
{
    if (patchonly)
        printf("Building a compound Patch Wad file \"%s\".\n", filename);
    else
        printf("Building a new Main Wad file \"%s\" (size approx 10000K)\n",
               filename);
    FILE *file = SysFileCreate(filename, "wb");
    if (file == nullptr)
        ProgError("unable to open file \"%s\"", filename);
    Building = file;
    BuildingName = filename;

    unsigned char head[12] = {};
    memcpy(head, patchonly ? "PWAD" : "IWAD", 4);
    WriteBytes(file, head, 12);

    WadFile *mainwad = WadFileList;
    long long pos = 12;
    int32_t count = 0;
    for (MasterEntry *m = MasterDir; m != nullptr; m = m->next) {
        if (patchonly && m->wad == mainwad)
            continue;
        if (m->entry.size > 0) {
            BasicWadSeek(m->wad, m->entry.offset);
            CopyBytes(file, m->wad->stream, m->entry.size);
        } else if (m->entry.size < 0) {
            ProgError("error reading from \"%s\"", m->wad->file_name);
        }
        pos += m->entry.size;
        /* Offsets in a WAD are signed 32-bit numbers. */
        if (pos > INT32_MAX)
            ProgError("error writing to file");
        count++;
        printf("Size: %dK\r", (int)(pos / 1024));
        fflush(stdout);
    }
    int32_t diroffset = (int32_t)pos;

    pos = 12;
    int32_t n = 0;
    for (MasterEntry *m = MasterDir; m != nullptr; m = m->next) {
        if (patchonly && m->wad == mainwad)
            continue;
        if (n % 100 == 0) {
            printf("Outputting directory %04d...\r", n);
            fflush(stdout);
        }
        unsigned char raw[16];
        /* An entry at offset 0 (a marker, as some tools write them) stays so. */
        PutLe32(raw, m->entry.offset == 0 ? 0 : (int32_t)pos);
        PutLe32(raw + 4, m->entry.size);
        memcpy(raw + 8, m->entry.name, 8);
        WriteBytes(file, raw, 16);
        pos += m->entry.size;
        n++;
    }

    if (fseek(file, 4, SEEK_SET) != 0)
        ProgError("error writing to file");
    PutLe32(head + 4, count);
    PutLe32(head + 8, diroffset);
    WriteBytes(file, head + 4, 8);
    printf("                            \r");
    /* Data still buffered may fail to reach the disk only now. */
    if (fflush(file) != 0)
        ProgError("error writing to file");
    Building = nullptr;
    BuildingName = nullptr;
    if (fclose(file) != 0)
        ProgError("error writing to file");
}
