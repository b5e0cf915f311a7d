/* Placeholder: the start-up module is being written. */
#include "zal.h"
#include "platform.h"
#include <cstdlib>

int16_t Debug = 0, SwapButtons = 0, Quiet = 0, Quieter = 0, Expert = 0;
const char *CfgFile = "ZAL.INI";
int16_t InitialScale = 8, VideoMode = 2;
const char *BGIDriver = "VESA";
int16_t FakeCursor = 0, Colour2 = 0, InfoShown = 1, AdditiveSelBox = 0;
const char *MainWad = "DOOM.WAD";
const char **PatchWads = nullptr;
FILE *logfile = nullptr;

int ZalMain(int, char *[]) { return 0; }
void Beep(void) {}
void PlaySound(int16_t, int16_t) {}
void LogMessage(const char *, ...) {}
void ProgError(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    printf("\nProgram Error: *** ");
    vprintf(fmt, ap);
    printf(" ***\n");
    va_end(ap);
    exit(5);
}
