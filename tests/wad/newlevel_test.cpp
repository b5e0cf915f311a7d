/*
 * newlevel_test.cpp -- a patch WAD holding a level the master directory
 * lacks adds the level whole: its entries go after its marker and leave
 * the other levels' entries of the same names alone.
 */
#include "zal.h"
#include "support/testutil.h"
#include "wad/wads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

TEST(NewLevel, APatchLevelTheMainWadLacksIsAddedWhole)
{
    std::string wad = ReadFileBytes(FreedoomWad());
    std::vector<WadDirEntry> dir = ReadWadDirectory(wad);
    std::vector<Lump> lumps;
    for (size_t i = 0; i < dir.size(); i++)
        if (dir[i].name == "E1M1") {
            lumps.push_back({"E6M6", ""});
            for (size_t k = i + 1; k < i + 11; k++)
                lumps.push_back({dir[k].name, WadEntryData(wad, dir[k])});
        }
    ASSERT_EQ(lumps.size(), 11u);
    /* After the level, an entry that replaces the main WAD's. */
    lumps.push_back({"PLAYPAL", std::string(10752, '\x01')});
    std::string tmp = MakeTempDir("newlevel");
    std::string file = tmp + "/E6M6.WAD";
    WriteFileBytes(file, BuildWad("PWAD", lumps));

    OpenMainWad(FreedoomWad());
    WadFile *mainwad = WadFileList;
    OpenPatchWad(file.c_str());
    MasterEntry *e1m1 = FindMasterDir(MasterDir, "E1M1");
    ASSERT_NE(e1m1, nullptr);
    MasterEntry *old = e1m1;
    for (int i = 1; i <= 10; i++) {
        old = old->next;
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(old->wad, mainwad) << "E1M1's " << std::string(old->entry.name, 8);
    }
    MasterEntry *e6m6 = FindMasterDir(MasterDir, "E6M6");
    ASSERT_NE(e6m6, nullptr);
    MasterEntry *m = e6m6;
    for (int i = 1; i <= 10; i++) {
        m = m->next;
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(strncmp(m->entry.name, lumps[i].name.c_str(), 8), 0);
        EXPECT_NE(m->wad, mainwad);
    }
    EXPECT_EQ(m->next, nullptr);
    MasterEntry *pal = FindMasterDir(MasterDir, "PLAYPAL");
    ASSERT_NE(pal, nullptr);
    EXPECT_NE(pal->wad, mainwad);
    CloseWadFiles();
}
