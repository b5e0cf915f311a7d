/*
 * zal.cpp -- the program shell: start-up and shut-down, the option
 * settings from ZAL.INI and the command line, the log, fatal errors, the
 * two sounds, and the text command prompt.
 *
 * Settings come from the built-in defaults, then the configuration file,
 * then the command line; they last for the run and are never written back.
 */
#include "shell/shell.h"
#include "zal.h"
#include "platform/platform.h"
#include "diagnostics/diagnostics.h"
#include "display/gfx.h"
#include "memory/memory.h"
#include "editor/editor.h"
#include "textures/textures.h"
#include "wad/wads.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

/* The default name of the main WAD; kept apart so it can be told from a
   name the user gave, even the same one. */
static const char DefaultMainWad[] = "DOOM.WAD";

int16_t Debug = 0;
int16_t SwapButtons = 0;
int16_t Quiet = 0;
int16_t Quieter = 0;
int16_t Expert = 0;
const char *CfgFile = "ZAL.INI";
int16_t InitialScale = 8;
int16_t VideoMode = 2;
const char *BGIDriver = "VESA";
int16_t FakeCursor = 0;
int16_t Colour2 = 0;
int16_t InfoShown = 1;
int16_t AdditiveSelBox = 0;
const char *MainWad = DefaultMainWad;
const char **PatchWads = nullptr;
const char *PortProgram = "chocolate-doom";
const char *PortArgs = "-iwad %i -file %f -warp %e %m";
int16_t AutoSaveMinutes = 5;

static const char LogFileName[] = "ZAL.LOG";

/* A fatal error leaves the terminal as the user had it. */
[[maybe_unused]] static const bool ConsoleRegistered =
    (RegisterCleanUp(SysConsoleRestore, CLEANUP_SCREEN),
     RegisterSafeCleanUp(SysConsoleRestore), true);

/* ---------------------------------------------------------------- */
/* Option table                                                      */
/* ---------------------------------------------------------------- */

enum OptionKind {
    OPTKIND_FLAG    = 0,        /* int16_t: '-' sets 1, '+' sets 0 */
    OPTKIND_INTEGER = 1,        /* int16_t from the next argument */
    OPTKIND_STRING  = 2,        /* const char * from the next argument */
    OPTKIND_APPEND  = 3,        /* one item appended to a list */
    OPTKIND_LIST    = 4,        /* items appended up to the next option */
    OPTKIND_END     = 5         /* end of the table */
};

/*
 * One row per option, searched from the top; the first row that matches
 * wins.  short_name is what follows '-' or '+' on the command line (none:
 * the long name only); long_name is accepted there too and is the only key
 * of the configuration file.  msg_set is printed when a flag is set, or as
 * the label of a value; msg_cleared when a flag is cleared.  target is the
 * setting changed: int16_t * for flags and integers, const char ** for
 * strings, const char *** for lists.
 */
struct OptionRow {
    const char *short_name;
    const char *long_name;
    OptionKind  kind;
    const char *msg_set;
    const char *msg_cleared;
    void       *target;
};

static const OptionRow options[] = {
    { "d",  "debug",       OPTKIND_FLAG,    "Debug mode ON",         "Debug mode OFF",         &Debug },
    { "q",  "quiet",       OPTKIND_FLAG,    "Quiet mode ON",         "Quiet mode OFF",         &Quiet },
    { "qq", "quieter",     OPTKIND_FLAG,    "Quieter mode ON",       "Quieter mode OFF",       &Quieter },
    { "e",  "expert",      OPTKIND_FLAG,    "Expert mode ON",        "Expert mode OFF",        &Expert },
    { "sb", "swapbuttons", OPTKIND_FLAG,    "Mouse buttons swapped", "Mouse buttons restored", &SwapButtons },
    { "w",  "main",        OPTKIND_STRING,  "Main WAD file",         nullptr,                  &MainWad },
    { nullptr, "file",     OPTKIND_LIST,    "Patch WAD file",        nullptr,                  &PatchWads },
    { "pw", "pwad",        OPTKIND_APPEND,  "Patch WAD file",        nullptr,                  &PatchWads },
    { nullptr, "config",   OPTKIND_STRING,  "Config file",           nullptr,                  &CfgFile },
    { "z",  "zoom",        OPTKIND_INTEGER, "Initial zoom factor",   nullptr,                  &InitialScale },
    { "v",  "video",       OPTKIND_INTEGER, "Default video mode",    nullptr,                  &VideoMode },
    { nullptr, "bgi",      OPTKIND_STRING,  "Default video driver",  nullptr,                  &BGIDriver },
    { "fc", "fakecursor",  OPTKIND_FLAG,    "Fake cursor ON",        "Fake cursor OFF",        &FakeCursor },
    { "c",  "color2",      OPTKIND_FLAG,    "Alternate Things color set", "Normal Things color set", &Colour2 },
    { "i",  "infobar",     OPTKIND_FLAG,    "Info bar shown",        "Info bar hidden",        &InfoShown },
    { "a",  "addselbox",   OPTKIND_FLAG,    "Additive selection box", "Select objects in box only", &AdditiveSelBox },
    { nullptr, "port",     OPTKIND_STRING,  "Engine for test play",  nullptr,                  &PortProgram },
    { nullptr, "portargs", OPTKIND_STRING,  "Engine arguments",      nullptr,                  &PortArgs },
    { nullptr, "autosave", OPTKIND_INTEGER, "Autosave minutes",      nullptr,                  &AutoSaveMinutes },
    { nullptr, nullptr,    OPTKIND_END,     nullptr,                 nullptr,                  nullptr }
};

