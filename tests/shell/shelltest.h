/*
 * shelltest.h -- what the shell and WAD tests share: the banner every run
 * and every listing file begins with, and runs of zal on Freedoom's IWAD.
 */
#ifndef ZAL_SHELLTEST_H
#define ZAL_SHELLTEST_H

#include "support/testutil.h"

#include <string>
#include <vector>

/* The banner: two credit lines and a blank line. */
inline const std::string kBanner =
    "ZAL 1.0 -- DOOM level editor and WAD archive utility\n"
    "Runs on Linux (SDL2 or headless); ? lists the commands, README.md the rest.\n"
    "\n";

inline const std::string kNoConfig =
    "Warning: Configuration file not found (ZAL.INI)\n";

/* Runs zal in dir with "-w <Freedoom>" before the other arguments. */
inline RunResult RunOnFreedoom(const std::string &dir, const std::string &input,
                               const std::vector<std::string> &args = {},
                               const std::vector<std::string> &env = {})
{
    std::vector<std::string> all = {"-w", FreedoomWad()};
    all.insert(all.end(), args.begin(), args.end());
    return RunZal(all, input, dir, env);
}

/* What a run on Freedoom prints before its first prompt, with no options. */
inline std::string FreedoomStart(void)
{
    std::string fd = FreedoomWad();
    return kBanner + kNoConfig + "Main WAD file: " + fd + ".\n" +
           "\nLoading main WAD file: " + fd + "...\n";
}

/* The replies to the commands of a run, element 0 being the start-up. */
inline std::vector<std::string> Replies(const RunResult &r)
{
    return PromptReplies(r.out);
}

/* The fatal-error text as the user sees it. */
inline std::string Fatal(const std::string &msg)
{
    return "\nProgram Error: *** " + msg + " ***\n";
}

#endif
