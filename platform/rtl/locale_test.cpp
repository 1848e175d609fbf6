#include "platform/rtl/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace rtl {

TEST(Locale, CodePage1251CaseRules) {
  ASSERT_EQ(SystemCodePage(), 1251);
  // "привет" in Windows-1251 upper-cases to "ПРИВЕТ"; ё (0xB8) to Ё (0xA8).
  EXPECT_EQ(AnsiUpperCase("\xEF\xF0\xE8\xE2\xE5\xF2\xB8"), "\xCF\xD0\xC8\xC2\xC5\xD2\xA8");
  EXPECT_TRUE(AnsiSameText("C:\\Mon\\Hall.INI", "c:\\mon\\hall.ini"));
  EXPECT_TRUE(AnsiSameText("\xEF\xF0\xE8", "\xCF\xD0\xC8"));
  EXPECT_FALSE(SameText("\xEF", "\xCF"));  // a to z only
  EXPECT_LT(CompareText("AB", "abc"), 0);
  // The case rule of another page: the Polish Ą (0xA5) and Ł (0xA3) of Windows-1250, which under 1251 are Ґ and Ј.
  EXPECT_EQ(AnsiLowerCase("\xA5\xA3", 1250), "\xB9\xB3");
  EXPECT_EQ(AnsiLowerCase("\xA5\xA3"), "\xB4\xBC");
  EXPECT_EQ(AnsiUpperCase("\xB9", 1250), "\xA5");
  EXPECT_EQ(AnsiLowerCase("\xC0", 99999), "\xE0");  // a page the platform does not know: the system's
}

TEST(Locale, UnicodeConversions) {
  EXPECT_EQ(ToUtf8("\xCF\xF0\xE8"), "\xD0\x9F\xD1\x80\xD0\xB8");  // "При"
  EXPECT_EQ(DecodeCodePage("\xC0", 1250)[0], U'\u0154');
  EXPECT_EQ(EncodeCodePage(U"\u4E2D", 1251), "?");
  std::u16string wide = DecodeToUtf16("\xCF");
  EXPECT_EQ(EncodeFromUtf16(wide), "\xCF");
}

// The system code page must be single-byte and keep ASCII: multi-byte pages (932) and EBCDIC (37) are refused.
TEST(Locale, SystemCodePageCandidates) {
  EXPECT_FALSE(SetSystemCodePage(932));
  EXPECT_FALSE(SetSystemCodePage(37));
  EXPECT_FALSE(SetSystemCodePage(0));
  ASSERT_TRUE(SetSystemCodePage(1258));
  EXPECT_EQ(DecodeCodePage("a")[0], U'a');  // the converter's held-back letter is given up
  EXPECT_TRUE(SetSystemCodePage(866));
  ASSERT_TRUE(SetSystemCodePage(1251));
}

namespace {

// The C runtime's environment, which the locale reads with getenv (on Windows an empty value removes the name).
void SetCodePageVariable(const char* value) {
#ifdef _WIN32
  _putenv_s("ORB_CODEPAGE", value ? value : "");
#else
  if (value) {
    setenv("ORB_CODEPAGE", value, 1);
  } else {
    unsetenv("ORB_CODEPAGE");
  }
#endif
}

}  // namespace

TEST(Locale, CodePageFromTheEnvironment) {
  struct Case {
    const char* value;
    int page;
    bool refused;
  };
  for (const Case& c : {Case{"1252", 1252, false}, Case{"866", 866, false}, Case{"", 1251, false},
                        Case{"bogus", 1251, true}, Case{"0", 1251, true}, Case{"932", 1251, true},
                        Case{" 1252", 1251, true}, Case{"1252x", 1251, true}, Case{"99999999", 1251, true}}) {
    SetCodePageVariable(c.value);
    ReleaseLocale();
    EXPECT_EQ(SystemCodePage(), c.page) << c.value;
    EXPECT_EQ(!SystemCodePageSettingError().empty(), c.refused) << c.value;
    if (c.refused) {
      EXPECT_NE(SystemCodePageSettingError().find(c.value), std::string::npos);
    }
  }
  SetCodePageVariable(nullptr);
  ReleaseLocale();
  EXPECT_EQ(SystemCodePage(), 1251);
  EXPECT_TRUE(SystemCodePageSettingError().empty());
}

TEST(Locale, Utf8IntoTheCodePage) {
  const struct {
    std::string utf8;
    std::string text;  // Windows-1251
  } cases[] = {
      {"\xD0\x9F\xD1\x80\xD0\xB8 1", "\xCF\xF0\xE8 1"},  // "При 1"
      {"\xE2\x82\xAC", "\x88"},                      // the euro sign
      {"\xE4\xB8\xAD", "?"},                          // not in the page
      {"\xF0\x9F\x98\x80!", "?!"},                   // beyond the basic plane
      {"\xD0", "?"},                                    // cut short
      {"\xD0x", "?x"},
      {"\xC0\xAF", "??"},                              // overlong, two bytes: no sequence begins at either
      {"\xE0\x80\xAF", "?"},                          // overlong, three bytes
      {"\xED\xA0\x80", "?"},                          // a surrogate
      {"\xF4\x90\x80\x80", "?"},                     // beyond U+10FFFF
      {"\x80\xBF", "??"},                              // continuations alone
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(FromUtf8(c.utf8), c.text) << c.utf8;
  EXPECT_EQ(FromUtf8(ToUtf8("\xE7\xE0\xEB\xB8")), "\xE7\xE0\xEB\xB8");
}

TEST(Locale, DecimalSeparatorIsASetting) {
  char old = DecimalSeparator();
  SetDecimalSeparator(',');
  EXPECT_EQ(DecimalSeparator(), ',');
  SetDecimalSeparator(old);
}

}  // namespace rtl
