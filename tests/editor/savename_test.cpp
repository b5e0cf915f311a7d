/*
 * savename_test.cpp -- the choice of the file a save writes: the default
 * names, the main WAD refused, an open WAD moved to its backup by the save
 * that replaces it (and never by the choice alone), cancelling; and F3, saving under another level,
 * refused when that level's marker lacks its ten entries.
 */
#include "editor/loop_helpers.h"
#include "level/leveltest.h"
#include "save/save.h"
#include "memory/memory.h"

#include <unistd.h>

#include <cstring>

namespace {

/* The bytes of Freedoom's level ExMy: its marker and ten entries. */
std::vector<Lump> FreedoomLevel(const char *name)
{
    std::string wad = ReadFileBytes(FreedoomWad());
    std::vector<WadDirEntry> dir = ReadWadDirectory(wad);
    std::vector<Lump> lumps;
    for (size_t i = 0; i < dir.size(); i++)
        if (dir[i].name == name) {
            for (size_t k = i; k < i + 11 && k < dir.size(); k++)
                lumps.push_back({dir[k].name, WadEntryData(wad, dir[k])});
            break;
        }
    return lumps;
}

/* The fixture with the current folder a scratch one, given back after. */
class SaveName : public EditorSession {
protected:
    void SetUp() override
    {
        EditorSession::SetUp();
        char buf[4096];
        old = getcwd(buf, sizeof buf) ? buf : "/";
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override
    {
        EditorSession::TearDown();
        if (chdir(old.c_str()) != 0)
            ADD_FAILURE() << "cannot go back to " << old;
    }

    /* GetWadFileName with the answers of a script; "" when it gave none. */
    std::string Ask(const std::string &script, int16_t e = 1, int16_t m = 1)
    {
        SysEventsFromText(script.c_str());
        char *name = GetWadFileName(e, m);
        std::string got = name ? name : "";
        FreeMemory(name);
        return got;
    }

    /* Asks, then saves the level (changed) to the answer. */
    std::string AskAndSave(const std::string &script, int16_t e = 1,
                           int16_t m = 1)
    {
        std::string got = Ask(script, e, m);
        if (!got.empty()) {
            MadeChanges = 1;
            SaveLevelData(KeptName(got));
        }
        return got;
    }

    std::string old;
};

}  // namespace

TEST_F(SaveName, ALevelOfTheMainWadProposesExMyDotWad)
{
    ReadLevelData(1, 3);
    EXPECT_EQ(Ask("shot " + Shot("name.png") + "\nkey Enter\n", 1, 3), "E1M3.WAD");
    Shot16 img;
    ASSERT_TRUE(ReadShot(Shot("name.png"), &img));
    /* The dialog for 79 characters shows a 20-character field, centred. */
    int w = 25, x = (639 - (26 + 8 * w)) / 2, y = (479 - 50) / 2;
    EXPECT_TRUE(TextAt(img, x + 10, y + 8, "Name of the new WAD file:", WHITE));
    EXPECT_TRUE(TextAt(img, x + 13, y + 31, "E1M3.WAD", WHITE));
    EXPECT_EQ(Ask("key Esc\n"), "");
}

/* The main WAD's exact name is asked for again. */
TEST_F(SaveName, TheMainWadIsNeverTheAnswer)
{
    ReadLevelData(1, 1);
    MainWad = "DOOM.WAD";
    EXPECT_EQ(Ask("type DOOM.WAD\nkey Enter\nshot " + Shot("again.png")
                  + "\ntype OTHER.WAD\nkey Enter\n"),
              "OTHER.WAD");
    Shot16 img;
    ASSERT_TRUE(ReadShot(Shot("again.png"), &img));
    int w = 25, x = (639 - (26 + 8 * w)) / 2, y = (479 - 50) / 2;
    EXPECT_TRUE(TextAt(img, x + 13, y + 31, "DOOM.WAD", WHITE));
    /* The comparison is exact: the same name in other letters is taken. */
    MainWad = "doom.wad";
    EXPECT_EQ(Ask("type DOOM.WAD\nkey Enter\n"), "DOOM.WAD");
}

/* A level read from a patch WAD proposes that file, and the choice alone
   moves nothing; the save over it moves it to its backup (replacing an
   older one) once the new file is complete. */
TEST_F(SaveName, AnOpenPatchWadMovesToItsBackupWhenTheSaveIsDone)
{
    struct Case {
        const char *file, *backup, *folder;
    } cases[] = {
        {"MYLEVEL.WAD", "MYLEVEL.BAK", "."},
        {"LEVELS", "LEVELS.BAK", "."},
        /* Only a dot of the last component starts an extension. */
        {"SUB.D/LEVELS", "SUB.D/LEVELS.BAK", "SUB.D"},
    };
    mkdir("SUB.D", 0755);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::string bytes = BuildWad("PWAD", FreedoomLevel("E1M1"));
        WriteFileBytes(c.file, bytes);
        WriteFileBytes(c.backup, "an older backup");
        OpenPatchWad(c.file);
        ReadLevelData(1, 1);
        ASSERT_STREQ(Level->wad->file_name, c.file);
        int16_t things = NumThings;

        EXPECT_EQ(Ask("key Enter\n"), c.file);
        EXPECT_EQ(ReadFileBytes(c.file), bytes);
        EXPECT_EQ(ReadFileBytes(c.backup), "an older backup");

        MadeChanges = 1;
        SaveLevelData(KeptName(c.file));
        EXPECT_EQ(MadeChanges, 0);
        EXPECT_EQ(ReadFileBytes(c.backup), bytes);
        /* The older backup, set aside until the new file was in place, is
           gone with the save's own temporary file. */
        EXPECT_EQ(NamesStarting(c.folder, ".zal-"), std::vector<std::string>());
        /* Nothing changed: the new file holds the same level. */
        EXPECT_EQ(ReadFileBytes(c.file), bytes);
        ForgetLevelData();
        ReadLevelData(1, 1);
        EXPECT_EQ(NumThings, things);
        ForgetLevelData();
        CloseWadFiles();
        OpenMainWad(FreedoomWad());
    }
}

