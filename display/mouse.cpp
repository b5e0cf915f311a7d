/*
 * mouse.cpp -- the pointing device: presence, the pointer shown over the
 * screen, position and buttons, moving and confining the pointer.  What
 * the buttons mean is for the menus and the editor to decide.
 */
#include "display/gfx.h"
#include "zal.h"
#include "platform/platform.h"

int16_t UseMouse = 0;

void CheckMouseDriver(void)
{
    UseMouse = SysMouseReset() ? 1 : 0;
}

void ShowMousePointer(void)
{
    SysMouseShow();
}

void HideMousePointer(void)
{
    SysMouseHide();
}

void GetMouseCoords(int16_t *x, int16_t *y, int16_t *buttons)
{
    int mx, my, mb;
    SysMouseGet(&mx, &my, &mb);
    if (x != nullptr)
        *x = (int16_t)mx;
    if (y != nullptr)
        *y = (int16_t)my;
    if (buttons != nullptr)
        *buttons = (int16_t)mb;
}

void SetMouseCoords(int16_t x, int16_t y)
{
    SysMouseSet(x, y);
}

void ResetMouseLimits(void)
{
    SysMouseLimits(0, 0, ScrMaxX, ScrMaxY);
}

void HideMousePointerIfUsed(void)
{
    if (UseMouse)
        HideMousePointer();
}

void ShowMousePointerIfUsed(void)
{
    if (UseMouse)
        ShowMousePointer();
}
