// Helpers with which a C host builds and releases the texts and typed-value arrays that GetReport takes.
#include <cstdlib>
#include <cstring>
#include <new>

#include "include/orbelin.h"
#include "monitor/reportkind.h"
#include "platform/rtl/ansistring.h"
#include "platform/rtl/dynarray.h"
#include "platform/rtl/float80.h"
#include "platform/rtl/sharedheap.h"

namespace {

// Frees what a host element owns, by the release rule of its tag, and leaves an integer 0.
void ReleaseElement(OrbVarRec& element) {
  // The tags in the first group own a block of the shared heap, and a string holds a counted
  // reference. Other tags own nothing here, so their word is simply overwritten.
  switch (element.Tag) {
    case ORB_VK_EXTENDED:
    case ORB_VK_SHORTSTRING:
    case ORB_VK_CHARPTR:
    case ORB_VK_CURRENCY:
    case ORB_VK_INT64:
      rtl::sharedheap::Free(element.Value.Pointer);
      break;
    case ORB_VK_STRING: rtl::textraw::Release(element.Value.Text); break;
    default: break;
  }
  // Leaves nothing to free, so releasing the same element again does no harm.
  element.Value.Word = 0;
  element.Tag = ORB_VK_INTEGER;
}

// Null for a null array or an index at or beyond its length; the setters turn that into -1.
OrbVarRec* Element(OrbVarRec* args, size_t index) {
  return args && index < rtl::arrayraw::Length(args) ? &args[index] : nullptr;
}

// Stores a scalar payload: the whole word zeroed first.
template <typename Store>
int32_t SetScalar(OrbVarRec* args, size_t index, uint8_t tag, Store store) {
  OrbVarRec* e = Element(args, index);
  if (!e) return -1;
  // The old payload goes first, since its pointer is lost once the word is overwritten. The zeroed
  // word also clears the bytes that a narrow store, such as a single char, does not reach.
  ReleaseElement(*e);
  store(*e);
  e->Tag = tag;
  return 0;
}

// Stores a copy, from the shared heap, of `size` bytes as the payload.
int32_t SetBlock(OrbVarRec* args, size_t index, uint8_t tag, const void* bytes, size_t size) {
  OrbVarRec* e = Element(args, index);
  if (!e) return -1;
  // The copy is complete before the old payload is released. A failed allocation therefore leaves
  // the element as it was, and `bytes` may even point into the block being replaced.
  void* block = rtl::sharedheap::Allocate(size);
  if (!block) return -1;
  std::memcpy(block, bytes, size);
  ReleaseElement(*e);
  e->Value.Pointer = block;
  e->Tag = tag;
  return 0;
}

}  // namespace

