// Large buffers ask the system for large pages: a frame of several megabytes is faulted in page by page as it
// fills, at about 5 us per 4 KiB page on a virtual machine (7.5 ms for 6 MB, 4.4 ms in 2 MiB pages). Transparent
// huge pages for the aligned 2 MiB stretches of buffers of 4 MiB and more (MADV_HUGEPAGE); a hint the system may
// decline, never a failure. Call before the buffer is first written.
#pragma once

#include <cstddef>

namespace norvane {

inline constexpr size_t kLargePagesFrom = size_t{4} << 20;

void AdviseLargePages(void* buffer, size_t bytes);

}  // namespace norvane
