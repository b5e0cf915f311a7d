/* Placeholder: the menus are being written. */
#include "zal.h"
void DisplayMessage(int16_t, int16_t, const char *, ...) {}
