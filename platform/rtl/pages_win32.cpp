#include "platform/rtl/pages.h"

#include <windows.h>

#include <cstring>

namespace rtl::pages {

size_t Rounded(size_t bytes) {
  static const size_t page = [] {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return static_cast<size_t>(info.dwPageSize);
  }();
  return (bytes + page - 1) / page * page;
}

void* Map(size_t bytes) { return VirtualAlloc(nullptr, Rounded(bytes), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }

// Windows cannot move pages to another address: the block is copied into a new one unless it keeps its page count.
void* Remap(void* block, size_t oldBytes, size_t newBytes) {
  if (Rounded(oldBytes) == Rounded(newBytes)) return block;
  void* moved = Map(newBytes);
  if (!moved) return nullptr;
  std::memcpy(moved, block, oldBytes < newBytes ? oldBytes : newBytes);
  Unmap(block, oldBytes);
  return moved;
}

void Unmap(void* block, size_t) { VirtualFree(block, 0, MEM_RELEASE); }

}  // namespace rtl::pages
