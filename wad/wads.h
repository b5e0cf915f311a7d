/*
 * wads.h -- WAD files, the master directory and the directory tools.
 */
#ifndef ZAL_WAD_WADS_H
#define ZAL_WAD_WADS_H

#include "zal.h"

/*
 * Little-endian fields of the file formats, read from and written to byte
 * buffers; a 16-bit field reads back signed.
 */
static inline int16_t GetLe16(const uint8_t *p)
{
    return (int16_t)(uint16_t)(p[0] | p[1] << 8);
}
static inline int32_t GetLe32(const uint8_t *p)
{
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 |
                     (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}
static inline void PutLe16(uint8_t *p, int16_t v)
{
    p[0] = (uint8_t)((uint16_t)v & 0xFF);
    p[1] = (uint8_t)((uint16_t)v >> 8);
}
static inline void PutLe32(uint8_t *p, int32_t v)
{
    uint32_t u = (uint32_t)v;
    p[0] = (uint8_t)(u & 0xFF);
    p[1] = (uint8_t)(u >> 8 & 0xFF);
    p[2] = (uint8_t)(u >> 16 & 0xFF);
    p[3] = (uint8_t)(u >> 24);
}

/* Opens the main WAD (an IWAD) and fills the master directory from it. */
void OpenMainWad(const char *filename);
/* Merges a patch WAD into the master directory; a missing file only warns. */
void OpenPatchWad(const char *filename);
/* Closes the patch WADs that no master entry uses any more (never the main WAD). */
void CloseUnusedWadFiles(void);
/* Closes every WAD and empties the master directory; safe to call twice. */
void CloseWadFiles(void);
/* Opens a WAD (reusing the record of one open under that name) and reads
   its directory; fatal when it cannot be opened or is no valid WAD. */
WadFile *BasicWadOpen(const char *filename);
/* Reads exactly size bytes at the file's position; fatal otherwise. */
void BasicWadRead(WadFile *wad, void *buf, int32_t size);
/* Positions the file at offset from its start; fatal otherwise. */
void BasicWadSeek(WadFile *wad, int32_t offset);
/* First element from 'from' on whose name matches, or NULL. */
MasterEntry *FindMasterDir(MasterEntry *from, const char *name);
/* The same, comparing the 8-character names ignoring case. */
MasterEntry *FindMasterDirIgnoringCase(MasterEntry *from, const char *name);
/* 1 when the file can be opened for reading, else 0. */
int Exists(const char *filename);
/*
 * A copy of a file name that lasts for the whole run (equal names share
 * one), for WadFile records, which do not own their names and may be
 * closed while the name is still wanted.
 */
const char *KeepFileName(const char *filename);
/*
 * The backup name of a file, kept for the run as by KeepFileName: the
 * extension of its last component replaced by ".BAK", or ".BAK" added
 * when it has none ("SUB.D/LEVELS" gives "SUB.D/LEVELS.BAK").
 */
const char *BackupFileName(const char *filename);
/*
 * An entry name (at most 8 bytes, up to the first NUL) as the listings
 * print it: control bytes, DEL and bytes above 126 as "\xNN", so that a
 * WAD cannot send commands to the terminal.
 */
void ListedName(char out[33], const char name[8]);
/*
 * Call right before target is replaced.  An open WAD that is the file
 * target names (the same file, however the name is spelt) would be read at
 * its old directory's offsets once the new file is merged: it is renamed
 * to its backup name (from its own name) and read from there, its records
 * taking the backup's name.  An older backup of that name waits under a
 * unique name beside it until FinishMoveToBackup deletes it or
 * UndoMoveToBackup puts it back; one that cannot be set aside (a folder)
 * is deleted, or replaced by the rename.  Returns 1 when that is done or
 * no open WAD is the target; 0 when the file could not be moved, with the
 * reason in why (size bytes), the files and records as they were.
 */
int MoveOpenWadToBackup(const char *target, char *why, size_t size);
/*
 * Puts the file the last MoveOpenWadToBackup moved back under the name it
 * had, its records with it, and the older backup under the backup's name,
 * for a replacement that failed after the move.  1 when done or nothing
 * moved; 0 when something could not be put back, why (size bytes) naming
 * where each file that did not go back now is.
 */
int UndoMoveToBackup(char *why, size_t size);
/* The replacement is in place: the older backup that the last
   MoveOpenWadToBackup set aside is deleted (the new backup replaces it). */
void FinishMoveToBackup(void);
/* Writes size bytes to file; fatal "error writing to file" when short. */
void WriteBytes(FILE *file, const void *addr, int32_t size);
/* Copies size bytes from source's position to dest; fatal when short. */
void CopyBytes(FILE *dest, FILE *source, int32_t size);

/*
 * Levels.  A level is named by two numbers throughout: episode x and
 * mission y for ExMy, episode 0 and mission n for MAPnn, DOOM II's levels.
 * A mission of 0 names no level.
 */
/*
 * The ten data entries that follow a level's marker, in the order of the
 * file; the only list of them.
 */
enum {
    ENTRY_THINGS, ENTRY_LINEDEFS, ENTRY_SIDEDEFS, ENTRY_VERTEXES, ENTRY_SEGS,
    ENTRY_SSECTORS, ENTRY_NODES, ENTRY_SECTORS, ENTRY_REJECT, ENTRY_BLOCKMAP,
    LEVEL_ENTRIES
};
inline constexpr const char *LevelEntryNames[LEVEL_ENTRIES] = {
    "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
    "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP",
};
/* Whether an entry name (8 characters, ending at its first NUL) marks a
   level: ExMy (four characters, the digits not checked) or MAPnn (two
   digits). */
int IsLevelName(const char *name8);
/* The marker name of a level, "E%dM%d" or "MAP%02d", in out (9 or more). */
void LevelName(char *out, size_t size, int16_t episode, int16_t mission);
/* The numbers of a level name typed or stored whole (E1M1 .. E9M9, MAP01
   .. MAP99); 0, leaving them alone, for any other text. */
int ParseLevelName(const char *name, int16_t *episode, int16_t *mission);

/* Lists the master directory (pausing per screenful on the console). */
void ListMasterDirectory(FILE *file);
/* Lists one open file's own directory (pausing on the console). */
void ListFileDirectory(FILE *file, WadFile *wad);
/* Hex dump of every master entry of that name (pausing on the console). */
void DumpDirectoryEntry(FILE *file, const char *entryname);
/* Writes a one-entry patch WAD holding the master entry of that name. */
void SaveDirectoryEntry(FILE *file, const char *entryname);
/* Writes the raw bytes of the master entry of that name. */
void SaveEntryToRawFile(FILE *file, const char *entryname);
/* Writes a one-entry patch WAD whose data is the whole raw file. */
void SaveEntryFromRawFile(FILE *file, FILE *raw, const char *entryname);
/* Writes a new main WAD (patchonly 0) or a compound patch WAD (1). */
void BuildNewMainWad(const char *filename, int16_t patchonly);

#endif /* ZAL_WAD_WADS_H */
