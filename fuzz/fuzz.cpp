/*
 * fuzz.cpp -- the ground every fuzz target stands on (fuzz.h).
 */
#include "fuzz/fuzz.h"

#include "zal.h"
#include "diagnostics/diagnostics.h"
#include "display/gfx.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "memory/memory_testing.h"
#include "objects/objects.h"
#include "nodes/nodes.h"
#include "wad/wads.h"
#include "editor/editor.h"
#include "shell/shell.h"
#include "platform/platform_testing.h"

#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Carries nothing: the text goes to LastMessage, and FuzzRun catches by type alone.
struct FatalError {
};

std::string LastMessage;
std::string ScratchBase;
std::string SmallWadPath;

// Installed as FatalErrorTrap by FuzzRun. It leaves by throwing, so the abandoned work's
// destructors run, but blocks held through plain pointers stay allocated until FuzzRun sweeps
// them.
[[noreturn]] void ThrowFatal(const char *message)
{
    LastMessage = message;
    throw FatalError();
}

// Runs at exit. The tags are listed by hand, so a new scratch tag must be added here or removed by
// its target, as the --nodes target does with its output.
void RemoveScratch(void)
{
    for (const char *tag : { "input", "small.wad", "out1", "out2", "out3",
                             "out4", "raw", "saved.wad", "saved.BAK",
                             "commands.txt" })
        unlink((ScratchBase + tag).c_str());
}

// Low byte first: 256 becomes 00 01, and -1 becomes FF FF, which a LineDef uses for "no second
// side".
std::string Le16(int v)
{
    std::string s(2, '\0');
    s[0] = (char)(v & 0xFF);
    s[1] = (char)(((unsigned)v >> 8) & 0xFF);
    return s;
}

std::string Le32(int32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; i++)
        s[i] = (char)(((uint32_t)v >> (8 * i)) & 0xFF);
    return s;
}

// Pads with NULs or cuts to exactly 8 bytes, the fixed width of a WAD name; "E1M1" gets four NULs.
std::string Name8(const char *name)
{
    std::string s(name);
    s.resize(8, '\0');
    return s;
}

/* A lump of Freedoom's IWAD, read straight from the file. */
std::string FreedoomLump(const char *name)
{
    // An unreadable file or an unknown name gives an empty string, and the small WAD is then built
    // with an empty lump in that place.
    FILE *f = fopen(FreedoomMainWad(), "rb");
    if (f == nullptr)
        return "";
    std::string found;
    uint8_t head[12];
    if (fread(head, 1, 12, f) == 12) {
        int32_t n = GetLe32(head + 4), off = GetLe32(head + 8);
        // Stops at the first match that has data; an empty lump of the same name, or one whose
        // read fails, lets the search go on.
        for (int32_t i = 0; i < n && found.empty(); i++) {
            uint8_t e[16];
            if (fseek(f, off + 16L * i, SEEK_SET) != 0 || fread(e, 1, 16, f) != 16)
                break;
            // A directory name of full length has no terminator, hence the limit of 8; a shorter
            // one ends at its NUL padding.
            if (strncmp((const char *)e + 8, name, 8) != 0)
                continue;
            std::string data((size_t)GetLe32(e + 4), '\0');
            if (fseek(f, GetLe32(e), SEEK_SET) == 0
                && fread(&data[0], 1, data.size(), f) == data.size())
                found = data;
        }
    }
    fclose(f);
    return found;
}

struct SmallLump {
    const char *name;
    std::string data;
};

// Lays out the 12-byte header, the lump data, then the directory. Each offset is taken before the
// lump's own data is appended: a first lump of 10 bytes sits at 12, the next at 22. Empty lumps
// get offset 0.
std::string BuildWadBytes(const char *magic, const std::vector<SmallLump> &lumps)
{
    std::string data;
    std::string dir;
    for (const SmallLump &l : lumps) {
        dir += Le32(l.data.empty() ? 0 : 12 + (int32_t)data.size());
        dir += Le32((int32_t)l.data.size());
        dir += Name8(l.name);
        data += l.data;
    }
    return std::string(magic, 4) + Le32((int32_t)lumps.size())
        + Le32(12 + (int32_t)data.size()) + data + dir;
}

