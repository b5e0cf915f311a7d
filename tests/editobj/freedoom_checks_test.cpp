/*
 * freedoom_checks_test.cpp -- every check on every level of Freedoom's
 * first IWAD, answering every report with "go on" and every question with
 * "no", then with the repairs made.
 */
#include "dialogs.h"
#include "level/levels.h"
#include "save/save.h"
#include "level/leveltest.h"
#include "support/doomplay.h"
#include "wad/wads.h"

#include <map>
#include <sstream>

namespace {

using FreedoomChecks = FreedoomNamesTest;

/*
 * Runs a check going on after every report and refusing every repair;
 * gives its log and the number of keys it read (one per report or
 * question).
 */
std::string RunAll(void (*check)(void), int *keys)
{
    const int given = 20000;
    ScriptUpTo(Keys(given, "n"));
    std::string log = LogOf(check);
    int left = 0;
    while (SysKeyRead() != PCKEY_F10)
        left++;
    *keys = given - left;
    SysEventsFromText(nullptr);
    return log;
}

/* The log's lines after its heading. */
std::vector<std::string> Lines(const std::string &log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] == '\t')
            lines.push_back(line.substr(1));
    return lines;
}

/*
 * Checks that a texture report names a SideDef of the LineDef whose field
 * really holds "-", or a Sector whose fault is real; returns what is wrong.
 */
std::string Unfounded(const std::string &first, const std::string &second)
{
    int ld = -1, sd = -1, s = -1;
    char where[32] = "", what[16] = "";
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_SECTOR, 0);
    if (sscanf(first.c_str(), "Error: Sector #%d", &s) == 1) {
        const Sector &sec = Sectors[s];
        if (first.find("ceiling lower") != std::string::npos)
            return sec.ceiling_height < sec.floor_height ? "" : first;
        const char *tex = first.find("no ceiling") != std::string::npos
                              ? sec.ceiling_texture
                              : sec.floor_texture;
        return Tex(tex) == "-" ? "" : first;
    }
    if (sscanf(first.c_str(), "Error in %31[a-z-] %*[^#]#%d:", where, &ld) != 2 ||
        sscanf(second.c_str(), "SideDef #%d has no %15s", &sd, what) != 2)
        return "unreadable: " + first + " / " + second;
    const LineDef &l = LineDefs[ld];
    int16_t want = std::string(where) == "second" ? l.second_sidedef
                                                  : l.first_sidedef;
    if (sd != want)
        return "SideDef " + std::to_string(sd) + " is not that side of " +
               std::to_string(ld);
    const SideDef &side = SideDefs[sd];
    const char *field = std::string(what) == "upper"   ? side.upper_texture
                        : std::string(what) == "lower" ? side.lower_texture
                                                       : side.normal_texture;
    return Tex(field) == "-" ? "" : second;
}

/* What one level gives: texture reports, then the repairs that Expert
   mode makes, as changes of the counts of objects and flags. */
struct LevelFindings {
    const char *level;
    int textures;               /* reports of CheckTextures */
    int questions;              /* asked by CheckCrossReferences */
    const char *repaired;       /* the changes Expert mode then makes */
    int opened;                 /* closure reports after the repairs */
    int kept = 0;               /* pairs of LineDefs on one pair of
                                   Vertices shown and kept */
};

