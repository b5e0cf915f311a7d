/*
 * platform_testing.h -- hooks of the platform layer for the tests only;
 * the program never calls them.
 */
#ifndef ZAL_PLATFORM_PLATFORM_TESTING_H
#define ZAL_PLATFORM_PLATFORM_TESTING_H

#include <cstdint>

/*
 * Pretends the console is interactive and takes keys from 'keys'
 * (NULL ends the pretence).  The environment variable ZAL_CONSOLE_KEYS, read
 * at the first use, does the same for a whole run.  SysConsoleGetKey gives
 * -1 once the keys are used up, as it does at the end of real input.
 */
void SysConsoleScriptKeys(const char *keys);

/* SysScreenOpen fails for this driver from now on (NULL: none). */
void SysScreenFailDriver(const char *driver);

/* The environment variable ZAL_SDL_LIBRARY names the library the SDL back
   end loads instead of SDL 2's, so that a run can see the load fail. */

/*
 * The headless back end keeps a log of the tones asked of it (the
 * last SYS_TONE_LOG of them), so a test can hear a refusal's beep.
 */
#define SYS_TONE_LOG 256
void SysToneLogClear(void);
/* Tones asked for since the last clear (also those no longer kept). */
int  SysToneLogCount(void);
/* Tone i (0 the first since the clear) into freq and msec; 0 when that
   tone is not kept. */
int  SysToneLogAt(int i, int *freq, int *msec);

/* The milliseconds the headless back end was asked to wait (and did not)
   since the last call; the count starts again at 0. */
long SysDelayLogTake(void);

/* Calls fn whenever a key of the input script is about to be handed to
   the program, between one command and the next (NULL: none). */
void SysOnScriptKey(void (*fn)(void));

/* The 8 rows of character c's glyph in the screen's font, row 0 the top,
   the high bit of a row its leftmost pixel: what SysScreenText sets, for
   tests that read text back from the screen. */
const uint8_t *SysFontGlyph(unsigned char c);

/* Headless, the screen follows a window of w x h pixels as the SDL back
   end's does (0, 0: none, the mode's size). */
void SysScreenTestWindow(int w, int h);

/*
 * Confines what the program writes, renames and removes to plain names
 * (the current folder) and to names inside folder, and runs no other
 * program, so that a fuzzer's input cannot reach the rest of the machine
 * (NULL lifts it).  Reading stays free.
 */
void SysConfineFiles(const char *folder);

/*
 * Makes one SysFileRename onto name (resolved as SysFileCreate resolves
 * it) fail, as on a failing disk, once passes renames onto it have gone
 * through; several such failures may wait at once.  NULL forgets them.
 */
void SysFileFailRenameTo(const char *name, int passes);

#endif /* ZAL_PLATFORM_PLATFORM_TESTING_H */
