// Reports through the loaded library against the kernel's own server half.
#include <filesystem>
#include <iostream>

#include "qualmex32.h"
#include "platform/rtl/ansistring.h"
#include "tests/fixture.h"
#include "platform/sys/system.h"

namespace orbtest {
namespace {

using Reports = MonitorTest;

// The server's text shows the received values in order: the kind comes first as i2, then the ten
// arguments. The value 1 << 40 arrives as 1099511627776, so it was not cut to 32 bits.
TEST_F(Reports, ArgumentsPassThroughBehindTheKind) {
  Result r = host_->Report(config_, ORB_RK_ORDERS,
                           {I(5), S("text"), B(true), C('x'), D(2.5), M(123400), L(1LL << 40), Short("short"),
                            Z("zero"), I(-1)});
  EXPECT_EQ(r.code, 0) << r.reason;
  EXPECT_EQ(r.text, "i2 i5 s'text' b1 c'x' d2.5 m123400 l1099511627776 s'short' s'zero' i-1");
  EXPECT_EQ(r.reason, "");
  EXPECT_EQ(server_.Stations(), std::vector<std::string>{"Bar2"});
}

TEST_F(Reports, EachRequestSendsOnlyItsOwnArguments) {
  EXPECT_EQ(host_->Report(config_, ORB_RK_BALANCE, {I(1), S("a"), S("b")}).text, "i3 i1 s'a' s'b'");
  // A shorter request after a longer one: arguments left over from the first would show up behind
  // i9.
  EXPECT_EQ(host_->Report(config_, ORB_RK_BALANCE, {I(9)}).text, "i3 i9");
  EXPECT_EQ(host_->Report(config_, ORB_RK_CASH_DATE).text, "i0");
  EXPECT_EQ(host_->Report(config_, 200).text, "i200");
  // Four reports from one file share a context, so the check is made once.
  EXPECT_EQ(server_.Calls("RefCanLoadCollections"), 1);
  EXPECT_EQ(server_.Calls("RPCGetMonReport"), 4);
}

// The server answers (host arg 1) values: a text, then the integer host arg 2, then more integers.
void CountedValues(const std::string&, const std::vector<NvArg>& args, NvReply* reply) {
  // args[0] is the kind, so the host's own arguments start at args[1]. For the host arguments 3
  // and 77777 the reply is "positions", 77777, 102.
  const int64_t count = args.size() > 1 ? args[1].number : 1;
  for (int64_t i = 0; i < count; ++i) {
    if (i == 0) NvReplyAddString(reply, "positions", 9);
    else NvReplyAddInteger(reply, static_cast<int32_t>(i == 1 && args.size() > 2 ? args[2].number : 100 + i));
  }
}

TEST_F(Reports, BinaryTablePositionsTakeTheCodeFromTheSecondValue) {
  SetReport(CountedValues);
  // For the binary kind the code is the second value, negative ones included, and 0 when there is
  // no second value. The last case is the counterexample: another kind gets the value 5 and still
  // answers 0.
  const struct {
    uint8_t kind;
    int32_t values, second, code;
  } cases[] = {
      {ORB_RK_HALL_TBL_POS_BIN_ARRAY, 1, 0, 0},      {ORB_RK_HALL_TBL_POS_BIN_ARRAY, 2, 0, 0},
      {ORB_RK_HALL_TBL_POS_BIN_ARRAY, 2, 1, 1},      {ORB_RK_HALL_TBL_POS_BIN_ARRAY, 2, -1, -1},
      {ORB_RK_HALL_TBL_POS_BIN_ARRAY, 3, 77777, 77777}, {ORB_RK_HALL_TBL_POS_ARRAY, 2, 5, 0},
  };
  for (const auto& c : cases) {
    Result r = host_->Report(config_, c.kind, {I(c.values), I(c.second)});
    EXPECT_EQ(r.code, c.code) << int(c.kind) << " with " << c.values << " values";
    EXPECT_EQ(r.text, "positions");
  }
}

TEST_F(Reports, HallPlanWithoutPictureAnswersMinusOne) {
  Result r = host_->Report(config_, ORB_RK_HALL_PLAN, {I(1), S(dir_.Path())});
  EXPECT_EQ(r.code, ORB_RESULT_NO_PICTURE);
  EXPECT_EQ(r.text, "");
}

TEST_F(Reports, NoResultValueKeepsTheContextsPreviousText) {
  SetReport([](const std::string&, const std::vector<NvArg>& args, NvReply* reply) {
    // The kind is always args[0], so a request without host arguments gets a reply with no value
    // at all.
    if (args.size() > 1) NvReplyAddString(reply, "first", 5);
  });
  EXPECT_EQ(host_->Report(config_, ORB_RK_MONEY, {I(1)}).text, "first");
  Result r = host_->Report(config_, ORB_RK_MONEY);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.text, "first");
  // Another file has a context of its own, which holds no earlier text to fall back on.
  r = host_->Report(OtherConfig("fresh.ini", "Bar3"), ORB_RK_MONEY);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.text, "");
}