/* The same file under another spelling is still the open one. */
TEST_F(SaveName, AnOpenWadNamedOtherwiseIsFoundToo)
{
    std::string bytes = BuildWad("PWAD", FreedoomLevel("E1M2"));
    WriteFileBytes("MINE.WAD", bytes);
    OpenPatchWad("MINE.WAD");
    ReadLevelData(1, 2);
    EXPECT_EQ(AskAndSave("type ./MINE.WAD\nkey Enter\n", 1, 2), "./MINE.WAD");
    EXPECT_EQ(ReadFileBytes("MINE.BAK"), bytes);
    EXPECT_TRUE(FileExists("MINE.WAD"));
}

/* A file that cannot be moved calls the save off with a notice: the
   edits stay in the editor and the file where it was.  (A folder in the
   backup's place, with something in it, can be neither replaced nor
   deleted.) */
TEST_F(SaveName, ABackupThatCannotBeMadeCancelsTheSave)
{
    std::string bytes = BuildWad("PWAD", FreedoomLevel("E1M1"));
    WriteFileBytes("LOCKED.WAD", bytes);
    mkdir("LOCKED.BAK", 0755);
    WriteFileBytes("LOCKED.BAK/KEEP", "x");
    OpenPatchWad("LOCKED.WAD");
    ReadLevelData(1, 1);
    std::string got = AskAndSave("key Enter\nshot " + Shot("nomove.png")
                                 + "\nkey Esc\n");
    EXPECT_EQ(got, "LOCKED.WAD");
    EXPECT_EQ(MadeChanges, 1);
    EXPECT_EQ(ReadFileBytes("LOCKED.WAD"), bytes);
    EXPECT_TRUE(FileExists("LOCKED.BAK/KEEP"));
    EXPECT_STREQ(Level->wad->file_name, "LOCKED.WAD");
    Shot16 img;
    ASSERT_TRUE(ReadShot(Shot("nomove.png"), &img));
    std::string line = "could not delete file \"LOCKED.BAK\"";
    EXPECT_TRUE(ShowsTextAnywhere(img, "The level was not saved:", WHITE));
    EXPECT_TRUE(ShowsTextAnywhere(img, line, WHITE));
}

