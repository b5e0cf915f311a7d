/* Placeholder: the swapper is being written. */
#include "zal.h"
void InitSwap(void) {}
void ObjectsNeeded(int, ...) {}
void SwapInObjects(void) {}
void FreeSomeMemory(void) {}
