#include "platform/rtl/pages.h"

#include <sys/mman.h>
#include <unistd.h>

namespace rtl::pages {

size_t Rounded(size_t bytes) {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

void* Map(size_t bytes) {
  void* block = mmap(nullptr, Rounded(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

// Growing remaps the pages instead of copying every byte into a new block.
void* Remap(void* block, size_t oldBytes, size_t newBytes) {
  void* moved = mremap(block, Rounded(oldBytes), Rounded(newBytes), MREMAP_MAYMOVE);
  return moved == MAP_FAILED ? nullptr : moved;
}

void Unmap(void* block, size_t bytes) { munmap(block, Rounded(bytes)); }

}  // namespace rtl::pages
