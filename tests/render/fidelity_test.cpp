/*
 * fidelity_test.cpp -- the preview against the game itself: Chocolate
 * Doom's own screenshot of a level's Player 1 start (monsters removed, the
 * level saved through ZAL so that both draw the same nodes) compared index
 * by index with the preview from the same spot, leaving out the pistol;
 * and a small made level where the eye stands beside a lower ceiling or a
 * step.  The share of identical pixels of each level is printed.
 */
#include "zal.h"
#include "level/levels.h"
#include "memory/memory.h"
#include "render/render.h"
#include "wad/wads.h"
#include "render/levelmaker.h"
#include "support/doomshot.h"
#include "support/pngfile.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct FidelityCase {
    const char *level;
    bool doom2;
};

/* So that test listings name the level, not the record's bytes. */
void PrintTo(const FidelityCase &c, std::ostream *os)
{
    *os << c.level;
}

class Fidelity : public ::testing::TestWithParam<FidelityCase> {};

/* The preview of the level in memory from its Player 1 start. */
bool PreviewAtStart(int tic, std::vector<uint8_t> *pixels, std::string *why)
{
    const char *reason = nullptr;
    ForgetView();
    if (!PrepareView(&reason)) {
        *why = reason ? reason : "PrepareView failed";
        return false;
    }
    ObjectsNeeded(KIND_THING, 0);
    int x = 0, y = 0, angle = 0;
    bool found = false;
    for (int i = 0; i < NumThings; i++)
        if (Things[i].type == 1) {
            x = Things[i].x;
            y = Things[i].y;
            angle = Things[i].angle;
            found = true;
        }
    if (!found) {
        *why = "no Player 1 start";
        return false;
    }
    ViewCamera cam;
    if (!CameraAt(x, y, angle, &cam)) {
        *why = "the start is outside every Sector";
        return false;
    }
    cam.tic = tic;
    pixels->assign(kShotWidth * kShotHeight, 0);
    RenderView(&cam, pixels->data(), kShotWidth, kShotHeight, nullptr);
    return true;
}

/* The game's picture; a second try when the first found no picture in
   time, as a machine busy with the whole suite may make it. */
DoomShot ShotWithRetry(const std::string &iwad, const std::string &pwad,
                       const char *level, int tic, bool press_use = false)
{
    DoomShot shot = TakeDoomShot(iwad, pwad, level, tic, 90, press_use);
    if (shot.available && !shot.taken)
        shot = TakeDoomShot(iwad, pwad, level, tic, 90, press_use);
    return shot;
}

TEST_P(Fidelity, StartViewMatchesTheGame)
{
    const FidelityCase &c = GetParam();
    const std::string iwad = c.doom2 ? Freedoom2Wad() : FreedoomWad();
    std::string dir = MakeTempDir("fidelity");
    std::string pwad = dir + "/STILL.WAD";
    ASSERT_GE(SaveStillLevel(iwad, c.level, pwad), 0) << c.level;
    std::vector<uint8_t> preview;
    std::string why;
    ASSERT_TRUE(PreviewAtStart(0, &preview, &why)) << why;
    DoomShot shot = ShotWithRetry(iwad, pwad, c.level, 0);
    if (!shot.available)
        GTEST_SKIP() << "Chocolate Doom, xvfb-run or xdotool is missing";
    ASSERT_TRUE(shot.taken) << shot.why;
    double share = ShareIdentical(preview, shot.pixels, Playpal0(iwad, pwad));
    printf("fidelity %s: %.2f %% identical\n", c.level, 100.0 * share);
    EXPECT_GE(share, 0.99) << c.level;
    ForgetView();
    ForgetLevelData();
    CloseWadFiles();
}

/* Later in the game: E1M1's animated flats in another frame of their
   cycle and its strobe lights (type 12) in their bright phase at tic 77. */
