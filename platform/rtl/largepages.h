// Large blocks of memory ask the system for large pages (internal to the platform): a fresh block is faulted in
// page by page as it is first written, and on a virtual machine each 4 KiB page costs about 5 us, so a 6 MB picture
// or payload took 7.5 ms to fill fresh against 4.4 ms in 2 MiB pages. Linux: transparent huge pages for the aligned
// 2 MiB stretches inside the block (MADV_HUGEPAGE; the system may decline, and nothing changes where it is set to
// "never"). Only for blocks of 4 MiB and more; a hint, never a failure.
#pragma once

#include <cstddef>

namespace rtl {

inline constexpr size_t kLargePagesFrom = size_t{4} << 20;

// Call before the block is first written: pages already touched keep their size.
void AdviseLargePages(void* block, size_t bytes);

}  // namespace rtl
