/*
 * Checks how the mark on a code decides both the raise flag and whether a log line is written. The
 * first test runs sequences of mark calls through processing and looks at the flag and the log's
 * last line. The second shows that a mark set on one thread holds on another and leaves the
 * neighbouring code alone. Marks are process-wide state, so the tests clear the codes they mark.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "netlibs/qualmex/qualmex_test_support.h"

namespace qualmex::testing {
namespace {

struct MarkCase {
  const char* name;
  std::vector<void (*)(int32_t)> marks;  // applied in order before processing
  uint8_t expectedFlag;
  bool expectLine;
};

TEST(CodeMarks, MarksDecideFlagAndLine) {
  const std::vector<MarkCase> cases = {
      {"unmarked", {}, 0, true},
      {"raise", {ExceptError}, 1, true},
      {"ignore", {IgnoreError}, 0, false},
      {"raise then ignore", {ExceptError, IgnoreError}, 0, false},
      {"ignore then raise", {IgnoreError, ExceptError}, 1, true},
      {"raise cleared", {ExceptError, ClearErrorSpecials}, 0, true},
      {"ignore cleared", {IgnoreError, ClearErrorSpecials}, 0, true},
      {"clear unmarked", {ClearErrorSpecials}, 0, true},
  };
  TempFolder folder;
  const std::string log = folder.File("marks.log");
  ASSERT_EQ(PointLog(log), QUALMEX_OK);

  int32_t code = 6100;
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh code per case (6101, 6102, ...) keeps an earlier case's mark or log line from being
    // taken for this one's.
    ++code;
    for (auto mark : c.marks) mark(code);
    const std::string message = std::string("case ") + c.name;
    EXPECT_EQ(Process(code, message), c.expectedFlag);
    const std::vector<std::string> lines = ReadLines(log);
    const bool written = !lines.empty() && lines.back().find(std::to_string(code) + ": " + message + " | os ") != std::string::npos;
    EXPECT_EQ(written, c.expectLine);
    ClearErrorSpecials(code);
  }
}

TEST(CodeMarks, MarksAreSharedByAllThreadsAndOnlyTouchTheirCode) {
  ExceptError(6201);
  uint8_t otherThreadFlag = 0;
  // 0xEE is no valid flag, so the check for 0 fails unless the thread really assigned it.
  uint8_t neighbourFlag = 0xEE;
  std::thread([&] {
    otherThreadFlag = Process(6201, "from another thread");
    neighbourFlag = Process(6202, "neighbour");
  }).join();
  EXPECT_EQ(otherThreadFlag, 1);
  EXPECT_EQ(neighbourFlag, 0);
  ClearErrorSpecials(6201);
  EXPECT_EQ(Process(6201, "cleared"), 0);
}

}  // namespace
}  // namespace qualmex::testing
