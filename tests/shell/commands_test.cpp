/*
 * commands_test.cpp -- the text prompt: every command's argument checks
 * and bracketed messages, the help text, the open-file list, the refusals
 * that keep open WADs from being overwritten, long and empty lines, and
 * the fatal errors of the commands.
 */
#include "shell/shelltest.h"
#include "wad/wads.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drives the whole program from outside: each test feeds typed lines to a run and compares the
// text that comes back. Replies cuts the output into pieces, where piece 0 is what appears before
// the first answer, so the n-th line typed is answered in rep[n]. A final q adds the "Goodbye..."
// piece. Runs that reach the editor also need ZAL_EVENTS to name a file of key presses in the
// test's directory, with one Esc for each editing run. The prompt turns typed text into upper case
// before it acts on it, which is why the expected messages, and many of the files made here, carry
// upper case names.
const std::string kHelp =
    "?                                 -- to display this text\n"
    "B[uild] <WadFile>                 -- to build a new main WAD file\n"
    "C[reate] [episode [level]]        -- to create and edit a new (empty) level\n"
    "D[ump] <DirEntry> [outfile]       -- to dump a directory entry in hex\n"
    "E[dit] [episode [level]]          -- to edit a game level saving results to\n"
    "                                          a patch wad file\n"
    "G[roup] <WadFile>                 -- to group all patch wads in a file\n"
    "I[nsert] <RawFile> <DirEntry>     -- to insert a raw file in a patch wad file\n"
    "L[ist] <WadFile> [outfile]        -- to list the directory of a wadfile\n"
    "M[aster] [outfile]                -- to list the master directory\n"
    "Q[uit]                            -- to quit\n"
    "R[ead] <WadFile>                  -- to read a new wad patch file\n"
    "S[ave] <DirEntry> <WadFile>       -- to save one object to a separate file\n"
    "V[iew] [SpriteName]               -- to display the sprites\n"
    "W[ads]                            -- to display the open wads\n"
    "X[tract] <DirEntry> <RawFile>     -- to save (extract) one object to a raw file\n";

/* What an editing run prints before the graphics screen takes over. */
const std::string kEditorRun =
    "Reading wall texture names\n"
    "Reading floor/ceiling texture names\n"
    "Switching to graphics mode...\n";

/* The Freedoom path as the prompt hands it on: upper case. */
std::string UpperFreedoom(void)
{
    std::string s = FreedoomWad();
    // The cast keeps toupper within its rules: it accepts only EOF and the values of an unsigned
    // char, and a path byte above 127 may be negative as a plain char.
    for (char &c : s)
        c = (char)toupper((unsigned char)c);
    return s;
}

// The line is given without its newline, which is added when the input is put together. The reply
// is compared whole, so it must include its own closing newline.
struct Exchange {
    std::string line;           /* what the user types */
    std::string reply;          /* what the prompt answers */
};

/* Types every line in one run and compares each reply. */
void ExpectReplies(const std::string &dir, const std::vector<Exchange> &talk,
                   const std::vector<std::string> &args = {},
                   const std::vector<std::string> &env = {})
{
    // All lines go to a single run, so what one line changes stays in force for the next: a patch
    // WAD read early in the talk is still open for the lines after it. The order of a talk
    // therefore matters.
    std::string input;
    for (const Exchange &e : talk)
        input += e.line + "\n";
    // The closing q is added here. A talk with a quit of its own would end the run early and fail
    // the count of replies below.
    RunResult r = RunOnFreedoom(dir, input + "q\n", args, env);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> rep = Replies(r);
    // Two more than the lines typed: the startup text in front and the answer to q at the end.
    // This has to be an ASSERT, because the loop indexes rep by the size of the talk. A failed
    // ASSERT leaves only this helper, so the calling test still goes on with its own checks.
    ASSERT_EQ(rep.size(), talk.size() + 2) << r.out;
    for (size_t i = 0; i < talk.size(); i++)
        EXPECT_EQ(rep[i + 1], talk[i].reply) << "line: \"" << talk[i].line << "\"";
    EXPECT_EQ(rep.back(), "Goodbye...\n");
}

}  // namespace

