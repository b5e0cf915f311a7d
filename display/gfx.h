/*
 * gfx.h -- the graphics layer (gfx.cpp) and the pointing device
 * (mouse.cpp).
 */
#ifndef ZAL_DISPLAY_GFX_H
#define ZAL_DISPLAY_GFX_H

#include "zal.h"

#define MIN_SCALE 1
#define MAX_SCALE 20
/* Sets Scale to scale clamped into MIN_SCALE .. MAX_SCALE and returns it:
   the map-to-screen transform divides by it. */
int16_t SetScale(int scale);

/*
 * Opens the graphics screen: at the first call the user's driver and mode
 * (BGIDriver, VideoMode > 0) or else the 640x480 16-colour screen; later
 * calls reopen that choice.  A screen that cannot open is fatal.
 */
void InitGfx(void);
/* 1 when the graphics screen can open; else 0 after one bracketed line
   saying what is missing (no display) and how to run without it. */
int  GfxAvailable(void);
/* When the window asks for another screen size, the screen takes it and
   the screen globals and the mouse's limits follow; 1 then (the caller
   redraws everything), else 0. */
int  FollowScreenSize(void);
/* Back to the text console when the graphics screen is open. */
void TermGfx(void);
/* To the 256-colour screen for browsing (GfxMode -1); 1 if it switched. */
int  SwitchToVGA256(void);
/* Back from browsing to the 16-colour screen; 1 if it switched. */
int  SwitchToVGA16(void);
/* The whole screen to black. */
void ClearScreen(void);
/* The drawing colour, a standard colour (translated in 256 colours). */
void SetColor(int16_t colour);
/* The palette entry of a standard colour in 256 colours; else unchanged. */
int16_t TranslateToDoomColor(int16_t colour);
/* Loads palette 0-13 of PLAYPAL; no PLAYPAL (or too short) changes nothing. */
void SetDoomPalette(int16_t playpalnum);
/* Map primitives, in map coordinates and the current colour. */
void DrawMapLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawMapCircle(int16_t x, int16_t y, int16_t r);
/* A line with an arrow head at (x2, y2). */
void DrawMapVector(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
/* Screen primitives, in pixels; boxes include their corners. */
void DrawScreenLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawScreenBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
/* A raised light grey panel; leaves the colour black. */
void DrawScreenBox3D(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
/* A sunken black field; leaves the colour white. */
void DrawScreenBoxHollow(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
/* A bar graph inside the rectangle, fraction clamped into 0..1. */
void DrawScreenMeter(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                     float fraction);
/*
 * Formatted text at (x, y); a negative x means the previous call's x, a
 * negative y 10 pixels below the previous call's y.
 */
void DrawScreenText(int16_t x, int16_t y, const char *fmt, ...)
    ZAL_PRINTF(3, 4);
/* Draws or (called again) erases the editor's own pointer, in XOR. */
void DrawPointer(int16_t rulers);
/* atan2(dy, dx) in binary angle units, 65536 a turn, wrapped to 16 bits. */
int16_t ComputeAngle(int16_t dx, int16_t dy);
/* The rounded length of (dx, dy), wrapped to 16 bits. */
int16_t ComputeDist(int16_t dx, int16_t dy);
/* Rotates (x, y) about the origin by angle radians and scales it. */
void RotateAndScaleCoords(int16_t *x, int16_t *y, double angle, double scale);



/* Resets the mouse (pointer hidden) and sets UseMouse. */
void CheckMouseDriver(void);
/* Shows and hides the mouse's pointer; calls pair up, hide first. */
void ShowMousePointer(void);
void HideMousePointer(void);
/* The same when a mouse is used, else nothing: for whoever draws, as the
   device's pointer is drawn on the screen itself. */
void HideMousePointerIfUsed(void);
void ShowMousePointerIfUsed(void);
/* The pointer and buttons (1 left, 2 right, 4 middle); NULL skips one. */
void GetMouseCoords(int16_t *x, int16_t *y, int16_t *buttons);
/* Moves the mouse's pointer to a screen point. */
void SetMouseCoords(int16_t x, int16_t y);
/* Confines the pointer to the whole screen of the current mode. */
void ResetMouseLimits(void);

#endif /* ZAL_DISPLAY_GFX_H */
