#include "platform/rtl/dynarray.h"
#include "platform/rtl/sharedheap.h"

#include <new>

namespace rtl::arrayraw {

void AddRef(void* array) { textraw::AddRef(static_cast<char*>(array)); }

void Release(void*& array) {
  char* p = static_cast<char*>(array);
  textraw::Release(p);
  array = nullptr;
}

void SetLength(void*& array, size_t elementSize, size_t length) {
  if (length == 0) {
    Release(array);
    return;
  }
  if (elementSize == 0 || length > (static_cast<size_t>(INTPTR_MAX) - sizeof(BlockHeader)) / elementSize)
    throw EOutOfMemory();
  const size_t oldLength = Length(array);
  const size_t bytes = sizeof(BlockHeader) + length * elementSize;
  if (array && HeaderOf(array)->refCount.load(std::memory_order_acquire) == 1) {
    void* block = sharedheap::Reallocate(HeaderOf(array), bytes);
    if (!block) throw EOutOfMemory();
    auto* h = static_cast<BlockHeader*>(block);
    h->length = static_cast<intptr_t>(length);
    array = static_cast<char*>(block) + sizeof(BlockHeader);
  } else {
    void* block = sharedheap::Allocate(bytes);
    if (!block) throw EOutOfMemory();
    auto* h = new (block) BlockHeader;
    h->refCount.store(1, std::memory_order_relaxed);
    h->length = static_cast<intptr_t>(length);
    char* fresh = static_cast<char*>(block) + sizeof(BlockHeader);
    size_t keep = oldLength < length ? oldLength : length;
    if (keep) std::memcpy(fresh, array, keep * elementSize);
    Release(array);
    array = fresh;
  }
  if (length > oldLength)
    std::memset(static_cast<char*>(array) + oldLength * elementSize, 0, (length - oldLength) * elementSize);
}

}  // namespace rtl::arrayraw
