/*
 * textures.h -- pictures, flats, wall textures and the browsers for them.
 */
#ifndef ZAL_TEXTURES_TEXTURES_H
#define ZAL_TEXTURES_TEXTURES_H

#include "zal.h"

/* Draws the 64x64 flat with its top-left at (x0, y0), clipped to (x1, y1). */
void DisplayFloorTexture(int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                         const char *texname);
/* Draws a picture with its top-left at (x0, y0), clipped to (x1, y1). */
void DisplayPic(int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                const char *picname);
/* Draws a wall texture from its patches at (x0, y0), clipped to (x1, y1). */
void DisplayWallTexture(int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                        const char *texname);
/* The flat browser: name entry over the list with a preview, in 256
   colours; name ends holding the choice, empty when cancelled. */
void ChooseFloorTexture(int16_t x0, int16_t y0, const char *prompt,
                        int16_t listsize, char **list, char *name);
/* The wall texture browser, as ChooseFloorTexture. */
void ChooseWallTexture(int16_t x0, int16_t y0, const char *prompt,
                       int16_t listsize, char **list, char *name);
/* The sprite viewer, starting at sname (NULL: the first sprite); returns
   when the user leaves it. */
void ChooseSprite(int16_t x0, int16_t y0, const char *prompt,
                  const char *sname);
/* The byte-wise order of two sprite names (char *), for qsort. */
int  SortSprites(const void *a, const void *b);

#endif /* ZAL_TEXTURES_TEXTURES_H */
