/*
 * levels.cpp -- the level being edited: its five object arrays and their
 * globals, loading them from the master directory and releasing them, and
 * the sorted lists of wall texture and flat names the editor offers.
 *
 * Records are decoded field by field from little-endian file bytes, never
 * by copying the host's layout.  The node builder's entries (SEGS, NODES,
 * ...) are never loaded: saving rebuilds them.
 */

#include "level/levels.h"
#include "zal.h"
#include "diagnostics/diagnostics.h"
#include "memory/memory.h"
#include "wad/wads.h"
#include "ui/menus.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

MasterEntry *Level = nullptr;
Thing   *Things = nullptr;
LineDef *LineDefs = nullptr;
SideDef *SideDefs = nullptr;
Vertex  *Vertexes = nullptr;
Sector  *Sectors = nullptr;
int16_t NumThings = 0, NumLineDefs = 0, NumSideDefs = 0, NumVertexes = 0,
        NumSectors = 0;
int16_t MapMinX = 32767, MapMinY = 32767, MapMaxX = -32768, MapMaxY = -32768;
int16_t MadeChanges = 0, MadeMapChanges = 0;
int16_t VertexesRenumbered = 0;

char  **WTexture = nullptr;
int16_t NumWTexture = 0;
char  **FTexture = nullptr;
int16_t NumFTexture = 0;

/* Counts and object numbers are 16-bit, as the level format has them. */
#define MAX_OBJECTS 32767

/* The swapper moves the five arrays, brought back in the table's order,
   and a fatal error releases them and the name lists. */
static bool RegisterLevel(void)
{
    for (const LevelArray &a : LevelArrays)
        RegisterSwapArray(a.kind, a.slot, a.count, a.record_size);
    RegisterCleanUp(ForgetLevelData, CLEANUP_LEVEL);
    RegisterCleanUp(ForgetWTextureNames, CLEANUP_TABLES);
    RegisterCleanUp(ForgetFTextureNames, CLEANUP_TABLES);
    RegisterRescue(RescueLevelOnExit);
    return true;
}
[[maybe_unused]] static const bool LevelRegistered = RegisterLevel();


const LevelArray *LevelArrayOf(ObjectKind kind)
{
    for (const LevelArray &a : LevelArrays)
        if (a.kind == kind)
            return &a;
    return nullptr;
}

void DecodeLevelRecord(const LevelArray &a, void *record, const uint8_t *file)
{
    uint8_t *rec = (uint8_t *)record;
    for (const char *f = a.layout; *f; f++) {
        if (*f == 'h') {
            int16_t v = GetLe16(file);
            memcpy(rec, &v, 2);
            rec += 2;
            file += 2;
        } else {
            memcpy(rec, file, 8);
            rec += 8;
            file += 8;
        }
    }
}

void EncodeLevelRecord(const LevelArray &a, uint8_t *file, const void *record)
{
    const uint8_t *rec = (const uint8_t *)record;
    for (const char *f = a.layout; *f; f++) {
        if (*f == 'h') {
            int16_t v;
            memcpy(&v, rec, 2);
            PutLe16(file, v);
            rec += 2;
            file += 2;
        } else {
            memcpy(file, rec, 8);
            rec += 8;
            file += 8;
        }
    }
}


/* ------------------------------------------------------------------ */
/* Loading                                                             */
/* ------------------------------------------------------------------ */

/* Level data entries follow the marker; the first of each name after it. */
static MasterEntry *FindLevelEntry(const char *levelname, const char *name)
{
    MasterEntry *e = FindMasterDir(Level, name);
    if (!e)
        ProgError("level %s has no %s entry", levelname, name);
    return e;
}

