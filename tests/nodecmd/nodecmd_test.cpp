/*
 * nodecmd_test.cpp -- "zal --nodes" run as a program: its output levels
 * against the editor's own save with a rebuild, byte for byte, for every
 * level of both Freedoom IWADs; the same bytes on one thread and on many;
 * the other entries copied as they were; the refusals and the files that
 * are no WAD; and the output played in Chocolate Doom.
 */
#include "level/leveltest.h"
#include "objects/objects.h"
#include "save/save.h"
#include "support/doomplay.h"
#include "ui/screen_check.h"
#include "wad/wads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

using namespace screencheck;

namespace {

const char Freedoom2[] = "/usr/share/games/doom/freedoom2.wad";

RunResult Nodes(const std::vector<std::string> &args, const std::string &cwd)
{
    std::vector<std::string> all = { "--nodes" };
    all.insert(all.end(), args.begin(), args.end());
    return RunZal(all, "", cwd);
}

std::vector<std::string> Markers(const RawWad &w)
{
    std::vector<std::string> levels;
    for (const RawEntry &e : w.dir) {
        char name8[9] = {};
        memcpy(name8, e.name.data(), e.name.size());
        if (IsLevelName(name8))
            levels.push_back(e.name);
    }
    return levels;
}

std::string Data(const RawWad &w, const RawEntry &e)
{
    return w.bytes.substr((size_t)e.offset, (size_t)e.size);
}

class NodesCommand : public ::testing::TestWithParam<std::string> {
protected:
    std::string dir = MakeTempDir("nodecmd");

