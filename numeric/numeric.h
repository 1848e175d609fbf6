// Fixed-point decimal numbers: a signed 64-bit mantissa with a per-object count of digits after the point and a
// per-object rounding code. Every operation first brings the other operand to this object's scale, rounding by this
// object's code, and guards the 64-bit range with a conservative bit-length test that raises eNumericException
// rather than wrap.
//
// Scales run from 0 to kMaxNumericScale (18): 10 to the 18th is the largest power of ten held in 64 bits. Nothing
// can give an object a larger scale; a division whose exact scale would pass it is rounded once, to kMaxNumericScale
// digits.
//
// Thread-safety: objects are not locked; an object belongs to one thread at a time. The random tie-break of
// rmHalfRandom draws from one process-wide generator that any thread may use.
#pragma once

#include <cstdint>

#include "platform/classes/persistent.h"
#include "platform/rtl/ansistring.h"
#include "platform/rtl/exception.h"

namespace numeric {

// Rounding codes. A number field holds any 8-bit code; codes above rmHalfEven round to the nearest and leave a tie
// toward zero, as rmHalfTowardZero does.
enum TRoundMode : uint8_t {
  rmHalfAwayFromZero = 0,  // nearest; a tie goes away from zero
  rmHalfTowardZero = 1,    // nearest; a tie goes toward zero
  rmHalfRandom = 2,        // nearest; a tie is one random draw with equal odds
  rmAwayFromZero = 3,      // any inexact quotient goes one unit away from zero
  rmTowardZero = 4,        // truncated toward zero
  rmHalfEven = 5,          // nearest; a tie goes to the even quotient
};

inline constexpr uint8_t kMaxNumericScale = 18;

namespace messages {
inline constexpr const char* kDivisionByZero = "Division by zero";
inline constexpr const char* kMulOverflow = "MulNum: Int64 overflow";
// A sum, difference or quotient that leaves the 64-bit range.
inline constexpr const char* kNumericOverflow = "Numeric: Int64 overflow";
// A scale or power of ten above kMaxNumericScale; %d is the number asked for.
inline constexpr const char* kScaleOutOfRange = "Numeric: scale %d out of range";
}  // namespace messages

class eNumericException : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  const char* ClassName() const override { return "eNumericException"; }
};

// Number of right shifts until the magnitude of x is zero; the magnitude is taken bitwise, so the most negative
// value has 64. Computed without branches: operand signs are unpredictable, and a mispredicted branch would cost
// more than the rest.
constexpr int BitLength(int64_t x) {
  const uint64_t sign = static_cast<uint64_t>(x >> 63);  // all ones for a negative x
  const uint64_t magnitude = (static_cast<uint64_t>(x) ^ sign) - sign;
  return 64 - __builtin_clzll(magnitude | 1) - (magnitude == 0);
}

[[noreturn]] void RaiseNumericError(const char* message);

// Raises "MulNum: Int64 overflow" when a * b may leave the 64-bit range by the bit-length test; conservative, it
// also raises for some products that would fit.
inline void CheckMulOverflow(int64_t a, int64_t b) {
  if (BitLength(a) + BitLength(b) > 63) RaiseNumericError(messages::kMulOverflow);
}

// -1 for a negative x, +1 otherwise (zero counts as positive).
constexpr int SignOf(int64_t x) { return x < 0 ? -1 : 1; }

[[noreturn]] void RaiseScaleOutOfRange(int scale);

namespace detail {
struct PowersOf10 {
  int64_t power[kMaxNumericScale + 1];
  constexpr PowersOf10() : power() {
    power[0] = 1;
    for (int n = 1; n <= kMaxNumericScale; ++n) power[n] = power[n - 1] * 10;
  }
};
inline constexpr PowersOf10 kPowersOf10;
}  // namespace detail

// 10 to the power n. n above kMaxNumericScale has no 64-bit result and raises eNumericException.
inline int64_t Pow10(uint8_t n) {
  if (n > kMaxNumericScale) RaiseScaleOutOfRange(n);
  return detail::kPowersOf10.power[n];
}

// Owns nothing. The object stream carries nothing of it: it publishes no properties and declares none.
class TNumeric : public classes::TPersistent {
  ORB_CLASS(TNumeric, classes::TPersistent)

