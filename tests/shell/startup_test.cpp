/*
 * startup_test.cpp -- the program's start: banner, usage, options from the
 * command line and from ZAL.INI with every message and fatal error, the
 * log, and where the main WAD is looked for.
 */
#include "shell/shelltest.h"

#include <gtest/gtest.h>

#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Compared byte for byte with what the program prints, so a changed option text must be changed
// here too. --help prints it alone; -? and -h print it after the banner and the configuration
// warning.
const std::string kUsage =
    "Usage:\n"
    "ZAL [-w <main_wad_file>] [-d] [-sb] [-c] [-q] [-qq] [-e] [-a] [-i] [-z <zoom>] [-bgi <driver>] [-v <mode>] [-fc] [-config <ini_file>] [-pw <pwad_file>] [-file <pwad_files>...]\n"
    "   -w    Gives the name of the main wad file. (also -main)  Default is DOOM.WAD\n"
    "   -d    Enter debug mode. (also -debug)\n"
    "   -c    Use the alternate Things color set (also -color2)\n"
    "   -q    Suppresses some sounds. (also -quiet)\n"
    "   -qq   Suppresses all sounds. (also -quieter)\n"
    "   -e    Stops prompts for confirmation. (also -expert)\n"
    "   -a    To have an additive selection box (also -addselbox)\n"
    "   -i    Show the info bar in the editors (also -infobar)\n"
    "   -z    Set the initial zoom factor for the editors. (also -zoom)\n"
    "   -v    Set the default video mode number (also -video)\n"
    "   -bgi  Set the default video driver (*.BGI file)\n"
    "   -fc   Use a \"fake\" mouse cursor (also -fakecursor)\n"
    "   -sb   Swaps the mouse buttons. (also -swapbuttons)\n"
    "   -pw   To add one patch wad file to be loaded (may be repeated). (also -pwad)\n"
    "   -file To add a list of patch wad files to be loaded.\n"
    "   -config Gives the name of the config file.\n"
    "Put a '+' instead of a '-' before boolean options to reverse their effect.\n";

/* The start-up text of a run on Freedoom whose options printed 'msgs'. */
std::string StartWith(const std::string &config_warning, const std::string &msgs)
{
    // The order mirrors the run. ZAL.INI is read before the command line, so config_warning also
    // serves as the slot for whatever the file's options print. RunOnFreedoom puts -w first, so
    // the main WAD line precedes msgs, which holds the output of the other options.
    std::string fd = FreedoomWad();
    return kBanner + config_warning + "Main WAD file: " + fd + ".\n" + msgs +
           "\nLoading main WAD file: " + fd + "...\n";
}

}  // namespace

// The whole output is compared, not searched, so a stray line anywhere in a plain session fails
// here. Standard error must stay empty, which also holds the configuration warning to standard
// output.
TEST(Startup, BannerConfigWarningLoadingPromptAndGoodbye)
{
    std::string dir = MakeTempDir("start");
    RunResult r = RunOnFreedoom(dir, "q\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, FreedoomStart() + "\n[? for help]> \nGoodbye...\n");
    EXPECT_EQ(r.err, "");
}

// With no input at all the first prompt meets the end of the file. The expected text is the same
// as for "q", so a script that lacks its final quit still ends with status 0.
TEST(Startup, EndOfInputQuitsLikeTheQuitCommand)
{
    std::string dir = MakeTempDir("eof");
    RunResult r = RunOnFreedoom(dir, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, FreedoomStart() + "\n[? for help]> \nGoodbye...\n");
}

// Options are handled from left to right and help ends the run at once: the -w after it prints no
// "Main WAD file" line and its missing file raises no error. The banner and the warning still
// appear because the configuration is looked for before the options are parsed.
TEST(Startup, HelpOptionsPrintUsageAndExitZero)
{
    std::string dir = MakeTempDir("usage");
    for (const char *opt : {"-?", "-h", "-H", "-help", "-HeLp"}) {
        RunResult r = RunZal({opt, "-w", "never-opened.wad"}, "", dir);
        EXPECT_EQ(r.status, 0) << opt;
        EXPECT_EQ(r.out, kBanner + kNoConfig + kUsage) << opt;
    }
    /* '+' reverses flags; it is no way to ask for help. */
    RunResult r = RunZal({"+h"}, "", dir);
    // Status 5 is what these tests expect of every fatal error, with the message on standard
    // output after whatever was already printed.
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.out, kBanner + kNoConfig + Fatal("invalid argument: \"+h\""));
}