// Leading blanks are skipped, so five spaces count as an empty line and "  ?   extra" still gives
// the help, its extra word ignored. A tab is not skipped: "\tw" is an unknown command and does not
// list the WADs. The help has no name in letters, so "helP" is unknown too.
TEST(Commands, HelpEmptyAndUnknownLines)
{
    ExpectReplies(MakeTempDir("help"), {
        {"?", kHelp},
        {"", "[Please enter a command.]\n"},
        {"     ", "[Please enter a command.]\n"},
        {"foo bar", "[Unknown command \"FOO\"!]\n"},
        {"\tw", "[Unknown command \"\tW\"!]\n"},
        {"helP", "[Unknown command \"HELP\"!]\n"},
        {"  ?   extra", kHelp},
    });
}

TEST(Commands, EditAndCreateCheckTheirNumbers)
{
    /* Each editing run (or level chooser) is left with one Esc. */
    std::string dir = MakeTempDir("edit");
    // Six key presses for the six lines that open the editor; the refused lines use none. The
    // accepted numbers reach episode 4 and level 9, and 0, 5 and 10 lie just outside. The
    // twenty-digit episode does not fit in 64 bits, and its message must repeat the digits as
    // typed, not an overflowed value.
    WriteFileBytes(dir + "/esc.txt", "key Esc\nkey Esc\nkey Esc\nkey Esc\n"
                                     "key Esc\nkey Esc\n");
    ExpectReplies(dir, {
        {"e 1 5", kEditorRun},
        {"EDIT 1 5", kEditorRun},
        {"e", kEditorRun},
        {"c", kEditorRun},
        {"create 3 9", kEditorRun},
        {"e 4 9", kEditorRun},
        {"e 5", "[Invalid game episode number (5).]\n"},
        {"e 0 1", "[Invalid game episode number (0).]\n"},
        {"e x", "[Invalid game episode number (X).]\n"},
        {"e 99999999999999999999", "[Invalid game episode number (99999999999999999999).]\n"},
        {"e 1 0", "[Invalid game level number (0).]\n"},
        {"c 2 10", "[Invalid game level number (10).]\n"},
        {"c 2 y", "[Invalid game level number (Y).]\n"},
    }, {}, {"ZAL_EVENTS=esc.txt"});
}

/* A level the open WADs lack is a user error for edit; create makes it. */
TEST(Commands, EditOfAMissingLevelStaysAtThePrompt)
{
    std::string dir = MakeTempDir("nolevel");
    // One Esc is enough, since both edit lines are refused before the graphics screen opens and
    // only the create line gets that far.
    WriteFileBytes(dir + "/esc.txt", "key Esc\n");
    RunResult r = RunZal({"-w", Freedoom2Wad()},
                         "e E1M1\ne E4M1\nc E4M1\nq\n", dir,
                         {"ZAL_EVENTS=esc.txt"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), 5u) << r.out;
    EXPECT_EQ(rep[1], "[Level E1M1 is not in the main WAD or any patch WAD.]\n");
    EXPECT_EQ(rep[2], "[Level E4M1 is not in the main WAD or any patch WAD.]\n");
    EXPECT_EQ(rep[3], kEditorRun);
    EXPECT_EQ(rep[4], "Goodbye...\n");
}

/* The ": Editing ..." lines of a debug run's log, in order. */
std::vector<std::string> EditedLevels(const std::string &dir)
{
    std::vector<std::string> levels;
    std::string log = ReadFileBytes(dir + "/ZAL.LOG");
    const std::string tag = ": Editing ";
    // In ": Editing MAP05...\n", at stands on the colon and end on the first of the three dots.
    // The tag is 10 characters long, so the name starts at at + 10 and is end - at - 10 = 5
    // characters long. Searching again from at + 1 is enough to get past the match just handled.
    for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1)) {
        size_t end = log.find("...\n", at);
        levels.push_back(log.substr(at + tag.size(), end - at - tag.size()));
    }
    return levels;
}

