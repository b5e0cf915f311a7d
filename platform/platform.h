/*
 * platform.h -- the seam between ZAL and the machine.
 *
 * ZAL talks to a text console, a speaker, an indexed-colour screen with
 * named display modes, a keyboard that gives key words and a mouse, and
 * this layer makes them out of the terminal and SDL2 (or a headless
 * screen).  Nothing outside platform/ knows which back end (SDL2 or
 * headless) is running, and nothing outside platform/ includes SDL.
 *
 * Functions begin with "Sys".  Each comes with a one-line contract.
 */

#ifndef ZAL_PLATFORM_H
#define ZAL_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

/* ---------------- console (platform/console.cpp) ---------------- */

/* 1 when standard input and output are both terminals, or a test forces it. */
int SysConsoleInteractive(void);

/*
 * Reads one line of at most size - 1 characters into buf, without the line
 * end (LF, or CR LF).  A longer line is cut there and the rest of it
 * discarded; *overlong (when given) tells so.  Returns 0 at the end of
 * input, else 1.
 */
int SysConsoleReadLine(char *buf, size_t size, int *overlong);

/* Reads one key without echo (the terminal in raw mode, always restored). */
int SysConsoleGetKey(void);

/* Gives the terminal its mode back if a key read left it raw. */
void SysConsoleRestore(void);

/*
 * From now on SIGINT, SIGTERM, SIGHUP and SIGQUIT (unless ignored when the
 * program started) give the terminal its mode back, call fn, and end the
 * program as the signal does.  fn runs in the signal handler, at any point
 * of the program: it may only use calls safe there (remove, tcsetattr).
 */
void SysOnTerminatingSignal(void (*fn)(void));
/*
 * Holds those signals back (hold 1) or lets them through again (hold 0)
 * around a change that must not be seen half done; calls nest, and a
 * signal that came meanwhile is taken when the outermost hold ends.
 */
void SysHoldTerminatingSignals(int hold);


/* ---------------- fatal errors (platform/fatal.cpp) ------------- */

/*
 * Where the platform goes when it cannot go on (an input script it cannot
 * read, a screenshot it cannot write): the program's fatal error, which
 * the layer above installs, so that the platform knows nothing of it.
 * The handler gets the whole message and never returns.  Until one is
 * installed the message goes to standard output as a fatal error's does
 * and the process ends with status 5.
 */
typedef void (*SysFatalHandler)(const char *message);
void SysSetFatalHandler(SysFatalHandler handler);
void SysFatal(const char *fmt, ...)
    __attribute__((noreturn, format(printf, 1, 2)));

/* ---------------- files (platform/files.cpp) -------------------- */

/*
 * Opens an existing file (never a folder).  '\\' and '/' both separate
 * components; when the name as given does not exist, each component is
 * matched ignoring case.
 */
FILE *SysFileOpen(const char *name, const char *mode);

/* Creates (or truncates) a file under exactly the name given ('\\' = '/'). */
FILE *SysFileCreate(const char *name, const char *mode);

/*
 * Creates a new file exclusively, with a unique name, in the folder where
 * 'name' would be created (folders resolved as SysFileCreate does), so that
 * it can be renamed over 'name' once complete; stores its name (at most
 * size - 1 characters).  Returns the open binary stream, or NULL.  Until
 * SysFileRename or SysFileRemove takes it, the file goes when the program
 * ends, on a terminating signal or through exit: a half-written file is
 * never left beside the user's.
 */
FILE *SysFileCreateBeside(const char *name, char *tmpname, size_t size);

/*
 * Flushes the stream and has the system start writing what it holds to
 * the disk, without waiting for it, so that a rename over an existing file
 * later (which some file systems make write the new file out first, to
 * keep the replacement safe) has little left to write.  0 when the flush
 * failed.
 */
int SysFileStartWriteBack(FILE *stream);

/* Rename (from an existing file, to a name as given) and delete; 0 on success. */
int SysFileRename(const char *from, const char *to);
int SysFileRemove(const char *name);

/*
 * Moves the file that a rename onto name would replace (name taken as
 * SysFileCreate takes it; never a folder) to a new unique name in the same
 * folder, stored in aside (at most size - 1 characters), so that it can be
 * put back or removed once the replacement is done.  0 on success; -1
 * with nothing moved.  What it holds is the user's: unlike a file made by
 * SysFileCreateBeside it stays when the program ends.
 */
int SysFileMoveAside(const char *name, char *aside, size_t size);

/* Stores the real path of an existing file (case resolved); 0 if none. */
int SysFileFind(const char *name, char *found, size_t size);

/*
 * Maps a whole existing file (name resolved as SysFileOpen does) for
 * reading: its bytes, their count in *size; NULL when it cannot be opened
 * or mapped.  An empty file gives a pointer to no bytes.  Give it back
 * with SysFileUnmap.
 */
const char *SysFileMapRead(const char *name, size_t *size);
void SysFileUnmap(const char *data, size_t size);

/* 1 when the existing file of that name is the file open in stream. */
int SysFileSame(const char *name, FILE *stream);

