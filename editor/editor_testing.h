/*
 * editor_testing.h -- the editor's command tables, for the tests that
 * hold the menus' key hints, the help panel and ZAL.TXT to them, and the
 * hooks of the editor the tests use.
 */
#ifndef ZAL_EDITOR_EDITOR_TESTING_H
#define ZAL_EDITOR_EDITOR_TESTING_H

#include "zal.h"
#include "editor/editor_local.h"

#include <cstddef>

/* The key table, in the order its rows are tested. */
const EditorKey *EditorKeyTable(size_t *count);
/* The menus of the menu bar, left to right. */
const EditorMenu *EditorMenuTable(size_t *count);
/* The key lines of the help panel and of Draw mode's page, in the order
   they are drawn. */
const HelpKeyLine *HelpPanelKeys(size_t *count);
const HelpKeyLine *DrawModeHelpKeys(size_t *count);
/* Lets F7 run the engine headless too (its tests put a script there). */
void TestPlayAllowHeadless(int on);

#endif /* ZAL_EDITOR_EDITOR_TESTING_H */