/*
 * In DOOM II a level is one number, MAP01 .. MAP32; a level name typed
 * whole works in either game.  The log tells which level each run edited.
 */
TEST(Commands, Doom2LevelsTakeOneNumber)
{
    std::string dir = MakeTempDir("doom2");
    std::string esc;
    // One Esc for each of the five lines below that are answered with kEditorRun.
    for (int i = 0; i < 5; i++)
        esc += "key Esc\n";
    WriteFileBytes(dir + "/esc.txt", esc);
    // ExpectReplies cannot be used for this talk because it runs on the DOOM main WAD, so its
    // steps are repeated here with the DOOM II one. The last line, "e 1", follows six refusals and
    // shows that they leave the prompt fit for another editing run.
    const Exchange talk[] = {
        {"e 5", kEditorRun},
        {"e MAP05", kEditorRun},
        {"edit map32", kEditorRun},
        {"c 7", kEditorRun},
        {"e 1 2", "[DOOM II levels have one number, not two (1 2).]\n"},
        {"c 33", "[Invalid game level number (33).]\n"},
        {"e 0", "[Invalid game level number (0).]\n"},
        {"e x", "[Invalid game level number (X).]\n"},
        {"c MAP33", "[Invalid game level name (MAP33).]\n"},
        {"e E1M1", "[Level E1M1 is not in the main WAD or any patch WAD.]\n"},
        {"e 1", kEditorRun},
    };
    std::string input;
    for (const Exchange &e : talk)
        input += e.line + "\n";
    // The -d is what gives the run the log that EditedLevels reads afterwards.
    RunResult r = RunZal({"-w", Freedoom2Wad(), "-d"}, input + "q\n", dir,
                         {"ZAL_EVENTS=esc.txt"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), std::size(talk) + 2) << r.out;
    for (size_t i = 0; i < std::size(talk); i++)
        EXPECT_EQ(rep[i + 1], talk[i].reply) << "line: \"" << talk[i].line << "\"";
    // The replies alone cannot tell one editing run from another, as they are all the same text.
    // The log shows that "e 5" and "e MAP05" reach the same level, that 7 becomes MAP07 with its
    // zero, and that refused lines never begin an edit.
    EXPECT_EQ(EditedLevels(dir),
              (std::vector<std::string>{"MAP05", "MAP05", "MAP32", "MAP07", "MAP01"}));
}

/* DOOM keeps its two numbers; names typed whole work there too, a DOOM II
   level from a patch as well. */
TEST(Commands, DoomLevelsTakeTwoNumbersOrAName)
{
    std::string dir = MakeTempDir("doom1");
    // A level is a header entry followed by its data entries. They are all empty here, which is
    // enough for the level to be recognised and opened.
    std::vector<Lump> map05 = {{"MAP05", ""}};
    for (const char *l : LevelEntryNames)
        map05.push_back({l, ""});
    WriteFileBytes(dir + "/MAP05.WAD", BuildWad("PWAD", map05));
    WriteFileBytes(dir + "/esc.txt", "key Esc\nkey Esc\nkey Esc\n");
    char main[200];
    // The name is padded to 20 columns and two blanks follow, so MAP05.WAD with its 9 letters is
    // followed by 13 blanks in the listing below. A longer path is not cut by the 20; it just
    // pushes the rest to the right.
    snprintf(main, sizeof main, "%-20s  IWAD  (Main wad file for DOOM)\n", FreedoomWad());
    std::string added = "Loading patch WAD file: MAP05.WAD...\n";
    // The main WAD has no MAP05, so the header and each of its data entries are announced as new,
    // one line apiece. A patch that replaces a level already known gets a single "Updating level"
    // line instead, as E2M7 does in a later test.
    for (const Lump &l : map05)
        added += "   [Adding new entry " + l.name + "]\n";
    // The order counts here: "e map05" works only because map05.wad was read before it. MAP01
    // stays missing, since the patch brings only the one level, and a single number is still taken
    // as an episode.
    ExpectReplies(dir, {
        {"e 1 1", kEditorRun},
        {"e E1M1", kEditorRun},
        {"e MAP01", "[Level MAP01 is not in the main WAD or any patch WAD.]\n"},
        {"r map05.wad", added},
        {"w", std::string(main) +
                  "MAP05.WAD             PWAD  (Patch wad file for level MAP05)\n"},
        {"e map05", kEditorRun},
        {"e 5", "[Invalid game episode number (5).]\n"},
    }, {"-d"}, {"ZAL_EVENTS=esc.txt"});
    EXPECT_EQ(EditedLevels(dir), (std::vector<std::string>{"E1M1", "E1M1", "MAP05"}));
}