namespace {

/*
 * What one load reads and how it refuses: the editor's reads the master
 * entries and ends the program on a fault; the node command's reads
 * entry bytes held in memory and gives the reason back, so that loads on
 * several threads share nothing.
 */
struct LoadSource {
    const char        *level;                 /* the marker's name */
    const MasterEntry *entry[LEVEL_ARRAYS];   /* the editor's: entries */
    const uint8_t     *bytes[LEVEL_ARRAYS];   /* the command's: their bytes */
    int32_t            size[LEVEL_ARRAYS];
    int32_t            pos;                   /* read place in bytes[k] */
    char              *why;                   /* set: refusals come back */
    size_t             whysize;
};

/* The editor's load fills the level's own arrays, which the swapper may
   move while the load allocates: they are declared before each use. */
bool ToLevel(const LoadSource *src)
{
    return src->entry[0] != nullptr;
}

void *ArrayOf(const LoadSource *src, const LevelRecords *out, int k)
{
    return ToLevel(src) ? LevelArrayData(LevelArrays[k]) : out->array[k];
}

void SetArray(const LoadSource *src, LevelRecords *out, int k, void *array,
              int16_t count)
{
    out->array[k] = array;
    out->count[k] = count;
    if (ToLevel(src)) {
        SetLevelArrayData(LevelArrays[k], array);
        *LevelArrays[k].count = count;
    }
}

void Need(const LoadSource *src, int kind1, int kind2 = 0)
{
    if (ToLevel(src))
        ObjectsNeeded(kind1, kind2, 0);
}

struct LoadRefused {};

[[noreturn]] void LoadFail(LoadSource *src, const char *fmt, ...)
    ZAL_PRINTF(2, 3);
void LoadFail(LoadSource *src, const char *fmt, ...)
{
    char msg[256];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    if (src->why == nullptr)
        ProgError("%s", msg);
    snprintf(src->why, src->whysize, "%s", msg);
    throw LoadRefused{};
}

void SeekEntry(LoadSource *src, int k)
{
    if (src->entry[k] != nullptr)
        BasicWadSeek(src->entry[k]->wad, src->entry[k]->entry.offset);
    src->pos = 0;
}

void ReadEntry(LoadSource *src, int k, void *buf, int32_t n)
{
    if (src->entry[k] != nullptr) {
        BasicWadRead(src->entry[k]->wad, buf, n);
        return;
    }
    if (n > src->size[k] - src->pos)
        LoadFail(src, "error reading the %s entry of level %.8s",
                 LevelArrays[k].entry, src->level);
    memcpy(buf, src->bytes[k] + src->pos, (size_t)n);
    src->pos += n;
}

/*
 * The number of whole records in an entry; a remainder is ignored.  A
 * count the 16-bit object numbers cannot reach refuses the level.
 */
int32_t RecordCount(LoadSource *src, int k, int32_t limit)
{
    int32_t size = src->size[k];
    if (size < 0)
        LoadFail(src, "the %.8s entry of level %.8s has a negative size (%ld)",
                 LevelArrays[k].entry, src->level, (long)size);
    int32_t n = size / (int32_t)LevelArrays[k].record_size;
    if (n > limit)
        LoadFail(src, "the %.8s entry of level %.8s holds %ld records, more "
                 "than %ld", LevelArrays[k].entry, src->level, (long)n,
                 (long)limit);
    return n;
}

/*
 * Reads the whole records of entry k into a new array of the row's kind,
 * handing each (its number and record) to each() as it comes.
 */
template <class Each>
void ReadRecords(LoadSource *src, LevelRecords *out, int k, Each each)
{
    const LevelArray &a = LevelArrays[k];
    int16_t n = (int16_t)RecordCount(src, k, MAX_OBJECTS);
    if (n <= 0)
        return;
    uint8_t *array = (uint8_t *)GetFarMemory((uint32_t)n * a.record_size);
    SetArray(src, out, k, array, n);
    SeekEntry(src, k);
    for (int16_t i = 0; i < n; i++) {
        uint8_t b[32];
        ReadEntry(src, k, b, (int32_t)a.record_size);
        uint8_t *rec = array + (size_t)i * a.record_size;
        DecodeLevelRecord(a, rec, b);
        each(i, rec);
    }
}

enum { A_THINGS, A_LINEDEFS, A_SIDEDEFS, A_VERTEXES, A_SECTORS };

/*
 * Reads the LineDefs and marks the vertices they use.  A vertex number the
 * VERTEXES entry does not hold refuses the level: nothing could be drawn
 * or saved from it, and nothing has been edited yet.
 */
void ReadLineDefs(LoadSource *src, LevelRecords *out, int16_t *used,
                  int32_t table_size, int32_t file_vertices)
{
    ReadRecords(src, out, A_LINEDEFS, [&](int16_t i, void *rec) {
        const LineDef &ld = *(const LineDef *)rec;
        for (int16_t v : { ld.start_vertex, ld.end_vertex }) {
            if (v < 0 || v >= table_size)
                LoadFail(src, "LineDef #%d of level %.8s uses Vertex #%d, "
                         "but the level has %ld vertices", i, src->level, v,
                         (long)file_vertices);
            used[v] = 1;
        }
    });
}

/*
 * Gives every LineDef side its own SideDef: a level whose sides share one
 * (some tools pack them) gets a copy, appended, for every side after the
 * first that names it, so that changing one side never changes another.
 * Numbers outside the array stay as they are.
 */
void UnpackSideDefs(LoadSource *src, LevelRecords *out)
{
    int16_t nsd = out->count[A_SIDEDEFS], nld = out->count[A_LINEDEFS];
    if (nsd <= 0 || nld <= 0)
        return;
    uint8_t *taken = (uint8_t *)GetFarMemory((uint32_t)nsd);
    memset(taken, 0, (size_t)nsd);
    int32_t copies = 0;
    Need(src, KIND_LINEDEF);
    const LineDef *lines = (const LineDef *)ArrayOf(src, out, A_LINEDEFS);
    for (int16_t i = 0; i < nld; i++)
        for (int16_t sd : { lines[i].first_sidedef, lines[i].second_sidedef })
            if (sd >= 0 && sd < nsd) {
                if (taken[sd])
                    copies++;
                taken[sd] = 1;
            }
    if (copies == 0) {
        FreeFarMemory(taken);
        Need(src, 0);
        return;
    }
    int32_t total = nsd + copies;
    if (total > MAX_OBJECTS) {
        FreeFarMemory(taken);
        LoadFail(src, "level %.8s needs %ld SideDefs once each LineDef side "
                 "has its own, more than %d", src->level, (long)total,
                 MAX_OBJECTS);
    }

    /* The new block first: taking it may swap the arrays out and back. */
    SideDef *block = (SideDef *)GetFarMemory((uint32_t)total * sizeof *block);
    Need(src, KIND_LINEDEF, KIND_SIDEDEF);
    LineDef *lds = (LineDef *)ArrayOf(src, out, A_LINEDEFS);
    int16_t next = nsd;
    memcpy(block, ArrayOf(src, out, A_SIDEDEFS), (size_t)nsd * sizeof *block);
    memset(taken, 0, (size_t)nsd);
    for (int16_t i = 0; i < nld; i++)
        for (int16_t *side : { &lds[i].first_sidedef,
                               &lds[i].second_sidedef }) {
            int16_t sd = *side;
            if (sd < 0 || sd >= nsd)
                continue;
            if (taken[sd]) {
                block[next] = block[sd];
                *side = next++;
            }
            taken[sd] = 1;
        }
    FreeFarMemory(ArrayOf(src, out, A_SIDEDEFS));
    SetArray(src, out, A_SIDEDEFS, block, next);
    out->shared_sidedefs = copies;
    FreeFarMemory(taken);
    Need(src, 0);
}

/*
 * Keeps only the vertices some LineDef uses, packed in file order, and
 * turns the usage table into the table of their new numbers.
 */
void ReadVertexes(LoadSource *src, LevelRecords *out, int16_t *used,
                  int32_t table_size)
{
    int32_t nused = 0, last = -1;
    for (int32_t v = 0; v < table_size; v++)
        if (used[v]) {
            nused++;
            last = v;
        }
    if (nused == 0)
        return;
    /* 16384 LineDefs can use 32768 vertices, one more than a count holds. */
    if (nused > MAX_OBJECTS)
        LoadFail(src, "the LineDefs of level %.8s use %ld vertices, more "
                 "than %d", src->level, (long)nused, MAX_OBJECTS);
    Vertex *verts = (Vertex *)GetFarMemory((uint32_t)nused * sizeof(Vertex));
    SetArray(src, out, A_VERTEXES, verts, (int16_t)nused);
    out->minx = 32767;
    out->miny = 32767;
    out->maxx = -32768;
    out->maxy = -32768;
    SeekEntry(src, A_VERTEXES);
    int16_t kept = 0;
    /* Vertices after the last one used are never read. */
    for (int32_t v = 0; v <= last; v++) {
        uint8_t b[sizeof(Vertex)];
        ReadEntry(src, A_VERTEXES, b, sizeof b);
        if (!used[v])
            continue;
        if (kept >= nused)
            LoadFail(src, "inconsistency in the Vertexes data\n");
        Vertex &vx = verts[kept++];
        DecodeLevelRecord(LevelArrays[A_VERTEXES], &vx, b);
        if (vx.x < out->minx) out->minx = vx.x;
        if (vx.x > out->maxx) out->maxx = vx.x;
        if (vx.y < out->miny) out->miny = vx.y;
        if (vx.y > out->maxy) out->maxy = vx.y;
    }
    if (kept != nused)
        LoadFail(src, "inconsistency in the Vertexes data\n");
    /* A gap before the last used vertex moves every later one down. */
    out->renumbered = (last + 1 != nused);

    int16_t next = 0;
    for (int32_t v = 0; v <= last; v++)
        if (used[v])
            used[v] = next++;
    Need(src, KIND_LINEDEF);
    LineDef *lines = (LineDef *)ArrayOf(src, out, A_LINEDEFS);
    for (int16_t i = 0; i < out->count[A_LINEDEFS]; i++) {
        lines[i].start_vertex = used[lines[i].start_vertex];
        lines[i].end_vertex   = used[lines[i].end_vertex];
    }
    Need(src, 0);
}

/* The whole load into out (zeroed by the caller); frees what it took when
   it refuses. */
void LoadRecords(LoadSource *src, LevelRecords *out)
{
    int16_t *used = nullptr;
    try {
        /* Only numbers 0 .. 32767 can name a vertex; later ones go unused. */
        int32_t file_vertices = RecordCount(src, A_VERTEXES, INT32_MAX);
        int32_t table_size = file_vertices < MAX_OBJECTS + 1
                                 ? file_vertices : MAX_OBJECTS + 1;
        if (table_size > 0) {
            used = (int16_t *)GetFarMemory((uint32_t)table_size * sizeof *used);
            memset(used, 0, (size_t)table_size * sizeof *used);
        }
        ReadRecords(src, out, A_THINGS, [](int16_t, void *) {});
        ReadLineDefs(src, out, used, table_size, file_vertices);
        ReadRecords(src, out, A_SIDEDEFS, [](int16_t, void *) {});
        UnpackSideDefs(src, out);
        if (used)
            ReadVertexes(src, out, used, table_size);
        ReadRecords(src, out, A_SECTORS, [](int16_t, void *) {});
    } catch (const LoadRefused &) {
        /* Only the command's loads come back; the editor's ended. */
        FreeFarMemory(used);
        ForgetLevelRecords(out);
        throw;
    }
    FreeFarMemory(used);
}

} // namespace

