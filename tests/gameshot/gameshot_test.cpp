/*
 * gameshot_test.cpp -- the game's own screenshots: Chocolate Doom's
 * picture of a level's start read back as palette indices, the still
 * test copy of a level, and the comparison that leaves out the weapon.
 */
#include "support/doomshot.h"
#include "support/testutil.h"

#include "zal.h"
#include "memory/memory.h"
#include "vocabulary/vocabulary.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

const char *const kFreedoom1 = "/usr/share/games/doom/freedoom1.wad";

#define SHOT_OR_SKIP(var, ...)                                           \
    DoomShot var = TakeDoomShot(__VA_ARGS__);                            \
    if (!var.available)                                                  \
        GTEST_SKIP() << "Chocolate Doom, xvfb-run or xdotool is missing"; \
    ASSERT_TRUE(var.taken) << var.why

/* Pixels outside the weapon region whose colours differ. */
int Differing(const DoomShot &a, const DoomShot &b, const std::string &pal)
{
    std::array<uint8_t, 256> same = SameColourIndex(pal);
    int n = 0;
    for (int y = 0; y < kShotHeight; y++)
        for (int x = 0; x < kShotWidth; x++) {
            size_t p = (size_t)y * kShotWidth + x;
            n += !kWeaponRegion.Holds(x, y) && same[a.pixels[p]] != same[b.pixels[p]];
        }
    return n;
}

/* The still copy of E1M1, saved once for the tests that need it. */
const std::string &StillE1M1(void)
{
    static std::string path;
    if (path.empty()) {
        std::string p = MakeTempDir("still") + "/E1M1.WAD";
        if (SaveStillLevel(kFreedoom1, "E1M1", p) > 0)
            path = p;
    }
    return path;
}

}  // namespace

/* The saved copy holds the level's Things but its monsters, with nodes
   ZAL built; the level in memory is that copy. */
TEST(StillLevel, MonstersGoTheRestStays)
{
    std::string wad = ReadFileBytes(kFreedoom1);
    std::string orig = WadEntryData(wad, [&] {
        std::vector<WadDirEntry> dir = ReadWadDirectory(wad);
        for (size_t i = 0; i < dir.size(); i++)
            if (dir[i].name == "E1M1")
                return dir[i + 1];
        return WadDirEntry{0, 0, ""};
    }());
    int monsters = 0;
    std::multiset<int> kept;
    for (size_t i = 0; i + 10 <= orig.size(); i += 10) {
        int16_t type = (int16_t)((uint8_t)orig[i + 6] | (uint8_t)orig[i + 7] << 8);
        if (GetThingClass(type) == THING_CLASS_ENEMY)
            monsters++;
        else
            kept.insert(type);
    }
    ASSERT_GT(monsters, 0);

    std::string path = MakeTempDir("still") + "/E1M1.WAD";
    ASSERT_EQ(SaveStillLevel(kFreedoom1, "E1M1", path), monsters);
    std::string saved = ReadFileBytes(path);
    EXPECT_EQ(WadMagic(saved), "PWAD");
    std::string things = WadEntryNamed(saved, "THINGS");
    std::multiset<int> got;
    for (size_t i = 0; i + 10 <= things.size(); i += 10)
        got.insert((int16_t)((uint8_t)things[i + 6] | (uint8_t)things[i + 7] << 8));
    EXPECT_EQ(got, kept);
    EXPECT_GT(WadEntryNamed(saved, "NODES").size(), 0u);
    EXPECT_GT(WadEntryNamed(saved, "BLOCKMAP").size(), 0u);

    ObjectsNeeded(KIND_THING, 0);
    EXPECT_EQ((size_t)NumThings, kept.size());
    ObjectsNeeded(0);

    EXPECT_EQ(SaveStillLevel(kFreedoom1, "E9M9", path + "2"), -1);
    EXPECT_EQ(SaveStillLevel(kFreedoom1, "START", path + "2"), -1);
}

/* A real picture: the view of E1M1's start in the game's palette, many
   colours, no flat fill; another level gives another picture. */
