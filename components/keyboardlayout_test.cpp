#include "components/keyboardlayout.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/locale.h"

namespace components {
namespace {

// The keys of positions 11 to 46 of the reference text, in order.
constexpr int kKeys[36] = {189, 32, 'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', 219, 221, 'A', 'S', 'D', 'F',
                           'G', 'H', 'J', 'K', 'L', 186, 222, 220, 'Z', 'X', 'C', 'V', 'B', 'N', 'M', 188, 190, 191};

struct LayoutCase {
  int language;
  const char* name;
  int codePage;
  std::u32string_view digitRow;  // positions 1 to 10
  std::u32string_view letters;   // positions 11 to 46
};

// The layouts as a person reads them, in Unicode; the test encodes them into each layout's code page.
const LayoutCase kLayouts[] = {
    {9, "ENG", 1252, U"1234567890", U"- QWERTYUIOP()ASDFGHJKL;\"/ZXCVBNM,.?"},
    {25, "RUS", 1251, U"1234567890", U"- ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭ.ЯЧСМИТЬБЮ,"},
    {35, "RUS", 1251, U"1234567890", U"- ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭ.ЯЧСМИТЬБЮ,"},
    {34, "UKR", 1251, U"1234567890", U"- ЙЦУКЕНГШЩЗХЇФІВАПРОЛДЖЄ.ЯЧСМИТЬБЮ,"},
    {2, "BUL", 1251, U"1234567890", U"- УЕИШЩКСДЗЦЧ\"ЬЯАОЖГТНВМ.,ЮЙЪЭФХПРЛБ"},
    {21, "Alt", 1250, U"!@#$%^&*[]", U"_   Ę     Ó {}ĄŚ      Ł:'/ŻŹĆ  Ń <>?"},
    {38, "Alt", 1257, U"!@#$%^&*[]", U"_   Ē   ŪĪ  {}ĀŠ  Ģ  ĶĻ:'/Ž Č  Ņ <>?"},
    {39, "LIT", 1257, U"ĄČĘĖĮŠŲŪŽ0", U"- QWERTYUIOP()ASDFGHJKL;\"/ZXCVBNM,.?"},
    {0, "ENG", 1252, U"1234567890", U"- QWERTYUIOP()ASDFGHJKL;\"/ZXCVBNM,.?"},
    {25 | 0x400, "RUS", 1251, U"1234567890", U"- ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭ.ЯЧСМИТЬБЮ,"},
};

// The small letter of a capital of the layouts (ASCII, Latin-1, Latin Extended-A and Cyrillic), else the character.
char32_t SmallOf(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;
  const bool evenCapitals = (c >= 0x0100 && c <= 0x0137) || (c >= 0x014A && c <= 0x0177);
  const bool oddCapitals = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
  if ((evenCapitals && c % 2 == 0) || (oddCapitals && c % 2 == 1)) return c + 1;
  return c;
}

class KeyboardLayoutTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FirstLayoutLang = 25;
    SecondLayoutLang = 9;
    SecondLayoutActive = false;
    UpperCaseLetters = true;
    rtl::SetSystemCodePage(1251);
  }
};

TEST_F(KeyboardLayoutTest, EveryLayoutHoldsItsCharactersAsBytesOfItsCodePage) {
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.language);
    const TKeyboardLayout& layout = LayoutOfLanguage(c.language);
    EXPECT_EQ(layout.name, c.name);
    EXPECT_EQ(layout.codePage, c.codePage);
    ASSERT_EQ(c.digitRow.size() + c.letters.size(), 46u);
    std::string expected = rtl::EncodeCodePage(c.digitRow, c.codePage) + rtl::EncodeCodePage(c.letters, c.codePage);
    ASSERT_EQ(expected.find('?'), expected.rfind('?')) << "a character the code page lacks";
    EXPECT_EQ(std::string(layout.chars), expected);
  }
}

