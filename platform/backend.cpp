/* Placeholder: the display back ends are being written. */
#include "platform.h"
void SysDelay(int) {}
void SysTone(int, int) {}
unsigned long SysFreeMemory(void) { return 0; }
int SysKeyWaiting(void) { return 0; }
uint16_t SysKeyRead(void) { return 0x011B; }
int SysShiftState(void) { return 0; }
