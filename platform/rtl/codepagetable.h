// One code page as the locale settings use it (internal to the runtime library): each byte's code point and each
// byte's upper and lower case within the page. The system's conversion service builds it (iconv on Linux,
// MultiByteToWideChar on Windows, codepage_posix.cpp / codepage_win32.cpp); locale.cpp caches the tables.
#pragma once

#include <array>
#include <map>
#include <memory>

namespace rtl {

struct CodePageTable {
  int page = 0;
  // One byte per character and ASCII where ASCII has a character: what texts, paths and INI files of the system
  // code page need.
  bool systemCapable = true;
  std::array<char32_t, 256> toUnicode{};  // U+FFFD for a byte the page does not define
  std::map<char32_t, uint8_t> fromUnicode;
  std::array<uint8_t, 256> upper{};
  std::array<uint8_t, 256> lower{};
};

// The table of a Windows code page number (1250, 1251, 1252, 866, ...); null when the system does not know it.
std::unique_ptr<CodePageTable> BuildCodePageTable(int page);

// Fills fromUnicode, upper and lower from toUnicode and the system's Unicode case mapping of one code point; a page
// that differs from ASCII (EBCDIC) is no system code page.
template <typename Upper, typename Lower>
void CompleteCodePageTable(CodePageTable& t, Upper upper, Lower lower) {
  for (int b = 0x20; b < 0x7F; ++b)
    if (t.toUnicode[b] != static_cast<char32_t>(b)) t.systemCapable = false;
  for (int b = 0; b < 256; ++b)
    if (t.toUnicode[b] != 0xFFFD) t.fromUnicode.emplace(t.toUnicode[b], static_cast<uint8_t>(b));
  for (int b = 0; b < 256; ++b) {
    t.upper[b] = t.lower[b] = static_cast<uint8_t>(b);
    const char32_t cp = t.toUnicode[b];
    if (cp == 0xFFFD) continue;
    if (auto it = t.fromUnicode.find(upper(cp)); it != t.fromUnicode.end()) t.upper[b] = it->second;
    if (auto it = t.fromUnicode.find(lower(cp)); it != t.fromUnicode.end()) t.lower[b] = it->second;
  }
}

}  // namespace rtl
