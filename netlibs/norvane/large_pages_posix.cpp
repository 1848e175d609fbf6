/*
 * Rounds the buffer inward to 2 MiB boundaries, start up and end down, and advises just the
 * stretch between; madvise's result is ignored.
 */
#include "netlibs/norvane/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace norvane {

void AdviseLargePages(void* buffer, size_t bytes) {
  if (bytes < kLargePagesFrom) return;
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(buffer) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(buffer) + bytes) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace norvane