static const char *const UsageLines[] = {
    "Usage:",
    "ZAL [-w <main_wad_file>] [-d] [-sb] [-c] [-q] [-qq] [-e] [-a] [-i] [-z <zoom>] [-bgi <driver>] [-v <mode>] [-fc] [-config <ini_file>] [-pw <pwad_file>] [-file <pwad_files>...]",
    "   -w    Gives the name of the main wad file. (also -main)  Default is DOOM.WAD",
    "   -d    Enter debug mode. (also -debug)",
    "   -c    Use the alternate Things color set (also -color2)",
    "   -q    Suppresses some sounds. (also -quiet)",
    "   -qq   Suppresses all sounds. (also -quieter)",
    "   -e    Stops prompts for confirmation. (also -expert)",
    "   -a    To have an additive selection box (also -addselbox)",
    "   -i    Show the info bar in the editors (also -infobar)",
    "   -z    Set the initial zoom factor for the editors. (also -zoom)",
    "   -v    Set the default video mode number (also -video)",
    "   -bgi  Set the default video driver (*.BGI file)",
    "   -fc   Use a \"fake\" mouse cursor (also -fakecursor)",
    "   -sb   Swaps the mouse buttons. (also -swapbuttons)",
    "   -pw   To add one patch wad file to be loaded (may be repeated). (also -pwad)",
    "   -file To add a list of patch wad files to be loaded.",
    "   -config Gives the name of the config file.",
    "Put a '+' instead of a '-' before boolean options to reverse their effect.",
};

static const char *const CreditLines[] = {
    "ZAL " ZAL_VERSION " -- DOOM level editor and WAD archive utility",
    "Runs on Linux (SDL2 or headless); ? lists the commands, README.md the rest.",
};

/* ---------------------------------------------------------------- */
/* Option parsing                                                    */
/* ---------------------------------------------------------------- */

void AppendItemToList(const char ***list, const char *item)
{
    int count = 0;
    if (*list == nullptr) {
        *list = (const char **)GetMemory(2 * sizeof(const char *));
    } else {
        while ((*list)[count] != nullptr)
            count++;
        *list = (const char **)ResizeMemory(*list,
                                            (count + 2) * sizeof(const char *));
    }
    (*list)[count] = item;
    (*list)[count + 1] = nullptr;
}

/*
 * The decimal value as the C library's atoi reads it: leading blanks, a
 * sign, digits up to anything else; no digits give 0.  The result is cut
 * to 16 bits, as the setting is.
 */
static int16_t ParseInteger(const char *s)
{
    while (isspace((unsigned char)*s))
        s++;
    int negative = 0;
    if (*s == '-' || *s == '+')
        negative = (*s++ == '-');
    uint32_t value = 0;
    while (isdigit((unsigned char)*s))
        value = value * 10 + (uint32_t)(*s++ - '0');
    if (negative)
        value = 0u - value;
    return (int16_t)(uint16_t)value;
}

/* Heap copies of names and values, kept for the whole run. */
static const char **RunStrings = nullptr;

static char *HeapCopy(const char *s, size_t len)
{
    char *copy = (char *)GetMemory(len + 1);
    memcpy(copy, s, len);
    copy[len] = '\0';
    AppendItemToList(&RunStrings, copy);
    return copy;
}

