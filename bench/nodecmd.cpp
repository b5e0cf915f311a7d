/*
 * nodecmd.cpp -- speed of "zal --nodes" against zdbsp, whole processes
 * on whole IWADs: Freedoom's two IWADs rebuilt by ZAL on one thread and
 * on every core, and by zdbsp (when installed; it builds a BLOCKMAP and,
 * with -R, writes a zero REJECT as ZAL does), the best wall time of each,
 * the ratios, and per level the Segs and Nodes each one made (read from
 * the files they wrote).  Each run writes a file that does not exist yet:
 * replacing the previous run's output, still being written to the disk,
 * would charge the freeing of that file to whichever tool runs next.
 *
 *   build/bench_nodecmd [runs]    best of runs (default 3)
 */
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

/* Best wall milliseconds of the command over runs, out removed before
   each; -1 when it fails. */
double BestRun(const std::string &cmd, const std::string &out, int runs)
{
    double best = -1;
    for (int i = 0; i < runs; i++) {
        unlink(out.c_str());
        auto t0 = std::chrono::steady_clock::now();
        int status = system((cmd + " > /dev/null 2>&1").c_str());
        double ms = std::chrono::duration<double, std::milli>(
                        std::chrono::steady_clock::now() - t0).count();
        if (status != 0)
            return -1;
        if (best < 0 || ms < best)
            best = ms;
    }
    return best;
}

std::string ReadFile(const std::string &path)
{
    std::string bytes;
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        return bytes;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, n);
    fclose(f);
    return bytes;
}

int32_t Le32(const std::string &b, size_t at)
{
    return (int32_t)((uint32_t)(uint8_t)b[at] | (uint32_t)(uint8_t)b[at + 1] << 8 |
                     (uint32_t)(uint8_t)b[at + 2] << 16 |
                     (uint32_t)(uint8_t)b[at + 3] << 24);
}

struct Counts {
    int segs = -1, nodes = -1;
};

/* Per level marker: the Segs and Nodes of the file. */
std::map<std::string, Counts> LevelCounts(const std::string &path)
{
    std::map<std::string, Counts> out;
    std::string b = ReadFile(path);
    if (b.size() < 12)
        return out;
    int32_t n = Le32(b, 4), dir = Le32(b, 8);
    std::string level;
    for (int32_t i = 0; i < n && dir + 16LL * (i + 1) <= (int64_t)b.size(); i++) {
        size_t at = (size_t)dir + 16 * (size_t)i;
        std::string name = b.substr(at + 8, strnlen(b.data() + at + 8, 8));
        int32_t size = Le32(b, at + 4);
        if ((name.size() == 4 && name[0] == 'E' && name[2] == 'M')
            || (name.size() == 5 && name.compare(0, 3, "MAP") == 0))
            level = name;
        else if (name == "SEGS" && !level.empty())
            out[level].segs = size / 12;
        else if (name == "NODES" && !level.empty())
            out[level].nodes = size / 28;
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = argc > 1 ? atoi(argv[1]) : 3;
    if (runs < 1)
        runs = 1;
    unsigned cores = std::thread::hardware_concurrency();
    bool zdbsp = system("zdbsp --version > /dev/null 2>&1") == 0;
    char tmp[] = "/tmp/zalbenchXXXXXX";
    if (mkdtemp(tmp) == nullptr)
        return 1;
    std::string dir = tmp;
    printf("best of %d runs, whole processes; %u cores\n\n", runs, cores);
    printf("%-14s %12s %12s %12s %10s %10s\n", "IWAD", "ZAL -j 1 ms",
           "ZAL -j all ms", "zdbsp ms", "ratio 1", "ratio all");
    std::vector<std::map<std::string, Counts>> zal_counts, zd_counts;
    std::vector<std::string> names;
    for (const char *iwad : { FREEDOOM_WAD,
                              "/usr/share/games/doom/freedoom2.wad" }) {
        if (access(iwad, R_OK) != 0)
            continue;
        std::string in = std::string("'") + iwad + "'";
        std::string zout = dir + "/zal.wad", dout = dir + "/zdbsp.wad";
        double one = BestRun(std::string(ZAL_EXE) + " --nodes " + in + " -o '" +
                             zout + "' -q -j 1", zout, runs);
        double all = BestRun(std::string(ZAL_EXE) + " --nodes " + in + " -o '" +
                             zout + "' -q -j " + std::to_string(cores), zout, runs);
        double zd = zdbsp ? BestRun("zdbsp -R -o '" + dout + "' " + in, dout, runs)
                          : -1;
        const char *base = strrchr(iwad, '/') ? strrchr(iwad, '/') + 1 : iwad;
        printf("%-14s %12.1f %12.1f %12.1f %10.3f %10.3f\n", base, one, all, zd,
               zd > 0 ? one / zd : 0.0, zd > 0 ? all / zd : 0.0);
        names.push_back(base);
        zal_counts.push_back(LevelCounts(zout));
        zd_counts.push_back(zdbsp ? LevelCounts(dout) : std::map<std::string, Counts>{});
        unlink(zout.c_str());
        unlink(dout.c_str());
    }
    rmdir(tmp);

    printf("\n%-8s %10s %10s %10s %10s\n", "level", "ZAL Segs", "zdbsp Segs",
           "ZAL Nodes", "zdbsp Nodes");
    for (size_t w = 0; w < names.size(); w++) {
        int zs = 0, ds = 0, zn = 0, dn = 0;
        for (const auto &[level, c] : zal_counts[w]) {
            Counts d = zd_counts[w].count(level) ? zd_counts[w].at(level) : Counts{};
            printf("%-8s %10d %10d %10d %10d\n", level.c_str(), c.segs, d.segs,
                   c.nodes, d.nodes);
            zs += c.segs;
            zn += c.nodes;
            ds += d.segs;
            dn += d.nodes;
        }
        printf("%-8s %10d %10d %10d %10d   (%s)\n", "total", zs, ds, zn, dn,
               names[w].c_str());
    }
    return 0;
}
