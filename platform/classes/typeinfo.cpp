/*
 * Answers questions about type descriptions, turning enum ordinals and named integer constants
 * into texts and back, and supplies the descriptions of the built-in types. The descriptions are
 * compile-time constants private to this code, handed out by address through ColorTypeInfo and the
 * OrbTypeInfoOf overloads. Callers thus share one object per type, which they must not free.
 * Lookups scan the tables from the start, ignoring letter case in names, so the first match wins.
 */
#include "platform/classes/typeinfo.h"

#include <limits>

#include "platform/rtl/locale.h"

namespace classes {

std::string_view TypeInfo::Name() const {
  // A class type is asked for its name through classType; the stored name serves other kinds, and
  // a class entry that has no classType.
  if (kind == TypeKind::Class && classType) return classType()->ClassName();
  return name;
}

std::string_view TypeInfo::EnumName(int64_t value) const {
  // A name's position is its ordinal, counted from 0. For Boolean, 1 gives "True", while -1 and 2
  // give an empty view.
  if (value < 0 || static_cast<uint64_t>(value) >= names.size()) return {};
  return names[static_cast<size_t>(value)];
}

int64_t TypeInfo::EnumValue(std::string_view ident) const {
  for (size_t i = 0; i < names.size(); ++i) {
    // The position found is the ordinal, so "TRUE" gives 1 for Boolean. The -1 for an unknown name
    // can't be mistaken for a position.
    if (rtl::SameText(names[i], ident)) return static_cast<int64_t>(i);
  }
  return -1;
}

bool TypeInfo::IdentToInt(std::string_view ident, int64_t& value) const {
  for (const IntegerIdent& i : idents) {
    if (rtl::SameText(i.name, ident)) {
      // value is written only on a match; after a false answer it still holds what the caller put
      // there.
      value = i.value;
      return true;
    }
  }
  return false;
}

bool TypeInfo::IntToIdent(int64_t value, std::string_view& ident) const {
  for (const IntegerIdent& i : idents) {
    // The match is on the full 64-bit value, so a system colour must arrive sign-extended:
    // clBtnFace is found as -2147483633, not as 2147483663.
    if (i.value == value) {
      ident = i.name;
      return true;
    }
  }
  return false;
}

namespace {

// Order matters: the position in this table is the ordinal, so "False" must stay at 0.
constexpr std::string_view kBooleanNames[] = {"False", "True"};

// System colours are 0x80000000 plus the index of the system's colour slot.
constexpr int64_t SystemColor(int index) { return static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(index)); }

// Plain colours carry red in the lowest byte and blue in the third: 0x0000FF is clRed, 0xFF0000
// clBlue. SystemColor goes through int32_t, so its values are negative and can't collide with
// them: slot 5 gives -2147483643. clNone and clDefault are positive but lie above 0xFFFFFF, clear
// of both groups.
constexpr IntegerIdent kColorIdents[] = {
    {0x000000, "clBlack"},
    {0x000080, "clMaroon"},
    {0x008000, "clGreen"},
    {0x008080, "clOlive"},
    {0x800000, "clNavy"},
    {0x800080, "clPurple"},
    {0x808000, "clTeal"},
    {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},
    {0x00FF00, "clLime"},
    {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},
    {0xFF00FF, "clFuchsia"},
    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},
    {SystemColor(0), "clScrollBar"},
    {SystemColor(1), "clBackground"},
    {SystemColor(2), "clActiveCaption"},
    {SystemColor(3), "clInactiveCaption"},
    {SystemColor(4), "clMenu"},
    {SystemColor(5), "clWindow"},
    {SystemColor(6), "clWindowFrame"},
    {SystemColor(7), "clMenuText"},
    {SystemColor(8), "clWindowText"},
    {SystemColor(9), "clCaptionText"},
    {SystemColor(10), "clActiveBorder"},
    {SystemColor(11), "clInactiveBorder"},
    {SystemColor(12), "clAppWorkSpace"},
    {SystemColor(13), "clHighlight"},
    {SystemColor(14), "clHighlightText"},
    {SystemColor(15), "clBtnFace"},
    {SystemColor(16), "clBtnShadow"},
    {SystemColor(17), "clGrayText"},
    {SystemColor(18), "clBtnText"},
    {SystemColor(19), "clInactiveCaptionText"},
    {SystemColor(20), "clBtnHighlight"},
    {SystemColor(21), "cl3DDkShadow"},
    {SystemColor(22), "cl3DLight"},
    {SystemColor(23), "clInfoText"},
    {SystemColor(24), "clInfoBk"},
    {0x1FFFFFFF, "clNone"},
    {0x20000000, "clDefault"},
};
// The signed range is needed to take in the negative system colours beside the positive ones.
constexpr TypeInfo kColor =
    MakeOrdinalType(TypeKind::Integer, "TColor", OrdKind::SLong, -2147483648LL, 2147483647, kColorIdents);

