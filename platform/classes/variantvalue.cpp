/*
 * Implements a variant that owns its text payload, with makers for the supported value types. The
 * type code in v_ decides ownership: an 8-bit text holds one counted reference, a wide text a
 * malloc block, and other codes are treated as plain data. Copying goes through FromRaw, which
 * gives the new value its own reference or block, and Clear gives that up again.
 */
#include "platform/classes/variantvalue.h"

#include <cstdlib>
#include <cstring>

#include "platform/rtl/exception.h"

namespace classes {
namespace {

// The block must come from malloc because Clear returns it with std::free; the extra unit holds
// the ending zero.
const char16_t* CopyWide(std::u16string_view text) {
  auto* p = static_cast<char16_t*>(std::malloc((text.size() + 1) * sizeof(char16_t)));
  if (!p) throw rtl::EOutOfMemory();
  std::memcpy(p, text.data(), text.size() * sizeof(char16_t));
  p[text.size()] = 0;
  return p;
}

}  // namespace

VariantValue::VariantValue(const VariantValue& other) : VariantValue(FromRaw(other.v_)) {}

VariantValue& VariantValue::operator=(const VariantValue& other) {
  if (this != &other) *this = FromRaw(other.v_);
  return *this;
}

VariantValue& VariantValue::operator=(VariantValue&& other) noexcept {
  if (this != &other) {
    Clear();
    v_ = other.v_;
    // Without this reset both values would release the same payload.
    other.v_ = rtl::Variant();
  }
  return *this;
}

VariantValue VariantValue::FromRaw(const rtl::Variant& raw) {
  VariantValue r;
  r.v_ = raw;
  if (raw.vt == rtl::varString) {
    // The struct copy duplicated only the pointer, so the new value takes its own reference to
    // balance the Release in Clear.
    rtl::textraw::AddRef(raw.asString);
  } else if (raw.vt == rtl::varOleStr) {
    r.v_.asOleStr = raw.asOleStr ? CopyWide(raw.asOleStr) : nullptr;
  }
  return r;
}

void VariantValue::Clear() {
  if (v_.vt == rtl::varString) {
    rtl::textraw::Release(v_.asString);
  } else if (v_.vt == rtl::varOleStr) {
    std::free(const_cast<char16_t*>(v_.asOleStr));
  }
  v_ = rtl::Variant();
}

// The length is found by scanning for the ending zero, so a text with an embedded zero is seen
// only up to it.
std::u16string_view VariantValue::WideView() const {
  return v_.vt == rtl::varOleStr && v_.asOleStr ? std::u16string_view(v_.asOleStr) : std::u16string_view();
}

#define ORB_VARIANT_MAKER(Name, Type, Code, Field, Expr) \
  VariantValue VariantValue::Name(Type value) {          \
    VariantValue r;                                      \
    r.v_.vt = rtl::Code;                                 \
    r.v_.Field = Expr;                                   \
    return r;                                            \
  }
// Boolean stores true as -1, all 16 bits set; Money stores the scaled integer, so 1.5 is kept as
// 15000.
ORB_VARIANT_MAKER(Integer, int32_t, varInteger, asInteger, value)
ORB_VARIANT_MAKER(SmallInt, int16_t, varSmallint, asSmallint, value)
ORB_VARIANT_MAKER(Byte, uint8_t, varByte, asByte, value)
ORB_VARIANT_MAKER(Int64, int64_t, varInt64, asInt64, value)
ORB_VARIANT_MAKER(Single, float, varSingle, asSingle, value)
ORB_VARIANT_MAKER(Double, double, varDouble, asDouble, value)
ORB_VARIANT_MAKER(Money, Currency, varCurrency, asCurrency, value.value)
ORB_VARIANT_MAKER(Date, TDateTime, varDate, asDouble, value.value)
ORB_VARIANT_MAKER(Boolean, bool, varBoolean, asBoolean, static_cast<int16_t>(value ? -1 : 0))
#undef ORB_VARIANT_MAKER

VariantValue VariantValue::Null() {
  VariantValue r;
  r.v_.vt = rtl::varNull;
  return r;
}

VariantValue VariantValue::Text(const AnsiString& value) {
  VariantValue r;
  r.v_.vt = rtl::varString;
  // Detach hands the temporary copy's reference to the variant, leaving the caller's string its
  // own.
  r.v_.asString = AnsiString(value).Detach();
  return r;
}

VariantValue VariantValue::WideText(std::u16string_view value) {
  VariantValue r;
  r.v_.asOleStr = CopyWide(value);
  // The code is set only once the copy exists, so a throwing CopyWide leaves r without a payload
  // to free.
  r.v_.vt = rtl::varOleStr;
  return r;
}

}  // namespace classes