int DecodeLevelRecords(const char *level, const uint8_t *const bytes[],
                       const int32_t sizes[], LevelRecords *out, char *why,
                       size_t whysize)
{
    memset(out, 0, sizeof *out);
    LoadSource src = {};
    src.level = level;
    for (int k = 0; k < LEVEL_ARRAYS; k++) {
        src.bytes[k] = bytes[k];
        src.size[k] = sizes[k];
    }
    src.why = why;
    src.whysize = whysize;
    try {
        LoadRecords(&src, out);
    } catch (const LoadRefused &) {
        return 0;
    }
    return 1;
}

void ForgetLevelRecords(LevelRecords *r)
{
    for (int k = 0; k < LEVEL_ARRAYS; k++) {
        FreeFarMemory(r->array[k]);
        r->array[k] = nullptr;
        r->count[k] = 0;
    }
}

/* The number of whole records in entry 'name' after the marker; -1 when
   the entry is missing or its size negative (the load says which). */
static int32_t RecordsIn(MasterEntry *marker, const char *name, int32_t size)
{
    MasterEntry *e = FindMasterDir(marker, name);
    if (e == nullptr || e->entry.size < 0)
        return -1;
    return e->entry.size / size;
}

int LevelFitsCounts(const char *levelname, char *why, size_t size)
{
    MasterEntry *marker = FindMasterDir(MasterDir, levelname);
    if (marker == nullptr)
        return 1;
    static const struct { const char *entry; int32_t size; } entries[] = {
        { "THINGS", 10 }, { "LINEDEFS", 14 }, { "SIDEDEFS", 30 },
        { "SECTORS", 26 },
    };
    for (const auto &e : entries) {
        int32_t n = RecordsIn(marker, e.entry, e.size);
        if (n > MAX_OBJECTS) {
            snprintf(why, size, "its %s entry holds %ld records, more than %d",
                     e.entry, (long)n, MAX_OBJECTS);
            return 0;
        }
    }
    int32_t nlines = RecordsIn(marker, "LINEDEFS", 14);
    int32_t nsides = RecordsIn(marker, "SIDEDEFS", 30);
    int32_t nverts = RecordsIn(marker, "VERTEXES", 4);
    MasterEntry *linedefs = FindMasterDir(marker, "LINEDEFS");
    if (nlines <= 0 || linedefs == nullptr)
        return 1;

    /* What the load counts: the SideDefs once no side shares one, and
       the vertices LineDefs use (numbers past the file are the load's
       own error). */
    int32_t table = nverts < MAX_OBJECTS + 1 ? nverts : MAX_OBJECTS + 1;
    uint8_t *taken = (uint8_t *)GetFarMemory((uint32_t)(nsides > 0 ? nsides : 1));
    uint8_t *used = (uint8_t *)GetFarMemory((uint32_t)(table > 0 ? table : 1));
    memset(taken, 0, (size_t)(nsides > 0 ? nsides : 1));
    memset(used, 0, (size_t)(table > 0 ? table : 1));
    int32_t copies = 0, nused = 0;
    BasicWadSeek(linedefs->wad, linedefs->entry.offset);
    for (int32_t i = 0; i < nlines; i++) {
        uint8_t b[14];
        BasicWadRead(linedefs->wad, b, sizeof b);
        for (int at : { 0, 2 }) {
            int16_t v = GetLe16(b + at);
            if (v >= 0 && v < table && !used[v]) {
                used[v] = 1;
                nused++;
            }
        }
        for (int at : { 10, 12 }) {
            int16_t sd = GetLe16(b + at);
            if (sd >= 0 && sd < nsides) {
                if (taken[sd])
                    copies++;
                taken[sd] = 1;
            }
        }
    }
    FreeFarMemory(taken);
    FreeFarMemory(used);
    if (nsides + copies > MAX_OBJECTS) {
        snprintf(why, size, "it needs %ld SideDefs once each LineDef side "
                 "has its own, more than %d", (long)(nsides + copies),
                 MAX_OBJECTS);
        return 0;
    }
    if (nused > MAX_OBJECTS) {
        snprintf(why, size, "its LineDefs use %ld vertices, more than %d",
                 (long)nused, MAX_OBJECTS);
        return 0;
    }
    return 1;
}