/* As every command-line program does: no banner, no configuration read. */
TEST(Startup, DoubleDashHelpAndVersionAnswerAloneAndExitZero)
{
    std::string dir = MakeTempDir("gnu");
    // This line has no '=' and would be fatal if the file were read, so status 0 shows that it was
    // not. The later cases put the option behind others: -w and -d would print a message, and the
    // final -zoom lacks its value, yet none of this shows. The two options are therefore found
    // before normal parsing starts.
    WriteFileBytes(dir + "/ZAL.INI", "no equals sign here\n");
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--help"}, kUsage},
        {{"--version"}, "ZAL 1.0\n"},
        {{"-w", "never-opened.wad", "--version"}, "ZAL 1.0\n"},
        {{"-d", "--help", "-zoom"}, kUsage},
    };
    for (const Case &c : cases) {
        RunResult r = RunZal(c.args, "", dir);
        EXPECT_EQ(r.status, 0) << c.args.back();
        EXPECT_EQ(r.out, c.out) << c.args.back();
    }
    // The last case also passes -d, which in a normal start creates ZAL.LOG; the log's absence
    // shows that -d was never acted on.
    EXPECT_FALSE(FileExists(dir + "/ZAL.LOG"));
}

/*
 * SDL, and the fifty libraries it brings, cost every start milliseconds:
 * zal --nodes and a session at the prompt never load it, `e` does.  The
 * dynamic loader's own report (LD_DEBUG) names every library it looks
 * for, linked or loaded later.
 */
TEST(Startup, SdlIsLoadedOnlyWhenAWindowIsAskedFor)
{
    std::string dir = MakeTempDir("lazysdl");
    /* A display that is not there: SDL is loaded but opens no window.
       SDL's X libraries keep blocks to the end. */
    std::vector<std::string> env = {
        "ZAL_DISPLAY=sdl", "DISPLAY=:7919", "WAYLAND_DISPLAY",
        "SDL_VIDEODRIVER", "ZAL_SDL_LIBRARY", "LD_DEBUG=libs",
        "ASAN_OPTIONS=detect_leaks=0"};
    // The loader writes its report to standard error, so the searches below look in err, while the
    // program's own text is in out.
    const std::string sdl = "find library=libSDL2-2.0.so.0";
    RunResult nodes = RunZal({"--nodes", FreedoomWad(), "-o", dir + "/OUT.WAD",
                              "--level", "E1M1", "-q"}, "", dir, env);
    EXPECT_EQ(nodes.status, 0) << nodes.out;
    /* The report is there: the C library is always looked for. */
    EXPECT_NE(nodes.err.find("find library=libc.so.6"), std::string::npos)
        << nodes.err;
    // This check means something only together with the one for the C library above: an empty
    // report would hold no mention of SDL either, and the test would pass without having looked.
    EXPECT_EQ(nodes.err.find(sdl), std::string::npos) << nodes.err;

    RunResult prompt = RunOnFreedoom(dir, "?\nw\nq\n", {}, env);
    EXPECT_EQ(prompt.status, 0) << prompt.out;
    EXPECT_NE(prompt.err.find("find library=libc.so.6"), std::string::npos);
    EXPECT_EQ(prompt.err.find(sdl), std::string::npos) << prompt.err;

    // The counterpart to the two runs above: the same environment, but now `e` asks for a window.
    // SDL must be looked for, the failure to open a window must be reported at the prompt, and the
    // session must carry on to "q" and status 0.
    RunResult edit = RunOnFreedoom(dir, "w\ne 1 1\nq\n", {}, env);
    EXPECT_EQ(edit.status, 0) << edit.out;
    EXPECT_NE(edit.out.find("[No window can open: "), std::string::npos)
        << edit.out;
    EXPECT_NE(edit.err.find(sdl), std::string::npos) << edit.err;
}

