/*
 * editor_testing.h -- the editor's command tables, for the tests that
 * hold the menus' key hints and ZAL.TXT to them.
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

#endif /* ZAL_EDITOR_EDITOR_TESTING_H */
