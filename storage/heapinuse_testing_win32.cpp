/*
 * Lists the process's heaps, then walks each one and adds up its busy blocks.
 */
#include <windows.h>

#include <vector>

#include "storage/heapinuse_testing.h"

namespace storage {

size_t HeapInUse() {
  std::vector<HANDLE> heaps(64);
  for (;;) {
    // The call returns the full number of heaps even when the array is too small: with 70 heaps,
    // the 64 places grow to 70 and it asks again.
    const DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    if (count <= heaps.size()) {
      heaps.resize(count);
      break;
    }
    heaps.resize(count);
  }
  size_t busy = 0;
  for (HANDLE heap : heaps) {
    // The lock keeps other threads from changing the heap during the walk; a heap that cannot be
    // locked is left out of the sum.
    if (!HeapLock(heap)) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry))
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) busy += entry.cbData;
    HeapUnlock(heap);
  }
  return busy;
}

}  // namespace storage
