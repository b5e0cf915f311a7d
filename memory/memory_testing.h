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

#endif /* ZAL_MEMORY_MEMORY_TESTING_H */
