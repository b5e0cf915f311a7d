/*
 * nodes_testing.h -- hooks of the node builder for the tests only.
 */
#ifndef ZAL_NODES_NODES_TESTING_H
#define ZAL_NODES_NODES_TESTING_H

#include "zal.h"

/* Sides of at least this many Segs may be built on a thread to spare;
   0 restores the builder's own threshold. */
void SetForkThreshold(int32_t segs);
/* While set, every side built apart is refused when it is joined, so that
   the build stops and is made again on one thread. */
void SetForkJoinsFail(int fail);
/* While set, a side offered to another thread always waits for the next
   step of the build before it is taken, even when a thread is to spare. */
void SetForkOnlyLater(int later);

#endif /* ZAL_NODES_NODES_TESTING_H */