static void SetFlag(const OptionRow *row, int16_t value)
{
    *(int16_t *)row->target = value;
    const char *msg = value ? row->msg_set : row->msg_cleared;
    if (msg != nullptr)
        printf("%s.\n", msg);
}

static void SetInteger(const OptionRow *row, const char *value)
{
    *(int16_t *)row->target = ParseInteger(value);
    printf("%s: %d.\n", row->msg_set, *(int16_t *)row->target);
}

static void SetString(const OptionRow *row, const char *value)
{
    *(const char **)row->target = value;
    printf("%s: %s.\n", row->msg_set, value);
}

static void AddItem(const OptionRow *row, const char *value)
{
    AppendItemToList((const char ***)row->target, value);
    printf("%s: %s.\n", row->msg_set, value);
}

void ParseCommandLineOptions(int argc, char *argv[])
{
    for (int i = 0; i < argc; i++) {
        const char *arg = argv[i];
        if (arg[0] != '-' && arg[0] != '+')
            ProgError("options must start with '-' or '+'");
        if (strcmp(arg, "-?") == 0 || strcasecmp(arg, "-h") == 0
            || strcasecmp(arg, "-help") == 0) {
            Usage(stdout);
            exit(0);
        }
        const OptionRow *row = options;
        for (; row->kind != OPTKIND_END; row++) {
            if (row->short_name != nullptr
                && strcasecmp(arg + 1, row->short_name) == 0)
                break;
            if (strcasecmp(arg + 1, row->long_name) == 0)
                break;
        }
        if (row->kind == OPTKIND_END)
            ProgError("invalid argument: \"%s\"", arg);

        switch (row->kind) {
        case OPTKIND_FLAG:
            SetFlag(row, arg[0] == '-' ? 1 : 0);
            break;
        case OPTKIND_INTEGER:
        case OPTKIND_STRING:
        case OPTKIND_APPEND:
        case OPTKIND_LIST:
            if (i + 1 >= argc)
                ProgError("missing argument after \"%s\"", arg);
            if (row->kind == OPTKIND_INTEGER)
                SetInteger(row, argv[++i]);
            else if (row->kind == OPTKIND_STRING)
                SetString(row, argv[++i]);
            else if (row->kind == OPTKIND_APPEND)
                AddItem(row, argv[++i]);
            else
                while (i + 1 < argc && argv[i + 1][0] != '-'
                       && argv[i + 1][0] != '+')
                    AddItem(row, argv[++i]);
            break;
        default:
            ProgError("unknown option type (BUG!)");
        }
    }
}

static int IsWord(const char *value, const char *const *words)
{
    for (; *words != nullptr; words++)
        if (strcasecmp(value, *words) == 0)
            return 1;
    return 0;
}

void ParseConfigFileOptions(const char *filename)
{
    static const char *const yes[] = { "yes", "true", "on", "1", nullptr };
    static const char *const no[] = { "no", "false", "off", "0", nullptr };

    FILE *f = SysFileOpen(filename, "r");
    if (f == nullptr) {
        printf("Warning: Configuration file not found (%s)\n", filename);
        return;
    }
    char line[1024];
    while (fgets(line, sizeof line, f) != nullptr) {
        /* A file written on Windows ends its lines in CR LF: one line end. */
        size_t len = strlen(line);
        if (len >= 2 && line[len - 2] == '\r' && line[len - 1] == '\n') {
            line[len - 2] = '\n';
            line[--len] = '\0';
        }
        if (line[0] == '#' || len < 2)
            continue;
        if (line[len - 1] == '\n')
            line[--len] = '\0';

        char *p = line;
        while (isspace((unsigned char)*p))
            p++;
        char *key = p;
        while (*p != '\0' && *p != '=' && !isspace((unsigned char)*p))
            p++;
        if (*p == '\0')
            ProgError("invalid line in %s (ends prematurely)", filename);
        if (isspace((unsigned char)*p)) {
            *p++ = '\0';
            while (isspace((unsigned char)*p))
                p++;
            if (*p != '=')
                ProgError("invalid line in %s (no '=')", filename);
        }
        *p++ = '\0';
        while (isspace((unsigned char)*p))
            p++;
        char *value = p;

        const OptionRow *row = options;
        while (row->kind != OPTKIND_END && strcasecmp(key, row->long_name) != 0)
            row++;
        if (row->kind == OPTKIND_END)
            ProgError("Invalid option in %s: \"%s\"", filename, key);

        switch (row->kind) {
        case OPTKIND_FLAG:
            if (IsWord(value, yes))
                SetFlag(row, 1);
            else if (IsWord(value, no))
                SetFlag(row, 0);
            else
                ProgError("invalid value for option %s: \"%s\"", key, value);
            break;
        case OPTKIND_INTEGER:
            SetInteger(row, value);
            break;
        case OPTKIND_STRING:
            SetString(row, HeapCopy(value, strlen(value)));
            break;
        case OPTKIND_APPEND:
            AddItem(row, HeapCopy(value, strlen(value)));
            break;
        case OPTKIND_LIST:
            for (char *w = value; *w != '\0';) {
                if (isspace((unsigned char)*w)) {
                    w++;
                    continue;
                }
                char *end = w;
                while (*end != '\0' && !isspace((unsigned char)*end))
                    end++;
                AddItem(row, HeapCopy(w, (size_t)(end - w)));
                w = end;
            }
            break;
        default:
            ProgError("unknown option type (BUG!)");
        }
    }
    fclose(f);
}

