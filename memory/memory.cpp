/* Placeholder: the allocator is being written. */
#include "zal.h"
#include <cstdlib>
void *GetMemory(size_t size) { return malloc(size ? size : 1); }
void *ResizeMemory(void *old, size_t size) { return realloc(old, size ? size : 1); }
void FreeMemory(void *ptr) { free(ptr); }
void *GetFarMemory(uint32_t size) { return malloc(size ? size : 1); }
void *ResizeFarMemory(void *old, uint32_t size) { return realloc(old, size ? size : 1); }
void FreeFarMemory(void *ptr) { free(ptr); }