TEST(Commands, WadsNamesTheGameOfTheMainWad)
{
    std::string dir = MakeTempDir("wads2");
    RunResult r = RunZal({"-w", Freedoom2Wad()}, "w\nq\n", dir);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), 3u) << r.out;
    char main[200];
    // The layout is the one used for the DOOM main WAD, and only the name of the game differs.
    snprintf(main, sizeof main, "%-20s  IWAD  (Main wad file for DOOM II)\n", Freedoom2Wad());
    EXPECT_EQ(rep[1], main);
}

TEST(Commands, MissingAndInvalidArguments)
{
    // The messages repeat the path in upper case, and so must the expected text. These lines also
    // show that the open main WAD is recognised although the path typed differs in case from the
    // real one.
    std::string fd = UpperFreedoom();
    // The first failing check decides the message. With one WAD open, "g" complains about the
    // number of WADs even when the file name is missing too. An object name is refused for a dot
    // or for being too long: a WAD directory has room for 8 characters, and "verylongname" has 12.
    // Both "extract" and "xtract" reach the extract command, although E alone means edit. A patch
    // that does not exist is only a warning, and the prompt goes on.
    ExpectReplies(MakeTempDir("args"), {
        {"b", "[Wad file name argument missing.]\n"},
        {"g", "[You need at least two open wad files if you want to group them.]\n"},
        {"g out.wad", "[You need at least two open wad files if you want to group them.]\n"},
        {"l", "[Wad file name argument missing.]\n"},
        {"l foo.wad", "[Wad file \"FOO.WAD\" is not open.]\n"},
        {"r", "[Wad file name argument missing.]\n"},
        {"d", "[Object name argument missing.]\n"},
        {"s", "[Object name argument missing.]\n"},
        {"s playpal.lmp x.wad", "[Invalid object name.]\n"},
        {"s verylongname x.wad", "[Invalid object name.]\n"},
        {"s playpal", "[Wad file name argument missing.]\n"},
        {"i", "[Raw file name argument missing.]\n"},
        {"i raw.bin", "[Object name argument missing.]\n"},
        {"i raw.bin a.b", "[Invalid object name.]\n"},
        {"x", "[Object name argument missing.]\n"},
        {"extract verylongname a.raw", "[Invalid object name.]\n"},
        {"xtract playpal", "[Raw file name argument missing.]\n"},
        {"d nosuch", "[Entry not in master directory]\n"},
        {"r nosuch.wad", "Warning: patch WAD file \"NOSUCH.WAD\" doesn't exist.  Ignored.\n"},
        {"b " + fd, "[File \"" + fd + "\" is opened and cannot be overwritten.]\n"},
        {"s playpal " + fd, "[This Wad file is already in use.  You may not overwrite it.]\n"},
        {"x playpal " + fd, "[You may not overwrite an opened Wad file with raw data.]\n"},
    });
}