void Usage(FILE *where)
{
    for (const char *line : UsageLines)
        fprintf(where, "%s\n", line);
}

void Credits(FILE *where)
{
    for (const char *line : CreditLines)
        fprintf(where, "%s\n", line);
    fprintf(where, "\n");
}

/* ---------------------------------------------------------------- */
/* Start-up                                                          */
/* ---------------------------------------------------------------- */

/* Freedoom's IWAD of episodes and missions, the free stand-in for DOOM.WAD. */
static const char FreedoomMainWad[] = "freedoom1.wad";

/*
 * DOOM.WAD rarely sits in the current folder on this system; without a
 * name from the user, look where the game packages put it, and failing
 * that for Freedoom's IWAD in the same folders.
 */
static void LocateDefaultMainWad(void)
{
    if (MainWad != DefaultMainWad || Exists(MainWad))
        return;
    std::vector<std::string> dirs;
    const char *dir = getenv("DOOMWADDIR");
    if (dir != nullptr && *dir)
        dirs.push_back(dir);
    if (const char *path = getenv("DOOMWADPATH")) {
        std::string all = path;
        size_t start = 0;
        while (start <= all.size()) {
            size_t colon = all.find(':', start);
            if (colon == std::string::npos)
                colon = all.size();
            if (colon > start)
                dirs.push_back(all.substr(start, colon - start));
            start = colon + 1;
        }
    }
    dirs.push_back("/usr/local/share/games/doom");
    dirs.push_back("/usr/share/games/doom");
    char found[4096];
    for (const std::string &d : dirs) {
        std::string name = d + "/" + DefaultMainWad;
        if (SysFileFind(name.c_str(), found, sizeof found)) {
            MainWad = HeapCopy(found, strlen(found));
            return;
        }
    }
    dirs.insert(dirs.begin(), ".");
    for (const std::string &d : dirs) {
        std::string name = d == "." ? FreedoomMainWad : d + "/" + FreedoomMainWad;
        if (SysFileFind(name.c_str(), found, sizeof found)) {
            MainWad = HeapCopy(found, strlen(found));
            printf("No %s found: opening Freedoom's %s instead.\n", DefaultMainWad,
                   MainWad);
            return;
        }
    }
}

/*
 * "--help" and "--version" answer as every command-line program does,
 * before the banner and the configuration file; 1 when one was given.
 */
static int AnswerGnuOption(int argc, char *argv[])
{
    for (int i = 0; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0) {
            Usage(stdout);
            return 1;
        }
        if (strcmp(argv[i], "--version") == 0) {
            printf("ZAL %s\n", ZAL_VERSION);
            return 1;
        }
    }
    return 0;
}