TEST(Startup, CommandLineOptionsPrintWhatTheySet)
{
    // Numbers are read as far as their digits go: "12abc" gives 12, "abc" gives 0, and " -3" keeps
    // its sign after the blank. The result is held in 16 bits, so 70000 comes out as 70000 - 65536
    // = 4464. An option that needs a value takes the next argument even if it starts with '-', as
    // -bgi does with "-VGA", and for such options '+' works like '-'.
    struct Case {
        std::vector<std::string> args;
        std::string msgs;
    } cases[] = {
        {{"-d", "+d"}, "Debug mode ON.\nDebug mode OFF.\n"},
        {{"-q", "-qq", "+qq"}, "Quiet mode ON.\nQuieter mode ON.\nQuieter mode OFF.\n"},
        {{"-e", "-sb", "+sb"},
         "Expert mode ON.\nMouse buttons swapped.\nMouse buttons restored.\n"},
        {{"-EXPERT", "-SwapButtons"}, "Expert mode ON.\nMouse buttons swapped.\n"},
        {{"-fc", "-c", "+c"},
         "Fake cursor ON.\nAlternate Things color set.\nNormal Things color set.\n"},
        {{"+i", "-i", "-a", "+a"},
         "Info bar hidden.\nInfo bar shown.\nAdditive selection box.\n"
         "Select objects in box only.\n"},
        {{"-z", "12abc", "-zoom", "abc", "-v", " -3", "+video", "70000"},
         "Initial zoom factor: 12.\nInitial zoom factor: 0.\n"
         "Default video mode: -3.\nDefault video mode: 4464.\n"},
        {{"-bgi", "-VGA", "+bgi", "SVGA"},
         "Default video driver: -VGA.\nDefault video driver: SVGA.\n"},
        {{"-config", "none.ini"}, "Config file: none.ini.\n"},
    };
    std::string dir = MakeTempDir("opts");
    for (const Case &c : cases) {
        RunResult r = RunOnFreedoom(dir, "q\n", c.args);
        ASSERT_EQ(r.status, 0) << c.args[0];
        // The warning names the file that was asked for, so the -config case expects none.ini in
        // it. The test is on args[0], so a new case with -config must put it first.
        std::string warning = c.args[0] == "-config"
            ? "Warning: Configuration file not found (none.ini)\n" : kNoConfig;
        EXPECT_EQ(Replies(r)[0], StartWith(warning, c.msgs)) << c.args[0];
    }
}

// -file takes names until an argument starts with '-' or '+', and an empty list, as before "+i",
// is accepted. -pw takes exactly one argument whatever it starts with, hence the patch named
// "-c.wad".
TEST(Startup, PatchListsEndAtTheNextOption)
{
    std::string dir = MakeTempDir("lists");
    RunResult r = RunOnFreedoom(dir, "q\n",
                                {"-file", "a.wad", "b.wad", "-e", "-pw", "-c.wad",
                                 "-file", "+i"});
    ASSERT_EQ(r.status, 0);
    // Options echo the names as typed while parsing. The patches are opened only after the main
    // WAD, so their warnings follow the loading line, and by then the names are in upper case.
    EXPECT_EQ(Replies(r)[0],
              StartWith(kNoConfig,
                        "Patch WAD file: a.wad.\nPatch WAD file: b.wad.\n"
                        "Expert mode ON.\nPatch WAD file: -c.wad.\n"
                        "Info bar hidden.\n") +
                  "Warning: patch WAD file \"A.WAD\" doesn't exist.  Ignored.\n"
                  "Warning: patch WAD file \"B.WAD\" doesn't exist.  Ignored.\n"
                  "Warning: patch WAD file \"-C.WAD\" doesn't exist.  Ignored.\n");
}

