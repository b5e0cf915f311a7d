/*
 * doomplay.h -- playing a saved level in a real DOOM engine: a demo lump
 * made on the spot, and Chocolate Doom run on it under a virtual X server
 * until the demo ends, crashes or hangs.
 */
#ifndef ZAL_DOOMPLAY_H
#define ZAL_DOOMPLAY_H

#include <string>
#include <vector>

/* One stretch of a demo: 'tics' tics of the same controls. */
struct DemoMove {
    int tics;
    int forward;                /* -127 .. 127, positive ahead */
    int side;                   /* -127 .. 127, positive right */
    int turn;                   /* -128 .. 127 (angle's high byte), positive left */
};

/*
 * The bytes of a one-player demo of version 1.9 for episode and map (DOOM
 * II levels: episode 1, map N), skill 0 .. 4, then the moves, then the end
 * mark 0x80.
 */
std::string BuildDemo(int episode, int map, const std::vector<DemoMove> &moves,
                      int skill = 2);

/*
 * The same for a level by its marker name: ExMy is episode x, map y;
 * DOOM II's MAPnn is episode 1, map n, as that game's demos hold it.
 * An empty string for a name that is neither.
 */
std::string BuildLevelDemo(const std::string &level,
                           const std::vector<DemoMove> &moves, int skill = 2);

/* Forward runs and turns both ways, some hundred tics: the view sweeps the
   level from the start, so most of what the nodes draw near it is seen. */
std::vector<DemoMove> WanderingMoves(void);

/* What a play gave. */
struct PlayResult {
    bool        available;      /* the engine and xvfb-run are installed */
    bool        timed;          /* a line beginning "timed " came out: the demo ran */
    int         status;         /* exit status, 128 + signal, or -1 on timeout */
    std::string output;         /* everything the engine printed */
};

/*
 * Plays the demo with the IWAD and the patch WAD (none when empty) in
 * Chocolate Doom under xvfb-run, killed after timeout_sec, with the extra
 * arguments after the others (say "-statdump" and a file).  The demo file
 * is named so that it can never be taken for a lump of the level.
 */
PlayResult PlayDemo(const std::string &iwad, const std::string &pwad,
                    const std::string &demo, int timeout_sec = 120,
                    const std::vector<std::string> &extra = {});

/* Path of Chocolate Doom, which may not be on PATH. */
const char *ChocolateDoom(void);

#endif
