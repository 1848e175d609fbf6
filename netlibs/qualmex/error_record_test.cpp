/*
 * Feeds malformed, minimal and full-length records to ProcessErrorRec and checks the result code,
 * the flag, the log and the information block. One record is placed directly before an
 * inaccessible page, so that an overrun faults instead of passing unnoticed. The last test watches
 * errno across both a successful and a failing call.
 */
#include <gtest/gtest.h>


#include <cerrno>
#include <vector>

#include "netlibs/qualmex/qualmex_test_support.h"

namespace qualmex::testing {
namespace {

TEST(ErrorRecord, MalformedRecordsAreRejectedWithoutEffect) {
  TempFolder folder;
  const std::string log = folder.File("bad.log");
  ASSERT_EQ(PointLog(log), QUALMEX_OK);
  // With this code marked to raise, a flag of 0 below shows that the record was rejected before
  // its mark counted.
  ExceptError(6401);
  Process(6402, "before");  // the info block the rejected records must leave alone

  uint8_t flag = 0xEE;
  EXPECT_EQ(ProcessErrorRec(nullptr, &flag, 0), QUALMEX_ERR_BAD_RECORD);
  EXPECT_EQ(flag, 0);
  // The sizes include both neighbours of 533 and 0x15020000, which is 533 (0x00000215) with its
  // bytes reversed.
  for (uint32_t size : {0u, 1u, 532u, 534u, 0x15020000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(size);
    Record r = MakeRecord(RecordFields{}.Code(6401).Message("bad size"));
    PutU32(r.data(), size);
    flag = 0xEE;
    EXPECT_EQ(ProcessErrorRec(r.data(), &flag, 0), QUALMEX_ERR_BAD_RECORD);
    EXPECT_EQ(flag, 0);
  }
  // The single line is the one from "before"; no rejected record added another.
  EXPECT_EQ(ReadLines(log).size(), 1u);
  EXPECT_EQ(GetShortText(static_cast<const unsigned char*>(GetErrorInfoPtr())), "before");
  ClearErrorSpecials(6401);
}

TEST(ErrorRecord, NullFlagIsAllowed) {
  TempFolder folder;
  ASSERT_EQ(PointLog(folder.File("noflag.log")), QUALMEX_OK);
  ExceptError(6403);
  const Record r = MakeRecord(RecordFields{}.Code(6403).Message("no flag"));
  EXPECT_EQ(ProcessErrorRec(r.data(), nullptr, 0), QUALMEX_OK);
  ClearErrorSpecials(6403);
}

// The record sits at the very end of readable memory: any read past its 533 bytes faults.
TEST(ErrorRecord, FullLengthTextsNeverReadPastTheRecord) {
  size_t page = 0;
  void* area = MapPageBeforeGuard(page);
  ASSERT_NE(area, nullptr);
  // Ends the record exactly where the readable page ends: with a 4096-byte page it starts at
  // offset 3563.
  auto* rec = static_cast<unsigned char*>(area) + page - QUALMEX_ERROR_REC_SIZE;

  Record r = MakeRecord(RecordFields{}.Code(6404).OsError(2));
  // Fills both text fields, bytes 8 to 519, including their length bytes, which are therefore set
  // afterwards.
  std::fill(r.begin() + QUALMEX_REC_MESSAGE, r.begin() + QUALMEX_REC_CALLER_CONTEXT, 'm');
  r[QUALMEX_REC_MESSAGE] = 255;
  r[QUALMEX_REC_EXCEPTION] = 255;
  r[QUALMEX_REC_FLAGS] = 0xFF;
  std::copy(r.begin(), r.end(), rec);

  TempFolder folder;
  const std::string log = folder.File("full.log");
  ASSERT_EQ(PointLog(log), QUALMEX_OK);
  uint8_t flag = 0xEE;
  EXPECT_EQ(ProcessErrorRec(rec, &flag, 0), QUALMEX_OK);
  EXPECT_EQ(flag, 0);
  const auto* info = static_cast<const unsigned char*>(GetErrorInfoPtr());
  EXPECT_EQ(GetShortText(info + QUALMEX_INFO_TEXT), std::string(255, 'm'));
  EXPECT_EQ(GetShortText(info + QUALMEX_INFO_EXCEPTION), std::string(255, 'm'));
  EXPECT_EQ(GetU32(info + QUALMEX_INFO_FLAGS), 0xFFu);
  const std::vector<std::string> lines = ReadLines(log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(": " + std::string(255, 'm') + " | os 2: "), std::string::npos);
  EXPECT_TRUE(lines[0].ends_with(" | exception " + std::string(255, 'm')));
  UnmapPageBeforeGuard(area, page);
}

TEST(ErrorRecord, ProcessingKeepsTheCallersErrno) {
  TempFolder folder;
  ASSERT_EQ(PointLog(folder.File("errno.log")), QUALMEX_OK);
  // An arbitrary value that the calls below are not expected to produce themselves, so a change
  // would show.
  errno = 1234;
  Process(500, "error line");
  EXPECT_EQ(errno, 1234);
  // The folder "missing" does not exist and is not created, so the open fails; the error it leaves
  // in errno must not reach the caller.
  ASSERT_EQ(PointLog(folder.File("missing/errno.log")), QUALMEX_ERR_OPEN);
  EXPECT_EQ(errno, 1234);
}

}  // namespace
}  // namespace qualmex::testing
