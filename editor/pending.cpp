/*
 * Commands whose modules are still being written.  Each shows a notice
 * instead of doing nothing; the module that brings the real function
 * deletes its entry here in the same change.
 */

#include "editor/editor.h"
#include "zal.h"
#include "level/levels.h"
#include "display/gfx.h"
#include "ui/menus.h"
#include "objects/objects.h"
#include "editobj/editobj.h"
#include "textures/textures.h"

static void NotAvailable(const char *what)
{
    Notify(-1, -1, what, "is not available in this build yet.");
}

void EditObjectsInfo(int16_t, int16_t, int16_t, SelectionList)
{
    NotAvailable("The object dialog");
}
