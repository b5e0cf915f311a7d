/*
 * autosave_test.cpp -- the autosave in scripted runs of zal whose clock
 * the script advances: <LEVEL>.ASV written once the changes have waited
 * the minutes set (-autosave or the configuration's autosave), holding
 * the level as it was then and loadable as a patch WAD; not written
 * before, nor with the autosave off; removed by a save and by leaving the
 * editor.  Runs that end at the end of their script stop as a crash does,
 * which leaves the autosave in place.
 */
#include "editor/loop_helpers.h"
#include "shell/shelltest.h"

namespace {

/* The Things of E1M1 as the IWAD holds them. */
int IwadThings()
{
    std::string wad = ReadFileBytes(FreedoomWad());
    std::vector<WadDirEntry> d = ReadWadDirectory(wad);
    for (size_t i = 0; i + 1 < d.size(); i++)
        if (d[i].name == "E1M1")
            return d[i + 1].size / 10;
    return -1;
}

}  // namespace

TEST(AutoSave, WrittenAfterTheMinutesSetAndLoadableAsAPatchWad)
{
    struct Case {
        std::vector<std::string> args;
        const char *config;     /* ZAL.INI, or NULL */
        int advance;            /* seconds the script's clock moves on */
        bool written;
    } cases[] = {
        {{"-autosave", "2"}, nullptr, 121, true},
        {{"-autosave", "2"}, nullptr, 110, false},
        {{}, nullptr, 301, true},                   /* five minutes unless set */
        {{}, nullptr, 290, false},
        {{"-autosave", "0"}, nullptr, 100000, false},
        {{}, "autosave = 1\n", 61, true},
    };
    int things = IwadThings();
    ASSERT_GT(things, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.advance) + (c.config ? " config" : ""));
        std::string dir = MakeTempDir("autosave");
        if (c.config)
            WriteFileBytes(dir + "/ZAL.INI", c.config);
        /* One Thing, time passing, then a second Thing that the autosave
           has not seen; the script ends in the editor, as a crash would. */
        WriteFileBytes(dir + "/s.txt",
                       "key Ins\nidle 2\nadvance " + std::to_string(c.advance)
                       + "\nidle 2\nshot bar.png\n"
                         "mouse 100 100 0\nmouse 100 100 0\nkey Ins\nidle 2\n");
        std::vector<std::string> args = {"-bgi", "VGA", "-v", "2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = RunOnFreedoom(dir, "e 1 1\n", args, {"ZAL_EVENTS=s.txt"});
        EXPECT_EQ(r.status, 5) << r.out << r.err;
        Shot16 bar;
        ASSERT_TRUE(ReadShot(dir + "/bar.png", &bar));
        EXPECT_EQ(TextAt(bar, 5, bar.height - 9, "Autosaved to E1M1.ASV", BLUE), c.written);
        ASSERT_EQ(FileExists(dir + "/E1M1.ASV"), c.written);
        if (!c.written)
            continue;

        /* It opens as a patch WAD, with the first Thing and not the second. */
        MainWad = FreedoomWad();
        OpenMainWad(FreedoomWad());
        OpenPatchWad((dir + "/E1M1.ASV").c_str());
        ReadLevelData(1, 1);
        EXPECT_EQ(NumThings, things + 1);
        ForgetLevelData();
        Level = nullptr;
        CloseWadFiles();
        /* zal -file E1M1.ASV edits it. */
        WriteFileBytes(dir + "/esc.txt", "key Esc\n");
        RunResult r2 = RunOnFreedoom(dir, "e 1 1\nq\n", {"-file", "E1M1.ASV"},
                                     {"ZAL_EVENTS=esc.txt"});
        EXPECT_EQ(r2.status, 0) << r2.out << r2.err;
        EXPECT_NE(r2.out.find("E1M1"), std::string::npos) << r2.out;
    }
}

TEST(AutoSave, ASaveOrLeavingTheEditorRemovesIt)
{
    struct Case {
        const char *what;
        const char *after;      /* what the script does once it is written */
        const char *input;      /* the prompt's lines */
    } cases[] = {
        {"a save", "key F2\ntype SAVED.WAD\nkey Enter\nidle 2\n", "e 1 1\n"},
        {"leaving without saving", "key Esc\nkey y\n", "e 1 1\nq\n"},
        {"leaving with a save", "key q\ntype SAVED.WAD\nkey Enter\n", "e 1 1\nq\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = MakeTempDir("autosave");
        WriteFileBytes(dir + "/s.txt",
                       std::string("key Ins\nidle 2\nadvance 61\nidle 2\n"
                                   "shot bar.png\n") + c.after);
        RunResult r = RunOnFreedoom(dir, c.input, {"-bgi", "VGA", "-v", "2", "-autosave", "1", "-e"},
                                    {"ZAL_EVENTS=s.txt"});
        Shot16 bar;
        ASSERT_TRUE(ReadShot(dir + "/bar.png", &bar)) << r.out << r.err;
        EXPECT_TRUE(TextAt(bar, 5, bar.height - 9, "Autosaved to E1M1.ASV", BLUE));
        EXPECT_FALSE(FileExists(dir + "/E1M1.ASV"));
    }
}
