/*
 * view.cpp -- the two moves of the view: centring on a map point, and
 * going to an object so that the pointer picks it.  They change only the
 * view and the pointer; the caller redraws.
 */
#include "objects/objects.h"
#include "zal.h"
#include "display/gfx.h"
#include "level/levels.h"
#include "memory/memory.h"

void CenterMapAroundCoords(int16_t xpos, int16_t ypos)
{
    OrigX = xpos;
    OrigY = ypos;
    PointerX = ScrCenterX;
    PointerY = ScrCenterY;
}

/* The object of a kind in the editor's 8-pixel square at the pointer. */
static int16_t ObjectAtPointer(int16_t kind)
{
    return GetCurObject(kind, MapX(PointerX - 4), MapY(PointerY + 4),
                        MapX(PointerX + 4), MapY(PointerY - 4));
}

static int16_t SectorAtCentre(void)
{
    return GetCurObject(KIND_SECTOR, OrigX, OrigY, OrigX, OrigY);
}

void GoToObject(int16_t kind, int16_t objnum)
{
    int16_t x, y;
    GetObjectCoords(kind, objnum, &x, &y);
    CenterMapAroundCoords(x, y);
    int16_t oldscale = Scale;
    while (Scale > 1 && ObjectAtPointer(kind) != objnum)
        SetScale(Scale - 1);

    /* A Sector's mean point may lie outside it (a ring's lies in the
       hole): then go just inside its first LineDef instead. */
    if (kind == KIND_SECTOR && SectorAtCentre() != objnum) {
        SetScale(oldscale);
        ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, 0);
        int16_t found = -1;
        for (int16_t n = 0; n < NumLineDefs && found < 0; n++)
            if (SectorOfSide(n, 1) == objnum || SectorOfSide(n, 2) == objnum)
                found = n;
        if (found >= 0) {
            int16_t lx, ly;
            GetObjectCoords(KIND_LINEDEF, found, &lx, &ly);
            int16_t dx = (int16_t)(x - lx), dy = (int16_t)(y - ly);
            int d = (uint16_t)ComputeDist((int16_t)(dx < 0 ? -dx : dx),
                                          (int16_t)(dy < 0 ? -dy : dy)) / 7;
            if (d <= 1)
                d = 2;
            CenterMapAroundCoords((int16_t)(lx + dx / d),
                                  (int16_t)(ly + dy / d));
            while (Scale > 1 && SectorAtCentre() != objnum)
                SetScale(Scale - 1);
        }
    }
    if (UseMouse)
        SetMouseCoords(PointerX, PointerY);
}
