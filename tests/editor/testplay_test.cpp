/*
 * testplay_test.cpp -- F7 and the File menu's "Test play" in scripted
 * sessions on Freedoom's E1M1, with the engine replaced by a small script
 * that records its arguments and the file it was given: the arguments as
 * configured, a rebuilt patch WAD that Chocolate Doom plays, the file gone
 * afterwards, the level, its flags, the user's folder and the master
 * directory as they were; a missing engine and an unbuildable level give
 * a notice and run nothing.
 */
#include "editor/loop_helpers.h"
#include "editor/editor_testing.h"
#include "objects/fixture.h"
#include "support/doomplay.h"
#include "wad/wads.h"

#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos)
            nl = text.size();
        out.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    return out;
}

std::set<std::string> FolderFiles(const std::string &dir)
{
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            names.insert(std::string(e->d_name) + " "
                         + std::to_string(ReadFileBytes(dir + "/" + e->d_name).size()));
        closedir(d);
    }
    return names;
}

/* The master directory as (file, name, offset, size) lines. */
std::string MasterListing()
{
    std::string out;
    for (MasterEntry *m = MasterDir; m; m = m->next)
        out += std::string(m->wad->file_name) + " "
               + std::string(m->entry.name, strnlen(m->entry.name, 8)) + " "
               + std::to_string(m->entry.offset) + " "
               + std::to_string(m->entry.size) + "\n";
    return out;
}

class TestPlaySession : public EditorSession {
protected:
    void SetUp() override
    {
        EditorSession::SetUp();
        rec = MakeTempDir("engine");
        engine = rec + "/engine.sh";
        WriteFileBytes(engine,
                       "#!/bin/sh\n"
                       "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + rec
                           + "/args.txt\n"
                       "while [ $# -gt 0 ]; do\n"
                       "  if [ \"$1\" = -file ]; then cp \"$2\" " + rec + "/played.wad; fi\n"
                       "  shift\n"
                       "done\n");
        chmod(engine.c_str(), 0755);
        savedport = PortProgram;
        savedargs = PortArgs;
        PortProgram = engine.c_str();
        PortArgs = "-iwad %i -file %f -warp %e %m";
        TestPlayAllowHeadless(1);
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }

    void TearDown() override
    {
        PortProgram = savedport;
        PortArgs = savedargs;
        TestPlayAllowHeadless(0);
        EXPECT_EQ(chdir(cwd), 0);
        EditorSession::TearDown();
    }

    std::string rec, engine;
    const char *savedport = nullptr, *savedargs = nullptr;
    char cwd[4096];
};

}  // namespace

TEST_F(TestPlaySession, TheEngineGetsARebuiltLevelAndNothingOfTheUsersChanges)
{
    ReadLevelData(1, 1);
    WriteFileBytes(dir + "/MINE.WAD", "user's own file");
    std::string master = MasterListing();
    std::set<std::string> folder = FolderFiles(dir);
    /* A Vertex dragged away from its place: the geometry changed, so the
       file played must have been rebuilt to match it. */
    for (const char *how : {"key F7\n", "key Alt+F\nkey t\n"}) {
        SCOPED_TRACE(how);
        SysFileRemove((rec + "/args.txt").c_str());
        SysFileRemove((rec + "/played.wad").c_str());
        ReadLevelData(1, 1);
        std::string script = "key Ins\n"            /* a change first */
                             + std::string(how) +
                             "shot " + dir + "/after.png\n"
                             "key Esc\nkey y\n";
        /* What the level is just before the test play: the Thing added. */
        Run("key Ins\nkey Esc\nkey y\n");
        LevelSnapshot changed = Snapshot();
        ReadLevelData(1, 1);
        Run(script);
        EXPECT_TRUE(Snapshot() == changed);
        EXPECT_EQ(MadeChanges, 1);
        EXPECT_EQ(MasterListing(), master);
        SysFileRemove((dir + "/after.png").c_str());
        EXPECT_EQ(FolderFiles(dir), folder);

        std::vector<std::string> args = Lines(ReadFileBytes(rec + "/args.txt"));
        ASSERT_EQ(args.size(), 7u);
        EXPECT_EQ(args[0], "-iwad");
        EXPECT_EQ(args[1], FreedoomWad());
        EXPECT_EQ(args[2], "-file");
        EXPECT_EQ(args[4], "-warp");
        EXPECT_EQ(args[5], "1");
        EXPECT_EQ(args[6], "1");
        /* The temporary file is gone, and it was not the user's. */
        EXPECT_FALSE(FileExists(args[3]));
        EXPECT_NE(args[3].find("{ZAL}"), std::string::npos);
        EXPECT_NE(args[3].rfind(dir, 0), 0u);

        /* The file: a PWAD of E1M1 whose THINGS hold the new Thing, and
           whose derived entries were built. */
        std::string wad = ReadFileBytes(rec + "/played.wad");
        ASSERT_EQ(WadMagic(wad), "PWAD");
        std::vector<WadDirEntry> d = ReadWadDirectory(wad);
        ASSERT_EQ(d.size(), 11u);
        EXPECT_EQ(d[0].name, "E1M1");
        for (int i = 0; i < 10; i++)
            EXPECT_EQ(d[i + 1].name, LevelEntryNames[i]);
        EXPECT_EQ(WadEntryData(wad, d[1]), changed.things);
        EXPECT_GT(d[5].size, 0);
        EXPECT_GT(d[7].size, 0);
        EXPECT_GT(d[10].size, 0);
    }

    PlayResult r = PlayDemo(FreedoomWad(), rec + "/played.wad",
                            BuildDemo(1, 1, WanderingMoves()));
    if (!r.available)
        GTEST_SKIP() << "Chocolate Doom or xvfb-run is not installed";
    EXPECT_TRUE(r.timed) << "status " << r.status << "\n" << r.output;
}

