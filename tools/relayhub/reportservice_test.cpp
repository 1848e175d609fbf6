/*
 * Tests the report service from the caller's side, against a database file with sample restaurant
 * data. Requests are lists of values with the kind first, and answers are parsed back into title,
 * columns and rows. Some tests compare the service with REPORTS.md and with the schema, others
 * compare reports with one another, so that sums and table states must agree. The remaining ones
 * cover refused calls, the binary hall plan and the behaviour after a database error.
 */
#include "tools/relayhub/reportservice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "Standart/comprw.h"
#include "Standart/netreader.h"
#include "monitor/hallplanitems.h"
#include "tools/relayhub/networktext.h"
#include "tools/relayhub/reportkinds.h"
#include "tools/relayhub/reporttable.h"
#include "tools/relayhub/reporttext.h"
#include "tools/relayhub/testdir.h"

namespace relayhub {
namespace {

using Args = std::vector<CallValue>;
CallValue I(int64_t v) { return CallValue::OfInteger(v); }
CallValue T(std::string v) { return CallValue::OfText(std::move(v)); }

// Sample ids: cash dates 1 and 2 are closed, 3 is open; hall plans 1 to 3; check and order 1 exist.
constexpr int kClosedDate = 1;
constexpr int kOpenDate = 3;

// GoogleTest builds a new fixture for every test, which lets a test drop a table or blank a
// picture. The members depend on their order: the directory is made first, then the database in
// it, then the service that refers to the database, and they are destroyed in reverse.
class ReportServiceTest : public ::testing::Test {
 protected:
  ReportServiceTest() : db_(dir_.File("hub.db")), service_(db_) {}

  ParsedReport Report(Args args) { return ParseReportText(service_.Run(args).text); }
  // A call that succeeds by mistake returns a text that contains none of the expected reasons, so
  // the comparison in the test fails.
  std::string Failure(const Args& args) {
    try {
      service_.Run(args);
    } catch (const CallError& e) {
      return e.what();
    }
    return "(no failure)";
  }

