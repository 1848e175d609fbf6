// Type information of published properties: the kind of a value (ordinal with its size and sign, enumeration with
// its names, set with its element names, float with its kind, texts, object with its class, method, variant, ...)
// and the C++ value types that carry each kind.
//
// TypeInfoOf<V>() gives the type information of a C++ value type:
//   int8_t ShortInt, uint8_t Byte, int16_t SmallInt, uint16_t Word, int32_t Integer, uint32_t Cardinal,
//   int64_t Int64, bool Boolean (an enumeration False, True), char Char, char16_t WideChar,
//   float Single, double Double, rtl::Float80 Extended, Currency, TDateTime,
//   rtl::ShortString, rtl::ShortStringOf<N> String[N], rtl::AnsiString, std::u16string WideString,
//   VariantValue Variant,
//   T* for a class T of the layer (object of class T), TEvent<...> (method), SetOf<E>, and enumerations
//   declared with ORB_ENUM or described with ORB_ENUM_INFO.
// Type information objects are compile-time constants; compare them by address.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/classes/object.h"
#include "platform/rtl/ansistring.h"
#include "platform/rtl/float80.h"

namespace classes {

enum class TypeKind : uint8_t {
  Unknown,
  Integer,
  Char,
  Enumeration,
  Float,
  ShortString,
  Set,
  Class,
  Method,
  WChar,
  LString,
  WString,
  Variant,
  Array,
  Record,
  Interface,
  Int64,
};

// Size and sign of an ordinal value.
enum class OrdKind : uint8_t { SByte, UByte, SWord, UWord, SLong, ULong };
enum class FloatKind : uint8_t { Single, Double, Extended, Currency, DateTime };

// One named value of an integer type (a colour name and its value).
struct IntegerIdent {
  int64_t value;
  std::string_view name;
};

struct TypeInfo {
  TypeKind kind = TypeKind::Unknown;
  std::string_view name;
  // Ordinal kinds (integer, char, enumeration, set, wide char): storage size and sign, and the value range.
  OrdKind ordKind = OrdKind::SLong;
  int64_t minValue = 0;
  int64_t maxValue = 0;
  FloatKind floatKind = FloatKind::Double;
  // Enumeration: the names by ordinal value.
  std::span<const std::string_view> names;
  // Set: the enumeration of its elements (ordinals 0 to 31).
  const TypeInfo* elementType = nullptr;
  // Class: the class of the objects a property of this type holds.
  const TClass* (*classType)() = nullptr;
  // Integer types with named values (colour names and the like): the identifier table; empty when none.
  std::span<const IntegerIdent> idents;
  // Short strings: the most characters a value holds.
  uint8_t maxLength = 255;

  bool IsOrdinal() const {
    return kind == TypeKind::Integer || kind == TypeKind::Char || kind == TypeKind::Enumeration ||
           kind == TypeKind::Set || kind == TypeKind::WChar;
  }
  bool IsText() const {
    return kind == TypeKind::ShortString || kind == TypeKind::LString || kind == TypeKind::WString;
  }
  bool IsDateTime() const { return kind == TypeKind::Float && floatKind == FloatKind::DateTime; }
  // Type name; for an object type the class name.
  std::string_view Name() const;
  const TClass* ClassType() const { return classType ? classType() : nullptr; }
  // Enumeration: the name of an ordinal value, empty when out of range.
  std::string_view EnumName(int64_t value) const;
  // Enumeration: the ordinal of a name compared without regard to a-z case; -1 when unknown.
  int64_t EnumValue(std::string_view name) const;
  // Integer types: the value of an identifier of the table (a-z case ignored), and the identifier of a value.
  bool IdentToInt(std::string_view ident, int64_t& value) const;
  bool IntToIdent(int64_t value, std::string_view& ident) const;
};

// Type information of a kind without further details (records, arrays, interfaces, ...).
constexpr TypeInfo MakeType(TypeKind kind, std::string_view name) {
  TypeInfo t;
  t.kind = kind;
  t.name = name;
  return t;
}
// An ordinal type of a kind, storage and range (a named integer type such as a colour, with its identifiers).
constexpr TypeInfo MakeOrdinalType(TypeKind kind, std::string_view name, OrdKind ord, int64_t min, int64_t max,
                                   std::span<const IntegerIdent> idents = {}) {
  TypeInfo t = MakeType(kind, name);
  t.ordKind = ord;
  t.minValue = min;
  t.maxValue = max;
  t.idents = idents;
  return t;
}
constexpr TypeInfo MakeFloatType(std::string_view name, FloatKind floatKind) {
  TypeInfo t = MakeType(TypeKind::Float, name);
  t.floatKind = floatKind;
  return t;
}
constexpr TypeInfo MakeEnumType(std::string_view name, OrdKind ord, std::span<const std::string_view> names) {
  TypeInfo t = MakeOrdinalType(TypeKind::Enumeration, name, ord, 0, static_cast<int64_t>(names.size()) - 1);
  t.names = names;
  return t;
}

// The colour type of the platform: a signed 32-bit value with red in the low byte; negative values name system
// colours by their low byte. Its identifiers are the colour names (clBlack, clRed, ..., clBtnFace, clNone).
const TypeInfo* ColorTypeInfo();

// Currency: a signed 64-bit amount in units of 1/10000.
struct Currency {
  int64_t value = 0;
  friend bool operator==(Currency, Currency) = default;
};

// Date and time: days since 30 December 1899, the time of day as the fraction.
struct TDateTime {
  double value = 0;
  friend bool operator==(TDateTime, TDateTime) = default;
};

// A set of up to 32 elements of the enumeration E; element n is bit n.
template <class E>
struct SetOf {
  uint32_t bits = 0;

