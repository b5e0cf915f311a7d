/*
 * nodes.cpp -- speed of the node builder, in one run: every level of
 * Freedoom's two IWADs (E1M1 .. E4M9, then DOOM II's MAP01 .. MAP32) built
 * by ZAL and, from a patch WAD holding just that level, by zdbsp (when
 * installed), with the times per level, the totals and their ratios; then
 * E1M5 against a level of two copies of E1M5 side by side, to show how the
 * cost grows.
 *
 * ZAL's time is what a save rebuilds: the node build (the first Seg list,
 * the progress boxes and CreateNodes, on the headless screen), then the
 * BLOCKMAP and a REJECT of zeros; the node build alone is shown too.
 * zdbsp's is the wall time of its run (start-up included) and the time it
 * reports for the map; it also builds a BLOCKMAP and writes a zero REJECT
 * (-R).
 *
 *   build/bench_nodes [runs]    best of runs (default 1) for each level
 */
#include "zal.h"
#include "display/gfx.h"
#include "level/levels.h"
#include "save/save.h"
#include "memory/memory.h"
#include "nodes/nodes.h"
#include "objects/objects.h"
#include "wad/wads.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

static double Now(void)
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/* Milliseconds of the node build and of everything rebuilt; -1 when the
   build was refused. */
struct BuildTimes {
    double nodes, all;
};

/* One rebuild as the saver runs it, undone afterwards. */
static BuildTimes TimeBuild(void)
{
    int16_t vertices = NumVertexes;
    ForgetSelection(&errld);
    double t0 = Now();
    Seg *first = CreateFirstSegList();
    ShowProgress(KIND_VERTEX);
    ShowProgress(KIND_SIDEDEF);
    ObjectsNeeded(KIND_VERTEX, 0);
    Node *root = first ? CreateNodes(first) : nullptr;
    double t1 = Now();
    int32_t words = 0;
    uint16_t *blockmap = root ? BuildBlockMap(&words) : nullptr;
    ObjectsNeeded(KIND_SECTOR, 0);
    uint32_t reject_size = (uint32_t)(((int64_t)NumSectors * NumSectors + 7) / 8);
    uint8_t *reject = (uint8_t *)GetFarMemory(reject_size + 1);
    memset(reject, 0, reject_size);
    double t2 = Now();
    benchmark::DoNotOptimize(root);
    benchmark::DoNotOptimize(reject);
    FreeFarMemory(reject);
    FreeFarMemory(blockmap);
    FreeNodeTree(root);
    FreeSegList(Segs);
    FreeSSectorList(SSectors);
    Segs = LastSeg = nullptr;
    SSectors = LastSSector = nullptr;
    NumSegs = NumSSectors = 0;
    ForgetSelection(&errld);
    ObjectsNeeded(KIND_VERTEX, 0);
    if (NumVertexes != vertices) {
        NumVertexes = vertices;
        Vertexes = (Vertex *)ResizeFarMemory(Vertexes,
                                             vertices * sizeof(Vertex));
    }
    if (root == nullptr)
        return BuildTimes{-1, -1};
    return BuildTimes{t1 - t0, t2 - t0};
}

static BuildTimes BestBuild(int runs)
{
    BuildTimes best = {-1, -1};
    for (int i = 0; i < runs; i++) {
        BuildTimes t = TimeBuild();
        if (t.all < 0)
            return t;
        if (best.all < 0 || t.all < best.all)
            best = t;
    }
    return best;
}

/* Appends a second copy of the level, moved by (dx, dy). */
static void DoubleLevel(int16_t dx, int16_t dy)
{
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX, KIND_SECTOR, 0);
    int16_t nv = NumVertexes, nl = NumLineDefs, ns = NumSideDefs,
            nsec = NumSectors;
    Vertexes = (Vertex *)ResizeFarMemory(Vertexes, 2 * nv * sizeof(Vertex));
    LineDefs = (LineDef *)ResizeFarMemory(LineDefs, 2 * nl * sizeof(LineDef));
    SideDefs = (SideDef *)ResizeFarMemory(SideDefs, 2 * ns * sizeof(SideDef));
    Sectors = (Sector *)ResizeFarMemory(Sectors, 2 * nsec * sizeof(Sector));
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX, KIND_SECTOR, 0);
    for (int i = 0; i < nv; i++)
        Vertexes[nv + i] = Vertex{(int16_t)(Vertexes[i].x + dx),
                                  (int16_t)(Vertexes[i].y + dy)};
    for (int i = 0; i < nl; i++) {
        LineDef ld = LineDefs[i];
        ld.start_vertex = (int16_t)(ld.start_vertex + nv);
        ld.end_vertex = (int16_t)(ld.end_vertex + nv);
        if (ld.first_sidedef >= 0)
            ld.first_sidedef = (int16_t)(ld.first_sidedef + ns);
        if (ld.second_sidedef >= 0)
            ld.second_sidedef = (int16_t)(ld.second_sidedef + ns);
        LineDefs[nl + i] = ld;
    }
    for (int i = 0; i < ns; i++) {
        SideDefs[ns + i] = SideDefs[i];
        SideDefs[ns + i].sector = (int16_t)(SideDefs[i].sector + nsec);
    }
    for (int i = 0; i < nsec; i++)
        Sectors[nsec + i] = Sectors[i];
    NumVertexes = (int16_t)(2 * nv);
    NumLineDefs = (int16_t)(2 * nl);
    NumSideDefs = (int16_t)(2 * ns);
    NumSectors = (int16_t)(2 * nsec);
    MapMaxX = (int16_t)(MapMaxX + dx);
    MapMaxY = (int16_t)(MapMaxY + dy);
}

