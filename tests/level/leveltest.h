/*
 * leveltest.h -- helpers of the level tests: opening a WAD as the main
 * WAD, and reading lumps straight from a WAD file's bytes, so that what
 * the loader built can be compared with the file itself.
 */
#ifndef ZAL_LEVELTEST_H
#define ZAL_LEVELTEST_H

#include "wad/wads.h"
#include "level/levels.h"
#include "support/testutil.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

/* One directory entry as the file holds it. */
struct RawEntry {
    int32_t     offset, size;
    std::string name;
};

/* A WAD file's bytes and its directory, parsed independently of wad/. */
struct RawWad {
    std::string           bytes;
    std::vector<RawEntry> dir;

    explicit RawWad(const std::string &path) : bytes(ReadFileBytes(path))
    {
        int32_t n = I32(4), off = I32(8);
        for (int32_t i = 0; i < n; i++) {
            RawEntry e{ I32(off + 16 * i), I32(off + 16 * i + 4),
                        std::string(bytes.data() + off + 16 * i + 8, 8) };
            e.name.resize(strnlen(e.name.c_str(), 8));
            dir.push_back(e);
        }
    }
    int16_t I16(size_t at) const
    {
        return (int16_t)((uint8_t)bytes[at] | (uint8_t)bytes[at + 1] << 8);
    }
    int32_t I32(size_t at) const
    {
        return (int32_t)((uint32_t)(uint8_t)bytes[at] |
                         (uint32_t)(uint8_t)bytes[at + 1] << 8 |
                         (uint32_t)(uint8_t)bytes[at + 2] << 16 |
                         (uint32_t)(uint8_t)bytes[at + 3] << 24);
    }
    /* Index of the first entry named 'name' at or after 'from', or -1. */
    int Find(const std::string &name, int from = 0) const
    {
        for (int i = from; i < (int)dir.size(); i++)
            if (dir[i].name == name)
                return i;
        return -1;
    }
    /* The bytes of the first 'name' entry after level marker 'level'. */
    std::string LevelLump(const std::string &level,
                          const std::string &name) const
    {
        int e = Find(name, Find(level));
        return bytes.substr(dir[e].offset, dir[e].size);
    }
};

/* A copy of a file name that lives as long as the program, as WAD names must. */
inline const char *KeptName(const std::string &path)
{
    static std::deque<std::string> names;
    names.push_back(path);
    return names.back().c_str();
}

/* Makes 'path' the only open WAD (as main WAD). */
inline void UseMainWad(const std::string &path)
{
    ForgetLevelData();
    CloseWadFiles();
    OpenMainWad(KeptName(path));
}

/* Writes a hand-made IWAD of these lumps to a new temporary file. */
inline std::string WriteWad(const std::vector<Lump> &lumps,
                            const char *magic = "IWAD")
{
    std::string path = MakeTempDir("level") + "/TEST.WAD";
    WriteFileBytes(path, BuildWad(magic, lumps));
    return path;
}

inline std::string ThingBytes(int x, int y, int angle, int type, int flags)
{
    return Le16(x) + Le16(y) + Le16(angle) + Le16(type) + Le16(flags);
}

inline std::string LineDefBytes(int v1, int v2, int flags, int type, int tag,
                                int sd1, int sd2)
{
    return Le16(v1) + Le16(v2) + Le16(flags) + Le16(type) + Le16(tag) +
           Le16(sd1) + Le16(sd2);
}

inline std::string SideDefBytes(int xo, int yo, const char *up,
                                const char *low, const char *mid, int sector)
{
    return Le16(xo) + Le16(yo) + Name8(up) + Name8(low) + Name8(mid) +
           Le16(sector);
}

inline std::string SectorBytes(int floor, int ceil, const char *ft,
                               const char *ct, int light, int type, int tag)
{
    return Le16(floor) + Le16(ceil) + Name8(ft) + Name8(ct) + Le16(light) +
           Le16(type) + Le16(tag);
}

/* A TEXTURE entry naming these textures (definitions reduced to names). */
inline std::string TextureLump(const std::vector<std::string> &names)
{
    std::string head = Le32((int32_t)names.size()), defs;
    int32_t at = 4 + 4 * (int32_t)names.size();
    for (const std::string &n : names) {
        head += Le32(at + (int32_t)defs.size());
        defs += Name8(n) + std::string(14, '\0');
    }
    return head + defs;
}

/* The marker and the ten entries of one level, with the five given. */
inline std::vector<Lump> LevelLumps(const std::string &name,
                                    const std::string &things,
                                    const std::string &linedefs,
                                    const std::string &sidedefs,
                                    const std::string &vertexes,
                                    const std::string &sectors)
{
    std::string data[LEVEL_ENTRIES];
    data[ENTRY_THINGS] = things;
    data[ENTRY_LINEDEFS] = linedefs;
    data[ENTRY_SIDEDEFS] = sidedefs;
    data[ENTRY_VERTEXES] = vertexes;
    data[ENTRY_SECTORS] = sectors;
    std::vector<Lump> lumps = { { name, "" } };
    for (int e = 0; e < LEVEL_ENTRIES; e++)
        lumps.push_back({ LevelEntryNames[e], data[e] });
    return lumps;
}

#endif
