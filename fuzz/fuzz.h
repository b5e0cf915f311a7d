/*
 * fuzz.h -- what every fuzz target shares: a quiet headless program, the
 * input as a file, small hand-made WADs to merge it over, and a run in
 * which a fatal error is trapped and everything is released afterwards,
 * as ProgError would before the program ends.
 */
#ifndef ZAL_FUZZ_FUZZ_H
#define ZAL_FUZZ_FUZZ_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/* Once per process: headless screen, no sounds, Expert, stdout to
   /dev/null, swapping prepared. */
void FuzzStart(void);

/* Writes the input to this process's scratch file and returns its name
   (the same name every time; it lives as long as the program). */
const char *FuzzInputFile(const uint8_t *data, size_t size);

/* A scratch file name of this process for an output, by tag. */
const char *FuzzScratch(const char *tag);

/* A small main WAD made once from Freedoom lumps and hand-made ones: a
   one-room level E1M1, PLAYPAL, TEXTURE1, PNAMES, a patch, two flats
   between F1_START and F1_END, a sprite between S_START and S_END. */
const char *SmallMainWad(void);
/* Freedoom's IWAD. */
const char *FreedoomMainWad(void);

/* True when the input's first four bytes are "IWAD". */
bool IsMainWad(const uint8_t *data, size_t size);

/* Up to max entry names of the input's own directory (as terminated
   strings), read without trusting any of its numbers. */
std::vector<std::string> InputEntryNames(const uint8_t *data, size_t size,
                                         size_t max);

/* The first ExMy level the input's directory names, E1M1 when it names
   none (the targets merge over Freedoom's first IWAD, which has no MAPxx). */
void FirstEpisodeLevel(const uint8_t *data, size_t size, int16_t *episode,
                       int16_t *mission);

/*
 * Runs fn with fatal errors trapped.  Afterwards the level, the name
 * lists, the node builder's results and the WAD files are released; after
 * a trapped error also every block the abandoned work still held.
 * Returns 1 when fn ended on a fatal error.
 */
int FuzzRun(void (*fn)(void *), void *arg);

/*
 * Once per process: makes a private folder, the current folder, the
 * temporary folder and HOME, and confines every file the program writes,
 * renames or removes to it (no other program runs), so that an input's
 * file names cannot reach anything else.  Returns the folder.  The
 * folder changes: give such a target its corpus by absolute paths.
 */
const char *FuzzConfine(void);
/* Removes what the last input left in the confined folder. */
void FuzzEmptyConfinedFolder(void);

/* The message of the last trapped fatal error. */
const std::string &LastFatalError(void);

#endif
