/*
 * nodecmd.cpp -- "zal --nodes": the node builder as a command for whole
 * WAD files, for editors that call an outside node builder after a save.
 *
 * Every level of the file (or those named) is loaded and rebuilt exactly
 * as the editor's save with a rebuild writes it; every other entry is
 * copied byte for byte, in its order.  Levels are built on several threads,
 * each with its own load and build records.  The output goes to a new file
 * beside its target while they are built and is renamed into place only
 * once every level is done: the bytes are the same whatever the number of
 * threads, and a run that fails leaves no file behind.  Nothing is read
 * from a configuration and nothing is asked.
 */
#include "shell/shell.h"
#include "zal.h"
#include "diagnostics/diagnostics.h"
#include "level/levels.h"
#include "platform/platform.h"
#include "save/save.h"
#include "wad/wads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

/* Exit statuses: all done; some level refused; nothing written. */
const int StatusDone = 0, StatusRefused = 1, StatusFailed = 5;

const char NodesUsage[] =
    "Usage: zal --nodes IN.WAD [-o OUT.WAD] [-j N] [--level NAME ...] [-q]\n"
    "\n"
    "Rebuilds SEGS, SSECTORS, NODES, REJECT and BLOCKMAP of every level of\n"
    "IN.WAD (ExMy and MAPxx, in an IWAD or a PWAD), or of the levels named,\n"
    "exactly as saving the level with a rebuild in ZAL's editor writes them,\n"
    "and copies every other entry byte for byte in its order.\n"
    "\n"
    "  -o OUT.WAD    write OUT.WAD; without it IN.WAD is replaced\n"
    "  -j N          build N levels at once (default: one per core)\n"
    "  --level NAME  rebuild only this level (repeatable), e.g. MAP01\n"
    "  -q            print only warnings and refusals\n"
    "  --help        this text\n"
    "\n"
    "The output is written beside its target and renamed into place only\n"
    "when every level is done.  A level that cannot be rebuilt (counts past\n"
    "the 16-bit fields, a span of 32768 units, a BLOCKMAP past 65535 words)\n"
    "is named with its reason and copied unchanged.\n"
    "\n"
    "Exit status: 0 all levels rebuilt; 1 some level refused or missing;\n"
    "5 bad arguments, or a file that cannot be read, is no WAD or cannot be\n"
    "written (nothing is written then).\n";

struct Entry {
    std::string name;       /* up to 8 characters */
    int32_t     offset;
    int32_t     size;
};

/* One level of the input: its marker and the entries of its group. */
struct WadLevel {
    size_t  marker;         /* index of the marker in the directory */
    size_t  end;            /* one past its last entry */
    bool    wanted;
    /* Filled by the build. */
    bool    rebuilt;
    char    why[512];
    double  ms;
    RebuiltLevel result;
    std::vector<Entry> placed;  /* where its entries went in the output */
};

std::string EntryName(const uint8_t *p)
{
    size_t n = 0;
    while (n < 8 && p[n] != 0)
        n++;
    return std::string((const char *)p, n);
}

bool IsLevelEntryName(const std::string &name)
{
    for (const char *n : LevelEntryNames)
        if (name == n)
            return true;
    return false;
}

/* The input file's bytes, mapped. */
struct Bytes {
    const char *ptr = nullptr;
    size_t      len = 0;
    const char *data() const { return ptr; }
    size_t size() const { return len; }
    ~Bytes() { SysFileUnmap(ptr, len); }
};

/* Maps the whole file; false with a message when it cannot. */
bool ReadWhole(const char *path, Bytes *bytes)
{
    bytes->ptr = SysFileMapRead(path, &bytes->len);
    if (bytes->ptr == nullptr) {
        fprintf(stderr, "zal --nodes: cannot open \"%s\" for reading\n", path);
        return false;
    }
    return true;
}