// Parsing stops at the first bad argument, but the options before it have already taken effect:
// "-e -nosuch" prints the expert message and then the error. -file is an error only when nothing
// at all follows it; followed by another option it is an empty list.
TEST(Startup, CommandLineErrorsAreFatal)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"x.wad"}, "options must start with '-' or '+'"},
        {{""}, "options must start with '-' or '+'"},
        {{"-e", "-nosuch"}, "invalid argument: \"-nosuch\""},
        {{"-"}, "invalid argument: \"-\""},
        {{"-z"}, "missing argument after \"-z\""},
        {{"+w"}, "missing argument after \"+w\""},
        {{"-pw"}, "missing argument after \"-pw\""},
        {{"-file"}, "missing argument after \"-file\""},
    };
    std::string dir = MakeTempDir("badopts");
    for (const Case &c : cases) {
        // RunZal is called directly so that no -w comes before the arguments under test. The
        // output has no loading line: the errors come before any WAD is opened.
        RunResult r = RunZal(c.args, "", dir);
        EXPECT_EQ(r.status, 5) << c.message;
        std::string msgs = c.args[0] == "-e" ? "Expert mode ON.\n" : "";
        EXPECT_EQ(r.out, kBanner + kNoConfig + msgs + Fatal(c.message)) << c.message;
    }
}

TEST(Startup, ConfigOptionNamesTheFileRead)
{
    std::string dir = MakeTempDir("cfgname");
    WriteFileBytes(dir + "/X.INI", "expert = yes\n");
    // This file must leave no trace in the first run: whatever its line printed would break the
    // comparison of the whole start-up text.
    WriteFileBytes(dir + "/ZAL.INI", "colour = nonsense\n");

    RunResult r = RunOnFreedoom(dir, "q\n", {"-config", "X.INI"});
    EXPECT_EQ(r.status, 0);
    // The expected order shows two passes over the command line. The first only picks the
    // configuration file, whose options then print "Expert mode ON."; the second handles the
    // arguments in order, and there -config does no more than print its name.
    EXPECT_EQ(Replies(r)[0],
              kBanner + "Expert mode ON.\nMain WAD file: " + FreedoomWad() +
                  ".\nConfig file: X.INI.\n\nLoading main WAD file: " +
                  FreedoomWad() + "...\n");

    /* Only the exact "-config" chooses the file; the parser still takes it. */
    WriteFileBytes(dir + "/ZAL.INI", "infobar = off\n");
    r = RunOnFreedoom(dir, "q\n", {"-CONFIG", "X.INI"});
    EXPECT_EQ(Replies(r)[0],
              kBanner + "Info bar hidden.\nMain WAD file: " + FreedoomWad() +
                  ".\nConfig file: X.INI.\n\nLoading main WAD file: " +
                  FreedoomWad() + "...\n");

    /* "-config" as the last argument: ZAL.INI is read, then the error. */
    r = RunZal({"-config"}, "", dir);
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.out, kBanner + "Info bar hidden.\n" +
                         Fatal("missing argument after \"-config\""));
}

