/*
 * files_test.cpp -- the file and clock pieces of the platform layer that
 * the shell stands on: names matched ignoring case, created as given,
 * either slash, same-file detection, temporary files, the log's clock.
 */
#include "platform/platform.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tests the platform file calls against a real folder tree, Maps/Old/MyMap.wad, which SetUp makes
// for each test. Names are handed over in other letter cases or with other slashes, and the result
// is checked through the exact name on disk, so the tests need a file system that tells letter
// case apart. Slurp reads back and closes what the calls open. The clock test stands apart and
// uses no files.
class Files : public ::testing::Test {
protected:
    std::string dir = MakeTempDir("files");
    void SetUp() override
    {
        mkdir((dir + "/Maps").c_str(), 0755);
        mkdir((dir + "/Maps/Old").c_str(), 0755);
        WriteFileBytes(dir + "/Maps/Old/MyMap.wad", "content");
    }
    // Takes over f and closes it, so a caller must not use or close it afterwards.
    std::string Slurp(FILE *f)
    {
        std::string s;
        // An int, so that a byte of 0xFF is not mistaken for EOF.
        int c;
        while ((c = fgetc(f)) != EOF)
            s += (char)c;
        fclose(f);
        return s;
    }
};

}  // namespace

TEST_F(Files, OpenMatchesEveryComponentIgnoringCase)
{
    // Besides letter case, the names mix both slashes, double a slash and put in a "." component.
    for (const char *name : {"/Maps/Old/MyMap.wad", "/MAPS/OLD/MYMAP.WAD", "/maps/old/mymap.wad",
                             "\\MAPS\\Old/mymap.WAD", "/Maps//OLD/./MYMAP.WAD"}) {
        FILE *f = SysFileOpen((dir + name).c_str(), "rb");
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(Slurp(f), "content") << name;
    }
    EXPECT_EQ(SysFileOpen((dir + "/MAPS/OLD/NOSUCH.WAD").c_str(), "rb"), nullptr);
    EXPECT_EQ(SysFileOpen((dir + "/MAPS/NEW/MYMAP.WAD").c_str(), "rb"), nullptr);

    char found[512];
    // On success the buffer gets the spelling found on disk. A buffer of 10 bytes cannot hold the
    // path, and the answer is then 0, as for no match.
    ASSERT_EQ(SysFileFind((dir + "/MAPS/OLD/MYMAP.WAD").c_str(), found, sizeof found), 1);
    EXPECT_EQ(std::string(found), dir + "/Maps/Old/MyMap.wad");
    EXPECT_EQ(SysFileFind((dir + "/MAPS/OLD/MYMAP.WAD").c_str(), found, 10), 0);
}

/* A folder opens for reading on this system; here it is no file. */
TEST_F(Files, FoldersDoNotOpen)
{
    for (const char *name : {"/Maps", "/MAPS/OLD", "/maps/old/", "."}) {
        FILE *f = SysFileOpen((dir + name).c_str(), "rb");
        EXPECT_EQ(f, nullptr) << name;
        if (f != nullptr)
            fclose(f);
    }
}

/* Of two names that differ only in case, the one given exactly wins. */
TEST_F(Files, ExactNameComesFirst)
{
    WriteFileBytes(dir + "/Maps/Old/MYMAP.WAD", "upper");
    FILE *f = SysFileOpen((dir + "/Maps/Old/MYMAP.WAD").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Slurp(f), "upper");
    // The folders still match ignoring case here, while the last component is given exactly and so
    // picks MyMap.wad over MYMAP.WAD.
    f = SysFileOpen((dir + "/MAPS/OLD/MyMap.wad").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Slurp(f), "content");
}