/*
 * Creates a new file exclusively in the system's temporary folder, its name
 * beginning with prefix; stores the full name (at most size - 1 characters).
 * Returns the open binary stream, or NULL with name holding the path tried
 * (cut to size - 1 characters when it does not fit; empty only for size 0).
 */
FILE *SysTempFile(const char *prefix, char *name, size_t size);

/* ---------------- clock (platform/clock.cpp) -------------------- */

/* The local date and time in the 24-character calendar form, terminated. */
void SysClockString(char buf[25]);

/* Waits msec milliseconds (presenting the screen meanwhile). */
void SysDelay(int msec);

/*
 * Milliseconds on a steady clock.  While an input script plays it is the
 * script's own clock instead, which only its "advance" lines move (and
 * which no new script sets back), so that a session replays the same way
 * every time.
 */
unsigned long SysClockMs(void);

/* ---------------- programs (platform/process.cpp) ----------------- */

/*
 * Runs program (looked up on PATH, then in /usr/games) with argv (argv[0]
 * its name, NULL-ended) directly, no shell between, the window hidden
 * until it ends, and waits for it.  Returns its exit status (128 + the
 * signal that ended it), or -1 with err filled when it could not start.
 */
int SysRunProgram(const char *program, const char *const *argv, char *err,
                  size_t errsize);

/* ---------------- memory (platform/backend.cpp) ------------------- */

/*
 * Bytes the machine can still hand out, for the editor's info bar.  The
 * headless back end reports a fixed 4 MB, so that screens are the same
 * from run to run.
 */
unsigned long SysFreeMemory(void);

/*
 * From now on the heap keeps big blocks that are freed for its next
 * requests instead of handing them back to the system: in a process whose
 * threads free big blocks all the time, each hand-back stops every thread
 * while the mapping goes.  For short runs on many threads; the memory
 * goes back at exit.
 */
void SysKeepFreedMemory(void);

/* ---------------- sound (platform/backend.cpp) --------------------- */

/*
 * Plays a square tone of freq Hz for msec ms and returns after it ends.
 * Without an audio device it only waits; headless it returns at once.
 */
void SysTone(int freq, int msec);

/* ---------------- screen (platform/screen.cpp) --------------------- */

/*
 * The screen is an indexed framebuffer, one byte a pixel, drawn by the
 * functions below and shown by the back end (an SDL window, or nothing
 * when ZAL_DISPLAY=headless).  Colours are indices: 0-15 in the 16-colour
 * mode, 0-255 in the 256-colour modes; higher bits are dropped.
 *
 * Coordinates are ints, relative to the clipping window's origin, and any
 * int is accepted: everything is clipped to the window (and the window to
 * the screen), a line keeps its true slope however far off its ends lie,
 * and it costs only its visible pixels.  Nothing writes outside the
 * framebuffer.  Drawing while no mode is open does nothing.
 */

/*
 * Opens a display mode of a driver (names in any letter case): "VGA" mode
 * 2 is the 640x480 16-colour screen; "VESA" modes 0-4 are 640x400,
 * 640x480, 800x600, 1024x768 and 1280x1024, and "VGA256" mode 0 is
 * 640x480, all in 256 colours.  An open mode is closed first.  The screen
 * starts cleared to 0, drawing colour the highest, background 0, solid
 * thin lines, no XOR, clipping window the whole screen, and (256 colours)
 * the default palette.  Returns 0, or a negative code for
 * SysScreenErrorText.
 */
int  SysScreenOpen(const char *driver, int mode);
/*
 * In a window the screen follows the window's size: it is the window's
 * size divided by the largest whole factor at which the mode fits (never
 * smaller than the mode).  When the window now asks for another size than
 * the screen has, the screen takes it, cleared to the background, and 1
 * is returned; else 0.  Only the caller redraws, so it calls this where a
 * whole redraw follows.  Headless the screen keeps the mode's size.
 */
int  SysScreenFollowWindow(void);
/* 1 while a mode is open in a window a user sees (not headless). */
int  SysScreenShown(void);
/*
 * 1 when a screen can be opened at all; else 0 with why filled (for the
 * SDL back end: no X or Wayland display to show a window on).
 */
int  SysDisplayAvailable(char *why, size_t size);
/* The text for an error code of SysScreenOpen (describing the last one). */
const char *SysScreenErrorText(int code);
/* Closes the mode (the window is hidden); the framebuffer keeps its bytes. */
void SysScreenClose(void);
int  SysScreenIsOpen(void);             /* 1 while a mode is open */
int  SysScreenWidth(void);              /* pixels; 0 before the first open */
int  SysScreenHeight(void);
int  SysScreenColours(void);            /* 16 or 256 */

