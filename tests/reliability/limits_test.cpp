/*
 * limits_test.cpp -- levels past what the level format's 16-bit numbers
 * and offsets can hold: refused at the prompt before they are loaded, or
 * saved only with a word first.
 */
#include "reliability/bigmap.h"
#include "shell/shelltest.h"

#include <gtest/gtest.h>

namespace {

/* E1M5 of Freedoom is 7456 units wide: copies 7520 apart do not touch. */
const int kE1M5Step = 7520;

TEST(Limits, ALevelPastTheSixteenBitCountsIsRefusedAtThePrompt)
{
    std::string dir = MakeTempDir("limits");
    int sides = (int)RawWad(FreedoomWad()).LevelLump("E1M5", "SIDEDEFS").size() / 30;
    /* Four copies: 4 x 9831 SideDefs in the file, or one copy's shared by
       all, which the load would unpack into as many. */
    WriteFileBytes(dir + "/BIG.WAD",
                   BigLevelWad("E1M1", CopiesSideBySide(FreedoomWad(), "E1M5",
                                                        4, kE1M5Step)));
    WriteFileBytes(dir + "/PACKED.WAD",
                   BigLevelWad("E1M2", CopiesSideBySide(FreedoomWad(), "E1M5",
                                                        4, kE1M5Step, true)));
    int unpacked = 0;
    {
        RawWad w(FreedoomWad());
        std::string l = w.LevelLump("E1M5", "LINEDEFS");
        for (size_t at = 0; at + 14 <= l.size(); at += 14)
            for (size_t s : { at + 10, at + 12 })
                if ((int16_t)((uint8_t)l[s] | (uint8_t)l[s + 1] << 8) >= 0)
                    unpacked++;
    }
    /* The first copy's sides keep theirs; three more copies of each. */
    WriteFileBytes(dir + "/esc.txt", "key Esc\n");
    RunResult r = RunOnFreedoom(dir, "e 1 1\ne 1 2\nq\n",
                                { "-file", "BIG.WAD", "PACKED.WAD" },
                                { "ZAL_EVENTS=esc.txt" });
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), 4u) << r.out;
    EXPECT_EQ(rep[1],
              "[Level E1M1 cannot be edited: its SIDEDEFS entry holds "
                  + std::to_string(4 * sides) + " records, more than 32767.]\n");
    EXPECT_EQ(rep[2],
              "[Level E1M2 cannot be edited: it needs "
                  + std::to_string(sides + 3 * unpacked)
                  + " SideDefs once each LineDef side has its own, more than "
                    "32767.]\n");
    EXPECT_EQ(rep.back(), "Goodbye...\n");
}

}  // namespace
