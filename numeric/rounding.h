// Rounded integer division shared by the number operations: the base rule of TNumeric::DivRound, and a faster form
// for divisors that are powers of ten (what rescaling divides by). Internal to the numeric folder.
#pragma once

#include <cstdint>
#include <limits>

#include "numeric/numeric.h"
#include "platform/rtl/uint128.h"

namespace numeric::rounding {

// |x| without a branch; the most negative value gives 2^63.
inline uint64_t Magnitude(int64_t x) {
  const uint64_t sign = static_cast<uint64_t>(x >> 63);
  return (static_cast<uint64_t>(x) ^ sign) - sign;
}

// One draw with equal odds from the process-wide generator; safe from any thread.
bool RandomTieBit();

// The signed result of magnitude quotient q and remainder r of a division by `divisor` (a magnitude, >= 1), rounded
// by the code. Where r != 0 the divisor is at least 2, so q <= 2^62 and one more unit stays in range; only q = 2^63
// from a divisor of 1 can leave it, and kDivisorAtLeast2 drops that test. The decision takes no branch on the
// operands' values (signs and remainders are unpredictable); only the code, constant per object, selects the rule.
// 2r < 2 * divisor <= 2^64: exact in unsigned arithmetic.
template <bool kDivisorAtLeast2 = false>
[[gnu::always_inline]] inline int64_t Rounded(uint8_t roundMode, uint64_t q, uint64_t r, uint64_t divisor,
                                              bool negative) {
  const uint64_t twiceRemainder = 2 * r;
  const bool above = twiceRemainder > divisor;
  const bool tie = twiceRemainder == divisor;
  bool away;
  switch (roundMode) {
    case rmHalfAwayFromZero:
      away = above | tie;
      break;
    case rmHalfRandom:
      away = above | (tie && RandomTieBit());
      break;
    case rmAwayFromZero:
      away = r != 0;
      break;
    case rmTowardZero:
      away = false;
      break;
    case rmHalfEven:
      away = above | (tie & ((q & 1) != 0));
      break;
    default:  // rmHalfTowardZero and every unknown code
      away = above;
      break;
  }
  q += away;
  // The one quotient outside the range: the most negative value divided by -1.
  if (!kDivisorAtLeast2 && (q > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) & !negative)
    RaiseNumericError(messages::kNumericOverflow);
  return static_cast<int64_t>(negative ? 0 - q : q);
}

// a / b rounded by the code; b == 0 raises "Division by zero".
inline int64_t Quotient(uint8_t roundMode, int64_t a, int64_t b) {
  if (b == 0) RaiseNumericError(messages::kDivisionByZero);
  // Magnitudes up to 2^63 fit unsigned; the sign is applied last.
  const uint64_t dividend = Magnitude(a);
  const uint64_t divisor = Magnitude(b);
  return Rounded(roundMode, dividend / divisor, dividend % divisor, divisor, (a < 0) != (b < 0));
}

// Division by 10^k (k from 1 to 18) as a multiplication by a reciprocal: with l = ceil(log2 10^k) and
// M = ceil(2^(63+l) / 10^k) (64 bits), u / 10^k = (u * M) >> (63 + l). The product overshoots u / 10^k by less than
// u / 2^(63+l), which is at most 1 / 10^k while u <= 2^(63+l) / 10^k, too little to pass the next integer. That
// bound covers every magnitude up to 2^63 plus a rounding bias below 10^k (checked below). As l >= 4, the shift
// passes 64 bits: only the high word of the product is needed.
using UInt128 = rtl::UInt128;

struct PowerOf10Reciprocals {
  uint64_t multiplier[kMaxNumericScale + 1];
  uint8_t highShift[kMaxNumericScale + 1];  // the shift minus 64
  bool exactUpTo2Pow63PlusBias = true;
  constexpr PowerOf10Reciprocals() : multiplier(), highShift() {
    using U128 = UInt128;
    for (int k = 1; k <= kMaxNumericScale; ++k) {
      const U128 d = static_cast<U128>(detail::kPowersOf10.power[k]);
      int l = 0;
      while ((U128{1} << l) < d) ++l;
      const U128 numerator = U128{1} << (63 + l);
      multiplier[k] = static_cast<uint64_t>((numerator + d - 1) / d);
      highShift[k] = static_cast<uint8_t>(63 + l - 64);
      if (((U128{1} << 63) + d) * d > numerator) exactUpTo2Pow63PlusBias = false;
    }
  }
  constexpr uint64_t Divide(uint64_t u, int k) const {
    const auto high = static_cast<uint64_t>((static_cast<UInt128>(u) * multiplier[k]) >> 64);
    return high >> highShift[k];
  }
};
inline constexpr PowerOf10Reciprocals kPowerOf10Reciprocals;
static_assert(kPowerOf10Reciprocals.exactUpTo2Pow63PlusBias);

// Codes that round by a bias added before truncating: u = q * d + r, and floor((u + bias) / d) is q plus one
// exactly when r + bias >= d. With d = 10^k even: d/2 rounds up from r = d/2 (half away from zero), d/2 - 1 from
// r = d/2 + 1 (half toward zero), d - 1 from r = 1 (away from zero), 0 never (toward zero). The random and the
// half-even tie need the remainder and take the general path.
struct RoundingBiases {
  static constexpr int kOtherCodes = 6;  // codes above rmHalfEven round as rmHalfTowardZero
  uint64_t bias[kOtherCodes + 1][kMaxNumericScale + 1];
  constexpr RoundingBiases() : bias() {
    for (int k = 1; k <= kMaxNumericScale; ++k) {
      const uint64_t d = static_cast<uint64_t>(detail::kPowersOf10.power[k]);
      bias[rmHalfAwayFromZero][k] = d / 2;
      bias[rmHalfTowardZero][k] = d / 2 - 1;
      bias[rmAwayFromZero][k] = d - 1;
      bias[rmTowardZero][k] = 0;
      bias[kOtherCodes][k] = d / 2 - 1;
    }
  }
};
inline constexpr RoundingBiases kRoundingBiases;

// a / 10^k rounded by the code, k from 1 to 18, without a hardware division.
[[gnu::always_inline]] inline int64_t QuotientByPowerOf10(uint8_t roundMode, int64_t a, int k) {
  if (k < 1 || k > kMaxNumericScale) return Quotient(roundMode, a, Pow10(static_cast<uint8_t>(k)));
  const uint64_t dividend = Magnitude(a);
  if (roundMode != rmHalfRandom && roundMode != rmHalfEven) [[likely]] {
    const int rule = roundMode < RoundingBiases::kOtherCodes ? roundMode : RoundingBiases::kOtherCodes;
    // With |b| >= 10 the quotient always fits.
    const uint64_t q = kPowerOf10Reciprocals.Divide(dividend + kRoundingBiases.bias[rule][k], k);
    return static_cast<int64_t>(a < 0 ? 0 - q : q);
  }
  const uint64_t divisor = static_cast<uint64_t>(detail::kPowersOf10.power[k]);
  const uint64_t q = kPowerOf10Reciprocals.Divide(dividend, k);
  return Rounded<true>(roundMode, q, dividend - q * divisor, divisor, a < 0);
}

}  // namespace numeric::rounding