TEST_F(TestPlaySession, TheArgumentsFollowPortArgs)
{
    struct Case {
        const char *portargs;
        int16_t episode, mission;
        std::vector<std::string> want;      /* "F" stands for the file */
    } cases[] = {
        {"-warp %e %m", 0, 5, {"-warp", "5"}},
        {"-warp %e %m -skill 4", 2, 3, {"-warp", "2", "3", "-skill", "4"}},
        {"-file %f \"-x y\" 100%% %q", 1, 1, {"-file", "F", "-x y", "100%", "%q"}},
        {"", 1, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.portargs);
        PortArgs = c.portargs;
        SysFileRemove((rec + "/args.txt").c_str());
        ReadLevelData(1, 1);
        Run("key F7\nkey Esc\nkey y\n", c.episode, c.mission);
        /* The split Vertices of the rebuild are no change of the user's. */
        EXPECT_EQ(MadeChanges, 0);
        EXPECT_EQ(MadeMapChanges, 0);
        std::vector<std::string> args = Lines(ReadFileBytes(rec + "/args.txt"));
        ASSERT_EQ(args.size(), c.want.size());
        for (size_t i = 0; i < args.size(); i++) {
            if (c.want[i] == "F")
                EXPECT_NE(args[i].find("{ZAL}"), std::string::npos);
            else
                EXPECT_EQ(args[i], c.want[i]);
        }
    }
}

TEST_F(TestPlaySession, AMissingEngineOrAnUnbuildableLevelGivesANotice)
{
    struct Case {
        const char *what;
        bool empty;
        const char *program;
        const char *notice;
    } cases[] = {
        {"missing engine", false, "/nonexistent/engine",
         "The engine \"/nonexistent/engine\" could not be started:"},
        {"missing on the PATH", false, "no-such-engine-here",
         "The engine \"no-such-engine-here\" could not be started:"},
        {"empty level", true, nullptr, "The level cannot be played:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ReadLevelData(1, 1);
        if (c.empty)
            ForgetLevelData();
        if (c.program)
            PortProgram = c.program;
        else
            PortProgram = engine.c_str();
        SysFileRemove((rec + "/args.txt").c_str());
        LevelSnapshot before = Snapshot();
        std::string master = MasterListing();
        Run("key F7\nshot " + dir + "/notice.png\nkey Enter\nkey Esc\n");
        Shot16 img;
        ASSERT_TRUE(ReadShot(dir + "/notice.png", &img));
        EXPECT_TRUE(ShowsTextAnywhere(img, c.notice, WHITE));
        EXPECT_FALSE(FileExists(rec + "/args.txt"));
        EXPECT_TRUE(Snapshot() == before);
        EXPECT_EQ(MadeChanges, 0);
        EXPECT_EQ(MasterListing(), master);
    }
}