TEST_F(Files, CreateKeepsTheNameButFindsTheFolders)
{
    // Only the folders are matched to what exists: MAPS\OLD becomes Maps/Old, and NEW.WAD is
    // created as spelled.
    FILE *f = SysFileCreate((dir + "/MAPS\\OLD/NEW.WAD").c_str(), "wt");
    ASSERT_NE(f, nullptr);
    fputs("new", f);
    fclose(f);
    EXPECT_EQ(ReadFileBytes(dir + "/Maps/Old/NEW.WAD"), "new");

    /* A file of another case is a different file: not overwritten. */
    f = SysFileCreate((dir + "/Maps/Old/MYMAP.WAD").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_EQ(ReadFileBytes(dir + "/Maps/Old/MyMap.wad"), "content");
    EXPECT_TRUE(FileExists(dir + "/Maps/Old/MYMAP.WAD"));

    // A missing folder is not created; the call returns null.
    EXPECT_EQ(SysFileCreate((dir + "/NOSUCH/NEW.WAD").c_str(), "wb"), nullptr);
}

TEST_F(Files, RenameAndRemoveFindTheExistingFile)
{
    // The old name is looked up ignoring case, but the new one keeps its spelling, so the file
    // ends up as Maps/Old/MYMAP.BAK.
    ASSERT_EQ(SysFileRename((dir + "/MAPS/OLD/MYMAP.WAD").c_str(),
                            (dir + "/MAPS/OLD/MYMAP.BAK").c_str()), 0);
    EXPECT_FALSE(FileExists(dir + "/Maps/Old/MyMap.wad"));
    EXPECT_EQ(ReadFileBytes(dir + "/Maps/Old/MYMAP.BAK"), "content");
    EXPECT_EQ(SysFileRemove((dir + "/maps/old/mymap.bak").c_str()), 0);
    EXPECT_FALSE(FileExists(dir + "/Maps/Old/MYMAP.BAK"));
    // The file is already gone, so a second removal must report failure with a nonzero result.
    EXPECT_NE(SysFileRemove((dir + "/maps/old/mymap.bak").c_str()), 0);
    EXPECT_NE(SysFileRename((dir + "/nosuch").c_str(), (dir + "/other").c_str()), 0);
}

/* Moving aside takes the file that a rename onto the name would replace
   (folders matched ignoring case, the last component as given), never a
   folder, and moves nothing when it cannot name the copy. */
TEST_F(Files, MovingAsideTakesTheFileARenameWouldReplace)
{
    struct Case {
        const char *name;
        size_t room;
        bool moves;
    } cases[] = {
        {"/Maps/Old/MyMap.wad", 4096, true},
        {"/MAPS\\OLD/MyMap.wad", 4096, true},
        {"/Maps/Old/MYMAP.WAD", 4096, false},
        {"/Maps/Old/NoSuch.wad", 4096, false},
        {"/Maps/Old", 4096, false},
        {"/Maps/Old/MyMap.wad", 8, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char aside[4096] = "untouched";
        int got = SysFileMoveAside((dir + c.name).c_str(), aside, c.room);
        std::vector<std::string> copies = NamesStarting(dir + "/Maps/Old", ".zal-");
        if (!c.moves) {
            EXPECT_EQ(got, -1);
            EXPECT_STREQ(aside, "untouched");
            EXPECT_EQ(ReadFileBytes(dir + "/Maps/Old/MyMap.wad"), "content");
            EXPECT_TRUE(copies.empty());
            continue;
        }
        ASSERT_EQ(got, 0);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(std::string(aside), dir + "/Maps/Old/" + copies[0]);
        EXPECT_EQ(ReadFileBytes(aside), "content");
        EXPECT_FALSE(FileExists(dir + "/Maps/Old/MyMap.wad"));
        ASSERT_EQ(SysFileRename(aside, (dir + "/Maps/Old/MyMap.wad").c_str()), 0);
    }
}

/* Makes a file beside folder/NEW.WAD, moves folder/MyMap.wad aside and
   ends the run, as a save that stops there would. */
[[noreturn]] static void MoveAsideAndExit(const std::string &folder)
{
    char tmp[4096], aside[4096];
    FILE *f = SysFileCreateBeside((folder + "/NEW.WAD").c_str(), tmp, sizeof tmp);
    if (f == nullptr
        || SysFileMoveAside((folder + "/MyMap.wad").c_str(), aside, sizeof aside) != 0)
        exit(1);
    fclose(f);
    exit(0);
}

/* What is moved aside is the user's: the clean-up at the end of a run,
   which removes the files made beside a target, leaves it. */
TEST_F(Files, AFileMovedAsideOutlivesTheRun)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    std::string old = dir + "/Maps/Old";
    EXPECT_EXIT(MoveAsideAndExit(old), ::testing::ExitedWithCode(0), "");
    std::vector<std::string> left = NamesStarting(old, ".zal-");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(ReadFileBytes(old + "/" + left[0]), "content");
    EXPECT_FALSE(FileExists(old + "/MyMap.wad"));
}

TEST_F(Files, SameFileUnderAnyName)
{
    FILE *f = SysFileOpen((dir + "/Maps/Old/MyMap.wad").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(SysFileSame((dir + "/MAPS/OLD/MYMAP.WAD").c_str(), f), 1);
    EXPECT_EQ(SysFileSame((dir + "/Maps/../Maps/Old/MyMap.wad").c_str(), f), 1);
    ASSERT_EQ(symlink((dir + "/Maps/Old/MyMap.wad").c_str(), (dir + "/link.wad").c_str()), 0);
    EXPECT_EQ(SysFileSame((dir + "/LINK.WAD").c_str(), f), 1);
    // Same content but another file: the answer must be 0, so comparing contents would not do.
    WriteFileBytes(dir + "/other.wad", "content");
    EXPECT_EQ(SysFileSame((dir + "/other.wad").c_str(), f), 0);
    EXPECT_EQ(SysFileSame((dir + "/nosuch.wad").c_str(), f), 0);
    EXPECT_EQ(SysFileSame((dir + "/other.wad").c_str(), nullptr), 0);
    fclose(f);
}

TEST_F(Files, TempFilesAreNewFilesWithThePrefix)
{
    std::string tmp = MakeTempDir("tmpdir");
    // The trailing slash checks the joining: the expected name has a single slash before the
    // prefix.
    setenv("TMPDIR", (tmp + "/").c_str(), 1);
    char a[128], b[128];
    FILE *fa = SysTempFile("{ZAL}", a, sizeof a);
    FILE *fb = SysTempFile("{ZAL}", b, sizeof b);
    // Done before the assertions, because a failing ASSERT returns at once and would leave TMPDIR
    // set for later tests.
    unsetenv("TMPDIR");
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    EXPECT_NE(std::string(a), std::string(b));
    // 6 is the slash and the five characters of "{ZAL}".
    EXPECT_EQ(std::string(a).substr(0, tmp.size() + 6), tmp + "/{ZAL}");
    fputs("swap", fa);
    rewind(fa);
    // Slurp closes fa, so only fb is left to close. Reading back shows that the stream is open for
    // both writing and reading.
    EXPECT_EQ(Slurp(fa), "swap");
    fclose(fb);
    struct stat st;
    ASSERT_EQ(stat(a, &st), 0);
    // No permission bits for group or others: the file is its owner's alone.
    EXPECT_EQ(st.st_mode & 077, 0u);
    unlink(a);
    unlink(b);

    /* A name that would not fit the caller's buffer is no name. */
    char tiny[8];
    EXPECT_EQ(SysTempFile("{ZAL}", tiny, sizeof tiny), nullptr);
    setenv("TMPDIR", "/nonexistent-folder", 1);
    // A TMPDIR that does not exist gives null; no other folder is tried in its place.
    EXPECT_EQ(SysTempFile("{ZAL}", a, sizeof a), nullptr);
    unsetenv("TMPDIR");
}

TEST(Clock, CalendarFormOf24Characters)
{
    char buf[25];
    // The fill leaves no zero byte, so a length of 24 shows that the call wrote the end mark
    // itself, in the 25th byte.
    memset(buf, 'x', sizeof buf);
    SysClockString(buf);
    std::string s = buf;
    EXPECT_EQ(s.size(), 24u);
    EXPECT_TRUE(std::regex_match(
        s, std::regex("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                      "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                      "[ 123][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}")))
        << s;
}
