// Colours as the components draw them. A colour is a 32-bit platform value with red in the low byte; clNone
// (0x1FFFFFFF) is no colour, and a negative value names a system colour by its low byte. The library's own
// fallbacks are system-colour values of indexes the platform does not know; they resolve here to the colours a
// user expects of a border, a face, a button's text and a gradient.
#pragma once

#include <cstdint>

#include "platform/gfx/color.h"

namespace components {

using gfx::TColor;

inline constexpr TColor clFallbackBorder = static_cast<TColor>(0xFF000065);      // grey, 0x808080
inline constexpr TColor clFallbackFace = static_cast<TColor>(0xFF000066);        // silver, 0xC0C0C0
inline constexpr TColor clFallbackButtonText = static_cast<TColor>(0xFF000067);  // black
inline constexpr TColor clFallbackGradient = static_cast<TColor>(0xFF000069);    // white

// The RGB value of `fallback` when `color` is clNone and the fallback is not, otherwise the RGB value of `color`
// (system colours resolved, the library's fallbacks as above; the top byte of the answer is 0).
TColor ResolveColor(TColor color, TColor fallback = gfx::clNone);
// Each of red, green and blue: a - truncate((a - b) / length * position), the quotient taken exactly, kept within
// 0..255. Position 0 gives a, position = length gives b. A length of 0 gives a.
TColor GradientColor(TColor a, TColor b, int32_t length, int32_t position);
// `color` with `amount` added to each of red, green and blue, each capped at 255.
TColor Lighten(TColor color, int amount);

// hi when v > hi, else lo when v < lo, else v.
constexpr int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v > hi ? hi : v < lo ? lo : v; }
constexpr int32_t MaxOf(int32_t a, int32_t b) { return a > b ? a : b; }
constexpr int32_t MinOf(int32_t a, int32_t b) { return a < b ? a : b; }

}  // namespace components