  constexpr SetOf() = default;
  constexpr explicit SetOf(uint32_t b) : bits(b) {}
  constexpr SetOf(std::initializer_list<E> elements) {
    for (E e : elements) Include(e);
  }
  constexpr bool Contains(E e) const { return Bit(e) & bits; }
  constexpr SetOf& Include(E e) {
    bits |= Bit(e);
    return *this;
  }
  constexpr SetOf& Exclude(E e) {
    bits &= ~Bit(e);
    return *this;
  }
  friend constexpr bool operator==(SetOf, SetOf) = default;

 private:
  static constexpr uint32_t Bit(E e) {
    auto n = static_cast<uint32_t>(e);
    return n < 32 ? uint32_t{1} << n : 0;
  }
};

// A method reference: the code of a published method and the object it runs on. `code` is the thunk made for the
// method (see TEvent), so equal methods have equal codes.
using MethodCode = void (*)();
struct TMethod {
  MethodCode code = nullptr;
  TObject* data = nullptr;
  bool Assigned() const { return code != nullptr; }
  friend bool operator==(const TMethod&, const TMethod&) = default;
};

template <class Signature>
class TEvent;

namespace detail {
// The class and the event type of a member function pointer.
template <class M>
struct EventOfMember;
template <class B, class R, class... A>
struct EventOfMember<R (B::*)(A...)> {
  using Class = B;
  using Type = TEvent<R(A...)>;
};
template <class B, class R, class... A>
struct EventOfMember<R (B::*)(A...) const> {
  using Class = B;
  using Type = TEvent<R(A...)>;
};
}  // namespace detail

// An event: a method reference with the signature R(Args...). Calling an unassigned event does nothing and returns
// R's default value. The code of a method is the same thunk whoever binds or publishes it.
template <class R, class... Args>
class TEvent<R(Args...)> {
 public:
  using Thunk = R (*)(TObject* self, Args... args);

  TEvent() = default;
  // Binds the member function M to `object`.
  template <auto M>
  static TEvent Bind(typename detail::EventOfMember<decltype(M)>::Class* object) {
    TEvent e;
    e.method_ = TMethod{CodeOf<M>(), object};
    return e;
  }
  template <auto M>
  static MethodCode CodeOf() {
    static_assert(std::is_same_v<typename detail::EventOfMember<decltype(M)>::Type, TEvent>,
                  "the method's signature differs from the event's");
    return reinterpret_cast<MethodCode>(static_cast<Thunk>(&ThunkOf<M>));
  }

  const TMethod& Method() const { return method_; }
  void SetMethod(const TMethod& m) { method_ = m; }
  bool Assigned() const { return method_.Assigned(); }
  explicit operator bool() const { return Assigned(); }
  R operator()(Args... args) const {
    if (!method_.code) return R();
    return reinterpret_cast<Thunk>(method_.code)(method_.data, args...);
  }
  friend bool operator==(const TEvent&, const TEvent&) = default;

