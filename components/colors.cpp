#include "components/colors.h"

#include "platform/ui/control.h"

namespace components {

namespace {
TColor RGBOf(TColor color) {
  switch (color) {
    case clFallbackBorder: return gfx::clGray;
    case clFallbackFace: return gfx::clSilver;
    case clFallbackButtonText: return gfx::clBlack;
    case clFallbackGradient: return gfx::clWhite;
    default: return ui::ColorToRGB(color);
  }
}

// The step is truncated toward zero as the exact quotient (a - b) * position / length: the same as dividing first
// in floating point, without the rounding that would make position = length miss b by one.
uint8_t Channel(int a, int b, int32_t length, int32_t position) {
  int64_t v = a - int64_t{a - b} * position / length;
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

uint8_t Add(uint8_t c, int amount) { return static_cast<uint8_t>(Clamp(c + amount, 0, 255)); }
}  // namespace

TColor ResolveColor(TColor color, TColor fallback) {
  return RGBOf(color == gfx::clNone && fallback != gfx::clNone ? fallback : color);
}

TColor GradientColor(TColor a, TColor b, int32_t length, int32_t position) {
  if (length == 0) return gfx::RGBPart(a);
  using gfx::GetBValue, gfx::GetGValue, gfx::GetRValue;
  return gfx::RGB(Channel(GetRValue(a), GetRValue(b), length, position),
                  Channel(GetGValue(a), GetGValue(b), length, position),
                  Channel(GetBValue(a), GetBValue(b), length, position));
}

TColor Lighten(TColor color, int amount) {
  return gfx::RGB(Add(gfx::GetRValue(color), amount), Add(gfx::GetGValue(color), amount),
                  Add(gfx::GetBValue(color), amount));
}

}  // namespace components
