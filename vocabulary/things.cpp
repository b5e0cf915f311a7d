/* Placeholder: the Thing catalogue is being written. */
#include "zal.h"
int16_t GetThingRadius(int16_t) { return 16; }