/* A new file that cannot take the open WAD's name calls the save off and
   gives back both files byte for byte: the open WAD under its own name,
   the older backup under the backup's; nothing is left beside them, and
   the next save goes through. */
TEST_F(SaveName, ARenameThatFailsGivesBackTheFileAndTheOlderBackup)
{
    std::string bytes = BuildWad("PWAD", FreedoomLevel("E1M1"));
    WriteFileBytes("MINE.WAD", bytes);
    WriteFileBytes("MINE.BAK", "an older backup");
    OpenPatchWad("MINE.WAD");
    ReadLevelData(1, 1);
    SysFileFailRenameTo("MINE.WAD", 0);
    std::string got = AskAndSave("key Enter\nshot " + Shot("norename.png")
                                 + "\nkey Esc\n");
    SysFileFailRenameTo(nullptr, 0);
    EXPECT_EQ(got, "MINE.WAD");
    EXPECT_EQ(MadeChanges, 1);
    EXPECT_EQ(ReadFileBytes("MINE.WAD"), bytes);
    EXPECT_EQ(ReadFileBytes("MINE.BAK"), "an older backup");
    EXPECT_EQ(NamesStarting(".", ".zal-"), std::vector<std::string>());
    EXPECT_STREQ(Level->wad->file_name, "MINE.WAD");
    Shot16 img;
    ASSERT_TRUE(ReadShot(Shot("norename.png"), &img));
    EXPECT_TRUE(ShowsTextAnywhere(img, "The level was not saved:", WHITE));
    EXPECT_TRUE(ShowsTextAnywhere(img, "Unable to open file \"MINE.WAD\"", WHITE));

    SaveLevelData(KeptName("MINE.WAD"));
    EXPECT_EQ(MadeChanges, 0);
    EXPECT_EQ(ReadFileBytes("MINE.BAK"), bytes);
    EXPECT_EQ(NamesStarting(".", ".zal-"), std::vector<std::string>());
}

/* When the older backup cannot go back either, the notice names the file
   it waits in, and that file outlives the run: the clean-up of files made
   beside a target at the end never takes it. */
TEST_F(SaveName, AnOlderBackupThatCannotGoBackIsNamedAndKept)
{
    std::string bytes = BuildWad("PWAD", FreedoomLevel("E1M1"));
    WriteFileBytes("MINE.WAD", bytes);
    WriteFileBytes("MINE.BAK", "an older backup");
    OpenPatchWad("MINE.WAD");
    ReadLevelData(1, 1);
    SysFileFailRenameTo("MINE.WAD", 0);
    /* The move's rename onto the backup's name passes; the way back fails. */
    SysFileFailRenameTo("MINE.BAK", 1);
    AskAndSave("key Enter\nshot " + Shot("nokeep.png") + "\nkey Esc\n");
    SysFileFailRenameTo(nullptr, 0);
    EXPECT_EQ(MadeChanges, 1);
    EXPECT_EQ(ReadFileBytes("MINE.WAD"), bytes);
    EXPECT_FALSE(FileExists("MINE.BAK"));
    std::vector<std::string> copies = NamesStarting(".", ".zal-");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadFileBytes(copies[0]), "an older backup");
    Shot16 img;
    ASSERT_TRUE(ReadShot(Shot("nokeep.png"), &img));
    EXPECT_TRUE(ShowsTextAnywhere(img, "Unable to open file \"MINE.WAD\" (the "
                                       "older backup is now \"" + copies[0] + "\")",
                                  WHITE));

    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(exit(0), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadFileBytes(copies[0]), "an older backup");
}

