/* Placeholder: the object operations are being written. */
#include "zal.h"
int16_t GetMaxObjectNum(int16_t) { return -1; }