/* A square room of 256 units with one player start. */
std::vector<SmallLump> RoomLumps(void)
{
    // One Thing record: x, y, angle, type (1 is the player 1 start) and flags (7 puts it in all
    // skills).
    std::string things = Le16(64) + Le16(64) + Le16(90) + Le16(1) + Le16(7);
    std::string vertexes, linedefs, sidedefs;
    // The corners run clockwise, because a LineDef's first side is on its right: the line from
    // (0,0) up to (0,256) then faces into the room.
    const int xy[4][2] = { { 0, 0 }, { 0, 256 }, { 256, 256 }, { 256, 0 } };
    for (auto &v : xy)
        vertexes += Le16(v[0]) + Le16(v[1]);
    // LineDef i joins vertex i to the next and uses SideDef i; the modulo closes the room, from
    // vertex 3 back to 0. Flag 1 makes the wall impassable.
    for (int i = 0; i < 4; i++) {
        linedefs += Le16(i) + Le16((i + 1) % 4) + Le16(1) + Le16(0) + Le16(0)
            + Le16(i) + Le16(-1);
        sidedefs += Le16(0) + Le16(0) + Name8("-") + Name8("-")
            + Name8("STARTAN3") + Le16(0);
    }
    std::string sectors = Le16(0) + Le16(128) + Name8("FLOOR4_8")
        + Name8("CEIL3_5") + Le16(160) + Le16(0) + Le16(0);
    std::string data[LEVEL_ENTRIES];
    data[ENTRY_THINGS] = things;
    data[ENTRY_LINEDEFS] = linedefs;
    data[ENTRY_SIDEDEFS] = sidedefs;
    data[ENTRY_VERTEXES] = vertexes;
    data[ENTRY_SECTORS] = sectors;
    // The empty marker names the level and must come directly before its entries. Entries not
    // filled above stay empty lumps.
    std::vector<SmallLump> lumps = { { "E1M1", "" } };
    for (int e = 0; e < LEVEL_ENTRIES; e++)
        lumps.push_back({ LevelEntryNames[e], data[e] });
    return lumps;
}

void MakeSmallMainWad(void)
{
    std::vector<SmallLump> lumps = RoomLumps();
    std::string patch = FreedoomLump("WALL00_3");
    // One texture, whose definition starts at offset 8, after the count and the single offset. It
    // is 64 by 128 and has one patch, number 0, which is the first name in PNAMES below.
    std::string texture1 = Le32(1) + Le32(8) + Name8("STARTAN3") + Le16(0)
        + Le16(0) + Le16(64) + Le16(128) + Le32(0) + Le16(1)
        + Le16(0) + Le16(0) + Le16(0) + Le16(0) + Le16(0);
    lumps.push_back({ "PLAYPAL", FreedoomLump("PLAYPAL") });
    lumps.push_back({ "TEXTURE1", texture1 });
    lumps.push_back({ "PNAMES", Le32(1) + Name8("WALL00_3") });
    lumps.push_back({ "WALL00_3", patch });
    lumps.push_back({ "S_START", "" });
    lumps.push_back({ "TROOA1", FreedoomLump("TROOA1") });
    lumps.push_back({ "S_END", "" });
    lumps.push_back({ "F1_START", "" });
    lumps.push_back({ "FLOOR4_8", FreedoomLump("FLOOR4_8") });
    lumps.push_back({ "CEIL3_5", FreedoomLump("CEIL3_5") });
    lumps.push_back({ "F1_END", "" });
    std::string bytes = BuildWadBytes("IWAD", lumps);
    FILE *f = fopen(SmallWadPath.c_str(), "wb");
    if (f == nullptr || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        fprintf(stderr, "cannot write %s\n", SmallWadPath.c_str());
        abort();
    }
    fclose(f);
}

} // namespace

void FuzzStart(void)
{
    static bool started = false;
    if (started)
        return;
    started = true;
    setenv("ZAL_DISPLAY", "headless", 1);
    const char *tmp = getenv("TMPDIR");
    // The process id keeps parallel fuzzers apart. TMPDIR is read here, before FuzzConfine
    // redirects it, so scratch files lie beside the confined folder and outlive its emptying.
    ScratchBase = std::string(tmp != nullptr && *tmp ? tmp : "/tmp")
        + "/zal-fuzz-" + std::to_string((long)getpid()) + "-";
    SmallWadPath = ScratchBase + "small.wad";
    atexit(RemoveScratch);
    /* The program's chatter would drown libFuzzer's own lines. */
    if (freopen("/dev/null", "w", stdout) == nullptr)
        abort();
    Quiet = Quieter = 1;
    Expert = 1;
    InitSwap();
    VideoMode = 0;
    InitGfx();
    MakeSmallMainWad();
}

const char *FuzzInputFile(const uint8_t *data, size_t size)
{
    static std::string path;
    path = ScratchBase + "input";
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr || (size > 0 && fwrite(data, 1, size, f) != size)) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        abort();
    }
    fclose(f);
    return path.c_str();
}

const char *FuzzScratch(const char *tag)
{
    // One string is kept per distinct tag, so asking again for the same tag on each input does not
    // grow the list.
    static std::vector<std::string> kept;
    std::string path = ScratchBase + tag;
    for (const std::string &k : kept)
        if (k == path)
            return k.c_str();
    kept.push_back(path);
    return kept.back().c_str();
}

const char *SmallMainWad(void)
{
    return SmallWadPath.c_str();
}