TEST(Startup, ConfigFileLinesSetOptions)
{
    std::string dir = MakeTempDir("cfg");
    // Names may have blanks before them and tabs before the '=', and the case of names and switch
    // values does not matter. A number without digits is 0, as for video. bgi keeps its trailing
    // blanks, hence "VGA  ." below. pwad takes the rest of the line as one name, "A.WAD B.WAD",
    // while file splits at blanks and tabs into C.WAD and D.WAD and adds nothing when empty. A
    // carriage return before the line end is not part of the value.
    WriteFileBytes(dir + "/ZAL.INI",
                   "# a comment, then an empty line\n"
                   "\n"
                   "expert = yes\n"
                   "  Quieter=TRUE\n"
                   "quiet\t= on\n"
                   "debug = 0\n"
                   "zoom = 12abc\n"
                   "video =\n"
                   "bgi = VGA  \n"
                   "pwad = A.WAD B.WAD\n"
                   "file = C.WAD\tD.WAD  \n"
                   "file =\n"
                   "swapbuttons = Off\r\n"
                   "main=" + std::string(FreedoomWad()) + "\n");
    // There is no -w here because the file's own main= names the WAD. +qq comes after the file has
    // been read, so it overrides the file's Quieter=TRUE.
    RunResult r = RunZal({"+qq"}, "q\n", dir);
    ASSERT_EQ(r.status, 0) << r.out;
    std::string fd = FreedoomWad();
    EXPECT_EQ(Replies(r)[0],
              kBanner +
                  "Expert mode ON.\nQuieter mode ON.\nQuiet mode ON.\n"
                  "Debug mode OFF.\nInitial zoom factor: 12.\n"
                  "Default video mode: 0.\nDefault video driver: VGA  .\n"
                  "Patch WAD file: A.WAD B.WAD.\nPatch WAD file: C.WAD.\n"
                  "Patch WAD file: D.WAD.\nMouse buttons restored.\n"
                  "Main WAD file: " + fd + ".\n"
                  "Quieter mode OFF.\n"
                  "\nLoading main WAD file: " + fd + "...\n"
                  "Warning: patch WAD file \"A.WAD B.WAD\" doesn't exist.  Ignored.\n"
                  "Warning: patch WAD file \"C.WAD\" doesn't exist.  Ignored.\n"
                  "Warning: patch WAD file \"D.WAD\" doesn't exist.  Ignored.\n");
}

// Lines take effect one by one, so the good first line prints its message before the bad one ends
// the run. A line of blanks is an error although an empty one is skipped. A switch needs a value
// it knows, so an empty one is refused, and the message repeats the option's name as the file
// spells it. Short forms such as "d" belong to the command line only.
TEST(Startup, ConfigFileErrorsAreFatal)
{
    struct Case {
        std::string line;
        std::string message;
    } cases[] = {
        {"   \t \n", "invalid line in ZAL.INI (ends prematurely)"},
        {"expert\n", "invalid line in ZAL.INI (ends prematurely)"},
        {"debug yes\n", "invalid line in ZAL.INI (no '=')"},
        {"debug = maybe\n", "invalid value for option debug: \"maybe\""},
        {"Debug = \n", "invalid value for option Debug: \"\""},
        {"d = yes\n", "Invalid option in ZAL.INI: \"d\""},
        {"nosuch = 1\n", "Invalid option in ZAL.INI: \"nosuch\""},
    };
    std::string dir = MakeTempDir("badcfg");
    for (const Case &c : cases) {
        WriteFileBytes(dir + "/ZAL.INI", "expert = yes\n" + c.line);
        RunResult r = RunZal({}, "", dir);
        EXPECT_EQ(r.status, 5) << c.line;
        EXPECT_EQ(r.out, kBanner + "Expert mode ON.\n" + Fatal(c.message)) << c.line;
    }
}

/*
 * A line is read in pieces of 1023 characters, each taken as a line of its
 * own; a comment needs its '#' in the first column; a last line of one
 * character, without its line end, is as empty as a line end alone.
 */