/* The freedoom1.wad of Freedoom 0.12.1 (md5 c19685bd160b1bb842501063130fb0e7). */
const uint64_t PinnedRelease = kPinnedFreedoom1;
const LevelFindings Pinned[] = {
    {"E1M1", 0, 0, "", 0},  {"E1M2", 0, 0, "", 0},   {"E1M3", 1, 0, "", 0},
    {"E1M4", 0, 0, "", 0},  {"E1M5", 40, 0, "", 0},  {"E1M6", 27, 0, "", 0},
    {"E1M7", 6, 0, "", 0},  {"E1M8", 10, 0, "", 0},  {"E1M9", 0, 0, "", 0},
    {"E2M1", 33, 0, "", 0}, {"E2M2", 22, 0, "", 0},  {"E2M3", 47, 0, "", 0},
    {"E2M4", 10, 0, "", 0}, {"E2M5", 58, 0, "", 0},  {"E2M6", 3, 0, "", 0},
    {"E2M7", 0, 0, "", 0},  {"E2M8", 0, 0, "", 0},   {"E2M9", 32, 0, "", 0},
    {"E3M1", 0, 0, "", 0},  {"E3M2", 0, 0, "", 0},   {"E3M3", 0, 0, "", 0},
    {"E3M4", 105, 0, "", 0}, {"E3M5", 1, 0, "", 0},
    /* Two two-sided LineDefs lie on one pair of Vertices with Sector 110
       in front of both and 108 and 109 behind; deleting either would
       open Sectors, so both are kept and shown. */
    {"E3M6", 0, 0, "", 0, 1},
    {"E3M7", 5, 1, "2S -1", 0},
    {"E3M8", 0, 1, "Im +309", 0},
    {"E3M9", 0, 0, "", 0},  {"E4M1", 33, 0, "", 0},  {"E4M2", 0, 0, "", 0},
    {"E4M3", 4, 0, "", 0},  {"E4M4", 8, 0, "", 0},   {"E4M5", 26, 0, "", 0},
    {"E4M6", 34, 0, "", 0}, {"E4M7", 137, 0, "", 0}, {"E4M8", 8, 0, "", 0},
    {"E4M9", 31, 0, "", 0},
};

/* The counts that the cross-reference repairs may change. */
struct Counts {
    int linedefs, sidedefs, sectors, vertices, im, twosided;
};

Counts CountObjects()
{
    ObjectsNeeded(KIND_LINEDEF, 0);
    Counts c{NumLineDefs, NumSideDefs, NumSectors, NumVertexes, 0, 0};
    for (int i = 0; i < NumLineDefs; i++) {
        c.im += (LineDefs[i].flags & 1) != 0;
        c.twosided += (LineDefs[i].flags & 4) != 0;
    }
    return c;
}

std::string Changes(const Counts &a, const Counts &b)
{
    std::string s;
    auto add = [&](const char *name, int d) {
        if (d == 0)
            return;
        char buf[40];
        snprintf(buf, sizeof buf, "%s%s %+d", s.empty() ? "" : " ", name, d);
        s += buf;
    };
    add("LineDefs", b.linedefs - a.linedefs);
    add("SideDefs", b.sidedefs - a.sidedefs);
    add("Sectors", b.sectors - a.sectors);
    add("Vertices", b.vertices - a.vertices);
    add("Im", b.im - a.im);
    add("2S", b.twosided - a.twosided);
    return s;
}