/* The directory, checked against the file; false with a message. */
bool ReadDirectory(const char *path, const Bytes &bytes,
                   std::vector<Entry> *dir)
{
    const uint8_t *b = (const uint8_t *)bytes.data();
    int64_t size = (int64_t)bytes.size();
    if (size < 12 || (memcmp(b, "IWAD", 4) != 0 && memcmp(b, "PWAD", 4) != 0)) {
        fprintf(stderr, "zal --nodes: \"%s\" is not a WAD file\n", path);
        return false;
    }
    int32_t count = GetLe32(b + 4), diroffset = GetLe32(b + 8);
    if (count < 0 || diroffset < 0 || diroffset + 16LL * count > size) {
        fprintf(stderr, "zal --nodes: \"%s\" is not a valid WAD file: its "
                "directory lies outside the file\n", path);
        return false;
    }
    for (int32_t i = 0; i < count; i++) {
        const uint8_t *d = b + diroffset + 16LL * i;
        Entry e = { EntryName(d + 8), GetLe32(d), GetLe32(d + 4) };
        if (e.size < 0 || e.offset < 0 || (int64_t)e.offset + e.size > size) {
            fprintf(stderr, "zal --nodes: \"%s\" is not a valid WAD file: "
                    "entry #%ld (%s) lies outside the file\n", path,
                    (long)i, e.name.c_str());
            return false;
        }
        dir->push_back(e);
    }
    return true;
}

/* Level groups: a marker and the level entries that follow it. */
std::vector<WadLevel> FindLevels(const std::vector<Entry> &dir)
{
    std::vector<WadLevel> levels;
    for (size_t i = 0; i < dir.size(); i++) {
        char name8[9] = {};
        memcpy(name8, dir[i].name.c_str(), dir[i].name.size());
        if (!IsLevelName(name8))
            continue;
        size_t end = i + 1;
        while (end < dir.size() && IsLevelEntryName(dir[end].name))
            end++;
        WadLevel l = {};
        l.marker = i;
        l.end = end;
        l.wanted = true;
        levels.push_back(l);
        i = end - 1;
    }
    return levels;
}

/* Loads and rebuilds one level from the file's bytes; false with why. */
bool BuildLevel(const Bytes &bytes, const std::vector<Entry> &dir,
                WadLevel *l, int *spare)
{
    const char *marker = dir[l->marker].name.c_str();
    const uint8_t *data[LEVEL_ARRAYS];
    int32_t sizes[LEVEL_ARRAYS];
    for (int k = 0; k < LEVEL_ARRAYS; k++) {
        size_t e = l->marker + 1;
        while (e < l->end && dir[e].name != LevelArrays[k].entry)
            e++;
        if (e == l->end) {
            snprintf(l->why, sizeof l->why, "level %s has no %s entry", marker,
                     LevelArrays[k].entry);
            return false;
        }
        data[k] = (const uint8_t *)bytes.data() + dir[e].offset;
        sizes[k] = dir[e].size;
    }
    LevelRecords records;
    if (!DecodeLevelRecords(marker, data, sizes, &records, l->why,
                            sizeof l->why))
        return false;
    bool ok = RebuildLevel(records, &l->result, l->why, sizeof l->why,
                           spare) != 0;
    ForgetLevelRecords(&records);
    return ok;
}

void PutLe32To(std::string *out, int32_t v)
{
    uint8_t b[4];
    PutLe32(b, v);
    out->append((const char *)b, 4);
}

/*
 * The output file, written while the levels are built: first the data of
 * every entry outside the levels being rebuilt, then those levels'
 * entries in the file's order as each is done, then the directory (in the
 * input's order throughout) and the header.  Where an entry's bytes lie
 * does not depend on the threads, so neither does the file.
 */
struct Output {
    FILE       *file = nullptr;
    int64_t     at = 12;            /* where the next data goes */
    bool        ok = true;
    const char *run = nullptr;      /* bytes queued for one write */
    size_t      runlen = 0;
    std::vector<Entry> placed;      /* where each entry outside the levels
                                       went, by its input number */
};

/* The temporary file, removed should the program end before the rename. */
char TempName[4096];

void RemoveTemp(void)
{
    if (TempName[0] != '\0')
        unlink(TempName);
}

void FlushRun(Output *out)
{
    if (out->runlen > 0 && fwrite(out->run, 1, out->runlen, out->file) != out->runlen)
        out->ok = false;
    out->run = nullptr;
    out->runlen = 0;
}

/* The entry's bytes go to the file next; bytes that follow the queued
   ones in memory join them, so that a run of the input's entries is one
   write instead of thousands of small ones. */