/* ---- zdbsp on a patch WAD of one level ---- */

static void Put32(std::string &out, int32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back((char)((v >> (8 * i)) & 0xFF));
}

/* A patch WAD of the level's marker and its ten entries, from the IWAD. */
static bool WriteLevelWad(const char *iwad, const char *level,
                          const std::string &path)
{
    FILE *f = fopen(iwad, "rb");
    if (f == nullptr)
        return false;
    char header[12];
    if (fread(header, 1, 12, f) != 12) {
        fclose(f);
        return false;
    }
    int32_t count, diroff;
    memcpy(&count, header + 4, 4);
    memcpy(&diroff, header + 8, 4);
    std::vector<DirEntry> dir((size_t)count);
    fseek(f, diroff, SEEK_SET);
    if (fread(dir.data(), sizeof(DirEntry), dir.size(), f) != dir.size()) {
        fclose(f);
        return false;
    }
    size_t at = 0;
    while (at < dir.size() && strncmp(dir[at].name, level, 8) != 0)
        at++;
    if (at + 10 >= dir.size()) {
        fclose(f);
        return false;
    }
    std::string data, directory;
    for (size_t i = at; i <= at + 10; i++) {
        std::string bytes((size_t)dir[i].size, '\0');
        fseek(f, dir[i].offset, SEEK_SET);
        if (dir[i].size > 0
            && fread(&bytes[0], 1, bytes.size(), f) != bytes.size()) {
            fclose(f);
            return false;
        }
        Put32(directory, (int32_t)(12 + data.size()));
        Put32(directory, dir[i].size);
        directory.append(dir[i].name, 8);
        data += bytes;
    }
    fclose(f);
    std::string wad = "PWAD";
    Put32(wad, 11);
    Put32(wad, (int32_t)(12 + data.size()));
    wad += data + directory;
    FILE *out = fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    bool ok = fwrite(wad.data(), 1, wad.size(), out) == wad.size();
    return fclose(out) == 0 && ok;
}

/* Runs zdbsp on the file: wall milliseconds (-1 on failure), and the time
   it reports in *own. */
static double TimeZdbsp(const std::string &in, const std::string &out,
                        double *own)
{
    std::string cmd = "zdbsp -R -o '" + out + "' '" + in + "' 2>&1";
    double t0 = Now();
    FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr)
        return -1;
    char line[256];
    *own = -1;
    while (fgets(line, sizeof line, p)) {
        double s;
        if (*own < 0 && sscanf(line, " %lf seconds.", &s) == 1)
            *own = s * 1000.0;
    }
    int status = pclose(p);
    double t1 = Now();
    return status == 0 ? t1 - t0 : -1;
}

#ifndef FREEDOOM2_WAD
#define FREEDOOM2_WAD "/usr/share/games/doom/freedoom2.wad"
#endif

/* The totals of one IWAD's table, in milliseconds. */
struct Totals {
    double nodes = 0, zal = 0, zd = 0, zd_own = 0;
};

/*
 * One line per level of the IWAD, in its directory's order: ZAL's build
 * and zdbsp's (when there is a folder for its files), then the totals.
 */
