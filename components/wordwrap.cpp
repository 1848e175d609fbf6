#include "components/wordwrap.h"

namespace components {

bool IsWrapBreakChar(char c) {
  return c == ' ' || c == '(' || c == ')' || c == ',' || c == '.' || c == ':' || c == ';';
}

namespace {

// The longest prefix of `s` that fits, at least one character.
size_t LongestFittingPrefix(std::string_view s, int32_t limit, const TTextWidth& width) {
  size_t n = 1;
  while (n < s.size() && width(s.substr(0, n + 1)) <= limit) ++n;
  return n;
}

}  // namespace

std::vector<rtl::AnsiString> WrapLines(const std::vector<rtl::AnsiString>& lines, int32_t limit,
                                       const TTextWidth& width) {
  std::vector<rtl::AnsiString> out;
  for (const rtl::AnsiString& line : lines) {
    std::string_view s = line.View();
    // Positions count from 1 as the cut rule states them: `p` is where the search for the next break starts, `f`
    // the position after the last break whose part fits (0: none yet).
    size_t p = 1, f = 0;
    while (s.size() > p) {
      size_t b = s.size() + 1;
      for (size_t i = p; i < s.size(); ++i) {  // 1-based i runs from p to the length less one
        if (IsWrapBreakChar(s[i - 1])) {
          b = i + 1;
          break;
        }
      }
      if (width(s.substr(0, b - 1)) <= limit) {
        f = p = b;
        continue;
      }
      size_t cut = f > 0 ? f - 1 : LongestFittingPrefix(s, limit, width);
      out.emplace_back(s.substr(0, cut));
      s.remove_prefix(cut);
      f = 0;
      p = 1;
    }
    out.emplace_back(s);
  }
  return out;
}

}  // namespace components