// For the integer types up to 32 bits, the limits given are the full range of the stated storage
// kind, so the two must be changed together.
constexpr TypeInfo kShortInt = MakeOrdinalType(TypeKind::Integer, "ShortInt", OrdKind::SByte, -128, 127);
constexpr TypeInfo kByte = MakeOrdinalType(TypeKind::Integer, "Byte", OrdKind::UByte, 0, 255);
constexpr TypeInfo kSmallInt = MakeOrdinalType(TypeKind::Integer, "SmallInt", OrdKind::SWord, -32768, 32767);
constexpr TypeInfo kWord = MakeOrdinalType(TypeKind::Integer, "Word", OrdKind::UWord, 0, 65535);
constexpr TypeInfo kInteger = MakeOrdinalType(TypeKind::Integer, "Integer", OrdKind::SLong, -2147483648LL, 2147483647);
constexpr TypeInfo kCardinal = MakeOrdinalType(TypeKind::Integer, "Cardinal", OrdKind::ULong, 0, 4294967295LL);
// Has the same OrdKind as Integer; the Int64 kind and the 64-bit limits tell them apart.
constexpr TypeInfo kInt64 = MakeOrdinalType(TypeKind::Int64, "Int64", OrdKind::SLong,
                                            std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
// Described as an enum over kBooleanNames, so EnumName and EnumValue work on it as on other enums.
constexpr TypeInfo kBoolean = MakeEnumType("Boolean", OrdKind::UByte, kBooleanNames);
constexpr TypeInfo kChar = MakeOrdinalType(TypeKind::Char, "Char", OrdKind::UByte, 0, 255);
constexpr TypeInfo kWideChar = MakeOrdinalType(TypeKind::WChar, "WideChar", OrdKind::UWord, 0, 65535);
constexpr TypeInfo kSingle = MakeFloatType("Single", FloatKind::Single);
constexpr TypeInfo kDouble = MakeFloatType("Double", FloatKind::Double);
constexpr TypeInfo kExtended = MakeFloatType("Extended", FloatKind::Extended);
constexpr TypeInfo kCurrency = MakeFloatType("Currency", FloatKind::Currency);
// Has a FloatKind of its own, which keeps a date distinguishable from a plain Double.
constexpr TypeInfo kDateTime = MakeFloatType("TDateTime", FloatKind::DateTime);
constexpr TypeInfo kShortString = MakeType(TypeKind::ShortString, "ShortString");
constexpr TypeInfo kAnsiString = MakeType(TypeKind::LString, "AnsiString");
constexpr TypeInfo kWideString = MakeType(TypeKind::WString, "WideString");
constexpr TypeInfo kVariant = MakeType(TypeKind::Variant, "Variant");

}  // namespace

// The int32_t overload answers plain Integer, so the description with the colour names has to be
// asked for by this function.
const TypeInfo* ColorTypeInfo() { return &kColor; }

// In these overloads the pointer's type alone picks the description at compile time. The argument
// is unnamed and never read, so a null pointer of the right type will do.
const TypeInfo* OrbTypeInfoOf(int8_t*) { return &kShortInt; }
const TypeInfo* OrbTypeInfoOf(uint8_t*) { return &kByte; }
const TypeInfo* OrbTypeInfoOf(int16_t*) { return &kSmallInt; }
const TypeInfo* OrbTypeInfoOf(uint16_t*) { return &kWord; }
const TypeInfo* OrbTypeInfoOf(int32_t*) { return &kInteger; }
const TypeInfo* OrbTypeInfoOf(uint32_t*) { return &kCardinal; }
const TypeInfo* OrbTypeInfoOf(int64_t*) { return &kInt64; }
// bool, char and uint8_t are distinct C++ types, so each finds its own description although all
// three are stored as UByte.
const TypeInfo* OrbTypeInfoOf(bool*) { return &kBoolean; }
const TypeInfo* OrbTypeInfoOf(char*) { return &kChar; }
const TypeInfo* OrbTypeInfoOf(char16_t*) { return &kWideChar; }
const TypeInfo* OrbTypeInfoOf(float*) { return &kSingle; }
const TypeInfo* OrbTypeInfoOf(double*) { return &kDouble; }
const TypeInfo* OrbTypeInfoOf(rtl::Float80*) { return &kExtended; }
const TypeInfo* OrbTypeInfoOf(Currency*) { return &kCurrency; }
const TypeInfo* OrbTypeInfoOf(TDateTime*) { return &kDateTime; }
const TypeInfo* OrbTypeInfoOf(rtl::ShortString*) { return &kShortString; }
const TypeInfo* OrbTypeInfoOf(rtl::AnsiString*) { return &kAnsiString; }
const TypeInfo* OrbTypeInfoOf(std::u16string*) { return &kWideString; }
const TypeInfo* OrbTypeInfoOf(VariantValue*) { return &kVariant; }

}  // namespace classes
