// Unsigned 128-bit integers for the exact arithmetic of 80-bit floats and decimal rounding. UInt128 is the
// compiler's own type where it has one (64-bit GCC and clang); 32-bit targets have none and use PortableUInt128, a
// pair of 64-bit words with the same operations, wrapping modulo 2^128 like the built-in type. Both are constexpr.
// The tests check PortableUInt128 against the built-in type where that exists.
#pragma once

#include <bit>
#include <cstdint>

namespace rtl {

class PortableUInt128 {
 public:
  constexpr PortableUInt128() = default;
  constexpr PortableUInt128(uint64_t low) : lo_(low) {}  // NOLINT: converts like the built-in type
  constexpr PortableUInt128(uint64_t high, uint64_t low) : hi_(high), lo_(low) {}

  constexpr uint64_t High() const { return hi_; }
  constexpr uint64_t Low() const { return lo_; }
  constexpr explicit operator uint64_t() const { return lo_; }

  // The whole product of two 64-bit words.
  static constexpr PortableUInt128 Multiply(uint64_t a, uint64_t b) {
    const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
  }

  friend constexpr PortableUInt128 operator+(PortableUInt128 a, PortableUInt128 b) {
    const uint64_t low = a.lo_ + b.lo_;
    return {a.hi_ + b.hi_ + (low < a.lo_ ? 1 : 0), low};
  }
  friend constexpr PortableUInt128 operator-(PortableUInt128 a, PortableUInt128 b) {
    return {a.hi_ - b.hi_ - (a.lo_ < b.lo_ ? 1 : 0), a.lo_ - b.lo_};
  }
  friend constexpr PortableUInt128 operator*(PortableUInt128 a, PortableUInt128 b) {
    PortableUInt128 r = Multiply(a.lo_, b.lo_);
    r.hi_ += a.hi_ * b.lo_ + a.lo_ * b.hi_;
    return r;
  }
  friend constexpr PortableUInt128 operator<<(PortableUInt128 a, int shift) {
    if (shift <= 0) return a;
    if (shift >= 128) return {};
    if (shift >= 64) return {a.lo_ << (shift - 64), 0};
    return {(a.hi_ << shift) | (a.lo_ >> (64 - shift)), a.lo_ << shift};
  }
  friend constexpr PortableUInt128 operator>>(PortableUInt128 a, int shift) {
    if (shift <= 0) return a;
    if (shift >= 128) return {};
    if (shift >= 64) return {0, a.hi_ >> (shift - 64)};
    return {a.hi_ >> shift, (a.lo_ >> shift) | (a.hi_ << (64 - shift))};
  }
  friend constexpr PortableUInt128 operator&(PortableUInt128 a, PortableUInt128 b) {
    return {a.hi_ & b.hi_, a.lo_ & b.lo_};
  }
  friend constexpr PortableUInt128 operator|(PortableUInt128 a, PortableUInt128 b) {
    return {a.hi_ | b.hi_, a.lo_ | b.lo_};
  }
  // Division by zero is undefined, as for the built-in type.
  friend constexpr PortableUInt128 operator/(PortableUInt128 a, PortableUInt128 b) { return Divide(a, b); }
  friend constexpr PortableUInt128 operator%(PortableUInt128 a, PortableUInt128 b) {
    Divide(a, b, &a);
    return a;
  }

  constexpr PortableUInt128& operator+=(PortableUInt128 b) { return *this = *this + b; }
  constexpr PortableUInt128& operator-=(PortableUInt128 b) { return *this = *this - b; }
  constexpr PortableUInt128& operator<<=(int shift) { return *this = *this << shift; }
  constexpr PortableUInt128& operator>>=(int shift) { return *this = *this >> shift; }
  constexpr PortableUInt128& operator++() { return *this = *this + 1; }

  friend constexpr bool operator==(PortableUInt128 a, PortableUInt128 b) = default;
  friend constexpr bool operator<(PortableUInt128 a, PortableUInt128 b) {
    return a.hi_ != b.hi_ ? a.hi_ < b.hi_ : a.lo_ < b.lo_;
  }
  friend constexpr bool operator>(PortableUInt128 a, PortableUInt128 b) { return b < a; }
  friend constexpr bool operator<=(PortableUInt128 a, PortableUInt128 b) { return !(b < a); }
  friend constexpr bool operator>=(PortableUInt128 a, PortableUInt128 b) { return !(a < b); }

 private:
  static constexpr int BitLength(PortableUInt128 a) {
    return a.hi_ ? 128 - std::countl_zero(a.hi_) : 64 - std::countl_zero(a.lo_);
  }
  // Schoolbook binary long division from the divisor's top bit aligned with the dividend's.
  // The quotient; the remainder goes to `remainder` when given.
  static constexpr PortableUInt128 Divide(PortableUInt128 a, PortableUInt128 b, PortableUInt128* remainder = nullptr) {
    if (a.hi_ == 0 && b.hi_ == 0) {
      if (remainder) *remainder = PortableUInt128(b.lo_ ? a.lo_ % b.lo_ : 0);
      return PortableUInt128(b.lo_ ? a.lo_ / b.lo_ : 0);
    }
    if (a < b) {
      if (remainder) *remainder = a;
      return {};
    }
    const int shift = BitLength(a) - BitLength(b);
    PortableUInt128 divisor = b << shift, quotient;
    for (int i = 0; i <= shift; ++i) {
      quotient <<= 1;
      if (a >= divisor) {
        a -= divisor;
        quotient.lo_ |= 1;
      }
      divisor >>= 1;
    }
    if (remainder) *remainder = a;
    return quotient;
  }

  uint64_t hi_ = 0;
  uint64_t lo_ = 0;
};

#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 UInt128;
#else
using UInt128 = PortableUInt128;
#endif

}  // namespace rtl
