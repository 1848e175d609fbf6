/*
 * Orders texts byte by byte for both list classes: one template maps each byte before comparing,
 * and the lengths decide once the common part is equal.
 */
#include "Standart/comparelist.h"

#include <algorithm>

namespace standart {

namespace {

template <class Map>
int32_t CompareBytes(std::string_view s1, std::string_view s2, Map map) {
  size_t n = std::min(s1.size(), s2.size());
  for (size_t i = 0; i < n; ++i) {
    // The unsigned cast keeps bytes from 0x80 up above ASCII even where char is signed.
    int a = map(static_cast<unsigned char>(s1[i]));
    int b = map(static_cast<unsigned char>(s2[i]));
    if (a != b) return a - b;
  }
  // Taken in 64 bits and clamped, because cutting a huge difference to 32 bits could flip its sign
  // or make it 0.
  int64_t d = static_cast<int64_t>(s1.size()) - static_cast<int64_t>(s2.size());
  return d < 0 ? (d < INT32_MIN ? INT32_MIN : static_cast<int32_t>(d))
               : (d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d));
}

int Same(int c) { return c; }
int Upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

}  // namespace

int TCompareList::CompareStrings(std::string_view s1, std::string_view s2) const { return CompareBytes(s1, s2, Same); }

int tCompareListInsensitive::CompareStrings(std::string_view s1, std::string_view s2) const {
  return CompareBytes(s1, s2, Upper);
}

}  // namespace standart
