/* Placeholder: the mouse layer is being written. */
#include "zal.h"
int16_t UseMouse = 0;
void ShowMousePointer(void) {}
void HideMousePointer(void) {}
