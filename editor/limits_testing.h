/*
 * limits_testing.h -- a hook of the vanilla limits check for the tests
 * only: the swept points, to be given counts no level makes at will.
 */
#ifndef ZAL_EDITOR_LIMITS_TESTING_H
#define ZAL_EDITOR_LIMITS_TESTING_H

#include "editor/editor.h"

/* The points of the last check, writable; *swept of them are counted. */
LimitPoint *LimitPointsForTesting(int32_t *swept);

#endif
