// The one allocator of everything that crosses a module boundary: texts, dynamic arrays and the blocks behind
// typed values. Every module of the process reaches the same heap whatever C runtime it was built with: the C heap
// on Linux, the process heap on Windows (where each DLL may carry a C runtime of its own), so that host, library
// and kernel can release each other's blocks.
#pragma once

#include <cstddef>

namespace rtl::sharedheap {

// Null when no memory is left (or for 0 bytes on some systems: callers ask for at least one).
void* Allocate(size_t bytes);
// Keeps the first min(old, new) bytes; null `block` allocates. Null when no memory is left: `block` is untouched.
void* Reallocate(void* block, size_t bytes);
// Null is allowed.
void Free(void* block);

}  // namespace rtl::sharedheap