void ReadLevelData(int16_t episode, int16_t mission)
{
    /* A level still loaded would leak; the caller normally released it. */
    ForgetLevelData();
    ObjectsNeeded(0);
    VertexesRenumbered = 0;
    char name[16];
    LevelName(name, sizeof name, episode, mission);
    DisplayMessage(-1, -1, "Reading data for level %s...", name);
    Level = FindMasterDir(MasterDir, name);
    if (!Level)
        ProgError("level data not found");

    /* Every entry is looked up before anything is read. */
    LoadSource src = {};
    src.level = Level->entry.name;
    for (int k = 0; k < LEVEL_ARRAYS; k++) {
        src.entry[k] = FindLevelEntry(name, LevelArrays[k].entry);
        src.size[k] = src.entry[k]->entry.size;
    }
    LevelRecords r = {};
    LoadRecords(&src, &r);
    if (r.count[A_VERTEXES] > 0) {
        MapMinX = r.minx;
        MapMinY = r.miny;
        MapMaxX = r.maxx;
        MapMaxY = r.maxy;
    }
    VertexesRenumbered = r.renumbered;
    if (r.shared_sidedefs > 0)
        LogMessage("level %.8s: %ld LineDef sides shared a SideDef; each got "
                   "its own copy\n", Level->entry.name, (long)r.shared_sidedefs);
}

