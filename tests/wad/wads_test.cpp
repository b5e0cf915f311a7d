/*
 * wads_test.cpp -- opening WAD files and merging them into the master
 * directory, in-process: Freedoom's IWAD against its own bytes, patch WADs
 * that replace levels as groups, add entries or supersede other patches,
 * and the refusals of broken and hostile files.
 */
#include "zal.h"
#include "wad/wads.h"
#include "platform/platform_testing.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/* A level group: the marker and its ten lumps, each holding its own name. */
std::vector<Lump> LevelGroup(const std::string &marker, int lumps = 10)
{
    // lumps may be at most 10, the length of LevelEntryNames; fewer make a group that breaks off
    // early. Each lump's data reads like "E1M1/THINGS", so bytes read back show which level and
    // lump they came from.
    std::vector<Lump> group = {{marker, ""}};
    for (int i = 0; i < lumps; i++)
        group.push_back({LevelEntryNames[i], marker + "/" + LevelEntryNames[i]});
    return group;
}

std::string Name(const MasterEntry *m)
{
    // The stored name fills up to 8 bytes and has no terminator when it uses them all, so strnlen
    // bounds the scan and drops the padding.
    return std::string(m->entry.name, strnlen(m->entry.name, 8));
}

std::vector<MasterEntry *> Master(void)
{
    // The pointers are a snapshot: entries a later patch adds are not in it, so the tests call
    // this again after opening one. None of the pointers is used after CloseWadFiles().
    std::vector<MasterEntry *> all;
    for (MasterEntry *m = MasterDir; m != nullptr; m = m->next)
        all.push_back(m);
    return all;
}

int OpenFiles(void)
{
    // The main WAD counts too, so a result of 2 means the main WAD and one patch.
    int n = 0;
    for (WadFile *w = WadFileList; w != nullptr; w = w->next)
        n++;
    return n;
}

/* The position of the first master entry of that name, or -1. */
int IndexOf(const std::string &name)
{
    std::vector<MasterEntry *> all = Master();
    for (size_t i = 0; i < all.size(); i++)
        if (Name(all[i]) == name)
            return (int)i;
    return -1;
}

// The WAD list and the master directory are globals that outlive a test; TearDown empties them so
// that the next one starts afresh. Closing what a test has already closed does no harm.
class Wads : public ::testing::Test {
protected:
    std::string dir = MakeTempDir("wads");
    // A deque does not move its elements when it grows at the end, so pointers from c_str() stay
    // valid until the fixture goes. In a vector, a reallocation would move short strings and leave
    // records with dangling names.
    std::deque<std::string> names;      /* WadFile records keep these */

    void TearDown() override { CloseWadFiles(); }

    /* Writes a file into the scratch folder; its name lives on. */
    const char *Put(const std::string &name, const std::string &bytes)
    {
        names.push_back(dir + "/" + name);
        WriteFileBytes(names.back(), bytes);
        return names.back().c_str();
    }

