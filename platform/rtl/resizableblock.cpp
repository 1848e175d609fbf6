#include "platform/rtl/resizableblock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/exception.h"
#include "platform/rtl/pages.h"

namespace rtl {

namespace {

constexpr size_t kPagedBytes = size_t{8} << 20;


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
      grown = pages::Remap(data_, held, bytes);
    } else {
      grown = pages::Map(bytes);
      if (grown && held > 0) std::memcpy(grown, data_, std::min(held, bytes));
    }
    if (!grown) throw EOutOfMemory();
    // Pages past the old mapping come zeroed; only the rest of its last page may hold bytes of an earlier shrink.
    if (paged_ && zeroGrown && bytes > held) {
      std::memset(static_cast<char*>(grown) + held, 0, std::min(bytes, pages::Rounded(held)) - held);
    }
    if (!paged_) std::free(data_);
    data_ = grown;
    paged_ = true;
  } else if (paged_) {
    // Below the paged size only by shrinking: the kept bytes move back to the heap.
    void* kept = std::malloc(bytes);
    if (!kept) throw EOutOfMemory();
    std::memcpy(kept, data_, bytes);
    pages::Unmap(data_, held);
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
    pages::Unmap(data_, bytes_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  bytes_ = 0;
  paged_ = false;
}

}  // namespace rtl
