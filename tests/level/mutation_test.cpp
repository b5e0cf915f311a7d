/*
 * mutation_test.cpp -- damaged levels and name lists.  A small hand-made
 * IWAD (one level, TEXTURE1 and TEXTURE2, both flat ranges) is corrupted
 * with fixed seeds: lumps resized to odd sizes, record fields and TEXTURE
 * counts and offsets overwritten, lumps dropped, directory sizes and
 * offsets made wild, the file cut short.  Loading the level and both name
 * lists must then either succeed with consistent results or end with
 * status 5 and a fatal error's message -- never a signal, a hang, an
 * inconsistent level or a wild allocation.
 */
#include "zal.h"
#include "memory/memory.h"
#include "memory/memory_testing.h"
#include "wad/wads.h"
#include "level/levels.h"
#include "leveltest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <random>

namespace {

/* Index of the lump named 'name', or -1. */
int LumpIndex(const std::vector<Lump> &lumps, const std::string &name)
{
    for (size_t i = 0; i < lumps.size(); i++)
        if (lumps[i].name == name)
            return (int)i;
    return -1;
}

std::vector<Lump> BaseLumps()
{
    std::string vx = Le16(0) + Le16(0) + Le16(-900) + Le16(900) +
                     Le16(64) + Le16(0) + Le16(64) + Le16(-128) +
                     Le16(30000) + Le16(-30000) + Le16(-32) + Le16(96);
    std::string ld = LineDefBytes(0, 2, 1, 0, 0, 0, -1) +
                     LineDefBytes(2, 3, 1, 0, 0, 1, -1) +
                     LineDefBytes(3, 5, 1, 0, 0, 2, -1) +
                     LineDefBytes(5, 0, 4, 1, 0, 0, 1);
    std::string sd = SideDefBytes(0, 0, "-", "-", "STARTAN3", 0) +
                     SideDefBytes(8, 16, "BIGDOOR2", "-", "-", 1) +
                     SideDefBytes(0, 0, "-", "-", "STARTAN3", 0);
    std::string se = SectorBytes(0, 128, "FLOOR4_8", "CEIL3_5", 160, 0, 0) +
                     SectorBytes(-16, 72, "NUKAGE1", "F_SKY1", 255, 7, 3);
    std::string th = ThingBytes(16, -16, 90, 1, 7) +
                     ThingBytes(32, 32, 0, 3004, 4);
    std::vector<Lump> lumps = LevelLumps("E1M1", th, ld, sd, vx, se);
    const std::string flat(64, '\x70');
    std::vector<Lump> more = {
        { "TEXTURE1", TextureLump({ "STARTAN3", "DOOR1", "BIGDOOR2" }) },
        { "TEXTURE2", TextureLump({ "SKY1", "ZZZ" }) },
        { "F1_START", "" }, { "FLOOR4_8", flat }, { "CEIL3_5", flat },
        { "F1_END", "" },   { "F2_START", "" },   { "NUKAGE1", flat },
        { "F_SKY1", flat }, { "F2_END", "" },
    };
    lumps.insert(lumps.end(), more.begin(), more.end());
    return lumps;
}

/* A fault in what the loaders built, or "" when it all holds together. */
std::string CheckLoaded()
{
    if (!Level)
        return "no level; ";
    ObjectsNeeded(KIND_THING, KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX,
                  KIND_SECTOR, 0);
    std::string bad;
    const struct { int16_t count; const void *array; const char *what; }
        arrays[] = { { NumThings, Things, "Things" },
                     { NumLineDefs, LineDefs, "LineDefs" },
                     { NumSideDefs, SideDefs, "SideDefs" },
                     { NumVertexes, Vertexes, "Vertexes" },
                     { NumSectors, Sectors, "Sectors" } };
    for (const auto &a : arrays)
        if (a.count < 0 || (a.count > 0) != (a.array != nullptr))
            bad += std::string(a.what) + " count and array disagree; ";
    for (int i = 0; i < NumLineDefs; i++)
        if (RefVertex(LineDefs[i].start_vertex) < 0 ||
            RefVertex(LineDefs[i].end_vertex) < 0)
            bad += "LineDef #" + std::to_string(i) + " leads nowhere; ";
    if (NumVertexes > 0) {
        int minx = 32767, miny = 32767, maxx = -32768, maxy = -32768;
        for (int i = 0; i < NumVertexes; i++) {
            minx = std::min(minx, (int)Vertexes[i].x);
            maxx = std::max(maxx, (int)Vertexes[i].x);
            miny = std::min(miny, (int)Vertexes[i].y);
            maxy = std::max(maxy, (int)Vertexes[i].y);
        }
        if (minx != MapMinX || maxx != MapMaxX || miny != MapMinY ||
            maxy != MapMaxY)
            bad += "bounds are not those of the vertices; ";
    }
    return bad;
}

/* A fault in a name list, or "". */
std::string CheckList(char **list, int16_t n, const char *what, bool dash)
{
    std::string bad;
    if (n < 0 || (n > 0) != (list != nullptr))
        return std::string(what) + " count and array disagree; ";
    bool has_dash = false;
    for (int i = 0; i < n; i++) {
        if (strlen(list[i]) > 8)
            bad += std::string(what) + " name longer than 8; ";
        if (i > 0 && strcmp(list[i - 1], list[i]) > 0)
            bad += std::string(what) + " not sorted; ";
        has_dash |= strcmp(list[i], "-") == 0;
    }
    if (dash && !has_dash)
        bad += std::string(what) + " without \"-\"; ";
    return bad;
}

/* How a child run of the loaders ended: exit status (128 + signal), output. */
struct Outcome {
    int         status;
    std::string out;
};

/*
 * Opens the WAD as main WAD and reads level E1M1 and both name lists in a
 * child process, with a heap of 16 MB: the biggest level the format allows
 * fits in it, so an out-of-memory end means a wild allocation.
 */
Outcome LoadInChild(const std::string &wad)
{
    std::string out = wad + ".out";
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        alarm(20);
        SetHeapBudget(16L << 20);
        UseMainWad(wad);
        ReadLevelData(1, 1);
        std::string bad = CheckLoaded();
        ReadWTextureNames();
        bad += CheckList(WTexture, NumWTexture, "wall list", true);
        ReadFTextureNames();
        bad += CheckList(FTexture, NumFTexture, "flat list", false);
        ForgetWTextureNames();
        ForgetFTextureNames();
        ForgetLevelData();
        CloseWadFiles();
        if (!bad.empty())
            printf("inconsistent: %s\n", bad.c_str());
        fflush(stdout);
        _exit(bad.empty() ? 0 : 3);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    return { WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st),
             ReadFileBytes(out) };
}