TEST(GameShot, TheStartOfALevelInThePalette)
{
    ASSERT_FALSE(StillE1M1().empty());
    SHOT_OR_SKIP(e1m1, kFreedoom1, StillE1M1(), "E1M1");
    ASSERT_EQ(e1m1.pixels.size(), (size_t)kShotWidth * kShotHeight);
    EXPECT_EQ(e1m1.tic, 0);
    std::string pal = Playpal0(kFreedoom1);
    std::array<uint8_t, 256> same = SameColourIndex(pal);
    std::vector<int> count(256);
    for (uint8_t i : e1m1.pixels) {
        EXPECT_EQ(same[i], i) << "not the lowest index of its colour";
        count[i]++;
    }
    int colours = 0, most = 0;
    for (int c : count) {
        colours += c > 0;
        most = std::max(most, c);
    }
    EXPECT_GE(colours, 40);
    EXPECT_LT(most, kShotWidth * kShotHeight / 4);
    /* No status bar: the bottom rows are the floor, not a panel of one
       grey; the view reaches the last row. */
    std::set<int> bottom;
    for (int x = 0; x < kShotWidth; x++)
        bottom.insert(e1m1.pixels[(size_t)(kShotHeight - 1) * kShotWidth + x]);
    EXPECT_GE(bottom.size(), 4u);

    SHOT_OR_SKIP(e1m2, kFreedoom1, "", "E1M2");
    EXPECT_LT(ShareIdentical(e1m1.pixels, e1m2.pixels, pal), 0.5);
    EXPECT_DOUBLE_EQ(ShareIdentical(e1m1.pixels, e1m1.pixels, pal), 1.0);
}

/*
 * The game time stands where it is asked to: from tic 0 to tic 7 only a
 * torch's frame changes outside the weapon region, at tic 8 the animated
 * walls and flats of the start's view take their next frame.
 */
TEST(GameShot, AnimationsAreInThePhaseOfTheTic)
{
    ASSERT_FALSE(StillE1M1().empty());
    std::string pal = Playpal0(kFreedoom1);
    SHOT_OR_SKIP(t0, kFreedoom1, StillE1M1(), "E1M1", 0);
    SHOT_OR_SKIP(t7, kFreedoom1, StillE1M1(), "E1M1", 7);
    SHOT_OR_SKIP(t8, kFreedoom1, StillE1M1(), "E1M1", 8);
    EXPECT_EQ(t7.tic, 7);
    EXPECT_LT(Differing(t0, t7, pal), 100);
    EXPECT_GT(Differing(t7, t8, pal), 2000);
}

/*
 * The pistol is below the view at tic 0 and up by tic 40 on every level:
 * the pixels that differ between the two pictures are the pistol, lit by
 * the player's Sector, and lie in the weapon region, which they fill to
 * within a few pixels of each edge but the bottom.
 */
TEST(GameShot, TheWeaponStandsInItsRegion)
{
    for (const char *level : { "E1M1", "E1M3" }) {
        SCOPED_TRACE(level);
        SHOT_OR_SKIP(down, kFreedoom1, "", level, 0);
        SHOT_OR_SKIP(up, kFreedoom1, "", level, 40);
        int inside = 0, below_outside = 0;
        int x0 = kShotWidth, x1 = -1, y0 = kShotHeight;
        for (int y = 0; y < kShotHeight; y++)
            for (int x = 0; x < kShotWidth; x++) {
                size_t p = (size_t)y * kShotWidth + x;
                if (down.pixels[p] == up.pixels[p])
                    continue;
                if (!kWeaponRegion.Holds(x, y)) {
                    below_outside += y >= kShotHeight / 2;
                    continue;
                }
                inside++;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
            }
        EXPECT_GT(inside, 1500);
        EXPECT_LT(below_outside, 20);
        EXPECT_LE(x0 - kWeaponRegion.x0, 4);
        EXPECT_LE(kWeaponRegion.x1 - 1 - x1, 4);
        EXPECT_LE(y0 - kWeaponRegion.y0, 4);
    }
}