int ZalMain(int argc, char *argv[])
{
    argc--;
    argv++;
    if (AnswerGnuOption(argc, argv))
        return 0;
    Credits(stdout);
    InitSwap();
    for (int i = 0; i < argc - 1; i++)
        if (strcmp(argv[i], "-config") == 0) {
            CfgFile = argv[i + 1];
            break;
        }
    ParseConfigFileOptions(CfgFile);
    ParseCommandLineOptions(argc, argv);
    if (Debug) {
        logfile = SysFileCreate(LogFileName, "w");
        if (logfile == nullptr)
            printf("Warning: Could not open log file \"%s\"", LogFileName);
        LogMessage(": Welcome to ZAL!\n");
    }
    if (Quieter)
        Quiet = 1;
    LocateDefaultMainWad();
    OpenMainWad(MainWad);
    /* The names are arguments or heap copies, so they may be changed. */
    for (int i = 0; PatchWads != nullptr && PatchWads[i] != nullptr; i++) {
        char *name = (char *)PatchWads[i];
        for (char *c = name; *c; c++)
            *c = (char)toupper((unsigned char)*c);
        OpenPatchWad(name);
    }
    CloseUnusedWadFiles();
    MainLoop();
    CloseWadFiles();
    LogMessage(": The end!\n");
    if (logfile != nullptr) {
        fclose(logfile);
        logfile = nullptr;
    }
    return 0;
}

/* ---------------------------------------------------------------- */
/* The command prompt                                                */
/* ---------------------------------------------------------------- */

/* A command gets its tokens, argv[0] the command word; 1 ends the loop. */
typedef int (*CommandFunc)(int argc, char *argv[]);

/* The file name of a path: what follows its last '/' or '\\'. */
static const char *BaseName(const char *path)
{
    const char *base = path;
    for (const char *c = path; *c; c++)
        if (*c == '/' || *c == '\\')
            base = c + 1;
    return base;
}

/*
 * The file of that name among the open WADs: the name compared ignoring
 * case, or the same file reached by another name (so that no spelling of
 * a path can overwrite a WAD that is being read), or, for a name without
 * a folder, the file name of a WAD opened with a path (the main WAD found
 * in the game folders answers to "freedoom1.wad").
 */
static WadFile *FindOpenWad(const char *name)
{
    for (WadFile *w = WadFileList; w != nullptr; w = w->next)
        if (strcasecmp(w->file_name, name) == 0)
            return w;
    for (WadFile *w = WadFileList; w != nullptr; w = w->next)
        if (SysFileSame(name, w->stream))
            return w;
    if (BaseName(name) == name)
        for (WadFile *w = WadFileList; w != nullptr; w = w->next)
            if (strcasecmp(BaseName(w->file_name), name) == 0)
                return w;
    return nullptr;
}

static int ValidEntryName(const char *name)
{
    return strlen(name) <= 8 && strchr(name, '.') == nullptr;
}

static FILE *CreateOutput(const char *name, const char *mode)
{
    FILE *f = SysFileCreate(name, mode);
    if (f == nullptr)
        ProgError("error opening output file \"%s\"", name);
    return f;
}

/* A full disk shows only when the buffers go out; that is no success. */
static void CloseOutput(FILE *f)
{
    int failed = ferror(f);
    if (fclose(f) != 0 || failed)
        ProgError("error writing to file");
}

/*
 * Listings into a file would truncate an open WAD given as the output;
 * refuse as build and group do.
 */
static int OutputIsOpenWad(const char *name)
{
    if (FindOpenWad(name) == nullptr)
        return 0;
    printf("[File \"%s\" is opened and cannot be overwritten.]\n", name);
    return 1;
}

/* Listing files open with the banner and close with the end line. */
static FILE *OpenListing(const char *name)
{
    FILE *f = CreateOutput(name, "w");
    Credits(f);
    return f;
}

static void CloseListing(FILE *f)
{
    fprintf(f, "\nEnd of file.\n");
    CloseOutput(f);
}

static int CmdHelp(int, char *[]);

static int CmdWads(int, char *[])
{
    WadFile *w = WadFileList;
    if (w == nullptr)
        return 0;
    printf("%-20s  IWAD  (Main wad file for %s)\n", w->file_name,
           GameDoom2 ? "DOOM II" : "DOOM");
    for (w = w->next; w != nullptr; w = w->next) {
        /* The name ends at its first NUL; what follows is no part of it. */
        char name[9] = {};
        if (w->entry_count > 0)
            memcpy(name, w->entries[0].name, strnlen(w->entries[0].name, 8));
        int16_t e, m;
        if (name[0] == 'E' && name[2] == 'M')
            printf("%-20s  PWAD  (Patch wad file for episode %c level %c)\n",
                   w->file_name, name[1], name[3]);
        else if (ParseLevelName(name, &e, &m))
            printf("%-20s  PWAD  (Patch wad file for level %s)\n",
                   w->file_name, name);
        else
            printf("%-20s  PWAD  (Patch wad file for %s)\n", w->file_name, name);
    }
    return 0;
}

