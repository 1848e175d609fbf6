// A block of bytes that can grow and shrink keeping its contents. Blocks below 8 MiB live in the C heap, which
// hands freed blocks out again without the page faults of fresh memory; from 8 MiB on a block has pages of its own,
// so that growing it remaps the pages instead of copying every byte into a new block, and its new bytes are the
// system's zeroed pages until they are used.
// A block belongs to one thread at a time.
#pragma once

#include <cstddef>

namespace rtl {

class TResizableBlock {
 public:
  TResizableBlock() = default;
  ~TResizableBlock() { Release(); }
  TResizableBlock(const TResizableBlock&) = delete;
  TResizableBlock& operator=(const TResizableBlock&) = delete;

  void* Data() const { return data_; }
  size_t Bytes() const { return bytes_; }

  // Makes the block `bytes` long; its first min(old, new) bytes are kept. With `zeroGrown` the bytes past the old
  // length read as zero. Raises EOutOfMemory and leaves the block as it was when no memory is left.
  void Resize(size_t bytes, bool zeroGrown);
  void Release();

 private:
  void* data_ = nullptr;
  size_t bytes_ = 0;
  bool paged_ = false;  // data_ is a mapping of its own, not a block of the C heap
};

}  // namespace rtl
