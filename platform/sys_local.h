/*
 * sys_local.h -- what the files of the platform layer share among
 * themselves; the rest of the program sees only platform.h.
 *
 * A back end (SDL2 window, or headless) shows the framebuffer, gathers
 * the user's keys and mouse, and makes sounds.  It is a record of
 * functions, chosen once at run time by ZAL_DISPLAY ("headless" or not).
 * The framebuffer, the drawing and the scripted events are shared by both.
 */
#ifndef ZAL_SYS_LOCAL_H
#define ZAL_SYS_LOCAL_H

#include "platform/platform.h"

/* 1 when the name may not be written, renamed or removed (a confined
   run, SysConfineFiles); every program is refused then too (name NULL). */
int SysFileRefused(const char *name);

/* Removes the files SysFileCreateBeside made that are still unfinished;
   safe in a signal handler. */
void SysRemoveUnfinishedFiles(void);

/* How pressing the presentation is; see SysBackend.Present. */
enum {
    PRESENT_POLL,               /* the program asks for input: ~60 a second */
    PRESENT_BUSY,               /* the program draws without asking: ~10 */
    PRESENT_FORCE               /* now */
};

struct SysBackend {
    const char *name;
    /* Shows a window for a width x height mode; 0, or -1 with err filled. */
    int  (*Open)(int width, int height, char *err, size_t errsize);
    /* Hides the window and forgets the keys typed into it. */
    void (*Close)(void);
    /* Shows the framebuffer when it changed and the rate allows. */
    void (*Present)(int how);
    /*
     * Gathers the user's events; waits up to wait_ms when none came.
     * Returns 1 when the user asked to close the window since last time.
     */
    int  (*Pump)(int wait_ms);
    int  (*KeyWaiting)(void);           /* after a Pump: a key is queued */
    /* Blocking; Esc when no window.  *shift: the state it was typed with. */
    uint16_t (*KeyRead)(int *shift);
    int  (*ShiftState)(void);
    int  (*HasMouse)(void);
    void (*MouseGet)(int *x, int *y, int *buttons);
    void (*MouseWarp)(int x, int y);
    void (*PointerVisible)(int on);
    void (*Tone)(int freq, int msec);
    void (*Delay)(int msec);
    unsigned long (*FreeMemory)(void);
    int  live;                          /* 1 when a user can type */
    /* The wheel's clicks since the last call, away from the user positive. */
    int  (*WheelRead)(void);
    /* Hides the open window (0) or shows it again (1). */
    void (*WindowShown)(int on);
    /* The screen size the window asks for with a mode of modew x modeh. */
    void (*ScreenSize)(int modew, int modeh, int *w, int *h);
    int  (*PointerInside)(void);        /* over the picture */
    /* 1 when a window can be shown; else 0 with err filled. */
    int  (*Available)(char *err, size_t errsize);
    /* The shift held while the pointer moved up to the last MouseGet,
       or now. */
    int  (*PointerShift)(void);
};

extern const SysBackend SysHeadlessBackend;     /* backend.cpp */
extern const SysBackend SysSdlBackend;          /* backend_sdl.cpp */

/* The back end of this run, chosen at the first call. */
const SysBackend *SysBackendOf(void);

/* screen.cpp: for the back ends. */
extern unsigned long SysScreenChanges;  /* counts every change to the image */
/* The colours the screen shows now, as 0xRRGGBB, for all 256 indices. */
void SysScreenRgb(uint32_t rgb[256]);
/* Called by drawing operations that may run long without a poll. */
void SysScreenBusy(void);

/* font8x8.cpp */
extern const uint8_t SysFont8x8[256][8];

/* keys.cpp: the PC keyboard. */
enum {
    PCMOD_SHIFT = 1,
    PCMOD_CTRL  = 2,
    PCMOD_ALT   = 4
};
/*
 * The key word the BIOS gives for the key of that scan code with those
 * modifiers (PCMOD_ bits), or 0 for a scan code not on the keyboard.
 */
uint16_t SysPcKeyWord(int scan, int mods);
/* The scan code of the key that types ASCII character c, or 0. */
int SysPcScanOfChar(int c);
/* The scan code of a key name ("Enter", "F10", ..., any case), or 0. */
int SysPcScanOfName(const char *name);

#endif
