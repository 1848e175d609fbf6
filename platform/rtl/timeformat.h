// The time of day and its text in a time format such as the short time format of the locale (locale.h).
#pragma once

#include <string_view>

#include "platform/rtl/ansistring.h"

namespace rtl {

struct TTimeOfDay {
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
  int second = 0;  // 0 to 59
  friend bool operator==(const TTimeOfDay&, const TTimeOfDay&) = default;
};

// The local time of day now.
TTimeOfDay LocalTimeOfDay();

// The time in a format of the platform's time specifiers: "h" and "hh" the hour (without and with a leading zero),
// "n", "nn", and "m", "mm" (which mean minutes in a time format) the minute, "s" and "ss" the second; "AM/PM",
// "am/pm", "A/P" and "a/p" make the hour a 12-hour one and write the marker in the letters' case; text in single or
// double quotes is copied without the quotes; every other character is copied. The specifiers' letters may be in
// either case.
AnsiString FormatTime(std::string_view format, const TTimeOfDay& time);

}  // namespace rtl