void ForgetLevelData(void)
{
    /*
     * Swapped-out arrays are dropped with their files instead of being read
     * back first: reading back allocates, and this also runs when a fatal
     * error has just reported that memory is exhausted.
     */
    ObjectsNeeded(0);
    for (const LevelArray &a : LevelArrays) {
        FreeFarMemory(LevelArrayData(a));
        SetLevelArrayData(a, nullptr);
        *a.count = 0;
    }
    ForgetSwappedObjects();
}

int16_t SectorOfSide(int16_t ld, int side)
{
    if (ld < 0 || ld >= NumLineDefs || (side != 1 && side != 2))
        return -1;
    if (!LineDefs)
        ProgError("BUG: SectorOfSide with the LineDefs not declared needed");
    const LineDef &l = LineDefs[ld];
    int16_t sd = RefSideDef(side == 1 ? l.first_sidedef : l.second_sidedef);
    if (sd < 0)
        return -1;
    if (!SideDefs)
        ProgError("BUG: SectorOfSide with the SideDefs not declared needed");
    return RefSector(SideDefs[sd].sector);
}


/* ------------------------------------------------------------------ */
/* Wall texture and flat name lists                                    */
/* ------------------------------------------------------------------ */

/* Names are 8 characters plus the terminator. */
static char *CopyName(const char *name8)
{
    char *s = (char *)GetMemory(9);
    memcpy(s, name8, 8);
    s[8] = '\0';
    return s;
}