const char *FreedoomMainWad(void)
{
    return "/usr/share/games/doom/freedoom1.wad";
}

bool IsMainWad(const uint8_t *data, size_t size)
{
    return size >= 4 && memcmp(data, "IWAD", 4) == 0;
}

std::vector<std::string> InputEntryNames(const uint8_t *data, size_t size,
                                         size_t max)
{
    std::vector<std::string> names;
    if (size < 12)
        return names;
    // 64-bit arithmetic keeps hostile counts and offsets from overflowing. With offset 12 and 44
    // bytes of input, entries at 12 and 28 fit; the next would end at 60 and stops the loop.
    int64_t n = GetLe32(data + 4), off = GetLe32(data + 8);
    for (int64_t i = 0; i < n && names.size() < max; i++) {
        int64_t at = off + 16 * i;
        if (at < 0 || at + 16 > (int64_t)size)
            break;
        // The ninth byte stays zero, so a name of 8 characters is still terminated.
        char name[9] = {};
        memcpy(name, data + at + 8, 8);
        names.push_back(name);
    }
    return names;
}

void FirstEpisodeLevel(const uint8_t *data, size_t size, int16_t *episode,
                       int16_t *mission)
{
    *episode = *mission = 1;
    // Only the first 64 names are looked at; a level named later leaves E1M1 chosen.
    for (const std::string &n : InputEntryNames(data, size, 64)) {
        int16_t e, m;
        if (ParseLevelName(n.c_str(), &e, &m) && e >= 1) {
            *episode = e;
            *mission = m;
            return;
        }
    }
}

int FuzzRun(void (*fn)(void *), void *arg)
{
    // Taken before fn, so the sweep below spares what FuzzStart set up.
    unsigned long long mark = HeapMark();
    int trapped = 0;
    FatalErrorTrap = ThrowFatal;
    try {
        fn(arg);
    } catch (const FatalError &) {
        trapped = 1;
    }
    /* What ProgError releases, trapped again: a fault in the clean-up of
       a half-built state is a fault of the program too. */
    FatalErrorTrap = ThrowFatal;
    // Runs after a normal end as well. An error here aborts, so that the fuzzer reports it instead
    // of counting it as a trapped one.
    try {
        ForgetLevelData();
        ForgetWTextureNames();
        ForgetFTextureNames();
        ForgetSelection(&errld);
        UndoReset();
        CloseWadFiles();
        ForgetOptionStrings();
    } catch (const FatalError &) {
        fprintf(stderr, "fatal error while releasing: %s\n",
                LastMessage.c_str());
        abort();
    }
    // No catch is waiting outside a run, so the trap must not stay set.
    FatalErrorTrap = nullptr;
    Level = nullptr;
    MadeChanges = MadeMapChanges = 0;
    if (trapped)
        ReleaseBlocksSince(mark);
    return trapped;
}

namespace {

// Empty until FuzzConfine has made the folder, so it also tells whether that was done.
std::string ConfinedFolder;

/* The confined folder and everything in it (it holds plain files only). */
void RemoveConfinedFolder(void)
{
    if (ConfinedFolder.empty())
        return;
    if (DIR *d = opendir(ConfinedFolder.c_str())) {
        while (struct dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                unlink((ConfinedFolder + "/" + e->d_name).c_str());
        closedir(d);
    }
    rmdir(ConfinedFolder.c_str());
}

} // namespace

const char *FuzzConfine(void)
{
    if (!ConfinedFolder.empty())
        return ConfinedFolder.c_str();
    // Needs ScratchBase, so FuzzStart must come first. mkdtemp replaces the X's in place.
    std::string tmpl = ScratchBase + "files-XXXXXX";
    if (mkdtemp(&tmpl[0]) == nullptr) {
        fprintf(stderr, "cannot make %s\n", tmpl.c_str());
        abort();
    }
    ConfinedFolder = tmpl;
    atexit(RemoveConfinedFolder);
    setenv("TMPDIR", ConfinedFolder.c_str(), 1);
    setenv("HOME", ConfinedFolder.c_str(), 1);
    if (chdir(ConfinedFolder.c_str()) != 0) {
        fprintf(stderr, "cannot enter %s\n", ConfinedFolder.c_str());
        abort();
    }
    SysConfineFiles(ConfinedFolder.c_str());
    return ConfinedFolder.c_str();
}

void FuzzEmptyConfinedFolder(void)
{
    if (ConfinedFolder.empty())
        return;
    // Only the contents go: the folder itself is still the current folder, TMPDIR and HOME for the
    // next input.
    if (DIR *d = opendir(ConfinedFolder.c_str())) {
        while (struct dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                unlink((ConfinedFolder + "/" + e->d_name).c_str());
        closedir(d);
    }
}

const std::string &LastFatalError(void)
{
    // A run without a fatal error does not clear it, so check FuzzRun's result first.
    return LastMessage;
}