/* Status 0, or status 5 with a fatal message that is no wild allocation. */
void ExpectLoadedOrRefused(const Outcome &o)
{
    if (o.status == 0)
        return;
    EXPECT_EQ(o.status, 5) << o.out;
    EXPECT_NE(o.out.find("\nProgram Error: *** "), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("out of memory"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("BUG"), std::string::npos) << o.out;
}

/* ---- damage done to the lumps, before the WAD is built ---- */

typedef std::mt19937 Rng;

int Pick(Rng &rng, int n) { return (int)(rng() % (unsigned)n); }

const int Wild16[] = { -32768, -1, 0, 1, 5, 6, 7, 32767 };
const int32_t Wild32[] = { INT32_MIN, -4, -1, 0, 1, 7, 8191, 0x40000000,
                           INT32_MAX };

std::string RandomBytes(Rng &rng, size_t n)
{
    std::string s(n, '\0');
    for (char &c : s)
        c = (char)Pick(rng, 256);
    return s;
}

/* A lump cut or grown to a size that is seldom a multiple of its records. */
void ResizeLump(std::vector<Lump> &lumps, Rng &rng)
{
    std::string &d = lumps[Pick(rng, (int)lumps.size())].data;
    size_t sizes[] = { 0, d.size() / 2, d.size() + 1, d.size() * 2 + 3,
                       (size_t)Pick(rng, (int)d.size() * 2 + 9) };
    size_t n = sizes[Pick(rng, 5)];
    if (n <= d.size())
        d.resize(n);
    else
        d += RandomBytes(rng, n - d.size());
}

/* One 16-bit field (a vertex number, a count, a reference) made wild. */
void Poke16(std::vector<Lump> &lumps, Rng &rng)
{
    std::string &d = lumps[Pick(rng, (int)lumps.size())].data;
    if (d.size() < 2)
        return;
    int v = Pick(rng, 2) ? Wild16[Pick(rng, 8)] : Pick(rng, 65536) - 32768;
    d.replace(2 * Pick(rng, (int)d.size() / 2), 2, Le16(v));
}

/* A TEXTURE entry's count or one of its offsets made wild. */
void PokeTexture(std::vector<Lump> &lumps, Rng &rng)
{
    int i = LumpIndex(lumps, Pick(rng, 2) ? "TEXTURE1" : "TEXTURE2");
    if (i < 0 || lumps[i].data.size() < 4)
        return;
    std::string &d = lumps[i].data;
    int32_t size = (int32_t)d.size();
    int32_t v = Pick(rng, 2) ? Wild32[Pick(rng, 9)]
                             : Pick(rng, 3 * size) - size;
    size_t at = 4 * (size_t)Pick(rng, std::min(size / 4, 4));
    d.replace(at, 4, Le32(v));
}

/* A lump gone: a level entry, a TEXTURE entry or a marker. */
void DropLump(std::vector<Lump> &lumps, Rng &rng)
{
    lumps.erase(lumps.begin() + Pick(rng, (int)lumps.size()));
}

/* ---- damage done to the built file ---- */

int32_t I32At(const std::string &b, size_t at)
{
    return (int32_t)((uint32_t)(uint8_t)b[at] | (uint32_t)(uint8_t)b[at + 1] << 8 |
                     (uint32_t)(uint8_t)b[at + 2] << 16 |
                     (uint32_t)(uint8_t)b[at + 3] << 24);
}

size_t DirStart(const std::string &wad)
{
    return (size_t)I32At(wad, 8);
}

/* A directory entry's size made wild. */
void WildSize(std::string &wad, Rng &rng)
{
    int32_t n = I32At(wad, 4);
    size_t at = DirStart(wad) + 16 * (size_t)Pick(rng, n) + 4;
    int32_t old = I32At(wad, at);
    int32_t sizes[] = { -1, -100, INT32_MAX, 10 * 32768, 14 * 32768,
                        old + 1, old * 7 + 3 };
    wad.replace(at, 4, Le32(sizes[Pick(rng, 7)]));
}

/* A directory entry's offset moved outside the file or into another. */
void WildOffset(std::string &wad, Rng &rng)
{
    int32_t n = I32At(wad, 4);
    size_t at = DirStart(wad) + 16 * (size_t)Pick(rng, n);
    int32_t len = (int32_t)wad.size();
    int32_t offsets[] = { -1, len, len - 1, INT32_MAX, Pick(rng, len) };
    wad.replace(at, 4, Le32(offsets[Pick(rng, 5)]));
}

/* The file cut short somewhere. */
void CutFile(std::string &wad, Rng &rng)
{
    wad.resize((size_t)Pick(rng, (int)wad.size()));
}

/* The bytes of the base WAD with one kind of damage, for the named cases. */
std::string Damaged(const std::function<void(std::vector<Lump> &)> &lumps_fn,
                    const std::function<void(std::string &)> &wad_fn = {})
{
    std::vector<Lump> lumps = BaseLumps();
    lumps_fn(lumps);
    std::string wad = BuildWad("IWAD", lumps);
    if (wad_fn)
        wad_fn(wad);
    return wad;
}

void SetSize(std::string &wad, int entry, int32_t size)
{
    wad.replace(DirStart(wad) + 16 * (size_t)entry + 4, 4, Le32(size));
}

class DamagedWads : public ::testing::Test {
protected:
    std::string path = MakeTempDir("mutant") + "/MUTANT.WAD";
};

}  // namespace

