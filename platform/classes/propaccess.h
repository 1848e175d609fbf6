// Internal to the reflection layer: how a property descriptor reaches a value of a C++ type through a data member
// or member functions, and the conversions between C++ value types and the generic forms (ordinal as int64,
// float as double, text as AnsiString, object, method, variant). Include reflection.h instead.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "platform/classes/typeinfo.h"
#include "platform/classes/variantvalue.h"
#include "platform/rtl/ansistring.h"
#include "platform/rtl/float80.h"

namespace classes::detail {

// Each published value type falls into one category, and the operations of other categories raise.
// None marks kinds that can be declared but not read or written.
enum class ValueCategory : uint8_t { None, Ordinal, Float, Text, Object, Method, Variant };

// How a value held in a data member is stored: integers by size and sign (enumerations by their underlying type),
// Booleans as one byte 0 or 1, short texts as a length byte and at most `capacity` characters, long texts as an
// AnsiString.
enum class FieldStorage : uint8_t {
  None,
  Int8,
  UInt8,
  Int16,
  UInt16,
  Int32,
  UInt32,
  Int64,
  UInt64,
  Boolean,
  ShortText,
  Text
};
// PropAccess::FieldOf fills this in. A reader adds the offset to the object's TObject pointer and
// treats the bytes there as the storage says.
struct FieldLayout {
  ptrdiff_t offset = 0;  // from the start of the object
  FieldStorage storage = FieldStorage::None;
  uint8_t capacity = 0;  // ShortText
};

template <class V>
constexpr FieldStorage StorageOf() {
  // bool is tested first because it is an integral type too and would otherwise come out as UInt8.
  if constexpr (std::is_same_v<V, bool>) {
    return FieldStorage::Boolean;
  } else if constexpr (std::is_enum_v<V>) {
    // An enumeration is stored as its underlying type: one declared over uint8_t gives UInt8, one
    // over int32_t gives Int32.
    return StorageOf<std::underlying_type_t<V>>();
  } else if constexpr (std::is_integral_v<V> && !std::is_same_v<V, char> && !std::is_same_v<V, char16_t>) {
    constexpr bool s = std::is_signed_v<V>;
    // Size picks the width and signedness the variant, so uint16_t gives UInt16. An integer that
    // is not 1, 2 or 4 bytes long is taken as 64 bits.
    if constexpr (sizeof(V) == 1) return s ? FieldStorage::Int8 : FieldStorage::UInt8;
    if constexpr (sizeof(V) == 2) return s ? FieldStorage::Int16 : FieldStorage::UInt16;
    if constexpr (sizeof(V) == 4) return s ? FieldStorage::Int32 : FieldStorage::UInt32;
    return s ? FieldStorage::Int64 : FieldStorage::UInt64;
  } else {
    // Floats, sets, object pointers, events, variants, char and char16_t end here, and
    // MemberAccess::FieldOf then answers false for them.
    return FieldStorage::None;
  }
}

// The category that a type kind is read and written in.
ValueCategory CategoryOf(TypeKind kind);

[[noreturn]] void RaiseWrongKind();
[[noreturn]] void RaiseNoSetter();
[[noreturn]] void RaiseRange();
[[noreturn]] void RaiseWrongClass();
AnsiString WideToText(const std::u16string& text);
std::u16string TextToWide(const AnsiString& text);
// Currency holds 1/10000 units in 64 bits; amounts outside that range, and not-a-number, raise ERangeError.
Currency CurrencyFromDouble(double value);
Currency CurrencyFromExtended(const rtl::Float80& value);
// Units are ten-thousandths, so 12345 units become 12345 / 10000 = 1.2345, with no detour through
// double.
inline rtl::Float80 ExtendedFromCurrency(Currency value) { return rtl::Float80::FromRatio(value.value, 10000); }

// Reaches one property's value; all operations of another category raise EPropertyError.
class PropAccess {
 public:
  virtual ~PropAccess() = default;
  virtual ValueCategory Category() const = 0;
  virtual bool HasGetter() const = 0;
  virtual bool HasSetter() const = 0;

