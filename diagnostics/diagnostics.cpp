/*
 * diagnostics.cpp -- the two sounds, the log, and fatal errors with the
 * clean-ups the modules registered for them.
 */
#include "diagnostics/diagnostics.h"
#include "zal.h"
#include "platform/platform.h"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <new>

FILE *logfile = nullptr;
void (*FatalErrorTrap)(const char *message) = nullptr;

/* Plain arrays, zero before any constructor runs, so that modules may
   register from their own static initialisers. */
enum { MAX_CLEANUPS = 16 };
static CleanUpFunc CleanUps[NUM_CLEANUP_STAGES][MAX_CLEANUPS];
static int         NumCleanUps[NUM_CLEANUP_STAGES];

void RegisterCleanUp(CleanUpFunc fn, CleanUpStage stage)
{
    if (fn == nullptr || stage < 0 || stage >= NUM_CLEANUP_STAGES)
        return;
    for (int s = 0; s < NUM_CLEANUP_STAGES; s++)
        for (int i = 0; i < NumCleanUps[s]; i++)
            if (CleanUps[s][i] == fn)
                return;
    /* A clean-up left out would leave its traces behind unseen. */
    if (NumCleanUps[stage] == MAX_CLEANUPS)
        ProgError("BUG: more than %d clean-ups registered for one stage",
                  MAX_CLEANUPS);
    CleanUps[stage][NumCleanUps[stage]++] = fn;
}

static CleanUpFunc SafeCleanUps[MAX_CLEANUPS];
static volatile int NumSafeCleanUps;
static CleanUpFunc Rescue;
static volatile sig_atomic_t RescueRan;

/* The unsaved work first: the safe clean-ups remove the swap files it may
   still have to read. */
static void RunRescue(void)
{
    if (Rescue == nullptr || RescueRan)
        return;
    RescueRan = 1;
    Rescue();
}

static void RunSafeCleanUps(void)
{
    RunRescue();
    for (int i = 0; i < NumSafeCleanUps; i++)
        SafeCleanUps[i]();
}

void RegisterRescue(CleanUpFunc fn)
{
    Rescue = fn;
    SysOnTerminatingSignal(RunSafeCleanUps);
}

void RegisterSafeCleanUp(CleanUpFunc fn)
{
    if (fn == nullptr)
        return;
    for (int i = 0; i < NumSafeCleanUps; i++)
        if (SafeCleanUps[i] == fn)
            return;
    if (NumSafeCleanUps == MAX_CLEANUPS)
        ProgError("BUG: more than %d safe clean-ups registered", MAX_CLEANUPS);
    /* Stored before it is counted: a signal may come in between. */
    SafeCleanUps[NumSafeCleanUps] = fn;
    NumSafeCleanUps = NumSafeCleanUps + 1;
    SysOnTerminatingSignal(RunSafeCleanUps);
}

/* The platform's fatal errors are the program's, with its clean-ups. */
static void PlatformFatal(const char *message)
{
    ProgError("%s", message);
}

[[maybe_unused]] static const bool PlatformFatalInstalled =
    (SysSetFatalHandler(PlatformFatal), true);

static void RunCleanUps(CleanUpStage stage)
{
    for (int i = 0; i < NumCleanUps[stage]; i++)
        CleanUps[stage][i]();
}

void Beep(void)
{
    if (!Quieter)
        SysTone(640, 100);
}

void PlaySound(int16_t freq, int16_t msec)
{
    if (!Quiet)
        SysTone(freq, msec);
}

void LogMessage(const char *fmt, ...)
{
    if (!Debug || logfile == nullptr)
        return;
    if (fmt[0] == ':') {
        char stamp[25];
        SysClockString(stamp);
        fputs(stamp, logfile);
    }
    va_list ap;
    va_start(ap, fmt);
    vfprintf(logfile, fmt, ap);
    va_end(ap);
    fflush(logfile);
}

void ProgError(const char *fmt, ...)
{
    static int reporting = 0;
    va_list ap;

    /* A trapped error is the caller's to recover from; nothing is released. */
    if (FatalErrorTrap != nullptr && !reporting) {
        char message[512];
        va_start(ap, fmt);
        vsnprintf(message, sizeof message, fmt, ap);
        va_end(ap);
        void (*trap)(const char *) = FatalErrorTrap;
        FatalErrorTrap = nullptr;
        trap(message);
    }

    /* An error during the clean-up of another: say it, remove what must
       not stay behind, and stop at once (the other clean-ups may be what
       failed). */
    if (reporting) {
        printf("\nProgram Error: *** ");
        va_start(ap, fmt);
        vprintf(fmt, ap);
        va_end(ap);
        printf(" ***\n");
        fflush(stdout);
        if (logfile != nullptr)
            fflush(logfile);
        RunSafeCleanUps();
        std::_Exit(5);
    }
    reporting = 1;
    /* A signal now would run the rescue a second time, or remove the swap
       files under it: the program is ending anyway. */
    SysHoldTerminatingSignals(1);

    Beep();
    Beep();
    RunCleanUps(CLEANUP_SCREEN);
    printf("\nProgram Error: *** ");
    va_start(ap, fmt);
    vprintf(fmt, ap);
    va_end(ap);
    printf(" ***\n");
    if (Debug && logfile != nullptr) {
        fprintf(logfile, "\nProgram Error: *** ");
        va_start(ap, fmt);
        vfprintf(logfile, fmt, ap);
        va_end(ap);
        fprintf(logfile, " ***\n");
    }
    fflush(stdout);
    RunRescue();
    RunCleanUps(CLEANUP_LEVEL);
    RunCleanUps(CLEANUP_TABLES);
    RunCleanUps(CLEANUP_FILES);
    exit(5);
}

/*
 * An exception nobody catches ends the program as a fatal error, with the
 * unsaved work written, not with an abort: a list in one of the
 * language's containers that could not grow (std::bad_alloc) is the
 * out-of-memory error; anything else is a fault of the program.  Work
 * that can go on without the list catches the exception itself.
 */
static void UncaughtException(void)
{
    FatalErrorTrap = nullptr;
    try {
        if (std::current_exception())
            std::rethrow_exception(std::current_exception());
    } catch (const std::bad_alloc &) {
        ProgError("out of memory (cannot allocate memory for a list)");
    } catch (...) {
    }
    ProgError("an unexpected exception ended the program (this is a BUG!)");
}
[[maybe_unused]] static const bool TerminateHandlerSet =
    (std::set_terminate(UncaughtException), true);