static int CmdQuit(int, char *[])
{
    printf("Goodbye...\n");
    return 1;
}

/* A token's decimal value; out-of-range numbers stay out of range. */
static long TokenValue(const char *s)
{
    return strtol(s, nullptr, 10);
}

/*
 * A level typed whole, MAPnn or ExMy, in either game; 0 when the token is
 * no level name.  Only the levels the games have are taken.
 */
static int TypedLevelName(const char *token, long *episode, long *level)
{
    int16_t e, m;
    if (!ParseLevelName(token, &e, &m))
        return 0;
    if (e == 0 ? m > 32 : e > 4) {
        printf("[Invalid game level name (%s).]\n", token);
        return -1;
    }
    *episode = e;
    *level = m;
    return 1;
}

static int CmdEdit(int argc, char *argv[])
{
    long episode = 0, level = 0;
    int typed = argc > 1 ? TypedLevelName(argv[1], &episode, &level) : 0;
    if (typed < 0)
        return 0;
    if (typed == 0 && argc > 1 && GameDoom2) {
        /* DOOM II's levels have one number: MAPnn is episode 0, mission n. */
        level = TokenValue(argv[1]);
        if (level < 1 || level > 32) {
            printf("[Invalid game level number (%s).]\n", argv[1]);
            return 0;
        }
        if (argc > 2) {
            printf("[DOOM II levels have one number, not two (%s %s).]\n",
                   argv[1], argv[2]);
            return 0;
        }
    } else if (typed == 0 && argc > 1) {
        /* Four episodes: the game's later release has a fourth, and so
           has Freedoom's IWAD. */
        episode = TokenValue(argv[1]);
        if (episode < 1 || episode > 4) {
            printf("[Invalid game episode number (%s).]\n", argv[1]);
            return 0;
        }
        if (argc > 2) {
            level = TokenValue(argv[2]);
            if (level < 1 || level > 9) {
                printf("[Invalid game level number (%s).]\n", argv[2]);
                return 0;
            }
        }
    }
    EditLevel((int16_t)episode, (int16_t)level, argv[0][0] == 'C');
    return 0;
}

static int CmdBuild(int argc, char *argv[])
{
    int16_t group = (argv[0][0] == 'G');
    if (group && (WadFileList == nullptr || WadFileList->next == nullptr)) {
        printf("[You need at least two open wad files if you want to group them.]\n");
        return 0;
    }
    if (argc < 2) {
        printf("[Wad file name argument missing.]\n");
        return 0;
    }
    if (FindOpenWad(argv[1]) != nullptr) {
        printf("[File \"%s\" is opened and cannot be overwritten.]\n", argv[1]);
        return 0;
    }
    BuildNewMainWad(argv[1], group);
    return 0;
}

static int CmdList(int argc, char *argv[])
{
    if (argc < 2) {
        printf("[Wad file name argument missing.]\n");
        return 0;
    }
    WadFile *wad = FindOpenWad(argv[1]);
    if (wad == nullptr) {
        printf("[Wad file \"%s\" is not open.]\n", argv[1]);
        return 0;
    }
    if (argc < 3) {
        ListFileDirectory(stdout, wad);
        return 0;
    }
    if (OutputIsOpenWad(argv[2]))
        return 0;
    printf("Outputting directory of \"%s\" to \"%s\".\n", wad->file_name, argv[2]);
    FILE *f = OpenListing(argv[2]);
    ListFileDirectory(f, wad);
    CloseListing(f);
    return 0;
}

static int CmdMaster(int argc, char *argv[])
{
    if (argc < 2) {
        ListMasterDirectory(stdout);
        return 0;
    }
    if (OutputIsOpenWad(argv[1]))
        return 0;
    printf("Outputting master directory to \"%s\".\n", argv[1]);
    FILE *f = OpenListing(argv[1]);
    ListMasterDirectory(f);
    CloseListing(f);
    return 0;
}

static int CmdRead(int argc, char *argv[])
{
    if (argc < 2) {
        printf("[Wad file name argument missing.]\n");
        return 0;
    }
    /* An open patch is read again under the name it was opened with; the
       main WAD is no patch. */
    WadFile *open = FindOpenWad(argv[1]);
    if (open != nullptr && open == WadFileList) {
        printf("[Wad file \"%s\" is the main wad file.]\n", argv[1]);
        return 0;
    }
    if (open != nullptr) {
        OpenPatchWad(open->file_name);
        CloseUnusedWadFiles();
        return 0;
    }
    /* The WadFile keeps the name for the rest of the run. */
    char *name = HeapCopy(argv[1], strlen(argv[1]));
    OpenPatchWad(name);
    CloseUnusedWadFiles();
    return 0;
}

