#include <windows.h>

#include "platform/rtl/codepagetable.h"

namespace rtl {
namespace {

// Code points of the Basic Multilingual Plane only: every byte of an 8-bit code page maps into it.
char32_t MapCase(char32_t cp, DWORD mapping) {
  if (cp > 0xFFFF) return cp;
  WCHAR in = static_cast<WCHAR>(cp), out = 0;
  if (LCMapStringW(LOCALE_INVARIANT, mapping, &in, 1, &out, 1) != 1) return cp;
  return out;
}

}  // namespace

std::unique_ptr<CodePageTable> BuildCodePageTable(int page) {
  if (page <= 0 || page > 0xFFFF || !IsValidCodePage(static_cast<UINT>(page))) return nullptr;
  auto t = std::make_unique<CodePageTable>();
  t->page = page;
  CPINFO info{};
  // A page of characters longer than one byte (932, 65001) has lead bytes that convert alone to nothing.
  t->systemCapable = GetCPInfo(static_cast<UINT>(page), &info) && info.MaxCharSize == 1;
  for (int b = 0; b < 256; ++b) {
    const char in = static_cast<char>(b);
    WCHAR out[2] = {};
    const int n = MultiByteToWideChar(static_cast<UINT>(page), MB_ERR_INVALID_CHARS, &in, 1, out, 2);
    t->toUnicode[b] = n == 1 ? out[0] : 0xFFFD;
  }
  CompleteCodePageTable(*t, [](char32_t cp) { return MapCase(cp, LCMAP_UPPERCASE); },
                        [](char32_t cp) { return MapCase(cp, LCMAP_LOWERCASE); });
  return t;
}

}  // namespace rtl
