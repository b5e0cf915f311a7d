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

/*
 * The number of whole records in an entry; a remainder is ignored.  A
 * count the 16-bit object numbers cannot reach refuses the level.
 */
static int32_t RecordCount(const MasterEntry *e, int32_t record_size,
                           int32_t limit)
{
    if (e->entry.size < 0)
        ProgError("the %.8s entry of level %.8s has a negative size (%ld)",
                  e->entry.name, Level->entry.name, (long)e->entry.size);
    int32_t n = e->entry.size / record_size;
    if (n > limit)
        ProgError("the %.8s entry of level %.8s holds %ld records, more "
                  "than %ld", e->entry.name, Level->entry.name, (long)n,
                  (long)limit);
    return n;
}

/*
 * Reads the whole records of an entry into a new array of the row's kind,
 * handing each (its number and record) to each() as it comes.
 */
template <class Each>
static void ReadRecords(const LevelArray &a, const MasterEntry *e, Each each)
{
    int16_t n = (int16_t)RecordCount(e, (int32_t)a.record_size, MAX_OBJECTS);
    if (n <= 0)
        return;
    uint8_t *array = (uint8_t *)GetFarMemory((uint32_t)n * a.record_size);
    SetLevelArrayData(a, array);
    *a.count = n;
    BasicWadSeek(e->wad, e->entry.offset);
    for (int16_t i = 0; i < n; i++) {
        uint8_t b[32];
        BasicWadRead(e->wad, b, (int32_t)a.record_size);
        uint8_t *rec = array + (size_t)i * a.record_size;
        DecodeLevelRecord(a, rec, b);
        each(i, rec);
    }
}

static void ReadArray(ObjectKind kind, const MasterEntry *e)
{
    ReadRecords(*LevelArrayOf(kind), e, [](int16_t, void *) {});
}

/*
 * Reads the LineDefs and marks the vertices they use.  A vertex number the
 * VERTEXES entry does not hold refuses the level: nothing could be drawn
 * or saved from it, and nothing has been edited yet.
 */