TEST(Commands, WadsNamesTheMainWadAndEachPatch)
{
    std::string dir = MakeTempDir("wads");
    std::vector<Lump> e2m7 = {{"E2M7", ""}};
    for (const char *l : LevelEntryNames)
        e2m7.push_back({l, ""});
    WriteFileBytes(dir + "/E2M7.WAD", BuildWad("PWAD", e2m7));
    WriteFileBytes(dir + "/LONGNAMEPATCH.WAD", BuildWad("PWAD", {{"ZALTESTX", "12"}}));
    WriteFileBytes(dir + "/raw", "raw bytes");
    // The length of 4 must be given, because a string built from the literal alone would stop at
    // the zero byte. The entry name has to be read as "E", ending at that byte, and the M and 1
    // behind it must not make it look like a level.
    WriteFileBytes(dir + "/ODD.WAD", BuildWad("PWAD", {{std::string("E\0M1", 4), "x"}}));
    char main[200];
    snprintf(main, sizeof main, "%-20s  IWAD  (Main wad file for DOOM)\n", FreedoomWad());
    // Four WADs are open by the time "g" is typed, so the check on their number passes and the
    // missing name is reported. For "i raw e2m7" the output name is made from the entry name,
    // E2M7.WAD, which is already open as a patch.
    ExpectReplies(dir, {
        {"w", std::string(main)},
        {"r e2m7.wad", "Loading patch WAD file: E2M7.WAD...\n   [Updating level E2M7]\n"},
        {"read longnamepatch.wad",
         "Loading patch WAD file: LONGNAMEPATCH.WAD...\n   [Adding new entry ZALTESTX]\n"},
        {"r odd.wad", "Loading patch WAD file: ODD.WAD...\n   [Adding new entry E]\n"},
        {"wads", std::string(main) +
                     "E2M7.WAD              PWAD  (Patch wad file for episode 2 level 7)\n"
                     "LONGNAMEPATCH.WAD     PWAD  (Patch wad file for ZALTESTX)\n"
                     "ODD.WAD               PWAD  (Patch wad file for E)\n"},
        {"g", "[Wad file name argument missing.]\n"},
        {"g e2m7.wad", "[File \"E2M7.WAD\" is opened and cannot be overwritten.]\n"},
        {"i raw e2m7", "[This Wad file is already in use (E2M7.WAD).  You may not overwrite it.]\n"},
    });
}

/* A WAD opened with a path answers to its file name alone as well. */
TEST(Commands, AnOpenWadAnswersToItsFileNameAlone)
{
    std::string dir = MakeTempDir("basename");
    std::string patches = dir + "/patches";
    mkdir(patches.c_str(), 0755);
    WriteFileBytes(patches + "/PATCH.WAD", BuildWad("PWAD", {{"ZALTESTX", "12"}}));
    std::string fdname = FreedoomWad();
    // Without a slash, rfind gives npos, and npos + 1 wraps round to 0, so the whole name is kept.
    fdname = fdname.substr(fdname.rfind('/') + 1);
    std::string upname = fdname;
    for (char &c : upname)
        c = (char)toupper((unsigned char)c);
    std::string patch = patches + "/PATCH.WAD";
    std::string uppatch = patch;
    for (char &c : uppatch)
        c = (char)toupper((unsigned char)c);

    // fdname is typed in its real case while upname is what the messages show. Seven commands, the
    // startup text and the goodbye make the nine pieces expected below.
    RunResult r = RunOnFreedoom(dir,
                                "l " + fdname + "\nl " + UpperFreedoom() + "\nm " + fdname +
                                    "\nd playpal " + fdname + "\nr " + fdname +
                                    "\nr patch.wad\nl patch.wad\nq\n",
                                {"-file", patch});
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), 9u);
    EXPECT_EQ(rep[1].substr(0, 19), "WAD File Directory\n");
    EXPECT_EQ(rep[1], rep[2]);
    EXPECT_EQ(rep[3], "[File \"" + upname + "\" is opened and cannot be overwritten.]\n");
    EXPECT_EQ(rep[4], "[File \"" + upname + "\" is opened and cannot be overwritten.]\n");
    // The refusal has to come before the output file is created, or an empty file of that name
    // would be left in the run's directory.
    EXPECT_FALSE(FileExists(dir + "/" + upname));
    EXPECT_EQ(rep[5], "[Wad file \"" + upname + "\" is the main wad file.]\n");
    // The bare name leads back to the WAD opened with -file, so the message shows its full path.
    // The entry is updated, not added, because it was already loaded at startup.
    EXPECT_EQ(rep[6], "Loading patch WAD file: " + uppatch + "...\n   [Updating entry ZALTESTX]\n");
    EXPECT_NE(rep[7].find("Wad File: " + uppatch + "\n"), std::string::npos);
}