 public:
  // The number is 0 at the given scale with the given rounding code; a scale above kMaxNumericScale raises.
  TNumeric(uint8_t scale, uint8_t roundMode);

  int64_t Value() const { return value_; }
  uint8_t Scale() const { return scale_; }
  uint8_t RoundMode() const { return roundMode_; }
  // Raw field access: the mantissa is taken as is, at the current scale.
  void SetMantissa(int64_t value) { value_ = value; }
  // Changes the scale without touching the mantissa (so the number itself changes); above 18 raises.
  void SetScale(uint8_t scale);
  void SetRoundMode(uint8_t roundMode) { roundMode_ = roundMode; }

  // From a TNumeric (or a descendant) copies mantissa, scale and rounding code; any other source goes to the
  // persistent base, which raises EConvertError "Cannot assign a %s to a %s".
  void Assign(const classes::TPersistent* source) override;
  // Replaces text with the number in decimal, using the locale's decimal separator.
  virtual void ToText(rtl::AnsiString& text) const;
  // Clears the mantissa and adds other through the virtual Add: this object takes other's value at its own scale
  // and rounding code. After a failed addition the mantissa stays 0.
  virtual void SetValue(const TNumeric& other);
  // Value plus other's mantissa at this scale. A sum outside the 64-bit range raises and leaves the number.
  virtual void Add(const TNumeric& other) {
    int64_t sum;
    if (__builtin_add_overflow(value_, OperandAtOwnScale(other), &sum)) RaiseNumericError(messages::kNumericOverflow);
    value_ = sum;
  }
  virtual void Subtract(const TNumeric& other) {
    int64_t difference;
    if (__builtin_sub_overflow(value_, OperandAtOwnScale(other), &difference))
      RaiseNumericError(messages::kNumericOverflow);
    value_ = difference;
  }
  // Keeps the scale; the product is rounded by this object's code.
  virtual void Multiply(const TNumeric& other);
  // Takes the scale that carries as many quotient digits as 64 bits allow, at most 18 after the point.
  virtual void Divide(const TNumeric& other);
  // Keeps the scale; the quotient is rounded once while dividing and once more to this scale.
  virtual void DivideKeepScale(const TNumeric& other);
  // a / b rounded by the given code. Every operation rounds through this slot.
  virtual int64_t DivRound(uint8_t roundMode, int64_t a, int64_t b) const;

  // Mantissa m given at fromScale, re-expressed at this object's scale: digits are dropped by this object's code;
  // scaling up raises "MulNum: Int64 overflow" when the bit-length test fails.
  int64_t Rescale(int32_t fromScale, int64_t m) const;
  // The shared body of both divisions: the quotient of this by other with at most digitLimit digits after the
  // point (or this scale's digits, when more), rounded once by this object's code, and its scale. A zero divisor
  // raises "Division by zero".
  void DivideCore(const TNumeric& other, int32_t digitLimit, int32_t& resultScale, int64_t& quotient) const;

  rtl::AnsiString Text() const {
    rtl::AnsiString text;
    ToText(text);
    return text;
  }

 private:
  // Sums mostly run at one scale: the rescaling call stays out of the caller's loop.
  int64_t OperandAtOwnScale(const TNumeric& other) const {
    if (other.scale_ == scale_) [[likely]]
      return other.value_;
    return RescaleOperand(other);
  }
  [[gnu::cold]] int64_t RescaleOperand(const TNumeric& other) const;
  int64_t RescaleTo(int32_t toScale, int32_t fromScale, int64_t m) const;
  // The product when the operands are too wide for one 64-bit product: other is shortened first.
  void MultiplyShortened(int64_t otherValue, int otherScale);
  // m / 10^digits rounded by the code, as DivRound rounds (digits from 0 to 18).
  int64_t DropDigits(uint8_t roundMode, int64_t m, int digits) const;
  // True when this object is exactly a TNumeric, not a subclass that may replace DivRound.
  bool IsPlainNumeric() const;

  int64_t value_ = 0;
  uint8_t scale_;
  uint8_t roundMode_;
};

}  // namespace numeric