TEST(Startup, ConfigFileLinePieces)
{
    std::string dir = MakeTempDir("cfgpieces");
    // "bgi = " is 6 characters, so with 1017 more the first piece is exactly 1023 long. "zoom = 3"
    // then starts the second piece and is obeyed as a line of its own, although no line end
    // separates the two.
    std::string value(1017, 'A');
    WriteFileBytes(dir + "/ZAL.INI", "bgi = " + value + "zoom = 3\n");
    RunResult r = RunOnFreedoom(dir, "q\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Replies(r)[0], StartWith("Default video driver: " + value + ".\n"
                                       "Initial zoom factor: 3.\n", ""));

    // One character more leaves "B" and the line end as the second piece: an option name with
    // nothing after it. The first piece has already been applied, so its message precedes the
    // error.
    WriteFileBytes(dir + "/ZAL.INI", "bgi = " + value + "B\n");
    r = RunOnFreedoom(dir, "q\n");
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.out, kBanner + "Default video driver: " + value + ".\n" +
                         Fatal("invalid line in ZAL.INI (ends prematurely)"));

    // The first line is skipped as a comment. In the second the blank is passed over and '#' is
    // read as an option name; what follows is "infobar" and not '=', which gives the error.
    WriteFileBytes(dir + "/ZAL.INI", "#expert = yes\n # infobar = no\n");
    r = RunOnFreedoom(dir, "q\n");
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.out, kBanner + Fatal("invalid line in ZAL.INI (no '=')"));

    // The final "x" has no line end and is ignored, whereas the "B" above, with its line end, was
    // fatal.
    WriteFileBytes(dir + "/ZAL.INI", "expert = yes\nx");
    r = RunOnFreedoom(dir, "q\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Replies(r)[0], StartWith("Expert mode ON.\n", ""));
}

// Linux file names are case-sensitive, so opening "ZAL.INI" directly would miss this file. The
// expected text has the option's message where the warning would otherwise stand.
TEST(Startup, ConfigFileNameIgnoresLetterCase)
{
    std::string dir = MakeTempDir("cfgcase");
    WriteFileBytes(dir + "/zal.ini", "expert = yes\n");
    RunResult r = RunOnFreedoom(dir, "q\n");
    EXPECT_EQ(Replies(r)[0], StartWith("Expert mode ON.\n", ""));
}

TEST(Startup, DebugModeWritesAStampedLog)
{
    std::string dir = MakeTempDir("log");
    RunResult r = RunOnFreedoom(dir, "q\n", {"-d"});
    ASSERT_EQ(r.status, 0);
    std::string log = ReadFileBytes(dir + "/ZAL.LOG");
    // The stamp has the layout of ctime without its line end: 24 characters, the day padded with a
    // blank, and seconds allowed up to a leap second. The whole log must match, so it may hold
    // only these two lines.
    std::regex stamped(
        "(Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
        "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] "
        "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}: Welcome to ZAL!\n"
        ".{24}: The end!\n");
    EXPECT_TRUE(std::regex_match(log, stamped)) << log;

    /* A fatal error is logged too, without a stamp. */
    r = RunOnFreedoom(dir, "i nosuch.raw thing\n", {"-d"});
    EXPECT_EQ(r.status, 5);
    log = ReadFileBytes(dir + "/ZAL.LOG");
    std::string tail = Fatal("error opening input file \"NOSUCH.RAW\"");
    // Keeps substr(24) below within the string, since it throws when the log is shorter than the
    // stamp. Comparing everything after the stamp also shows that the second run started a new log
    // instead of adding to the first, and that a fatal error leaves no "The end!" line.
    ASSERT_GE(log.size(), 24 + tail.size());
    EXPECT_EQ(log.substr(24), ": Welcome to ZAL!\n" + tail);
}

TEST(Startup, LogThatCannotBeCreatedOnlyWarns)
{
    std::string dir = MakeTempDir("nolog");
    // A folder in the log's place makes opening it fail even for root, whom file permissions would
    // not stop.
    mkdir((dir + "/ZAL.LOG").c_str(), 0755);
    RunResult r = RunOnFreedoom(dir, "q\n", {"-d"});
    EXPECT_EQ(r.status, 0);
    std::string fd = FreedoomWad();
    // The warning has no line end of its own; the line feed that begins the loading message ends
    // it. The run then goes on without a log.
    EXPECT_EQ(Replies(r)[0],
              kBanner + kNoConfig + "Main WAD file: " + fd + ".\nDebug mode ON.\n" +
                  "Warning: Could not open log file \"ZAL.LOG\"" +
                  "\nLoading main WAD file: " + fd + "...\n");
}

