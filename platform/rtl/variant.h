// The platform's variant: a tagged value in the OLE Automation layout (a 16-bit type code, three reserved words,
// then an 8-byte payload), and its conversion to text. Type codes follow OLE (VT_*), plus the platform's 8-bit text
// code 0x100 whose payload is a Text (AnsiString raw variable).
#pragma once

#include <cstdint>

#include "platform/rtl/ansistring.h"

namespace rtl {

enum VarType : uint16_t {
  varEmpty = 0,
  varNull = 1,
  varSmallint = 2,
  varInteger = 3,
  varSingle = 4,
  varDouble = 5,
  varCurrency = 6,
  varDate = 7,
  varOleStr = 8,  // wide text: pointer to zero-ended UTF-16
  varBoolean = 11,
  varShortInt = 16,
  varByte = 17,
  varWord = 18,
  varLongWord = 19,
  varInt64 = 20,
  varUInt64 = 21,
  varString = 0x100,  // 8-bit text in the system code page
};

struct Variant {
  uint16_t vt = varEmpty;
  uint16_t reserved1 = 0, reserved2 = 0, reserved3 = 0;
  union {
    int64_t asInt64;
    uint64_t asUInt64;
    int32_t asInteger;
    int16_t asSmallint;
    int8_t asShortInt;
    uint8_t asByte;
    uint16_t asWord;
    uint32_t asLongWord;
    float asSingle;
    double asDouble;  // also the date: days since 30 December 1899, fraction = time of day
    int64_t asCurrency;  // units of 1/10000
    int16_t asBoolean;   // 0 false, any other value true (the platform writes -1)
    const char16_t* asOleStr;
    char* asString;  // raw Text variable
  };
  Variant() : asInt64(0) {}
};
static_assert(sizeof(Variant) == 16);

// The variant as text, by the platform's rules: empty and null give the empty text; integers in decimal; floats
// as FloatToStr; currency as CurrToStr; a date as its date and time; booleans "True" or "False"; wide text
// converted to the system code page. Other type codes raise EVariantError "Invalid variant type conversion".
AnsiString VariantToText(const Variant& value);

// Date-time (days since 30 December 1899) as the platform's short form: "dd.mm.yyyy" then, when the time is not
// midnight, a blank and "hh:mm:ss".
AnsiString DateTimeToStr(double dateTime);

}  // namespace rtl
