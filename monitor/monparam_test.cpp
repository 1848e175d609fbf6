/*
 * Checks how a log file name is derived from a configuration path, and that report kinds and their
 * names map onto each other.
 */
#include "monitor/monparam.h"

#include <gtest/gtest.h>

#include "monitor/reportkind.h"

namespace monitor {
namespace {

TEST(LogFileName, ReplacesTheLastComponentsExtension) {
  const struct {
    const char* config;
    const char* log;
  } cases[] = {
      {"hall.ini", "hall.log"},
      {"/srv/mon/hall.ini", "/srv/mon/hall.log"},
      {"C:\\mon\\hall.ini", "C:\\mon\\hall.log"},
      {"C:\\mon.d\\hall", "C:\\mon.d\\hall.log"},
      {"/srv/mon.d/hall", "/srv/mon.d/hall.log"},
      {"C:hall", "C:hall.log"},
      {"a.b.c", "a.b.log"},
      {"dir.x/", "dir.x/.log"},
      {"hall.", "hall.log"},
      {"", ".log"},
  };
  // In "C:\mon.d\hall" and "dir.x/" the dot belongs to an earlier component and has to survive, so
  // ".log" is appended.
  for (const auto& c : cases) EXPECT_EQ(LogFileName(c.config), c.log) << c.config;
}

TEST(ReportKinds, NamesRoundTripAndUnnamedKindsShowTheirNumber) {
  for (int k = 0; k < kReportKindCount; ++k) {
    auto name = ReportKindName(static_cast<uint8_t>(k));
    EXPECT_EQ(ReportKindByName(name.View()), k);
  }
  EXPECT_EQ(ReportKindName(rkHallPlan), "rkHallPlan");
  EXPECT_EQ(ReportKindName(rkHallTblPosBinArray), "rkHallTblPosBinArray");
  // The table ends at 23, so 24 is the first kind shown as a number and 255 the last that fits
  // eight bits.
  EXPECT_EQ(ReportKindName(24), "24");
  EXPECT_EQ(ReportKindName(255), "255");
  EXPECT_FALSE(ReportKindByName("rkhallplan").has_value());
}

}  // namespace
}  // namespace monitor
