/*
 * Checks both divisions of TNumeric, and the core they share, against exact mantissas and scales.
 * Table rows go through Check, which repeats a row on each object that OnPlainAndDerived hands to
 * its callback and expects a failed division to change nothing. The remaining tests cover a zero
 * divisor, a number divided by itself and the digit limit passed straight to the core.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "numeric/numeric.h"
#include "numeric/numeric_test_support.h"

namespace numeric {
namespace {

// Values are mantissas: 1000 at scale 2 over 250 at scale 2 is 10.00 / 2.50, and 40000000000000000
// at scale 16 is 4.
struct DivisionCase {
  uint8_t scale, mode;
  int64_t value;
  uint8_t otherScale;
  int64_t other;
  uint8_t resultScale;
  std::optional<int64_t> quotient;  // empty: raises "MulNum: Int64 overflow" and leaves the number
};

void Check(const DivisionCase& c, void (TNumeric::*divide)(const TNumeric&)) {
  const TTestNumber divisor(c.otherScale, c.other);
  OnPlainAndDerived(c.scale, c.value, c.mode, [&](TNumeric& n, const std::string& variant) {
    SCOPED_TRACE(variant + ": " + std::to_string(c.value) + " / " + std::to_string(c.other));
    if (!c.quotient) {
      // Caught by hand rather than with EXPECT_THROW so that the message can be compared.
      try {
        (n.*divide)(divisor);
        ADD_FAILURE() << "should overflow";
      } catch (const eNumericException& e) {
        EXPECT_STREQ(e.what(), "MulNum: Int64 overflow");
      }
      EXPECT_EQ(n.Value(), c.value);
      EXPECT_EQ(n.Scale(), c.scale);
      return;
    }
    (n.*divide)(divisor);
    EXPECT_EQ(n.Value(), *c.quotient);
    EXPECT_EQ(n.Scale(), c.resultScale);
  });
}

TEST(NumericDivide, TakesAsManyDigitsAsFit) {
  // For 1 / 3 the dividend widens 18 times to 10^18, giving eighteen 3s at scale 18. In the
  // overflow row nothing can widen, the scale becomes 2 - 3 = -1, and bringing it to 0 needs a
  // factor of 10 that fails the bit-length test.
  const DivisionCase cases[] = {
      {0, rmHalfAwayFromZero, 1, 0, 3, 18, 333333333333333333},
      {0, rmHalfAwayFromZero, 10, 0, 4, 17, 250000000000000000},
      {2, rmHalfAwayFromZero, 1, 0, 4, 18, 2500000000000000},
      {2, rmHalfAwayFromZero, 1000, 2, 250, 16, 40000000000000000},  // trailing zeros remain
      {3, rmHalfAwayFromZero, 0, 0, 7, 3, 0},
      {0, rmHalfAwayFromZero, -2, 0, 3, 18, -666666666666666667},
      {0, rmTowardZero, 2, 0, 3, 18, 666666666666666666},
      {1, rmHalfAwayFromZero, 7, 0, -2, 18, -350000000000000000},
      {4, rmHalfAwayFromZero, 123456789, 3, 7, 11, 176366841428571429},
      // A quotient above the 64-bit digits it could carry: scale 0, widened by the multiplication.
      {0, rmHalfAwayFromZero, 1000000000000000000, 1, 5, 0, 2000000000000000000},
      {2, rmHalfAwayFromZero, 5000000000000000000, 3, 1, 2, std::nullopt},
      // 1.00 / 10^17 needs 19 digits after the point; it keeps 18.
      {2, rmHalfAwayFromZero, 100, 0, 100000000000000000, 18, 10},
      {2, rmHalfAwayFromZero, 150, 0, 1000000000000000000, 18, 2},
      // Rounded once at 18 digits: 0.000000000000000134 / 30 is ...00446, not ...0045 rounded again to ...005.
      {18, rmHalfAwayFromZero, 134, 0, 30, 18, 4},
      {18, rmHalfAwayFromZero, 149, 0, 300, 18, 0},
      {18, rmHalfAwayFromZero, -134, 1, 300, 18, -4},
  };
  for (const auto& c : cases) Check(c, &TNumeric::Divide);
}

TEST(NumericDivide, KeepScaleRoundsTwice) {
  // 1.00 / 8 is first 125000000000000000 at scale 18; dropping 16 digits leaves the tie 12.5,
  // which the rounding code settles as 13 or 12.
  const DivisionCase cases[] = {
      {2, rmHalfAwayFromZero, 100, 0, 3, 2, 33},
      {2, rmHalfAwayFromZero, 200, 0, 3, 2, 67},
      {2, rmHalfAwayFromZero, 100, 0, 8, 2, 13},
      {2, rmHalfEven, 100, 0, 8, 2, 12},
      {2, rmHalfAwayFromZero, -100, 0, 8, 2, -13},
      {2, rmHalfAwayFromZero, 12345, 1, -25, 2, -4938},
      {18, rmHalfAwayFromZero, 1, 0, 3, 18, 0},
      {0, rmHalfTowardZero, 999999999999999999, 18, 999999999999999999, 0, 1000000000000000000},
      {0, rmHalfAwayFromZero, int64_t{1} << 62, 3, 1, 0, std::nullopt},
  };
  for (const auto& c : cases) Check(c, &TNumeric::DivideKeepScale);
}

TEST(NumericDivide, ZeroDivisorLeavesTheNumber) {
  // The divisor is tested before any field is written, in the core that both divisions call.
  for (auto divide : {&TNumeric::Divide, &TNumeric::DivideKeepScale}) {
    TTestNumber n(2, 150);
    try {
      (n.*divide)(TTestNumber(3, 0));
      ADD_FAILURE() << "no error";
    } catch (const eNumericException& e) {
      EXPECT_STREQ(e.what(), "Division by zero");
    }
    EXPECT_EQ(n.Value(), 150);
    EXPECT_EQ(n.Scale(), 2);
  }
}

TEST(NumericDivide, ByItself) {
  TTestNumber n(2, 350);
  // The operand is this very object, so the result must stay in locals until the core has finished
  // reading.
  n.Divide(n);  // 3.50 / 3.5: widening stops where a further digit might not fit
  EXPECT_EQ(n.Scale(), 17);
  EXPECT_EQ(n.Value(), 100000000000000000);
}

TEST(NumericDivide, CoreReportsScaleAndQuotient) {
  const TTestNumber n(2, 100);
  // Neither start value is an expected result, so an output left unset would show.
  int32_t scale = -1;
  int64_t quotient = -1;
  // Three digits are added: 100000 / 4 = 25000 at scale 5.
  n.DivideCore(TTestNumber(0, 4), 5, scale, quotient);  // widened to the digit limit only
  EXPECT_EQ(scale, 5);
  EXPECT_EQ(quotient, 25000);
  // 400 shortens to 4 at scale -2, so 100 / 4 = 25 lands at scale 2 + 2 = 4.
  n.DivideCore(TTestNumber(0, 400), 4, scale, quotient);  // the divisor's zeros lower the scale
  EXPECT_EQ(scale, 4);
  EXPECT_EQ(quotient, 25);
  // One zero goes back to the divisor: 100 / 40 = 2.5 becomes 3.
  n.DivideCore(TTestNumber(0, 400), 3, scale, quotient);  // down to the limit: 0.0025 rounded once
  EXPECT_EQ(scale, 3);
  EXPECT_EQ(quotient, 3);
  // Four zeros are wanted but just two were lost, so 100 / 400 rounds to 0 at scale 2.
  n.DivideCore(TTestNumber(0, 400), 0, scale, quotient);  // not below this scale: the divisor keeps its zeros
  EXPECT_EQ(scale, 2);
  EXPECT_EQ(quotient, 0);
}

}  // namespace
}  // namespace numeric
