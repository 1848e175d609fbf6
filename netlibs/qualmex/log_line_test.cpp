/*
 * Checks the text of a log line from end to end: a record goes in through ProcessErrorRec, and the
 * line is read back from the file it was written to. LineOf does that round trip in a fresh
 * folder, and the tests compare its result with the expected layout. They cover the time and
 * thread head, the parts added from code 100 up, and the escaping of control bytes.
 */
#include <gtest/gtest.h>


#include <cstring>
#include <cstdio>
#include <ctime>
#include <regex>
#include <string>

#include "netlibs/qualmex/qualmex_test_support.h"
#include "netlibs/qualmex/system.h"

namespace qualmex::testing {
namespace {

// Processes one record into a fresh log and returns its only line.
std::string LineOf(const RecordFields& fields) {
  TempFolder folder;
  const std::string log = folder.File("line.log");
  EXPECT_EQ(PointLog(log), QUALMEX_OK);
  const Record r = MakeRecord(fields);
  EXPECT_EQ(ProcessErrorRec(r.data(), nullptr, 0), QUALMEX_OK);
  const std::string all = ReadAll(log);
  // EXPECT is used throughout since the fatal ASSERT forms need a function returning void; the
  // empty case therefore has to be handled at the return.
  EXPECT_TRUE(all.ends_with('\n'));
  const std::vector<std::string> lines = ReadLines(log);
  EXPECT_EQ(lines.size(), 1u);
  return lines.empty() ? std::string() : lines[0];
}

TEST(LogLine, TraceLineHasTimeThreadCodeAndMessage) {
  const std::time_t before = std::time(nullptr);
  // The exception and OS error are set on purpose: code 43 is below 100, so the pattern, which
  // ends right after the message, must not find them.
  const std::string line = LineOf(RecordFields{}.Code(43).Message("Orbelin RPCInit before").Exception("E:x").OsError(5));
  const std::time_t after = std::time(nullptr);

  std::smatch m;
  const std::regex format(R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})\.\d{3} \[(\d+)\] 43: Orbelin RPCInit before$)");
  ASSERT_TRUE(std::regex_match(line, m, format)) << line;
  EXPECT_EQ(m[2].str(), std::to_string(qualmex::os::CurrentThreadId()));
  std::tm local{};
  ASSERT_EQ(std::sscanf(m[1].str().c_str(), "%d-%d-%d %d:%d:%d", &local.tm_year, &local.tm_mon, &local.tm_mday,
                        &local.tm_hour, &local.tm_min, &local.tm_sec),
            6);
  // The stamp has the full year and months from 1, while tm counts years from 1900 and months from
  // 0. With tm_isdst at -1, mktime works out itself whether summer time applies.
  local.tm_year -= 1900;
  local.tm_mon -= 1;
  local.tm_isdst = -1;
  const std::time_t stamped = std::mktime(&local);
  EXPECT_GE(stamped, before - 1);
  EXPECT_LE(stamped, after + 1);
}

// The system's own text for an error code, as the library asks for it.
std::string ErrorTextOf(uint32_t code) {
  // The text is copied into the returned string before the buffer goes away.
  char buffer[256];
  return qualmex::os::ErrorText(code, buffer, sizeof buffer);
}

TEST(LogLine, ErrorCodesAddOsErrorAndException) {
  struct Case {
    RecordFields fields;
    std::string tail;  // everything after the thread id
  };
  // 99 and 100 sit on either side of kFirstErrorCode, an empty exception adds no part, and -5
  // shows that the code is compared as a signed number. The OS texts are expected unescaped, which
  // holds as long as they contain no control bytes.
  const Case cases[] = {
      {RecordFields{}.Code(99).Message("below").Exception("E:x").OsError(2), "99: below"},
      {RecordFields{}.Code(100).Message("at").OsError(2), "100: at | os 2: " + ErrorTextOf(2)},
      {RecordFields{}.Code(331).Message("Can not read such VarRec type 99").Exception("EReadError:Stream read error").OsError(0),
       "331: Can not read such VarRec type 99 | os 0: " + ErrorTextOf(0) +
           " | exception EReadError:Stream read error"},
      {RecordFields{}.Code(3806).Message("Orbix:Main thread terminated").OsError(99999),
       "3806: Orbix:Main thread terminated | os 99999: " + ErrorTextOf(99999)},
      {RecordFields{}.Code(-5).Message(""), "-5: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    const std::string line = LineOf(c.fields);
    // The time stamp has no bracket, so the first "] " is the one closing the thread id.
    const size_t afterThread = line.find("] ");
    ASSERT_NE(afterThread, std::string::npos);
    EXPECT_EQ(line.substr(afterThread + 2), c.tail);
  }
}

TEST(LogLine, ControlBytesCannotBreakTheLine) {
  // The message is 8 bytes: a, 0x0A, b, 0x0D, 0x01, z, 0x7F, 0xE9. The four control bytes are
  // spelled out, while 0xE9 is above 0x7F and passes unchanged.
  const std::string line =
      LineOf(RecordFields{}.Code(200).Message(std::string("a\nb\r\x01z\x7F\xE9", 8)).Exception("E:x\ny").OsError(1));
  EXPECT_NE(line.find(R"(200: a\x0Ab\x0D\x01z\x7F)" "\xE9 | os 1"), std::string::npos) << line;
  EXPECT_TRUE(line.ends_with(R"( | exception E:x\x0Ay)")) << line;

  // The explicit length keeps the bytes after the embedded zero, where a plain literal would end.
  const std::string withZero = LineOf(RecordFields{}.Code(1).Message(std::string("\x01" "QVT\0end", 8)));
  EXPECT_TRUE(withZero.ends_with(R"(1: \x01QVT\x00end)")) << withZero;
}

}  // namespace
}  // namespace qualmex::testing
