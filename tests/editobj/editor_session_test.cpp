/*
 * editor_session_test.cpp -- the commands of this folder reached from the
 * editor as a user reaches them: function keys and pull-down menus in a
 * scripted session on a new level, and the file it saves.
 */
#include "editor/loop_helpers.h"
#include "shell/shelltest.h"

namespace {

int Le16At(const std::string &bytes, size_t at)
{
    return (int16_t)((uint8_t)bytes[at] | (uint8_t)bytes[at + 1] << 8);
}

TEST(EditorCommands, FunctionKeysAndMenusReachTheCommands)
{
    std::string dir = MakeTempDir("commands");
    WriteFileBytes(dir + "/s.txt",
                   "mouse 319 239 0\n"
                   /* F10: the closure check on the empty level */
                   "key F10\nkey 2\n"
                   /* F5: new Sectors get floors at 16 */
                   "key F5\nkey 4\ntype 16\nkey Enter\n"
                   /* F9: a rectangle round the centre, a new Sector */
                   "key F9\nkey 1\nkey Enter\nkey Enter\n"
                   "key F10\nkey 2\nkey F10\nkey 3\n"
                   /* F8 on the rectangle's LineDefs, now selected */
                   "key F8\nkey 1\nshot tag.png\nkey x\n"
                   /* Alt+O: a polygon further up, from the menu */
                   "mouse 600 60 0\nkey Alt+O\nkey 2\nkey Enter\nkey Enter\n"
                   /* Alt+C: the statistics */
                   "key Alt+C\nkey 1\nshot stats.png\nkey x\n"
                   /* Alt+I: the misc. menu at its place */
                   "key Alt+I\nshot misc.png\nkey Esc\n"
                   /* Q saves E1M2.WAD, rebuilding the nodes */
                   "key q\nkey Enter\nkey y\n");
    /* The statistics grey out arrays that are swapped out, and the log
       would list each swap: this run keeps the arrays in. */
    RunResult r = RunOnFreedoom(dir, "c 1 2\nq\n", {"-d", "-v", "0"},
                                {"ZAL_EVENTS=s.txt", "ZAL_SWAP_ALWAYS=0"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    std::string log = ReadFileBytes(dir + "/ZAL.LOG");
    EXPECT_NE(log.find("\nVerifying Sectors...\n\nVerifying Sectors...\n"
                       "\nVerifying cross-references...\n"),
              std::string::npos)
        << log;

    Shot16 tag, stats, misc;
    ASSERT_TRUE(ReadShot(dir + "/tag.png", &tag));
    ASSERT_TRUE(ReadShot(dir + "/stats.png", &stats));
    ASSERT_TRUE(ReadShot(dir + "/misc.png", &misc));
    /* Notify's box of 30 characters, centred. */
    EXPECT_TRUE(TextAt(tag, (639 - 262) / 2 + 10, (479 - 43) / 2 + 8,
                       "First free tag number: 1", WHITE));
    int x = (639 - 270) / 2, y = (479 - 100) / 2;
    EXPECT_TRUE(TextAt(stats, x + 10, y + 25, "Number of Things:      0 (0 K)",
                       DARKGRAY));
    EXPECT_TRUE(TextAt(stats, x + 10, y + 45, "Number of LineDefs:   12 (0 K)",
                       BLACK));
    EXPECT_TRUE(TextAt(stats, x + 10, y + 65, "Number of Sectors:     2 (0 K)",
                       BLACK));
    /* Untitled, in LineDefs mode. */
    EXPECT_TRUE(TextAt(misc, 234 + 26, 19 + 8, "- Find first free tag number",
                       BLACK));
    EXPECT_TRUE(TextAt(misc, 234 + 26, 19 + 68, "- Align textures (Y offset)",
                       BLACK));

    std::string wad = ReadFileBytes(dir + "/E1M2.WAD");
    std::string sectors = WadEntryNamed(wad, "SECTORS");
    std::string linedefs = WadEntryNamed(wad, "LINEDEFS");
    ASSERT_EQ(sectors.size(), 2u * 26);
    EXPECT_EQ(linedefs.size(), 12u * 14);
    for (int s = 0; s < 2; s++)
        EXPECT_EQ(Le16At(sectors, 26 * s), 16) << "floor of Sector " << s;
    EXPECT_FALSE(WadEntryNamed(wad, "NODES").empty());
}

} // namespace
