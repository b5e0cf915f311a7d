/*
 * memory_testing.h -- the heap's byte budget, for the tests only: the
 * program never limits its heap.
 */
#ifndef ZAL_MEMORY_MEMORY_TESTING_H
#define ZAL_MEMORY_MEMORY_TESTING_H

/* From now on the heap refuses any request beyond bytes more (each block
   charged its rounded size, freeing gives it back); negative: no limit. */
void SetHeapBudget(long bytes);
/* The bytes the budget still allows; -1 when there is none. */
long HeapBudgetLeft(void);

/* The serial number of the newest block allocated so far. */
unsigned long long HeapMark(void);
/* Frees every block still live that was allocated after mark (what an
   operation abandoned by a trapped fatal error held); returns how many. */
long ReleaseBlocksSince(unsigned long long mark);

#endif /* ZAL_MEMORY_MEMORY_TESTING_H */
