// Locale settings of the platform: decimal separator, short time format, and the system code page of 8-bit texts
// with its case rules. Settings are process-wide; change them only while no other thread formats or compares.
//
// Defaults: decimal separator '.', short time format "hh:mm", code page 1251 (the terminals' default layout is
// Russian). At start the environment may override them: ORB_DECIMAL_SEPARATOR (one character), ORB_CODEPAGE
// (the decimal number of a single-byte, ASCII-compatible code page the system converts, such as 1250, 1251, 1252,
// 1257, 866; anything else is refused and leaves 1251, and SystemCodePageSettingError says why).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/ansistring.h"

namespace rtl {

// Frees the settings and the code-page tables; the next use makes them again from the defaults and the environment.
// Only while no other thread uses them: the library's last unload step.
void ReleaseLocale();

char DecimalSeparator();
void SetDecimalSeparator(char separator);
AnsiString ShortTimeFormat();
void SetShortTimeFormat(const AnsiString& format);

int SystemCodePage();
// Selects the code page of 8-bit texts; a page that is unknown, or not single-byte and ASCII-compatible, leaves the
// setting unchanged and returns false.
bool SetSystemCodePage(int codePage);
// Why the environment's ORB_CODEPAGE was refused; empty when it was taken or is not set.
std::string SystemCodePageSettingError();

// Upper and lower case under a code page (letters of the page, not only a to z); codePage 0 means the system code
// page, and so does a page the platform does not know.
AnsiString AnsiUpperCase(std::string_view text, int codePage = 0);
AnsiString AnsiLowerCase(std::string_view text, int codePage = 0);
// Comparison without regard to letter case under the system code page: negative, 0 or positive.
int AnsiCompareText(std::string_view a, std::string_view b);
inline bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }

// a to z only, no locale: the rule of identifiers and INI keys.
AnsiString UpperCase(std::string_view text);
AnsiString LowerCase(std::string_view text);
int CompareText(std::string_view a, std::string_view b);
inline bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

// Conversions between 8-bit texts in a code page and Unicode. codePage 0 means the system code page.
// Bytes that the page does not define become U+FFFD; code points the page cannot hold become '?'.
std::u32string DecodeCodePage(std::string_view text, int codePage = 0);
std::string EncodeCodePage(std::u32string_view text, int codePage = 0);
std::u16string DecodeToUtf16(std::string_view text, int codePage = 0);
std::string EncodeFromUtf16(std::u16string_view text, int codePage = 0);
std::string ToUtf8(std::string_view text, int codePage = 0);
// UTF-8 into a code page; a malformed sequence counts as U+FFFD, which becomes '?' like every code point the page
// cannot hold.
std::string FromUtf8(std::string_view utf8, int codePage = 0);

}  // namespace rtl