  // The defaults raise, so an access class overrides just the operations of its own category, and
  // a call for another category fails instead of misreading the value.
  virtual int64_t GetOrdinal(const TObject*) const { RaiseWrongKind(); }
  virtual void SetOrdinal(TObject*, int64_t, const TypeInfo*) const { RaiseWrongKind(); }
  virtual double GetFloat(const TObject*) const { RaiseWrongKind(); }
  virtual void SetFloat(TObject*, double) const { RaiseWrongKind(); }
  // The currency and 80-bit defaults go through double: 12.5 becomes 125000 units and is written
  // back as 125000 / 10000. A double carries only 53 significant bits, so MemberAccess overrides
  // these where the value itself needs more.
  virtual Currency GetCurrency(const TObject* o) const { return CurrencyFromDouble(GetFloat(o)); }
  virtual void SetCurrency(TObject* o, Currency c) const { SetFloat(o, static_cast<double>(c.value) / 10000); }
  virtual rtl::Float80 GetExtended(const TObject* o) const { return rtl::Float80::FromDouble(GetFloat(o)); }
  virtual void SetExtended(TObject* o, const rtl::Float80& v) const { SetFloat(o, v.ToDouble()); }
  virtual std::u16string GetWideText(const TObject* o) const { return TextToWide(GetText(o)); }
  virtual void SetWideText(TObject* o, const std::u16string& v) const { SetText(o, WideToText(v)); }
  virtual AnsiString GetText(const TObject*) const { RaiseWrongKind(); }
  virtual void SetText(TObject*, const AnsiString&) const { RaiseWrongKind(); }
  // The 8-bit text without a copy where the value is held in place; otherwise `holder` keeps it.
  virtual std::string_view GetTextView(const TObject* o, AnsiString& holder) const {
    // The view points into the holder, so the caller must keep the holder alive and unchanged
    // while it uses the view.
    holder = GetText(o);
    return holder.View();
  }
  virtual void SetTextView(TObject* o, std::string_view text) const { SetText(o, AnsiString(text)); }
  virtual TObject* GetObject(const TObject*) const { RaiseWrongKind(); }
  virtual void SetObject(TObject*, TObject*) const { RaiseWrongKind(); }
  virtual TMethod GetMethod(const TObject*) const { RaiseWrongKind(); }
  virtual void SetMethod(TObject*, const TMethod&) const { RaiseWrongKind(); }
  virtual VariantValue GetVariant(const TObject*) const { RaiseWrongKind(); }
  virtual void SetVariant(TObject*, const VariantValue&) const { RaiseWrongKind(); }
  // Where the value lives in `instance` when the property is read and written through one data member of a
  // simply stored type; false otherwise. The offset is the same for every object of the instance's class.
  virtual bool FieldOf(const TObject*, FieldLayout&) const { return false; }
};

// An access that reaches nothing (kinds the layer only declares: interfaces, arrays, records).
class NoAccess final : public PropAccess {
 public:
  // The flags only report which accessors were declared. Reading or writing the value raises
  // through the PropAccess defaults, whatever the flags say.
  NoAccess(bool getter, bool setter) : getter_(getter), setter_(setter) {}
  ValueCategory Category() const override { return ValueCategory::None; }
  bool HasGetter() const override { return getter_; }
  bool HasSetter() const override { return setter_; }