TEST_F(KeyboardLayoutTest, EveryKeyTypesItsLayoutsCharacter) {
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.language);
    FirstLayoutLang = c.language;
    std::string letters = rtl::EncodeCodePage(c.letters, c.codePage);
    for (int i = 0; i < 36; ++i) EXPECT_EQ(VirtualKeyToChar(kKeys[i]), letters[i]) << "key " << kKeys[i];
    // The digit row types digits in every layout.
    for (int key = '0'; key <= '9'; ++key) EXPECT_EQ(VirtualKeyToChar(key), key);
  }
}

TEST_F(KeyboardLayoutTest, DefaultsTypeRussianAndTheSecondLayoutEnglish) {
  EXPECT_EQ(VirtualKeyToChar('Q'), '\xC9');  // Й
  EXPECT_EQ(VirtualKeyToChar(222), '\xDD');  // Э
  EXPECT_EQ(VirtualKeyToChar(187), '=');
  SecondLayoutActive = true;
  EXPECT_EQ(VirtualKeyToChar('Q'), 'Q');
  EXPECT_EQ(VirtualKeyToChar(222), '"');
  EXPECT_EQ(VirtualKeyToChar(187), '=');
  EXPECT_EQ(ActiveLayout().name, "ENG");
}

TEST_F(KeyboardLayoutTest, NumericPadAndKeysWithoutACharacter) {
  const struct {
    int key;
    char expected;
  } cases[] = {{106, '*'}, {107, '+'}, {108, '|'}, {109, '-'}, {110, '.'}, {111, '/'}, {96, 0},  {105, 0},
               {8, 0},     {13, 0},    {112, 0},   {122, 0},   {192, 0},   {223, 0},   {300, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyToChar(c.key), c.expected) << "key " << c.key;
}

TEST_F(KeyboardLayoutTest, SmallLettersFollowTheirLayoutsCodePageWhateverTheSystemsIs) {
  ASSERT_EQ(rtl::SystemCodePage(), 1251);
  UpperCaseLetters = false;
  EXPECT_EQ(VirtualKeyToChar('Q'), '\xE9');  // й
  EXPECT_EQ(VirtualKeyToChar(190), '\xFE');  // ю
  EXPECT_EQ(VirtualKeyToChar(191), ',');
  SecondLayoutActive = true;
  EXPECT_EQ(VirtualKeyToChar('Q'), 'q');
  EXPECT_EQ(VirtualKeyToChar('1'), '1');
  SecondLayoutActive = false;
  // Every layout's letters lowered under every system code page: the small letters of the layout's own page.
  for (int system : {1250, 1251, 1252, 1257}) {
    ASSERT_TRUE(rtl::SetSystemCodePage(system));
    for (const LayoutCase& c : kLayouts) {
      FirstLayoutLang = c.language;
      std::u32string small;
      for (char32_t ch : c.letters) small += SmallOf(ch);
      const std::string letters = rtl::EncodeCodePage(small, c.codePage);
      for (int i = 0; i < 36; ++i)
        EXPECT_EQ(VirtualKeyToChar(kKeys[i]), letters[i]) << "system " << system << ", language " << c.language
                                                          << ", key " << kKeys[i];
    }
  }
  ASSERT_TRUE(rtl::SetSystemCodePage(1251));
  // The Polish A and L are the small a and l with ogonek and stroke, the Russian X key a small che under 1250.
  FirstLayoutLang = 21;
  EXPECT_EQ(VirtualKeyToChar('A'), '\xB9');  // ą in 1250
  EXPECT_EQ(VirtualKeyToChar('L'), '\xB3');  // ł in 1250
  FirstLayoutLang = 25;
  ASSERT_TRUE(rtl::SetSystemCodePage(1250));
  EXPECT_EQ(VirtualKeyToChar('X'), '\xF7');  // ч in 1251
  EXPECT_EQ(VirtualKeyToChar('Z'), '\xFF');  // я in 1251
  ASSERT_TRUE(rtl::SetSystemCodePage(1251));
}

}  // namespace
}  // namespace components
