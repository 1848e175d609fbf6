/*
 * Keeps the process-wide text settings and does the case mapping, comparison and Unicode
 * conversion of 8-bit texts. One LocaleState holds the settings and a cache of code-page tables;
 * the functions fetch a table from it and then work byte by byte. Conversions pass through UTF-32:
 * decoding widens each byte through the table, encoding looks each code point up again, and the
 * UTF-8 and UTF-16 functions add their own packing on top. If no table can be had, even for the
 * system page, plain ASCII rules apply.
 */
#include "platform/rtl/locale.h"

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "platform/rtl/codepagetable.h"
#include "platform/rtl/neverdestroyed.h"

namespace rtl {
namespace {

// Decimal digits only, no sign or blanks, at most five of them.
bool ParseCodePageNumber(std::string_view text, int& page) {
  // Five digits keep the number at 99999 or below, so the sum cannot overflow. "99999999" fails
  // here, "1252x" at its last character.
  if (text.empty() || text.size() > 5) return false;
  page = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    page = page * 10 + (c - '0');
  }
  return true;
}

struct LocaleState {
  std::mutex lock;  // guards the table cache only
  // Entries are never removed while the state lives, so the raw pointers handed out, system among
  // them, stay valid until ReleaseLocale.
  std::map<int, std::unique_ptr<CodePageTable>> tables;
  const CodePageTable* system = nullptr;
  std::string codePageError;  // why ORB_CODEPAGE was not taken; empty when it was, or is not set
  char decimalSeparator = '.';
  AnsiString shortTimeFormat = "hh:mm";

  const CodePageTable* Table(int page) {
    // Held during the build too, so two threads asking for the same new page do not both build it.
    std::lock_guard<std::mutex> g(lock);
    auto it = tables.find(page);
    if (it != tables.end()) return it->second.get();
    auto t = BuildCodePageTable(page);
    const CodePageTable* raw = t.get();
    // A page that cannot be built is not remembered; each later request tries again.
    if (t) tables.emplace(page, std::move(t));
    return raw;
  }

  // A page that may be the system code page, or null.
  const CodePageTable* SystemCapableTable(int page) {
    const CodePageTable* t = page > 0 ? Table(page) : nullptr;
    return t && t->systemCapable ? t : nullptr;
  }

  LocaleState() {
    system = Table(1251);
    // An empty variable counts as not set and leaves no error text.
    if (const char* cp = std::getenv("ORB_CODEPAGE"); cp && *cp) {
      const CodePageTable* t = nullptr;
      int page = 0;
      if (ParseCodePageNumber(cp, page)) t = SystemCapableTable(page);
      if (t)
        system = t;
      else
        codePageError = std::string("ORB_CODEPAGE \"") + cp +
                        "\" names no single-byte code page of this system (a number such as 1250, 1251, 1252 or "
                        "1257); texts are read as 1251";
    }
    // Taken only when it is exactly one character long; otherwise '.' stays, without an error
    // message.
    if (const char* sep = std::getenv("ORB_DECIMAL_SEPARATOR"); sep && sep[0] && !sep[1]) decimalSeparator = sep[0];
  }
  LocaleState(const LocaleState&) = delete;
  LocaleState& operator=(const LocaleState&) = delete;
};

// Made on first use and freed only by ReleaseLocale, never by an exit handler: unload steps compare and convert
// texts while the process exits.
constinit ReleasedAtUnload<LocaleState> gState;

LocaleState& State() { return *gState; }

// Null comes back only when the system page itself has no table, so callers must still check.
const CodePageTable* PageOrSystem(int codePage) {
  LocaleState& s = State();
  if (codePage == 0) return s.system;
  const CodePageTable* t = s.Table(codePage);
  return t ? t : s.system;
}

// Maps one byte to one byte, so the length never changes. `upper` matters only without a table,
// where just the ASCII letters move by 32 ('a' 97 to 'A' 65).
AnsiString MapBytes(std::string_view text, const std::array<uint8_t, 256>* table, bool upper) {
  AnsiString r(text);
  char* p = r.UniqueChars();
  for (size_t i = 0; i < text.size(); ++i) {
    // Unsigned, because a negative char would index outside the 256 entries.
    auto b = static_cast<uint8_t>(text[i]);
    if (table) p[i] = static_cast<char>((*table)[b]);
    else if (upper && b >= 'a' && b <= 'z') p[i] = static_cast<char>(b - 32);
    else if (!upper && b >= 'A' && b <= 'Z') p[i] = static_cast<char>(b + 32);
  }
  return r;
}

}  // namespace

// Every table pointer obtained earlier dangles after this.
void ReleaseLocale() { gState.Release(); }

char DecimalSeparator() { return State().decimalSeparator; }
void SetDecimalSeparator(char separator) { State().decimalSeparator = separator; }
AnsiString ShortTimeFormat() { return State().shortTimeFormat; }
void SetShortTimeFormat(const AnsiString& format) { State().shortTimeFormat = format; }

// 0 means that not even the default page could be built.
int SystemCodePage() {
  const CodePageTable* t = State().system;
  return t ? t->page : 0;
}

std::string SystemCodePageSettingError() { return State().codePageError; }