static Totals TimeIwad(const char *iwad, int runs, const char *tmp)
{
    Totals sum;
    CloseWadFiles();
    OpenMainWad(iwad);
    std::vector<std::string> levels;
    for (MasterEntry *m = MasterDir; m != nullptr; m = m->next) {
        int16_t e, n;
        char name[9] = {};
        memcpy(name, m->entry.name, 8);
        if (m->entry.size == 0 && ParseLevelName(name, &e, &n))
            levels.push_back(name);
    }
    printf("\n%s\n", iwad);
    printf("%-6s %6s %6s %9s %9s %9s %9s %7s\n", "level", "lines", "segs",
           "nodes ms", "ZAL ms", "zdbsp ms", "(own ms)", "ratio");
    for (const std::string &level : levels) {
        const char *name = level.c_str();
        int16_t e = 0, m = 0;
        ParseLevelName(name, &e, &m);
        ReadLevelData(e, m);
        int16_t lines = NumLineDefs;
        BuildTimes t = BestBuild(runs);
        int segs = 0;
        {
            /* The Seg count of the build, for the table. */
            Seg *first = CreateFirstSegList();
            for (Seg *s = first; s; s = s->next)
                segs++;
            while (first) {
                Seg *next = first->next;
                FreeMemory(first);
                first = next;
            }
        }
        ForgetLevelData();
        double z = -1, own = -1;
        if (tmp != nullptr) {
            std::string in = std::string(tmp) + "/" + name + ".wad";
            std::string out = std::string(tmp) + "/out.wad";
            if (WriteLevelWad(iwad, name, in)) {
                for (int i = 0; i < runs; i++) {
                    double o, w = TimeZdbsp(in, out, &o);
                    if (w >= 0 && (z < 0 || w < z)) {
                        z = w;
                        own = o;
                    }
                }
            }
            unlink(in.c_str());
            unlink(out.c_str());
        }
        sum.nodes += t.nodes;
        sum.zal += t.all;
        sum.zd += z;
        sum.zd_own += own;
        printf("%-6s %6d %6d %9.2f %9.2f %9.2f %9.2f %7.2f\n", name,
               lines, segs, t.nodes, t.all, z, own,
               z > 0 ? t.all / z : 0.0);
    }
    printf("%-6s %6s %6s %9.2f %9.2f %9.2f %9.2f %7.2f\n", "total", "", "",
           sum.nodes, sum.zal, sum.zd, sum.zd_own,
           sum.zd > 0 ? sum.zal / sum.zd : 0.0);
    printf("ratio ZAL / zdbsp's own times: %.2f\n",
           sum.zd_own > 0 ? sum.zal / sum.zd_own : 0.0);
    return sum;
}

int main(int argc, char **argv)
{
    int runs = argc > 1 ? atoi(argv[1]) : 1;
    if (runs < 1)
        runs = 1;
    setenv("ZAL_DISPLAY", "headless", 1);
    VideoMode = 0;
    InitGfx();
    Quieter = 1;
    bool zdbsp = system("zdbsp --version > /dev/null 2>&1") == 0;
    char tmp[] = "/tmp/zalnodesXXXXXX";
    if (zdbsp && mkdtemp(tmp) == nullptr)
        zdbsp = false;

    /* DOOM's levels, then DOOM II's. */
    Totals all;
    for (const char *iwad : {FREEDOOM_WAD, FREEDOOM2_WAD}) {
        if (access(iwad, R_OK) != 0)
            continue;
        Totals t = TimeIwad(iwad, runs, zdbsp ? tmp : nullptr);
        all.zal += t.zal;
        all.zd += t.zd;
        all.zd_own += t.zd_own;
    }
    printf("\nboth IWADs: ZAL %.2f ms, zdbsp %.2f ms (own %.2f ms); ratio "
           "%.2f (%.2f to its own times)\n", all.zal, all.zd, all.zd_own,
           all.zd > 0 ? all.zal / all.zd : 0.0,
           all.zd_own > 0 ? all.zal / all.zd_own : 0.0);
    if (zdbsp)
        rmdir(tmp);
    CloseWadFiles();
    OpenMainWad(FREEDOOM_WAD);

    /* How the cost grows: E1M5 and two copies of it side by side. */
    ReadLevelData(1, 5);
    BuildTimes one = BestBuild(runs);
    int16_t w = (int16_t)(MapMaxX - MapMinX + 256 + 7) & ~7;
    int16_t h = (int16_t)(MapMaxY - MapMinY + 256 + 7) & ~7;
    int16_t lines = NumLineDefs;
    if (w <= h)
        DoubleLevel(w, 0);
    else
        DoubleLevel(0, h);
    BuildTimes two = BestBuild(runs);
    printf("\nNode build of E1M5 (%d LineDefs): %.2f ms; of two copies side "
           "by side (%d LineDefs): %.2f ms; ratio %.2f\n",
           lines, one.nodes, NumLineDefs, two.nodes,
           one.nodes > 0 ? two.nodes / one.nodes : 0.0);
    printf("With BLOCKMAP and REJECT: %.2f ms and %.2f ms; ratio %.2f\n",
           one.all, two.all, one.all > 0 ? two.all / one.all : 0.0);
    if (two.all < 0)
        printf("(the doubled level was refused: %s)\n", NodesFailure.reason);
    ForgetLevelData();
    CloseWadFiles();
    return 0;
}