 private:
  bool getter_, setter_;
};

// 8-bit short texts held in place: ShortString and String[N].
template <class V>
constexpr bool IsShortText() {
  return std::is_same_v<V, rtl::ShortString> || IsShortStringOf<V>::value;
}

template <class V>
constexpr ValueCategory CategoryOfValue() {
  // Integers, characters, bool, enumerations and sets all travel as int64, so one pair of
  // operations serves them.
  if constexpr (std::is_integral_v<V> || std::is_enum_v<V> || IsSet<V>::value) {
    return ValueCategory::Ordinal;
  } else if constexpr (std::is_floating_point_v<V> || std::is_same_v<V, rtl::Float80> || std::is_same_v<V, Currency> ||
                       std::is_same_v<V, TDateTime>) {
    return ValueCategory::Float;
  } else if constexpr (IsShortText<V>() || std::is_same_v<V, rtl::AnsiString> || std::is_same_v<V, std::u16string>) {
    return ValueCategory::Text;
  } else if constexpr (std::is_pointer_v<V>) {
    // Any pointer type lands here, but MemberAccess::GetObject must convert it to TObject*, so a
    // pointer to an unrelated type does not compile.
    return ValueCategory::Object;
  } else if constexpr (IsEvent<V>::value) {
    return ValueCategory::Method;
  } else if constexpr (std::is_same_v<V, VariantValue>) {
    return ValueCategory::Variant;
  } else {
    return ValueCategory::None;
  }
}

// Converts the generic value of a type into the C++ value.
template <class V>
V OrdinalTo(int64_t value, const TypeInfo* type) {
  (void)type;
  if constexpr (std::is_same_v<V, bool>) {
    // Only the low byte counts: 2 gives true, while 256 has a zero low byte and gives false.
    return static_cast<uint8_t>(value) != 0;
  } else if constexpr (std::is_enum_v<V>) {
    // An ordinal outside the declared names is kept (a newer peer's value), cut to the storage size.
    return static_cast<V>(static_cast<std::underlying_type_t<V>>(value));
  } else if constexpr (IsSet<V>::value) {
    // The low 32 bits become the members of the set; higher bits are dropped.
    return V(static_cast<uint32_t>(value));
  } else {
    // A narrower integer keeps the low bits: 300 written to a uint8_t becomes 300 - 256 = 44. A
    // caller that needs a range check must make it before this point.
    return static_cast<V>(value);
  }
}

template <class V>
int64_t OrdinalOf(const V& value) {
  if constexpr (IsSet<V>::value) {
    return value.bits;
  } else if constexpr (std::is_same_v<V, char>) {
    // char may be signed, and the byte 0xFF would then read as -1; through uint8_t it reads as
    // 255.
    return static_cast<uint8_t>(value);
  } else {
    // A uint64_t above the int64 range comes out negative, but OrdinalTo casts it back to the same
    // bits, so a copied value is unchanged.
    return static_cast<int64_t>(value);
  }
}

template <class V>
double FloatOf(const V& value) {
  if constexpr (std::is_same_v<V, rtl::Float80>) {
    return value.ToDouble();
  } else if constexpr (std::is_same_v<V, Currency>) {
    // Turns units into the amount: 15000 units give 1.5.
    return static_cast<double>(value.value) / 10000;
  } else if constexpr (std::is_same_v<V, TDateTime>) {
    return value.value;
  } else {
    return value;
  }
}

float SingleFromDouble(double value);

template <class V>
V FloatTo(double value) {
  if constexpr (std::is_same_v<V, rtl::Float80>) {
    return rtl::Float80::FromDouble(value);
  } else if constexpr (std::is_same_v<V, Currency>) {
    return CurrencyFromDouble(value);
  } else if constexpr (std::is_same_v<V, TDateTime>) {
    return TDateTime{value};
  } else if constexpr (std::is_same_v<V, float>) {
    // A plain cast is undefined for a double outside the float range, so the helper deals with
    // that case.
    return SingleFromDouble(value);
  } else {
    return value;
  }
}

template <class M>
struct MemberTraits;
// Splits a pointer to member into its class and the member's type. For a member function that type
// is the whole function type, which is why GetterValue asks for the call's result instead.
template <class M, class B>
struct MemberTraits<M B::*> {
  using Class = B;
  using Member = M;
};

// The value type that a getter (data member or member function without arguments) produces.
template <class G, bool IsFunction = std::is_member_function_pointer_v<G>>
struct GetterValue {
  using Type = std::remove_cvref_t<typename MemberTraits<G>::Member>;
};
// Reference and const are stripped from the result, so a getter that returns const AnsiString&
// still publishes an AnsiString.
template <class G>
struct GetterValue<G, true> {
  using Type = std::remove_cvref_t<std::invoke_result_t<G, typename MemberTraits<G>::Class&>>;
};

// Returns a copy, whether the value comes from a data member or a function. The cast to the
// member's class is unchecked, so the object must already be known to be of that class;
// PropInfo::CheckInstance sees to that.
template <class V, class G>
V CallGetter(const TObject* o, G getter) {
  using B = typename MemberTraits<G>::Class;
  // The const is cast away so that a getter function declared without const can be called too.
  auto* self = const_cast<B*>(static_cast<const B*>(o));
  if constexpr (std::is_member_object_pointer_v<G>) {
    return self->*getter;
  } else {
    return (self->*getter)();
  }
}

template <class V, class S>
void CallSetter(TObject* o, S setter, const V& value) {
  // A missing setter has the type nullptr_t, so the choice is made at compile time: the property
  // still compiles, and an attempt to write it raises.
  if constexpr (std::is_null_pointer_v<S>) {
    RaiseNoSetter();
  } else {
    using B = typename MemberTraits<S>::Class;
    auto* self = static_cast<B*>(o);
    if constexpr (std::is_member_object_pointer_v<S>) {
      self->*setter = value;
    } else {
      (self->*setter)(value);
    }
  }
}

// Access through a getter G and a setter S (a data member, a member function, or nullptr for none).
template <class V, class G, class S>
class MemberAccess final : public PropAccess {
  // Known at compile time, so in each accessor below the branch that does not fit V is discarded
  // before it is instantiated. Without that, a call such as OrdinalOf on a text would not compile.
  static constexpr ValueCategory kCategory = CategoryOfValue<V>();
  static_assert(kCategory != ValueCategory::None, "this value type cannot be published");