TEST_F(FreedoomChecks, EveryCheckOnEveryLevel)
{
    bool pinned = FileHash(FreedoomWad()) == PinnedRelease;
    if (!pinned)
        printf("another Freedoom release: the findings are checked, not "
               "compared with the pinned ones\n");
    for (const LevelFindings &want : Pinned) {
        SCOPED_TRACE(want.level);
        ClearLevel();
        ReadLevelData((int16_t)(want.level[1] - '0'),
                      (int16_t)(want.level[3] - '0'));
        LevelSnapshot loaded = Snapshot();

        /* The closure and the names are in order in every release. */
        int keys = 0;
        EXPECT_EQ(RunAll(CheckSectors, &keys), "\nVerifying Sectors...\n");
        EXPECT_EQ(RunAll(CheckTextureNames, &keys),
                  "\nVerifying texture names...\n");

        std::vector<std::string> lines =
            Lines(RunAll(CheckTextures, &keys));
        ASSERT_EQ(lines.size(), 2u * keys) << "one key per report";
        for (size_t i = 0; i + 1 < lines.size(); i += 2)
            EXPECT_EQ(Unfounded(lines[i], lines[i + 1]), "");

        int questions = 0;
        std::vector<std::string> kept =
            Lines(RunAll(CheckCrossReferences, &questions));
        ASSERT_EQ(kept.size() % 2, 0u);
        for (size_t i = 0; i < kept.size(); i += 2) {
            int a, b;
            EXPECT_EQ(sscanf(kept[i].c_str(), "LineDefs #%d and #%d join the "
                             "same two Vertices", &a, &b), 2) << kept[i];
            EXPECT_EQ(kept[i + 1],
                      "Their sides border different Sectors: both stay");
        }
        questions -= (int)kept.size() / 2;
        EXPECT_TRUE(Snapshot() == loaded) << "refused repairs changed it";
        EXPECT_FALSE(MadeChanges);

        Counts before = CountObjects();
        Expert = 1;
        ScriptUpTo(Keys((int)kept.size() / 2, "x"));
        CheckCrossReferences();
        EXPECT_TRUE(ScriptUsedUp()) << "Expert mode asked something";
        Expert = 0;
        std::string repaired = Changes(before, CountObjects());
        EXPECT_EQ(MadeChanges != 0, questions > 0);
        EXPECT_EQ(repaired.empty(), questions == 0) << repaired;
        EXPECT_EQ(CheckReferences(), "");
        /* Repaired, nothing is left to ask; unless a LineDef went, the
           Sectors still close. */
        EXPECT_EQ(Lines(RunAll(CheckCrossReferences, &keys)), kept);
        EXPECT_EQ(keys, (int)kept.size() / 2);
        int opened = (int)Lines(RunAll(CheckSectors, &keys)).size() / 2;
        EXPECT_EQ(opened, keys);
        if (CountObjects().linedefs == before.linedefs) {
            EXPECT_EQ(opened, 0);
        }

        if (pinned) {
            EXPECT_EQ((int)lines.size() / 2, want.textures);
            EXPECT_EQ(questions, want.questions);
            EXPECT_EQ(repaired, want.repaired);
            EXPECT_EQ(opened, want.opened);
            EXPECT_EQ((int)kept.size() / 2, want.kept);
        }
    }
}

/*
 * The checks hold no pointer into a level array across an allocation: with
 * every array swapped out before each allocation they find and repair the
 * same.
 */
TEST_F(FreedoomChecks, SameFindingsWhenSwappingAtEveryAllocation)
{
    for (int16_t m : {3, 6}) {
        std::string logs[2];
        LevelSnapshot after[2];
        for (int swap = 0; swap < 2; swap++) {
            ClearLevel();
            ReadLevelData(m == 3 ? 1 : 3, m);
            SwapAlways = (int16_t)swap;
            int keys;
            for (auto check : {CheckSectors, CheckTextures, CheckTextureNames})
                logs[swap] += RunAll(check, &keys);
            Expert = 1;
            logs[swap] += RunAll(CheckCrossReferences, &keys);
            Expert = 0;
            logs[swap] += RunAll(CheckSectors, &keys);
            SwapAlways = 0;
            after[swap] = Snapshot();
        }
        /* The swapper logs its moves; the rest is the checks'. */
        std::string own;
        std::istringstream in(logs[1]);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("swapping ", 0) != 0)
                own += line + "\n";
        EXPECT_NE(own, logs[1]) << "nothing was swapped";
        EXPECT_EQ(own, logs[0]) << m;
        EXPECT_TRUE(after[1] == after[0]) << m;
    }
}

/*
 * The levels the cross-reference check repairs (found above), repaired in
 * Expert mode, saved with the nodes rebuilt and played in Chocolate Doom.
 */
