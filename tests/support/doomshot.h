/*
 * doomshot.h -- Chocolate Doom's own picture of a level, for comparing
 * ZAL's 3D Preview with the game: the screenshot taken at a known game
 * time and read back as palette indices, a still copy of a Freedoom level
 * saved through ZAL, and the share of identical pixels of two pictures.
 *
 * The work is done by the script tests/support/doomshot, which runs by
 * hand too.  Its picture is the game's 320 x 200 screen without the
 * status bar, at skill 3 in a one-player game (Things flagged D3, no
 * Multi ones), the player standing on the Player 1 start with the eye 41
 * over the floor (at first that of the Sector at its point alone, as the
 * game measures a player's body only once it or a Sector near it moves),
 * the game paused at the tic asked for.  Until tic 5 the pistol is still
 * rising below the view; from tic 16 it stands in kWeaponRegion.
 */
#ifndef ZAL_DOOMSHOT_H
#define ZAL_DOOMSHOT_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kShotWidth = 320;
inline constexpr int kShotHeight = 200;

/* A rectangle of the picture: x0 <= x < x1, y0 <= y < y1. */
struct ShotRect {
    int x0, y0, x1, y1;
    bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

/*
 * Where the player's weapon is drawn, left out of comparisons: the pistol
 * at rest covers x 139 .. 188 and y 136 .. 199 of the game's screenshots
 * (the pixels that stay put while the view turns), and less while it
 * rises; the rectangle leaves three pixels to spare on every side.
 */
inline constexpr ShotRect kWeaponRegion = { 136, 133, 192, 200 };

/* What a screenshot run gave. */
struct DoomShot {
    bool available = false;     /* Chocolate Doom, xvfb-run and xdotool are there */
    bool taken = false;         /* pixels hold the picture */
    std::string why;            /* what went wrong, for the failure message */
    int tic = 0;                /* the game time shown: animations are in its phase */
    std::vector<uint8_t> pixels;        /* 320 x 200 PLAYPAL indices, row by row */
};

/*
 * Chocolate Doom's picture of the level (ExMy or MAPnn) of the IWAD with
 * the patch WAD (none when empty) from the Player 1 start at game time
 * tic (0 .. 3000; an animated wall or flat shows frame tic / 8 of its
 * cycle).  Each colour is read back as the lowest PLAYPAL index of that
 * colour (SameColourIndex).  Ends within timeout_sec.  With press_use the
 * player presses the use key on tic 1 (tic at least 1), where it stands.
 */
DoomShot TakeDoomShot(const std::string &iwad, const std::string &pwad,
                      const std::string &level, int tic = 0,
                      int timeout_sec = 90, bool press_use = false);

/* Palette 0 of PLAYPAL (768 bytes) as the game takes it: the patch WAD's
   when it has one, else the IWAD's; empty when neither has. */
std::string Playpal0(const std::string &iwad, const std::string &pwad = "");

/*
 * For each index, the lowest index of the same colour in the palette: two
 * indices of one colour look the same on the screen and in a screenshot,
 * so comparisons take them as equal.
 */
std::array<uint8_t, 256> SameColourIndex(const std::string &playpal);

/*
 * The share (0 .. 1) of the 320 x 200 pixels outside leave_out that have
 * the same colour in both pictures (palette indices of playpal).
 */
double ShareIdentical(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b,
                      const std::string &playpal,
                      const ShotRect &leave_out = kWeaponRegion);

/*
 * The test copy of a level of the IWAD (or of the patch WAD pwad over
 * it, when not empty): loaded in ZAL, every monster (the Enemy class of
 * the catalogue) deleted so nothing moves, and saved to out_path with the
 * NODES, SEGS, SSECTORS, REJECT and BLOCKMAP rebuilt by ZAL's own
 * builder.  The IWAD (and pwad) become the only open WADs beside the
 * saved file, and the monster-free level stays loaded, so a preview of it
 * uses the nodes the game gets.  Returns the number of Things removed, or
 * -1 when the level is missing or the save failed.
 */
int SaveStillLevel(const std::string &iwad, const std::string &level,
                   const std::string &out_path, const std::string &pwad = "");

#endif