static void ReadLineDefs(const MasterEntry *e, int16_t *used,
                         int32_t table_size, int32_t file_vertices)
{
    ReadRecords(*LevelArrayOf(KIND_LINEDEF), e, [&](int16_t i, void *rec) {
        const LineDef &ld = *(const LineDef *)rec;
        for (int16_t v : { ld.start_vertex, ld.end_vertex }) {
            if (v < 0 || v >= table_size)
                ProgError("LineDef #%d of level %.8s uses Vertex #%d, but "
                          "the level has %ld vertices", i, Level->entry.name,
                          v, (long)file_vertices);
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
static void UnpackSideDefs(void)
{
    if (NumSideDefs <= 0 || NumLineDefs <= 0)
        return;
    uint8_t *taken = (uint8_t *)GetFarMemory((uint32_t)NumSideDefs);
    memset(taken, 0, (size_t)NumSideDefs);
    int32_t copies = 0;
    ObjectsNeeded(KIND_LINEDEF, 0);
    for (int16_t i = 0; i < NumLineDefs; i++)
        for (int16_t sd : { LineDefs[i].first_sidedef,
                            LineDefs[i].second_sidedef })
            if (sd >= 0 && sd < NumSideDefs) {
                if (taken[sd])
                    copies++;
                taken[sd] = 1;
            }
    if (copies == 0) {
        FreeFarMemory(taken);
        ObjectsNeeded(0);
        return;
    }
    int32_t total = NumSideDefs + copies;
    if (total > MAX_OBJECTS)
        ProgError("level %.8s needs %ld SideDefs once each LineDef side "
                  "has its own, more than %d", Level->entry.name, (long)total,
                  MAX_OBJECTS);

    /* The new block first: taking it may swap the arrays out and back. */
    SideDef *block = (SideDef *)GetFarMemory((uint32_t)total * sizeof *block);
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
    int16_t next = NumSideDefs;
    memcpy(block, SideDefs, (size_t)NumSideDefs * sizeof *block);
    memset(taken, 0, (size_t)NumSideDefs);
    for (int16_t i = 0; i < NumLineDefs; i++)
        for (int16_t *side : { &LineDefs[i].first_sidedef,
                               &LineDefs[i].second_sidedef }) {
            int16_t sd = *side;
            if (sd < 0 || sd >= NumSideDefs)
                continue;
            if (taken[sd]) {
                block[next] = block[sd];
                *side = next++;
            }
            taken[sd] = 1;
        }
    FreeFarMemory(SideDefs);
    SideDefs = block;
    NumSideDefs = next;
    FreeFarMemory(taken);
    ObjectsNeeded(0);
    LogMessage("level %.8s: %ld LineDef sides shared a SideDef; each got "
               "its own copy\n", Level->entry.name, (long)copies);
}

/*
 * Keeps only the vertices some LineDef uses, packed in file order, and
 * turns the usage table into the table of their new numbers.
 */
static void ReadVertexes(const MasterEntry *e, int16_t *used,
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
        ProgError("the LineDefs of level %.8s use %ld vertices, more than %d",
                  Level->entry.name, (long)nused, MAX_OBJECTS);
    Vertexes = (Vertex *)GetFarMemory((uint32_t)nused * sizeof(Vertex));
    NumVertexes = (int16_t)nused;
    MapMinX = 32767;
    MapMinY = 32767;
    MapMaxX = -32768;
    MapMaxY = -32768;
    BasicWadSeek(e->wad, e->entry.offset);
    int16_t kept = 0;
    /* Vertices after the last one used are never read. */
    for (int32_t v = 0; v <= last; v++) {
        uint8_t b[sizeof(Vertex)];
        BasicWadRead(e->wad, b, sizeof b);
        if (!used[v])
            continue;
        if (kept >= NumVertexes)
            ProgError("inconsistency in the Vertexes data\n");
        Vertex &vx = Vertexes[kept++];
        DecodeLevelRecord(*LevelArrayOf(KIND_VERTEX), &vx, b);
        if (vx.x < MapMinX) MapMinX = vx.x;
        if (vx.x > MapMaxX) MapMaxX = vx.x;
        if (vx.y < MapMinY) MapMinY = vx.y;
        if (vx.y > MapMaxY) MapMaxY = vx.y;
    }
    if (kept != NumVertexes)
        ProgError("inconsistency in the Vertexes data\n");
    /* A gap before the last used vertex moves every later one down. */
    VertexesRenumbered = (last + 1 != nused);

    int16_t next = 0;
    for (int32_t v = 0; v <= last; v++)
        if (used[v])
            used[v] = next++;
    ObjectsNeeded(KIND_LINEDEF, 0);
    for (int16_t i = 0; i < NumLineDefs; i++) {
        LineDefs[i].start_vertex = used[LineDefs[i].start_vertex];
        LineDefs[i].end_vertex   = used[LineDefs[i].end_vertex];
    }
    ObjectsNeeded(0);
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
    MasterEntry *entries[LEVEL_ARRAYS];
    for (int k = 0; k < LEVEL_ARRAYS; k++)
        entries[k] = FindLevelEntry(name, LevelArrays[k].entry);
    MasterEntry *things = entries[0], *linedefs = entries[1];
    MasterEntry *sidedefs = entries[2], *vertexes = entries[3];
    MasterEntry *sectors = entries[4];

    /* Only numbers 0 .. 32767 can name a vertex; later ones go unused. */
    int32_t file_vertices = RecordCount(vertexes, 4, INT32_MAX);
    int32_t table_size = file_vertices < MAX_OBJECTS + 1 ? file_vertices
                                                         : MAX_OBJECTS + 1;
    int16_t *used = nullptr;
    if (table_size > 0) {
        used = (int16_t *)GetFarMemory((uint32_t)table_size * sizeof *used);
        memset(used, 0, (size_t)table_size * sizeof *used);
    }

    ReadArray(KIND_THING, things);
    ReadLineDefs(linedefs, used, table_size, file_vertices);
    ReadArray(KIND_SIDEDEF, sidedefs);
    UnpackSideDefs();
    if (used) {
        ReadVertexes(vertexes, used, table_size);
        FreeFarMemory(used);
    }
    ReadArray(KIND_SECTOR, sectors);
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
