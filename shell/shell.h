/*
 * shell.h -- start-up, the option settings and the text command prompt.
 */
#ifndef ZAL_SHELL_SHELL_H
#define ZAL_SHELL_SHELL_H

#include "zal.h"

/* shell/shell.cpp.  The program's entry; main() only calls this.  Returns
   the exit status. */
int ZalMain(int argc, char *argv[]);

/* shell/nodecmd.cpp.  "zal --nodes ...": the node builder as a command
   for whole WAD files (argv[1] is "--nodes"); reads no configuration.
   The exit status. */
int NodesCommand(int argc, char *argv[]);

/* shell/options.cpp: the option settings. */
/* Appends a string (not copied) to a null-ended list, allocating as needed. */
void AppendItemToList(const char ***list, const char *item);
/* A NUL-ended copy of the len characters at s, kept for the whole run. */
char *KeepForRun(const char *s, size_t len);

/* Parses the arguments after the program name; argc counts only those. */
void ParseCommandLineOptions(int argc, char *argv[]);

/* Reads one configuration file; a missing file only warns. */
void ParseConfigFileOptions(const char *filename);
/* Gives back the copies of values the configuration file made, which the
   settings may still name: for a caller that puts the settings back. */
void ForgetOptionStrings(void);

/* Write the usage text / the banner to a stream. */
void Usage(FILE *where);
void Credits(FILE *where);
/* Without a main WAD named by the user and none in the current folder,
   MainWad becomes DOOM.WAD of the game folders, else Freedoom's IWAD. */
void LocateDefaultMainWad(void);

/* shell/prompt.cpp.  The text command prompt; returns when the user quits. */
void MainLoop(void);

#endif /* ZAL_SHELL_SHELL_H */