void SysScreenClear(void);              /* whole screen to the background */
void SysScreenSetColor(int colour);     /* for lines, circles, bars, text */
void SysScreenSetBkColor(int colour);   /* what SysScreenClear fills with */
/* Lines and circles then change pixels to (pixel XOR colour). */
void SysScreenSetXorMode(int on);
/* Lines 3 pixels thick (widened across their minor axis). */
void SysScreenSetThickLines(int on);
/* A line, both ends included; the pixels are the same either way round. */
void SysScreenLine(int x1, int y1, int x2, int y2);
/* A circle outline of radius r (0: one pixel; negative or above 2^30: none). */
void SysScreenCircle(int x, int y, int r);
void SysScreenBar(int x1, int y1, int x2, int y2);   /* filled, corners in */
/* Text in the 8x8 font, code page 437 bytes, top-left at (x, y); only the
   glyphs' set pixels are drawn. */
void SysScreenText(int x, int y, const char *text);
/*
 * Clipping window (x1, y1)-(x2, y2) in screen pixels, corners included;
 * coordinates are then relative to (x1, y1).  SysScreenViewportReset
 * gives back the whole screen with origin (0, 0).
 */
void SysScreenViewport(int x1, int y1, int x2, int y2);
void SysScreenViewportReset(void);
void SysScreenPutPixel(int x, int y, int colour);
/* The pixel's colour index, 0 outside the screen. */
int  SysScreenGetPixel(int x, int y);
/* A w x h block of 256-colour pixels at (x, y), row by row. */
void SysScreenPutBlock(int x, int y, int w, int h, const uint8_t *pixels);
/* Loads the 256 colour registers from 768 6-bit components (R, G, B). */
void SysScreenSetPalette(const uint8_t *rgb6);
/* The 768 6-bit components of the colour registers. */
const uint8_t *SysScreenPaletteRegisters(void);

/* The framebuffer, width x height bytes row by row; NULL before any open. */
const uint8_t *SysScreenPixels(void);
/*
 * Writes the screen as an indexed PNG with the colours it shows (the 16
 * standard colours in the 16-colour mode, the registers otherwise); 0 on
 * success.
 */
int  SysScreenShot(const char *pngfile);
/* Writes a width x height block of colour indices as SysScreenShot writes
   the screen, with the colours the screen shows; 0 on success. */
int  SysWritePng(const char *pngfile, const uint8_t *pixels, int width,
                 int height);
/* Shows the framebuffer now, whatever the rate limit. */
void SysScreenPresent(void);

/* ---------------- keyboard (platform/events.cpp) ------------------- */

/*
 * Key words (platform/keys.h): ASCII in the low byte (0 for special keys),
 * the PC scan code in the high byte; keypad keys give their cursor keys'
 * words.  Each key test or read (and each mouse read) is a "poll": the SDL
 * back end shows the screen then (at most about 60 times a second) and,
 * when nothing is waiting, may wait a few milliseconds.  Headless, with
 * the input script used up (or none), a poll ends the program through
 * ProgError with "end of input events".
 */

int      SysKeyWaiting(void);           /* 1 when a key word is waiting */
/* Blocking; the PC key word.  Wheel turns no mouse read has taken yet
   (made while a dialog waited for its key) are dropped. */
uint16_t SysKeyRead(void);
int      SysShiftState(void);           /* 1/2 Shift, 4 Ctrl, 8 Alt, 16 Scroll */
/* The shift state the key word last read was typed with (keys typed
   ahead keep theirs); Scroll Lock as it is now. */
int      SysKeyShiftState(void);

/* ---------------- mouse (platform/events.cpp) ---------------------- */

/*
 * The mouse driver's model: a pointer drawn over the screen (never into
 * the framebuffer) in screen pixels, confined to limits, and a hide
 * counter: hidden after a reset, each hide counts down, each show up (to
 * at most 0), visible at 0.  Buttons: 1 left, 2 right, 4 middle.
 */
int  SysMouseReset(void);               /* 1 when a mouse is present */
void SysMouseShow(void);
void SysMouseHide(void);
void SysMouseGet(int *x, int *y, int *buttons);
void SysMouseSet(int x, int y);
void SysMouseLimits(int x1, int y1, int x2, int y2);
/* The wheel's clicks that came with the last SysMouseGet, away from the
   user positive; 0 when it did not turn. */
int  SysMouseWheel(void);
/* The shift state held at any moment the pointer moved or a button went
   down or up before the last SysMouseGet, or held now: a Shift pressed
   and let go between two reads still shifts what the mouse did. */
int  SysMouseShiftState(void);
/* 1 while the pointer is over the screen's picture: not outside the
   window, not on the border around the picture.  Always 1 headless. */
int  SysMouseInside(void);

/*
 * Sleeps until the user does something (a key, the mouse, the window) or
 * msec pass, so that a program with nothing to do costs no processor
 * time.  Returns at once while a script plays, headless, or when a key is
 * waiting.
 */
void SysWaitForInput(int msec);

/* ---------------- scripted events (platform/events.cpp) ------------ */

/*
 * Feeds keys and mouse from a script text, one event a line, as the
 * environment variable ZAL_EVENTS=FILE does for a whole run (the format
 * is described in README.md).  A new script replaces the old; NULL drops
 * it and gives input back to the user.  A malformed line is fatal.
 */
void SysEventsFromText(const char *script);

#endif /* ZAL_PLATFORM_H */
