/*
 * Checks the decimal number type and its integer helpers against tables of literal mantissas,
 * where a scale of 2 and a mantissa of 12345 stand for 123.45. The tables run from the bit-length
 * and power helpers through DivRound and rescaling up to addition, assignment and multiplication,
 * each of which builds on the earlier ones. Failing calls go through ExpectNumericError where an
 * eNumericException is due, often followed by a look at the mantissa the failure leaves. Addition
 * and multiplication tables run through OnPlainAndDerived, so that direct rounding and rounding
 * through the virtual slot must agree.
 */
#include "numeric/numeric.h"
#include "numeric/numeric_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/locale.h"

namespace numeric {
namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Runs an operation that must raise eNumericException with the given message.
template <typename Operation>
void ExpectNumericError(Operation operation, const char* message) {
  // An exception of another type is not caught here and reaches the test framework, which reports
  // it as a failure of the test.
  try {
    operation();
    ADD_FAILURE() << "no eNumericException, expected \"" << message << "\"";
  } catch (const eNumericException& e) {
    // The whole text is compared, so changing a message in the library means changing it here too.
    EXPECT_STREQ(e.what(), message);
    EXPECT_STREQ(e.ClassName(), "eNumericException");
  }
}

TEST(NumericFreeFunctions, BitLengthSignAndPowers) {
  // The length is that of the magnitude, so 10 and -10 both take 4 bits. 10^18 lies between 2^59
  // and 2^60 and takes 60; the magnitude of kMin is 2^63 and takes 64, one more than kMax.
  const struct {
    int64_t x;
    int bits;
  } bitCases[] = {{0, 0}, {1, 1}, {-1, 1}, {10, 4}, {-10, 4}, {1000000000000000000, 60}, {kMax, 63}, {kMin, 64}};
  for (const auto& c : bitCases) EXPECT_EQ(BitLength(c.x), c.bits) << c.x;

  EXPECT_EQ(SignOf(-5), -1);
  // Zero counts as positive; there is no third result.
  EXPECT_EQ(SignOf(0), 1);
  EXPECT_EQ(SignOf(7), 1);

  EXPECT_EQ(Pow10(0), 1);
  EXPECT_EQ(Pow10(2), 100);
  EXPECT_EQ(Pow10(18), 1000000000000000000);
  // 10^18 is the largest power of ten in an int64_t, as 10^19 is above 2^63 - 1.
  ExpectNumericError([] { Pow10(19); }, "Numeric: scale 19 out of range");
}

TEST(NumericFreeFunctions, CheckMulOverflowIsConservative) {
  // The check adds the two bit lengths and accepts a sum up to 63. Hence 0 * kMin raises (0 + 64)
  // although the product is 0, while -3 * -2^60 passes with 2 + 61 = 63.
  const struct {
    int64_t a, b;
    bool raises;
  } cases[] = {
      {int64_t{1} << 31, (int64_t{1} << 31) - 1, false},  // 32 + 31 bits
      {int64_t{1} << 31, int64_t{1} << 31, true},         // 2^62 would fit, but 32 + 32 > 63
      {10, int64_t{1} << 59, true},                       // 4 + 60: the product fits, the test fails
      {0, kMax, false},
      {0, kMin, true},
      {-3, -(int64_t{1} << 60), false},
  };
  for (const auto& c : cases) {
    if (c.raises)
      ExpectNumericError([&] { CheckMulOverflow(c.a, c.b); }, "MulNum: Int64 overflow");
    else
      EXPECT_NO_THROW(CheckMulOverflow(c.a, c.b)) << c.a << " * " << c.b;
  }
}

TEST(NumericDivRound, RoundingCodes) {
  // Divided by 10, these give ties over an even quotient (2.5) and an odd one (3.5), values just
  // below and above a whole number in both signs, and an exact 3. The even and odd ties tell
  // half-even apart from the other half rules.
  const int64_t dividends[] = {25, 35, -25, 21, -21, 29, -29, 30};
  const struct {
    uint8_t mode;
    int64_t expected[8];
  } cases[] = {
      {rmHalfAwayFromZero, {3, 4, -3, 2, -2, 3, -3, 3}},
      {rmHalfTowardZero, {2, 3, -2, 2, -2, 3, -3, 3}},
      {rmAwayFromZero, {3, 4, -3, 3, -3, 3, -3, 3}},
      {rmTowardZero, {2, 3, -2, 2, -2, 2, -2, 3}},
      {rmHalfEven, {2, 4, -2, 2, -2, 3, -3, 3}},
      {6, {2, 3, -2, 2, -2, 3, -3, 3}},  // unknown codes leave ties toward zero
      {255, {2, 3, -2, 2, -2, 3, -3, 3}},
  };
  // The object carries half away from zero, but DivRound must follow the code passed to it, as the
  // other rows show.
  TNumeric n(0, rmHalfAwayFromZero);
  for (const auto& c : cases)
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(n.DivRound(c.mode, dividends[i], 10), c.expected[i]) << "code " << int(c.mode) << ", " << dividends[i];
  // A negative divisor mirrors the sign rule.
  EXPECT_EQ(n.DivRound(rmHalfAwayFromZero, 25, -10), -3);
  // -35 / -10 is 3.5: equal signs give a positive result, and the tie goes to the even 4.
  EXPECT_EQ(n.DivRound(rmHalfEven, -35, -10), 4);
}

TEST(NumericDivRound, RandomTieDrawsBothWays) {
  TNumeric n(0, rmHalfRandom);
  // Away from ties code 2 rounds as code 1.
  const int64_t dividends[] = {21, -21, 29, -29, 30};
  for (int64_t a : dividends) EXPECT_EQ(n.DivRound(rmHalfRandom, a, 10), n.DivRound(rmHalfTowardZero, a, 10));

  const struct {
    int64_t a, down, up;
  } ties[] = {{25, 2, 3}, {35, 3, 4}, {-25, -2, -3}};
  for (const auto& t : ties) {
    bool sawDown = false, sawUp = false;
    // Each draw has even odds, so 200 draws show both results unless the generator is broken.
    for (int draw = 0; draw < 200; ++draw) {
      int64_t q = n.DivRound(rmHalfRandom, t.a, 10);
      // A value outside the two neighbours ends the test at once, since the line below would
      // otherwise count it as an upward draw.
      ASSERT_TRUE(q == t.down || q == t.up) << q;
      (q == t.down ? sawDown : sawUp) = true;
    }
    EXPECT_TRUE(sawDown && sawUp) << t.a;
  }

  // The generator is shared by all threads; each thread still sees both results.
  std::atomic<int> threadsSeeingBoth{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // Each thread rounds with its own number, so the tie generator is what the threads contend
      // for.
      const TNumeric own(0, rmHalfRandom);
      int up = 0;
      // 5 / 10 is a tie between 0 and 1, so the sum counts the upward draws; 0 or 1000 would mean
      // that one side never came up.
      for (int draw = 0; draw < 1000; ++draw) up += own.DivRound(rmHalfRandom, 5, 10);
      if (up > 0 && up < 1000) ++threadsSeeingBoth;
    });
  // The threads hold references to locals of this test and must end before the counter is read or
  // goes out of scope.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(threadsSeeingBoth.load(), 4);
}

