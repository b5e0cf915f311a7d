/*
 * options.cpp -- the option settings: their defaults, the option table,
 * the configuration file and the command line, the usage text and the
 * banner, and where the main WAD is looked for when none is named.
 *
 * Settings come from the built-in defaults, then the configuration file,
 * then the command line; they last for the run and are never written back.
 */
#include "shell/shell.h"
#include "zal.h"
#include "platform/platform.h"
#include "diagnostics/diagnostics.h"
#include "memory/memory.h"
#include "wad/wads.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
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

char *KeepForRun(const char *s, size_t len)
{
    char *copy = (char *)GetMemory(len + 1);
    memcpy(copy, s, len);
    copy[len] = '\0';
    AppendItemToList(&RunStrings, copy);
    return copy;
}

void ForgetOptionStrings(void)
{
    for (size_t i = 0; RunStrings != nullptr && RunStrings[i] != nullptr; i++)
        FreeMemory((void *)RunStrings[i]);
    FreeMemory(RunStrings);
    RunStrings = nullptr;
}

/*
 * Gives the row's setting one value, with its message: a flag takes
 * flag, the other kinds the text (a list one item a call).  The command
 * line and the configuration file both come here.
 */
static void SetOption(const OptionRow *row, int16_t flag, const char *text)
{
    const char *msg = row->msg_set;
    switch (row->kind) {
    case OPTKIND_FLAG:
        *(int16_t *)row->target = flag;
        msg = flag ? row->msg_set : row->msg_cleared;
        if (msg != nullptr)
            printf("%s.\n", msg);
        break;
    case OPTKIND_INTEGER:
        *(int16_t *)row->target = ParseInteger(text);
        printf("%s: %d.\n", msg, *(int16_t *)row->target);
        break;
    case OPTKIND_STRING:
        *(const char **)row->target = text;
        printf("%s: %s.\n", msg, text);
        break;
    case OPTKIND_APPEND:
    case OPTKIND_LIST:
        AppendItemToList((const char ***)row->target, text);
        printf("%s: %s.\n", msg, text);
        break;
    default:
        ProgError("unknown option type (BUG!)");
    }
}

/* The row of an option named after '-' or '+' (short or long name), or
   in the configuration file (long name only); NULL when none. */
static const OptionRow *FindOption(const char *name, int longonly)
{
    for (const OptionRow *row = options; row->kind != OPTKIND_END; row++) {
        if (!longonly && row->short_name != nullptr
            && strcasecmp(name, row->short_name) == 0)
            return row;
        if (strcasecmp(name, row->long_name) == 0)
            return row;
    }
    return nullptr;
}

static int IsOptionArgument(const char *arg)
{
    return arg[0] == '-' || arg[0] == '+';
}

void ParseCommandLineOptions(int argc, char *argv[])
{
    for (int i = 0; i < argc; i++) {
        const char *arg = argv[i];
        if (!IsOptionArgument(arg))
            ProgError("options must start with '-' or '+'");
        if (strcmp(arg, "-?") == 0 || strcasecmp(arg, "-h") == 0
            || strcasecmp(arg, "-help") == 0) {
            Usage(stdout);
            exit(0);
        }
        const OptionRow *row = FindOption(arg + 1, 0);
        if (row == nullptr)
            ProgError("invalid argument: \"%s\"", arg);
        if (row->kind == OPTKIND_FLAG) {
            SetOption(row, arg[0] == '-' ? 1 : 0, nullptr);
            continue;
        }
        if (i + 1 >= argc)
            ProgError("missing argument after \"%s\"", arg);
        if (row->kind != OPTKIND_LIST)
            SetOption(row, 0, argv[++i]);
        else
            while (i + 1 < argc && !IsOptionArgument(argv[i + 1]))
                SetOption(row, 0, argv[++i]);
    }
}

static int IsWord(const char *value, const char *const *words)
{
    for (; *words != nullptr; words++)
        if (strcasecmp(value, *words) == 0)
            return 1;
    return 0;
}

/*
 * Cuts a line of the configuration file into its key and its value, in
 * place; 0 for a comment or an empty line.  A line without '=' after its
 * key ends the program.
 */
static int SplitConfigLine(char *line, const char *filename, char **key,
                           char **value)
{
    /* A file written on Windows ends its lines in CR LF: one line end. */
    size_t len = strlen(line);
    if (len >= 2 && line[len - 2] == '\r' && line[len - 1] == '\n') {
        line[len - 2] = '\n';
        line[--len] = '\0';
    }
    if (line[0] == '#' || len < 2)
        return 0;
    if (line[len - 1] == '\n')
        line[--len] = '\0';

    char *p = line;
    while (isspace((unsigned char)*p))
        p++;
    *key = p;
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
    *value = p;
    return 1;
}

/* A value of the file given to its option: a flag as yes or no, a list
   word by word; texts are copied, as the line is read over. */
static void SetOptionFromFile(const OptionRow *row, const char *key,
                              const char *value)
{
    static const char *const yes[] = { "yes", "true", "on", "1", nullptr };
    static const char *const no[] = { "no", "false", "off", "0", nullptr };

    if (row->kind == OPTKIND_FLAG) {
        if (IsWord(value, yes))
            SetOption(row, 1, nullptr);
        else if (IsWord(value, no))
            SetOption(row, 0, nullptr);
        else
            ProgError("invalid value for option %s: \"%s\"", key, value);
    } else if (row->kind == OPTKIND_INTEGER) {
        SetOption(row, 0, value);
    } else if (row->kind != OPTKIND_LIST) {
        SetOption(row, 0, KeepForRun(value, strlen(value)));
    } else {
        for (const char *w = value; *w != '\0';) {
            if (isspace((unsigned char)*w)) {
                w++;
                continue;
            }
            const char *end = w;
            while (*end != '\0' && !isspace((unsigned char)*end))
                end++;
            SetOption(row, 0, KeepForRun(w, (size_t)(end - w)));
            w = end;
        }
    }
}

void ParseConfigFileOptions(const char *filename)
{
    FILE *f = SysFileOpen(filename, "r");
    if (f == nullptr) {
        printf("Warning: Configuration file not found (%s)\n", filename);
        return;
    }
    /* Closed on every way out, a fatal error a caller traps included. */
    std::unique_ptr<FILE, int (*)(FILE *)> closer(f, fclose);
    char line[1024];
    while (fgets(line, sizeof line, f) != nullptr) {
        char *key, *value;
        if (!SplitConfigLine(line, filename, &key, &value))
            continue;
        const OptionRow *row = FindOption(key, 1);
        if (row == nullptr)
            ProgError("Invalid option in %s: \"%s\"", filename, key);
        SetOptionFromFile(row, key, value);
    }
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

/* Freedoom's IWAD of episodes and missions, the free stand-in for DOOM.WAD. */
static const char FreedoomMainWad[] = "freedoom1.wad";

/*
 * DOOM.WAD rarely sits in the current folder on this system; without a
 * name from the user, look where the game packages put it, and failing
 * that for Freedoom's IWAD in the same folders.
 */
void LocateDefaultMainWad(void)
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
            MainWad = KeepForRun(found, strlen(found));
            return;
        }
    }
    dirs.insert(dirs.begin(), ".");
    for (const std::string &d : dirs) {
        std::string name = d == "." ? FreedoomMainWad : d + "/" + FreedoomMainWad;
        if (SysFileFind(name.c_str(), found, sizeof found)) {
            MainWad = KeepForRun(found, strlen(found));
            printf("No %s found: opening Freedoom's %s instead.\n", DefaultMainWad,
                   MainWad);
            return;
        }
    }
}

