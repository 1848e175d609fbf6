#include "platform/rtl/resizableblock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/exception.h"

namespace rtl {

namespace {

constexpr size_t kPagedBytes = size_t{8} << 20;

size_t PagesFor(size_t bytes) {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

}  // namespace

void TResizableBlock::Resize(size_t bytes, bool zeroGrown) {
  if (bytes == bytes_) return;
  if (bytes == 0) {
    Release();
    return;
  }
  const size_t held = bytes_;
  if (bytes >= kPagedBytes) {
    void* grown;
    if (paged_) {
      grown = mremap(data_, PagesFor(held), PagesFor(bytes), MREMAP_MAYMOVE);
    } else {
      grown = mmap(nullptr, PagesFor(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (grown != MAP_FAILED && held > 0) std::memcpy(grown, data_, std::min(held, bytes));
    }
    if (grown == MAP_FAILED) throw EOutOfMemory();
    // Pages past the old mapping come zeroed; only the rest of its last page may hold bytes of an earlier shrink.
    if (paged_ && zeroGrown && bytes > held) {
      std::memset(static_cast<char*>(grown) + held, 0, std::min(bytes, PagesFor(held)) - held);
    }
    if (!paged_) std::free(data_);
    data_ = grown;
    paged_ = true;
  } else if (paged_) {
    // Below the paged size only by shrinking: the kept bytes move back to the heap.
    void* kept = std::malloc(bytes);
    if (!kept) throw EOutOfMemory();
    std::memcpy(kept, data_, bytes);
    munmap(data_, PagesFor(held));
    data_ = kept;
    paged_ = false;
  } else {
    void* grown = std::realloc(data_, bytes);
    if (!grown) throw EOutOfMemory();
    if (zeroGrown && bytes > held) std::memset(static_cast<char*>(grown) + held, 0, bytes - held);
    data_ = grown;
  }
  bytes_ = bytes;
}

void TResizableBlock::Release() {
  if (paged_) {
    munmap(data_, PagesFor(bytes_));
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  bytes_ = 0;
  paged_ = false;
}

}  // namespace rtl