TEST_F(Reports, AFirstValueThatIsNoTextAnswersOneAndKeepsTheText) {
  EXPECT_EQ(host_->Report(config_, ORB_RK_CHECK).text, "i11");
  // The reply succeeds but its first value is an integer. That is a failure on the library's side:
  // code 1, with the context's text left as it was.
  SetReport([](const std::string&, const std::vector<NvArg>&, NvReply* reply) { NvReplyAddInteger(reply, 7); });
  Result r = host_->Report(config_, ORB_RK_CHECK);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.text, "i11");
  EXPECT_NE(r.reason.find("illegal type for string"), std::string::npos) << r.reason;
}

TEST_F(Reports, AnErrorReplyAnswersZeroAndAnEmptyText) {
  // Leaves "i6" in the context, so the empty text below shows that an error reply clears it, where
  // a reply without values would keep it.
  EXPECT_EQ(host_->Report(config_, ORB_RK_DISHES).text, "i6");
  SetReport([](const std::string&, const std::vector<NvArg>&, NvReply* reply) { NvReplyFail(reply, "no dishes"); });
  Result r = host_->Report(config_, ORB_RK_DISHES);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.text, "");
  EXPECT_NE(r.reason.find("no dishes"), std::string::npos) << r.reason;
}

// The reason names the procedure once: a server's text that begins with the procedure's name as a word of its own
// is not prefixed again.
TEST_F(Reports, AFailureReasonNamesTheProcedureOnce) {
  // Static, so that the lambda can read it without a capture while the loop changes it between
  // reports.
  static std::string serverText;
  SetReport([](const std::string&, const std::vector<NvArg>&, NvReply* reply) {
    NvReplyFail(reply, serverText.c_str());
  });
  // The prefix is left out when the server's text starts with the name as a whole word. A colon or
  // a space ends the word; an X or an underscore continues it, so the last two cases are prefixed.
  const struct {
    const char* server;
    const char* reason;
  } cases[] = {
      {"no dishes", "RPCGetMonReport: no dishes"},
      {"RPCGetMonReport: rkDishes: no cash date 9", "RPCGetMonReport: rkDishes: no cash date 9"},
      {"RPCGetMonReport failed", "RPCGetMonReport failed"},
      {"RPCGetMonReportX: failed", "RPCGetMonReport: RPCGetMonReportX: failed"},
      {"RPCGetMonReport_2 failed", "RPCGetMonReport: RPCGetMonReport_2 failed"},
  };
  for (const auto& c : cases) {
    serverText = c.server;
    EXPECT_EQ(host_->Report(config_, ORB_RK_DISHES).reason, c.reason);
  }
}