Entry PutData(Output *out, const std::string &name, const char *data, size_t n)
{
    Entry e = { name, (int32_t)out->at, (int32_t)n };
    if (n == 0)
        return e;
    if (out->run != nullptr && out->run + out->runlen == data)
        out->runlen += n;
    else {
        FlushRun(out);
        out->run = data;
        out->runlen = n;
    }
    out->at += (int64_t)n;
    /* Directory offsets are 32-bit. */
    if (out->at > INT32_MAX)
        out->ok = false;
    return e;
}

/* Creates the temporary file beside target; false with a message. */
bool OpenOutput(const char *target, Output *out)
{
    RegisterCleanUp(RemoveTemp, CLEANUP_FILES);
    RegisterSafeCleanUp(RemoveTemp);
    out->file = SysFileCreateBeside(target, TempName, sizeof TempName);
    if (out->file == nullptr) {
        TempName[0] = '\0';
        fprintf(stderr, "zal --nodes: cannot write \"%s\"\n", target);
        return false;
    }
    static const char header[12] = {};
    out->ok = fwrite(header, 1, sizeof header, out->file) == sizeof header;
    return true;
}

/* True for an entry inside a level being rebuilt. */
std::vector<bool> InLevels(const std::vector<Entry> &dir,
                           const std::vector<WadLevel> &levels)
{
    std::vector<bool> inside(dir.size(), false);
    for (const WadLevel &l : levels)
        if (l.wanted)
            for (size_t i = l.marker; i < l.end; i++)
                inside[i] = true;
    return inside;
}

/* Everything outside the levels being rebuilt, in the input's order. */
void WriteOutside(Output *out, const Bytes &in, const std::vector<Entry> &dir,
                  const std::vector<bool> &inside)
{
    out->placed.assign(dir.size(), Entry{});
    for (size_t i = 0; i < dir.size(); i++)
        if (!inside[i])
            out->placed[i] = PutData(out, dir[i].name, in.data() + dir[i].offset,
                                     (size_t)dir[i].size);
    FlushRun(out);
}

/* A level once it is done: its marker and new entries, or, refused, its
   entries as they were. */
void WriteLevel(Output *out, const Bytes &in, const std::vector<Entry> &dir,
                WadLevel *l)
{
    l->placed.clear();
    if (l->rebuilt) {
        l->placed.push_back(PutData(out, dir[l->marker].name,
                                    in.data() + dir[l->marker].offset,
                                    (size_t)dir[l->marker].size));
        for (int e = 0; e < LEVEL_ENTRIES; e++)
            l->placed.push_back(PutData(out, LevelEntryNames[e],
                                        l->result.entries[e].data(),
                                        l->result.entries[e].size()));
    } else
        for (size_t i = l->marker; i < l->end; i++)
            l->placed.push_back(PutData(out, dir[i].name,
                                        in.data() + dir[i].offset,
                                        (size_t)dir[i].size));
    FlushRun(out);
}

/* The directory and the header; then the rename.  False with a message,
   the temporary file gone. */
bool FinishOutput(Output *out, const char *target, const Bytes &in,
                  const std::vector<Entry> &dir,
                  const std::vector<WadLevel> &levels)
{
    std::vector<const Entry *> final;
    size_t next = 0;
    for (size_t i = 0; i < dir.size();) {
        const WadLevel *l = next < levels.size() && levels[next].marker == i
                                ? &levels[next] : nullptr;
        if (l != nullptr)
            next++;
        if (l != nullptr && l->wanted) {
            for (const Entry &e : l->placed)
                final.push_back(&e);
            i = l->end;
        } else
            final.push_back(&out->placed[i++]);
    }
    std::string tail;
    for (const Entry *e : final) {
        PutLe32To(&tail, e->offset);
        PutLe32To(&tail, e->size);
        char name[8] = {};
        memcpy(name, e->name.data(), e->name.size() < 8 ? e->name.size() : 8);
        tail.append(name, 8);
    }
    int64_t diroffset = out->at;
    bool big = diroffset + (int64_t)tail.size() > INT32_MAX;
    std::string head(in.data(), 4);
    PutLe32To(&head, (int32_t)final.size());
    PutLe32To(&head, (int32_t)diroffset);
    bool ok = out->ok && !big
              && fwrite(tail.data(), 1, tail.size(), out->file) == tail.size()
              && fseek(out->file, 0, SEEK_SET) == 0
              && fwrite(head.data(), 1, head.size(), out->file) == head.size();
    ok = fflush(out->file) == 0 && ok;
    ok = fclose(out->file) == 0 && ok;
    out->file = nullptr;
    if (ok && SysFileRename(TempName, target) != 0)
        ok = false;
    if (!ok) {
        RemoveTemp();
        if (big)
            fprintf(stderr, "zal --nodes: \"%s\" would be larger than 2 GB\n",
                    target);
        else
            fprintf(stderr, "zal --nodes: error writing \"%s\"\n", target);
    }
    TempName[0] = '\0';
    return ok;
}