/* F3 onto a marker that is not followed by its ten entries refuses with
   a notice naming the level and changes nothing; onto a whole level it
   renames the level edited (the info bar says so). */
TEST_F(SaveName, SavingUnderAnotherLevel)
{
    std::vector<Lump> lumps = FreedoomLevel("E1M1");
    lumps.push_back({"E6M6", ""});
    lumps.push_back({"THINGS", lumps[1].data});
    WriteFileBytes("TWO.WAD", BuildWad("PWAD", lumps));
    OpenPatchWad("TWO.WAD");
    ReadLevelData(1, 1);
    MasterEntry *e1m1 = Level;
    MasterEntry *e6m6 = FindMasterDir(MasterDir, "E6M6");
    ASSERT_NE(e6m6, nullptr);
    WadFile *e6m6wad = e6m6->wad;
    Run("key F3\nkey Enter\n"
        "key Backspace\nkey Backspace\nkey Backspace\ntype 6M6\nkey Enter\n"
        "shot " + Shot("refused.png") + "\nkey Esc\nkey Esc\n");
    EXPECT_EQ(Level, e1m1);
    EXPECT_EQ(e6m6->wad, e6m6wad);
    /* The file the save would have written over was left where it was. */
    EXPECT_TRUE(FileExists("TWO.WAD"));
    EXPECT_FALSE(FileExists("TWO.BAK"));
    Shot16 img;
    ASSERT_TRUE(ReadShot(Shot("refused.png"), &img));
    std::string line = "Level E6M6 is not followed by its ten entries";
    int len = (int)line.size(), x = (639 - (22 + 8 * len)) / 2, y = (479 - 53) / 2;
    EXPECT_TRUE(TextAt(img, x + 10, y + 8, line, WHITE));

    /* E1M3 of the main WAD has its entries: the level is saved as E1M3
       into TWO.WAD (the old one set aside as TWO.BAK), and the run goes
       on as E1M3. */
    Run("key F3\nkey Enter\nkey Backspace\nkey 3\nkey Enter\nidle 2\n"
        "shot " + Shot("saved.png") + "\nkey t\nshot " + Shot("renamed.png")
        + "\nkey Esc\n");
    EXPECT_EQ(Level, FindMasterDir(MasterDir, "E1M3"));
    ASSERT_TRUE(ReadShot(Shot("saved.png"), &img));
    EXPECT_TRUE(TextAt(img, 5, 479 - 8, "E1M3 saved to ", BLUE));
    ASSERT_TRUE(ReadShot(Shot("renamed.png"), &img));
    EXPECT_TRUE(TextAt(img, 5, 479 - 8, "Editing Things on E1M3", BLACK));
    EXPECT_TRUE(FileExists("TWO.BAK"));
    std::vector<WadDirEntry> saved = ReadWadDirectory(ReadFileBytes("TWO.WAD"));
    ASSERT_EQ(saved.size(), 11u);
    EXPECT_EQ(saved[0].name, "E1M3");
    EXPECT_EQ(saved[1].name, "THINGS");
}

/* Q with changes saves to the file chosen and leaves; F2 saves and goes
   on. */
TEST_F(SaveName, QuitAndF2Save)
{
    ReadLevelData(1, 1);
    int16_t things = NumThings;
    Run("key Ins\nkey F2\nkey Enter\nidle 2\nkey Ins\nkey q\ntype SECOND.WAD\nkey Enter\n");
    for (const char *file : {"E1M1.WAD", "SECOND.WAD"}) {
        SCOPED_TRACE(file);
        std::string bytes = ReadFileBytes(file);
        std::vector<WadDirEntry> d = ReadWadDirectory(bytes);
        ASSERT_EQ(d.size(), 11u);
        EXPECT_EQ(d[0].name, "E1M1");
        EXPECT_EQ(d[1].name, "THINGS");
        EXPECT_EQ(d[1].size, 10 * (things + (file[0] == 'E' ? 1 : 2)));
    }
    EXPECT_EQ(MadeChanges, 0);
}
