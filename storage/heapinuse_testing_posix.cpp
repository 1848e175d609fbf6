/*
 * Reads the allocator's own totals without walking the heap; sanitizer builds replace malloc, so
 * they ask the sanitizer's counter instead.
 */
#include <malloc.h>

#include "storage/heapinuse_testing.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#include <sanitizer/allocator_interface.h>
#define ORB_SANITIZER_HEAP 1
#endif
#endif

namespace storage {

size_t HeapInUse() {
#ifdef ORB_SANITIZER_HEAP
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  // uordblks leaves out large blocks that malloc maps separately; hblkhd adds them.
  return m.uordblks + m.hblkhd;
#endif
}

}  // namespace storage
