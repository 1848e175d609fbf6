#include "platform/rtl/locale.h"

#include <gtest/gtest.h>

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

TEST(Locale, DecimalSeparatorIsASetting) {
  char old = DecimalSeparator();
  SetDecimalSeparator(',');
  EXPECT_EQ(DecimalSeparator(), ',');
  SetDecimalSeparator(old);
}

}  // namespace rtl
