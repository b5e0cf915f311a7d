/* Placeholder: the name tables are being written. */
#include "zal.h"
const char *GetObjectTypeName(int16_t) { return "object"; }
