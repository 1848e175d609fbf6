/*
 * Checks the formatter against a table of formats, times and expected texts, and the clock reading
 * only for its ranges, since its value differs from run to run.
 */
#include "platform/rtl/timeformat.h"

#include <gtest/gtest.h>

namespace rtl {
namespace {

TEST(TimeFormat, Specifiers) {
  // Midnight, noon and an unclosed quote are among the edge cases.
  const struct {
    const char* format;
    TTimeOfDay time;
    const char* text;
  } cases[] = {
      {"hh:mm", {9, 5, 7}, "09:05"},         {"h:nn", {9, 5, 7}, "9:05"},
      {"hh:nn:ss", {23, 59, 1}, "23:59:01"}, {"h:mm AM/PM", {0, 30, 0}, "12:30 AM"},
      {"h:mm am/pm", {13, 0, 0}, "1:00 pm"}, {"hh:mm a/p", {12, 15, 0}, "12:15 p"},
      {"H.MM", {7, 45, 0}, "7.45"},          {"hh' h 'mm", {8, 3, 0}, "08 h 03"},
      {"\"at\" h", {6, 0, 0}, "at 6"},       {"hh mm", {10, 20, 0}, "10 20"},
      {"", {1, 2, 3}, ""},                   {"'open", {1, 2, 3}, "open"},
  };
  // The format is printed on failure because the cases share one line.
  for (const auto& c : cases) EXPECT_EQ(FormatTime(c.format, c.time), c.text) << c.format;
}

TEST(TimeFormat, LocalTimeIsATimeOfDay) {
  TTimeOfDay t = LocalTimeOfDay();
  EXPECT_GE(t.hour, 0);
  EXPECT_LE(t.hour, 23);
  EXPECT_GE(t.minute, 0);
  EXPECT_LE(t.minute, 59);
  EXPECT_GE(t.second, 0);
  EXPECT_LE(t.second, 60);  // a leap second
}

}  // namespace
}  // namespace rtl
