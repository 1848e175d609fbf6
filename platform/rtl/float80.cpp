#include "platform/rtl/float80.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/rtl/uint128.h"

namespace rtl {

Float80 Float80::FromDouble(double value) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  uint16_t sign = static_cast<uint16_t>(bits >> 63);
  int exp = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t frac = bits & ((uint64_t{1} << 52) - 1);
  uint64_t mant = 0;
  int exp80 = 0;
  if (exp == 0x7FF) {  // infinity or NaN
    exp80 = 0x7FFF;
    mant = (uint64_t{1} << 63) | (frac << 11);
  } else if (exp == 0) {
    if (frac != 0) {  // subnormal double: frac * 2^-1074, normalised so the top bit is the integer bit
      int top = 63 - std::countl_zero(frac);
      exp80 = top - 1074 + 16383;
      mant = frac << (63 - top);
    }
  } else {
    exp80 = exp - 1023 + 16383;
    mant = (uint64_t{1} << 63) | (frac << 11);
  }
  Float80 r;
  uint16_t se = static_cast<uint16_t>((sign << 15) | exp80);
  std::memcpy(r.bytes.data(), &mant, 8);
  std::memcpy(r.bytes.data() + 8, &se, 2);
  return r;
}

double Float80::ToDouble() const {
  uint64_t mant;
  uint16_t se;
  std::memcpy(&mant, bytes.data(), 8);
  std::memcpy(&se, bytes.data() + 8, 2);
  bool negative = se >> 15;
  int exp = se & 0x7FFF;
  double r;
  if (exp == 0x7FFF) {
    r = (mant << 1) ? NAN : INFINITY;
  } else if (mant == 0) {
    r = 0.0;
  } else {
    // ldexp rounds once from the 64-bit mantissa (exact in two halves, then summed with one rounding).
    int e = exp == 0 ? 1 - 16383 : exp - 16383;
    double hi = std::ldexp(static_cast<double>(mant >> 11 << 11), e - 63);
    double lo = std::ldexp(static_cast<double>(mant & 0x7FF), e - 63);
    r = hi + lo;
  }
  return negative ? -r : r;
}

uint64_t Float80::Significand() const {
  uint64_t m;
  std::memcpy(&m, bytes.data(), 8);
  return m;
}

uint16_t Float80::SignExponent() const {
  uint16_t se;
  std::memcpy(&se, bytes.data() + 8, 2);
  return se;
}

Float80 Float80::FromParts(uint64_t significand, uint16_t signExponent) {
  Float80 r;
  std::memcpy(r.bytes.data(), &significand, 8);
  std::memcpy(r.bytes.data() + 8, &signExponent, 2);
  return r;
}

namespace {
using U128 = UInt128;

// Rounds value >> shift to the nearest integer, ties to even (shift below 128).
U128 ShiftRounded(U128 value, int shift) {
  if (shift <= 0) return value;
  if (shift >= 128) return 0;
  const U128 kept = value >> shift;
  const U128 rest = value - (kept << shift);
  const U128 half = U128{1} << (shift - 1);
  if (rest > half || (rest == half && static_cast<uint64_t>(kept & 1) != 0)) return kept + 1;
  return kept;
}
}  // namespace

Float80 Float80::FromRatio(int64_t numerator, uint32_t denominator) {
  if (numerator == 0 || denominator == 0) return Float80{};
  const bool negative = numerator < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(numerator) : static_cast<uint64_t>(numerator);
  // Scale the dividend so that the quotient has 65 or 66 bits: 64 for the significand and at least one to round
  // with, the remainder being the sticky rest. The scaled dividend has at most 97 bits.
  const int numeratorBits = 64 - std::countl_zero(magnitude);
  const int denominatorBits = 32 - std::countl_zero(denominator);
  const int scale = 65 + denominatorBits - numeratorBits;
  const U128 dividend = static_cast<U128>(magnitude) << scale;
  const U128 quotient = dividend / denominator;
  const bool sticky = dividend % denominator != U128{0};
  int top = static_cast<uint64_t>(quotient >> 65) != 0 ? 65 : 64;  // index of the highest bit
  const int drop = top - 63;
  U128 kept = quotient >> drop;
  const U128 rest = quotient - (kept << drop);
  const U128 half = U128{1} << (drop - 1);
  if (rest > half || (rest == half && (sticky || static_cast<uint64_t>(kept & 1) != 0))) ++kept;
  if (static_cast<uint64_t>(kept >> 64) != 0) {  // rounding carried into a 65th bit
    kept >>= 1;
    ++top;
  }
  const int exponent = top - scale + 16383;
  return FromParts(static_cast<uint64_t>(kept), static_cast<uint16_t>((negative ? 0x8000 : 0) | exponent));
}

bool Float80::ToScaledInt(uint32_t scale, int64_t& result, bool truncate) const {
  const uint64_t mant = Significand();
  const uint16_t se = SignExponent();
  const bool negative = se >> 15;
  const int exp = se & 0x7FFF;
  if (exp == 0x7FFF) return false;
  if (mant == 0 || scale == 0) {
    result = 0;
    return true;
  }
  // value = mant * 2^(e - 63); the product with the scale fits 96 bits.
  const int e = (exp == 0 ? 1 : exp) - 16383;
  const U128 product = static_cast<U128>(mant) * scale;
  const int shift = 63 - e;
  U128 magnitude;
  if (shift >= 0) {
    magnitude = truncate ? (shift >= 128 ? 0 : product >> shift) : ShiftRounded(product, shift);
  } else {
    const int up = -shift;  // the product is at least 1, so 64 more bits are beyond any 64-bit result
    if (up >= 64 || (product >> (128 - up)) != U128{0}) return false;
    magnitude = product << up;
  }
  const U128 limit = negative ? U128{1} << 63 : (U128{1} << 63) - 1;
  if (magnitude > limit) return false;
  result = negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(magnitude))
                    : static_cast<int64_t>(static_cast<uint64_t>(magnitude));
  return true;
}

}  // namespace rtl
