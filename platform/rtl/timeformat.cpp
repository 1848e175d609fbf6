/*
 * Turns a time of day into text in two passes over the format. The first only looks for a 12-hour
 * marker, because the marker may stand after the hour it changes. The second walks the format, and
 * each branch appends its text and moves the index past what it consumed. A marker is consumed
 * whole, so the letter m inside it is not taken for minutes.
 */
#include "platform/rtl/timeformat.h"

#include <cctype>
#include <string>

namespace rtl {

namespace {

// `word` must be in lower case, since only the text is folded, and `at` must not exceed the text's
// size, or the unsigned subtraction wraps.
bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  return true;
}

void AppendNumber(std::string& out, int value, bool twoDigits) {
  if (twoDigits && value < 10) out += '0';
  out += std::to_string(value);
}

}  // namespace

AnsiString FormatTime(std::string_view format, const TTimeOfDay& time) {
  // A 12-hour marker anywhere in the format changes how every hour is written.
  bool twelveHour = false;
  for (size_t i = 0; i < format.size(); ++i)
    if (StartsWithNoCase(format, i, "am/pm") || StartsWithNoCase(format, i, "a/p")) twelveHour = true;
  // Hours 0 and 12 both become 12, and 13 becomes 1.
  const int hour = twelveHour ? (time.hour % 12 == 0 ? 12 : time.hour % 12) : time.hour;
  const bool afternoon = time.hour >= 12;

  std::string out;
  size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '\'' || c == '"') {
      size_t close = format.find(c, i + 1);
      // An unclosed quote runs to the end of the format.
      if (close == std::string_view::npos) close = format.size();
      out.append(format.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (StartsWithNoCase(format, i, "am/pm")) {
      std::string_view marker = afternoon ? format.substr(i + 3, 2) : format.substr(i, 2);
      out.append(marker);
      i += 5;
    } else if (StartsWithNoCase(format, i, "a/p")) {
      out += afternoon ? format[i + 2] : format[i];
      i += 3;
    } else if (lower == 'h' || lower == 'n' || lower == 'm' || lower == 's') {
      bool two = i + 1 < format.size() && std::tolower(static_cast<unsigned char>(format[i + 1])) == lower;
      int value = lower == 'h' ? hour : lower == 's' ? time.second : time.minute;
      AppendNumber(out, value, two);
      i += two ? 2 : 1;
    } else {
      out += c;
      ++i;
    }
  }
  return AnsiString(out);
}

}  // namespace rtl
