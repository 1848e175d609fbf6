/*
 * Converts a tagged value to text by switching on its type code and reading the matching union
 * member. Most numbers go through the routines of strutils.h. Dates go through DateTimeToStr,
 * which splits off the time of day and leaves the calendar arithmetic to CivilFromDays.
 */
#include "platform/rtl/variant.h"

#include <cmath>
#include <cstdio>

#include "platform/rtl/exception.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strutils.h"

namespace rtl {
namespace {

// Civil date from a day number relative to 1 January 1970 (Howard Hinnant's algorithm).
void CivilFromDays(int64_t z, int& y, unsigned& m, unsigned& d) {
  // Counting from 1 March of year 0 puts the leap day at the end of the year. Day 10957 becomes
  // 730425: era 4, year of era 399, day of year 306, month index 10, which is 1 January 2000.
  z += 719468;
  // Division truncates toward zero, so negative days are moved down first to get the floor.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February end the March-based year, so they belong to the next calendar year.
  y = static_cast<int>(yy + (m <= 2));
}

}  // namespace

AnsiString DateTimeToStr(double dateTime) {
  if (!std::isfinite(dateTime) || std::fabs(dateTime) > 3.0e6) throw EConvertError(consts::kInvalidVarCast);
  double day = std::floor(dateTime);
  // The platform's negative dates count the fraction away from the day: -1.25 is 29 December 1899, 06:00.
  double frac = dateTime >= 0 ? dateTime - day : std::fabs(dateTime - std::ceil(dateTime));
  if (dateTime < 0) day = std::ceil(dateTime);
  int y;
  unsigned m, d;
  // 25569 is 1 January 1970 counted in days from 30 December 1899.
  CivilFromDays(static_cast<int64_t>(day) - 25569, y, m, d);
  long ms = std::lround(frac * 86400000.0);
  // Rounding can reach a full day; holding it at the last millisecond keeps the date.
  if (ms >= 86400000) ms = 86399999;
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%02u.%02u.%04d", d, m, y);
  if (ms) {
    long s = ms / 1000;
    std::snprintf(buf + n, sizeof buf - n, " %02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  }
  return AnsiString(buf);
}

AnsiString VariantToText(const Variant& v) {
  switch (v.vt) {
    case varEmpty:
    case varNull: return AnsiString();
    case varSmallint: return IntToStr(v.asSmallint);
    case varInteger: return IntToStr(v.asInteger);
    case varShortInt: return IntToStr(v.asShortInt);
    case varByte: return IntToStr(v.asByte);
    case varWord: return IntToStr(v.asWord);
    case varLongWord: return IntToStr(v.asLongWord);
    case varInt64: return IntToStr(v.asInt64);
    case varUInt64: {
      // IntToStr takes a signed value and would show numbers above INT64_MAX as negative.
      char buf[32];
      std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(v.asUInt64));
      return AnsiString(buf);
    }
    case varSingle: return FloatToStr(v.asSingle);
    case varDouble: return FloatToStr(v.asDouble);
    case varCurrency: return CurrToStr(v.asCurrency);
    case varDate: return DateTimeToStr(v.asDouble);
    case varBoolean: return AnsiString(v.asBoolean ? "True" : "False");
    case varOleStr: {
      if (!v.asOleStr) return AnsiString();
      std::u16string_view wide(v.asOleStr);
      return AnsiString(EncodeFromUtf16(wide));
    }
    case varString: return AnsiString::Share(v.asString);
    default: throw EVariantError(consts::kInvalidVarCast);
  }
}

}  // namespace rtl