TEST_F(Reports, AHostValueThatCannotBeCopiedRaisesBeforeAnyRequest) {
  EXPECT_EQ(host_->Report(config_, ORB_RK_ORDER, {I(1)}).text, "i9 i1");
  for (uint8_t tag : {ORB_VK_POINTER, ORB_VK_CLASS, ORB_VK_WIDECHAR, ORB_VK_WIDECHARPTR, ORB_VK_VARIANT,
                      ORB_VK_INTERFACE, ORB_VK_WIDESTRING}) {
    // The refused value stands between two good ones, so copying has already begun when it is met.
    Result r = host_->Report(config_, ORB_RK_ORDER, {S("kept"), RawTag(tag), I(3)});
    EXPECT_EQ(r.code, ORB_RESULT_RAISED) << int(tag);
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.text, "not implemented.");
    EXPECT_EQ(r.reason, "not implemented.");
  }
  // The one call is the report made before the loop; none of the refused requests reached the
  // server.
  EXPECT_EQ(server_.Calls("RPCGetMonReport"), 1);
  // The context still works after the refusals, and nothing of their arguments, such as "kept", is
  // left in the next request.
  Result r = host_->Report(config_, ORB_RK_ORDER, {I(2)});
  EXPECT_EQ(r.text, "i9 i2");
  EXPECT_FALSE(r.raised);
}

TEST_F(Reports, ANullObjectTravelsAsAnEmptyOneAndUndefinedTagsAreRefused) {
  // A host holds no objects of the library, so the only object value it can send is none.
  Result r = host_->Report(config_, ORB_RK_ORDER, {RawTag(ORB_VK_OBJECT, 0)});
  EXPECT_EQ(r.code, 0) << r.reason;
  EXPECT_EQ(r.text, "i9 tag7");
  // Anything else would be taken for an object of the library: refused before a request, the process unharmed.
  static const char notAnObject[64] = "not an object of the library";
  // The reason counts the host's arguments from 0 without the kind, so the second one is args[1].
  r = host_->Report(config_, ORB_RK_ORDER, {I(1), RawTag(ORB_VK_OBJECT, reinterpret_cast<intptr_t>(notAnObject))});
  EXPECT_EQ(r.code, ORB_RESULT_RAISED);
  EXPECT_TRUE(r.raised);
  EXPECT_EQ(r.reason, "args[1] is an object the library did not hand out (tag 7 takes only NULL)");
  EXPECT_EQ(r.text, r.reason);
  // An undefined tag fails differently from a foreign object: nothing is raised, the code is 0 and
  // the text is empty, with the cause in the reason.
  r = host_->Report(config_, ORB_RK_ORDER, {RawTag(40)});
  EXPECT_FALSE(r.raised);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.text, "");
  EXPECT_FALSE(r.reason.empty());
  // Of the three requests, the one with the null object is all the server saw.
  EXPECT_EQ(server_.Calls("RPCGetMonReport"), 1);
}

TEST_F(Reports, PathsThatDifferInLetterCaseShareOneContext) {
  const std::string mixed = dir_.File("Hall.ini"), upper = dir_.File("HALL.INI");
  WriteFile(mixed, ConfigText({{"Station", "Alpha"}}, {{"RELAYHUB", server_.Port()}}));
  EXPECT_EQ(host_->Report(mixed, ORB_RK_ORDERS).code, 0);
  Result r = host_->Report(upper, ORB_RK_ORDERS);  // no such file: the context of the first path answers
  EXPECT_EQ(r.code, 0) << r.reason;
  EXPECT_EQ(server_.Calls("RefCanLoadCollections"), 1);
  EXPECT_EQ(server_.Stations(), std::vector<std::string>{"Alpha"});
#ifdef _WIN32
  // Windows' file names ignore letter case too: both calls log into the one file.
  EXPECT_EQ(LogLines(dir_.File("Hall.log")).size(), 6u);
#else
  // The context is shared but the log is not: its name follows the path as given in the call. The
  // second log has no initialisation lines, as the kernel was already running.
  EXPECT_EQ(LogLines(dir_.File("Hall.log")).size(), 4u);
  EXPECT_EQ(LogLines(dir_.File("HALL.log")),
            (std::vector<std::string>{"43: Orbelin: RPCGetMonReport rkOrders: Alpha before",
                                      "43: Orbelin: RPCGetMonReport rkOrders: Alpha after"}));
#endif
}

TEST_F(Reports, APlainZeroEndedPathIsAcceptedAndCopied) {
  // Both forms of the path must lead to one context, which the single check below confirms.
  EXPECT_EQ(host_->ReportWithPlainPath(config_, ORB_RK_OPEN_SUM).text, "i4");
  EXPECT_EQ(host_->Report(config_, ORB_RK_OPEN_SUM).text, "i4");
  EXPECT_EQ(server_.Calls("RefCanLoadCollections"), 1);
}

