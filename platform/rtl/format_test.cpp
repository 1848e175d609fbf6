/*
 * Checks the exact texts that Format builds from a pattern and an argument list, and the
 * conversions between numbers and text beside it. Accepted input is compared with the wanted
 * result, while refused input must give false or raise EConvertError. The float test changes the
 * process-wide decimal separator and has to put it back, as later tests in the same process format
 * and parse with it.
 */
#include "platform/rtl/format.h"
#include "platform/rtl/locale.h"

#include <gtest/gtest.h>

#include "platform/rtl/exception.h"
#include "platform/rtl/strutils.h"

namespace rtl {

TEST(Format, Forms) {
  struct Case {
    AnsiString got;
    const char* want;
  } cases[] = {
      {Format("QVTERR(%d):%s", {331, "abc"}), "QVTERR(331):abc"},
      {Format("QVTERR(%d):%s", {331, ""}), "QVTERR(331):"},
      {Format("Orbelin: RPCGetMonReport %s: %s before", {"rkHallPlan", "Orbix"}),
       "Orbelin: RPCGetMonReport rkHallPlan: Orbix before"},
      {Format("%5d|%-4s|%03d|%x|%%", {42, "ab", 7, 255}), "   42|ab  |007|ff|%"},
      {Format("%d", {-2147483647 - 1}), "-2147483648"},
      {Format("%.2f", {1.5}), "1.50"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, MismatchRaisesConvertError) {
  // Three separate mismatches: an argument of the wrong kind, too few arguments, and a conversion
  // letter that is not known.
  EXPECT_THROW(Format("%d", {"text"}), EConvertError);
  EXPECT_THROW(Format("%s %s", {"one"}), EConvertError);
  EXPECT_THROW(Format("%q", {1}), EConvertError);
  try {
    Format("%d", {"x"});
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Format '%d' invalid or incompatible with argument");
  }
}

TEST(StrUtils, Conversions) {
  int32_t v = 0;
  EXPECT_TRUE(TryStrToInt("-12", v));
  EXPECT_EQ(v, -12);
  EXPECT_TRUE(TryStrToInt("$FF", v));
  EXPECT_EQ(v, 255);
  // One above the int32_t maximum of 2147483647, so it is refused and not wrapped.
  EXPECT_FALSE(TryStrToInt("2147483648", v));
  EXPECT_FALSE(TryStrToInt("", v));
  EXPECT_FALSE(TryStrToInt(" 1", v));
  EXPECT_THROW(StrToInt("x"), EConvertError);
  EXPECT_EQ(FloatToStr(1.5), "1.5");
  EXPECT_EQ(FloatToStr(0.1), "0.1");
  EXPECT_EQ(FloatToStr(1e20), "1E20");
  // The argument counts ten-thousandths: 12345000 / 10000 is 1234.5, and -1 is the smallest
  // negative step, -0.0001.
  EXPECT_EQ(CurrToStr(12345000), "1234.5");
  EXPECT_EQ(CurrToStr(-1), "-0.0001");
  EXPECT_EQ(Trim("  a b \t"), "a b");
}

TEST(StrUtils, TextToFloatWithTheSystemSeparator) {
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"12.5", true, 12.5},  {" -2.5 ", true, -2.5}, {"+3", true, 3},     {".5", true, 0.5},
               {"1E3", true, 1000},   {"2.5e-1", true, 0.25}, {"", false, 0},     {"-", false, 0},
               {"1.2.3", false, 0},   {"1e", false, 0},       {"inf", false, 0},  {"nan", false, 0},
               {"0x10", false, 0},    {"1e999", false, 0},    {"12a", false, 0},  {"--1", false, 0}};
  for (const auto& c : cases) {
    // A start value that no accepted case expects, so a conversion that returns true without
    // storing a result fails the comparison.
    double v = -99;
    EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  SetDecimalSeparator(',');
  double v = 0;
  EXPECT_TRUE(TryStrToFloat("1,25", v));
  EXPECT_DOUBLE_EQ(v, 1.25);
  // With ',' set, the point is no longer accepted as a second separator.
  EXPECT_FALSE(TryStrToFloat("1.25", v));
  SetDecimalSeparator('.');
}

}  // namespace rtl
