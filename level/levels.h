/*
 * levels.h -- loading and saving the level, and the wall and flat name
 * lists.
 */
#ifndef ZAL_LEVEL_LEVELS_H
#define ZAL_LEVEL_LEVELS_H

#include "zal.h"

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
/* Releases the five arrays (and their swap files); counts become 0.  Level,
   the bounds and the change flags stay. */
void ForgetLevelData(void);
/*
 * Writes the level as a patch WAD holding just it (rebuilding NODES,
 * REJECT and BLOCKMAP when the map changed and the user agrees, or at once
 * when Expert) and merges that file into the master directory.  The file is
 * written beside outfile and renamed into place when complete: a save that
 * fails or is refused leaves the old file and the level as they were and
 * says why in a notice.  The caller keeps its buffer.
 */
void SaveLevelData(const char *outfile);
/*
 * Writes the level to outfile as SaveLevelData does, but for a test play:
 * always rebuilt, without a question, and neither merged into the master
 * directory nor clearing the change flags.  Returns 1, or 0 after a
 * notice saying why the level cannot be played.
 */
int SaveLevelForPlay(const char *outfile);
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

/* Writes the Node tree in post-order, numbering Nodes from NumNodes on. */
void SaveNodes(FILE *file, Node *node);
/* Frees the Node tree below and including node (NULL is ignored). */
void ForgetNodes(Node *node);
/*
 * The BLOCKMAP entry, as 16-bit words, of the LineDefs over the map bounds
 * MapMinX .. MapMaxY, which must span less than 32768 units and leave the
 * origin within 16 bits; its word count goes to *nwords (offsets past
 * 65535 then wrap: the caller refuses such a count).  Free the block with
 * FreeFarMemory.
 */
uint16_t *BuildBlockMap(int32_t *nwords);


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
