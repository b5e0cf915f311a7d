/*
 * doomshot.cpp -- the screenshot script run and read back, the still test
 * copy of a level, and the picture comparison.
 */
#include "support/doomshot.h"
#include "support/pngfile.h"
#include "support/testutil.h"

#include "zal.h"
#include "display/gfx.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "objects/objects.h"
#include "platform/platform.h"
#include "save/save.h"
#include "vocabulary/vocabulary.h"
#include "wad/wads.h"

#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <deque>

// Obtains the game's own picture of a level as palette indices, prepares a level copy that stays
// still, and scores how alike two pictures are. A shot runs the shell script in a child process,
// reads its PNG, and turns the file's colours back into PLAYPAL indices. The comparison folds
// indices of equal colour together, so both sides must be judged by the same palette. The still
// copy goes through the editor's global level state, so it replaces whatever level and WADs were
// open.
static std::string ScriptPath(void)
{
    return std::string(ZAL_SOURCE_DIR) + "/tests/support/doomshot";
}

/* Runs the script; its exit status, or -1 when it had to be killed. */
static int RunScript(const std::vector<std::string> &args,
                     const std::string &log, int timeout_sec)
{
    /* What the test printed goes out once, not again from the child. */
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // Parent and child both set the group, so it exists whichever of them runs first; the kill
        // by group on timeout relies on it.
        setpgid(0, 0);
        if (!freopen(log.c_str(), "w", stdout) || dup2(fileno(stdout), 2) < 0)
            _exit(127);
        std::vector<std::string> all = { "/bin/sh", ScriptPath() };
        all.insert(all.end(), args.begin(), args.end());
        // The pointers lead into the strings of all, which must not change between here and execv.
        std::vector<char *> argv;
        for (std::string &a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv("/bin/sh", argv.data());
        _exit(127);
    }
    if (pid < 0)
        return -1;
    setpgid(pid, pid);
    int status = 0;
    // Ten polls a second, 100 ms apart: a timeout of 90 gives up to 900 rounds.
    for (int waited = 0; waited < timeout_sec * 10; waited++) {
        // A script ended by a signal gives 128 plus its number, so SIGKILL (9) reads as 137 and
        // can't be mistaken for the -1 of a timeout.
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(100000);
    }
    // The negative number addresses the whole group, so programs the script started in it end too;
    // the waitpid after it leaves no zombie.
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

DoomShot TakeDoomShot(const std::string &iwad, const std::string &pwad,
                      const std::string &level, int tic, int timeout_sec,
                      bool press_use)
{
    DoomShot shot;
    shot.tic = tic;
    std::string dir = MakeTempDir("shot");
    std::string png = dir + "/shot.png", log = dir + "/doomshot.txt";
    std::vector<std::string> args = { iwad, pwad.empty() ? "-" : pwad, level, png,
                                      std::to_string(tic) };
    if (press_use)
        args.push_back("use");
    int status = RunScript(args, log, timeout_sec);
    std::string said = ReadFileBytes(log);
    // Only exit status 3 means that the tools are absent. Any other failure, a timeout included,
    // leaves available true with the reason in why.
    shot.available = status != 3;
    if (status != 0) {
        shot.why = status < 0 ? "doomshot did not end within "
                                    + std::to_string(timeout_sec) + " seconds\n" + said
                              : said;
        return shot;
    }
    PngImage img;
    if (!ReadIndexedPng(png, &img)) {
        shot.why = "the screenshot is not an 8-bit palette PNG";
        return shot;
    }
    if (img.width != kShotWidth || img.height != kShotHeight) {
        shot.why = "the screenshot is " + std::to_string(img.width) + " x "
                   + std::to_string(img.height) + ", not 320 x 200";
        return shot;
    }
    std::string pal = Playpal0(iwad, pwad);
    if (pal.size() != 768) {
        shot.why = "no PLAYPAL in " + iwad;
        return shot;
    }
    /* Each colour of the file back to the palette's lowest index of it:
       the game writes its own palette, so every colour is found. */
    int back[256];
    for (size_t c = 0; c < 256; c++) {
        back[c] = -1;
        // Entries past the end of a short file palette stay -1, the mark for no match.
        if (c >= img.palette.size())
            continue;
        for (int i = 0; i < 256 && back[c] < 0; i++) {
            // Plain char may be signed, so each byte goes through uint8_t first; otherwise 0x80
            // would spread ones over the higher bits. Bytes 255, 0, 128 make 0xFF0080.
            uint32_t rgb = (uint32_t)(uint8_t)pal[3 * i] << 16
                           | (uint32_t)(uint8_t)pal[3 * i + 1] << 8
                           | (uint8_t)pal[3 * i + 2];
            if (rgb == img.palette[c])
                back[c] = i;
        }
    }
    shot.pixels.resize(img.pixels.size());
    for (size_t p = 0; p < img.pixels.size(); p++) {
        int i = back[img.pixels[p]];
        if (i < 0) {
            char where[80];
            snprintf(where, sizeof where, "the colour %06X at (%d, %d) is not in PLAYPAL",
                     (unsigned)img.palette[img.pixels[p]], (int)(p % kShotWidth),
                     (int)(p / kShotWidth));
            shot.why = where;
            // A partly converted picture is dropped, so pixels is either complete or empty.
            shot.pixels.clear();
            return shot;
        }
        shot.pixels[p] = (uint8_t)i;
    }
    shot.taken = true;
    return shot;
}

std::string Playpal0(const std::string &iwad, const std::string &pwad)
{
    // The patch WAD comes first so that its palette wins; a PLAYPAL shorter than 768 bytes is
    // passed over for the next file's.
    for (const std::string &path : { pwad, iwad }) {
        if (path.empty())
            continue;
        std::string pal = WadEntryNamed(ReadFileBytes(path), "PLAYPAL");
        if (pal.size() >= 768)
            return pal.substr(0, 768);
    }
    return "";
}

std::array<uint8_t, 256> SameColourIndex(const std::string &playpal)
{
    std::array<uint8_t, 256> same;
    for (int i = 0; i < 256; i++) {
        same[i] = (uint8_t)i;
        // Without a full palette each index stands only for itself.
        if (playpal.size() < 768)
            continue;
        // The search rises from 0 and stops at the first match: if 4, 200 and 210 share a colour,
        // all three map to 4.
        for (int j = 0; j < i; j++)
            if (playpal.compare(3 * j, 3, playpal, 3 * i, 3) == 0) {
                same[i] = (uint8_t)j;
                break;
            }
    }
    return same;
}

double ShareIdentical(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b,
                      const std::string &playpal, const ShotRect &leave_out)
{
    const size_t n = (size_t)kShotWidth * kShotHeight;
    // A picture that is too short, such as the empty one of a failed shot, scores 0 instead of
    // being read past its end.
    if (a.size() < n || b.size() < n)
        return 0.0;
    std::array<uint8_t, 256> same = SameColourIndex(playpal);
    long counted = 0, equal = 0;
    for (int y = 0; y < kShotHeight; y++)
        for (int x = 0; x < kShotWidth; x++) {
            if (leave_out.Holds(x, y))
                continue;
            size_t p = (size_t)y * kShotWidth + x;
            counted++;
            equal += same[a[p]] == same[b[p]];
        }
    // The default rectangle takes out 56 x 67 = 3752 pixels, leaving 60248 to divide by. A
    // rectangle over the whole picture leaves none, and the result is 0.
    return counted ? (double)equal / counted : 0.0;
}

int SaveStillLevel(const std::string &iwad, const std::string &level,
                   const std::string &out_path, const std::string &pwad)
{
    int episode = 0, mission = 0;
    auto digit = [&](size_t i) { return i < level.size() && isdigit((unsigned char)level[i]); };
    if (level.size() == 4 && level[0] == 'E' && digit(1) && level[2] == 'M' && digit(3)) {
        episode = level[1] - '0';
        mission = level[3] - '0';
    } else if (level.size() == 5 && level.compare(0, 3, "MAP") == 0 && digit(3) && digit(4)) {
        // MAP07 gives mission 7, and episode stays 0 here, unlike in demos, which hold 1.
        mission = (level[3] - '0') * 10 + (level[4] - '0');
    } else {
        return -1;
    }
    /* The master directory keeps the names it is given. */
    static std::deque<std::string> names;
    // A static deque keeps the strings alive after the return, and its push_back never moves
    // earlier elements, so pointers from c_str stay good. A vector could move them as it grows.
    names.push_back(iwad);
    ForgetLevelData();
    CloseWadFiles();
    OpenMainWad(names.back().c_str());
    if (!pwad.empty()) {
        names.push_back(pwad);
        OpenPatchWad(names.back().c_str());
    }
    if (FindMasterDir(MasterDir, level.c_str()) == nullptr)
        return -1;
    if (!SysScreenIsOpen()) {
        VideoMode = 0;
        InitGfx();
    }
    ReadLevelData((int16_t)episode, (int16_t)mission);

    int removed = 0;
    ObjectsNeeded(KIND_THING, 0);
    // Counting down keeps the indices still to be visited below the deleted one, so Things moving
    // down to fill a gap would not be skipped.
    for (int16_t n = (int16_t)(NumThings - 1); n >= 0; n--) {
        ObjectsNeeded(KIND_THING, 0);
        if (GetThingClass(Things[n].type) == THING_CLASS_ENEMY) {
            DeleteObject(KIND_THING, n);
            removed++;
        }
    }
    ObjectsNeeded(0);

    /* A rebuild without the question; a box of the builder's doubts
       waits for a key. */
    int16_t expert = Expert;
    Expert = 1;
    // Set even when no monster was removed. MadeChanges also serves as the test below: still set
    // after the save, it counts as failure.
    MadeChanges = MadeMapChanges = 1;
    names.push_back(out_path);
    SysEventsFromText("key Esc\n");
    SaveLevelData(names.back().c_str());
    SysEventsFromText(nullptr);
    ForgetSelection(&errld);
    // Put back before the result is checked, so the failure return restores it as well.
    Expert = expert;
    if (MadeChanges || !FileExists(out_path))
        return -1;
    return removed;
}
