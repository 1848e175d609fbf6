/*
 * Serves the shared heap from the process heap, asking for one byte where zero are requested, so
 * that null means failure.
 */
#include "platform/rtl/sharedheap.h"

#include <windows.h>

namespace rtl::sharedheap {

void* Allocate(size_t bytes) { return HeapAlloc(GetProcessHeap(), 0, bytes ? bytes : 1); }

void* Reallocate(void* block, size_t bytes) {
  // HeapReAlloc needs an existing block, so null becomes a plain allocation.
  if (!block) return Allocate(bytes);
  return HeapReAlloc(GetProcessHeap(), 0, block, bytes ? bytes : 1);
}

void Free(void* block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}

}  // namespace rtl::sharedheap
