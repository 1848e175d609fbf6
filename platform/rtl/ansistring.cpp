/*
 * Manages the counted blocks behind texts and dynamic arrays. The textraw functions ask
 * blockraw::Resize for one byte beyond the characters and write the closing zero themselves.
 * AnsiString holds just the payload pointer: copies go through AddRef and Release, while
 * UniqueChars and SetLength give it a block of its own before a change. ShortString holds its
 * characters in place and needs no block.
 */
#include "platform/rtl/ansistring.h"

#include <new>

#include "platform/rtl/exception.h"
#include "platform/rtl/largepages.h"
#include "platform/rtl/sharedheap.h"

namespace rtl {
namespace blockraw {

void* Resize(void* payload, size_t length, size_t elementSize, size_t extra) {
  constexpr size_t kMost = static_cast<size_t>(INTPTR_MAX) - sizeof(BlockHeader);
  // Dividing instead of multiplying keeps the check itself from overflowing, and a zero element
  // size is refused before it can be the divisor. In a 32-bit build kMost is 2147483639, so a text
  // with its one extra byte has at most 2147483638 characters.
  if (elementSize == 0 || extra > kMost || length > (kMost - extra) / elementSize) throw EOutOfMemory();
  const size_t bytes = sizeof(BlockHeader) + length * elementSize + extra;
  // Acquire pairs with the decrement in Release, so another thread's last use of the block comes
  // before any change here. A constant's negative count is not 1, so constants are copied too.
  if (payload && HeaderOf(payload)->refCount.load(std::memory_order_acquire) == 1) {
    void* block = sharedheap::Reallocate(HeaderOf(payload), bytes);
    if (!block) throw EOutOfMemory();
    static_cast<BlockHeader*>(block)->length = static_cast<intptr_t>(length);
    return static_cast<char*>(block) + sizeof(BlockHeader);
  }
  void* block = sharedheap::Allocate(bytes);
  if (!block) throw EOutOfMemory();
  AdviseLargePages(block, bytes);
  auto* h = new (block) BlockHeader;
  h->refCount.store(1, std::memory_order_relaxed);
  h->length = static_cast<intptr_t>(length);
  char* fresh = static_cast<char*>(block) + sizeof(BlockHeader);
  if (payload) {
    // Read before the reference is dropped, which may free the old block. The extra bytes are not
    // copied, so callers write the closing zero again.
    const size_t old = static_cast<size_t>(HeaderOf(payload)->length);
    const size_t keep = old < length ? old : length;
    if (keep) std::memcpy(fresh, payload, keep * elementSize);
    char* shared = static_cast<char*>(payload);
    textraw::Release(shared);  // texts and arrays release alike
  }
  return fresh;
}

}  // namespace blockraw

namespace textraw {

char* Allocate(size_t length) {
  if (length == 0) return nullptr;
  char* text = static_cast<char*>(blockraw::Resize(nullptr, length, 1, 1));
  text[length] = 0;
  return text;
}

void AddRef(char* text) {
  if (!text) return;
  BlockHeader* h = HeaderOf(text);
  if (h->refCount.load(std::memory_order_relaxed) >= 0) h->refCount.fetch_add(1, std::memory_order_relaxed);
}

void Release(char*& text) {
  char* p = text;
  if (!p) return;
  text = nullptr;
  BlockHeader* h = HeaderOf(p);
  if (h->refCount.load(std::memory_order_relaxed) < 0) return;
  // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
  if (h->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    h->~BlockHeader();
    sharedheap::Free(h);
  }
}

void SetLength(char*& text, size_t length) {
  if (length == 0) {
    Release(text);
    return;
  }
  text = static_cast<char*>(blockraw::Resize(text, length, 1, 1));
  text[length] = 0;
}

}  // namespace textraw

AnsiString::AnsiString(const char* zeroEnded) : AnsiString(zeroEnded, zeroEnded ? std::strlen(zeroEnded) : 0) {}

AnsiString::AnsiString(const char* chars, size_t length) {
  data_ = textraw::Allocate(length);
  if (length) std::memcpy(data_, chars, length);
}

AnsiString::AnsiString(size_t count, char fill) {
  data_ = textraw::Allocate(count);
  if (count) std::memset(data_, fill, count);
}

AnsiString::AnsiString(const AnsiString& other) noexcept : data_(other.data_) { textraw::AddRef(data_); }

AnsiString& AnsiString::operator=(const AnsiString& other) noexcept {
  if (data_ != other.data_) {
    textraw::AddRef(other.data_);
    textraw::Release(data_);
    data_ = other.data_;
  }
  return *this;
}

AnsiString& AnsiString::operator=(AnsiString&& other) noexcept {
  if (this != &other) {
    textraw::Release(data_);
    data_ = other.data_;
    other.data_ = nullptr;
  }
  return *this;
}

AnsiString AnsiString::Share(const char* raw) {
  AnsiString s;
  s.data_ = const_cast<char*>(raw);
  textraw::AddRef(s.data_);
  return s;
}

char* AnsiString::UniqueChars() {
  if (data_ && HeaderOf(data_)->refCount.load(std::memory_order_acquire) != 1) {
    size_t n = Length();
    char* fresh = textraw::Allocate(n);
    std::memcpy(fresh, data_, n);
    textraw::Release(data_);
    data_ = fresh;
  }
  return data_;
}

AnsiString& AnsiString::operator+=(std::string_view tail) {
  if (tail.empty()) return *this;
  size_t old = Length();
  // The tail may live inside this text: copy it before the block can move.
  std::string keep(tail);
  // With "ab" appended to itself, old is 2 and the new length 4; the copy to offset 2 gives
  // "abab", and SetLength has already put the zero at offset 4.
  textraw::SetLength(data_, old + keep.size());
  std::memcpy(data_ + old, keep.data(), keep.size());
  return *this;
}

ShortString::ShortString(std::string_view text) {
  length = static_cast<uint8_t>(text.size() > 255 ? 255 : text.size());
  // An empty view may carry no address at all, which memcpy must not see.
  if (length) std::memcpy(chars, text.data(), length);
}

}  // namespace rtl
