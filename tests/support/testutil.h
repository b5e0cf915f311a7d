/*
 * testutil.h -- helpers shared by every test program: running the zal
 * binary with piped input, scratch folders, and small hand-made WADs.
 */
#ifndef ZAL_TESTUTIL_H
#define ZAL_TESTUTIL_H

#include <cstdint>
#include <string>
#include <vector>

/* What a run of build/zal gave back. */
struct RunResult {
    int status;                 /* exit status, or 128 + signal */
    std::string out;            /* standard output */
    std::string err;            /* standard error */
};

/*
 * Runs the zal program with the arguments, feeding 'input' to its standard
 * input, in folder 'cwd' (created when missing).  'env' entries of the form
 * NAME=VALUE are added to the environment (ZAL_DISPLAY=headless always is).
 * A run that has not ended after timeout_sec seconds is killed.
 */
RunResult RunZal(const std::vector<std::string> &args, const std::string &input,
                 const std::string &cwd,
                 const std::vector<std::string> &env = {},
                 int timeout_sec = 120);

/* A new empty folder under the system's temporary folder. */
std::string MakeTempDir(const char *tag = "t");
/* The names in a folder that begin with prefix, in the folder's order. */
std::vector<std::string> NamesStarting(const std::string &dir,
                                       const std::string &prefix);

std::string ReadFileBytes(const std::string &path);
/* FNV-1a of a file's bytes: tells which release of a data file is there. */
uint64_t FileHash(const std::string &path);
/* The Freedoom 1 release whose results some tests keep (FileHash). */
inline constexpr uint64_t kPinnedFreedoom1 = 0x6f8433ddb024ad53ull;
void WriteFileBytes(const std::string &path, const std::string &bytes);
bool FileExists(const std::string &path);

/* One lump of a hand-made WAD. */
struct Lump {
    std::string name;           /* up to 8 characters */
    std::string data;           /* its bytes */
};

/* The bytes of a WAD: header, the lumps' data in order, then directory. */
std::string BuildWad(const char *magic, const std::vector<Lump> &lumps);

/* The ten data lumps that follow a level marker, in their order, are
   the WAD module's LevelEntryNames (wad/wads.h). */

/* Little-endian pieces for building lump data. */
std::string Le16(int v);
std::string Le32(int32_t v);
std::string Name8(const std::string &name);

/* Path of Freedoom's IWAD; the tests need it installed. */
const char *FreedoomWad(void);
/* Path of Freedoom's IWAD of DOOM II levels, MAP01 .. MAP32. */
const char *Freedoom2Wad(void);

/* ---- appended: WAD directories and prompt replies ---- */

/* One directory entry of a WAD file, as the file holds it. */
struct WadDirEntry {
    int32_t offset;
    int32_t size;
    std::string name;           /* up to 8 characters, padding removed */
};

/* The magic of a WAD's bytes and its directory; empty when unreadable. */
std::string WadMagic(const std::string &bytes);
std::vector<WadDirEntry> ReadWadDirectory(const std::string &bytes);

/* The bytes of one entry's data, as the directory points at them. */
std::string WadEntryData(const std::string &bytes, const WadDirEntry &e);
/* The data of the first entry of that name; empty when there is none. */
std::string WadEntryNamed(const std::string &bytes, const std::string &name);

/*
 * Splits the standard output of a zal run at its "[? for help]> " prompts:
 * element 0 is everything before the first prompt, element i the reply to
 * the i-th command line: without the line end printed after the command
 * is read and without the one that opens the next prompt.
 */
std::vector<std::string> PromptReplies(const std::string &out);

/* In a death test: the program's messages go to standard output, where
   the death test does not look; this sends them to standard error.  The
   screen is headless, so a fatal error's beeps need no sound device. */
void MessagesToStderr(void);

/* ---- tones: what the headless back end was asked to play ---- */

/* Forgets the tones heard so far. */
void ForgetTones(void);
/* Beeps (the 640 Hz, 100 ms refusal tone) heard since ForgetTones. */
int BeepsHeard(void);
/* Every tone since ForgetTones as "freq/msec" words joined by blanks. */
std::string TonesHeard(void);

#endif
