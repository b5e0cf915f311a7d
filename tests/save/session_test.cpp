/*
 * session_test.cpp -- saving from the editor as a user does: F2, F3 (under
 * another level's name) and Q on a changed level, through the prompt's
 * edit command with scripted keys; the file Q wrote is played.
 */
#include "save/savecheck.h"
#include "shell/shelltest.h"
#include "support/doomplay.h"

namespace {

struct SessionCase {
    const char *what;
    const char *events;
    const char *marker;         /* the level the file holds */
    bool rebuilt;
};

TEST(SaveSessions, F2F3AndQWriteTheLevel)
{
    const SessionCase cases[] = {
        { "F2", "key F2\nkey Enter\nkey q\n", "E1M1", false },
        { "F3 as E1M2",
          "key F3\nkey Enter\nkey Backspace\ntype 2\nkey Enter\nkey q\n",
          "E1M2", false },
        /* A Vertex added: Q asks for the file, then about the rebuild. */
        { "Q after a change", "key v\nkey Ins\nkey q\nkey Enter\nkey y\nkey Esc\n",
          "E1M1", true },
    };
    RawWad shipped(FreedoomWad());
    for (const SessionCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = MakeTempDir("session");
        WriteFileBytes(dir + "/s.txt", c.events);
        RunResult r = RunOnFreedoom(dir, "e 1 1\nq\n", {}, { "ZAL_EVENTS=s.txt" });
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("Loading patch WAD file: E1M1.WAD..."),
                  std::string::npos) << r.out;
        ASSERT_TRUE(FileExists(dir + "/E1M1.WAD"));
        RawWad w(dir + "/E1M1.WAD");
        ASSERT_TRUE(IsOneLevelPwad(w, c.marker));
        EXPECT_EQ(w.LevelLump(c.marker, "THINGS"),
                  shipped.LevelLump("E1M1", "THINGS"));
        EXPECT_EQ(w.LevelLump(c.marker, "SEGS") == shipped.LevelLump("E1M1", "SEGS"),
                  !c.rebuilt);
        if (!c.rebuilt)
            continue;
        /* E1M1's LineDefs use 695 vertices; the new one is kept too. */
        EXPECT_TRUE(NodesAreSound(w, c.marker, 696));
        PlayResult p = PlayDemo(FreedoomWad(), dir + "/E1M1.WAD",
                                BuildDemo(1, 1, WanderingMoves()));
        if (p.available) {
            EXPECT_TRUE(p.timed) << p.output;
        }
    }
}

} // namespace
