/*
 * Tests the two-word 128-bit integer in two ways. Results worked out by hand are checked on every
 * target. Where the compiler has its own 128-bit type, Samples supplies operands and ToBuiltin
 * carries the results across for comparison with it.
 */
#include "platform/rtl/uint128.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace rtl {
namespace {

// Values with every interesting shape: zero, one, words at their limits, single bits, random bit patterns.
[[maybe_unused]] std::vector<PortableUInt128> Samples() {
  std::vector<PortableUInt128> v = {0, 1, 2, 3, 10, 0xFFFFFFFFu, 0x100000000u, UINT64_MAX,
                                    {1, 0}, {1, UINT64_MAX}, {UINT64_MAX, 0}, {UINT64_MAX, UINT64_MAX},
                                    {0x8000000000000000u, 0}, {0, 0x8000000000000000u}, 1000000000000000000u};
  // A fixed seed gives the same samples on each run, so a failure can be repeated.
  std::mt19937_64 random(21);
  for (int i = 0; i < 40; ++i) {
    const int shape = i % 4;
    const uint64_t a = random(), b = random();
    // The shapes fill both words, the low word only, a high word of at most 24 bits, or a low word
    // of at most 44 bits, so operands of different lengths meet.
    v.push_back(shape == 0 ? PortableUInt128(a, b) : shape == 1 ? PortableUInt128(a) : shape == 2 ? PortableUInt128(a >> 40, b) : PortableUInt128(0, b >> 20));
  }
  return v;
}

TEST(PortableUInt128, MultiplyGivesTheWholeProduct) {
  constexpr PortableUInt128 p = PortableUInt128::Multiply(UINT64_MAX, UINT64_MAX);
  // (2^64 - 1)^2 = 2^128 - 2^65 + 1, so the high word is 2^64 - 2 and the low word 1.
  static_assert(p.High() == UINT64_MAX - 1 && p.Low() == 1);
  EXPECT_EQ(PortableUInt128::Multiply(0x100000000u, 0x100000000u), PortableUInt128(1, 0));
}

TEST(PortableUInt128, DividesLongNumbers) {
  // 2^127 / 10^18 and the remainder, worked out by hand from 2^127 = 170141183460469231731687303715884105728.
  const PortableUInt128 two127 = PortableUInt128(1) << 127, e18 = 1000000000000000000u;
  EXPECT_EQ(two127 / e18, PortableUInt128(9, 4120486797083267187u));  // 170141183460469231731
  EXPECT_EQ(two127 % e18, PortableUInt128(687303715884105728u));
  EXPECT_EQ(PortableUInt128(5) / PortableUInt128(1, 0), PortableUInt128(0));
  EXPECT_EQ(PortableUInt128(1, 7) / PortableUInt128(1, 7), PortableUInt128(1));
}

#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 Builtin;

Builtin ToBuiltin(PortableUInt128 a) { return (Builtin{a.High()} << 64) | a.Low(); }

// Every operation against the compiler's own type, on every pair of samples.
TEST(PortableUInt128, AgreesWithTheBuiltInType) {
  const auto samples = Samples();
  for (const PortableUInt128 a : samples) {
    // Shifts below 64 and from 64 up take different paths; 128 is left out, as it is undefined for
    // the built-in type.
    for (int shift : {0, 1, 31, 63, 64, 65, 100, 127}) {
      EXPECT_EQ(ToBuiltin(a << shift), ToBuiltin(a) << shift);
      EXPECT_EQ(ToBuiltin(a >> shift), ToBuiltin(a) >> shift);
    }
    for (const PortableUInt128 b : samples) {
      const Builtin x = ToBuiltin(a), y = ToBuiltin(b);
      ASSERT_EQ(ToBuiltin(a + b), x + y);
      ASSERT_EQ(ToBuiltin(a - b), x - y);
      ASSERT_EQ(ToBuiltin(a * b), x * y);
      ASSERT_EQ(ToBuiltin(a & b), x & y);
      ASSERT_EQ(a < b, x < y);
      ASSERT_EQ(a == b, x == y);
      if (y != 0) {
        ASSERT_EQ(ToBuiltin(a / b), x / y);
        ASSERT_EQ(ToBuiltin(a % b), x % y);
      }
    }
    // One factor is widened first, or the product would lose its high 64 bits.
    ASSERT_EQ(ToBuiltin(PortableUInt128::Multiply(a.Low(), a.High())), Builtin{a.Low()} * a.High());
  }
}
#endif

}  // namespace
}  // namespace rtl