/* Appends one name to a list, growing it by one place. */
static void AppendName(char ***list, int16_t *count, char *name)
{
    *list = (char **)ResizeFarMemory(*list, (uint32_t)(*count + 1) *
                                                sizeof **list);
    (*list)[(*count)++] = name;
}

/*
 * Appends the names defined in a TEXTURE1 or TEXTURE2 entry.  A count or
 * an offset that leads outside the entry is not followed: the entry's
 * names (or that one name) are skipped with a warning, so that a damaged
 * patch WAD neither allocates wildly nor reads another entry's bytes.
 */
static void AddTextureNames(const MasterEntry *e)
{
    const char *what = e->entry.name;
    int32_t size = e->entry.size;
    if (size < 4) {
        printf("Warning: %.8s has no room for its texture count; its names "
               "are skipped.\n", what);
        return;
    }
    uint8_t b[8];
    BasicWadSeek(e->wad, e->entry.offset);
    BasicWadRead(e->wad, b, 4);
    int32_t n = GetLe32(b);
    if (n < 0 || n > (size - 4) / 4) {
        printf("Warning: %.8s claims %ld textures, which do not fit in its "
               "%ld bytes; its names are skipped.\n", what, (long)n,
               (long)size);
        return;
    }
    if (n > MAX_OBJECTS - NumWTexture) {
        printf("Warning: more than %d wall textures; the last %ld of %.8s "
               "are skipped.\n", MAX_OBJECTS,
               (long)(n - (MAX_OBJECTS - NumWTexture)), what);
        n = MAX_OBJECTS - NumWTexture;
    }
    if (n == 0)
        return;

    /* The offsets first, in pieces a single read may move. */
    uint8_t *offsets = (uint8_t *)GetFarMemory((uint32_t)n * 4);
    for (int32_t done = 0; done < n * 4;) {
        int32_t piece = n * 4 - done < 32768 ? n * 4 - done : 32768;
        BasicWadRead(e->wad, offsets + done, piece);
        done += piece;
    }
    for (int32_t i = 0; i < n; i++) {
        int32_t off = GetLe32(offsets + 4 * i);
        int64_t where = (int64_t)e->entry.offset + off;
        if (off < 0 || off > size - 8 || where > INT32_MAX) {
            printf("Warning: texture #%ld of %.8s lies outside the entry; "
                   "skipped.\n", (long)i, what);
            continue;
        }
        BasicWadSeek(e->wad, (int32_t)where);
        BasicWadRead(e->wad, b, 8);
        AppendName(&WTexture, &NumWTexture, CopyName((const char *)b));
    }
    FreeFarMemory(offsets);
}

