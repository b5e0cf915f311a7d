/* Placeholder: the graphics layer is being written. */
#include "zal.h"
int16_t GfxMode = 0, ScrMaxX = 639, ScrMaxY = 479, ScrCenterX = 319, ScrCenterY = 239;
int16_t OrigX = 0, OrigY = 0, Scale = 1, PointerX = 0, PointerY = 0;
void TermGfx(void) {}
