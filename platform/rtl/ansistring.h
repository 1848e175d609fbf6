// Reference-counted 8-bit text in the system code page, with the boundary layout shared by every module of a
// process: the text is a pointer to its first character (null for the empty text) with a header of two machine
// words right before it (reference count, then length) and a zero byte after the last character. Blocks come from
// the C heap, so host, library and kernel can release each other's texts. A negative count marks a constant that
// is never freed. Copying shares the block; any write first makes the block unique (copy-on-write).
#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace rtl {

// Header that sits right before the first character of a text or the first element of a dynamic array.
struct BlockHeader {
  std::atomic<intptr_t> refCount;
  intptr_t length;
};
static_assert(sizeof(BlockHeader) == 2 * sizeof(void*));
// On every 32-bit build: the count at -8 and the length at -4 of the first character, as the network's programs have them.
static_assert(sizeof(void*) != 4 || (sizeof(BlockHeader) == 8 && offsetof(BlockHeader, length) == 4));

inline BlockHeader* HeaderOf(const void* payload) {
  return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(payload)) - sizeof(BlockHeader));
}

// The one builder of blocks of the boundary layout, for texts and dynamic arrays alike.
namespace blockraw {
// Makes `payload` (a payload pointer of the boundary layout, or null) a unique block of `length` elements of
// `elementSize` bytes and `extra` bytes more, its header saying `length` with a count of 1. A block only this
// variable holds is resized in place; any other is copied into a new one (the elements both lengths have) and its
// reference released. Bytes beyond what was kept are not initialised. Returns the new payload; EOutOfMemory for a
// size the heap cannot give or the header cannot state, the variable then as it was.
void* Resize(void* payload, size_t length, size_t elementSize, size_t extra);
}  // namespace blockraw

// Raw operations on a text variable (a char* of the boundary layout). Used where texts cross a C boundary.
namespace textraw {
// A new unique text of `length` characters, zero-terminated, characters not initialised. Null for length 0.
// Throws EOutOfMemory when the heap is exhausted.
char* Allocate(size_t length);
// Adds a reference (constants are left alone).
void AddRef(char* text);
// Drops a reference and frees the block with the last one; sets the variable to null.
void Release(char*& text);
// Sets the length: the text becomes unique, old characters kept up to the new length; 0 empties the variable.
void SetLength(char*& text, size_t length);
inline size_t Length(const char* text) { return text ? static_cast<size_t>(HeaderOf(text)->length) : 0; }
}  // namespace textraw

class AnsiString {
 public:
  AnsiString() = default;
  AnsiString(const char* zeroEnded);
  AnsiString(const char* chars, size_t length);
  AnsiString(std::string_view chars) : AnsiString(chars.data(), chars.size()) {}
  AnsiString(const std::string& chars) : AnsiString(chars.data(), chars.size()) {}
  AnsiString(size_t count, char fill);
  AnsiString(const AnsiString& other) noexcept;
  AnsiString(AnsiString&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
  ~AnsiString() { textraw::Release(data_); }
  AnsiString& operator=(const AnsiString& other) noexcept;
  AnsiString& operator=(AnsiString&& other) noexcept;

  // Takes over one reference of a raw text variable (no count change).
  static AnsiString Adopt(char* raw) {
    AnsiString s;
    s.data_ = raw;
    return s;
  }
  // Shares a raw text variable (count raised).
  static AnsiString Share(const char* raw);
  // Gives up the reference to the caller as a raw text variable.
  char* Detach() {
    char* p = data_;
    data_ = nullptr;
    return p;
  }
  // The raw variable, for handing to a C boundary without changing the count.
  char* Raw() const { return data_; }

  size_t Length() const { return textraw::Length(data_); }
  bool IsEmpty() const { return data_ == nullptr; }
  const char* c_str() const { return data_ ? data_ : ""; }
  const char* data() const { return c_str(); }
  std::string_view View() const { return {c_str(), Length()}; }
  std::string ToStd() const { return std::string(View()); }
  operator std::string_view() const { return View(); }

  char operator[](size_t index) const { return data_[index]; }
  // Mutable access makes the text unique first.
  char* UniqueChars();
  void SetLength(size_t length) { textraw::SetLength(data_, length); }
  intptr_t RefCount() const { return data_ ? HeaderOf(data_)->refCount.load() : 0; }

  AnsiString& operator+=(std::string_view tail);
  AnsiString& operator+=(char c) { return *this += std::string_view(&c, 1); }
  friend AnsiString operator+(const AnsiString& a, std::string_view b) {
    AnsiString r(a);
    r += b;
    return r;
  }
  friend AnsiString operator+(std::string_view a, const AnsiString& b) {
    AnsiString r(a);
    r += b.View();
    return r;
  }
  friend AnsiString operator+(const AnsiString& a, const AnsiString& b) { return a + b.View(); }
  friend AnsiString operator+(const AnsiString& a, const char* b) { return a + std::string_view(b); }

  friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.View() == b.View(); }
  friend bool operator==(const AnsiString& a, std::string_view b) { return a.View() == b; }
  friend bool operator==(const AnsiString& a, const char* b) { return a.View() == std::string_view(b); }
  friend std::strong_ordering operator<=>(const AnsiString& a, const AnsiString& b) {
    int c = a.View().compare(b.View());
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
  }

 private:
  char* data_ = nullptr;
};

// A text as the closed libraries take it: one length byte, then at most 255 characters.
struct ShortString {
  uint8_t length = 0;
  char chars[255] = {};

  ShortString() = default;
  // Longer texts are cut to their first 255 characters.
  ShortString(std::string_view text);
  const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(this); }
  std::string_view View() const { return {chars, length}; }
  AnsiString ToAnsi() const { return AnsiString(chars, length); }
};
static_assert(sizeof(ShortString) == 256);

// A short text of at most Capacity characters (the platform's String[N]): one length byte, then the characters,
// held in place.
template <uint8_t Capacity>
struct ShortStringOf {
  uint8_t length = 0;
  char chars[Capacity] = {};

  ShortStringOf() = default;
  // Longer texts are cut to their first Capacity characters.
  ShortStringOf(std::string_view text) {
    length = static_cast<uint8_t>(text.size() > Capacity ? Capacity : text.size());
    if (length) std::memcpy(chars, text.data(), length);
  }
  std::string_view View() const { return {chars, length}; }
  AnsiString ToAnsi() const { return AnsiString(chars, length); }
  friend bool operator==(const ShortStringOf& a, const ShortStringOf& b) { return a.View() == b.View(); }
};

// Reads a short text handed over by pointer (length byte first).
inline std::string_view ShortView(const unsigned char* shortText) {
  return shortText ? std::string_view(reinterpret_cast<const char*>(shortText + 1), shortText[0])
                   : std::string_view();
}

}  // namespace rtl