 private:
  template <auto M>
  static R ThunkOf(TObject* self, Args... args) {
    using C = typename detail::EventOfMember<decltype(M)>::Class;
    return (static_cast<C*>(self)->*M)(args...);
  }
  TMethod method_;
};

using TNotifyEvent = TEvent<void(TObject* sender)>;

class VariantValue;

// Type information of the built-in value types.
const TypeInfo* OrbTypeInfoOf(int8_t*);
const TypeInfo* OrbTypeInfoOf(uint8_t*);
const TypeInfo* OrbTypeInfoOf(int16_t*);
const TypeInfo* OrbTypeInfoOf(uint16_t*);
const TypeInfo* OrbTypeInfoOf(int32_t*);
const TypeInfo* OrbTypeInfoOf(uint32_t*);
const TypeInfo* OrbTypeInfoOf(int64_t*);
const TypeInfo* OrbTypeInfoOf(bool*);
const TypeInfo* OrbTypeInfoOf(char*);
const TypeInfo* OrbTypeInfoOf(char16_t*);
const TypeInfo* OrbTypeInfoOf(float*);
const TypeInfo* OrbTypeInfoOf(double*);
const TypeInfo* OrbTypeInfoOf(rtl::Float80*);
const TypeInfo* OrbTypeInfoOf(Currency*);
const TypeInfo* OrbTypeInfoOf(TDateTime*);
const TypeInfo* OrbTypeInfoOf(rtl::ShortString*);
const TypeInfo* OrbTypeInfoOf(rtl::AnsiString*);
const TypeInfo* OrbTypeInfoOf(std::u16string*);
const TypeInfo* OrbTypeInfoOf(VariantValue*);

namespace detail {

template <class T>
struct ClassTypeInfo {
  static constexpr TypeInfo kInfo = [] {
    TypeInfo t = MakeType(TypeKind::Class, {});
    t.classType = []() -> const TClass* { return T::StaticClass(); };
    return t;
  }();
};

template <class Sig>
struct EventTypeInfo {
  static constexpr TypeInfo kInfo = MakeType(TypeKind::Method, "TMethod");
};

constexpr size_t CountNames(std::string_view list) {
  size_t n = 1;
  for (char c : list) n += c == ',';
  return n;
}

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Splits "a, b, c" (the stringised enumerator list) into its names.
template <size_t N>
constexpr std::array<std::string_view, N> SplitNames(std::string_view list) {
  std::array<std::string_view, N> names{};
  size_t start = 0;
  for (size_t i = 0; i < N; ++i) {
    size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    size_t b = start, e = end;
    while (b < e && IsBlank(list[b])) ++b;
    while (e > b && IsBlank(list[e - 1])) --e;
    names[i] = list.substr(b, e - b);
    start = end + 1;
  }
  return names;
}

template <class E>
constexpr OrdKind OrdKindOfEnum() {
  return sizeof(E) == 1 ? OrdKind::UByte : sizeof(E) == 2 ? OrdKind::UWord : OrdKind::ULong;
}

}  // namespace detail

template <class V>
const TypeInfo* TypeInfoOf();

namespace detail {
template <class V>
struct IsEvent : std::false_type {};
template <class Sig>
struct IsEvent<TEvent<Sig>> : std::true_type {};
template <class V>
struct IsSet : std::false_type {};
template <class E>
struct IsSet<SetOf<E>> : std::true_type {
  using Element = E;
};
template <class V>
struct IsShortStringOf : std::false_type {};
template <uint8_t N>
struct IsShortStringOf<rtl::ShortStringOf<N>> : std::true_type {
  static constexpr uint8_t kCapacity = N;
};
template <uint8_t N>
struct ShortStringOfInfo {
  static constexpr TypeInfo kInfo = [] {
    TypeInfo t = MakeType(TypeKind::ShortString, "ShortString");
    t.maxLength = N;
    return t;
  }();
};
template <class E>
const TypeInfo* SetTypeInfo() {
  static const TypeInfo kInfo = [] {
    TypeInfo t = MakeOrdinalType(TypeKind::Set, "Set", OrdKind::ULong, 0, 0xFFFFFFFF);
    t.elementType = TypeInfoOf<E>();
    return t;
  }();
  return &kInfo;
}
}  // namespace detail

template <class V>
const TypeInfo* TypeInfoOf() {
  if constexpr (std::is_pointer_v<V>) {
    static_assert(std::is_base_of_v<TObject, std::remove_pointer_t<V>>, "object properties hold classes of the layer");
    return &detail::ClassTypeInfo<std::remove_pointer_t<V>>::kInfo;
  } else if constexpr (detail::IsEvent<V>::value) {
    return &detail::EventTypeInfo<V>::kInfo;
  } else if constexpr (detail::IsSet<V>::value) {
    return detail::SetTypeInfo<typename detail::IsSet<V>::Element>();
  } else if constexpr (detail::IsShortStringOf<V>::value) {
    return &detail::ShortStringOfInfo<detail::IsShortStringOf<V>::kCapacity>::kInfo;
  } else {
    return OrbTypeInfoOf(static_cast<V*>(nullptr));
  }
}

}  // namespace classes

// Declares an enumeration with consecutive values from 0 and 8-bit storage, and its type information:
//   ORB_ENUM(THallItemTextAlign, htaCenter, htaLeft, htaRight)
#define ORB_ENUM(Name, ...)            \
  enum Name : uint8_t { __VA_ARGS__ }; \
  ORB_ENUM_INFO(Name, __VA_ARGS__)

// Type information of an existing enumeration whose values run from 0 in the order of the names given.
#define ORB_ENUM_INFO(Name, ...)                                                                               \
  [[maybe_unused]] inline const ::classes::TypeInfo* OrbTypeInfoOf(Name*) {                                    \
    static constexpr std::string_view kList = #__VA_ARGS__;                                                    \
    static constexpr auto kNames = ::classes::detail::SplitNames<::classes::detail::CountNames(kList)>(kList); \
    static constexpr ::classes::TypeInfo kInfo =                                                               \
        ::classes::MakeEnumType(#Name, ::classes::detail::OrdKindOfEnum<Name>(), kNames);                      \
    return &kInfo;                                                                                             \
  }
