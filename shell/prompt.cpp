/*
 * prompt.cpp -- the text command prompt: its command table, the commands
 * on WAD files and directory entries, and the loop that reads them.
 */
#include "shell/shell.h"
#include "zal.h"
#include "platform/platform.h"
#include "diagnostics/diagnostics.h"
#include "display/gfx.h"
#include "editor/editor.h"
#include "textures/textures.h"
#include "wad/wads.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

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
        char shown[33];
        ListedName(shown, name);
        if (name[0] == 'E' && name[2] == 'M' && isprint((unsigned char)name[1])
            && isprint((unsigned char)name[3]))
            printf("%-20s  PWAD  (Patch wad file for episode %c level %c)\n",
                   w->file_name, name[1], name[3]);
        else if (ParseLevelName(name, &e, &m))
            printf("%-20s  PWAD  (Patch wad file for level %s)\n",
                   w->file_name, name);
        else
            printf("%-20s  PWAD  (Patch wad file for %s)\n", w->file_name, shown);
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
    char *name = KeepForRun(argv[1], strlen(argv[1]));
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
    if (!GfxAvailable())
        return 0;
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

