// The object stream's fast path for the values of simply stored fields (PropInfo::FieldOf): for the objects of one
// class, an integer, enumeration, Boolean, short text or AnsiString field is moved in place, as its accessors would
// move it, without a virtual call per value. Everything else takes the general path of the writer and reader.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/classes/reflection.h"
#include "platform/rtl/ansistring.h"

namespace standart {

enum class FieldOp : uint8_t { General, Int8, UInt8, Int16, UInt16, Int32, UInt32, Boolean, ShortText, Text };

// How the stream moves the property's value held in `field`: written as the integer encoding (integers, and
// enumerations that name no value "True" or "False"), as a bare tagTrue or tagFalse (Booleans), or as a string.
inline FieldOp FieldOpOf(const classes::PropInfo* p, const classes::FieldLayout& field) {
  using classes::FieldStorage;
  using classes::PropValueKind;
  const PropValueKind kind = p->ValueKind();
  if (kind == PropValueKind::Text) {
    if (field.storage == FieldStorage::ShortText) return FieldOp::ShortText;
    return field.storage == FieldStorage::Text ? FieldOp::Text : FieldOp::General;
  }
  if (kind == PropValueKind::Enumeration) {
    if (field.storage == FieldStorage::Boolean && p->PropType() == classes::TypeInfoOf<bool>()) return FieldOp::Boolean;
    for (std::string_view name : p->PropType()->names) {
      if (name == "True" || name == "False") return FieldOp::General;
    }
  } else if (kind != PropValueKind::Integer) {
    return FieldOp::General;
  }
  switch (field.storage) {
    case FieldStorage::Int8: return FieldOp::Int8;
    case FieldStorage::UInt8: return FieldOp::UInt8;
    case FieldStorage::Int16: return FieldOp::Int16;
    case FieldStorage::UInt16: return FieldOp::UInt16;
    case FieldStorage::Int32: return FieldOp::Int32;
    case FieldStorage::UInt32: return FieldOp::UInt32;
    default: return FieldOp::General;
  }
}

template <class T>
T* FieldAt(classes::TObject* object, const classes::FieldLayout& field) {
  return reinterpret_cast<T*>(reinterpret_cast<char*>(object) + field.offset);
}
template <class T>
const T* FieldAt(const classes::TObject* object, const classes::FieldLayout& field) {
  return reinterpret_cast<const T*>(reinterpret_cast<const char*>(object) + field.offset);
}

// The integer value of an integer field (ops Int8 to UInt32, and Boolean as 0 or 1).
inline int64_t LoadInteger(const classes::TObject* object, FieldOp op, const classes::FieldLayout& field) {
  switch (op) {
    case FieldOp::Int8: return *FieldAt<int8_t>(object, field);
    case FieldOp::UInt8:
    case FieldOp::Boolean: return *FieldAt<uint8_t>(object, field);
    case FieldOp::Int16: return *FieldAt<int16_t>(object, field);
    case FieldOp::UInt16: return *FieldAt<uint16_t>(object, field);
    case FieldOp::Int32: return *FieldAt<int32_t>(object, field);
    case FieldOp::UInt32: return *FieldAt<uint32_t>(object, field);
    default: return 0;
  }
}
// Stores as the setter would: cut to the storage size; a Boolean is 1 for any value whose low byte is not 0.
inline void StoreInteger(classes::TObject* object, FieldOp op, const classes::FieldLayout& field, int64_t value) {
  switch (op) {
    case FieldOp::Int8:
    case FieldOp::UInt8: *FieldAt<uint8_t>(object, field) = static_cast<uint8_t>(value); break;
    case FieldOp::Boolean: *FieldAt<uint8_t>(object, field) = static_cast<uint8_t>(value) != 0; break;
    case FieldOp::Int16:
    case FieldOp::UInt16: *FieldAt<uint16_t>(object, field) = static_cast<uint16_t>(value); break;
    case FieldOp::Int32:
    case FieldOp::UInt32: *FieldAt<uint32_t>(object, field) = static_cast<uint32_t>(value); break;
    default: break;
  }
}
inline std::string_view LoadShortText(const classes::TObject* object, const classes::FieldLayout& field) {
  const auto* at = FieldAt<unsigned char>(object, field);
  return {reinterpret_cast<const char*>(at + 1), at[0]};
}
// Cut to the field's capacity, as the short string's own constructor cuts.
inline void StoreShortText(classes::TObject* object, const classes::FieldLayout& field, std::string_view text) {
  auto* at = FieldAt<unsigned char>(object, field);
  const size_t n = text.size() < field.capacity ? text.size() : field.capacity;
  at[0] = static_cast<unsigned char>(n);
  if (n) std::memcpy(at + 1, text.data(), n);
}

inline std::string_view LoadText(const classes::TObject* object, const classes::FieldLayout& field) {
  return FieldAt<rtl::AnsiString>(object, field)->View();
}
// A text equal to the one held is kept as it is (no copy made).
inline void StoreText(classes::TObject* object, const classes::FieldLayout& field, std::string_view text) {
  rtl::AnsiString& held = *FieldAt<rtl::AnsiString>(object, field);
  if (held.View() != text) held = rtl::AnsiString(text);
}

}  // namespace standart