  TestDir dir_;
  HubDatabase db_;
  ReportService service_;
};

// Turns printed money into whole kopecks, so that sums can be compared exactly: "12.30" gives
// 1230. Expects a point with two digits after it.
int64_t Kopecks(const std::string& money) {
  size_t dot = money.find('.');
  int64_t whole = std::stoll(money.substr(0, dot));
  int64_t cents = std::stoll(money.substr(dot + 1));
  // The sign is taken from the text because the whole part can lose it: "-0.50" parses to 0 and
  // 50, and 0 * 100 - 50 gives -50. For "-12.30" it is -1200 - 30.
  return money[0] == '-' ? whole * 100 - cents : whole * 100 + cents;
}

// The kinds table of REPORTS.md: kind number -> documented columns.
std::map<int, std::vector<std::string>> DocumentedColumns() {
  // If the file cannot be opened, the loop does not run and the map stays empty, which the caller
  // notices when it compares the number of kinds.
  std::ifstream doc(std::string(ORB_SOURCE_DIR) + "/tools/relayhub/REPORTS.md");
  std::map<int, std::vector<std::string>> columns;
  std::string line;
  while (std::getline(doc, line)) {
    std::vector<std::string> cells;
    std::stringstream cellStream(line);
    std::string cell;
    while (std::getline(cellStream, cell, '|')) cells.push_back(cell);
    // "| kind | name | arguments | columns |" gives an empty first cell, then the four.
    if (cells.size() < 5 || cells[1].find_first_not_of(" 0123456789") != std::string::npos ||
        cells[1].find_first_of("0123456789") == std::string::npos)
      continue;
    // Heading and separator rows were skipped above, as their first cell holds letters or dashes.
    // The entry is created even if no column names follow, so the kind still counts as documented.
    std::vector<std::string>& names = columns[std::stoi(cells[1])];
    std::stringstream nameStream(cells[4]);
    std::string name;
    while (std::getline(nameStream, name, ',')) {
      // Strips spaces and backquotes around a name, so " `Id`" becomes "Id". A cell of nothing
      // else leaves a at npos and adds no name.
      size_t a = name.find_first_not_of(" `"), b = name.find_last_not_of(" `");
      if (a != std::string::npos) names.push_back(name.substr(a, b - a + 1));
    }
  }
  return columns;
}

TEST_F(ReportServiceTest, EveryServedKindAnswersInTheDocumentedLayout) {
  // Every kind but rkHallPlan, whose answer is a binary payload and not a report text; it has its
  // own test below. The 21 for rkHallPlanID is a table number, not a row id.
  const std::map<int, Args> requests = {
      {rkCashDate, {}},
      {rkPeriod, {I(kClosedDate)}},
      {rkOrders, {I(kOpenDate)}},
      {rkBalance, {I(kClosedDate)}},
      {rkOpenSum, {I(kOpenDate)}},
      {rkWtSum, {I(kClosedDate)}},
      {rkDishes, {I(kClosedDate)}},
      {rkMoney, {I(kClosedDate)}},
      {rkPrintServ, {}},
      {rkOrder, {I(1)}},
      {rkCheckList, {I(kClosedDate)}},
      {rkCheck, {I(1)}},
      {rkPlan, {I(kClosedDate)}},
      {rkHallPlans, {}},
      {rkHallTables, {I(1)}},
      {rkPersonal, {}},
      {rkRegPersonal, {I(kOpenDate)}},
      {rkSendMessage, {T("Bar"), T("Table 5 asks for the bill")}},
      {rkGetCharset, {}},
      {rkReportByType, {I(1), I(kClosedDate)}},
      {rkHallTblPosArray, {I(2)}},
      {rkHallTblPosBinArray, {I(3)}},
      {rkHallPlanID, {I(21)}},
  };
  const std::map<int, std::vector<std::string>> documented = DocumentedColumns();
  // Stops here if a kind is missing from the document, before the loop looks kinds up in it.
  ASSERT_EQ(documented.size(), static_cast<size_t>(kReportKindCount));
  for (const auto& [kind, args] : requests) {
    SCOPED_TRACE(ReportKindName(kind));
    Args call{I(kind)};
    call.insert(call.end(), args.begin(), args.end());
    ReportResult result = service_.Run(call);
    ParsedReport report = ParseReportText(result.text);
    // The title repeats the call: the kind's name, then each argument. A message with receiver and
    // text therefore has a title of 3 parts.
    ASSERT_EQ(report.title.size(), args.size() + 1);
    EXPECT_EQ(report.title[0], ReportKindName(kind));
    EXPECT_EQ(report.columns, documented.at(kind));
    EXPECT_FALSE(report.rows.empty());
    // Asserts both directions: the one kind with a result code has it, and the others have none.
    EXPECT_EQ(result.code.has_value(), kind == rkHallTblPosBinArray);
  }
}

// The table's queries against the schema: one field rule per named column, at least as many result columns (the
// rest only order the rows), and the id parameter exactly when the kind has an id argument.
TEST_F(ReportServiceTest, TheTableOfKindsFitsTheSchema) {
  const auto check = [&](const RowQuery& rows, bool takesId, const std::string& what) {
    SCOPED_TRACE(what);
    // Column names are separated by single spaces, so "Id Code Name Role" has 3 spaces and 4
    // columns. A name with a space in it would be counted twice.
    const size_t columns = static_cast<size_t>(std::count(rows.columns.begin(), rows.columns.end(), ' ')) + 1;
    EXPECT_EQ(rows.fields.size(), columns);
    EXPECT_EQ(rows.fields.find_first_not_of("itm"), std::string_view::npos);
    if (!rows.sql) return;
    // Preparing is enough to find a misspelt table or column, as SQLite resolves the names at that
    // point. No rows are read.
    SqliteStatement st = db_.Sql().Prepare(rows.sql);
    // rkCheck is the reason for allowing more: 8 named columns, but 10 in the result.
    EXPECT_GE(static_cast<size_t>(st.ColumnCount()), columns);
    // A query that repeats ?1 still has one parameter, since SQLite reports the highest parameter
    // number.
    EXPECT_EQ(st.ParameterCount(), takesId ? 1 : 0);
  };
  for (int kind = 0; kind < kReportKindCount; ++kind) {
    const ReportKindQuery& entry = kReportQueries[static_cast<size_t>(kind)];
    const bool ownQuery = entry.special == Special::None || entry.special == Special::RowCountAsCode;
    // The hall plan, the code page and the reports by type have no SQL in their entry. The message
    // kind has it, to read back the stored row.
    EXPECT_EQ(entry.rows.sql != nullptr, ownQuery || entry.special == Special::SendMessage) << kind;
    // The message query takes an id although the entry names no argument: the id comes from the
    // insert, not from the caller.
    if (!entry.rows.columns.empty()) check(entry.rows, entry.argument || entry.special == Special::SendMessage,
                                           ReportKindName(kind));
  }
  for (const RowQuery& rows : kReportsByType) check(rows, true, "by type");
}

TEST_F(ReportServiceTest, ReportsAgreeWithTheSampleRestaurant) {
  EXPECT_EQ(Report({I(rkGetCharset)}).rows, (std::vector<std::vector<std::string>>{{"1251"}}));

  ParsedReport dates = Report({I(rkCashDate)});
  ASSERT_EQ(dates.rows.size(), 3u);
  EXPECT_EQ(dates.rows[2][4], "open");
  EXPECT_EQ(dates.rows[0][4], "closed");

  EXPECT_EQ(Report({I(rkOpenSum), I(kOpenDate)}).rows[0][1], "4");
  // A day without open orders still answers with one row of zeros and not with an empty report.
  ParsedReport closedDay = Report({I(rkOpenSum), I(kClosedDate)});
  EXPECT_EQ(closedDay.rows[0][1], "0");
  EXPECT_EQ(closedDay.rows[0][3], "0.00");

  // The four open orders make four busy tables over the three halls.
  int busy = 0;
  for (int plan = 1; plan <= 3; ++plan)
    for (const auto& row : Report({I(rkHallTables), I(plan)}).rows) busy += row[4] == "busy";
  // Equal to the number of open orders as long as each one has a table to itself; two open orders
  // on one table would make one busy row.
  EXPECT_EQ(busy, 4);

  ReportResult positions = service_.Run(Args{I(rkHallTblPosBinArray), I(1)});
  EXPECT_EQ(positions.code, 10);
  EXPECT_EQ(ParseReportText(positions.text).rows.size(), 10u);

  // Names travel in Windows-1251.
  ParsedReport staff = Report({I(rkPersonal)});
  EXPECT_EQ(staff.rows[0][1], "101");
  EXPECT_EQ(staff.rows[0][2], ToNetworkText("Иванова Анна"));

  // A check: its dish sums less the discount equal its payments.
  for (int check = 1; check <= 10; ++check) {
    // Counted in kopecks. Dish rows and the negative discount row are added and payments
    // subtracted: dishes of 800.00, a discount of 80.00 and payments of 720.00 give 80000 - 8000 -
    // 72000 = 0.
    int64_t balance = 0;
    for (const auto& row : Report({I(rkCheck), I(check)}).rows)
      balance += row[3] == "payment" ? -Kopecks(row[7]) : Kopecks(row[7]);
    EXPECT_EQ(balance, 0) << "check " << check;
  }

  // Sales by category add up to the dishes report of the same day.
  int64_t byCategory = 0, byDish = 0;
  // Both reports select the dish lines by the cash date of their order and differ in the grouping,
  // so the totals have to match.
  for (const auto& row : Report({I(rkReportByType), I(1), I(kClosedDate)}).rows) byCategory += Kopecks(row[2]);
  for (const auto& row : Report({I(rkDishes), I(kClosedDate)}).rows) byDish += Kopecks(row[4]);
  EXPECT_EQ(byCategory, byDish);
  EXPECT_FALSE(Report({I(rkReportByType), I(2), I(kClosedDate)}).rows.empty());
  EXPECT_FALSE(Report({I(rkReportByType), I(3), I(kClosedDate)}).rows.empty());
}

TEST_F(ReportServiceTest, SendMessageStoresTheTextLiterally) {
  // Holds what could break on the way: a quote followed by SQL, a tab, and a backslash followed by
  // the letter n, which must not come back as a line break.
  std::string body = ToNetworkText("Столу 5 счёт'); DROP TABLE messages; --\tи\\n");
  ParsedReport ack = Report({I(rkSendMessage), T(ToNetworkText("Касса 2")), T(body)});
  ASSERT_EQ(ack.rows.size(), 1u);
  EXPECT_EQ(ack.rows[0][1], ToNetworkText("Касса 2"));
  // The database counts characters and size() counts bytes. They agree because the body is in
  // Windows-1251, one byte to a character.
  EXPECT_EQ(ack.rows[0][3], std::to_string(body.size()));
  EXPECT_EQ(ack.rows[0][4], "stored");
  EXPECT_EQ(ack.title[2], body);

  // Reads past the service to see what was stored: the texts must be there in UTF-8, not in the
  // network's code page.
  SqliteStatement st = db_.Sql().Prepare("SELECT receiver, body FROM messages WHERE id = ?");
  st.Bind(1, static_cast<int64_t>(std::stoll(ack.rows[0][0])));
  ASSERT_TRUE(st.Step());
  EXPECT_EQ(st.Text(0), "Касса 2");
  EXPECT_EQ(st.Text(1), "Столу 5 счёт'); DROP TABLE messages; --\tи\\n");
}

TEST_F(ReportServiceTest, BadCallsFailWithAClearReason) {
  // The reason is a fragment to be found in the message, so a case can leave out the parts it does
  // not care about.
  struct Case {
    Args args;
    const char* reason;
  };
  // Covers both ends of each rule where it has them: kinds -1 and 24 lie just outside 0 to 23, and
  // a message of 1001 characters is one over the limit.
  const std::vector<Case> cases = {
      {{}, "expects the report kind as argument 0"},
      {{T("2")}, "argument 0 (report kind) must be an integer, got a text (tag 11)"},
      {{I(24)}, "unknown report kind 24"},
      {{I(-1)}, "unknown report kind -1"},
      {{I(rkHallPlan), T("x"), I(7), T("/tmp/")}, "rkHallPlan: argument 1 (hall plan id) must be an integer"},
      {{I(rkHallPlan), I(1)}, "rkHallPlan expects 3 arguments (hall plan id, file number, folder)"},
      {{I(rkHallPlan), I(4), I(7), T("/tmp/")}, "rkHallPlan: no hall plan 4"},
      {{I(rkCashDate), I(1)}, "rkCashDate expects 0 arguments after the report kind, got 1"},
      {{I(rkOrders)}, "rkOrders expects 1 argument (cash date id) after the report kind, got 0"},
      {{I(rkOrders), I(1), I(2)}, "got 2"},
      {{I(rkOrders), T("1")}, "rkOrders: argument 1 (cash date id) must be an integer, got a text (tag 11)"},
      {{I(rkOrders), CallValue::OfOther(3)}, "got a value of tag 3"},
      {{I(rkOrders), I(99)}, "rkOrders: no cash date 99"},
      {{I(rkOrder), I(100000)}, "rkOrder: no order 100000"},
      {{I(rkCheck), I(0)}, "rkCheck: no check 0"},
      {{I(rkHallTables), I(4)}, "rkHallTables: no hall plan 4"},
      {{I(rkHallTblPosBinArray), I(-7)}, "no hall plan -7"},
      {{I(rkReportByType), I(4), I(1)}, "rkReportByType: no report type 4"},
      {{I(rkReportByType), I(1)}, "expects 2 arguments (report type, cash date id)"},
      {{I(rkHallPlanID), I(99)}, "rkHallPlanID: no table number 99"},
      {{I(rkSendMessage), T(""), T("x")}, "argument 1 (receiver) must not be empty"},
      {{I(rkSendMessage), T("Bar"), T(std::string(1001, 'x'))}, "argument 2 (message) is longer than 1000"},
      {{I(rkSendMessage), I(1), T("x")}, "argument 1 (receiver) must be a text"},
  };
  for (const Case& c : cases) EXPECT_NE(Failure(c.args).find(c.reason), std::string::npos) << Failure(c.args);
}

// The payload: "<N>;", N bytes of THallPlanItems, the stored BMP, one closing byte. The items are the plan's
// tables with the positions rkHallTblPosArray reports, busy tables in red.
TEST_F(ReportServiceTest, HallPlanPayloadCarriesTheTablesAndThePicture) {
  standart::LoadCompRW();
  for (int plan : {1, 2, 3}) {
    SCOPED_TRACE(plan);
    const std::string payload = service_.Run(Args{I(rkHallPlan), I(plan), I(7), T("/tmp/")}).text;
    const size_t separator = payload.find(';');
    ASSERT_NE(separator, std::string::npos);
    const size_t length = std::stoul(payload.substr(0, separator));
    // Printing the number again proves that the prefix is plain digits: "0120" would also parse as
    // 120 but would not compare equal.
    EXPECT_EQ(payload.substr(0, separator), std::to_string(length));
    monitor::THallPlanItems items;
    standart::ReadObjectFromText(&items, std::string_view(payload).substr(separator + 1, length));

    SqliteStatement picture = db_.Sql().Prepare("SELECT picture FROM hall_plans WHERE id = ?");
    picture.Bind(1, plan);
    ASSERT_TRUE(picture.Step());
    // The 2 stands for the semicolon and the closing byte. With "120;" in front, 120 bytes of
    // items and a picture of 1000 bytes, the payload has 1125 bytes, and 1125 - 3 - 120 - 2 =
    // 1000.
    EXPECT_EQ(payload.substr(separator + 1 + length, payload.size() - separator - length - 2), picture.Blob(0));
    EXPECT_EQ(payload.back(), '\0');

    // Both reports sort by table number, so one index means the same table in each, and the items
    // are expected in that order too.
    const ParsedReport positions = Report({I(rkHallTblPosArray), I(plan)});
    const ParsedReport states = Report({I(rkHallTables), I(plan)});
    ASSERT_EQ(items.Count(), static_cast<int32_t>(positions.rows.size()));
    for (int32_t i = 0; i < items.Count(); ++i) {
      const monitor::THallPlanItem& item = *items.Items(i);
      const std::vector<std::string>& row = positions.rows[static_cast<size_t>(i)];
      EXPECT_EQ(std::to_string(item.Id), row[0]);
      EXPECT_EQ(std::string(item.Text.View()), row[2]);
      EXPECT_EQ(std::to_string(item.Left), row[3]);
      EXPECT_EQ(std::to_string(item.Top), row[4]);
      EXPECT_EQ(std::to_string(item.TouchRange), row[5]);
      EXPECT_EQ(std::to_string(item.TextAlign), row[6]);
      EXPECT_EQ(std::to_string(item.FontType), row[7]);
      EXPECT_EQ(std::to_string(item.ImageIndex), row[9]);
      const bool busy = states.rows[static_cast<size_t>(i)][4] == "busy";
      // A free table keeps the stored colour from column 8 of the positions report; a busy one
      // must show red whatever is stored.
      EXPECT_EQ(item.FontColor, busy ? 0x0000FF : std::stoi(row[8])) << row[2];
      EXPECT_TRUE(item.Synchronized);
    }
  }
  // Done after the loop, which still needs the picture of plan 3.
  db_.Sql().ExecConstant("UPDATE hall_plans SET picture = NULL WHERE id = 3");
  EXPECT_EQ(Failure({I(rkHallPlan), I(3), I(7), T("/tmp/")}), "rkHallPlan: hall plan 3 has no picture");
  standart::UnloadCompRW();
}

TEST_F(ReportServiceTest, DatabaseFailuresBecomeCallErrors) {
  // Leaves the kinds that read dish lines with a query that can no longer run.
  db_.Sql().ExecConstant("DROP TABLE order_lines");
  EXPECT_NE(Failure({I(rkOrders), I(1)}).find("rkOrders: database failure"), std::string::npos);
  // The service goes on serving what still works.
  EXPECT_EQ(Report({I(rkCashDate)}).rows.size(), 3u);
}

}  // namespace
}  // namespace relayhub
