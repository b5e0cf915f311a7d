/*
 * platform.h -- the seam between ZAL and the machine.
 *
 * ZAL was written for a PC with a text console, a speaker, a BGI-style
 * graphics library, a keyboard BIOS and a mouse driver.  This layer stands
 * in their place.  Nothing outside platform/ knows which back end (SDL2 or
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
 * end.  A longer line is cut there and the rest of it discarded; *overlong
 * (when given) tells so.  Returns 0 at the end of input, else 1.
 */
int SysConsoleReadLine(char *buf, size_t size, int *overlong);

/* Reads one key without echo (the terminal in raw mode, always restored). */
int SysConsoleGetKey(void);

/*
 * Tests: pretend the console is interactive and take keys from 'keys'
 * (NULL ends the pretence).  The environment variable ZAL_CONSOLE_KEYS, read
 * at the first use, does the same for a whole run.  SysConsoleGetKey gives
 * -1 once the keys are used up, as it does at the end of real input.
 */
void SysConsoleScriptKeys(const char *keys);

/* ---------------- files (platform/files.cpp) -------------------- */

/*
 * Opens an existing file.  '\\' and '/' both separate components; when the
 * name as given does not exist, each component is matched ignoring case.
 */
FILE *SysFileOpen(const char *name, const char *mode);

/* Creates (or truncates) a file under exactly the name given ('\\' = '/'). */
FILE *SysFileCreate(const char *name, const char *mode);

/* Rename (from an existing file, to a name as given) and delete; 0 on success. */
int SysFileRename(const char *from, const char *to);
int SysFileRemove(const char *name);

/* Stores the real path of an existing file (case resolved); 0 if none. */
int SysFileFind(const char *name, char *found, size_t size);

/* 1 when the existing file of that name is the file open in stream. */
int SysFileSame(const char *name, FILE *stream);

/*
 * Creates a new file exclusively in the system's temporary folder, its name
 * beginning with prefix; stores the full name (at most size - 1 characters).
 * Returns the open binary stream, or NULL when no name could be made.
 */
FILE *SysTempFile(const char *prefix, char *name, size_t size);

/* ---------------- clock (platform/clock.cpp) -------------------- */

/* The local date and time in the 24-character calendar form, terminated. */
void SysClockString(char buf[25]);

/* Waits msec milliseconds (presenting the screen meanwhile). */
void SysDelay(int msec);

/* ---------------- memory ----------------------------------------- */

/* Bytes the heap can still hand out, for the editor's info bar. */
unsigned long SysFreeMemory(void);

/* ---------------- sound (platform back ends) ----------------------- */

/* Plays a square tone of freq Hz for msec ms and returns after it ends. */
void SysTone(int freq, int msec);

/* ---------------- screen (platform/screen.cpp) --------------------- */

/*
 * Opens a display mode of a driver: "VGA" mode 2 is the 640x480 16-colour
 * screen; "VESA" modes 0-4 and "VGA256" mode 0 are 256-colour screens.
 * Returns 0, or a negative error code for SysScreenErrorText.
 */
int  SysScreenOpen(const char *driver, int mode);
const char *SysScreenErrorText(int code);
void SysScreenClose(void);
int  SysScreenIsOpen(void);
int  SysScreenWidth(void);
int  SysScreenHeight(void);
int  SysScreenColours(void);            /* 16 or 256 */

void SysScreenClear(void);              /* whole screen to the background */
void SysScreenSetColor(int colour);
void SysScreenSetBkColor(int colour);
void SysScreenSetXorMode(int on);       /* lines: XOR of colour indices */
void SysScreenSetThickLines(int on);    /* lines 3 pixels thick */
void SysScreenLine(int x1, int y1, int x2, int y2);
void SysScreenCircle(int x, int y, int r);
void SysScreenBar(int x1, int y1, int x2, int y2);   /* filled, corners in */
void SysScreenText(int x, int y, const char *text);  /* 8x8 font */
/* Clipping window with its own origin; SysScreenViewportReset = whole. */
void SysScreenViewport(int x1, int y1, int x2, int y2);
void SysScreenViewportReset(void);
void SysScreenPutPixel(int x, int y, int colour);
int  SysScreenGetPixel(int x, int y);
/* A w x h block of 256-colour pixels at (x, y), row by row. */
void SysScreenPutBlock(int x, int y, int w, int h, const uint8_t *pixels);
/* Loads the 256 colour registers from 768 6-bit components. */
void SysScreenSetPalette(const uint8_t *rgb6);

/* The framebuffer (width x height bytes) and the palette, for tests. */
const uint8_t *SysScreenPixels(void);
/* Writes the screen with its current palette as a PNG; 0 on success. */
int  SysScreenShot(const char *pngfile);
/* Presents the framebuffer now (rate-limited by the back end). */
void SysScreenPresent(void);

/* ---------------- keyboard ------------------------------------------ */

int      SysKeyWaiting(void);           /* 1 when a key word is waiting */
uint16_t SysKeyRead(void);              /* blocking; the PC key word */
int      SysShiftState(void);           /* 1/2 Shift, 8 Alt, 16 Scroll */

/* ---------------- mouse --------------------------------------------- */

int  SysMouseReset(void);               /* 1 when a mouse is present */
void SysMouseShow(void);
void SysMouseHide(void);
void SysMouseGet(int *x, int *y, int *buttons);
void SysMouseSet(int x, int y);
void SysMouseLimits(int x1, int y1, int x2, int y2);

/* ---------------- scripted events (platform/events.cpp) ------------ */

/* Feeds keys and mouse from a script text (as ZAL_EVENTS does a file). */
void SysEventsFromText(const char *script);

#endif /* ZAL_PLATFORM_H */
