/*
 * Tests the 80-bit float and the variant's conversion to text. The float tests compare exact bytes
 * where the encoding matters, and otherwise convert values in and out to check rounding and range.
 * The variant test sets the payload member that matches each tag and compares the text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/exception.h"
#include "platform/rtl/float80.h"
#include "platform/rtl/variant.h"

namespace rtl {

TEST(Float80, KnownBytesAndRoundTrip) {
  // 1.0 is mantissa 0x8000000000000000, exponent 0x3FFF.
  Float80 one = Float80::FromDouble(1.0);
  // The bytes run from the lowest of the mantissa to the highest of the exponent, so 0x3FFF comes
  // last, as FF 3F.
  const uint8_t want[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  EXPECT_EQ(0, std::memcmp(one.bytes.data(), want, 10));
  // 1e-310 is subnormal as a double but has to come back unchanged.
  for (double v : {0.0, -2.5, 1e-310, 123456.789, 1e300, std::numeric_limits<double>::infinity()})
    EXPECT_EQ(Float80::FromDouble(v).ToDouble(), v) << v;
  EXPECT_TRUE(std::isnan(Float80::FromDouble(NAN).ToDouble()));
  Float80 huge;
  huge.bytes = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F};  // far beyond the double range
  EXPECT_TRUE(std::isinf(huge.ToDouble()));
}

TEST(Float80, RatiosRoundOnceAndScaledIntegersComeBackExactly) {
  EXPECT_EQ(Float80::FromRatio(1, 1), Float80::FromDouble(1.0));
  EXPECT_EQ(Float80::FromRatio(-5, 2), Float80::FromDouble(-2.5));
  EXPECT_EQ(Float80::FromRatio(INT64_MIN, 1).ToDouble(), -9223372036854775808.0);
  EXPECT_EQ(Float80::FromRatio(1, 3).ToDouble(), 1.0 / 3);
  EXPECT_TRUE(Float80::FromRatio(0, 7).IsZero());
  // 1/10 to 64 bits: 0xCCCCCCCCCCCCCCCD, exponent 0x3FFB (rounded up).
  const uint8_t tenth[10] = {0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F};
  EXPECT_EQ(0, std::memcmp(Float80::FromRatio(1, 10).bytes.data(), tenth, 10));
  uint64_t x = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 20000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    // The shift keeps the sign and varies the magnitude, from full 64-bit values down to about 25
    // bits.
    const int64_t units = static_cast<int64_t>(x) >> (i % 40);
    int64_t back = 0;
    // A quotient such as 1/10000 is not exact in binary; rounding after the multiplication must
    // recover the integer.
    ASSERT_TRUE(Float80::FromRatio(units, 10000).ToScaledInt(10000, back));
    ASSERT_EQ(back, units);
  }
  for (int64_t units : {INT64_MAX, INT64_MIN, int64_t{12345678901234567}}) {
    int64_t back = 0;
    EXPECT_TRUE(Float80::FromRatio(units, 10000).ToScaledInt(10000, back));
    EXPECT_EQ(back, units);
  }
}

TEST(Float80, ScaledIntegersRoundToEvenAndRefuseWhatDoesNotFit) {
  struct Case {
    double value;
    int64_t want;
  };
  // Halves go to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2.
  for (const Case& c : {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{-2.5, -2}, Case{-0.75, -1}, Case{1e-300, 0}}) {
    // 99 is no expected result, so a call that leaves the output unwritten is noticed.
    int64_t got = 99;
    EXPECT_TRUE(Float80::FromDouble(c.value).ToScaledInt(1, got)) << c.value;
    EXPECT_EQ(got, c.want) << c.value;
  }
  int64_t got = 0;
  // 2^63 is one above INT64_MAX, while -2^63 is INT64_MIN and fits.
  EXPECT_FALSE(Float80::FromDouble(9223372036854775808.0).ToScaledInt(1, got));
  EXPECT_TRUE(Float80::FromDouble(-9223372036854775808.0).ToScaledInt(1, got));
  EXPECT_EQ(got, INT64_MIN);
  EXPECT_FALSE(Float80::FromDouble(1e30).ToScaledInt(10000, got));
  EXPECT_FALSE(Float80::FromDouble(NAN).ToScaledInt(1, got));
  EXPECT_FALSE(Float80::FromDouble(INFINITY).ToScaledInt(1, got));
}

TEST(Variant, ToText) {
  auto make = [](uint16_t vt) {
    Variant v;
    v.vt = vt;
    return v;
  };
  Variant i = make(varInteger);
  i.asInteger = -7;
  Variant d = make(varDouble);
  d.asDouble = 2.25;
  Variant c = make(varCurrency);
  c.asCurrency = 15000;
  Variant b = make(varBoolean);
  b.asBoolean = -1;
  Variant date = make(varDate);
  date.asDouble = 36526.5;  // 1 January 2000, noon
  Variant w = make(varOleStr);
  // The expected byte 0xCF holds only under a system code page that maps this letter to it.
  w.asOleStr = u"\u041f";
  Variant big = make(varInt64);
  big.asInt64 = INT64_MIN;
  EXPECT_EQ(VariantToText(make(varEmpty)), "");
  EXPECT_EQ(VariantToText(make(varNull)), "");
  EXPECT_EQ(VariantToText(i), "-7");
  EXPECT_EQ(VariantToText(d), "2.25");
  EXPECT_EQ(VariantToText(c), "1.5");
  EXPECT_EQ(VariantToText(b), "True");
  EXPECT_EQ(VariantToText(date), "01.01.2000 12:00:00");
  EXPECT_EQ(VariantToText(w), "\xCF");
  EXPECT_EQ(VariantToText(big), "-9223372036854775808");
  // Code 9 is not among those the conversion handles.
  EXPECT_THROW(VariantToText(make(9)), EVariantError);
}

}  // namespace rtl