/* Open WADs are recognised by the file, not only by the name typed. */
TEST(Commands, AnOpenWadCannotBeOverwrittenUnderAnotherName)
{
    std::string dir = MakeTempDir("samefile");
    std::string small = BuildWad("IWAD", {{"PLAYPAL", "0123456789"}, {"COLORMAP", "ab"}});
    WriteFileBytes(dir + "/main.wad", small);
    // Each command names the one open file differently: with "./", in upper case, by its plain
    // name, or by way of the parent directory. Where file names are case-sensitive, creating
    // MAIN.WAD would give a new file, yet it is refused as well, since it finds main.wad when case
    // is ignored.
    RunResult r = RunZal({"-w", "main.wad"},
                         "b ./main.wad\nm ./MAIN.WAD\nd playpal main.wad\n"
                         "l main.wad main.wad\nx playpal ../" +
                             dir.substr(dir.rfind('/') + 1) + "/main.wad\nq\n",
                         dir);
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), 7u);
    EXPECT_EQ(rep[1], "[File \"./MAIN.WAD\" is opened and cannot be overwritten.]\n");
    EXPECT_EQ(rep[2], "[File \"./MAIN.WAD\" is opened and cannot be overwritten.]\n");
    EXPECT_EQ(rep[3], "[File \"MAIN.WAD\" is opened and cannot be overwritten.]\n");
    EXPECT_EQ(rep[4], "[File \"MAIN.WAD\" is opened and cannot be overwritten.]\n");
    EXPECT_EQ(rep[5], "[You may not overwrite an opened Wad file with raw data.]\n");
    // The messages alone would not show a file emptied before the refusal, so its bytes are
    // compared too.
    EXPECT_EQ(ReadFileBytes(dir + "/main.wad"), small);
}

TEST(Commands, ListsAnOpenFileByItsNameInAnyCase)
{
    std::string dir = MakeTempDir("listcase");
    WriteFileBytes(dir + "/main.wad", BuildWad("IWAD", {{"PLAYPAL", "0123456789"}}));
    RunResult r = RunZal({"-w", "main.wad"}, "l MAIN.WAD\nL main.wad\nq\n", dir);
    // The header shows the name as the WAD was opened, not as it was typed. The WAD header takes
    // 12 bytes, so the data starts at x0c. Its 10 bytes end at 12 + 10 - 1 = 21, which is x15: the
    // END column names the last byte, not the one after it.
    std::string listing =
        "WAD File Directory\n==================\n\nWad File: main.wad\n\n"
        "NAME____  SIZE__  START____  END______\n"
        "PLAYPAL       10  x0000000c  x00000015\n";
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), 4u);
    EXPECT_EQ(rep[1], listing);
    EXPECT_EQ(rep[2], listing);
}

TEST(Commands, OverlongLineIsRefusedWhole)
{
    /* The 140th character would be a command of its own if it were kept. */
    std::string longline = std::string(139, ' ') + "w";
    // This one has exactly 139 characters, the longest line accepted, and its command in the last
    // column must still be carried out.
    std::string just = std::string(138, ' ') + "?";
    RunResult r = RunOnFreedoom(MakeTempDir("long"), longline + "\n" + just + "\nq\n");
    std::vector<std::string> rep = Replies(r);
    // Startup text, refusal, help and goodbye. If the tail of the long line were run as a command,
    // there would be a fifth piece.
    ASSERT_EQ(rep.size(), 4u);
    EXPECT_EQ(rep[1], "[Input line too long (more than 139 characters); ignored.]\n");
    EXPECT_EQ(rep[2], kHelp);
}

