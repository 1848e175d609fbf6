/*
 * Advises the kernel to back the whole 2 MiB stretches of a big block with huge pages, ignoring a
 * refusal.
 */
#include <sys/mman.h>

#include <cstdint>

#include "platform/rtl/largepages.h"

namespace rtl {

void AdviseLargePages(void* block, size_t bytes) {
  if (bytes < kLargePagesFrom) return;
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  // Rounds inward, to stay within the block: 5 MiB starting at address 1 MiB gives 2 to 6 MiB.
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace rtl
