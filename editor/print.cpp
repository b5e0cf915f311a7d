/*
 * print.cpp -- the whole map as a picture: drawn as the editor draws it in
 * the current mode, tile by tile on the screen (so that the picture has
 * the editor's own colours and shapes), each tile copied below the menu
 * bar into one image, which is written as a PNG.
 */
#include "editor/editor.h"
#include "zal.h"
#include "diagnostics/diagnostics.h"
#include "display/gfx.h"
#include "memory/memory.h"
#include "platform/platform.h"
#include "ui/menus.h"
#include "wad/wads.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

/* The longest side of the picture, in pixels. */
static const int PRINT_MAX = 4096;
/* Black around the map, in pixels, where the 16-bit view allows it. */
static const int PRINT_MARGIN = 8;
/* The menu bar's rows, which the tiles leave out. */
static const int MENU_ROWS = 17;

/* The extent of what the mode shows: the Vertices, and the Things in
   Things mode; 0 when there is nothing. */
static int MapExtent(int16_t mode, int *x0, int *y0, int *x1, int *y1)
{
    int found = 0;
    *x0 = *y0 = 32767;
    *x1 = *y1 = -32768;
    auto take = [&](int x, int y) {
        if (x < *x0) *x0 = x;
        if (x > *x1) *x1 = x;
        if (y < *y0) *y0 = y;
        if (y > *y1) *y1 = y;
        found = 1;
    };
    ObjectsNeeded(KIND_VERTEX, KIND_THING, 0);
    for (int16_t v = 0; v < NumVertexes; v++)
        take(Vertexes[v].x, Vertexes[v].y);
    if (mode == KIND_THING)
        for (int16_t t = 0; t < NumThings; t++)
            take(Things[t].x, Things[t].y);
    return found;
}

static int Min(int a, int b) { return a < b ? a : b; }

/* A margin of up to PRINT_MARGIN pixels that keeps the view's origin
   within 16 bits: room is what lies between the map and the limit. */
static int MarginFor(int room, int scale)
{
    return Min(PRINT_MARGIN, room / scale);
}

int PrintMap(int16_t mode, const char *pngfile)
{
    int x0, y0, x1, y1;
    if (!MapExtent(mode, &x0, &y0, &x1, &y1)) {
        Beep();
        Notify(-1, -1, "There is no map to print.", nullptr);
        return 0;
    }
    /* The smallest scale that fits, margins included. */
    int scale = 1;
    int ml, mr, mt, mb, width, height;
    for (;; scale++) {
        ml = MarginFor(x0 + 32768, scale);
        mr = MarginFor(32767 - x1, scale);
        mt = MarginFor(32767 - y1, scale);
        mb = MarginFor(y0 + 32768, scale);
        width = (x1 - x0) / scale + 1 + ml + mr;
        height = (y1 - y0) / scale + 1 + mt + mb;
        if ((width <= PRINT_MAX && height <= PRINT_MAX) || scale >= 20)
            break;
    }
    uint8_t *image = (uint8_t *)calloc((size_t)width * height, 1);
    if (image == nullptr) {
        Beep();
        Notify(-1, -1, "There is not enough memory for the picture.", nullptr);
        return 0;
    }

    int16_t oldx = OrigX, oldy = OrigY, oldscale = Scale;
    int16_t oldcx = ScrCenterX, oldcy = ScrCenterY, oldinfo = InfoShown;
    HideMousePointerIfUsed();
    SetScale(scale);
    InfoShown = 0;
    /* With the view's origin at each tile's top left corner every point
       of the tile lies right of and below it, where the division of the
       transform is exact. */
    int tilew = ScrMaxX + 1, tileh = ScrMaxY + 1 - MENU_ROWS;
    ScrCenterX = 0;
    ScrCenterY = MENU_ROWS;
    for (int r0 = 0; r0 < height; r0 += tileh) {
        for (int c0 = 0; c0 < width; c0 += tilew) {
            OrigX = (int16_t)(x0 + (c0 - ml) * scale);
            OrigY = (int16_t)(y1 - (r0 - mt) * scale);
            DrawMap(mode, 0);
            const uint8_t *screen = SysScreenPixels();
            int w = Min(tilew, width - c0), h = Min(tileh, height - r0);
            for (int r = 0; r < h; r++)
                memcpy(image + (size_t)(r0 + r) * width + c0,
                       screen + (size_t)(MENU_ROWS + r) * SysScreenWidth(),
                       (size_t)w);
        }
    }
    ScrCenterX = oldcx;
    ScrCenterY = oldcy;
    InfoShown = oldinfo;
    SetScale(oldscale);
    OrigX = oldx;
    OrigY = oldy;
    ShowMousePointerIfUsed();

    int ok = SysWritePng(pngfile, image, width, height) == 0;
    free(image);
    char msg[120];
    if (ok) {
        LogMessage(": Printed the map to \"%s\" (%dx%d)\n", pngfile, width, height);
        snprintf(msg, sizeof msg, "The map is in \"%.60s\" (%d x %d).", pngfile,
                 width, height);
        Notify(-1, -1, msg, nullptr);
    } else {
        snprintf(msg, sizeof msg, "Unable to write \"%.60s\".", pngfile);
        Beep();
        Notify(-1, -1, msg, nullptr);
    }
    return ok;
}

void PrintCommand(int16_t mode, int16_t episode, int16_t mission)
{
    char level[16], name[80];
    LevelName(level, sizeof level, episode, mission);
    snprintf(name, sizeof name, "%s.PNG", level);
    InputFileName(-1, -1, "Name of the picture file:", 79, name);
    if (name[0] != '\0')
        PrintMap(mode, name);
}