TEST_F(Reports, TheResultVariableMayHoldThePathAndAnArgument) {
  // One variable serves as path, argument and result. The library has to be done with the first
  // two before it stores the result, or the server would not echo the whole path.
  Result r = host_->ReportIntoThePathText(config_, ORB_RK_ORDERS);
  EXPECT_EQ(r.code, 0) << r.reason;
  EXPECT_EQ(r.text, "i2 s'" + config_ + "'");
  EXPECT_EQ(server_.Stations(), std::vector<std::string>{"Bar2"});
}

TEST_F(Reports, AFileWithoutConfigSectionUsesTheDefaultNames) {
  const std::string bare = dir_.File("bare.ini");
  // The file has a server list but no station or server name, so the report can succeed only
  // through the defaults.
  WriteFile(bare, ConfigText({}, {{"RELAYHUB", server_.Port()}}));
  EXPECT_EQ(host_->Report(bare, ORB_RK_PERIOD).code, 0);
  EXPECT_EQ(server_.Stations(), std::vector<std::string>{"Orbix"});
  EXPECT_EQ(LogLines(dir_.File("bare.log")).back(), "43: Orbelin: RPCGetMonReport rkPeriod: Orbix after");
}

TEST_F(Reports, LogLinesAroundTheKernelInitialisationAndEachReport) {
  host_->Init();  // code 70 is ignored unless the error library is told otherwise
  EXPECT_EQ(host_->Report(config_, ORB_RK_HALL_PLAN).code, ORB_RESULT_NO_PICTURE);
  // From here on lines of code 70 are written, which is why the second Init appears in the log
  // below and the first does not.
  ClearErrorSpecials(70);
  host_->Init();
  // Kind 30 has no name, so the log shows its number.
  EXPECT_EQ(host_->Report(config_, 30).code, 0);
  host_->Close();
  host_->Close();  // no worker any more: nothing is written
  IgnoreError(70);
  // The log names the library by its resolved path, so links and relative parts are resolved here
  // too.
  const std::string library = std::filesystem::canonical(ORBELIN_PATH).string();
  EXPECT_EQ(LogLines(dir_.File("hall.log")), (std::vector<std::string>{
                                                 "43: Orbelin RPCInit before",
                                                 "43: Orbelin RPCInit after",
                                                 "43: Orbelin: RPCGetMonReport rkHallPlan: Bar2 before",
                                                 "43: Orbelin: RPCGetMonReport rkHallPlan: Bar2 after",
                                                 "70: InitMonitor " + library,
                                                 "43: Orbelin: RPCGetMonReport 30: Bar2 before",
                                                 "43: Orbelin: RPCGetMonReport 30: Bar2 after",
                                                 "70: Done() started",
                                                 "70: Done() finished",
                                             }));
}

TEST_F(Reports, ALogRemovedBetweenTwoReportsIsMadeAgain) {
  EXPECT_EQ(host_->Report(config_, ORB_RK_PLAN).code, 0);
  const std::string log = dir_.File("hall.log");
  if (RunningUnderWine()) {
    // Wine keeps a file removed while open under its name until it is closed and reports no pending deletion.
    std::cout << "Not checked under Wine: a log file removed while open\n";
    return;
  }
  ASSERT_TRUE(std::filesystem::remove(log));
  EXPECT_EQ(host_->Report(config_, ORB_RK_PERIOD).code, 0);
  // The new file holds the second report alone: the earlier lines went with the removed file, and
  // the kernel is not initialised again.
  EXPECT_EQ(LogLines(log), (std::vector<std::string>{"43: Orbelin: RPCGetMonReport rkPeriod: Bar2 before",
                                                      "43: Orbelin: RPCGetMonReport rkPeriod: Bar2 after"}));
}