TEST(NumericDivRound, RangeEdges) {
  TNumeric n(0, rmHalfAwayFromZero);
  // The magnitude 2^63 does not fit an int64_t, so these cases need the division to work on
  // unsigned magnitudes.
  EXPECT_EQ(n.DivRound(rmHalfAwayFromZero, kMin, kMin), 1);
  EXPECT_EQ(n.DivRound(rmHalfAwayFromZero, kMax, kMin), -1);  // 2|r| = 2^64 - 2 against 2^63
  EXPECT_EQ(n.DivRound(rmTowardZero, kMax, kMin), 0);
  EXPECT_EQ(n.DivRound(rmHalfAwayFromZero, kMin, 2), kMin / 2);
  EXPECT_EQ(n.DivRound(rmHalfAwayFromZero, kMax, -1), -kMax);
  // The quotient would be 2^63, one above kMax. With a divisor of 1 or -1 this is the one dividend
  // that can leave the range.
  ExpectNumericError([&] { n.DivRound(rmHalfAwayFromZero, kMin, -1); }, "Numeric: Int64 overflow");
  ExpectNumericError([&] { n.DivRound(rmHalfAwayFromZero, 1, 0); }, "Division by zero");
}

TEST(NumericText, DecimalForms) {
  // -0.05 needs its sign although the whole part is 0, and small mantissas need zeros filled in up
  // to the scale. kMin is included because its digits cannot be had by negating it first.
  const struct {
    uint8_t scale;
    int64_t value;
    const char* text;
  } cases[] = {
      {2, -5, "-0.05"},   {2, 12345, "123.45"}, {2, -12345, "-123.45"}, {2, -100, "-1.00"},
      {3, 0, "0.000"},    {0, 42, "42"},        {1, 7, "0.7"},          {0, kMin, "-9223372036854775808"},
      {18, kMin, "-9.223372036854775808"},      {18, 5, "0.000000000000000005"},
      {18, kMax, "9.223372036854775807"},       {1, -7, "-0.7"},
  };
  // The separator outlives this test, so it is put back at the end. The checks between are EXPECT
  // and not ASSERT, so that a mismatch does not return before that.
  const char saved = rtl::DecimalSeparator();
  rtl::SetDecimalSeparator('.');
  for (const auto& c : cases) EXPECT_EQ(TTestNumber(c.scale, c.value).Text(), c.text) << c.text;

  rtl::SetDecimalSeparator(',');
  // Starts with other content to show that ToText overwrites the string and does not append to it.
  rtl::AnsiString text("replaced");
  TTestNumber(2, -12345).ToText(text);
  EXPECT_EQ(text, "-123,45");
  rtl::SetDecimalSeparator(saved);
}

