/*
 * save.h -- writing the edited level as a patch WAD of that one level,
 * with the nodes, REJECT and BLOCKMAP rebuilt from its geometry.
 */
#ifndef ZAL_SAVE_SAVE_H
#define ZAL_SAVE_SAVE_H

#include "zal.h"
#include "level/levels.h"
#include "wad/wads.h"

#include <string>
#include <vector>

/*
 * Writes the level as a patch WAD holding just it (rebuilding NODES,
 * REJECT and BLOCKMAP when the map changed and the user agrees, or at once
 * when Expert) and merges that file into the master directory.  The file is
 * written beside outfile and renamed into place when complete: a save that
 * fails or is refused leaves the old file and the level as they were and
 * says why in a notice.  The caller keeps its buffer.  Returns 1 when the
 * level was saved, 0 after that notice.
 */
int SaveLevelData(const char *outfile);
/*
 * Writes the level to outfile as SaveLevelData does, but for a test play:
 * always rebuilt, without a question, and neither merged into the master
 * directory nor clearing the change flags.  Returns 1, or 0 after a
 * notice saying why the level cannot be played.
 */
int SaveLevelForPlay(const char *outfile);
/* Writes the Node tree in post-order, numbering Nodes from NumNodes on. */
void SaveNodes(FILE *file, Node *node);
/*
 * The BLOCKMAP entry, as 16-bit words, of the LineDefs over the map bounds
 * MapMinX .. MapMaxY, which must span less than 32768 units and leave the
 * origin within 16 bits; its word count goes to *nwords (offsets past
 * 65535 then wrap: the caller refuses such a count).  Free the block with
 * FreeFarMemory.
 */
uint16_t *BuildBlockMap(int32_t *nwords);
/* The word at which the last list of a BLOCKMAP of nwords words starts,
   found by walking the lists (right also where the offsets wrapped). */
int32_t LastBlockListStart(const uint16_t *words, int32_t nwords);
/*
 * Makes the blocks whose lists are the same share one copy, the empty
 * list first, the others in the order of the blocks that first have them;
 * rewrites the offsets and returns the new word count (never more).  The
 * engines read the offsets signed: this keeps most big levels within
 * word 32767.
 */
int32_t ShareBlockLists(uint16_t *words, int32_t nwords);
/* 1 when the last rebuild's BLOCKMAP lists pass word 32767 even shared
   (DOOM and Chocolate Doom crash on such a level). */
int LastBlockMapPastSigned(void);

/* BuildBlockMap over the given LineDefs, Vertices and bounds; touches no
   global of the level. */
uint16_t *BuildBlockMapOf(const LineDef *lines, int16_t nld,
                          const Vertex *verts, int16_t minx, int16_t miny,
                          int16_t maxx, int16_t maxy, int32_t *nwords);

/* The ten entries a save with a rebuild writes for one level. */
struct RebuiltLevel {
    std::string entries[LEVEL_ENTRIES];     /* LevelEntryNames' order */
    int32_t vertices, linedefs, segs, ssectors, nodes;
    int32_t blockmap_words;
    int32_t blockmap_last_offset;           /* the largest block offset */
    std::vector<int16_t> skipped;           /* LineDefs without length */
    std::vector<int16_t> suspects;          /* LineDefs no line split */
    bool forked = false;                    /* sides were built apart */
};
/*
 * Builds the ten entries of a level loaded by DecodeLevelRecords exactly
 * as SaveLevelData writes them when it rebuilds: 1, or 0 with the save's
 * reason for refusing in why.  Touches no global of the level and draws
 * nothing: levels may be rebuilt on several threads at once.  spare, when
 * not NULL, counts the threads to spare (taken and given back atomically),
 * which the builder may use for big levels; the bytes are the same.
 */
int RebuildLevel(const LevelRecords &in, RebuiltLevel *out, char *why,
                 size_t size, int *spare = nullptr);

#endif /* ZAL_SAVE_SAVE_H */
