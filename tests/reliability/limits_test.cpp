/*
 * limits_test.cpp -- levels past what the level format's 16-bit numbers
 * and offsets can hold: refused at the prompt before they are loaded
 * (named by number or picked from the chooser), or saved only with a word
 * first.
 */
#include "reliability/bigmap.h"
#include "shell/shelltest.h"
#include "display/gfx.h"
#include "editor/editor.h"
#include "platform/platform.h"
#include "wad/wads.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <map>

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

/* The files in dir, by name, with their bytes. */
std::map<std::string, std::string> FilesIn(const std::string &dir)
{
    std::map<std::string, std::string> files;
    DIR *d = opendir(dir.c_str());
    if (d == nullptr)
        return files;
    while (const struct dirent *e = readdir(d))
        if (e->d_name[0] != '.')
            files[e->d_name] = ReadFileBytes(dir + "/" + e->d_name);
    closedir(d);
    return files;
}

/*
 * The same refusal when the level is picked from the chooser: the graphics
 * close first, the line stands at the prompt, and the prompt goes on (the
 * chooser opens again and edits a level of the IWAD); nothing is written.
 */
TEST(Limits, ALevelPastTheCountsPickedFromTheChooserIsRefusedAtThePrompt)
{
    std::string dir = MakeTempDir("limits");
    int sides = (int)RawWad(FreedoomWad()).LevelLump("E1M5", "SIDEDEFS").size() / 30;
    WriteFileBytes(dir + "/BIG.WAD",
                   BigLevelWad("E1M4", CopiesSideBySide(FreedoomWad(), "E1M5",
                                                        4, kE1M5Step)));
    /* E1M4 picked, then, on the next e, E1M1 edited and left. */
    WriteFileBytes(dir + "/s.txt", "key Backspace\nkey 4\nkey Enter\n"
                                   "key Enter\nkey Esc\n");
    std::map<std::string, std::string> before = FilesIn(dir);
    RunResult r = RunOnFreedoom(dir, "e\ne\nq\n", { "-file", "BIG.WAD" },
                                { "ZAL_EVENTS=s.txt" });
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), 4u) << r.out;
    const std::string editor_run = "Reading wall texture names\n"
                                   "Reading floor/ceiling texture names\n"
                                   "Switching to graphics mode...\n";
    EXPECT_EQ(rep[1], editor_run + "[Level E1M4 cannot be edited: its SIDEDEFS entry holds "
                          + std::to_string(4 * sides) + " records, more than 32767.]\n");
    EXPECT_EQ(rep[2], editor_run);
    EXPECT_EQ(rep[3], "Goodbye...\n");
    EXPECT_TRUE(FilesIn(dir) == before) << "a file was written";
}

/*
 * In the program itself: the chooser's refusal leaves the screen closed
 * (the prompt is in text mode again), the texture names forgotten and no
 * level loaded.
 */
TEST(Limits, TheChoosersRefusalClosesTheScreen)
{
    std::string dir = MakeTempDir("limits");
    WriteFileBytes(dir + "/BIG.WAD",
                   BigLevelWad("E1M4", CopiesSideBySide(FreedoomWad(), "E1M5",
                                                        4, kE1M5Step)));
    UseMainWad(FreedoomWad());
    OpenPatchWad(KeptName(dir + "/BIG.WAD"));
    TermGfx();
    VideoMode = 0;
    SysEventsFromText("key Backspace\nkey 4\nkey Enter\n");
    ::testing::internal::CaptureStdout();
    EditLevel(0, 0, 0);
    fflush(stdout);
    std::string out = ::testing::internal::GetCapturedStdout();
    SysEventsFromText(nullptr);
    EXPECT_NE(out.find("\n[Level E1M4 cannot be edited: its SIDEDEFS entry holds "),
              std::string::npos) << out;
    EXPECT_FALSE(SysScreenIsOpen());
    EXPECT_EQ(GfxMode, 0);
    EXPECT_EQ(NumWTexture, 0);
    EXPECT_EQ(Level, nullptr);
    CloseWadFiles();
}

}  // namespace