TEST(Commands, SaveAndExtractOfAnUnknownEntryTouchNoFile)
{
    std::string dir = MakeTempDir("unknown");
    // The name on disk is in upper case because "keep.wad" reaches the commands as KEEP.WAD. A
    // wrongly opened output would then hit this very file and empty it.
    WriteFileBytes(dir + "/KEEP.WAD", "precious");
    RunResult r = RunOnFreedoom(dir, "s nosuch keep.wad\nx nosuch keep.wad\n"
                                     "x nosuch new.raw\nq\n");
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), 5u);
    // The entry is looked up before the output is opened, so the same message comes whether the
    // target exists or not.
    for (int i = 1; i <= 3; i++)
        EXPECT_EQ(rep[i], "[Entry not in master directory]\n");
    EXPECT_EQ(ReadFileBytes(dir + "/KEEP.WAD"), "precious");
    EXPECT_FALSE(FileExists(dir + "/NEW.RAW"));
}

TEST(Commands, InsertRefusesToOverwriteItsOwnRawFile)
{
    std::string dir = MakeTempDir("selfins");
    // The patch made for the entry THING is named THING.WAD, the same as the raw file, so writing
    // it would destroy the data still to be read.
    WriteFileBytes(dir + "/THING.WAD", "raw bytes");
    RunResult r = RunOnFreedoom(dir, "i thing.wad thing\nq\n");
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), 3u);
    EXPECT_EQ(rep[1], "[The raw file THING.WAD cannot be overwritten with its own patch wad.]\n");
    EXPECT_EQ(ReadFileBytes(dir + "/THING.WAD"), "raw bytes");
}

TEST(Commands, FailuresToOpenFilesAreFatal)
{
    struct Case {
        std::string line;
        std::string reply;      /* printed before the error */
        std::string message;
    } cases[] = {
        {"i nosuch.raw thing", "", "error opening input file \"NOSUCH.RAW\""},
        {"m /nonexistent/out.txt", "Outputting master directory to \"/NONEXISTENT/OUT.TXT\".\n",
         "error opening output file \"/NONEXISTENT/OUT.TXT\""},
        {"d playpal /nonexistent/out.txt",
         "Outputting directory entry data to \"/NONEXISTENT/OUT.TXT\".\n",
         "error opening output file \"/NONEXISTENT/OUT.TXT\""},
        {"s playpal /nonexistent/x.wad", "Saving directory entry data to \"/NONEXISTENT/X.WAD\".\n",
         "error opening output file \"/NONEXISTENT/X.WAD\""},
        {"x playpal /nonexistent/x.raw", "Saving directory entry data to \"/NONEXISTENT/X.RAW\".\n",
         "error opening output file \"/NONEXISTENT/X.RAW\""},
        {"b /nonexistent/x.wad",
         "Building a new Main Wad file \"/NONEXISTENT/X.WAD\" (size approx 10000K)\n",
         "unable to open file \"/NONEXISTENT/X.WAD\""},
    };
    std::string dir = MakeTempDir("fatal");
    // A fatal error ends the program, so each case needs a run of its own. The q is never reached,
    // which leaves two pieces: the startup text and the failing command's output. Most commands
    // announce their output file before opening it, so that line comes ahead of the error; the
    // insert fails on its input with nothing printed first.
    for (const Case &c : cases) {
        RunResult r = RunOnFreedoom(dir, c.line + "\nq\n");
        EXPECT_EQ(r.status, 5) << c.line;
        std::vector<std::string> rep = Replies(r);
        ASSERT_EQ(rep.size(), 2u) << c.line;
        EXPECT_EQ(rep[1], c.reply + Fatal(c.message)) << c.line;
    }
}

