/*
 * console.cpp -- the text console: line input for the prompt and single
 * keys for the pauses of the listings.
 *
 * Output is plain stdio on stdout.  A single key is read with the terminal
 * in raw mode for as long as the read lasts; the previous mode comes back
 * afterwards, at exit and on a terminating signal, so a fatal error or a
 * Ctrl-C never leaves the user's shell without echo.
 *
 * Tests drive the pauses with scripted keys: SysConsoleScriptKeys, or the
 * environment variable ZAL_CONSOLE_KEYS read at the first use.
 */
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "platform/sys_local.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <termios.h>
#include <unistd.h>

static std::string ScriptKeys;          /* keys still to hand out */
static int         Scripted = -1;       /* 1 scripted, 0 not, -1 not read yet */

static struct termios SavedTermios;     /* the mode before raw reading */
static volatile sig_atomic_t RawActive = 0;
static int         RestoreInstalled = 0;

static void LoadScriptFromEnvironment(void)
{
    if (Scripted >= 0)
        return;
    const char *keys = getenv("ZAL_CONSOLE_KEYS");
    Scripted = (keys != nullptr) ? 1 : 0;
    if (keys != nullptr)
        ScriptKeys = keys;
}

void SysConsoleScriptKeys(const char *keys)
{
    Scripted = (keys != nullptr) ? 1 : 0;
    ScriptKeys = keys != nullptr ? keys : "";
}

int SysConsoleInteractive(void)
{
    LoadScriptFromEnvironment();
    if (Scripted)
        return 1;
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

int SysConsoleReadLine(char *buf, size_t size, int *overlong)
{
    fflush(stdout);
    if (overlong != nullptr)
        *overlong = 0;
    if (size == 0)
        return 0;
    size_t len = 0;
    int c = EOF;
    int got = 0;
    while ((c = getchar()) != EOF) {
        got = 1;
        if (c == '\n')
            break;
        /* A line from a DOS-style file ends with CR LF; the CR is no text,
           so it must not count towards the length either. */
        if (c == '\r') {
            int next = getchar();
            if (next == '\n' || next == EOF)
                break;
            ungetc(next, stdin);
        }
        if (len + 1 < size)
            buf[len++] = (char)c;
        else if (overlong != nullptr)
            *overlong = 1;
    }
    buf[len] = '\0';
    return got;
}

void SysConsoleRestore(void)
{
    if (RawActive) {
        tcsetattr(STDIN_FILENO, TCSANOW, &SavedTermios);
        RawActive = 0;
    }
}

static void (*SignalHook)(void) = nullptr;
static volatile sig_atomic_t EndingOnSignal = 0;

/* The terminal back, the program's own traces removed, then the end the
   signal itself would have made (the shell sees 128 + its number). */
static void EndOnSignal(int sig)
{
    if (!EndingOnSignal) {
        EndingOnSignal = 1;
        SysConsoleRestore();
        if (SignalHook != nullptr)
            SignalHook();
        SysRemoveUnfinishedFiles();
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

/* Signals the program was started ignoring (nohup) stay ignored. */
static void CatchTerminatingSignals(void)
{
    static int installed = 0;
    if (installed)
        return;
    installed = 1;
    static const int sigs[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT };
    for (int sig : sigs) {
        struct sigaction sa = {};
        struct sigaction old = {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN)
            continue;
        sa.sa_handler = EndOnSignal;
        sigemptyset(&sa.sa_mask);
        for (int other : sigs)
            sigaddset(&sa.sa_mask, other);
        sigaction(sig, &sa, nullptr);
    }
}

static int HoldDepth;
static sigset_t HeldMask;

void SysHoldTerminatingSignals(int hold)
{
    if (hold) {
        if (HoldDepth++ == 0) {
            sigset_t block;
            sigemptyset(&block);
            for (int sig : { SIGINT, SIGTERM, SIGHUP, SIGQUIT })
                sigaddset(&block, sig);
            sigprocmask(SIG_BLOCK, &block, &HeldMask);
        }
    } else if (HoldDepth > 0 && --HoldDepth == 0) {
        sigprocmask(SIG_SETMASK, &HeldMask, nullptr);
    }
}

void SysOnTerminatingSignal(void (*fn)(void))
{
    SignalHook = fn;
    CatchTerminatingSignals();
}

static void InstallRestore(void)
{
    if (RestoreInstalled)
        return;
    RestoreInstalled = 1;
    atexit(SysConsoleRestore);
    CatchTerminatingSignals();
}

int SysConsoleGetKey(void)
{
    LoadScriptFromEnvironment();
    if (Scripted) {
        fflush(stdout);
        if (ScriptKeys.empty())
            return -1;
        int c = (unsigned char)ScriptKeys[0];
        ScriptKeys.erase(0, 1);
        return c;
    }
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &SavedTermios) != 0) {
        fflush(stdout);
        return getchar();
    }

    /* Raw before the prompt shows, so that no key meant for it echoes.
       Keys typed ahead are kept: the first of them answers the pause. */
    InstallRestore();
    struct termios raw = SavedTermios;
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    RawActive = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    fflush(stdout);

    unsigned char ch = 0;
    ssize_t n = read(STDIN_FILENO, &ch, 1);
    /* The rest of an escape sequence (arrow keys and such) is one key. */
    if (n == 1 && ch == 0x1B) {
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 1;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        unsigned char rest[16];
        while (read(STDIN_FILENO, rest, sizeof rest) > 0) {
        }
    }
    SysConsoleRestore();
    return n == 1 ? ch : -1;
}
