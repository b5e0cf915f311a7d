/*
 * memory.h -- allocation that never returns empty-handed (memory.cpp) and
 * the swapping of the level's arrays to temporary files (swapmem.cpp).
 */
#ifndef ZAL_MEMORY_MEMORY_H
#define ZAL_MEMORY_MEMORY_H

#include "zal.h"

/*
 * Near functions serve blocks below 64 KB; a request whose rounded size
 * does not fit 16 bits fails with the out-of-memory error.  Far functions
 * take 32-bit sizes.  None of them returns NULL.  Requests of 1024 bytes or
 * more are rounded up to a multiple of 4096.  Blocks carry a size header:
 * release them only with FreeMemory or FreeFarMemory, never with free().
 */

/* A new block of size bytes (rounded); fatal when the heap refuses twice. */
void *GetMemory(size_t size);
/* The block resized (NULL allocates), contents kept; fatal when refused. */
void *ResizeMemory(void *old, size_t size);
/* Gives a block of either family back to the heap; NULL is ignored. */
void  FreeMemory(void *ptr);
/* As GetMemory, for blocks that may exceed 64 KB. */
void *GetFarMemory(uint32_t size);
/* As ResizeMemory, for blocks that may exceed 64 KB. */
void *ResizeFarMemory(void *old, uint32_t size);
/* Gives a block of either family back to the heap; NULL is ignored. */
void  FreeFarMemory(void *ptr);

/*
 * As GetMemory and GetFarMemory, but NULL when the heap refuses even after
 * swapping: for work that is abandoned cleanly when memory runs out (the
 * node builder).
 */
void *TryGetMemory(size_t size);
void *TryGetFarMemory(uint32_t size);

/* The bytes that could still be allocated: the system's available memory,
   or less when the heap's budget ends first (fixed on the headless screen,
   so that its screens stay the same from run to run). */
unsigned long FreeMemoryLeft(void);

/* Marks every array resident with no temporary file; once, at start-up. */
void InitSwap(void);
/*
 * Declares the kinds the running operation needs (list ended by 0 or a
 * negative value) and brings those swapped out back into memory.  Kinds
 * no array was registered for are ignored.
 */
void ObjectsNeeded(int kind, ...);
/* Brings back every declared array that is swapped out. */
void SwapInObjects(void);
/*
 * Called by the allocators after a refused request: writes every resident
 * array to a temporary file and reads the declared ones back, into new
 * blocks (so pointers into them taken before are stale).
 */
void FreeSomeMemory(void);
/*
 * Deletes the temporary files of the swapped-out arrays without reading
 * them back; for releasing the level, whose arrays are dropped anyway.
 */
void ForgetSwappedObjects(void);
/* The registered array that is block: its slot's number, or -1. */
int FindSwapArray(const void *block);
/* The array of slot i as it is now (NULL while swapped out). */
void *SwapArrayAt(int i);
/* Stores where slot i's array now is (its owner's pointer). */
void SetSwapArrayAt(int i, void *array);
/* The temporary file holding a kind's array while swapped out, or NULL. */
const char *GetSwapFileName(int16_t kind);

/*
 * Makes an array swappable: kind names it in ObjectsNeeded, array_slot
 * is the address of the owner's pointer to it (&Things), count that of its
 * record count, record_size the bytes of one record.  Arrays come back in the order they were registered; at most
 * eight, each kind once.  Safe before main starts.
 */
void RegisterSwapArray(int16_t kind, void *array_slot, int16_t *count,
                       uint32_t record_size);

#endif /* ZAL_MEMORY_MEMORY_H */