/* Each kind of damage alone, with what it must come to. */
TEST_F(DamagedWads, EachKindOfDamage)
{
    auto nothing = [](std::vector<Lump> &) {};
    const int things = 1, linedefs = 2, sectors = 8;
    const struct {
        const char *what;
        std::string wad;
        int status;
        const char *says;
    } cases[] = {
        { "undamaged", Damaged(nothing), 0, "Reading wall texture names" },
        { "no entry a multiple of its records",
          Damaged([](std::vector<Lump> &l) {
              for (int i = 1; i <= 8; i++)
                  l[i].data += "xyz";
          }), 0, "Reading floor/ceiling texture names" },
        { "vertex number past VERTEXES",
          Damaged([](std::vector<Lump> &l) { l[2].data.replace(0, 2, Le16(6)); }),
          5, "LineDef #0 of level E1M1 uses Vertex #6" },
        { "LINEDEFS claims 2 GB",
          Damaged(nothing, [&](std::string &w) { SetSize(w, linedefs, INT32_MAX); }),
          5, "LINEDEFS entry of level E1M1 holds" },
        { "THINGS claims 32767 records the file does not hold",
          Damaged(nothing, [&](std::string &w) { SetSize(w, things, 327670); }),
          5, "error reading from" },
        { "SECTORS runs past the end of the file",
          Damaged(nothing, [&](std::string &w) { SetSize(w, sectors, 26 * 100); }),
          5, "error reading from" },
        { "TEXTURE1 with a count of 2^31 - 1",
          Damaged([](std::vector<Lump> &l) {
              l[LumpIndex(l, "TEXTURE1")].data.replace(0, 4, Le32(INT32_MAX));
          }), 0, "TEXTURE1 claims 2147483647 textures" },
        { "TEXTURE2 with an offset far outside",
          Damaged([](std::vector<Lump> &l) {
              l[LumpIndex(l, "TEXTURE2")].data.replace(8, 4, Le32(0x40000000));
          }), 0, "texture #1 of TEXTURE2 lies outside the entry" },
        { "TEXTURE1 cut inside its offsets",
          Damaged([](std::vector<Lump> &l) {
              l[LumpIndex(l, "TEXTURE1")].data.resize(9);
          }), 0, "TEXTURE1 claims 3 textures" },
        { "F1_START without F1_END",
          Damaged([](std::vector<Lump> &l) { l.erase(l.begin() + LumpIndex(l, "F1_END")); }),
          0, "" },
        { "no VERTEXES entry anywhere",
          Damaged([](std::vector<Lump> &l) { l.erase(l.begin() + 4); }),
          5, "level E1M1 has no VERTEXES entry" },
        { "file cut inside the directory",
          Damaged(nothing, [](std::string &w) { w.resize(w.size() - 5); }),
          5, "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(path, c.wad);
        Outcome o = LoadInChild(path);
        EXPECT_EQ(o.status, c.status) << o.out;
        EXPECT_NE(o.out.find(c.says), std::string::npos) << o.out;
        ExpectLoadedOrRefused(o);
    }
}

/* Several kinds of damage at once, chosen by fixed seeds. */
TEST_F(DamagedWads, RandomDamageLoadsOrIsRefused)
{
    void (*const lump_damage[])(std::vector<Lump> &, Rng &) = {
        ResizeLump, Poke16, Poke16, PokeTexture, DropLump,
    };
    void (*const file_damage[])(std::string &, Rng &) = {
        WildSize, WildOffset, CutFile,
    };
    int loaded = 0, refused = 0;
    for (unsigned seed = 1; seed <= 300; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Rng rng(seed);
        std::vector<Lump> lumps = BaseLumps();
        for (int k = 1 + Pick(rng, 3); k > 0; k--)
            lump_damage[Pick(rng, 5)](lumps, rng);
        std::string wad = BuildWad("IWAD", lumps);
        if (Pick(rng, 3) == 0)
            file_damage[Pick(rng, 3)](wad, rng);
        WriteFileBytes(path, wad);
        Outcome o = LoadInChild(path);
        ExpectLoadedOrRefused(o);
        loaded += o.status == 0;
        refused += o.status == 5;
    }
    /* The damage is neither always harmless nor always fatal. */
    EXPECT_GT(loaded, 30);
    EXPECT_GT(refused, 30);
}