TEST(NumericRescale, ToOwnScale) {
  // Going to a smaller scale divides and rounds: 1.005 to scale 2 is 1005 / 10 = 100.5, so 101 or
  // 100 by the code. Going to a larger one multiplies after the bit-length test: by 10, 2^59 needs
  // 4 + 60 bits and raises, 2^59 - 1 needs 4 + 59 and passes. A zero needs no factor, so even
  // scale -1000 is accepted for it.
  const struct {
    uint8_t scale, mode;
    int32_t fromScale;
    int64_t m;
    std::optional<int64_t> expected;  // empty: raises "MulNum: Int64 overflow"
  } cases[] = {
      {2, rmHalfAwayFromZero, 2, kMin, kMin},
      {2, rmHalfAwayFromZero, 3, 1005, 101},
      {2, rmHalfTowardZero, 3, 1005, 100},
      {2, rmHalfEven, 3, -1015, -102},
      {0, rmHalfAwayFromZero, 18, kMax, 9},
      {2, rmHalfAwayFromZero, 0, 15, 1500},
      {18, rmHalfAwayFromZero, 0, 1, 1000000000000000000},
      {1, rmHalfAwayFromZero, 0, int64_t{1} << 59, std::nullopt},  // the product would fit; the test says no
      {1, rmHalfAwayFromZero, 0, (int64_t{1} << 59) - 1, (int64_t{1} << 59) * 10 - 10},
      {3, rmHalfAwayFromZero, -1000, 0, 0},
      {3, rmHalfAwayFromZero, -1000, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    TNumeric n(c.scale, c.mode);
    if (c.expected)
      EXPECT_EQ(n.Rescale(c.fromScale, c.m), *c.expected) << c.m << " from scale " << c.fromScale;
    else
      ExpectNumericError([&] { n.Rescale(c.fromScale, c.m); }, "MulNum: Int64 overflow");
  }
  // Scaling down by 1000 digits has no power of ten to divide by, hence the scale message and not
  // the multiplication one.
  ExpectNumericError([] { TNumeric(0, 0).Rescale(1000, 1); }, "Numeric: scale 1000 out of range");
}

// Rescaling a plain TNumeric divides by powers of ten without the general division; both must agree everywhere,
// in particular at ties, around multiples and at the ends of the range.
TEST(NumericRescale, PowerOfTenPathMatchesDivRound) {
  // The random code is left out, because two separate draws on a tie may differ. 6 and 200 stand
  // for unknown codes.
  const uint8_t modes[] = {rmHalfAwayFromZero, rmHalfTowardZero, rmAwayFromZero, rmTowardZero, rmHalfEven, 6, 200};
  for (uint8_t mode : modes) {
    // At scale 0, Rescale(k, m) is exactly a division by 10^k.
    const TNumeric n(0, mode);
    for (int k = 1; k <= kMaxNumericScale; ++k) {
      // For the largest d, 10^18, the sample 5 * d / 2 still stays in range, as 5 * 10^18 is below
      // kMax.
      const int64_t d = Pow10(static_cast<uint8_t>(k));
      // Ties (d / 2 + multiples of d) near zero and near both ends, their neighbours, multiples, and the ends.
      const int64_t samples[] = {0,     1,        d / 2 - 1,         d / 2,           d / 2 + 1, d - 1, d,
                                 d + 1, 5 * d / 2, kMin / d * d + d / 2, kMax / d * d - d / 2, kMax, kMin, kMin + 1};
      // kMin has no positive counterpart, so it is tried twice instead of being negated.
      for (int64_t m : samples)
        for (int64_t signedM : {m, m == kMin ? m : -m})
          EXPECT_EQ(n.Rescale(k, signedM), n.DivRound(mode, signedM, d))
              << "code " << int(mode) << ", " << signedM << " / 10^" << k;
    }
  }
}

TEST(NumericAddition, RoundsTheOperandFirst) {
  // The operand is brought to this scale before the addition. With half-even, 1.5 + 0.15 first
  // rounds 1.5 tenths to 2 and gives 17, where rounding the exact 1.65 would give 16. The last row
  // reaches kMin exactly: -1 - kMax.
  const struct {
    uint8_t scale, mode;
    int64_t value;
    uint8_t otherScale;
    int64_t other;
    int64_t sum, difference;
  } cases[] = {
      {2, rmHalfAwayFromZero, 0, 3, 1005, 101, -101},
      {2, rmHalfTowardZero, 0, 3, 1005, 100, -100},
      {2, rmHalfAwayFromZero, 100, 1, 25, 350, -150},
      {1, rmHalfEven, 15, 2, 5, 15, 15},
      {1, rmHalfEven, 15, 2, 15, 17, 13},
      {3, rmHalfAwayFromZero, -1, 3, kMax, kMax - 1, kMin},
  };
  for (const auto& c : cases) {
    const TTestNumber other(c.otherScale, c.other);
    OnPlainAndDerived(c.scale, c.value, c.mode, [&](TNumeric& sum, const std::string& variant) {
      sum.Add(other);
      EXPECT_EQ(sum.Value(), c.sum) << variant << ": " << c.value << " + " << c.other;
      EXPECT_EQ(sum.Scale(), c.scale);
      EXPECT_EQ(sum.RoundMode(), c.mode);
    });
    // Add changed the numbers above in place, so the difference starts from fresh ones.
    OnPlainAndDerived(c.scale, c.value, c.mode, [&](TNumeric& difference, const std::string& variant) {
      difference.Subtract(other);
      EXPECT_EQ(difference.Value(), c.difference) << variant << ": " << c.value << " - " << c.other;
    });
  }
}

TEST(NumericAddition, FailuresLeaveTheNumber) {
  TNumeric n(0, rmHalfAwayFromZero);
  n.SetMantissa(kMax);
  ExpectNumericError([&] { n.Add(TTestNumber(0, 1)); }, "Numeric: Int64 overflow");
  EXPECT_EQ(n.Value(), kMax);
  n.SetMantissa(kMin);
  ExpectNumericError([&] { n.Subtract(TTestNumber(0, 1)); }, "Numeric: Int64 overflow");
  EXPECT_EQ(n.Value(), kMin);

  TTestNumber tenths(1, 7);
  // Here the operand already fails while being scaled by 10, before any sum is formed.
  ExpectNumericError([&] { tenths.Add(TTestNumber(0, int64_t{1} << 59)); }, "MulNum: Int64 overflow");
  EXPECT_EQ(tenths.Value(), 7);
}

TEST(NumericAddition, SetValueConvertsToOwnScale) {
  TNumeric n(2, rmHalfAwayFromZero);
  n.SetMantissa(999);
  // The operand's own code would cut 1.005 to 100; 101 shows that the receiving number's code
  // decides.
  n.SetValue(TTestNumber(3, 1005, rmTowardZero));
  EXPECT_EQ(n.Value(), 101);
  EXPECT_EQ(n.Scale(), 2);
  EXPECT_EQ(n.RoundMode(), rmHalfAwayFromZero);

  // Since SetValue clears the number before adding, a self-assignment handled like any other would
  // end at 0.
  n.SetValue(n);  // from itself: unchanged
  EXPECT_EQ(n.Value(), 101);

  TTestNumber tenths(1, 7);
  ExpectNumericError([&] { tenths.SetValue(TTestNumber(0, int64_t{1} << 59)); }, "MulNum: Int64 overflow");
  EXPECT_EQ(tenths.Value(), 0);  // cleared before the addition
}

// Unlike SetValue, Assign takes over scale and rounding code along with the mantissa, so nothing
// is rounded.
TEST(NumericAssign, CopiesNumbersOnly) {
  TNumeric copy(0, 0);
  const TTestNumber source(3, -42, rmHalfEven);  // a descendant counts as a number
  copy.Assign(&source);
  EXPECT_EQ(copy.Value(), -42);
  EXPECT_EQ(copy.Scale(), 3);
  EXPECT_EQ(copy.RoundMode(), rmHalfEven);

  const classes::TPersistent other;
  const struct {
    const classes::TPersistent* source;
    const char* message;
  } failures[] = {{&other, "Cannot assign a TPersistent to a TNumeric"}, {nullptr, "Cannot assign a nil to a TNumeric"}};
  for (const auto& f : failures) {
    try {
      copy.Assign(f.source);
      ADD_FAILURE() << f.message;
    } catch (const rtl::EConvertError& e) {
      EXPECT_STREQ(e.what(), f.message);
    }
    EXPECT_EQ(copy.Value(), -42);
  }
  // The source was a descendant, but assignment copies values and never the class.
  EXPECT_EQ(copy.ClassName(), "TNumeric");
}

// Truncates whatever code is asked for, to show that the operations round through the virtual slot.
class TTruncatingNumeric : public TNumeric {
 public:
  using TNumeric::TNumeric;
  int64_t DivRound(uint8_t, int64_t a, int64_t b) const override { return TNumeric::DivRound(rmTowardZero, a, b); }
  void Add(const TNumeric& other) override {
    ++adds;
    TNumeric::Add(other);
  }
  int adds = 0;
};

TEST(NumericAddition, OperationsGoThroughVirtualSlots) {
  TTruncatingNumeric n(2, rmHalfAwayFromZero);
  // 1.009 at scale 2 is 100.9, which the number's own code would round to 101. The count shows
  // that SetValue calls the virtual Add.
  n.SetValue(TTestNumber(3, 1009));
  EXPECT_EQ(n.adds, 1);
  EXPECT_EQ(n.Value(), 100);
  // 100 * 159 / 1000 is 15.9, so 15 and not 16 proves that the override was used.
  n.Multiply(TTestNumber(3, 159));  // 0.159
  EXPECT_EQ(n.Value(), 15);
  n.SetMantissa(200);
  n.DivideKeepScale(TTestNumber(0, 3));  // 0.666...
  EXPECT_EQ(n.Value(), 66);
}

TEST(NumericMultiply, Products) {
  // In the wide rows the value takes 44 bits and 123457 takes 17, together 61; one more digit,
  // 1234568, would take 21 and exceed 63.
  const struct {
    uint8_t scale, mode;
    int64_t value;
    uint8_t otherScale;
    int64_t other;
    int64_t product;
  } cases[] = {
      {2, rmHalfAwayFromZero, 150, 1, 25, 375},
      {2, rmHalfAwayFromZero, 105, 1, 5, 53},
      {2, rmHalfTowardZero, 105, 1, 5, 52},
      {2, rmHalfEven, 105, 1, 5, 52},
      {2, rmAwayFromZero, 101, 1, 1, 11},
      {2, rmHalfAwayFromZero, -105, 1, 5, -53},
      {0, rmHalfAwayFromZero, 0, 1, kMin, 0},  // a zero is not shortened
      // Too wide for one product: other is cut to 1.23457 (ties away from zero), then rounded once more.
      {2, rmHalfAwayFromZero, 12345678901234, 16, 12345678901234567, 15241604801096},
      {2, rmHalfAwayFromZero, -12345678901234, 16, 12345678901234567, -15241604801096},
      // Trailing zeros of this operand go first, so other keeps all its digits.
      {2, rmHalfAwayFromZero, 100000000000000000, 6, 1234567, 123456700000000000},
  };
  for (const auto& c : cases) {
    const TTestNumber other(c.otherScale, c.other);
    OnPlainAndDerived(c.scale, c.value, c.mode, [&](TNumeric& n, const std::string& variant) {
      n.Multiply(other);
      EXPECT_EQ(n.Value(), c.product) << variant << ": " << c.value << " * " << c.other;
      EXPECT_EQ(n.Scale(), c.scale);
    });
  }

  // Operand and result are the same object here, so the operand must be read before the result is
  // stored.
  TNumeric square(2, rmHalfAwayFromZero);
  square.SetMantissa(150);
  square.Multiply(square);
  EXPECT_EQ(square.Value(), 225);
}

TEST(NumericMultiply, OverflowLeavesTheNumber) {
  // In the second row 2^40 takes 41 bits, and the operand without its two decimals, about
  // 32212255, still takes 25: 66 is above 63.
  const struct {
    uint8_t scale;
    int64_t value;
    uint8_t otherScale;
    int64_t other;
  } cases[] = {
      {0, int64_t{1} << 40, 0, int64_t{1} << 30},    // the whole part alone is too wide
      {0, int64_t{1} << 40, 2, 3LL << 30 | 1},       // still too wide after rounding away the fraction
      {2, kMax, 0, 2},
      {0, 2, 0, kMin},
  };
  for (const auto& c : cases) {
    OnPlainAndDerived(c.scale, c.value, rmHalfAwayFromZero, [&](TNumeric& n, const std::string& variant) {
      // ExpectNumericError knows nothing of the variant, so the trace adds it to its failure
      // messages.
      SCOPED_TRACE(variant);
      ExpectNumericError([&] { n.Multiply(TTestNumber(c.otherScale, c.other)); }, "MulNum: Int64 overflow");
      EXPECT_EQ(n.Value(), c.value);
    });
  }
}

TEST(NumericScale, AboveEighteenIsRefused) {
  ExpectNumericError([] { TNumeric(19, 0); }, "Numeric: scale 19 out of range");
  TNumeric n(18, 0);
  // The refused scale must not be stored, as the next check shows.
  ExpectNumericError([&] { n.SetScale(255); }, "Numeric: scale 255 out of range");
  EXPECT_EQ(n.Scale(), 18);
}

}  // namespace
}  // namespace numeric
