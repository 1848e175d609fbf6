/*
 * Forwards the shared heap's calls directly to the C heap, whose rules for null apply.
 */
#include "platform/rtl/sharedheap.h"

#include <cstdlib>

namespace rtl::sharedheap {

void* Allocate(size_t bytes) { return std::malloc(bytes); }
void* Reallocate(void* block, size_t bytes) { return std::realloc(block, bytes); }
void Free(void* block) { std::free(block); }

}  // namespace rtl::sharedheap