struct Options {
    const char *in = nullptr;
    const char *out = nullptr;
    int threads = 0;
    bool quiet = false;
    std::vector<std::string> levels;
};

/* 1 parsed, 0 the help was asked for, -1 a bad argument (said why). */
int ParseOptions(int argc, char *argv[], Options *o)
{
    for (int i = 2; i < argc; i++) {
        const char *a = argv[i];
        auto value = [&](const char *what) -> const char * {
            if (i + 1 >= argc) {
                fprintf(stderr, "zal --nodes: %s needs %s\n", a, what);
                return nullptr;
            }
            return argv[++i];
        };
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0
            || strcmp(a, "-?") == 0)
            return 0;
        if (strcmp(a, "-q") == 0)
            o->quiet = true;
        else if (strcmp(a, "-o") == 0) {
            if ((o->out = value("a file name")) == nullptr)
                return -1;
        } else if (strcmp(a, "-j") == 0) {
            const char *v = value("a number of threads");
            if (v == nullptr)
                return -1;
            char *end;
            long n = strtol(v, &end, 10);
            if (*v == '\0' || *end != '\0' || n < 1 || n > 1024) {
                fprintf(stderr, "zal --nodes: -j takes a number from 1 to "
                        "1024, not \"%s\"\n", v);
                return -1;
            }
            o->threads = (int)n;
        } else if (strcmp(a, "--level") == 0) {
            const char *v = value("a level name");
            if (v == nullptr)
                return -1;
            std::string name = v;
            for (char &c : name)
                c = (char)toupper((unsigned char)c);
            o->levels.push_back(name);
        } else if (a[0] == '-' && a[1] != '\0') {
            fprintf(stderr, "zal --nodes: unknown option \"%s\" (see zal "
                    "--nodes --help)\n", a);
            return -1;
        } else if (o->in == nullptr)
            o->in = a;
        else {
            fprintf(stderr, "zal --nodes: one input file only (\"%s\" and "
                    "\"%s\")\n", o->in, a);
            return -1;
        }
    }
    if (o->in == nullptr) {
        fprintf(stderr, "zal --nodes: no input file (see zal --nodes --help)\n");
        return -1;
    }
    return 1;
}

/* The line of one level. */
void Report(const std::vector<Entry> &dir, const WadLevel &l, bool quiet)
{
    const char *name = dir[l.marker].name.c_str();
    if (!l.rebuilt) {
        printf("%-8s refused: %s; copied unchanged\n", name, l.why);
        return;
    }
    const RebuiltLevel &r = l.result;
    for (int16_t ld : r.skipped)
        printf("%-8s warning: LineDef #%d has no length; it makes no Seg\n",
               name, ld);
    if (r.blockmap_last_offset > 32767)
        printf("%-8s warning: the BLOCKMAP has lists past word 32767 (up to "
               "word %ld); vanilla engines crash on it\n", name,
               (long)r.blockmap_last_offset);
    if (!quiet)
        printf("%-8s %6ld Vertices %6ld LineDefs %6ld Segs %6ld SSectors "
               "%6ld Nodes %6ld BLOCKMAP words %8.1f ms\n", name,
               (long)r.vertices, (long)r.linedefs, (long)r.segs,
               (long)r.ssectors, (long)r.nodes, (long)r.blockmap_words, l.ms);
}

} // namespace

