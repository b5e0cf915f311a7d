/*
 * sdl_probe_testing.h -- probes into the SDL back end for its tests only.
 * They live in their own library (zalprobe), which the program does not
 * link.
 */
#ifndef ZAL_PLATFORM_SDL_PROBE_TESTING_H
#define ZAL_PLATFORM_SDL_PROBE_TESTING_H

#include <cstdint>

/*
 * For the SDL back end's tests: events pushed as the window system would
 * send them to the program's window, and that window as the user sees it.
 * Positions are screen pixels; functions returning int give 0, or -1 when
 * there is no window or the event could not be made.
 */
enum {                                  /* modifier keys held, for the probes */
    PROBE_LSHIFT = 0x001, PROBE_RSHIFT = 0x002,
    PROBE_LCTRL  = 0x004, PROBE_RCTRL  = 0x008,
    PROBE_LALT   = 0x010, PROBE_RALT   = 0x020,
    PROBE_CAPS   = 0x040, PROBE_NUM    = 0x080, PROBE_SCROLL = 0x100
};
/* A key press: SDL's names for its position and its key ("Keypad 8", "Up"). */
int  SysProbeKey(const char *scancode, const char *key, int mods);
/* A key let go, with the modifiers held after it (PROBE_ bits). */
int  SysProbeKeyUp(const char *scancode, const char *key, int mods);
/* The text a key press typed in the user's layout (UTF-8), as SDL's text
   input sends it after the key. */
int  SysProbeText(const char *utf8);
/* The modifiers SDL believes held from now on (PROBE_ bits). */
void SysProbeModState(int mods);
int  SysProbeMouseMove(int x, int y);
/* A button (1 left, 2 right, 4 middle) pressed (down 1) or released at x, y. */
int  SysProbeMouseButton(int x, int y, int button, int down);
/* The window manager asking to close the window. */
int  SysProbeClose(void);
int  SysProbeWindowId(void);            /* the window's SDL id; 0 when none */
int  SysProbeWindowSize(int *width, int *height);   /* in window pixels */
int  SysProbeWindowShown(void);         /* 1 while the window is shown */
/* The colour (0xRRGGBB) the window shows for screen pixel x, y. */
int  SysProbeWindowPixel(int x, int y, uint32_t *rgb);
int  SysProbeCursorShown(void);         /* 1 shown, 0 hidden, <0 error */
/* The pointer moved to a place given in window pixels. */
int  SysProbeWindowMouseMove(int wx, int wy);
int  SysProbeMouseLeave(void);          /* the pointer left the window */
int  SysProbeWheel(int clicks);         /* away from the user positive */
/* The user (or window manager) makes the window this size. */
int  SysProbeResize(int width, int height);
/*
 * What the display server shows at the window's place now, as the user
 * sees it: the colour (0xRRGGBB) at the centre of each screen pixel of
 * the width x height rectangle whose top-left is x, y, row by row, into
 * rgb.  Read over the probe's own connection to the server, so that a
 * thread of the test may look while the program draws; a hidden window
 * shows what is behind it.  -1 when the window is not on an X server.
 */
int  SysProbeShownPixels(int x, int y, int width, int height, uint32_t *rgb);
/* Where the centre of screen pixel x, y is on the display, in the
   server's own pixels, for tools outside the program to aim at. */
int  SysProbeDisplayPlace(int x, int y, int *dx, int *dy);
/*
 * The server's key repeat from now on: the first repeat delay_ms after
 * the press, then one every interval_ms.  *was_delay and *was_interval
 * (may be NULL) get what it was, to put back.
 */
int  SysProbeKeyRepeat(int delay_ms, int interval_ms, int *was_delay,
                       int *was_interval);

#endif /* ZAL_PLATFORM_SDL_PROBE_TESTING_H */
