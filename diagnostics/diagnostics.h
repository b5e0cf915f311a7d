/*
 * diagnostics.h -- the ground floor every module may call: sounds, the
 * log and fatal errors, with the clean-ups a fatal error runs.
 *
 * ProgError knows no module: each module registers what must be undone
 * when the program ends on a fatal error.
 */
#ifndef ZAL_DIAGNOSTICS_DIAGNOSTICS_H
#define ZAL_DIAGNOSTICS_DIAGNOSTICS_H

#include "zal.h"

/* The warning tone (unless Quieter) and one tone (unless Quiet). */
void Beep(void);
void PlaySound(int16_t freq, int16_t msec);

/* Reports a fatal error, releases everything and exits with status 5. */
void ProgError(const char *fmt, ...) ZAL_NORETURN_PRINTF(1, 2);

/* Appends to the log in debug mode; a leading ':' stamps date and time. */
void LogMessage(const char *fmt, ...) ZAL_PRINTF(1, 2);


/*
 * The order in which a fatal error runs the clean-ups: the screen first
 * (so that the message shows on the console), then what depends on the
 * files, then the files themselves.
 */
enum CleanUpStage {
    CLEANUP_SCREEN,             /* graphics, terminal: before the message */
    CLEANUP_LEVEL,              /* the level and its swap files */
    CLEANUP_TABLES,             /* lists read to support editing */
    CLEANUP_FILES,              /* the WAD files */
    NUM_CLEANUP_STAGES
};
typedef void (*CleanUpFunc)(void);

/* Registers fn to run at that stage when ProgError ends the program; a
   function registered twice runs once.  Safe before main starts. */
void RegisterCleanUp(CleanUpFunc fn, CleanUpStage stage);

/*
 * Registers fn among the clean-ups that are safe at any moment: they run
 * when a fatal error strikes during the clean-ups of another, and when
 * SIGINT, SIGTERM, SIGHUP or SIGQUIT end the program (inside the signal
 * handler).  Such a function only removes outside traces (swap files, the
 * terminal's mode) with calls safe in a signal handler, allocates nothing
 * and may run twice.  Safe before main starts.
 */
void RegisterSafeCleanUp(CleanUpFunc fn);

/*
 * Registers the writer of the user's unsaved work (one only; a second call
 * replaces the first).  ProgError runs it after printing its message and
 * before releasing anything; SIGINT, SIGTERM, SIGHUP and SIGQUIT run it
 * before the safe clean-ups.  It runs at most once, must allocate nothing
 * and may call only what is safe in a signal handler; it says itself what
 * it wrote.  Safe before main starts.
 */
void RegisterRescue(CleanUpFunc fn);

#endif /* ZAL_DIAGNOSTICS_DIAGNOSTICS_H */