TEST_F(FreedoomChecks, RepairedLevelsSaveAndPlay)
{
    if (!PlayDemo("", "", "").available)
        GTEST_SKIP() << "Chocolate Doom or xvfb-run is not installed";
    std::string dir = MakeTempDir("repaired");
    int repaired = 0;
    for (int e = 1; e <= 4; e++)
        for (int m = 1; m <= 9; m++) {
            ClearLevel();
            ReadLevelData((int16_t)e, (int16_t)m);
            Counts before = CountObjects();
            Expert = 1;
            int keys;
            RunAll(CheckCrossReferences, &keys);
            if (Changes(before, CountObjects()).empty()) {
                Expert = 0;
                continue;
            }
            repaired++;
            char name[16];
            snprintf(name, sizeof name, "E%dM%d.WAD", e, m);
            SCOPED_TRACE(name);
            std::string out = dir + "/" + name;
            /* Rebuilt even when only flags changed, so that what plays is
               ZAL's own BSP tree, REJECT and BLOCKMAP of the repaired level. */
            MadeMapChanges = 1;
            screencheck::Script(Keys(10, "x"));  /* "Errors found" may wait */
            SaveLevelData(KeptName(out));
            SysEventsFromText(nullptr);
            Expert = 0;
            EXPECT_FALSE(MadeChanges) << "not saved";

            std::vector<WadDirEntry> entries =
                ReadWadDirectory(ReadFileBytes(out));
            ASSERT_EQ(entries.size(), 11u);
            EXPECT_EQ(entries[0].name, std::string(name, 4));
            EXPECT_GT(entries[7].size, 0) << entries[7].name;

            PlayResult r = PlayDemo(FreedoomWad(), out,
                                    BuildDemo(e, m, WanderingMoves()));
            /* The engine ends a timed demo through its error exit. */
            EXPECT_TRUE(r.timed) << r.output;
        }
    EXPECT_GT(repaired, 0) << "no level needed a repair";
    /* The saves joined the master directory: back to the IWAD alone. */
    ClearLevel();
    CloseWadFiles();
    OpenMainWad(FreedoomWad());
}

/* The position of the first name of the list not less than name. */
int16_t BestMatch(const char *name, char **list, int16_t count)
{
    for (int16_t i = 0; i < count; i++)
        if (strcmp(list[i], name) >= 0)
            return i;
    return (int16_t)(count - 1);
}

TEST_F(FreedoomChecks, PreferencesTakeTheTexturesChosen)
{
    char saved[3][9];
    char *settings[3] = {DefaultWallTexture, DefaultFloorTexture,
                         DefaultCeilingTexture};
    for (int i = 0; i < 3; i++)
        memcpy(saved[i], settings[i], 9);
    struct {
        char *setting;
        char **list;
        int16_t count;
    } cases[] = {
        {DefaultWallTexture, WTexture, NumWTexture},
        {DefaultFloorTexture, FTexture, NumFTexture},
        {DefaultCeilingTexture, FTexture, NumFTexture},
    };
    for (int line = 1; line <= 3; line++) {
        const auto &c = cases[line - 1];
        std::string before = c.setting;
        std::string key = "key " + std::to_string(line) + "\n";
        /* Esc in the chooser keeps the setting. */
        ScriptUpTo(key + "key Esc");
        Preferences(-1, -1);
        EXPECT_TRUE(ScriptUsedUp());
        EXPECT_EQ(c.setting, before);
        /* The chooser opens at the setting; the next name is taken. */
        int16_t i = BestMatch(c.setting, c.list, c.count);
        ASSERT_LT(i + 1, c.count);
        ScriptUpTo(key + "key Down\nkey Enter");
        Preferences(-1, -1);
        EXPECT_TRUE(ScriptUsedUp());
        EXPECT_STREQ(c.setting, c.list[i + 1]) << line;
        EXPECT_EQ(GfxMode, 2) << "back in 16 colours";
    }
    EXPECT_FALSE(MadeChanges);
    for (int i = 0; i < 3; i++)
        memcpy(settings[i], saved[i], 9);
}

} // namespace
