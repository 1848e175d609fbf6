// Memory in whole pages of its own, straight from the system (internal to the runtime library): mmap and mremap on
// Linux, VirtualAlloc on Windows (pages_posix.cpp / pages_win32.cpp). Fresh pages read as zero.
#pragma once

#include <cstddef>

namespace rtl::pages {

// `bytes` rounded up to whole pages.
size_t Rounded(size_t bytes);
// A new block of at least `bytes`, zeroed; null when the system refuses.
void* Map(size_t bytes);
// The block made `newBytes` long, keeping its first min(old, new) bytes; it may move. Pages past the old length
// read as zero. Null when the system refuses: the block is then untouched.
void* Remap(void* block, size_t oldBytes, size_t newBytes);
void Unmap(void* block, size_t bytes);

}  // namespace rtl::pages