    /* Runs f with its standard output caught. */
    template <typename F> std::string Output(F f)
    {
        ::testing::internal::CaptureStdout();
        f();
        return ::testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST_F(Wads, FreedoomMasterDirectoryEqualsTheFileDirectory)
{
    std::string out = Output([] { OpenMainWad(FreedoomWad()); });
    EXPECT_EQ(out, "\nLoading main WAD file: " + std::string(FreedoomWad()) + "...\n");

    std::vector<WadDirEntry> dir = ReadWadDirectory(ReadFileBytes(FreedoomWad()));
    // Guards the comparison below: two empty directories would also be equal.
    ASSERT_GT(dir.size(), 1000u);
    ASSERT_NE(WadFileList, nullptr);
    EXPECT_EQ(WadFileList->next, nullptr);
    EXPECT_EQ(std::string(WadFileList->magic, 4), "IWAD");
    EXPECT_EQ(WadFileList->entry_count, (int32_t)dir.size());
    std::vector<MasterEntry *> all = Master();
    ASSERT_EQ(all.size(), dir.size());
    // Master order is file order, and the record's own table keeps the same offsets, so with one
    // file open the two views agree entry by entry.
    for (size_t i = 0; i < dir.size(); i++) {
        EXPECT_EQ(all[i]->wad, WadFileList);
        EXPECT_EQ(Name(all[i]), dir[i].name);
        EXPECT_EQ(all[i]->entry.offset, dir[i].offset);
        EXPECT_EQ(all[i]->entry.size, dir[i].size);
        EXPECT_EQ(WadFileList->entries[i].offset, dir[i].offset);
    }
}

TEST_F(Wads, FindMasterDirMatchesPaddedNamesCaseSensitively)
{
    OpenMainWad(FreedoomWad());
    MasterEntry *pal = FindMasterDir(MasterDir, "PLAYPAL");
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(std::string(pal->entry.name, 8), std::string("PLAYPAL\0", 8));
    int32_t palsize = -1;
    for (const WadDirEntry &e : ReadWadDirectory(ReadFileBytes(FreedoomWad())))
        if (e.name == "PLAYPAL")
            palsize = e.size;
    EXPECT_EQ(pal->entry.size, palsize);
    EXPECT_EQ(FindMasterDir(MasterDir, "playpal"), nullptr);
    EXPECT_EQ(FindMasterDirIgnoringCase(MasterDir, "playpal"), pal);
    EXPECT_EQ(FindMasterDir(MasterDir, "PLAYPA"), nullptr);

    /* Searching on from a known element finds each level's THINGS. */
    MasterEntry *e1m1 = FindMasterDir(MasterDir, "E1M1");
    MasterEntry *e1m2 = FindMasterDir(MasterDir, "E1M2");
    MasterEntry *t1 = FindMasterDir(MasterDir, "THINGS");
    ASSERT_NE(e1m1, nullptr);
    EXPECT_EQ(t1, e1m1->next);
    // The search includes the element it starts from, so passing t1 itself would find E1M1's
    // THINGS again.
    EXPECT_EQ(FindMasterDir(t1->next, "THINGS"), e1m2->next);
    EXPECT_EQ(FindMasterDir(MasterDir, "NOSUCH"), nullptr);
}

TEST_F(Wads, PatchLevelReplacesTheGroupInPlace)
{
    OpenMainWad(FreedoomWad());
    // Positions are taken before the patch is read, to show afterwards that replaced entries stay
    // where they were.
    int e1m1 = IndexOf("E1M1");
    int playpal = IndexOf("PLAYPAL");
    // The patch covers three ways an entry is merged: a level replaced as a group, an unknown name
    // added, a known name updated.
    std::vector<Lump> lumps = LevelGroup("E1M1");
    lumps.push_back({"ZALNEW", "new"});
    lumps.push_back({"PLAYPAL", std::string(768, 'p')});
    const char *patch = Put("P.WAD", BuildWad("PWAD", lumps));
    std::string out = Output([&] { OpenPatchWad(patch); });
    EXPECT_EQ(out, "Loading patch WAD file: " + std::string(patch) + "...\n"
                   "   [Updating level E1M1]\n"
                   "   [Adding new entry ZALNEW]\n"
                   "   [Updating entry PLAYPAL]\n");

    WadFile *pw = WadFileList->next;
    ASSERT_NE(pw, nullptr);
    std::vector<MasterEntry *> all = Master();
    // Freedoom's 3081 entries and ZALNEW; the level and PLAYPAL add nothing.
    ASSERT_EQ(all.size(), 3082u);
    // Index 0 is the marker, 1 to 10 its lumps; each must point into the patch, with the offset
    // from the patch's own directory.
    for (int i = 0; i <= 10; i++) {
        EXPECT_EQ(all[e1m1 + i]->wad, pw);
        EXPECT_EQ(Name(all[e1m1 + i]), lumps[i].name);
        EXPECT_EQ(all[e1m1 + i]->entry.offset, pw->entries[i].offset);
        EXPECT_EQ(all[e1m1 + i]->entry.size, (int32_t)lumps[i].data.size());
    }
    EXPECT_EQ(Name(all[e1m1 + 11]), "E1M2");
    EXPECT_EQ(all[e1m1 + 11]->wad, WadFileList);
    EXPECT_EQ(Name(all.back()), "ZALNEW");
    EXPECT_EQ(all.back()->wad, pw);
    EXPECT_EQ(FindMasterDir(MasterDir, "PLAYPAL")->wad, pw);
    EXPECT_EQ(IndexOf("PLAYPAL"), playpal);

    /* The replaced data is read from the patch. */
    MasterEntry *v = FindMasterDir(all[e1m1], "VERTEXES");
    // Exactly the 13 bytes of "E1M1/VERTEXES" (4 + 1 + 8), without a terminator.
    char buf[13];
    BasicWadSeek(v->wad, v->entry.offset);
    BasicWadRead(v->wad, buf, 13);
    EXPECT_EQ(std::string(buf, 13), "E1M1/VERTEXES");
}

TEST_F(Wads, LevelGroupThatBreaksAfterNineEntriesIsFatal)
{
    OpenMainWad(FreedoomWad());
    std::vector<Lump> lumps = LevelGroup("E1M1", 9);
    // FOO stands where the tenth lump belongs, so the message must name it.
    lumps.push_back({"FOO", "x"});
    const char *patch = Put("NINE.WAD", BuildWad("PWAD", lumps));
    // EXPECT_EXIT runs the block in a child process and matches what it writes to standard error,
    // hence MessagesToStderr(). The half-merged directory ends with the child; the second case
    // below starts from the untouched one.
    EXPECT_EXIT({ MessagesToStderr(); OpenPatchWad(patch); },
                ::testing::ExitedWithCode(5),
                "\\[Updating level E1M1\\]\n\nProgram Error: \\*\\*\\* .*/NINE.WAD\" is not "
                "an understandable PWAD file \\(error with FOO\\) \\*\\*\\*\n");

    /* A group in the wrong order fails at the first lump out of place. */
    std::vector<Lump> swapped = LevelGroup("E2M2");
    // Index 0 is the marker, so this puts VERTEXES in the third lump's place, where SIDEDEFS
    // belongs; the error names what was found.
    std::swap(swapped[3], swapped[4]);
    const char *bad = Put("SWAP.WAD", BuildWad("PWAD", swapped));
    EXPECT_EXIT({ MessagesToStderr(); OpenPatchWad(bad); },
                ::testing::ExitedWithCode(5),
                "not an understandable PWAD file \\(error with VERTEXES\\)");

}

/* A level the master directory lacks is added whole: its entries go
   after its marker, and E1M1's entries of those names stay E1M1's. */
TEST_F(Wads, UnknownLevelMarkerIsAddedWithItsLumps)
{
    OpenMainWad(FreedoomWad());
    int things = IndexOf("THINGS");
    // Two lumps are enough here: a new level need not be complete, whereas a group that replaces a
    // level must be.
    const char *patch = Put("E5.WAD", BuildWad("PWAD", LevelGroup("E5M1", 2)));
    std::string out = Output([&] { OpenPatchWad(patch); });
    EXPECT_EQ(out, "Loading patch WAD file: " + std::string(patch) + "...\n"
                   "   [Adding new entry E5M1]\n"
                   "   [Adding new entry THINGS]\n"
                   "   [Adding new entry LINEDEFS]\n");
    std::vector<MasterEntry *> all = Master();
    ASSERT_EQ(all.size(), 3084u);
    EXPECT_EQ(Name(all[3081]), "E5M1");
    EXPECT_EQ(Name(all[3082]), "THINGS");
    EXPECT_EQ(Name(all[3083]), "LINEDEFS");
    EXPECT_EQ(all[3082]->wad, WadFileList->next);
    EXPECT_EQ(all[3083]->wad, WadFileList->next);
    // things is E1M1's THINGS and things + 1 its LINEDEFS; a lookup by name would have replaced
    // these two.
    EXPECT_EQ(all[things]->wad, WadFileList);
    EXPECT_EQ(all[things + 1]->wad, WadFileList);
}

/*
 * A level the master directory lacks is added at the end with its lumps:
 * looked up by name, they would replace another level's (E1M1's, or
 * MAP01's in DOOM II), in either game and for either kind of name.
 */
TEST_F(Wads, NewLevelIsAddedWithItsLumpsLeavingOtherLevelsAlone)
{
    const struct { const char *iwad; const char *level; } cases[] = {
        {FreedoomWad(), "E5M1"}, {FreedoomWad(), "MAP05"},
        {Freedoom2Wad(), "E1M1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        OpenMainWad(c.iwad);
        // Copies, not pointers, so that the comparison below sees the values from before the
        // patch.
        std::vector<MasterEntry> before;
        for (MasterEntry *m : Master())
            before.push_back(*m);
        std::vector<Lump> lumps = LevelGroup(c.level, 10);
        lumps.push_back({"PLAYPAL", std::string(768, 'p')});
        const char *patch = Put(std::string(c.level) + ".WAD", BuildWad("PWAD", lumps));
        std::string out = Output([&] { OpenPatchWad(patch); });
        std::string want = "Loading patch WAD file: " + std::string(patch) + "...\n"
                           "   [Adding new entry " + c.level + "]\n";
        for (const char *l : LevelEntryNames)
            want += "   [Adding new entry " + std::string(l) + "]\n";
        EXPECT_EQ(out, want + "   [Updating entry PLAYPAL]\n");
        std::vector<MasterEntry *> all = Master();
        ASSERT_EQ(all.size(), before.size() + 11);
        int playpal = IndexOf("PLAYPAL");
        for (size_t i = 0; i < before.size(); i++) {
            if ((int)i == playpal)
                continue;
            // Just wad and entry are compared: the old last entry's next pointer has to change
            // when the level is linked behind it.
            EXPECT_EQ(all[i]->wad, before[i].wad) << i;
            EXPECT_EQ(memcmp(&all[i]->entry, &before[i].entry, sizeof(DirEntry)), 0) << i;
        }
        EXPECT_EQ(all[playpal]->wad, WadFileList->next);
        MasterEntry *marker = FindMasterDir(MasterDir, c.level);
        ASSERT_EQ(marker, all[before.size()]);
        for (int i = 0; i < 10; i++) {
            MasterEntry *lump = FindMasterDir(marker, LevelEntryNames[i]);
            ASSERT_EQ(lump, all[before.size() + 1 + i]);
            EXPECT_EQ(lump->wad, WadFileList->next);
        }
        CloseWadFiles();
    }
}

/* Lumps after a new marker that are no level's are looked up by name. */
TEST_F(Wads, NewLevelEndsAtTheFirstEntryThatIsNoLevelLump)
{
    OpenMainWad(FreedoomWad());
    int things = IndexOf("THINGS");
    // ZALX ends the level. THINGS before it is added with the marker; LINEDEFS after it is looked
    // up by name and replaces the first one in the master directory, E1M1's.
    const char *patch = Put("E5.WAD", BuildWad("PWAD", {
        {"E5M1", ""}, {"THINGS", "t"}, {"ZALX", "x"}, {"LINEDEFS", "l"}}));
    std::string out = Output([&] { OpenPatchWad(patch); });
    EXPECT_EQ(out, "Loading patch WAD file: " + std::string(patch) + "...\n"
                   "   [Adding new entry E5M1]\n"
                   "   [Adding new entry THINGS]\n"
                   "   [Adding new entry ZALX]\n"
                   "   [Updating entry LINEDEFS]\n");
    std::vector<MasterEntry *> all = Master();
    EXPECT_EQ(all[things]->wad, WadFileList);
    EXPECT_EQ(all[things + 1]->wad, WadFileList->next);
    EXPECT_EQ(Name(all[all.size() - 2]), "THINGS");
    EXPECT_EQ(Name(all.back()), "ZALX");
}

TEST_F(Wads, GameIsKnownFromTheMainWad)
{
    // MAP01 without E1M1 makes GameDoom2 1. Both together give 0, and so does MAP02 alone: the
    // presence of those two names decides, not MAPnn names in general.
    const struct { std::vector<Lump> lumps; int16_t doom2; } cases[] = {
        {{{"MAP01", ""}, {"ZALA", "a"}}, 1},
        {{{"E1M1", ""}, {"MAP01", ""}}, 0},
        {{{"MAP02", ""}}, 0},
        {{{"ZALA", "a"}}, 0},
    };
    for (const auto &c : cases) {
        OpenMainWad(Put("G.WAD", BuildWad("IWAD", c.lumps)));
        EXPECT_EQ(GameDoom2, c.doom2) << c.lumps[0].name;
        CloseWadFiles();
        // Closing resets the flag as well, so no game carries over to the next main WAD.
        EXPECT_EQ(GameDoom2, 0);
    }
    OpenMainWad(Freedoom2Wad());
    EXPECT_EQ(GameDoom2, 1);
    /* A patch does not change the game. */
    OpenPatchWad(Put("E.WAD", BuildWad("PWAD", LevelGroup("E1M1"))));
    EXPECT_EQ(GameDoom2, 1);
    CloseWadFiles();
    OpenMainWad(FreedoomWad());
    EXPECT_EQ(GameDoom2, 0);
}

TEST_F(Wads, LevelNames)
{
    // Columns: whether IsLevelName accepts the name as a marker, whether ParseLevelName gets
    // numbers from it, and the episode and map expected. A name can be a marker and still not
    // parse, as EXMY and MAP00 show.
    const struct { const char *name; int is; int parsed; int16_t e, m; } cases[] = {
        {"E1M1", 1, 1, 1, 1},   {"E4M9", 1, 1, 4, 9},   {"MAP01", 1, 1, 0, 1},
        {"MAP32", 1, 1, 0, 32}, {"MAP99", 1, 1, 0, 99},
        /* ExMy's digits are not checked for a marker, but only digits
           1 .. 9 name a level: episode 0 stands for MAPnn. */
        {"EXMY", 1, 0, 0, 0},   {"E0M1", 1, 0, 0, 0},   {"E1M0", 1, 0, 0, 0},
        {"MAP00", 1, 0, 0, 0},  {"MAP1", 0, 0, 0, 0},   {"MAP001", 0, 0, 0, 0},
        {"MAPA1", 0, 0, 0, 0},  {"MAP1A", 0, 0, 0, 0},  {"E1M10", 0, 0, 0, 0},
        {"E1M", 1, 0, 0, 0},    {"MAPINFO", 0, 0, 0, 0}, {"map01", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // IsLevelName gets a directory-style name of 8 bytes padded with NULs, while
        // ParseLevelName takes the plain string.
        char name8[8] = {};
        memcpy(name8, c.name, strnlen(c.name, 8));
        EXPECT_EQ(IsLevelName(name8), c.is);
        // No name in the table yields -7, so finding it afterwards shows that a failed parse left
        // both outputs alone.
        int16_t e = -7, m = -7;
        EXPECT_EQ(ParseLevelName(c.name, &e, &m), c.parsed);
        if (c.parsed) {
            EXPECT_EQ(e, c.e);
            EXPECT_EQ(m, c.m);
            // The numbers must turn back into the same text: 0 and 1 into "MAP01" with its leading
            // zero, 4 and 9 into "E4M9".
            char back[9];
            LevelName(back, sizeof back, e, m);
            EXPECT_STREQ(back, c.name);
        } else {
            EXPECT_EQ(e, -7);
            EXPECT_EQ(m, -7);
        }
    }
    /* An 8-character name has no terminator. */
    EXPECT_EQ(IsLevelName("MAP01XYZ"), 0);
}

/*
 * A patch of MAP05 replaces MAP05's group and nothing else: every other
 * master entry, MAP01's above all, keeps its file and its directory entry
 * byte for byte, and reads the same bytes.
 */
TEST_F(Wads, Doom2PatchLevelReplacesOnlyItsGroup)
{
    OpenMainWad(Freedoom2Wad());
    std::vector<MasterEntry> before;
    for (MasterEntry *m : Master())
        before.push_back(*m);
    int map05 = IndexOf("MAP05");
    ASSERT_GE(map05, 0);
    std::string iwad = ReadFileBytes(Freedoom2Wad());
    const char *patch = Put("MAP05.WAD", BuildWad("PWAD", LevelGroup("MAP05")));
    std::string out = Output([&] { OpenPatchWad(patch); });
    EXPECT_EQ(out, "Loading patch WAD file: " + std::string(patch) + "...\n"
                   "   [Updating level MAP05]\n");
    std::vector<MasterEntry *> all = Master();
    ASSERT_EQ(all.size(), before.size());
    for (size_t i = 0; i < all.size(); i++) {
        bool group = (int)i >= map05 && (int)i <= map05 + 10;
        EXPECT_EQ(all[i]->wad, group ? WadFileList->next : before[i].wad) << i;
        if (!group) {
            EXPECT_EQ(memcmp(&all[i]->entry, &before[i].entry, sizeof(DirEntry)), 0) << i;
        }
    }
    /* MAP01's lumps read the IWAD's bytes, MAP05's the patch's. */
    MasterEntry *map01 = FindMasterDir(MasterDir, "MAP01");
    ASSERT_NE(map01, nullptr);
    for (int i = 0; i < 10; i++) {
        // From MAP01's marker on, the first entry of each name is MAP01's own, and it must lie at
        // its fixed place behind the marker.
        MasterEntry *e = FindMasterDir(map01, LevelEntryNames[i]);
        ASSERT_EQ(e, all[IndexOf("MAP01") + 1 + i]);
        std::string got((size_t)e->entry.size, '\0');
        BasicWadSeek(e->wad, e->entry.offset);
        BasicWadRead(e->wad, &got[0], e->entry.size);
        EXPECT_EQ(got, iwad.substr((size_t)e->entry.offset, (size_t)e->entry.size))
            << LevelEntryNames[i];
        MasterEntry *p = all[map05 + 1 + i];
        EXPECT_EQ(Name(p), LevelEntryNames[i]);
        EXPECT_EQ(p->entry.size, (int32_t)(std::string("MAP05/") + LevelEntryNames[i]).size());
    }
}

/* A name ends at its first NUL: "E", NUL, "M" is no level marker. */
TEST_F(Wads, BytesAfterANamesEndAreNoPartOfIt)
{
    const char *iwad = Put("MAIN.WAD", BuildWad("IWAD", {{"E", "e"}, {"ZALA", "a"}}));
    // The explicit length 4 keeps the bytes after the NUL; from the plain literal the string would
    // end after "E". E and M then stand where an ExMy marker has them, yet the entry must be
    // merged as plain E.
    const char *pwad = Put("ODD.WAD", BuildWad("PWAD", {{std::string("E\0M1", 4), "f"},
                                                         {"ZALA", "b"}}));
    std::string out = Output([&] { OpenMainWad(iwad); OpenPatchWad(pwad); });
    EXPECT_EQ(out, "\nLoading main WAD file: " + std::string(iwad) + "...\n"
                   "Loading patch WAD file: " + std::string(pwad) + "...\n"
                   "   [Updating entry E]\n"
                   "   [Updating entry ZALA]\n");
    ASSERT_EQ(Master().size(), 2u);
    EXPECT_EQ(FindMasterDir(MasterDir, "E")->wad, WadFileList->next);
}

TEST_F(Wads, ReadingAPatchTwiceReusesItsRecord)
{
    OpenMainWad(FreedoomWad());
    const char *patch = Put("TWICE.WAD", BuildWad("PWAD", {{"ZALA", "a"}, {"ZALB", "b"}}));
    std::string first = Output([&] { OpenPatchWad(patch); CloseUnusedWadFiles(); });
    // The record is kept to compare its address later: a second reading must neither add a file
    // nor move the patch to a new record.
    WadFile *record = WadFileList->next;
    std::string second = Output([&] { OpenPatchWad(patch); CloseUnusedWadFiles(); });
    std::string loading = "Loading patch WAD file: " + std::string(patch) + "...\n";
    EXPECT_EQ(first, loading + "   [Adding new entry ZALA]\n   [Adding new entry ZALB]\n");
    EXPECT_EQ(second, loading + "   [Updating entry ZALA]\n   [Updating entry ZALB]\n");
    EXPECT_EQ(OpenFiles(), 2);
    EXPECT_EQ(WadFileList->next, record);
    EXPECT_EQ(Master().size(), 3083u);
    EXPECT_EQ(FindMasterDir(MasterDir, "ZALB")->wad, record);
}

TEST_F(Wads, SupersededPatchIsClosed)
{
    OpenMainWad(FreedoomWad());
    const char *a = Put("A.WAD", BuildWad("PWAD", {{"ZALA", "a"}, {"ZALB", "b"}}));
    const char *b = Put("B.WAD", BuildWad("PWAD", {{"ZALA", "A"}}));
    const char *c = Put("C.WAD", BuildWad("PWAD", {{"ZALB", "B"}, {"ZALA", "AA"}}));
    // B takes ZALA from A, but ZALB still comes from A, so the main WAD, A and B all stay open.
    Output([&] { OpenPatchWad(a); OpenPatchWad(b); CloseUnusedWadFiles(); });
    EXPECT_EQ(OpenFiles(), 3);
    Output([&] { OpenPatchWad(c); CloseUnusedWadFiles(); });
    // C supplies both names, which leaves A and B without an entry; the main WAD and C remain.
    ASSERT_EQ(OpenFiles(), 2);
    EXPECT_STREQ(WadFileList->next->file_name, c);
}

/* The main WAD stays the first open file even when nothing uses it. */
TEST_F(Wads, MainWadStaysOpenWhenEveryEntryIsReplaced)
{
    const char *iwad = Put("MAIN.WAD", BuildWad("IWAD", {{"ZALA", "a"}}));
    const char *pwad = Put("ALL.WAD", BuildWad("PWAD", {{"ZALA", "b"}}));
    Output([&] { OpenMainWad(iwad); OpenPatchWad(pwad); CloseUnusedWadFiles(); });
    ASSERT_EQ(OpenFiles(), 2);
    EXPECT_STREQ(WadFileList->file_name, iwad);
}

TEST_F(Wads, ClosingTwiceIsHarmless)
{
    OpenMainWad(FreedoomWad());
    CloseWadFiles();
    EXPECT_EQ(WadFileList, nullptr);
    EXPECT_EQ(MasterDir, nullptr);
    CloseWadFiles();
    EXPECT_EQ(WadFileList, nullptr);
}

/* Far memory lets any directory that fits the file open. */
TEST_F(Wads, DirectoryOfMoreThan3840EntriesOpens)
{
    // 5000 entries of 16 bytes make an 80000-byte directory, more than 64 KB; 3840 entries would
    // take 61440. Each lump holds its own number as text.
    std::vector<Lump> lumps;
    for (int i = 0; i < 5000; i++)
        lumps.push_back({"L" + std::to_string(i), std::to_string(i)});
    const char *big = Put("BIG.WAD", BuildWad("IWAD", lumps));
    Output([&] { OpenMainWad(big); });
    std::vector<MasterEntry *> all = Master();
    ASSERT_EQ(all.size(), 5000u);
    EXPECT_EQ(Name(all[4999]), "L4999");
    char buf[4];
    BasicWadSeek(all[4999]->wad, all[4999]->entry.offset);
    BasicWadRead(all[4999]->wad, buf, 4);
    EXPECT_EQ(std::string(buf, 4), "4999");
}

TEST_F(Wads, BrokenFilesAreRefusedWithAMessage)
{
    // Layout of good: header at 0 to 11, "abcd" at 12, the one directory entry at 16, 32 bytes in
    // all. The entry count is at offset 4, the directory's offset at 8.
    std::string good = BuildWad("PWAD", {{"ZALA", "abcd"}});
    std::string negative = good;
    negative.replace(4, 4, Le32(-1));
    std::string huge = good;
    // 0x7FFFFFFF entries of 16 bytes overflow 32 bits: a size check in 32-bit arithmetic would
    // wrap to -16 and could let the file through.
    huge.replace(4, 4, Le32(0x7FFFFFFF));
    std::string outside = good;
    // The directory would start at 24 and end at 40, eight bytes past the end of the file.
    outside.replace(8, 4, Le32((int32_t)good.size() - 8));
    std::string before = good;
    before.replace(8, 4, Le32(-16));
    struct Case {
        const char *file;
        std::string bytes;
        bool main;
        std::string message;
    } cases[] = {
        {"PW.WAD", good, true, "is not the main WAD file"},
        {"IW.WAD", BuildWad("IWAD", {{"ZALA", "x"}}), false, "is not a patch WAD file"},
        {"JUNK.WAD", "JUNK" + good.substr(4), false, "is not a valid WAD file"},
        {"SHORT.WAD", "PWAD\1\0", false, "is not a valid WAD file"},
        {"EMPTY.WAD", "", true, "is not a valid WAD file"},
        {"NEG.WAD", negative, false, "is not a valid WAD file"},
        {"HUGE.WAD", huge, true, "is not a valid WAD file"},
        {"OUT.WAD", outside, false, "is not a valid WAD file"},
        {"BEFORE.WAD", before, false, "is not a valid WAD file"},
    };
    for (const Case &c : cases) {
        const char *name = Put(c.file, c.bytes);
        // A regular expression, so the asterisks are escaped; the text up to the final newline has
        // to appear in the child's standard error.
        std::string msg = "\nProgram Error: \\*\\*\\* \"" + std::string(name) + "\" " +
                          c.message + " \\*\\*\\*\n";
        // The patch cases open Freedoom inside the child, so the parent keeps no WAD open through
        // the loop.
        if (c.main)
            EXPECT_EXIT({ MessagesToStderr(); OpenMainWad(name); },
                        ::testing::ExitedWithCode(5), msg) << c.file;
        else
            EXPECT_EXIT({
                            MessagesToStderr();
                            OpenMainWad(FreedoomWad());
                            OpenPatchWad(name);
                        },
                        ::testing::ExitedWithCode(5), msg) << c.file;
    }
    std::string missing = dir + "/NOSUCH.WAD";
    EXPECT_EXIT({ MessagesToStderr(); OpenMainWad(missing.c_str()); },
                ::testing::ExitedWithCode(5),
                "\\*\\*\\* error opening \"" + missing + "\" \\*\\*\\*");
    // A missing patch is only a warning and the call returns, so this one runs in the test's own
    // process. A missing main WAD, above, is fatal.
    std::string warning = Output([&] { OpenPatchWad(missing.c_str()); });
    EXPECT_EQ(warning, "Warning: patch WAD file \"" + missing + "\" doesn't exist.  Ignored.\n");
}

/* Entries may point anywhere; reading what is not there is a checked error. */
TEST_F(Wads, ReadingDataOutsideTheFileIsACheckedError)
{
    std::string bytes = BuildWad("IWAD", {{"ZALA", "abcd"}});
    // Cuts out the 4 data bytes, so the directory moves from 16 to 12 and the file shrinks from 32
    // to 28 bytes.
    std::string dir_only = bytes.substr(0, 12) + bytes.substr(16);
    /* Point the entry past the end, keeping the directory valid. */
    dir_only.replace(12, 4, Le32(1000));
    dir_only.replace(8, 4, Le32(12));
    const char *name = Put("FAR.WAD", dir_only);
    Output([&] { OpenMainWad(name); });
    WadFile *w = WadFileList;
    // Opening accepts the entry as it stands; it is getting at its data that fails.
    EXPECT_EQ(w->entries[0].offset, 1000);
    std::string msg = "\\*\\*\\* error reading from \"" + std::string(name) + "\" \\*\\*\\*";
    EXPECT_EXIT({
                    MessagesToStderr();
                    char buf[4];
                    BasicWadSeek(w, w->entries[0].offset);
                    BasicWadRead(w, buf, 4);
                },
                ::testing::ExitedWithCode(5), msg);
    EXPECT_EXIT({ MessagesToStderr(); BasicWadSeek(w, -1); },
                ::testing::ExitedWithCode(5), msg);
    EXPECT_EXIT({ MessagesToStderr(); char b; BasicWadRead(w, &b, -1); },
                ::testing::ExitedWithCode(5), msg);
}

TEST_F(Wads, CopyAndWriteMoveEveryByteOrFail)
{
    std::string data;
    for (int i = 0; i < 100003; i++)
        data += (char)(i * 7);
    Put("SRC", data);
    std::string src = dir + "/SRC", dst = dir + "/DST";
    FILE *in = fopen(src.c_str(), "rb");
    FILE *out = fopen(dst.c_str(), "wb");
    fseek(in, 3, SEEK_SET);
    // Copying starts at the stream's current position, 3, and the write follows directly behind it
    // in the output.
    CopyBytes(out, in, 70000);
    WriteBytes(out, data.data(), 40000);
    fclose(out);
    EXPECT_EQ(ReadFileBytes(dst), data.substr(3, 70000) + data.substr(0, 40000));

    // Three bytes are left from here, and the copy asks for four.
    fseek(in, 100000, SEEK_SET);
    EXPECT_EXIT({ MessagesToStderr(); CopyBytes(stdout, in, 4); },
                ::testing::ExitedWithCode(5),
                "\\*\\*\\* error reading from file \\*\\*\\*");
    fclose(in);
    // Linux's /dev/full fails every write for lack of space. 40000 bytes exceed the usual stdio
    // buffer, so the error comes up during the call. Where the device cannot be opened the check
    // is skipped.
    FILE *full = fopen("/dev/full", "wb");
    if (full != nullptr) {
        EXPECT_EXIT({ MessagesToStderr(); WriteBytes(full, data.data(), 40000); },
                    ::testing::ExitedWithCode(5),
                    "\\*\\*\\* error writing to file \\*\\*\\*");
        fclose(full);
    }
}

TEST_F(Wads, BackupNamesReplaceTheLastComponentsExtension)
{
    // A dot counts only in the last component, after the last slash or backslash: SUB.D/LEVELS has
    // no extension and gains .BAK. With several dots the last one starts the extension.
    struct Case {
        const char *file, *backup;
    } cases[] = {
        {"MYLEVEL.WAD", "MYLEVEL.BAK"},
        {"LEVELS", "LEVELS.BAK"},
        {"SUB.D/LEVELS", "SUB.D/LEVELS.BAK"},
        {"SUB.D\\LEVELS", "SUB.D\\LEVELS.BAK"},
        {"A.B.WAD", "A.B.BAK"},
        {"./MINE.WAD", "./MINE.BAK"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(BackupFileName(c.file), c.backup) << c.file;
    /* Kept for the run, as WAD records need. */
    EXPECT_EQ(BackupFileName("X.WAD"), BackupFileName("X.WAD"));
}

/* The open patch WAD that the target names moves to its backup (an older
   one replaced) and goes on being read there; a target no open WAD is
   leaves every file alone. */
TEST_F(Wads, AnOpenWadMovesToItsBackupAndIsReadThere)
{
    OpenMainWad(FreedoomWad());
    std::string bytes = BuildWad("PWAD", {{"ZALA", "alpha"}});
    const char *patch = Put("MINE.WAD", bytes);
    Put("MINE.BAK", "an older backup");
    const char *other = Put("OTHER.WAD", "not open");
    Output([&] { OpenPatchWad(patch); });
    WadFile *record = WadFileList->next;
    char why[200] = "untouched";

    // No open WAD is this file, so there is nothing to move and the result is 1, as for a name
    // that does not exist.
    EXPECT_EQ(MoveOpenWadToBackup(other, why, sizeof why), 1);
    EXPECT_EQ(ReadFileBytes(other), "not open");
    EXPECT_EQ(MoveOpenWadToBackup((dir + "/NOSUCH.WAD").c_str(), why, sizeof why), 1);
    EXPECT_STREQ(record->file_name, patch);

    /* Another spelling of the same file is the same file. */
    std::string spelt = dir + "/./MINE.WAD";
    // The "./" in the path makes the names differ as text, so a plain comparison of strings would
    // miss the open record.
    ASSERT_EQ(MoveOpenWadToBackup(spelt.c_str(), why, sizeof why), 1);
    EXPECT_STREQ(why, "untouched");
    EXPECT_FALSE(FileExists(patch));
    EXPECT_EQ(ReadFileBytes(dir + "/MINE.BAK"), bytes);
    // The record takes the backup's name, so it goes on naming the place where its data now is.
    EXPECT_EQ(std::string(record->file_name), dir + "/MINE.BAK");
    MasterEntry *a = FindMasterDir(MasterDir, "ZALA");
    ASSERT_NE(a, nullptr);
    char got[6] = {};
    BasicWadSeek(a->wad, a->entry.offset);
    BasicWadRead(a->wad, got, 5);
    EXPECT_STREQ(got, "alpha");
}

/* An older backup waits beside the moved file, and what cannot be put
   back is named where it now is: a move whose own rename fails puts the
   older backup back; an undo whose renames fail leaves each file where
   its message says, and the record reading the one under the name given. */
TEST_F(Wads, WhatCannotBePutBackIsNamedWhereItNowIs)
{
    struct Case {
        const char *what;
        const char *fail;       /* the next rename onto this name fails */
        bool moves;             /* the move goes through; the undo fails */
        const char *why;        /* %t the file, %b its backup, %a the copy */
        const char *file, *backup, *copy;  /* what each holds; "": none */
        const char *reads;      /* the name the record has, as in why */
    } cases[] = {
        {"the move's own rename", "MINE.BAK", false,
         "could not rename \"%t\" to \"%b\"", "open", "older", "", "%t"},
        {"the file's way back", "MINE.WAD", true,
         "\"%t\" is now \"%b\"; the older backup is now \"%a\"", "", "open",
         "older", "%b"},
        {"the older backup's way back", "MINE.BAK", true,
         "the older backup is now \"%a\"", "open", "", "older", "%t"},
    };
    std::string bytes = BuildWad("PWAD", {{"ZALA", "alpha"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OpenMainWad(FreedoomWad());
        const char *patch = Put("MINE.WAD", bytes);
        std::string bak = dir + "/MINE.BAK";
        WriteFileBytes(bak, "older");
        Output([&] { OpenPatchWad(patch); });
        WadFile *record = WadFileList->next;
        std::string fail = dir + "/" + c.fail;
        char why[1024] = "";
        // Only the first row arms the failure before the move; just one rename fails, so the older
        // backup can still return to MINE.BAK. The other rows arm it before the undo: with
        // MINE.BAK armed this early, the third row's move would itself fail.
        if (!c.moves)
            SysFileFailRenameTo(fail.c_str(), 0);
        ASSERT_EQ(MoveOpenWadToBackup(patch, why, sizeof why), c.moves ? 1 : 0);
        // The older backup is set aside under a name starting with .zal- that the test does not
        // know in advance, so it is looked up in the folder.
        std::vector<std::string> copies = NamesStarting(dir, ".zal-");
        std::string copy;
        if (c.moves) {
            /* Meanwhile the older backup waits beside it. */
            ASSERT_EQ(copies.size(), 1u);
            copy = dir + "/" + copies[0];
            EXPECT_EQ(ReadFileBytes(copy), "older");
            EXPECT_EQ(ReadFileBytes(bak), bytes);
            SysFileFailRenameTo(fail.c_str(), 0);
            // In the second row nothing is renamed back, so the older backup remains in the copy;
            // in the third the file returns and only the older backup stays behind.
            EXPECT_EQ(UndoMoveToBackup(why, sizeof why), 0);
        } else {
            EXPECT_TRUE(copies.empty());
        }
        // Disarms the failure, so that it cannot hit a rename of the next case.
        SysFileFailRenameTo(nullptr, 0);

        // Replaces every mark in the text; the loop ends when none is left, which requires that no
        // path contains one of the marks.
        auto fill = [&](std::string s) {
            for (auto [key, name] : {std::pair<const char *, std::string>{"%t", patch},
                                     {"%b", bak}, {"%a", copy}})
                for (size_t at; (at = s.find(key)) != std::string::npos;)
                    s.replace(at, 2, name);
            return s;
        };
        EXPECT_EQ(why, fill(c.why));
        EXPECT_EQ(std::string(record->file_name), fill(c.reads));
        for (auto [name, holds] : {std::pair<std::string, std::string>{patch, c.file},
                                   {bak, c.backup}, {copy, c.copy}}) {
            if (name.empty())
                continue;
            // "open" stands for the patch's bytes and "older" for itself; "" demands that the file
            // is gone, which FileExists checks because reading a missing file also gives "".
            std::string want = holds == "open" ? bytes : holds;
            EXPECT_EQ(FileExists(name), !want.empty()) << name;
            EXPECT_EQ(ReadFileBytes(name), want) << name;
        }
        MasterEntry *a = FindMasterDir(MasterDir, "ZALA");
        ASSERT_NE(a, nullptr);
        char got[6] = {};
        BasicWadSeek(a->wad, a->entry.offset);
        BasicWadRead(a->wad, got, 5);
        EXPECT_STREQ(got, "alpha");
        CloseWadFiles();
        // The next row uses the same names, so leftovers would change its start; a copy left in
        // the folder would also break the count of one.
        for (const std::string &name : {std::string(patch), bak, copy})
            if (!name.empty())
                unlink(name.c_str());
    }
}

/* A backup that cannot be made says why and moves nothing: a folder in the
   backup's place cannot be deleted, and a backup name too long for the
   file system cannot be renamed to. */
TEST_F(Wads, ABackupThatCannotBeMadeSaysWhyAndMovesNothing)
{
    OpenMainWad(FreedoomWad());
    std::string bytes = BuildWad("PWAD", {{"ZALA", "alpha"}});
    // The first backup name is taken by a folder. The second file name has 252 + 2 = 254
    // characters, within the usual limit of 255, while its backup would have 252 + 4 = 256.
    struct Case {
        std::string file, backup, why;
    } cases[] = {
        {"LOCKED.WAD", "LOCKED.BAK", "could not delete file \"%s\""},
        {std::string(252, 'L') + ".W", std::string(252, 'L') + ".BAK",
         "could not rename \"%t\" to \"%s\""},
    };
    mkdir((dir + "/LOCKED.BAK").c_str(), 0755);
    WriteFileBytes(dir + "/LOCKED.BAK/KEEP", "x");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.substr(0, 12));
        const char *patch = Put(c.file, bytes);
        Output([&] { OpenPatchWad(patch); CloseUnusedWadFiles(); });
        WadFile *record = WadFileList->next;
        ASSERT_STREQ(record->file_name, patch);
        char why[1024] = "";
        EXPECT_EQ(MoveOpenWadToBackup(patch, why, sizeof why), 0);
        std::string want = c.why;
        std::string backup = dir + "/" + c.backup;
        // %s is the backup's path and %t the file's own; %t occurs in just the second message.
        want.replace(want.find("%s"), 2, backup);
        if (want.find("%t") != std::string::npos)
            want.replace(want.find("%t"), 2, patch);
        EXPECT_EQ(why, want);
        EXPECT_EQ(ReadFileBytes(patch), bytes);
        EXPECT_STREQ(record->file_name, patch);
        // Closing both files and reopening the main WAD drops the patch's record, so in each round
        // WadFileList->next is the patch under test.
        CloseWadFiles();
        OpenMainWad(FreedoomWad());
    }
    EXPECT_TRUE(FileExists(dir + "/LOCKED.BAK/KEEP"));
}