static int CmdDump(int argc, char *argv[])
{
    if (argc < 2) {
        printf("[Object name argument missing.]\n");
        return 0;
    }
    if (argc < 3) {
        DumpDirectoryEntry(stdout, argv[1]);
        return 0;
    }
    if (OutputIsOpenWad(argv[2]))
        return 0;
    printf("Outputting directory entry data to \"%s\".\n", argv[2]);
    FILE *f = OpenListing(argv[2]);
    DumpDirectoryEntry(f, argv[1]);
    CloseListing(f);
    return 0;
}

static int CmdView(int argc, char *argv[])
{
    InitGfx();
    ChooseSprite(-1, -1, "Sprite viewer", argc >= 2 ? argv[1] : nullptr);
    TermGfx();
    return 0;
}

/*
 * Save and extract look the entry up before creating their file, so that
 * a mistyped name leaves an existing file of the output's name untouched.
 */
static int EntryKnown(const char *name)
{
    if (FindMasterDirIgnoringCase(MasterDir, name) != nullptr)
        return 1;
    printf("[Entry not in master directory]\n");
    return 0;
}

/*
 * The arguments of a command writing entry argv[1] to file argv[2] (of the
 * kind named): 1 when both are there, the name is valid and known, and the
 * file is no open WAD; else the refusal is printed and 0 returned.
 */
static int EntryToFileArgs(int argc, char *argv[], const char *kind,
                           const char *inuse)
{
    if (argc < 2) {
        printf("[Object name argument missing.]\n");
        return 0;
    }
    if (!ValidEntryName(argv[1])) {
        printf("[Invalid object name.]\n");
        return 0;
    }
    if (argc < 3) {
        printf("[%s file name argument missing.]\n", kind);
        return 0;
    }
    if (FindOpenWad(argv[2]) != nullptr) {
        printf("[%s]\n", inuse);
        return 0;
    }
    return EntryKnown(argv[1]);
}

static int CmdSave(int argc, char *argv[])
{
    if (!EntryToFileArgs(argc, argv, "Wad",
                         "This Wad file is already in use.  "
                         "You may not overwrite it."))
        return 0;
    printf("Saving directory entry data to \"%s\".\n", argv[2]);
    FILE *f = CreateOutput(argv[2], "wb");
    SaveDirectoryEntry(f, argv[1]);
    CloseOutput(f);
    return 0;
}

static int CmdInsert(int argc, char *argv[])
{
    if (argc < 2) {
        printf("[Raw file name argument missing.]\n");
        return 0;
    }
    if (argc < 3) {
        printf("[Object name argument missing.]\n");
        return 0;
    }
    if (!ValidEntryName(argv[2])) {
        printf("[Invalid object name.]\n");
        return 0;
    }
    FILE *raw = SysFileOpen(argv[1], "rb");
    if (raw == nullptr)
        ProgError("error opening input file \"%s\"", argv[1]);
    std::string outname = std::string(argv[2]) + ".WAD";
    if (FindOpenWad(outname.c_str()) != nullptr) {
        printf("[This Wad file is already in use (%s).  You may not overwrite it.]\n",
               outname.c_str());
        fclose(raw);
        return 0;
    }
    /* Creating the output would empty the raw file before it is read. */
    if (SysFileSame(outname.c_str(), raw)) {
        printf("[The raw file %s cannot be overwritten with its own patch wad.]\n",
               argv[1]);
        fclose(raw);
        return 0;
    }
    printf("Including new object %s in \"%s\".\n", argv[2], outname.c_str());
    FILE *f = CreateOutput(outname.c_str(), "wb");
    SaveEntryFromRawFile(f, raw, argv[2]);
    CloseOutput(f);
    fclose(raw);
    return 0;
}

static int CmdExtract(int argc, char *argv[])
{
    if (!EntryToFileArgs(argc, argv, "Raw",
                         "You may not overwrite an opened Wad file with "
                         "raw data."))
        return 0;
    printf("Saving directory entry data to \"%s\".\n", argv[2]);
    FILE *f = CreateOutput(argv[2], "wb");
    SaveEntryToRawFile(f, argv[1]);
    CloseOutput(f);
    return 0;
}

