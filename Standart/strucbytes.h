// StrucBytes: the struc part as the object stream's writer builds it. It grows mostly at its end, one name entry or
// end marker at a time, and keeps at least kSlack bytes of room behind its content, so that a short entry taken
// from a source that may be read kSlack bytes far is copied in fixed-size moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/rtl/exception.h"

namespace standart {

class StrucBytes {
 public:
  static constexpr size_t kSlack = 64;

  StrucBytes() = default;
  ~StrucBytes() { std::free(bytes_); }
  StrucBytes(const StrucBytes&) = delete;
  StrucBytes& operator=(const StrucBytes&) = delete;

  size_t size() const { return size_; }
  const char* data() const { return bytes_; }
  char operator[](size_t at) const { return bytes_[at]; }
  std::string_view View() const { return {bytes_, size_}; }
  // Whether the bytes from `at` on begin with `text`.
  bool HoldsAt(size_t at, std::string_view text) const {
    if (text.empty()) return at <= size_;
    return at <= size_ && size_ - at >= text.size() && std::memcmp(bytes_ + at, text.data(), text.size()) == 0;
  }

  // An empty `bytes` may be null (an empty view).
  void Append(const char* bytes, size_t count) {
    if (count == 0) return;
    if (capacity_ - size_ < count + kSlack) Grow(count);
    std::memcpy(bytes_ + size_, bytes, count);
    size_ += count;
  }
  void Append(std::string_view bytes) { Append(bytes.data(), bytes.size()); }
  void Append(char byte) {
    if (capacity_ - size_ < 1 + kSlack) Grow(1);
    bytes_[size_++] = byte;
  }
  // `count` bytes of `bytes`, which may be read kSlack bytes far.
  void AppendPadded(const char* bytes, size_t count) {
    if (count > kSlack || capacity_ - size_ < count + kSlack) {
      Append(bytes, count);
      return;
    }
    // In 16-byte moves (names are mostly short), each of a fixed size the compiler makes a single move of; at most
    // 15 bytes past `count`, within the slack on both sides.
    for (size_t at = 0; at < count; at += 16) std::memcpy(bytes_ + size_ + at, bytes + at, 16);
    size_ += count;
  }
  void Insert(size_t at, const char* bytes, size_t count) {
    if (count == 0) return;
    if (capacity_ - size_ < count + kSlack) Grow(count);
    char* const base = bytes_;
    std::memmove(base + at + count, base + at, size_ - at);
    std::memcpy(base + at, bytes, count);
    size_ += count;
  }

 private:
  // Doubles the room: through realloc, which moves a large block by remapping its pages rather than copying it.
  // Doubling stops short of wrapping around (a 32-bit size_t): then exactly what is needed.
  [[gnu::noinline]] void Grow(size_t count) {
    if (count > SIZE_MAX - kSlack - size_) throw rtl::EOutOfMemory();
    const size_t needed = size_ + count + kSlack;
    size_t capacity = capacity_ < 256 ? 256 : capacity_;
    while (capacity < needed) capacity = capacity > SIZE_MAX / 2 ? needed : capacity * 2;
    void* grown = std::realloc(bytes_, capacity);
    if (!grown) throw rtl::EOutOfMemory();
    bytes_ = static_cast<char*>(grown);
    capacity_ = capacity;
  }

  char* bytes_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace standart
