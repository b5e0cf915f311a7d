/*
 * fork_test.cpp -- sides of a level built on threads to spare give the
 * very level one thread builds: every Freedoom level rebuilt with every
 * side of more than one Seg built apart, at once or only from the next
 * step on (as when a thread is freed while the side waits), and again
 * with every such side refused when it is joined (the build then starts
 * over on one thread).
 */
#include "level/leveltest.h"
#include "memory/memory_testing.h"
#include "nodes/nodes_testing.h"
#include "save/save.h"
#include "wad/wads.h"

#include <gtest/gtest.h>

namespace {

const char Freedoom2[] = "/usr/share/games/doom/freedoom2.wad";

/* The level's five arrays loaded from the file's bytes. */
bool Records(const RawWad &w, const std::string &level, LevelRecords *out,
             std::string *why)
{
    const uint8_t *data[LEVEL_ARRAYS];
    int32_t sizes[LEVEL_ARRAYS];
    std::vector<std::string> keep(LEVEL_ARRAYS);
    for (int k = 0; k < LEVEL_ARRAYS; k++) {
        keep[k] = w.LevelLump(level, LevelArrays[k].entry);
        data[k] = (const uint8_t *)keep[k].data();
        sizes[k] = (int32_t)keep[k].size();
    }
    char reason[512] = "";
    bool ok = DecodeLevelRecords(level.c_str(), data, sizes, out, reason,
                                 sizeof reason) != 0;
    *why = reason;
    return ok;
}

class NodesFork : public ::testing::TestWithParam<std::string> {
protected:
    void TearDown() override
    {
        SetForkThreshold(0);
        SetForkJoinsFail(0);
        SetForkOnlyLater(0);
    }
};

TEST_P(NodesFork, SidesBuiltApartGiveTheSameLevel)
{
    const std::string iwad = GetParam();
    if (!FileExists(iwad))
        GTEST_SKIP() << "no " << iwad;
    RawWad w(iwad);
    std::vector<std::string> levels;
    for (const RawEntry &e : w.dir) {
        char name8[9] = {};
        memcpy(name8, e.name.data(), e.name.size());
        if (IsLevelName(name8))
            levels.push_back(e.name);
    }
    /* Every other level keeps the test short; both forms get all kinds. */
    for (size_t i = 0; i < levels.size(); i += 2) {
        const std::string &level = levels[i];
        SCOPED_TRACE(level);
        LevelRecords records;
        std::string why;
        ASSERT_TRUE(Records(w, level, &records, &why)) << why;
        RebuiltLevel one;
        char why1[512] = "";
        ASSERT_TRUE(RebuildLevel(records, &one, why1, sizeof why1)) << why1;
        for (int form : {0, 1, 2}) {
            const int fail = form == 2, later = form == 1;
            SCOPED_TRACE(fail ? "joins refused" : later ? "taken later" : "joined");
            SetForkThreshold(2);
            SetForkJoinsFail(fail);
            SetForkOnlyLater(later);
            int spare = 6;
            RebuiltLevel many;
            char why2[512] = "";
            ASSERT_TRUE(RebuildLevel(records, &many, why2, sizeof why2, &spare))
                << why2;
            EXPECT_EQ(spare, 6);
            EXPECT_TRUE(many.forked);
            EXPECT_FALSE(one.forked);
            for (int e = 0; e < LEVEL_ENTRIES; e++)
                EXPECT_TRUE(many.entries[e] == one.entries[e])
                    << LevelEntryNames[e];
            EXPECT_EQ(many.suspects, one.suspects);
            EXPECT_EQ(many.segs, one.segs);
        }
        SetForkThreshold(0);
        SetForkJoinsFail(0);
        SetForkOnlyLater(0);
        ForgetLevelRecords(&records);
    }
}

/* Memory that runs out while sides are handed to other threads, at every
   point of the build: the build either gives the level one thread builds
   or says that memory ran out, and every thread taken is given back. */
TEST(NodesForkShortage, RunningOutWhileForkingFailsCleanly)
{
    if (!FileExists(Freedoom2))
        GTEST_SKIP() << "no " << Freedoom2;
    RawWad w(Freedoom2);
    LevelRecords records;
    std::string why;
    ASSERT_TRUE(Records(w, "MAP01", &records, &why)) << why;
    RebuiltLevel one;
    char why1[512] = "";
    ASSERT_TRUE(RebuildLevel(records, &one, why1, sizeof why1)) << why1;
    int failed = 0, built = 0;
    for (int later : {0, 1})
        for (long budget = 64 << 10; budget < (3L << 20); budget += 24 << 10) {
            SCOPED_TRACE(budget);
            SetForkThreshold(2);
            SetForkOnlyLater(later);
            int spare = 6;
            RebuiltLevel many;
            char why2[512] = "";
            SetHeapBudget(budget);
            bool ok = RebuildLevel(records, &many, why2, sizeof why2, &spare) != 0;
            SetHeapBudget(-1);
            EXPECT_EQ(spare, 6);
            if (ok) {
                built++;
                for (int e = 0; e < LEVEL_ENTRIES; e++)
                    EXPECT_TRUE(many.entries[e] == one.entries[e])
                        << LevelEntryNames[e];
            } else {
                failed++;
                EXPECT_NE(std::string(why2).find("memory"), std::string::npos)
                    << why2;
            }
        }
    SetForkThreshold(0);
    SetForkOnlyLater(0);
    ForgetLevelRecords(&records);
    EXPECT_GT(failed, 0);
    EXPECT_GT(built, 0);
}

INSTANTIATE_TEST_SUITE_P(Freedoom, NodesFork,
                         ::testing::Values(std::string(FREEDOOM_WAD),
                                           std::string(Freedoom2)),
                         [](const auto &info) {
                             return info.index == 0 ? "Doom" : "Doom2";
                         });

} // namespace
