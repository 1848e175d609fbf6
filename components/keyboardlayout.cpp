#include "components/keyboardlayout.h"

#include "platform/rtl/locale.h"

namespace components {

int FirstLayoutLang = 25;
int SecondLayoutLang = 9;
bool SecondLayoutActive = false;
bool UpperCaseLetters = true;

namespace {

// The texts are split where a hex escape would otherwise run into the next character.
constexpr std::string_view kEng = "1234567890- QWERTYUIOP()ASDFGHJKL;\"/ZXCVBNM,.?";
constexpr std::string_view kRus =
    "1234567890- \xC9\xD6\xD3\xCA\xC5\xCD\xC3\xD8\xD9\xC7\xD5\xDA\xD4\xDB\xC2\xC0\xCF\xD0\xCE\xCB\xC4\xC6\xDD."
    "\xDF\xD7\xD1\xCC\xC8\xD2\xDC\xC1\xDE,";
constexpr std::string_view kUkr =
    "1234567890- \xC9\xD6\xD3\xCA\xC5\xCD\xC3\xD8\xD9\xC7\xD5\xAF\xD4\xB2\xC2\xC0\xCF\xD0\xCE\xCB\xC4\xC6\xAA."
    "\xDF\xD7\xD1\xCC\xC8\xD2\xDC\xC1\xDE,";
constexpr std::string_view kBul =
    "1234567890- \xD3\xC5\xC8\xD8\xD9\xCA\xD1\xC4\xC7\xD6\xD7\"\xDC\xDF\xC0\xCE\xC6\xC3\xD2\xCD\xC2\xCC.,"
    "\xDE\xC9\xDA\xDD\xD4\xD5\xCF\xD0\xCB\xC1";
// The AltGr letters of a Polish keyboard, Windows-1250; a space where a key has none.
constexpr std::string_view kAltPolish = "!@#$%^&*[]_   \xCA     \xD3 {}\xA5\x8C      \xA3:'/\xAF\x8F\xC6  \xD1 <>?";
// The AltGr letters of a Latvian keyboard, Windows-1257.
constexpr std::string_view kAltLatvian =
    "!@#$%^&*[]_   \xC7   \xDB\xCE  {}\xC2\xD0  \xCC  \xCD\xCF:'/\xDE \xC8  \xD2 <>?";
// Lithuanian: the letters of the digit row, then the English letters; Windows-1257.
constexpr std::string_view kLit =
    "\xC0\xC8\xC6\xCB\xC1\xD0\xD8\xDB\xDE"
    "0- QWERTYUIOP()ASDFGHJKL;\"/ZXCVBNM,.?";

static_assert(kEng.size() == kLayoutLength && kRus.size() == kLayoutLength && kUkr.size() == kLayoutLength &&
              kBul.size() == kLayoutLength && kAltPolish.size() == kLayoutLength &&
              kAltLatvian.size() == kLayoutLength && kLit.size() == kLayoutLength);

constexpr TKeyboardLayout kEnglish{"ENG", 1252, kEng};
constexpr TKeyboardLayout kRussian{"RUS", 1251, kRus};
constexpr TKeyboardLayout kUkrainian{"UKR", 1251, kUkr};
constexpr TKeyboardLayout kBulgarian{"BUL", 1251, kBul};
constexpr TKeyboardLayout kPolish{"Alt", 1250, kAltPolish};
constexpr TKeyboardLayout kLatvian{"Alt", 1257, kAltLatvian};
constexpr TKeyboardLayout kLithuanian{"LIT", 1257, kLit};

}  // namespace

const TKeyboardLayout& LayoutOfLanguage(int language) {
  switch (language & 0x1FF) {
    case 2:
      return kBulgarian;
    case 21:
      return kPolish;
    case 25:
    case 35:
      return kRussian;
    case 34:
      return kUkrainian;
    case 38:
      return kLatvian;
    case 39:
      return kLithuanian;
    default:
      return kEnglish;
  }
}

const TKeyboardLayout& ActiveLayout() {
  return LayoutOfLanguage(SecondLayoutActive ? SecondLayoutLang : FirstLayoutLang);
}

char ReferenceCharOf(int virtualKey) {
  if (virtualKey == 32 || (virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
    return static_cast<char>(virtualKey);
  static constexpr struct {
    int key;
    char c;
  } kPunctuation[] = {{186, ';'}, {187, '='}, {188, ','}, {189, '-'}, {190, '.'},
                      {191, '?'}, {219, '('}, {220, '/'}, {221, ')'}, {222, '"'}};
  for (const auto& k : kPunctuation)
    if (k.key == virtualKey) return k.c;
  return 0;
}

char VirtualKeyToChar(int virtualKey) {
  if (char c = ReferenceCharOf(virtualKey)) {
    size_t p = kEng.find(c);  // 0-based: positions 1 to 10 are 0 to 9
    if (p == std::string_view::npos || p < 10) return c;
    const TKeyboardLayout& layout = ActiveLayout();
    char result = layout.chars[p];
    // The layout's letters are bytes of its own code page, and so is their case rule (whatever the system's is).
    if (!UpperCaseLetters) result = rtl::AnsiLowerCase(std::string_view(&result, 1), layout.codePage)[0];
    return result;
  }
  if (virtualKey >= 106 && virtualKey <= 111) return "*+|-./"[virtualKey - 106];
  return 0;
}

}  // namespace components
