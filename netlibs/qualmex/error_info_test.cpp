/*
 * Reads the information block through the exported functions after processing records and compares
 * its fields at their published offsets. The tests cover the block's size, its complete
 * replacement by the next record, and its separation between threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>


#include "netlibs/qualmex/qualmex_test_support.h"
#include "netlibs/qualmex/system.h"

// Has C linkage, so its result can be set against the macro as this C++ file sees it.
extern "C" int32_t QualmexHeaderCheckInfoSize(void);

namespace qualmex::testing {
namespace {

const unsigned char* Info() { return static_cast<const unsigned char*>(GetErrorInfoPtr()); }

TEST(ErrorInfo, SizeIsTheDocumentedOneFromCAndCxx) {
  EXPECT_EQ(GetErrorInfoSize(), QUALMEX_ERROR_INFO_SIZE);
  EXPECT_EQ(QualmexHeaderCheckInfoSize(), QUALMEX_ERROR_INFO_SIZE);
}

TEST(ErrorInfo, BlockHoldsTheLastRecordOfTheThread) {
  // Marked to raise so that the mark field must become 1, which a block left at zero could not
  // show.
  ExceptError(6301);
  const Record r = MakeRecord(RecordFields{}.Code(6301).Message("QVT text").Exception("EFoo:bar").CallerContext(0x11223344).ExceptionAddress(0x55667788).OsError(13));
  uint8_t flag = 0;
  ProcessErrorRec(r.data(), &flag, 0);
  ASSERT_EQ(flag, 1);
  const unsigned char* info = Info();
  EXPECT_EQ(GetShortText(info + QUALMEX_INFO_TEXT), "QVT text");
  EXPECT_EQ(static_cast<int32_t>(GetU32(info + QUALMEX_INFO_CODE)), 6301);
  EXPECT_EQ(GetU32(info + QUALMEX_INFO_OS_ERROR), 13u);
  EXPECT_EQ(GetU32(info + QUALMEX_INFO_CALLER_CONTEXT), 0x11223344u);
  EXPECT_EQ(GetU32(info + QUALMEX_INFO_EXCEPTION_ADDRESS), 0x55667788u);
  EXPECT_EQ(GetU32(info + QUALMEX_INFO_THREAD_ID), qualmex::os::CurrentThreadId());
  EXPECT_EQ(GetU32(info + QUALMEX_INFO_MARK), 1u);
  EXPECT_EQ(GetShortText(info + QUALMEX_INFO_EXCEPTION), "EFoo:bar");
  ClearErrorSpecials(6301);

  // The next record replaces the block entirely, also for an ignored code.
  IgnoreError(6302);
  // The block is overwritten in place, so the pointer taken for the first record is used again
  // below. That record's OS error 13 and its exception text must be gone.
  EXPECT_EQ(Process(6302, "x"), 0);
  EXPECT_EQ(GetShortText(info + QUALMEX_INFO_TEXT), "x");
  EXPECT_EQ(static_cast<int32_t>(GetU32(info + QUALMEX_INFO_CODE)), 6302);
  EXPECT_EQ(GetU32(info + QUALMEX_INFO_OS_ERROR), 0u);
  EXPECT_EQ(GetU32(info + QUALMEX_INFO_MARK), 2u);
  EXPECT_EQ(GetShortText(info + QUALMEX_INFO_EXCEPTION), "");
  ClearErrorSpecials(6302);
}

TEST(ErrorInfo, EachThreadHasItsOwnBlockZeroedUntilItProcesses) {
  Process(6303, "main thread");
  std::thread([] {
    // The main thread has already processed a record, so a block shared between threads would show
    // its text here.
    const unsigned char* fresh = Info();
    EXPECT_TRUE(std::all_of(fresh, fresh + QUALMEX_ERROR_INFO_SIZE, [](unsigned char b) { return b == 0; }));
    // A negative code checks the sign: -7 is stored as 0xFFFFFFF9 and must read back as -7.
    Process(-7, "worker");
    EXPECT_EQ(GetShortText(Info() + QUALMEX_INFO_TEXT), "worker");
    EXPECT_EQ(static_cast<int32_t>(GetU32(Info() + QUALMEX_INFO_CODE)), -7);
  }).join();
  // The worker has been joined, so its store is complete and would be seen here if it had reached
  // this block.
  EXPECT_EQ(GetShortText(Info() + QUALMEX_INFO_TEXT), "main thread");
}

}  // namespace
}  // namespace qualmex::testing
