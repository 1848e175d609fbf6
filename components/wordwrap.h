// The word wrap of the static text: lines longer than a width limit are cut after a break character, or, when no
// break fits, after the longest part that fits.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/rtl/ansistring.h"

namespace components {

// The width of a text in pixels, in the font the text is drawn with.
using TTextWidth = std::function<int32_t(std::string_view text)>;

// A break point follows a space, "(", ")", ",", ".", ":" or ";"; the last character of a text is never one.
bool IsWrapBreakChar(char c);

// Wraps each line to `limit` pixels: a line is cut after its last break point whose part still fits (is at most
// `limit` wide), the part going out as a line of its own (the break character stays at its end); when no break
// point fits, the longest part that fits goes out, always at least one character. Whatever is left of a line after
// the cuts goes out as its last line; an empty line stays an empty line.
std::vector<rtl::AnsiString> WrapLines(const std::vector<rtl::AnsiString>& lines, int32_t limit,
                                       const TTextWidth& width);

}  // namespace components
