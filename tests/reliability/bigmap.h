/*
 * bigmap.h -- levels bigger than any shipped one, made from real ones: n
 * copies of a Freedoom level side by side, each copy's objects renumbered
 * and moved east, the derived entries left empty (a save rebuilds them).
 */
#ifndef ZAL_BIGMAP_H
#define ZAL_BIGMAP_H

#include "level/leveltest.h"
#include "support/testutil.h"

#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

/*
 * The ten entries of 'copies' copies of 'level' of the WAD at 'wad', each
 * 'dx' units east of the one before.  With shared_sides, every copy's
 * LineDefs name the first copy's SideDefs (a packed level that the load
 * must unpack).
 */
inline std::vector<Lump> CopiesSideBySide(const std::string &wad,
                                          const std::string &level,
                                          int copies, int dx,
                                          bool shared_sides = false)
{
    RawWad w(wad);
    auto get = [&](const char *e) { return w.LevelLump(level, e); };
    std::string things = get("THINGS"), lines = get("LINEDEFS"),
                sides = get("SIDEDEFS"), verts = get("VERTEXES"),
                sectors = get("SECTORS");
    auto i16 = [](const std::string &s, size_t at) {
        return (int)(int16_t)((uint8_t)s[at] | (uint8_t)s[at + 1] << 8);
    };
    int nv = (int)verts.size() / 4, ns = (int)sides.size() / 30,
        nsec = (int)sectors.size() / 26;
    std::string T, L, S, V, R;
    for (int k = 0; k < copies; k++) {
        for (size_t at = 0; at + 10 <= things.size(); at += 10)
            T += Le16(i16(things, at) + k * dx) + things.substr(at + 2, 8);
        for (size_t at = 0; at + 4 <= verts.size(); at += 4)
            V += Le16(i16(verts, at) + k * dx) + verts.substr(at + 2, 2);
        for (size_t at = 0; at + 14 <= lines.size(); at += 14) {
            int s1 = i16(lines, at + 10), s2 = i16(lines, at + 12);
            int shift = shared_sides ? 0 : k * ns;
            L += Le16(i16(lines, at) + k * nv) + Le16(i16(lines, at + 2) + k * nv)
                 + lines.substr(at + 4, 6)
                 + Le16(s1 < 0 ? s1 : s1 + shift) + Le16(s2 < 0 ? s2 : s2 + shift);
        }
        if (k == 0 || !shared_sides)
            for (size_t at = 0; at + 30 <= sides.size(); at += 30)
                S += sides.substr(at, 28) + Le16(i16(sides, at + 28) + k * nsec);
        R += sectors;
    }
    return { { "THINGS", T },   { "LINEDEFS", L }, { "SIDEDEFS", S },
             { "VERTEXES", V }, { "SEGS", "" },    { "SSECTORS", "" },
             { "NODES", "" },   { "SECTORS", R },  { "REJECT", "" },
             { "BLOCKMAP", "" } };
}

/* A patch WAD of those entries under the marker 'marker'. */
inline std::string BigLevelWad(const std::string &marker,
                               const std::vector<Lump> &entries)
{
    std::vector<Lump> all = { { marker, "" } };
    all.insert(all.end(), entries.begin(), entries.end());
    return BuildWad("PWAD", all);
}

/* How a run of zal under a resource limit ended. */
struct LimitedRun {
    int status;                 /* the raw wait status */
    std::string out;            /* standard output and error */
};

/*
 * Runs zal in dir with args and input, headless, with env added (and
 * ZAL_SWAP_ALWAYS cleared unless env sets it), under the limit on
 * resource (RLIMIT_AS, RLIMIT_FSIZE) that the child sets itself.
 */
inline LimitedRun RunLimited(const std::string &dir,
                             const std::vector<std::string> &args,
                             const std::string &input,
                             const std::vector<std::string> &env,
                             int resource, rlim_t limit)
{
    WriteFileBytes(dir + "/in.txt", input);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        int in = open("in.txt", O_RDONLY);
        int o = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(o, 1);
        dup2(o, 2);
        setenv("ZAL_DISPLAY", "headless", 1);
        unsetenv("ZAL_SWAP_ALWAYS");
        for (const std::string &e : env)
            putenv(strdup(e.c_str()));
        std::vector<char *> argv;
        argv.push_back(strdup(ZAL_EXE));
        for (const std::string &a : args)
            argv.push_back(strdup(a.c_str()));
        argv.push_back(nullptr);
        struct rlimit r;
        r.rlim_cur = r.rlim_max = limit;
        setrlimit(resource, &r);
        execv(ZAL_EXE, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return { status, ReadFileBytes(dir + "/out.txt") };
}

/* The three-copies level of Freedoom's E1M5 as a patch WAD's E1M1. */
inline std::string ThreeE1M5(void)
{
    return BigLevelWad("E1M1", CopiesSideBySide(FreedoomWad(), "E1M5", 3, 7520));
}

#endif /* ZAL_BIGMAP_H */
