/* Placeholder: the clock is being written. */
#include "platform.h"
#include <cstring>
void SysClockString(char buf[25]) { strcpy(buf, "Thu Jan  1 00:00:00 1970"); }
