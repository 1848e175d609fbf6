/*
 * Runs array variables on the text block routines, adding the zero fill for new elements.
 */
#include "platform/rtl/dynarray.h"

#include <cstring>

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
  // Read first, because Resize overwrites or releases the old header. Growing from 3 to 5
  // eight-byte elements then clears 16 bytes from offset 24.
  const size_t oldLength = Length(array);
  array = blockraw::Resize(array, length, elementSize, 0);
  if (length > oldLength)
    std::memset(static_cast<char*>(array) + oldLength * elementSize, 0, (length - oldLength) * elementSize);
}

}  // namespace rtl::arrayraw