TEST_F(Reports, TheKernelIsInitialisedOnceWithTheFirstFile) {
  EXPECT_EQ(host_->Report(config_, ORB_RK_ORDERS).code, 0);
  // The second file names a server that only its own [Norvane] section knows: the kernel never reads it.
  const std::string second = dir_.File("second.ini");
  // OTHER leads to a live port, so the failure below cannot come from an unreachable server: the
  // kernel simply does not know the name.
  WriteFile(second, ConfigText({{"Station", "Second"}, {"Server", "OTHER"}},
                               {{"OTHER", server_.Port()}, {"RELAYHUB", server_.Port()}}));
  Result r = host_->Report(second, ORB_RK_ORDERS);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.reason.find("Exception initializing connect to OTHER"), std::string::npos) << r.reason;
  // The lines around RPCInit are written for this file too, but none for a report, since the
  // connection failed first.
  EXPECT_EQ(LogLines(dir_.File("second.log")),
            (std::vector<std::string>{"43: Orbelin RPCInit before", "43: Orbelin RPCInit after"}));
  // A third file on the same server connects with the check alone; the kernel keeps the first station.
  EXPECT_EQ(host_->Report(OtherConfig("third.ini", "Third"), ORB_RK_ORDERS).code, 0);
  // One entry comes from the first file and one from the third. The second file never got as far
  // as the server.
  EXPECT_EQ(server_.Stations(), (std::vector<std::string>{"Bar2", "Bar2"}));
}

TEST_F(Reports, AnEmptyPathInitialisesTheKernelFromTheEnvironment) {
  const std::string servers = "RELAYHUB=127.0.0.1:" + std::to_string(server_.Port());
  sys::SetEnvironment("NORVANE_SERVERS", servers.c_str());
  const std::filesystem::path before = std::filesystem::current_path();
  // The empty path logs to ".log" in the current folder, so the test moves into its own folder for
  // the call and goes back before checking.
  std::filesystem::current_path(dir_.Path());
  Result r = host_->Report("", ORB_RK_GET_CHARSET);
  std::filesystem::current_path(before);
  sys::SetEnvironment("NORVANE_SERVERS", nullptr);
  EXPECT_EQ(r.code, 0) << r.reason;
  EXPECT_EQ(r.text, "i19");
  EXPECT_EQ(server_.Stations(), std::vector<std::string>{"Orbix"});
  EXPECT_EQ(LogLines(dir_.File(".log")).size(), 4u);
}

TEST_F(Reports, AFirstFileThatNamesNoServerLeavesTheKernelToTheNextFile) {
  // The kernel must not be initialised yet, so the fixture's library is closed and unloaded first.
  host_->Close();
  ASSERT_TRUE(host_->Unload());
  const std::string bare = dir_.File("bare.ini");
  WriteFile(bare, "[Config]\nStation=Bare\n");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_.Path());  // the empty path logs to ".log" in the current folder
  for (const std::string& first : {dir_.File("missing.ini"), std::string(), bare}) {
    SCOPED_TRACE(first.empty() ? "the empty path" : first);
    // A fresh load for each first file, as a kernel initialised in one round would hide the
    // failure in the next.
    Host host;
    Result r = host.Report(first, ORB_RK_ORDERS);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.reason.find("the RPC kernel did not initialise: no server names"), std::string::npos) << r.reason;
    // The failed attempt must not use up the kernel's one initialisation: a good file in the same
    // process still works.
    r = host.Report(config_, ORB_RK_ORDERS);
    EXPECT_EQ(r.code, 0) << r.reason;
    EXPECT_EQ(r.text, "i2");
    host.Close();
    EXPECT_TRUE(host.Unload());
  }
  std::filesystem::current_path(before);
  // TearDown expects a loaded library, and the loop has unloaded its own.
  host_ = std::make_unique<Host>();
}

TEST_F(Reports, CloseBeforeAnyReportWritesNothing) {
  const std::string log = dir_.File("close.log");
  const rtl::ShortString path(log);
  // No report has named a log yet, so the test sets one itself; otherwise there would be no known
  // file to look into.
  SetLogFileInfo(0, path.Bytes(), 1048576, 65536);
  // Code 70 is let through, so that an empty log means nothing was written, not that the lines
  // were filtered out.
  ClearErrorSpecials(70);
  host_->Close();
  IgnoreError(70);
  EXPECT_TRUE(LogLines(log).empty());
}

