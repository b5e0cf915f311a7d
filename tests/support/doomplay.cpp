/*
 * doomplay.cpp -- demos and Chocolate Doom runs for the real-engine tests.
 */
#include "support/doomplay.h"
#include "support/testutil.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

// Builds demo recordings in memory and plays them through the real engine on a virtual display. A
// level name or an episode and map pair becomes a demo string, which PlayDemo writes to a
// temporary directory and hands to a child process. The parent polls that child against a time
// limit, then judges the run by the text it printed. Nothing is shared between calls.
const char *ChocolateDoom(void)
{
    return "/usr/games/chocolate-doom";
}

std::string BuildDemo(int episode, int map, const std::vector<DemoMove> &moves,
                      int skill)
{
    std::string d;
    d += (char)109;             /* version 1.9 */
    d += (char)skill;
    d += (char)episode;
    d += (char)map;
    d += (char)0;               /* deathmatch */
    d += (char)0;               /* respawn */
    d += (char)0;               /* fast */
    d += (char)0;               /* nomonsters */
    d += (char)0;               /* console player */
    d += (char)1;               /* players in game */
    // The other three player slots stay empty, so the body holds a single four-byte command per
    // tic.
    d += std::string(3, '\0');
    for (const DemoMove &m : moves)
        for (int t = 0; t < m.tics; t++) {
            // Negative values keep their two's complement byte: -25 is stored as 0xE7.
            d += (char)(signed char)m.forward;
            d += (char)(signed char)m.side;
            d += (char)(unsigned char)m.turn;
            d += (char)0;       /* buttons */
        }
    // The end marker sits where the next tic's forward byte would be, so a forward value of -128
    // would end the demo early.
    d += (char)0x80;
    return d;
}

// Accepts only upper-case ExMy and MAPxx: "E2M8" gives episode 2, map 8, and "MAP12" gives episode
// 1, map 12. Other names yield an empty string, not a demo.
std::string BuildLevelDemo(const std::string &level,
                           const std::vector<DemoMove> &moves, int skill)
{
    auto digit = [&](size_t i) { return i < level.size() && isdigit((unsigned char)level[i]); };
    if (level.size() == 4 && level[0] == 'E' && digit(1) && level[2] == 'M' && digit(3))
        return BuildDemo(level[1] - '0', level[3] - '0', moves, skill);
    if (level.size() == 5 && level.compare(0, 3, "MAP") == 0 && digit(3) && digit(4))
        return BuildDemo(1, (level[3] - '0') * 10 + (level[4] - '0'), moves, skill);
    return "";
}

std::vector<DemoMove> WanderingMoves(void)
{
    return { {35, 25, 0, 0},   {20, 0, 0, 8},   {35, 25, 0, 0},
             {30, 0, 0, -8},   {40, 50, 0, 0},  {25, 0, 20, 6},
             {40, 25, 0, 0},   {60, 0, 0, 8},   {35, -25, 0, 0},
             {40, 50, -20, -4} };
}

static bool Executable(const char *path)
{
    return access(path, X_OK) == 0;
}

PlayResult PlayDemo(const std::string &iwad, const std::string &pwad,
                    const std::string &demo, int timeout_sec,
                    const std::vector<std::string> &extra)
{
    PlayResult r{false, false, -1, ""};
    const char *xvfb = "/usr/bin/xvfb-run";
    if (!Executable(ChocolateDoom()) || !Executable(xvfb))
        return r;
    r.available = true;

    /* The engine names the demo lump after the file: no lump of a level
       may be called ZALDEMO. */
    std::string dir = MakeTempDir("play");
    std::string demofile = dir + "/zaldemo.lmp";
    WriteFileBytes(demofile, demo);
    std::string outfile = dir + "/engine.txt";

    /* The search for a free display starts at a number of this run's own
       (and of this play's), so that plays in parallel do not race for the
       same one. */
    static int plays = 0;
    const std::string first =
        std::to_string(5300 + (getpid() % 1000) * 10 + plays++ % 10);
    pid_t pid = fork();
    if (pid == 0) {
        /* The engine keeps its configuration under HOME: a private one. */
        setenv("HOME", dir.c_str(), 1);
        if (!freopen(outfile.c_str(), "w", stdout)
            || dup2(fileno(stdout), 2) < 0)
            _exit(127);
        std::vector<std::string> args = {
            xvfb, "-a", "-n", first, "-s", "-screen 0 640x480x24",
            ChocolateDoom(), "-nogui", "-iwad", iwad };
        if (!pwad.empty()) {
            args.push_back("-file");
            args.push_back(pwad);
        }
        for (const char *a : { "-timedemo", demofile.c_str(), "-nosound",
                               "-nomusic", "-window", "-geometry", "320x200" })
            args.push_back(a);
        for (const std::string &a : extra)
            args.push_back(a);
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        /* Its own process group, so a timeout can end Xvfb with it. */
        setpgid(0, 0);
        execv(xvfb, argv.data());
        _exit(127);
    }
    setpgid(pid, pid);
    int status = 0;
    bool done = false;
    for (int waited = 0; waited < timeout_sec * 10; waited++) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            done = true;
            break;
        }
        usleep(100000);
    }
    if (!done) {
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    /* xvfb-run does not always take its server with it, and test runs
       would pile servers up: whatever is left of the group goes (the next
       server takes a lock file whose owner is gone as stale). */
    kill(-pid, SIGKILL);
    if (!done) {
        r.status = -1;
    } else if (WIFEXITED(status)) {
        r.status = WEXITSTATUS(status);
    } else {
        r.status = 128 + WTERMSIG(status);
    }
    r.output = ReadFileBytes(outfile);
    r.timed = r.output.compare(0, 6, "timed ") == 0
              || r.output.find("\ntimed ") != std::string::npos;
    return r;
}
