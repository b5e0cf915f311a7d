/*
 * display_helpers.h -- what the display tests share: opening a screen the
 * way InitGfx leaves it, reading pixels back, running a scenario in a
 * fresh child process.
 */
#ifndef ZAL_DISPLAY_HELPERS_H
#define ZAL_DISPLAY_HELPERS_H

#include "zal.h"
#include "platform/platform.h"
#include "support/pngfile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

/* Run directly (not by ctest), the tests still use the headless screen. */
[[maybe_unused]] static const int ForceHeadless = setenv("ZAL_DISPLAY", "headless", 0);

/* Opens a driver's mode and sets the globals InitGfx would set. */
static inline void OpenScreen(const char *driver, int mode, int16_t gfxmode)
{
    ASSERT_EQ(SysScreenOpen(driver, mode), 0) << SysScreenErrorText(-1);
    GfxMode = gfxmode;
    ScrMaxX = (int16_t)(SysScreenWidth() - 1);
    ScrMaxY = (int16_t)(SysScreenHeight() - 1);
    ScrCenterX = (int16_t)(ScrMaxX / 2);
    ScrCenterY = (int16_t)(ScrMaxY / 2);
}

static inline int Pixel(int x, int y)
{
    return SysScreenPixels()[(size_t)y * SysScreenWidth() + x];
}

static inline std::vector<uint8_t> Snapshot(void)
{
    const uint8_t *p = SysScreenPixels();
    return std::vector<uint8_t>(p, p + (size_t)SysScreenWidth() * SysScreenHeight());
}

/* Number of pixels of the given colour. */
static inline long CountColour(int colour)
{
    long n = 0;
    const uint8_t *p = SysScreenPixels();
    for (size_t i = 0; i < (size_t)SysScreenWidth() * SysScreenHeight(); i++)
        n += p[i] == colour;
    return n;
}

/* What a child process printed (stdout and stderr) and how it ended. */
struct ChildResult {
    int status;                 /* exit status, or 128 + signal */
    std::string out;
};

/*
 * Runs fn in a forked child with its output captured; the child exits 0
 * when fn returns.  The test programs never open the graphics screen
 * through InitGfx in the parent, so a child starts it afresh.
 */
static inline ChildResult InChild(const std::function<void()> &fn)
{
    fflush(stdout);
    fflush(stderr);
    int p[2];
    if (pipe(p) != 0)
        return {-1, ""};
    pid_t pid = fork();
    if (pid == 0) {
        close(p[0]);
        dup2(p[1], 1);
        dup2(p[1], 2);
        fn();
        fflush(stdout);
        fflush(stderr);
        _exit(0);
    }
    close(p[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(p[0], buf, sizeof buf)) > 0)
        out.append(buf, (size_t)n);
    close(p[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    int status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return {status, out};
}

#endif