/* Failures say what went wrong, at once. */
TEST(GameShot, FailuresAreExplained)
{
    DoomShot bad = TakeDoomShot(kFreedoom1, "", "E1M10");
    EXPECT_FALSE(bad.taken);
    EXPECT_NE(bad.why.find("neither ExMy nor MAPnn"), std::string::npos) << bad.why;

    /* The use key goes down on tic 1: a picture of tic 0 cannot show it. */
    DoomShot early = TakeDoomShot(kFreedoom1, "", "E1M1", 0, 90, true);
    EXPECT_FALSE(early.taken);
    EXPECT_NE(early.why.find("the tic must be at least 1"), std::string::npos) << early.why;

    DoomShot missing = TakeDoomShot("/nonexistent/DOOM.WAD", "", "E1M1");
    EXPECT_FALSE(missing.taken);
    EXPECT_NE(missing.why.find("cannot read"), std::string::npos) << missing.why;

    /* A file the game refuses: it ends before a picture, and says why. */
    std::string dir = MakeTempDir("badwad");
    WriteFileBytes(dir + "/BAD.WAD", "not a WAD\n");
    DoomShot refused = TakeDoomShot(dir + "/BAD.WAD", "", "E1M1", 0, 60);
    if (!refused.available)
        GTEST_SKIP() << "Chocolate Doom, xvfb-run or xdotool is missing";
    EXPECT_FALSE(refused.taken);
    EXPECT_NE(refused.why.find("Chocolate Doom ended"), std::string::npos) << refused.why;
    EXPECT_NE(refused.why.find("IWAD or PWAD"), std::string::npos) << refused.why;

    /* A run that cannot finish in its time ends there. */
    setenv("DOOMSHOT_TIMEOUT", "1", 1);
    DoomShot slow = TakeDoomShot(kFreedoom1, "", "E1M1", 0, 30);
    unsetenv("DOOMSHOT_TIMEOUT");
    EXPECT_FALSE(slow.taken);
    EXPECT_NE(slow.why.find("no picture within 1 seconds"), std::string::npos) << slow.why;
}

/* The comparison: colour-equal indices are equal, the weapon region does
   not count, and one differing pixel is one part in 64000 less the
   region. */
TEST(ShotCompare, SharesOfIdenticalPixels)
{
    std::string pal = Playpal0(kFreedoom1);
    ASSERT_EQ(pal.size(), 768u);
    std::array<uint8_t, 256> same = SameColourIndex(pal);
    int dup = -1;
    for (int i = 0; i < 256 && dup < 0; i++)
        if (same[i] != i)
            dup = i;
    ASSERT_GE(dup, 0) << "PLAYPAL has no colour twice";
    EXPECT_EQ(pal.compare(3 * same[dup], 3, pal, 3 * dup, 3), 0);

    const size_t n = (size_t)kShotWidth * kShotHeight;
    const int outside = kShotWidth * kShotHeight
                        - (kWeaponRegion.x1 - kWeaponRegion.x0)
                              * (kWeaponRegion.y1 - kWeaponRegion.y0);
    std::vector<uint8_t> a(n, same[dup]), b(n, (uint8_t)dup);
    EXPECT_DOUBLE_EQ(ShareIdentical(a, b, pal), 1.0);
    for (int y = kWeaponRegion.y0; y < kWeaponRegion.y1; y++)
        for (int x = kWeaponRegion.x0; x < kWeaponRegion.x1; x++)
            b[(size_t)y * kShotWidth + x] = (uint8_t)(same[dup] + 1);
    EXPECT_DOUBLE_EQ(ShareIdentical(a, b, pal), 1.0);
    EXPECT_LT(ShareIdentical(a, b, pal, ShotRect{ 0, 0, 0, 0 }), 1.0);
    b[0] = (uint8_t)(same[dup] + 1);
    EXPECT_DOUBLE_EQ(ShareIdentical(a, b, pal), (outside - 1.0) / outside);
    EXPECT_EQ(ShareIdentical(a, std::vector<uint8_t>(10), pal), 0.0);
}