/*
 * The commands, in the order of the help text.  word is the keyword,
 * abbrev its one-letter form, alias a third accepted form; run carries the
 * command out; help is its help text (two lines for edit).
 */
struct CommandRow {
    const char *word;
    const char *abbrev;
    const char *alias;
    CommandFunc run;
    const char *help;
};

static const CommandRow commands[] = {
    { "?",      nullptr, nullptr,   CmdHelp,
      "?                                 -- to display this text" },
    { "BUILD",  "B",     nullptr,   CmdBuild,
      "B[uild] <WadFile>                 -- to build a new main WAD file" },
    { "CREATE", "C",     nullptr,   CmdEdit,
      "C[reate] [episode [level]]        -- to create and edit a new (empty) level" },
    { "DUMP",   "D",     nullptr,   CmdDump,
      "D[ump] <DirEntry> [outfile]       -- to dump a directory entry in hex" },
    { "EDIT",   "E",     nullptr,   CmdEdit,
      "E[dit] [episode [level]]          -- to edit a game level saving results to\n"
      "                                          a patch wad file" },
    { "GROUP",  "G",     nullptr,   CmdBuild,
      "G[roup] <WadFile>                 -- to group all patch wads in a file" },
    { "INSERT", "I",     nullptr,   CmdInsert,
      "I[nsert] <RawFile> <DirEntry>     -- to insert a raw file in a patch wad file" },
    { "LIST",   "L",     nullptr,   CmdList,
      "L[ist] <WadFile> [outfile]        -- to list the directory of a wadfile" },
    { "MASTER", "M",     nullptr,   CmdMaster,
      "M[aster] [outfile]                -- to list the master directory" },
    { "QUIT",   "Q",     nullptr,   CmdQuit,
      "Q[uit]                            -- to quit" },
    { "READ",   "R",     nullptr,   CmdRead,
      "R[ead] <WadFile>                  -- to read a new wad patch file" },
    { "SAVE",   "S",     nullptr,   CmdSave,
      "S[ave] <DirEntry> <WadFile>       -- to save one object to a separate file" },
    { "VIEW",   "V",     nullptr,   CmdView,
      "V[iew] [SpriteName]               -- to display the sprites" },
    { "WADS",   "W",     nullptr,   CmdWads,
      "W[ads]                            -- to display the open wads" },
    { "XTRACT", "X",     "EXTRACT", CmdExtract,
      "X[tract] <DirEntry> <RawFile>     -- to save (extract) one object to a raw file" },
};

static int CmdHelp(int, char *[])
{
    for (const CommandRow &c : commands)
        printf("%s\n", c.help);
    return 0;
}

static const CommandRow *FindCommand(const char *word)
{
    for (const CommandRow &c : commands)
        if (strcmp(word, c.word) == 0
            || (c.abbrev != nullptr && strcmp(word, c.abbrev) == 0)
            || (c.alias != nullptr && strcmp(word, c.alias) == 0))
            return &c;
    return nullptr;
}

void MainLoop(void)
{
    static char input[140];             /* 139 characters and the end */
    for (;;) {
        printf("\n[? for help]> ");
        int overlong = 0;
        if (!SysConsoleReadLine(input, sizeof input, &overlong)) {
            /* The end of the input is as good as quit. */
            printf("\n");
            CmdQuit(0, nullptr);
            return;
        }
        printf("\n");
        /* A cut-off line might name another file than meant: refuse it. */
        if (overlong) {
            printf("[Input line too long (more than 139 characters); ignored.]\n");
            continue;
        }
        for (char *c = input; *c; c++)
            *c = (char)toupper((unsigned char)*c);

        std::vector<char *> tokens;
        for (char *c = input; *c;) {
            if (*c == ' ') {
                *c++ = '\0';
                continue;
            }
            tokens.push_back(c);
            while (*c && *c != ' ')
                c++;
        }
        if (tokens.empty()) {
            printf("[Please enter a command.]\n");
            continue;
        }
        const CommandRow *cmd = FindCommand(tokens[0]);
        if (cmd == nullptr) {
            printf("[Unknown command \"%s\"!]\n", tokens[0]);
            continue;
        }
        tokens.push_back(nullptr);
        if (cmd->run((int)tokens.size() - 1, tokens.data()))
            return;
    }
}
