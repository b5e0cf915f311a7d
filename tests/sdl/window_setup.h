/*
 * window_setup.h -- the settings every real-window test starts the editor
 * with, and E1M1 loaded.
 */
#ifndef ZAL_WINDOW_SETUP_H
#define ZAL_WINDOW_SETUP_H

#include "zal.h"
#include "level/levels.h"
#include "wad/wads.h"
#include "support/testutil.h"

/* Quiet, no Expert mode, the info bar on, the real pointer, scale 1/8,
   the 16-colour mode; Freedoom's E1M1 read in. */
inline void OpenE1M1ForTheWindow(void)
{
    Quiet = 1;
    Quieter = 1;
    Expert = 0;
    InfoShown = 1;
    FakeCursor = 0;
    InitialScale = 8;
    MoveSpeed = 20;
    VideoMode = 0;
    OpenMainWad(FreedoomWad());
    ReadLevelData(1, 1);
}

#endif /* ZAL_WINDOW_SETUP_H */
