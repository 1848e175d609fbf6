/*
 * Table-driven checks of the entry rules, each row holding an input and the expected answer. The
 * functions keep no state, so the rows and tests are independent of one another. A failed row
 * prints its input text.
 */
#include "components/numentry.h"

#include <gtest/gtest.h>

#include "platform/rtl/exception.h"

namespace components {
namespace {

// Separators already in the text carry no position: "1.000" becomes the digits "1000" and so
// "10.00".
TEST(NumericEntry, CentsText) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"12345", "123.45"}, {"5", "0.05"},     {"12", "0.12"},     {"1.2", "0.12"}, {"123.4", "12.34"},
               {"0.050", "0.50"},   {"0.05", "0.05"},  {"1.23.", "1.23"},  {"", ""},        {"007", "0.07"},
               {"00100", "1.00"},   {"1.000", "10.00"}};
  for (const auto& c : cases) EXPECT_EQ(CentsText(c.in, '.'), c.out) << c.in;
  EXPECT_EQ(CentsText("12,3", ','), "1,23");
  // Digits beyond a 32-bit integer: the platform's conversion error.
  EXPECT_THROW(CentsText("9999999999999", '.'), rtl::EConvertError);
  // The letter must stand before the last two characters to raise the error, since those two are
  // copied without conversion.
  EXPECT_THROW(CentsText("1a34", '.'), rtl::EConvertError);
}

TEST(NumericEntry, SeparatorRules) {
  EXPECT_TRUE(IsSeparatorInput('.', ','));
  EXPECT_TRUE(IsSeparatorInput(',', ','));
  EXPECT_FALSE(IsSeparatorInput(',', '.'));
  // Cents entry lifts the ban on a second separator but does not replace editFloat, as the row
  // with cents alone shows.
  const struct {
    const char* base;
    bool editFloat, cents, may;
  } cases[] = {{"12", true, false, true},   {"1.2", true, false, false}, {"1.2", true, true, true},
               {"12", false, false, false}, {"12", false, true, false},  {"", true, false, true}};
  for (const auto& c : cases) EXPECT_EQ(MayAddSeparator(c.base, c.editFloat, c.cents, '.'), c.may) << c.base;
  EXPECT_EQ(TypingBase("12", false, true), "");
  EXPECT_EQ(TypingBase("12", true, true), "12");
  EXPECT_EQ(TypingBase("12", false, false), "12");
}

// "-0.4" rounds to negative zero, which the integer cast turns into a plain "0".
TEST(NumericEntry, RoundedIntegerTextRoundsTiesToEven) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"2.5", "2"}, {"3.5", "4"},   {"-2.5", "-2"}, {"0.5", "0"},    {"2.51", "3"}, {"-0.4", "0"},
               {"7", "7"},   {"12.0", "12"}, {"abc", ""},    {"1.2.3", ""},   {"", ""},      {"1e30", ""}};
  for (const auto& c : cases) EXPECT_EQ(RoundedIntegerText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace components