TEST(Startup, DefaultMainWadIsLookedForInTheGameFolders)
{
    std::string dir = MakeTempDir("search");
    std::string wads = MakeTempDir("wads");
    // Links let the same IWAD appear under other names and in other folders without copying it.
    ASSERT_EQ(symlink(FreedoomWad(), (wads + "/doom.wad").c_str()), 0);

    RunResult r = RunZal({}, "q\n", dir, {"DOOMWADDIR=" + wads});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Replies(r)[0],
              kBanner + kNoConfig + "\nLoading main WAD file: " + wads + "/doom.wad...\n");

    // DOOMWADPATH is a list separated by colons. The folder that does not exist is passed over,
    // and the search stops at the first one that holds the file.
    r = RunZal({}, "q\n", dir,
               {"DOOMWADDIR=", "DOOMWADPATH=/nonexistent:" + wads + ":/tmp"});
    EXPECT_EQ(Replies(r)[0],
              kBanner + kNoConfig + "\nLoading main WAD file: " + wads + "/doom.wad...\n");

    /* A DOOM.WAD here, in any letter case, comes first. */
    ASSERT_EQ(symlink(FreedoomWad(), (dir + "/Doom.Wad").c_str()), 0);
    // The file here is "Doom.Wad", but the message shows the default name DOOM.WAD; for a file
    // found in a game folder it shows the folder and the name as spelled there.
    r = RunZal({}, "q\n", dir, {"DOOMWADDIR=" + wads});
    EXPECT_EQ(Replies(r)[0],
              kBanner + kNoConfig + "\nLoading main WAD file: DOOM.WAD...\n");
}

TEST(Startup, WithoutDoomWadFreedoomsIwadOpensFromTheSameFolders)
{
    std::string dir = MakeTempDir("fallback");
    std::string wads = MakeTempDir("fdwads");
    std::string doom = MakeTempDir("doomwads");
    ASSERT_EQ(symlink(FreedoomWad(), (wads + "/freedoom1.wad").c_str()), 0);
    // Builds the whole start-up text for a fallback to path: the notice takes the place of the
    // "Main WAD file" line, which appears only when an option names the file.
    auto fallback = [](const std::string &path) {
        return kBanner + kNoConfig + "No DOOM.WAD found: opening Freedoom's " + path +
               " instead.\n\nLoading main WAD file: " + path + "...\n";
    };

    RunResult r = RunZal({}, "q\n", dir, {"DOOMWADDIR=" + wads});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Replies(r)[0], fallback(wads + "/freedoom1.wad"));

    /* A DOOM.WAD in any folder comes before Freedoom in an earlier one. */
    ASSERT_EQ(symlink(FreedoomWad(), (doom + "/DOOM.WAD").c_str()), 0);
    // The search makes two rounds, first for DOOM.WAD through all the folders and only then for
    // Freedoom. A single round would stop at DOOMWADDIR, which holds freedoom1.wad, and never
    // reach the folder in DOOMWADPATH.
    r = RunZal({}, "q\n", dir, {"DOOMWADDIR=" + wads, "DOOMWADPATH=" + doom});
    EXPECT_EQ(Replies(r)[0],
              kBanner + kNoConfig + "\nLoading main WAD file: " + doom + "/DOOM.WAD...\n");

    /* Freedoom's IWAD here comes first among the Freedoom files. */
    ASSERT_EQ(symlink(FreedoomWad(), (dir + "/freedoom1.wad").c_str()), 0);
    r = RunZal({}, "q\n", dir, {"DOOMWADDIR=" + wads});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Replies(r)[0], fallback("freedoom1.wad"));
}

