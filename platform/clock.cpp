/* Placeholder: the clock is being written. */
#include "platform.h"
void SysDelay(int) {}
