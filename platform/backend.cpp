/*
 * backend.cpp -- chooses the back end of the run (ZAL_DISPLAY=headless, or
 * the SDL window otherwise), holds the headless one, and gives the program
 * its waits, tones and free-memory figure through whichever was chosen.
 *
 * Headless is the same framebuffer with nothing shown: no window, no
 * sound (the tones are only logged, for the tests), no waits, and no user;
 * input comes only from a script.
 */
#include "platform/sys_local.h"
#include "platform/keys.h"
#include "platform/platform_testing.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif

const SysBackend *SysBackendOf(void)
{
    static const SysBackend *chosen = nullptr;
    if (chosen == nullptr) {
        const char *d = getenv("ZAL_DISPLAY");
        chosen = (d != nullptr && strcmp(d, "headless") == 0)
                     ? &SysHeadlessBackend : &SysSdlBackend;
    }
    return chosen;
}

void SysDelay(int msec)
{
    if (msec > 0)
        SysBackendOf()->Delay(msec);
}

void SysTone(int freq, int msec)
{
    if (msec > 0)
        SysBackendOf()->Tone(freq, msec);
}

unsigned long SysFreeMemory(void)
{
    return SysBackendOf()->FreeMemory();
}

void SysKeepFreedMemory(void)
{
#ifdef __GLIBC__
    /* Blocks below the threshold come from the heap's own arenas, which
       are not trimmed back either. */
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
#endif
}

/* ---------------- the headless back end ---------------- */

static int HeadlessOpen(int, int, char *, size_t)      { return 0; }
static void HeadlessClose(void)                        {}
static void HeadlessPresent(int)                       {}
static int HeadlessPump(int)                           { return 0; }
static int HeadlessKeyWaiting(void)                    { return 0; }
static uint16_t HeadlessKeyRead(int *shift)
{
    *shift = 0;
    return PCKEY_ESC;
}
static int HeadlessShiftState(void)                    { return 0; }
static int HeadlessHasMouse(void)                      { return 0; }
static void HeadlessMouseWarp(int, int)                {}
static void HeadlessPointerVisible(int)                {}
static struct { int freq, msec; } ToneLog[SYS_TONE_LOG];
static int ToneCount = 0;

static void HeadlessTone(int freq, int msec)
{
    ToneLog[ToneCount % SYS_TONE_LOG] = { freq, msec };
    if (ToneCount < INT_MAX)
        ToneCount++;
}

void SysToneLogClear(void)
{
    ToneCount = 0;
}

int SysToneLogCount(void)
{
    return ToneCount;
}

int SysToneLogAt(int i, int *freq, int *msec)
{
    if (i < 0 || i >= ToneCount || ToneCount - i > SYS_TONE_LOG)
        return 0;
    *freq = ToneLog[i % SYS_TONE_LOG].freq;
    *msec = ToneLog[i % SYS_TONE_LOG].msec;
    return 1;
}
static long DelayTotal = 0;

static void HeadlessDelay(int msec)
{
    if (DelayTotal < LONG_MAX - msec)
        DelayTotal += msec;
}

long SysDelayLogTake(void)
{
    long total = DelayTotal;
    DelayTotal = 0;
    return total;
}
static unsigned long HeadlessFreeMemory(void)          { return 4UL << 20; }
static int HeadlessWheelRead(void)                     { return 0; }
static void HeadlessWindowShown(int)                   {}
static int HeadlessPointerInside(void)                 { return 1; }
static int HeadlessAvailable(char *, size_t)           { return 1; }

static int TestWindowW, TestWindowH;

void SysScreenTestWindow(int w, int h)
{
    TestWindowW = w;
    TestWindowH = h;
}

/* As the window would: the size over the largest factor the mode fits. */
static void HeadlessScreenSize(int modew, int modeh, int *w, int *h)
{
    *w = modew;
    *h = modeh;
    if (TestWindowW <= 0 || TestWindowH <= 0 || modew <= 0 || modeh <= 0)
        return;
    int f = 1;
    while (modew * (f + 1) <= TestWindowW && modeh * (f + 1) <= TestWindowH)
        f++;
    if (TestWindowW / f > modew)
        *w = TestWindowW / f;
    if (TestWindowH / f > modeh)
        *h = TestWindowH / f;
}

static void HeadlessMouseGet(int *x, int *y, int *buttons)
{
    *x = *y = *buttons = 0;
}

const SysBackend SysHeadlessBackend = {
    "headless",
    HeadlessOpen, HeadlessClose, HeadlessPresent, HeadlessPump,
    HeadlessKeyWaiting, HeadlessKeyRead, HeadlessShiftState,
    HeadlessHasMouse, HeadlessMouseGet, HeadlessMouseWarp,
    HeadlessPointerVisible, HeadlessTone, HeadlessDelay, HeadlessFreeMemory,
    0, HeadlessWheelRead, HeadlessWindowShown,
    HeadlessScreenSize, HeadlessPointerInside, HeadlessAvailable,
    HeadlessShiftState
};