bool SetSystemCodePage(int codePage) {
  const CodePageTable* t = State().SystemCapableTable(codePage);
  if (!t) return false;
  State().system = t;
  return true;
}

AnsiString AnsiUpperCase(std::string_view text, int codePage) {
  const CodePageTable* t = PageOrSystem(codePage);
  return MapBytes(text, t ? &t->upper : nullptr, true);
}
AnsiString AnsiLowerCase(std::string_view text, int codePage) {
  const CodePageTable* t = PageOrSystem(codePage);
  return MapBytes(text, t ? &t->lower : nullptr, false);
}

// Orders by the upper-cased byte, not by the alphabet: under 1251, Ё (0xA8) sorts before А (0xC0).
// When one text is the beginning of the other, the shorter comes first.
int AnsiCompareText(std::string_view a, std::string_view b) {
  const CodePageTable* t = State().system;
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
    if (t) {
      x = t->upper[x];
      y = t->upper[y];
    } else {
      if (x >= 'a' && x <= 'z') x -= 32;
      if (y >= 'a' && y <= 'z') y -= 32;
    }
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Passing no table selects the ASCII branch of MapBytes, whatever the system code page is.
AnsiString UpperCase(std::string_view text) { return MapBytes(text, nullptr, true); }
AnsiString LowerCase(std::string_view text) { return MapBytes(text, nullptr, false); }

// The result is a difference, not just -1 or 1, so test only its sign. "AB" against "abc" agrees
// over two bytes and then gives 2 - 3 = -1.
int CompareText(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return static_cast<int>(x) - static_cast<int>(y);
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

// Gives exactly one code point per input byte, so positions in the two texts correspond.
std::u32string DecodeCodePage(std::string_view text, int codePage) {
  const CodePageTable* t = PageOrSystem(codePage);
  std::u32string out;
  out.reserve(text.size());
  for (char c : text) {
    auto b = static_cast<uint8_t>(c);
    out.push_back(t ? t->toUnicode[b] : (b < 128 ? b : 0xFFFD));
  }
  return out;
}

std::string EncodeCodePage(std::u32string_view text, int codePage) {
  const CodePageTable* t = PageOrSystem(codePage);
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    if (t) {
      auto it = t->fromUnicode.find(cp);
      // The replacement loses information: a text holding such a code point does not survive the
      // way back.
      out.push_back(it != t->fromUnicode.end() ? static_cast<char>(it->second) : '?');
    } else {
      out.push_back(cp < 128 ? static_cast<char>(cp) : '?');
    }
  }
  return out;
}

std::u16string DecodeToUtf16(std::string_view text, int codePage) {
  std::u32string wide = DecodeCodePage(text, codePage);
  std::u16string out;
  out.reserve(wide.size());
  for (char32_t cp : wide) {
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D give 0xD83D and
      // lower ten bits 0x200 give 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string EncodeFromUtf16(std::u16string_view text, int codePage) {
  std::u32string wide;
  wide.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // Joins a high surrogate only with a low one right after it. A lone half goes on as its own
    // code point and becomes '?' unless the page maps it.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    wide.push_back(c);
  }
  return EncodeCodePage(wide, codePage);
}

std::string ToUtf8(std::string_view text, int codePage) {
  std::string out;
  for (char32_t cp : DecodeCodePage(text, codePage)) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      // П, U+041F, splits into 0x10 and 0x1F and becomes D0 9F.
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string FromUtf8(std::string_view utf8, int codePage) {
  std::u32string wide;
  wide.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    // 0xC0 and 0xC1 could begin only overlong forms, and 0xF5 upward only values beyond U+10FFFF,
    // so they begin nothing.
    size_t length = 0;  // of the sequence the byte begins; 0 for a byte that begins none
    if (lead < 0x80) length = 1;
    else if (lead >= 0xC2 && lead < 0xE0) length = 2;
    else if (lead >= 0xE0 && lead < 0xF0) length = 3;
    else if (lead >= 0xF0 && lead < 0xF5) length = 4;
    // Keeps the payload bits of the lead byte. For E2 82 AC that is 2, and the two continuations
    // extend it to 0x82 and then 0x20AC, the euro sign.
    char32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    // Counts the bytes used and stops at the first that is no continuation, so in "\xD0x" the 'x'
    // is still read on its own. It is at least 1, which keeps the outer loop moving.
    size_t n = 1;
    while (n < length && i + n < utf8.size() && (static_cast<uint8_t>(utf8[i + n]) & 0xC0) == 0x80)
      cp = (cp << 6) | (static_cast<uint8_t>(utf8[i + n++]) & 0x3F);
    // Short, overlong (3 and 4 bytes), surrogate or beyond U+10FFFF: one replacement for the bytes looked at.
    const bool valid = length != 0 && n == length && !(length == 3 && cp < 0x800) && !(length == 4 && cp < 0x10000) &&
                       !(cp >= 0xD800 && cp < 0xE000) && cp <= 0x10FFFF;
    wide.push_back(valid ? cp : 0xFFFD);
    i += n;
  }
  return EncodeCodePage(wide, codePage);
}

}  // namespace rtl
