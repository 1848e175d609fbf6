/*
 * Checks the colour helpers against exact values: the choice of fallback and the resolving of
 * system colours, then gradient steps inside and outside their length, then brightening and the
 * integer helpers. The face colour is compared with what the platform answers, so that row follows
 * the system's palette.
 */
#include "components/colors.h"

#include <gtest/gtest.h>

#include "platform/ui/control.h"

namespace components {
namespace {

TEST(ResolveColor, TheFallbackStandsInOnlyForNoColour) {
  struct Case {
    TColor color, fallback, expected;
  } cases[] = {
      {gfx::clRed, clFallbackBorder, gfx::clRed},
      {gfx::clNone, clFallbackBorder, gfx::clGray},
      {gfx::clNone, clFallbackFace, gfx::clSilver},
      {gfx::clNone, clFallbackButtonText, gfx::clBlack},
      {gfx::clNone, clFallbackGradient, gfx::clWhite},
      {clFallbackFace, gfx::clNone, gfx::clSilver},
      {gfx::clNone, gfx::clNone, 0xFFFFFF},              // no colour anywhere: its RGB part
      {ui::clBtnFace, gfx::clRed, ui::GetSysColor(15)},  // a system colour of the platform
      {gfx::clNone, ui::clWindowText, gfx::clBlack},
      {static_cast<TColor>(0x02123456), gfx::clNone, 0x123456},  // the top byte goes
  };
  // A failing row prints its colour and fallback in hex, the way the constants are written.
  for (const Case& c : cases)
    EXPECT_EQ(ResolveColor(c.color, c.fallback), c.expected) << std::hex << c.color << " " << c.fallback;
}

TEST(GradientColor, RunsFromTheFirstColourToTheSecondTruncatingEachStep) {
  EXPECT_EQ(GradientColor(gfx::clBlack, gfx::clWhite, 100, 0), gfx::clBlack);
  EXPECT_EQ(GradientColor(gfx::clBlack, gfx::clWhite, 100, 100), gfx::clWhite);
  EXPECT_EQ(GradientColor(gfx::clBlack, gfx::clWhite, 100, 50), gfx::RGB(127, 127, 127));  // 0 - trunc(-127.5)
  EXPECT_EQ(GradientColor(gfx::clWhite, gfx::clBlack, 100, 50), gfx::RGB(128, 128, 128));  // 255 - trunc(127.5)
  // One step of four: red 10 + 40/4 = 20, green 200 - 100/4 = 175, blue has no difference to
  // cover.
  EXPECT_EQ(GradientColor(gfx::RGB(10, 200, 30), gfx::RGB(50, 100, 30), 4, 1), gfx::RGB(20, 175, 30));
  EXPECT_EQ(GradientColor(gfx::clBlack, gfx::clWhite, 10, 30), gfx::clWhite);  // beyond the end: kept in range
  // Before the start the step turns round: 255 + 127 = 382, cut to 255.
  EXPECT_EQ(GradientColor(gfx::clWhite, gfx::clBlack, 10, -5), gfx::clWhite);
  // Length 0 returns the first colour before anything is divided by it.
  EXPECT_EQ(GradientColor(gfx::clRed, gfx::clBlue, 0, 5), gfx::clRed);
}

TEST(Colors, LightenAndTheIntegerHelpers) {
  // Each channel is capped by itself: 260 and 470 become 255 while red stays at 230.
  EXPECT_EQ(Lighten(gfx::RGB(10, 40, 250), 220), gfx::RGB(230, 255, 255));
  EXPECT_EQ(Clamp(5, 0, 3), 3);
  EXPECT_EQ(Clamp(-1, 0, 3), 0);
  EXPECT_EQ(Clamp(2, 0, 3), 2);
  EXPECT_EQ(Clamp(5, 7, 3), 3);  // hi first
  EXPECT_EQ(MaxOf(-2, 4), 4);
  EXPECT_EQ(MinOf(-2, 4), -2);
}

}  // namespace
}  // namespace components