TEST(FidelityLater, AnimationsAndStrobesFollowTheGameTime)
{
    const std::string iwad = FreedoomWad();
    std::string dir = MakeTempDir("fidelity");
    std::string pwad = dir + "/STILL.WAD";
    ASSERT_GE(SaveStillLevel(iwad, "E1M1", pwad), 0);
    std::vector<uint8_t> early, late;
    std::string why;
    ASSERT_TRUE(PreviewAtStart(0, &early, &why)) << why;
    ASSERT_TRUE(PreviewAtStart(77, &late, &why)) << why;
    DoomShot shot = ShotWithRetry(iwad, pwad, "E1M1", 77);
    if (!shot.available)
        GTEST_SKIP() << "Chocolate Doom, xvfb-run or xdotool is missing";
    ASSERT_TRUE(shot.taken) << shot.why;
    std::string pal = Playpal0(iwad, pwad);
    double share = ShareIdentical(late, shot.pixels, pal);
    printf("fidelity E1M1 at tic 77: %.2f %% identical (tic 0's picture: %.2f %%)\n",
           100.0 * share, 100.0 * ShareIdentical(early, shot.pixels, pal));
    EXPECT_GE(share, 0.99);
    /* The time shows: the picture of tic 0 is not the game's at tic 77. */
    EXPECT_LT(ShareIdentical(early, shot.pixels, pal), share - 0.02);
    ForgetView();
    ForgetLevelData();
    CloseWadFiles();
}

/*
 * Beside a lower ceiling or a step the eye is the game's: a room 64 wide
 * with a passage east of it, 32 high or a step 16 up, and the Player 1
 * start 12 or 17 units west of the passage's edge, facing west.  The game
 * measures a player's body against the LineDefs it crosses when the
 * player or a Sector near it moves; a player that has only just spawned
 * stands on its point's Sector alone.  So the player uses a door that
 * is already open on tic 1 (type 31 on the room's west LineDef, the door
 * Sector's ceiling already 4 under the room's, where opening leaves it):
 * nothing in view moves, and the game measures the body where it stands.
 */
TEST(FidelityBody, TheEyeBesideALowerCeilingOrAStepIsTheGames)
{
    struct Case { const char *what; int ceiling, floor, away; } cases[] = {
        { "low ceiling, 12 away", 32, 0, 12 },
        { "low ceiling, 17 away", 32, 0, 17 },
        { "step, 12 away", 128, 16, 12 },
        { "step, 17 away", 128, 16, 17 },
    };
    const std::string iwad = FreedoomWad();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Corridor c;
        c.cells.resize(3);
        c.cells[0].width = 72;
        c.cells[0].ceiling = 124;
        c.cells[1].width = 64;
        c.cells[1].westtype = 31;
        c.cells[2].width = 256;
        c.cells[2].ceiling = k.ceiling;
        c.cells[2].floor = k.floor;
        c.things.push_back({ 136 - k.away, 128, 180, 1 });
        std::string dir = MakeTempDir("fidelity");
        WriteFileBytes(dir + "/MADE.WAD", CorridorWad(c));
        std::string pwad = dir + "/STILL.WAD";
        ASSERT_GE(SaveStillLevel(iwad, "E1M1", pwad, dir + "/MADE.WAD"), 0);
        std::vector<uint8_t> preview;
        std::string why;
        ASSERT_TRUE(PreviewAtStart(35, &preview, &why)) << why;
        DoomShot shot = ShotWithRetry(iwad, pwad, "E1M1", 35, true);
        if (!shot.available)
            GTEST_SKIP() << "Chocolate Doom, xvfb-run or xdotool is missing";
        ASSERT_TRUE(shot.taken) << shot.why;
        std::string pal = Playpal0(iwad, pwad);
        double share = ShareIdentical(preview, shot.pixels, pal);
        printf("fidelity %s: %.2f %% identical\n", k.what, 100.0 * share);
        EXPECT_GE(share, 0.99);
        if (k.away < 16) {
            /* Not yet measured, the game's player stands on the room. */
            DoomShot spawned = ShotWithRetry(iwad, pwad, "E1M1", 35);
            ASSERT_TRUE(spawned.taken) << spawned.why;
            EXPECT_LT(ShareIdentical(preview, spawned.pixels, pal), 0.9);
        }
        ForgetView();
        ForgetLevelData();
        CloseWadFiles();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Freedoom, Fidelity,
    ::testing::Values(FidelityCase{ "E1M1", false }, FidelityCase{ "E1M2", false },
                      FidelityCase{ "E1M3", false }, FidelityCase{ "E1M4", false },
                      FidelityCase{ "E1M5", false }, FidelityCase{ "E1M6", false },
                      FidelityCase{ "E1M7", false }, FidelityCase{ "E1M8", false },
                      FidelityCase{ "E1M9", false }, FidelityCase{ "MAP01", true },
                      FidelityCase{ "MAP02", true }, FidelityCase{ "MAP03", true },
                      FidelityCase{ "MAP04", true }, FidelityCase{ "MAP05", true }),
    [](const ::testing::TestParamInfo<FidelityCase> &info) {
        return std::string(info.param.level);
    });

}  // namespace