 public:
  MemberAccess(G getter, S setter) : getter_(getter), setter_(setter) {}
  ValueCategory Category() const override { return kCategory; }
  bool HasGetter() const override { return true; }
  // Only the setter may be nullptr; the getter has to be a real pointer to member, because
  // CallGetter takes its class from it.
  bool HasSetter() const override { return !std::is_null_pointer_v<S>; }

  int64_t GetOrdinal(const TObject* o) const override {
    if constexpr (kCategory == ValueCategory::Ordinal) {
      return OrdinalOf<V>(Get(o));
    } else {
      RaiseWrongKind();
    }
  }
  void SetOrdinal(TObject* o, int64_t value, const TypeInfo* type) const override {
    if constexpr (kCategory == ValueCategory::Ordinal) {
      Set(o, OrdinalTo<V>(value, type));
    } else {
      RaiseWrongKind();
    }
  }
  double GetFloat(const TObject* o) const override {
    if constexpr (kCategory == ValueCategory::Float) {
      return FloatOf<V>(Get(o));
    } else {
      RaiseWrongKind();
    }
  }
  void SetFloat(TObject* o, double value) const override {
    if constexpr (kCategory == ValueCategory::Float) {
      Set(o, FloatTo<V>(value));
    } else {
      RaiseWrongKind();
    }
  }
  // Currency and Extended convert into each other exactly (through the 80-bit form, never through double).
  Currency GetCurrency(const TObject* o) const override {
    // The units are handed over as they are. The largest amount, 9223372036854775807 units, needs
    // 63 bits and would be rounded on the way through double.
    if constexpr (std::is_same_v<V, Currency>) {
      return Get(o);
    } else if constexpr (std::is_same_v<V, rtl::Float80>) {
      // An 80-bit value outside the currency range raises ERangeError here instead of wrapping.
      return CurrencyFromExtended(Get(o));
    } else {
      return PropAccess::GetCurrency(o);
    }
  }
  void SetCurrency(TObject* o, Currency c) const override {
    if constexpr (std::is_same_v<V, Currency>) {
      Set(o, c);
    } else if constexpr (std::is_same_v<V, rtl::Float80>) {
      Set(o, ExtendedFromCurrency(c));
    } else {
      PropAccess::SetCurrency(o, c);
    }
  }
  rtl::Float80 GetExtended(const TObject* o) const override {
    if constexpr (std::is_same_v<V, rtl::Float80>) {
      return Get(o);
    } else if constexpr (std::is_same_v<V, Currency>) {
      return ExtendedFromCurrency(Get(o));
    } else {
      return PropAccess::GetExtended(o);
    }
  }
  void SetExtended(TObject* o, const rtl::Float80& v) const override {
    if constexpr (std::is_same_v<V, rtl::Float80>) {
      Set(o, v);
    } else if constexpr (std::is_same_v<V, Currency>) {
      Set(o, CurrencyFromExtended(v));
    } else {
      PropAccess::SetExtended(o, v);
    }
  }
  std::u16string GetWideText(const TObject* o) const override {
    // Text held as UTF-16 is handed over directly and skips the conversion to 8-bit text and back
    // that the base would make.
    if constexpr (std::is_same_v<V, std::u16string>) {
      return Get(o);
    } else {
      return PropAccess::GetWideText(o);
    }
  }
  void SetWideText(TObject* o, const std::u16string& v) const override {
    if constexpr (std::is_same_v<V, std::u16string>) {
      Set(o, v);
    } else {
      PropAccess::SetWideText(o, v);
    }
  }
  AnsiString GetText(const TObject* o) const override {
    if constexpr (std::is_same_v<V, rtl::AnsiString>) {
      return Get(o);
    } else if constexpr (IsShortText<V>()) {
      return Get(o).ToAnsi();
    } else if constexpr (std::is_same_v<V, std::u16string>) {
      return WideToText(Get(o));
    } else {
      RaiseWrongKind();
    }
  }
  void SetText(TObject* o, const AnsiString& text) const override {
    if constexpr (std::is_same_v<V, rtl::AnsiString>) {
      Set(o, text);
    } else if constexpr (IsShortText<V>()) {
      Set(o, V(text.View()));
    } else if constexpr (std::is_same_v<V, std::u16string>) {
      Set(o, TextToWide(text));
    } else {
      RaiseWrongKind();
    }
  }
  std::string_view GetTextView(const TObject* o, AnsiString& holder) const override {
    // The view may point into the object only when the text is a data member. A getter function
    // yields a temporary, so its text goes into the holder through the base. The member is read
    // directly here because Get would return a copy that dies with the statement.
    if constexpr ((IsShortText<V>() || std::is_same_v<V, rtl::AnsiString>) && std::is_member_object_pointer_v<G>) {
      return (static_cast<const typename MemberTraits<G>::Class*>(o)->*getter_).View();
    } else {
      return PropAccess::GetTextView(o, holder);
    }
  }
  void SetTextView(TObject* o, std::string_view text) const override {
    if constexpr (IsShortText<V>()) {
      // Builds the short text straight from the view and spares the AnsiString that the base would
      // create first.
      Set(o, V(text));
    } else {
      PropAccess::SetTextView(o, text);
    }
  }
  TObject* GetObject(const TObject* o) const override {
    if constexpr (kCategory == ValueCategory::Object) {
      return Get(o);
    } else {
      RaiseWrongKind();
    }
  }
  void SetObject(TObject* o, TObject* value) const override {
    if constexpr (kCategory == ValueCategory::Object) {
      using T = std::remove_pointer_t<V>;
      // The cast below does not check the class, so an object of another class is refused first.
      // Null is let through, which allows a reference to be emptied.
      if (value && !value->Is<T>()) RaiseWrongClass();
      Set(o, static_cast<V>(value));
    } else {
      RaiseWrongKind();
    }
  }
  TMethod GetMethod(const TObject* o) const override {
    if constexpr (kCategory == ValueCategory::Method) {
      return Get(o).Method();
    } else {
      RaiseWrongKind();
    }
  }
  void SetMethod(TObject* o, const TMethod& m) const override {
    if constexpr (kCategory == ValueCategory::Method) {
      // The setter expects the typed event, so the generic method is wrapped in a V before it is
      // stored.
      V event;
      event.SetMethod(m);
      Set(o, event);
    } else {
      RaiseWrongKind();
    }
  }
  VariantValue GetVariant(const TObject* o) const override {
    if constexpr (kCategory == ValueCategory::Variant) {
      return Get(o);
    } else {
      RaiseWrongKind();
    }
  }
  void SetVariant(TObject* o, const VariantValue& v) const override {
    if constexpr (kCategory == ValueCategory::Variant) {
      Set(o, v);
    } else {
      RaiseWrongKind();
    }
  }
  bool FieldOf(const TObject* o, FieldLayout& out) const override {
    // An offset can stand for the property only if both reading and writing go to data members; a
    // function may do more than touch memory.
    if constexpr (std::is_member_object_pointer_v<G> && std::is_same_v<G, S>) {
      // Two members of one class can have the same pointer type, so equal types do not prove that
      // it is one member. A property that reads one int and writes another stops here.
      if (getter_ != setter_) return false;
      using B = typename MemberTraits<G>::Class;
      // Measured on the given object: the cast to B applies any base class adjustment, and the
      // distance is then taken from the TObject pointer, which is what a reader starts from.
      const auto* field = reinterpret_cast<const char*>(&(static_cast<const B*>(o)->*getter_));
      out.offset = field - reinterpret_cast<const char*>(o);
      if constexpr (IsShortStringOf<V>::value) {
        out.storage = FieldStorage::ShortText;
        out.capacity = IsShortStringOf<V>::kCapacity;
        return true;
      } else if constexpr (std::is_same_v<V, rtl::ShortString>) {
        out.storage = FieldStorage::ShortText;
        // The length is held in one byte, so 255 characters is the most it can count.
        out.capacity = 255;
        return true;
      } else if constexpr (std::is_same_v<V, rtl::AnsiString>) {
        out.storage = FieldStorage::Text;
        return true;
      } else {
        out.storage = StorageOf<V>();
        // The offset has been written by now even when the answer is false, so the caller may use
        // the layout only after true.
        return out.storage != FieldStorage::None;
      }
    } else {
      (void)o;
      (void)out;
      return false;
    }
  }

 private:
  // Each read runs the getter function, if there is one, and copies the value.
  V Get(const TObject* o) const { return CallGetter<V>(o, getter_); }
  void Set(TObject* o, const V& value) const { CallSetter<V>(o, setter_, value); }
  G getter_;
  S setter_;
};

}  // namespace classes::detail
