// Reports through the loaded library from the demo central server, started as a child process.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "tests/host.h"
#include "tests/servers.h"

namespace orbtest {
namespace {

// Runs the loaded library against a real server with a configuration file in a temporary folder.
// TearDown closes the library first and then expects the server to stop with 0, so a test that
// stops the server itself must put another in its place.
class CentralServer : public testing::Test {
 protected:
  void SetUp() override {
    hub_ = std::make_unique<RelayHub>(dir_.Path());
    ASSERT_NE(hub_->Port(), 0);
    config_ = dir_.File("bar.ini");
    WriteFile(config_, ConfigText({{"Station", "Bar2"}, {"Server", "RELAYHUB"}}, {{"RELAYHUB", hub_->Port()}}));
  }
  void TearDown() override {
    host_.Close();
    EXPECT_EQ(hub_->Stop(), 0);
  }

  TempDir dir_;
  std::unique_ptr<RelayHub> hub_;
  std::string config_;
  Host host_;
};

// Counts newline characters, so a last line without one is not counted.
size_t Lines(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

TEST_F(CentralServer, ReportsPassThroughWithTheirArguments) {
  const struct {
    uint8_t kind;
    std::vector<Value> args;
    std::string start;  // the report's first lines
  } cases[] = {
      {ORB_RK_CASH_DATE, {}, "rkCashDate\nId\tDate\tOpened\tClosed\tState\n"},
      {ORB_RK_ORDERS, {I(1)}, "rkOrders\t1\nId\tTable\tWaiter\t"},
      {ORB_RK_GET_CHARSET, {}, "rkGetCharset\nCharset\n1251\n"},
      {ORB_RK_HALL_TABLES, {L(2)}, "rkHallTables\t2\nId\tNumber\t"},
      // Texts of every form arrive as counted texts, in the code page as they were sent ("Бар" in 1251).
      {ORB_RK_SEND_MESSAGE, {Z("\xc1\xe0\xf0"), Short("Table 5 waits")}, "rkSendMessage\t\xc1\xe0\xf0\tTable 5 waits\n"},
      {ORB_RK_REPORT_BY_TYPE, {I(1), I(2)}, "rkReportByType\t1\t2\nCategory\tQuantity\tSum\n"},
  };
  for (const auto& c : cases) {
    Result r = host_.Report(config_, c.kind, c.args);
    EXPECT_EQ(r.code, 0) << int(c.kind) << ": " << r.reason;
    // Compares the beginning alone; the rows after it depend on the demo database.
    EXPECT_EQ(r.text.substr(0, c.start.size()), c.start) << int(c.kind);
  }
}

TEST_F(CentralServer, BinaryTablePositionsAnswerTheTableCount) {
  for (int plan : {1, 2, 3}) {
    Result r = host_.Report(config_, ORB_RK_HALL_TBL_POS_BIN_ARRAY, {I(plan)});
    EXPECT_GT(r.code, 0) << r.reason;
    // Two lines of the text are not tables: a text with 12 newlines has to answer the code 10.
    EXPECT_EQ(static_cast<size_t>(r.code), Lines(r.text) - 2) << r.text;
  }
}

TEST_F(CentralServer, RefusedReportsAnswerZeroAndAnEmptyText) {
  const struct {
    uint8_t kind;
    std::vector<Value> args;
    const char* reason;
  } cases[] = {
      {ORB_RK_HALL_PLAN, {I(9), I(1), S("/tmp/")}, "rkHallPlan: no hall plan 9"},
      {ORB_RK_ORDER, {I(100000)}, "no order 100000"},
      {ORB_RK_ORDERS, {}, "expects 1 argument"},
      {30, {}, "unknown report kind 30"},
  };
  for (const auto& c : cases) {
    Result r = host_.Report(config_, c.kind, c.args);
    // A refusal has the same code 0 as a success, so a host tells them apart by the empty text and
    // the reason.
    EXPECT_EQ(r.code, 0) << int(c.kind);
    EXPECT_EQ(r.text, "");
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
  }
  // The procedure's name stands once before the server's text, also when the server's text names it too.
  EXPECT_EQ(host_.Report(config_, 24).reason, "RPCGetMonReport: unknown report kind 24 (known: 0 to 23)");
  EXPECT_EQ(host_.Report(config_, ORB_RK_ORDER, {I(100000)}).reason, "RPCGetMonReport: rkOrder: no order 100000");
}

TEST_F(CentralServer, AServerStoppedAfterTheCheckFailsTheReportCall) {
  // This report makes the connection while the server is up. The next one therefore meets the
  // stopped server in the report call itself, which answers 0 with an empty text, not in the check
  // made when a file is first used.
  EXPECT_EQ(host_.Report(config_, ORB_RK_GET_CHARSET).code, 0);
  EXPECT_EQ(hub_->Stop(), 0);
  Result r = host_.Report(config_, ORB_RK_GET_CHARSET);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.text, "");
  hub_ = std::make_unique<RelayHub>(dir_.Path(), 0);  // for TearDown
}

}  // namespace
}  // namespace orbtest