void ReadWTextureNames(void)
{
    printf("Reading wall texture names\n");
    ForgetWTextureNames();
    AppendName(&WTexture, &NumWTexture, CopyName("-\0\0\0\0\0\0\0"));
    /* Without TEXTURE1 the list still holds "-" and any TEXTURE2 names. */
    if (MasterEntry *t1 = FindMasterDir(MasterDir, "TEXTURE1"))
        AddTextureNames(t1);
    if (MasterEntry *t2 = FindMasterDir(MasterDir, "TEXTURE2"))
        AddTextureNames(t2);
    qsort(WTexture, NumWTexture, sizeof *WTexture, SortTextures);
}

void ForgetWTextureNames(void)
{
    for (int16_t i = 0; i < NumWTexture; i++)
        FreeMemory(WTexture[i]);
    FreeFarMemory(WTexture);
    WTexture = nullptr;
    NumWTexture = 0;
}

/*
 * Appends the name of every entry between a start marker and its end
 * marker (or the end of the master directory), whatever its size.
 */
static void AddFlatNames(const char *start, const char *end)
{
    MasterEntry *m = FindMasterDir(MasterDir, start);
    if (!m)
        return;
    for (m = m->next; m && strncmp(m->entry.name, end, 8) != 0; m = m->next) {
        if (NumFTexture >= MAX_OBJECTS) {
            printf("Warning: more than %d flats; the rest are skipped.\n",
                   MAX_OBJECTS);
            return;
        }
        AppendName(&FTexture, &NumFTexture, CopyName(m->entry.name));
    }
}

void ReadFTextureNames(void)
{
    printf("Reading floor/ceiling texture names\n");
    ForgetFTextureNames();
    /* Without F1_START the list holds only the F2 range (maybe nothing). */
    AddFlatNames("F1_START", "F1_END");
    AddFlatNames("F2_START", "F2_END");
    if (NumFTexture > 0)
        qsort(FTexture, NumFTexture, sizeof *FTexture, SortTextures);
}

void ForgetFTextureNames(void)
{
    for (int16_t i = 0; i < NumFTexture; i++)
        FreeMemory(FTexture[i]);
    FreeFarMemory(FTexture);
    FTexture = nullptr;
    NumFTexture = 0;
}

int SortTextures(const void *a, const void *b)
{
    return strcmp(*(char *const *)a, *(char *const *)b);
}