TEST(Commands, ListingFilesBeginWithTheBannerAndEndTheirText)
{
    std::string dir = MakeTempDir("listfile");
    // Each command is given twice, first to the screen and then to a file. The odd pieces, rep[1],
    // rep[3] and rep[5], hold the text itself, and the even ones after them only say where it
    // went.
    RunResult r = RunOnFreedoom(dir, "m\nm out.txt\nl " + UpperFreedoom() +
                                         "\nl " + UpperFreedoom() + " dir.txt\n"
                                         "d playpal\nd playpal dump.txt\nq\n");
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), 8u);
    EXPECT_EQ(rep[2], "Outputting master directory to \"OUT.TXT\".\n");
    // The file must hold the same text as the screen, set between the banner and the closing line.
    EXPECT_EQ(ReadFileBytes(dir + "/OUT.TXT"), kBanner + rep[1] + "\nEnd of file.\n");
    EXPECT_EQ(rep[4], "Outputting directory of \"" + std::string(FreedoomWad()) +
                          "\" to \"DIR.TXT\".\n");
    EXPECT_EQ(ReadFileBytes(dir + "/DIR.TXT"), kBanner + rep[3] + "\nEnd of file.\n");
    EXPECT_EQ(rep[6], "Outputting directory entry data to \"DUMP.TXT\".\n");
    EXPECT_EQ(ReadFileBytes(dir + "/DUMP.TXT"), kBanner + rep[5] + "\nEnd of file.\n");
    const std::string master_head = "The Master Directory\n";
    // The size is read from the WAD itself, so the test does not depend on one release of
    // Freedoom. If there were no PLAYPAL, the -1 would remain and the comparison of the heading
    // would fail.
    int32_t palsize = -1;
    for (const WadDirEntry &e : ReadWadDirectory(ReadFileBytes(FreedoomWad())))
        if (e.name == "PLAYPAL")
            palsize = e.size;
    const std::string dump_head =
        "Contents of entry PLAYPAL (size = " + std::to_string(palsize) + " bytes):\n";
    // The file checks above only compare two outputs with each other, and would pass if both were
    // wrong in the same way. These headings tie them to the right content.
    EXPECT_EQ(rep[1].substr(0, master_head.size()), master_head);
    EXPECT_EQ(rep[5].substr(0, dump_head.size()), dump_head);
}

/* Lines from a file written on Windows end in CR LF; the CR is no part of them. */
TEST(Commands, LinesEndingInCrLfWork)
{
    std::string crlf = MakeTempDir("crlf");
    WriteFileBytes(crlf + "/esc.txt", "key Esc\n");
    RunResult r = RunOnFreedoom(crlf, "e 1 1\r\nq\r\n", {}, {"ZAL_EVENTS=esc.txt"});
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), 3u);
    EXPECT_EQ(rep[1], kEditorRun);
    EXPECT_EQ(rep[2], "Goodbye...\n");

    /* Nor does the CR count towards the 139 characters of a line; a CR
       inside a line is text. */
    r = RunOnFreedoom(MakeTempDir("crlflong"),
                      std::string(138, ' ') + "?\r\n" + std::string(139, ' ') + "w\r\n" +
                          "w\rq\r\nq\r");
    EXPECT_EQ(r.status, 0);
    rep = Replies(r);
    ASSERT_EQ(rep.size(), 5u);
    EXPECT_EQ(rep[1], kHelp);
    EXPECT_EQ(rep[2], "[Input line too long (more than 139 characters); ignored.]\n");
    EXPECT_EQ(rep[3], "[Unknown command \"W\rQ\"!]\n");
    EXPECT_EQ(rep[4], "Goodbye...\n");
}

TEST(Commands, ReadTakesEitherSlashAndAnyCase)
{
    std::string dir = MakeTempDir("slash");
    mkdir((dir + "/Sub").c_str(), 0755);
    // Both the folder and the file have mixed case, so neither the typed form nor its upper case
    // form matches the disk exactly. The message keeps the backslash as it was typed.
    WriteFileBytes(dir + "/Sub/Extra.Wad", BuildWad("PWAD", {{"ZALX", "x"}}));
    // There is no q here: the input simply ends, and the program still has to finish with one more
    // piece after the reply.
    RunResult r = RunOnFreedoom(dir, "r sub\\extra.wad\n");
    std::vector<std::string> rep = Replies(r);
    ASSERT_EQ(rep.size(), 3u);
    EXPECT_EQ(rep[1], "Loading patch WAD file: SUB\\EXTRA.WAD...\n   [Adding new entry ZALX]\n");
}