extern "C" {

ORB_API const char* ORB_CALL OrbReportKindName(uint8_t kind) { return monitor::ReportKindTableName(kind); }

ORB_API int32_t ORB_CALL OrbReportKindByName(const char* name) {
  // -1 answers both a null name and one that the lookup does not find.
  if (!name) return -1;
  auto kind = monitor::ReportKindByName(name);
  return kind ? *kind : -1;
}

ORB_API char* ORB_CALL OrbNewText(const char* chars, size_t length) {
  // An empty text is a null pointer, so null means failure only when a length above 0 was asked
  // for.
  if (length == 0 || !chars) return nullptr;
  try {
    char* text = rtl::textraw::Allocate(length);
    std::memcpy(text, chars, length);
    return text;
  } catch (...) {
    // No C++ exception may pass into a C host, so a failure becomes null.
    return nullptr;
  }
}

ORB_API size_t ORB_CALL OrbTextLength(const char* text) { return rtl::textraw::Length(text); }

ORB_API void ORB_CALL OrbReleaseText(char* text) { rtl::textraw::Release(text); }

ORB_API OrbVarRec* ORB_CALL OrbNewArgs(size_t count) {
  // As with texts, an empty array is null, which a host can tell from a failure by its own count.
  if (count == 0) return nullptr;
  try {
    void* array = nullptr;
    rtl::arrayraw::SetLength(array, sizeof(OrbVarRec), count);
    return static_cast<OrbVarRec*>(array);
  } catch (...) {
    return nullptr;
  }
}

ORB_API size_t ORB_CALL OrbArgsLength(const OrbVarRec* args) { return rtl::arrayraw::Length(args); }

ORB_API int32_t ORB_CALL OrbSetInteger(OrbVarRec* args, size_t index, int32_t value) {
  return SetScalar(args, index, ORB_VK_INTEGER, [&](OrbVarRec& e) { e.Value.Integer = value; });
}

ORB_API int32_t ORB_CALL OrbSetBoolean(OrbVarRec* args, size_t index, int32_t value) {
  // Any value other than 0 is stored as 1.
  return SetScalar(args, index, ORB_VK_BOOLEAN, [&](OrbVarRec& e) { e.Value.Boolean = value ? 1 : 0; });
}

ORB_API int32_t ORB_CALL OrbSetChar(OrbVarRec* args, size_t index, char value) {
  return SetScalar(args, index, ORB_VK_CHAR, [&](OrbVarRec& e) { e.Value.Char = value; });
}

ORB_API int32_t ORB_CALL OrbSetExtended(OrbVarRec* args, size_t index, double value) {
  // The double is widened to the 80-bit form first, and the element owns a block with those bytes.
  const rtl::Float80 f = rtl::Float80::FromDouble(value);
  return SetBlock(args, index, ORB_VK_EXTENDED, f.bytes.data(), f.bytes.size());
}

ORB_API int32_t ORB_CALL OrbSetText(OrbVarRec* args, size_t index, const char* chars, size_t length) {
  OrbVarRec* e = Element(args, index);
  // A null `chars` is accepted with length 0 alone, which stores an empty text.
  if (!e || (length && !chars)) return -1;
  char* text = nullptr;
  if (length) {
    text = OrbNewText(chars, length);
    if (!text) return -1;
  }
  // The new text exists by now, so a failure above has kept the old value, and `chars` may come
  // from the text released here. The element takes over the one reference that OrbNewText gave.
  ReleaseElement(*e);
  e->Value.Text = text;
  e->Tag = ORB_VK_STRING;
  return 0;
}

ORB_API int32_t ORB_CALL OrbSetShortText(OrbVarRec* args, size_t index, const char* chars, size_t length) {
  if (length && !chars) return -1;
  const rtl::ShortString s(std::string_view(chars ? chars : "", length));
  // The block holds the length byte and the characters, 4 bytes for "abc". The size comes from the
  // built string, not from the caller's length.
  return SetBlock(args, index, ORB_VK_SHORTSTRING, s.Bytes(), 1 + s.length);
}

ORB_API int32_t ORB_CALL OrbSetCharPtr(OrbVarRec* args, size_t index, const char* zeroEnded) {
  // Null is stored as an empty text, a block of one zero byte; for "abc" the block has 4 bytes
  // with the closing zero.
  const char* s = zeroEnded ? zeroEnded : "";
  return SetBlock(args, index, ORB_VK_CHARPTR, s, std::strlen(s) + 1);
}

ORB_API int32_t ORB_CALL OrbSetCurrency(OrbVarRec* args, size_t index, int64_t units) {
  // The units are stored as given, without scaling.
  return SetBlock(args, index, ORB_VK_CURRENCY, &units, sizeof units);
}

ORB_API int32_t ORB_CALL OrbSetInt64(OrbVarRec* args, size_t index, int64_t value) {
  return SetBlock(args, index, ORB_VK_INT64, &value, sizeof value);
}

ORB_API void ORB_CALL OrbReleaseArgs(OrbVarRec* args) {
  if (!args) return;
  rtl::BlockHeader* header = rtl::HeaderOf(args);
  const intptr_t count = header->refCount.load(std::memory_order_acquire);
  // The elements are released only by the last holder. With a count of 2 they stay intact for the
  // other holder, and just the array's reference is dropped below.
  if (count == 1) {
    const size_t n = rtl::arrayraw::Length(args);
    // Must come before the array's own release, which may free the memory that the elements lie
    // in.
    for (size_t i = 0; i < n; ++i) ReleaseElement(args[i]);
  }
  void* array = args;
  rtl::arrayraw::Release(array);
}

}  // extern "C"
