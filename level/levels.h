/*
 * levels.h -- the level's records: their table, loading them, the rescue
 * file, and the wall and flat name lists.
 */
#ifndef ZAL_LEVEL_LEVELS_H
#define ZAL_LEVEL_LEVELS_H

#include "zal.h"

#include <cstring>

/*
 * The level's five arrays as the file keeps them, one row each, in the
 * order the swapper brings them back: the entry's name, the kind that
 * names the array in ObjectsNeeded, where the array's pointer (&Things)
 * and count are kept, the bytes of one record (in memory and in the file
 * alike) and its fields, 'h' a 16-bit number and '8' an 8-character name.
 * Loading, saving, the rescue file, undo and the swapper all walk it.
 */
struct LevelArray {
    const char *entry;
    ObjectKind  kind;
    void       *slot;
    int16_t    *count;
    uint32_t    record_size;
    const char *layout;
};
enum { LEVEL_ARRAYS = 5 };
inline const LevelArray LevelArrays[LEVEL_ARRAYS] = {
    { "THINGS",   KIND_THING,   &Things,   &NumThings,   sizeof(Thing),
      "hhhhh" },
    { "LINEDEFS", KIND_LINEDEF, &LineDefs, &NumLineDefs, sizeof(LineDef),
      "hhhhhhh" },
    { "SIDEDEFS", KIND_SIDEDEF, &SideDefs, &NumSideDefs, sizeof(SideDef),
      "hh888h" },
    { "VERTEXES", KIND_VERTEX,  &Vertexes, &NumVertexes, sizeof(Vertex),
      "hh" },
    { "SECTORS",  KIND_SECTOR,  &Sectors,  &NumSectors,  sizeof(Sector),
      "hh88hhh" },
};

/* The row of a kind, or NULL. */
const LevelArray *LevelArrayOf(ObjectKind kind);
/* The array a row describes, read and replaced byte-wise: the owner's
   pointer is a Thing *, a LineDef * ..., not a void *. */
static inline void *LevelArrayData(const LevelArray &a)
{
    void *p;
    memcpy(&p, a.slot, sizeof p);
    return p;
}
static inline void SetLevelArrayData(const LevelArray &a, void *p)
{
    memcpy(a.slot, &p, sizeof p);
}
/* The bytes the array's records take (none for a count below 1). */
static inline uint32_t LevelArrayBytes(const LevelArray &a)
{
    return *a.count > 0 ? (uint32_t)*a.count * a.record_size : 0;
}
/* One record from the file's little-endian bytes into memory, and back;
   record_size bytes each way.  Safe in a signal handler. */
void DecodeLevelRecord(const LevelArray &a, void *record, const uint8_t *file);
void EncodeLevelRecord(const LevelArray &a, uint8_t *file, const void *record);

/*
 * The Sector on one side of a LineDef (side 1 first, 2 second), or -1;
 * the caller has declared LineDefs and SideDefs needed.
 */
int16_t SectorOfSide(int16_t ld, int side);

/*
 * Loads level ExMy (MAPnn for episode 0, as in wad/wads.h) from the
 * master directory into the level globals,
 * keeping only the vertices LineDefs use (renumbered, packed in file
 * order) and setting the map bounds from them.  A missing level or data
 * entry, a LineDef naming a vertex the level lacks, or more than 32767
 * records or used vertices of one kind, is fatal.
 */
void ReadLevelData(int16_t episode, int16_t mission);
/*
 * The five arrays of one level as loading makes them, for work away from
 * the editor's level: the arrays in LevelArrays' order (Thing *, LineDef *
 * ...) with their counts, the bounds of the Vertices, and whether the
 * loader renumbered them.
 */
struct LevelRecords {
    void   *array[LEVEL_ARRAYS];
    int16_t count[LEVEL_ARRAYS];
    int16_t minx, miny, maxx, maxy;
    int16_t renumbered;
    int32_t shared_sidedefs;    /* SideDef copies the unpacking made */
};
/*
 * Loads a level as ReadLevelData does, from the bytes and sizes of its
 * THINGS, LINEDEFS, SIDEDEFS, VERTEXES and SECTORS (LevelArrays' order)
 * into out: 1, or 0 with ReadLevelData's reason in why and nothing held.
 * Touches no global of the level: safe on any thread.
 */
int DecodeLevelRecords(const char *level, const uint8_t *const bytes[],
                       const int32_t sizes[], LevelRecords *out, char *why,
                       size_t whysize);
/* Frees the arrays of a LevelRecords. */
void ForgetLevelRecords(LevelRecords *r);
/*
 * 0, with the reason in why, when the level of that name holds more
 * objects than 16-bit numbers can reach once loaded (each LineDef side
 * with its own SideDef), so that the prompt can refuse it before the load
 * would end the program; 1 otherwise, also for a level that is not there.
 */
int LevelFitsCounts(const char *levelname, char *why, size_t size);
/* Releases the five arrays (and their swap files); counts become 0.  Level,
   the bounds and the change flags stay. */
void ForgetLevelData(void);
/*
 * Writes the level in memory to path as a patch WAD of its marker and the
 * ten entries: THINGS, LINEDEFS, SIDEDEFS, VERTEXES and SECTORS from
 * memory, SEGS, SSECTORS, NODES, REJECT and BLOCKMAP empty (a later save
 * rebuilds them).  It is written as path + ".$$$" and renamed over path
 * when complete.  Allocates nothing and makes only calls that are safe in
 * a signal handler (swapped-out arrays are read from their files), so it
 * may run when memory is exhausted.  Needs Level set.  Returns 0, or -1
 * with errno set and path untouched.
 */
int WriteRescueFile(const char *path);
/*
 * When a level with unsaved changes (MadeChanges) is loaded: writes it as
 * by WriteRescueFile to <LEVEL>.SAV in the current folder, or <LEVEL>-1.SAV,
 * -2 ... when taken (never over a file), else likewise in $HOME, else in
 * the temporary folder.  Returns the path written (a static buffer), or
 * NULL when nothing needed writing or nothing could be written.  Safe
 * where WriteRescueFile is.
 */
const char *RescueUnsavedLevel(void);

/* The rescue a fatal error or a terminating signal runs: RescueUnsavedLevel
   and a line on the console saying where the work went. */
void RescueLevelOnExit(void);


/*
 * Builds WTexture: "-" and every name of TEXTURE1 and TEXTURE2, sorted,
 * duplicates kept.  Definitions a damaged entry places outside itself are
 * skipped with a warning.
 */
void ReadWTextureNames(void);
void ForgetWTextureNames(void);
/* Builds FTexture: the entries between F1_START/F1_END and F2_START/F2_END,
   sorted, duplicates kept. */
void ReadFTextureNames(void);
void ForgetFTextureNames(void);
/* The byte-wise order of two list elements (char *), for qsort. */
int  SortTextures(const void *a, const void *b);

#endif /* ZAL_LEVEL_LEVELS_H */