// The name given is the same as the default, and the game folder holds a matching file, yet the
// run fails. What turns the search off is that the user named a file, not which name it was.
TEST(Startup, MainWadNamedByTheUserIsNotLookedFor)
{
    std::string dir = MakeTempDir("nosearch");
    std::string wads = MakeTempDir("wads2");
    ASSERT_EQ(symlink(FreedoomWad(), (wads + "/doom.wad").c_str()), 0);
    RunResult r = RunZal({"-w", "DOOM.WAD"}, "q\n", dir, {"DOOMWADDIR=" + wads});
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.out, kBanner + kNoConfig + "Main WAD file: DOOM.WAD.\n" +
                         "\nLoading main WAD file: DOOM.WAD...\n" +
                         Fatal("error opening \"DOOM.WAD\""));
}

/* A folder is no file: a missing configuration or patch file. */
TEST(Startup, FoldersAreFilesThatDoNotExist)
{
    std::string dir = MakeTempDir("folders");
    mkdir((dir + "/ZAL.INI").c_str(), 0755);
    mkdir((dir + "/PATCH.WAD").c_str(), 0755);
    RunResult r = RunOnFreedoom(dir, "r patch.wad\nq\n", {"-pw", "patch.wad"});
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> rep = Replies(r);
    // One element each for the start-up, the r command and the final q; the size is checked before
    // rep[1] is read.
    ASSERT_EQ(rep.size(), 3u);
    const std::string ignored =
        "Warning: patch WAD file \"PATCH.WAD\" doesn't exist.  Ignored.\n";
    EXPECT_EQ(rep[0], StartWith("Warning: Configuration file not found (ZAL.INI)\n",
                                "Patch WAD file: patch.wad.\n") + ignored);
    EXPECT_EQ(rep[1], ignored);

    // The same folder that is only ignored as a patch is fatal as the main WAD, since nothing can
    // be edited without one. The main WAD's name also keeps its letter case in the messages,
    // unlike a patch's.
    r = RunZal({"-w", "patch.wad"}, "q\n", dir);
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.out, kBanner + kNoConfig + "Main WAD file: patch.wad.\n" +
                         "\nLoading main WAD file: patch.wad...\n" +
                         Fatal("error opening \"patch.wad\""));
}

TEST(Startup, PatchNamesAreUpperCasedAndFoundInAnyCase)
{
    std::string dir = MakeTempDir("pcase");
    mkdir((dir + "/Maps").c_str(), 0755);
    // The folder is "Maps", the option says "maps" and the program reports "MAPS", so each part of
    // the path has to be matched without regard to case, not just the file name. The single entry
    // is new to the main WAD, which is why it is reported as added.
    WriteFileBytes(dir + "/Maps/mymap.wad", BuildWad("PWAD", {{"ZALTEST", "abc"}}));
    RunResult r = RunOnFreedoom(dir, "w\nq\n", {"-file", "maps/mymap.wad"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> rep = Replies(r);
    EXPECT_EQ(rep[0], StartWith(kNoConfig, "Patch WAD file: maps/mymap.wad.\n") +
                          "Loading patch WAD file: MAPS/MYMAP.WAD...\n"
                          "   [Adding new entry ZALTEST]\n");
    // The name is padded to 20 columns and a longer one pushes the rest to the right, so the line
    // is built from the real path. The fixed text takes 33 characters, which leaves room for a
    // path of 166; a longer one would be cut and the comparison would fail.
    char line[200];
    snprintf(line, sizeof line, "%-20s  IWAD  (Main wad file for DOOM)\n", FreedoomWad());
    EXPECT_EQ(rep[1], std::string(line) +
                          "MAPS/MYMAP.WAD        PWAD  (Patch wad file for ZALTEST)\n");
}
