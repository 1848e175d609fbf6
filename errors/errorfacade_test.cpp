/*
 * Runs the error facade against a real log file and checks, in the same process, the message
 * format, the error record and the exception interfaces. The fixture loads the facade and points
 * the log at a file of its own, so its test can compare what reaches the log with what is raised.
 * The remaining tests need no log: they call the formatter, the record filler and the exception
 * objects directly.
 */
#include "errors/errorfacade.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "errors/errorrec.h"
#include "errors/exceptions.h"
#include "qualmex32.h"
#include "platform/sys/system.h"

namespace errors {
namespace {

// A file that cannot be opened reads as an empty text, so a missing log shows up as a failed
// search for an expected line.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ErrorFacade : public testing::Test {
 protected:
  void SetUp() override {
    LoadErrorFacade();
    // The process id keeps test processes that run side by side off each other's log; removing the
    // file first keeps old lines from satisfying a search.
    logPath_ = testing::TempDir() + "/orb_facade_" + std::to_string(getpid()) + ".log";
    std::remove(logPath_.c_str());
    SetLogFile(logPath_);
  }
  void TearDown() override {
    // The marks set on codes outlive the fixture object, so they are taken back here.
    ClearErrorSpecialsList({3814, 70, 331});
    UnloadErrorFacade();
    std::remove(logPath_.c_str());
  }
  std::string logPath_;
};

TEST_F(ErrorFacade, TracedIgnoredAndRaisingCodes) {
  IgnoreError(70);
  ExceptErrorList({3814});
  ProcessError(43, "Orbelin RPCInit before");
  ProcessError(70, "InitMonitor /somewhere");
  try {
    ProcessError(3814, "abc");
    FAIL() << "code 3814 must raise";
  } catch (const ProcessErrorException& e) {
    EXPECT_EQ(e.Code, 3814);
    EXPECT_EQ(e.Message(), "QVTERR(3814):abc");
    EXPECT_EQ(e.HelpContext(), 0);
  }
  std::string log = ReadFile(logPath_);
  EXPECT_NE(log.find("] 43: Orbelin RPCInit before\n"), std::string::npos);
  EXPECT_EQ(log.find("InitMonitor"), std::string::npos);  // ignored: neither written nor raised
  EXPECT_NE(log.find("] 3814: abc | os "), std::string::npos);  // raising codes are written too, with context
  ClearErrorSpecialsList({3814});
  ProcessError(3814, "now only traced");
  EXPECT_NE(ReadFile(logPath_).find("now only traced"), std::string::npos);
  ProcessError(43, std::string_view());  // an empty text without an address
  EXPECT_NE(ReadFile(logPath_).find("] 43: \n"), std::string::npos);
}

TEST(ErrorMessages, Format) {
  LoadErrorFacade();
  EXPECT_EQ(FormatErrorMessage(331, "abc"), "QVTERR(331):abc");
  EXPECT_EQ(FormatErrorMessage(331, ""), "QVTERR(331):");
  // The escape ends at 'r', which is no hex digit; the leading character 1 stays in the result.
  EXPECT_EQ(FormatErrorMessage(5, "\x01raw text"), "\x01raw text");
  UnloadErrorFacade();
}

TEST(ErrorRecord, ContextByCode) {
  tErrorRec rec{};
  sys::SetLastOsError(ENOENT);
  rec.Code = 99;
  FillErrorRec(rec);
  EXPECT_EQ(rec.Size, 533u);
  EXPECT_EQ(rec.OsError, 0u);
  // Set again so that the second half does not depend on the value surviving the calls in between.
  sys::SetLastOsError(ENOENT);
  rec.Code = 100;
  FillErrorRec(rec);
  EXPECT_EQ(rec.OsError, static_cast<uint32_t>(ENOENT));
  EXPECT_EQ(rec.ExceptionDesc[0], 0);  // no exception being handled
  EXPECT_EQ(rec.ExceptionAddress, 0u);
  EXPECT_EQ(rec.CallerContext, 0u);
}

TEST(ErrorRecord, ExceptionBeingHandled) {
  tErrorRec rec{};
  rec.Code = 200;
  try {
    // "EConvertError:" takes 14 characters, so 241 of the 300 'm' fit into the 255.
    throw rtl::EConvertError(std::string(300, 'm'));
  } catch (...) {
    FillErrorRec(rec);
  }
  std::string desc(reinterpret_cast<char*>(rec.ExceptionDesc + 1), rec.ExceptionDesc[0]);
  EXPECT_EQ(desc.size(), 255u);  // cut to 255
  EXPECT_EQ(desc.rfind("EConvertError:mmm", 0), 0u);
  try {
    throw rtl::EAbort();
  } catch (...) {
    // The record is reused: an empty description afterwards shows that the earlier text was reset.
    FillErrorRec(rec);
  }
  EXPECT_EQ(rec.ExceptionAddress, 1u);
  EXPECT_EQ(rec.ExceptionDesc[0], 0);
}

TEST(ExceptionInterfaces, QueryAndCodes) {
  tInterfacedException plain("plain");
  ProcessErrorException coded(331, "abc");
  // Starts non-null so that the refused query can be seen to clear it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(plain.QueryInterface(&IID_IProcessErrorData, &out), rtl::E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(plain.QueryInterface(&IID_IExceptionInfo, &out), rtl::S_OK);
  auto* info = static_cast<IExceptionInfo*>(out);
  EXPECT_EQ(info->GetCode(), -1);
  EXPECT_STREQ(info->GetMessageText(), "plain");
  EXPECT_EQ(info->Release(), 1u);  // no counting: the exception lives on
  const unsigned char* name = *info->GetClassNameRef();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "tInterfacedException");

  ASSERT_EQ(coded.QueryInterface(&IID_IExceptionInfo, &out), rtl::S_OK);
  EXPECT_EQ(static_cast<IExceptionInfo*>(out)->GetCode(), 331);
  ASSERT_EQ(coded.QueryInterface(&IID_IProcessErrorData, &out), rtl::S_OK);
  // The cast must name the interface asked for, as each is a different base part of the object.
  auto* data = static_cast<IProcessErrorData*>(out);
  data->SetDataValue(7);
  EXPECT_EQ(coded.DataValue, 7);
  name = *static_cast<IExceptionInfo&>(coded).GetClassNameRef();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "ProcessErrorException");
  rtl::TGUID other = {1, 2, 3, {4}};
  EXPECT_EQ(coded.QueryInterface(&other, &out), rtl::E_NOINTERFACE);
}

}  // namespace
}  // namespace errors