int NodesCommand(int argc, char *argv[])
{
    Options o;
    int parsed = ParseOptions(argc, argv, &o);
    if (parsed == 0) {
        fputs(NodesUsage, stdout);
        return StatusDone;
    }
    if (parsed < 0)
        return StatusFailed;
    auto start = std::chrono::steady_clock::now();
    /* The builds on every core free their big scratch blocks all the
       time; handing each back to the system would stop all the threads. */
    SysKeepFreedMemory();

    Bytes bytes;
    std::vector<Entry> dir;
    if (!ReadWhole(o.in, &bytes) || !ReadDirectory(o.in, bytes, &dir))
        return StatusFailed;
    std::vector<WadLevel> levels = FindLevels(dir);
    int status = StatusDone;
    if (!o.levels.empty()) {
        for (WadLevel &l : levels)
            l.wanted = std::find(o.levels.begin(), o.levels.end(),
                                 dir[l.marker].name) != o.levels.end();
        for (const std::string &name : o.levels) {
            bool found = false;
            for (const WadLevel &l : levels)
                found = found || dir[l.marker].name == name;
            if (!found) {
                printf("%-8s refused: \"%s\" has no such level\n", name.c_str(),
                       o.in);
                status = StatusRefused;
            }
        }
    }

    int cores = o.threads;
    if (cores <= 0)
        cores = (int)std::thread::hardware_concurrency();
    if (cores <= 0)
        cores = 1;
    int threads = cores;
    std::vector<size_t> work;
    for (size_t i = 0; i < levels.size(); i++)
        if (levels[i].wanted)
            work.push_back(i);
    /* The biggest levels first, so that no thread starts a long one when
       the others are nearly done; the lines still come in file order. */
    std::vector<size_t> order = work;
    auto weight = [&](size_t i) {
        int64_t bytes = 0;
        for (size_t e = levels[i].marker + 1; e < levels[i].end; e++)
            if (dir[e].name == "LINEDEFS")
                bytes += dir[e].size;
        return bytes;
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return weight(a) > weight(b);
    });
    if ((size_t)threads > work.size())
        threads = work.empty() ? 1 : (int)work.size();

    /* Each thread takes the next level not yet taken; the lines come out
       in the file's order as soon as the levels before are done. */
    std::atomic<size_t> taken(0);
    std::vector<bool> done(levels.size(), false);
    std::mutex lock;                /* guards done */
    std::condition_variable finished;
    /* Threads not building a level of their own may help with the sides
       of a big one, so that the last levels do not run on one core. */
    int spare = cores - threads;
    auto worker = [&]() {
        for (size_t k; (k = taken.fetch_add(1)) < order.size();) {
            WadLevel &l = levels[order[k]];
            auto t0 = std::chrono::steady_clock::now();
            l.rebuilt = BuildLevel(bytes, dir, &l, cores > 1 ? &spare : nullptr);
            l.ms = std::chrono::duration<double, std::milli>(
                       std::chrono::steady_clock::now() - t0).count();
            {
                std::lock_guard<std::mutex> hold(lock);
                done[order[k]] = true;
            }
            finished.notify_one();
        }
        __atomic_fetch_add(&spare, 1, __ATOMIC_ACQ_REL);
    };
    const char *target = o.out != nullptr ? o.out : o.in;
    Output out;
    if (!OpenOutput(target, &out))
        return StatusFailed;
    std::vector<bool> inside = InLevels(dir, levels);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++)
        pool.emplace_back(worker);
    /* The rest of the file goes out while the levels are built, and on
       to the disk, so that the rename at the end does not wait for it. */
    WriteOutside(&out, bytes, dir, inside);
    if (!SysFileStartWriteBack(out.file))
        out.ok = false;
    for (size_t reported = 0; reported < work.size(); reported++) {
        WadLevel &l = levels[work[reported]];
        {
            std::unique_lock<std::mutex> hold(lock);
            finished.wait(hold, [&] { return done[work[reported]]; });
        }
        Report(dir, l, o.quiet);
        fflush(stdout);
        WriteLevel(&out, bytes, dir, &l);
    }
    for (std::thread &t : pool)
        t.join();

    int rebuilt = 0, refused = 0;
    for (size_t k : work)
        (levels[k].rebuilt ? rebuilt : refused)++;
    if (refused > 0)
        status = StatusRefused;
    if (!FinishOutput(&out, target, bytes, dir, levels))
        return StatusFailed;
    double secs = std::chrono::duration<double>(
                      std::chrono::steady_clock::now() - start).count();
    if (!o.quiet || status != StatusDone)
        printf("%d level%s rebuilt, %d refused, on %d thread%s in %.2f s; "
               "wrote \"%s\"\n", rebuilt, rebuilt == 1 ? "" : "s", refused,
               threads, threads == 1 ? "" : "s", secs, target);
    return status;
}