    void SetUp() override
    {
        OpenScreen();
        Expert = 1;
    }
    void TearDown() override
    {
        SysEventsFromText(nullptr);
        ForgetSelection(&errld);
        Expert = 0;
        ForgetLevelData();
        CloseWadFiles();
    }
};

/*
 * Every level of the output holds what the editor's save with a rebuild
 * writes for it, entry for entry; one thread and sixteen give the same
 * file; every entry outside the levels is the input's, in its order.
 */
TEST_P(NodesCommand, EveryLevelIsTheEditorsSaveOnAnyNumberOfThreads)
{
    const std::string iwad = GetParam();
    if (!FileExists(iwad))
        GTEST_SKIP() << "no " << iwad;
    RunResult one = Nodes({ iwad, "-o", dir + "/ONE.WAD", "-j", "1" }, dir);
    RunResult many = Nodes({ iwad, "-o", dir + "/MANY.WAD", "-j", "16" }, dir);
    ASSERT_EQ(one.status, 0) << one.out << one.err;
    ASSERT_EQ(many.status, 0) << many.out << many.err;
    EXPECT_EQ(ReadFileBytes(dir + "/ONE.WAD"), ReadFileBytes(dir + "/MANY.WAD"));

    RawWad in(iwad), out(dir + "/MANY.WAD");
    std::vector<std::string> levels = Markers(in);
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(Markers(out), levels);
    EXPECT_EQ(out.bytes.substr(0, 4), in.bytes.substr(0, 4));
    /* One line a level, then the summary. */
    for (const std::string &l : levels)
        EXPECT_NE(many.out.find(l + " "), std::string::npos) << l;
    EXPECT_NE(many.out.find(std::to_string(levels.size()) + " levels rebuilt, 0 "
                            "refused, on 16 threads"), std::string::npos)
        << many.out;

    /* The entries outside the levels, in order and byte for byte. */
    auto outside = [](const RawWad &w) {
        std::vector<std::pair<std::string, std::string>> v;
        bool inlevel = false;
        for (const RawEntry &e : w.dir) {
            char name8[9] = {};
            memcpy(name8, e.name.data(), e.name.size());
            bool entry = false;
            for (const char *n : LevelEntryNames)
                entry = entry || e.name == n;
            if (IsLevelName(name8))
                inlevel = true;
            else if (!entry)
                inlevel = false;
            if (!inlevel)
                v.push_back({ e.name, Data(w, e) });
        }
        return v;
    };
    EXPECT_TRUE(outside(in) == outside(out));

    UseMainWad(iwad);
    /* Swapping before every allocation makes each save take seconds: that
       mode checks a few levels, the ordinary runs every one. */
    size_t step = SwapAlways ? levels.size() / 3 : 1;
    if (SwapAlways)
        printf("ZAL_SWAP_ALWAYS=1: every %zu-th level compared\n", step);
    for (size_t i = 0; i < levels.size(); i += step) {
        const std::string &level = levels[i];
        SCOPED_TRACE(level);
        int16_t episode, mission;
        ASSERT_TRUE(ParseLevelName(level.c_str(), &episode, &mission));
        ReadLevelData(episode, mission);
        MadeChanges = MadeMapChanges = 1;
        std::string saved = dir + "/" + level + ".WAD";
        Script("key Esc\n");
        SaveLevelData(KeptName(saved));
        SysEventsFromText(nullptr);
        ForgetSelection(&errld);
        RawWad w(saved);
        ASSERT_EQ(w.dir.size(), 11u);
        int at = out.Find(level);
        for (int e = 0; e < LEVEL_ENTRIES; e++) {
            ASSERT_EQ(out.dir[at + 1 + e].name, LevelEntryNames[e]);
            EXPECT_TRUE(Data(out, out.dir[at + 1 + e]) == Data(w, w.dir[1 + e]))
                << LevelEntryNames[e];
        }
        ForgetLevelData();
        /* The saved file joined the master directory: back to the IWAD. */
        UseMainWad(iwad);
    }
}

INSTANTIATE_TEST_SUITE_P(Freedoom, NodesCommand,
                         ::testing::Values(std::string(FREEDOOM_WAD),
                                           std::string(Freedoom2)),
                         [](const auto &info) {
                             return info.index == 0 ? "Doom" : "Doom2";
                         });

/* A square room of 256 units with one player start, made of LineDef
   records given as text. */
struct Room {
    std::string things = ThingBytes(64, 64, 90, 1, 7);
    std::string vertexes, linedefs, sidedefs;
    std::string sectors = Le16(0) + Le16(128) + Name8("FLOOR4_8") +
                          Name8("CEIL3_5") + Le16(160) + Le16(0) + Le16(0);
    Room()
    {
        const int xy[4][2] = { { 0, 0 }, { 0, 256 }, { 256, 256 }, { 256, 0 } };
        for (auto &v : xy)
            vertexes += Le16(v[0]) + Le16(v[1]);
        for (int i = 0; i < 4; i++) {
            linedefs += LineDefBytes(i, (i + 1) % 4, 1, 0, 0, i, -1);
            sidedefs += SideDefBytes(0, 0, "-", "-", "STARTAN3", 0);
        }
    }
    std::vector<Lump> Lumps(const std::string &name) const
    {
        return LevelLumps(name, things, linedefs, sidedefs, vertexes, sectors);
    }
};

/* The names in a folder. */
std::vector<std::string> FilesIn(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<Lump> Join(std::vector<std::vector<Lump>> parts)
{
    std::vector<Lump> all;
    for (auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

class NodesCommandFiles : public ::testing::Test {
protected:
    std::string dir = MakeTempDir("nodecmd");

};

/* A zero-length LineDef is skipped with a warning, the level built; a
   level over the 16-bit counts is named with its reason and copied as it
   was, and the status says so; the other levels are rebuilt all the same. */
TEST_F(NodesCommandFiles, RefusedLevelsAreCopiedAndNamed)
{
    Room room;
    Room dot = room;
    dot.vertexes += Le16(128) + Le16(128);
    dot.linedefs += LineDefBytes(4, 4, 1, 0, 0, 0, -1);
    Room crowded = room;
    crowded.things = std::string(10 * 32768, '\0');
    std::vector<Lump> lumps = Join({ room.Lumps("E1M1"), dot.Lumps("E1M2"),
                                     crowded.Lumps("E1M3"),
                                     { { "ZALEND", "kept" } } });
    WriteFileBytes(dir + "/IN.WAD", BuildWad("PWAD", lumps));
    RunResult r = Nodes({ "IN.WAD", "-o", "OUT.WAD" }, dir);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("E1M2     warning: LineDef #4 has no length; it "
                         "makes no Seg\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("E1M3     refused: the THINGS entry of level E1M3 "
                         "holds 32768 records, more than 32767; copied "
                         "unchanged\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 levels rebuilt, 1 refused"), std::string::npos);
    RawWad in(dir + "/IN.WAD"), out(dir + "/OUT.WAD");
    ASSERT_EQ(out.dir.size(), in.dir.size());
    /* E1M3 and the entry after it as they were. */
    for (size_t i = (size_t)in.Find("E1M3"); i < in.dir.size(); i++) {
        EXPECT_EQ(out.dir[i].name, in.dir[i].name);
        EXPECT_EQ(Data(out, out.dir[i]), Data(in, in.dir[i])) << in.dir[i].name;
    }
    /* E1M2: four Segs, none of LineDef 4; E1M1 rebuilt too. */
    std::string segs = out.LevelLump("E1M2", "SEGS");
    ASSERT_EQ(segs.size(), 4u * 12);
    for (size_t s = 0; s < 4; s++)
        EXPECT_NE(out.I16((size_t)out.dir[out.Find("SEGS", out.Find("E1M2"))].offset
                          + 12 * s + 6), 4);
    EXPECT_EQ(out.LevelLump("E1M1", "SEGS").size(), 4u * 12);

    /* -q prints the problems only. */
    RunResult q = Nodes({ "IN.WAD", "-o", "Q.WAD", "-q" }, dir);
    EXPECT_EQ(q.status, 1);
    EXPECT_EQ(q.out.find("E1M1"), std::string::npos) << q.out;
    EXPECT_NE(q.out.find("E1M3     refused"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir + "/Q.WAD"), ReadFileBytes(dir + "/OUT.WAD"));
}

/* --level picks levels (in any letter case); the others are copied; a
   level the file lacks is named and the status is 1. */
TEST_F(NodesCommandFiles, NamedLevelsOnly)
{
    Room room;
    std::vector<Lump> lumps = Join({ room.Lumps("MAP01"), room.Lumps("MAP02") });
    std::string bytes = BuildWad("PWAD", lumps);
    WriteFileBytes(dir + "/IN.WAD", bytes);
    RunResult r = Nodes({ "IN.WAD", "--level", "map02" }, dir);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    RawWad out(dir + "/IN.WAD"), in2(dir + "/IN.WAD");
    EXPECT_EQ(out.LevelLump("MAP01", "SEGS"), "");
    EXPECT_EQ(out.LevelLump("MAP02", "SEGS").size(), 4u * 12);
    EXPECT_EQ(r.out.find("MAP01"), std::string::npos) << r.out;

    RunResult missing = Nodes({ "IN.WAD", "-o", "OUT.WAD", "--level", "MAP07" },
                              dir);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("MAP07    refused: \"IN.WAD\" has no such level"),
              std::string::npos) << missing.out;
}

/* Files that are no WAD, cannot be read or cannot be written: a message,
   status 5, and no file written or changed. */
TEST_F(NodesCommandFiles, BadFilesWriteNothing)
{
    Room room;
    std::string good = BuildWad("PWAD", room.Lumps("E1M1"));
    std::string lying = good;
    /* The THINGS entry's size runs past the end of the file. */
    size_t diroff = (size_t)((uint8_t)good[8] | (uint8_t)good[9] << 8 |
                             (uint8_t)good[10] << 16);
    std::string big = Le32(1 << 20);
    lying.replace(diroff + 16 + 4, 4, big);
    struct Case {
        const char *what;
        std::string bytes;
        std::string message;
    } cases[] = {
        { "truncated", good.substr(0, good.size() - 20),
          "is not a valid WAD file: its directory lies outside the file" },
        { "lying", lying,
          "is not a valid WAD file: entry #1 (THINGS) lies outside the file" },
        { "no WAD", "PK\3\4 not a wad at all", "is not a WAD file" },
        { "empty", "", "is not a WAD file" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(dir + "/IN.WAD", c.bytes);
        RunResult r = Nodes({ "IN.WAD", "-o", "OUT.WAD" }, dir);
        EXPECT_EQ(r.status, 5);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(FileExists(dir + "/OUT.WAD"));
        RunResult inplace = Nodes({ "IN.WAD" }, dir);
        EXPECT_EQ(inplace.status, 5);
        EXPECT_EQ(ReadFileBytes(dir + "/IN.WAD"), c.bytes);
        /* No temporary file is left behind. */
        EXPECT_EQ(FilesIn(dir), std::vector<std::string>{ "IN.WAD" });
    }

    RunResult none = Nodes({ "NOSUCH.WAD" }, dir);
    EXPECT_EQ(none.status, 5);
    EXPECT_NE(none.err.find("cannot open \"NOSUCH.WAD\" for reading"),
              std::string::npos) << none.err;

    /* An output in a folder that is not there. */
    WriteFileBytes(dir + "/IN.WAD", good);
    RunResult unwritable = Nodes({ "IN.WAD", "-o", "NO/SUCH/OUT.WAD" }, dir);
    EXPECT_EQ(unwritable.status, 5);
    EXPECT_NE(unwritable.err.find("cannot write \"NO/SUCH/OUT.WAD\""),
              std::string::npos) << unwritable.err;
    EXPECT_EQ(ReadFileBytes(dir + "/IN.WAD"), good);
    /* An output name that is a folder: the file is written beside it and
       the rename fails; nothing stays. */
    mkdir((dir + "/FOLDER.WAD").c_str(), 0755);
    WriteFileBytes(dir + "/FOLDER.WAD/KEEP", "x");
    RunResult folder = Nodes({ "IN.WAD", "-o", "FOLDER.WAD" }, dir);
    EXPECT_EQ(folder.status, 5);
    EXPECT_NE(folder.err.find("error writing \"FOLDER.WAD\""),
              std::string::npos) << folder.err;
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{ "FOLDER.WAD", "IN.WAD" }));

    /* Arguments it cannot take. */
    for (std::vector<std::string> args :
         { std::vector<std::string>{}, { "IN.WAD", "-j", "0" },
           { "IN.WAD", "-j" }, { "IN.WAD", "--frobnicate" },
           { "IN.WAD", "OTHER.WAD" } }) {
        RunResult bad = Nodes(args, dir);
        EXPECT_EQ(bad.status, 5);
        EXPECT_NE(bad.err.find("zal --nodes: "), std::string::npos);
    }
    EXPECT_EQ(ReadFileBytes(dir + "/IN.WAD"), good);
}

TEST_F(NodesCommandFiles, HelpDescribesTheCommand)
{
    RunResult r = Nodes({ "--help" }, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: zal --nodes IN.WAD [-o OUT.WAD] [-j N] "
                          "[--level NAME ...] [-q]\n", 0), 0u) << r.out;
    for (const char *word : { "-o OUT.WAD", "-j N", "--level NAME", "-q",
                              "Exit status" })
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

/* Levels of the command's output played in Chocolate Doom: each rebuilt
   alone with --level, the rest of the IWAD copied. */
class NodesCommandPlays : public ::testing::TestWithParam<std::string> {};

TEST_P(NodesCommandPlays, RebuiltLevelPlays)
{
    std::string level = GetParam();
    std::string iwad = level[0] == 'E' ? FREEDOOM_WAD : Freedoom2;
    if (!FileExists(iwad))
        GTEST_SKIP() << "no " << iwad;
    std::string dir = MakeTempDir("nodeplay");
    RunResult r = RunZal({ "--nodes", iwad, "-o", dir + "/OUT.WAD", "--level",
                           level, "-q" }, "", dir);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    RawWad in(iwad), out(dir + "/OUT.WAD");
    ASSERT_NE(out.LevelLump(level, "SEGS"), in.LevelLump(level, "SEGS"));
    PlayResult p = PlayDemo(iwad, dir + "/OUT.WAD",
                            BuildLevelDemo(level, WanderingMoves()));
    if (!p.available)
        GTEST_SKIP() << "Chocolate Doom or xvfb-run is not installed";
    EXPECT_TRUE(p.timed) << "status " << p.status << "\n" << p.output;
}

/* A few in every run of the suite; all of both IWADs with
   ZAL_PLAY_ALL=1 (make play-nodes). */
std::vector<std::string> PlayedLevels()
{
    const char *all = getenv("ZAL_PLAY_ALL");
    if (all == nullptr || strcmp(all, "1") != 0)
        return { "E1M1", "E3M4", "MAP01", "MAP15" };
    std::vector<std::string> levels;
    for (int e = 1; e <= 4; e++)
        for (int m = 1; m <= 9; m++)
            levels.push_back("E" + std::to_string(e) + "M" + std::to_string(m));
    for (int m = 1; m <= 32; m++) {
        char name[8];
        snprintf(name, sizeof name, "MAP%02d", m);
        levels.push_back(name);
    }
    return levels;
}

INSTANTIATE_TEST_SUITE_P(Freedoom, NodesCommandPlays,
                         ::testing::ValuesIn(PlayedLevels()),
                         [](const auto &info) { return info.param; });

} // namespace