TEST_F(Reports, UnloadingWithoutCloseStopsTheWorkerAndLeavesTheProcess) {
  EXPECT_EQ(host_->Report(config_, ORB_RK_PLAN).text, "i12");  // the worker and a report task called the kernel
#ifdef _WIN32
  // Windows: nothing waits for the worker under the loader lock; the worker holds the library until CloseMonitor
  // stops it, so this unload returns at once and the library stays, its worker idle.
  EXPECT_FALSE(host_->Unload()) << "the library left the process under its running worker";
#else
  EXPECT_TRUE(host_->Unload()) << "the library stayed loaded";
#endif
  host_ = std::make_unique<Host>();  // a fresh load for TearDown
  EXPECT_EQ(host_->Report(config_, ORB_RK_PLAN).text, "i12");
}

// Editors write a byte-order mark before the first section.
TEST_F(Reports, AConfigurationFileWithAByteOrderMarkKeepsItsFirstSection) {
  const std::string marked = dir_.File("marked.ini");
  // If the mark were read as part of the first line, the section header would be missed and the
  // station would be the default "Orbix".
  WriteFile(marked, "\xEF\xBB\xBF" + ConfigText({{"Station", "Marked"}}, {{"RELAYHUB", server_.Port()}}));
  EXPECT_EQ(host_->Report(marked, ORB_RK_ORDERS).code, 0);
  EXPECT_EQ(server_.Stations(), std::vector<std::string>{"Marked"});
}

// A code page setting that cannot be taken is refused at the first call, before anything is done.
TEST_F(Reports, AnInvalidCodePageIsRefusedAtTheFirstCall) {
  // The destructor clears the variable even when an ASSERT leaves the test early, so later tests
  // do not inherit a bad code page.
  struct Unset {
    ~Unset() { sys::SetEnvironment("ORB_CODEPAGE", nullptr); }
  } unset;
  // Three ways to be wrong: no number at all, zero, and 932, a real code page but a double-byte
  // one.
  for (const char* value : {"bogus", "0", "932"}) {
    // The order matters: the old library goes, the variable is set, and then a fresh load sees the
    // new value at its first call.
    ASSERT_TRUE(host_->Unload());
    sys::SetEnvironment("ORB_CODEPAGE", value);
    host_ = std::make_unique<Host>();
    Result r = host_->Report(config_, ORB_RK_ORDERS);
    EXPECT_EQ(r.code, ORB_RESULT_RAISED) << value;
    EXPECT_TRUE(r.raised);
    // rfind with position 0 matches at the start alone, so the reason has to begin with this text.
    EXPECT_EQ(r.reason.rfind(std::string("ORB_CODEPAGE \"") + value + "\" names no single-byte code page", 0), 0u)
        << r.reason;
  }
  EXPECT_EQ(server_.Calls("RPCGetMonReport"), 0);
  ASSERT_TRUE(host_->Unload());
  sys::SetEnvironment("ORB_CODEPAGE", "1252");
  host_ = std::make_unique<Host>();
  EXPECT_EQ(host_->Report(config_, ORB_RK_ORDERS).code, 0);
}

TEST_F(Reports, RequestsAfterCloseAnswerOneAtOnce) {
  EXPECT_EQ(host_->Report(config_, ORB_RK_PLAN).text, "i12");
  host_->Close();
  Result r = host_->Report(config_, ORB_RK_PLAN);
  EXPECT_EQ(r.code, 1);
  // A context that already exists still hands out its last text after the close; the new file
  // below has none, so its text is empty.
  EXPECT_EQ(r.text, "i12");
  EXPECT_EQ(r.reason, "the monitor is closed");
  r = host_->Report(OtherConfig("late.ini", "Late"), ORB_RK_PLAN);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.text, "");
  EXPECT_EQ(r.reason, "the monitor is closed");
  // The call made before the close is the only one: later requests are answered without asking the
  // server.
  EXPECT_EQ(server_.Calls("RPCGetMonReport"), 1);
}

}  // namespace
}  // namespace orbtest
