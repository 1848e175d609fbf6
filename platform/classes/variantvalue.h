// VariantValue: an rtl::Variant that owns its payload, for variant properties. An 8-bit text payload holds one
// reference of its Text; a wide text payload is a zero-ended UTF-16 copy from the C heap owned by the value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/classes/typeinfo.h"
#include "platform/rtl/variant.h"

namespace classes {

class VariantValue {
 public:
  VariantValue() = default;
  VariantValue(const VariantValue& other);
  VariantValue(VariantValue&& other) noexcept : v_(other.v_) { other.v_ = rtl::Variant(); }
  VariantValue& operator=(const VariantValue& other);
  VariantValue& operator=(VariantValue&& other) noexcept;
  ~VariantValue() { Clear(); }

  // Copies the payload of a raw variant (texts are shared or copied, never taken over).
  static VariantValue FromRaw(const rtl::Variant& raw);
  static VariantValue Null();
  static VariantValue Integer(int32_t value);
  static VariantValue SmallInt(int16_t value);
  static VariantValue Byte(uint8_t value);
  static VariantValue Int64(int64_t value);
  static VariantValue Single(float value);
  static VariantValue Double(double value);
  static VariantValue Money(Currency value);
  static VariantValue Date(TDateTime value);
  static VariantValue Boolean(bool value);
  static VariantValue Text(const AnsiString& value);
  static VariantValue WideText(std::u16string_view value);

  uint16_t Type() const { return v_.vt; }
  bool IsEmpty() const { return v_.vt == rtl::varEmpty; }
  bool IsNull() const { return v_.vt == rtl::varNull; }
  const rtl::Variant& Raw() const { return v_; }
  // The value as text by the platform's rules (rtl::VariantToText).
  AnsiString ToText() const { return rtl::VariantToText(v_); }
  // The wide text payload (empty for other types).
  std::u16string_view WideView() const;
  void Clear();

 private:
  rtl::Variant v_;
};

}  // namespace classes
