/*
 * Serves one report request from its raw arguments to the finished text. Run checks the kind,
 * takes the lock and opens a transaction, and RunKind then looks the kind up in the table of
 * queries. Ordinary kinds go through Require, which refuses unknown ids, and WriteRows, which
 * prints the query's rows. The hall plan, the message, the code page and the reports by type have
 * branches of their own. A failure leaves as a CallError, after the transaction has been rolled
 * back.
 */
#include "tools/relayhub/reportservice.h"

#include "monitor/hallplanitems.h"
#include "monitor/hallplanpayload.h"
#include "tools/relayhub/hallplanpayload.h"
#include "tools/relayhub/networktext.h"
#include "tools/relayhub/reportarguments.h"
#include "tools/relayhub/reportkinds.h"
#include "tools/relayhub/reporttable.h"
#include "tools/relayhub/reporttext.h"

namespace relayhub {
namespace {

constexpr int32_t kBusyColor = 0x0000FF;  // red: an order at the table is open
constexpr size_t kMaxReceiverLength = 64;
constexpr size_t kMaxMessageLength = 1000;
constexpr const char* kBegin = "BEGIN";
constexpr const char* kCommit = "COMMIT";
constexpr const char* kRollback = "ROLLBACK";

// One transaction per request, of kept statements: the reports of one request read one state of the database, and
// the locks of the file are taken once. Rolled back when the request fails.
class RequestTransaction {
 public:
  // If BEGIN throws, the object was never constructed, so the destructor does not run and no
  // rollback is tried for a transaction that was not opened.
  explicit RequestTransaction(SqliteDatabase& sql) : sql_(sql) { StatementUse(sql_.Kept(kBegin))->Run(); }
  // Runs while another exception may be on its way out. A SqliteError leaving a destructor would
  // end the process, so it is swallowed here.
  ~RequestTransaction() {
    if (done_) return;
    try {
      StatementUse(sql_.Kept(kRollback))->Run();
    } catch (const SqliteError&) {
      // A failed rollback leaves SQLite's own automatic rollback in charge.
    }
  }
  RequestTransaction(const RequestTransaction&) = delete;
  RequestTransaction& operator=(const RequestTransaction&) = delete;
  void Commit() {
    StatementUse(sql_.Kept(kCommit))->Run();
    // Set after COMMIT has succeeded. When COMMIT throws, done_ is still false and the destructor
    // rolls back.
    done_ = true;
  }

 private:
  SqliteDatabase& sql_;
  bool done_ = false;
};

}  // namespace

void ReportService::Run(std::span<const CallValue> args, ReportResult& result) {
  if (args.empty()) throw CallError("RPCGetMonReport expects the report kind as argument 0, got no arguments");
  if (args[0].type != CallValue::Type::Integer)
    throw CallError("RPCGetMonReport: argument 0 (report kind) must be an integer, got " + DescribeValue(args[0]));
  const int64_t kind = args[0].integer;
  // Besides giving the name, this is the range check for RunKind, which uses the kind as an array
  // index without testing it again.
  const char* name = ReportKindName(kind);
  if (!name) throw CallError("RPCGetMonReport: unknown report kind " + std::to_string(kind) + " (known: 0 to 23)");

  // The kind is cut off, so index 0 is the kind's first own argument, while messages count it as
  // argument 1.
  const ReportArguments reportArgs(name, args.subspan(1));
  // The caller may reuse the object, and a code left from an earlier answer would be sent along
  // with this one.
  result.code.reset();
  std::lock_guard<std::mutex> hold(lock_);
  try {
    // Declared after the lock and inside the try block, so commit or rollback is over before the
    // mutex is released and before the handler below runs.
    RequestTransaction transaction(db_.Sql());
    RunKind(kind, reportArgs, result);
    transaction.Commit();
  } catch (const SqliteError& e) {
    throw CallError(std::string(name) + ": database failure: " + e.what());
  }
}

void ReportService::RunKind(int64_t kind, const ReportArguments& args, ReportResult& result) {
  const ReportKindQuery& entry = kReportQueries[static_cast<size_t>(kind)];
  switch (entry.special) {
    case Special::HallPlan: return HallPlan(args, result);
    case Special::ByType: {
      args.Expect({"report type", kCashDateArgument.name});
      const int64_t type = args.Integer(0, "report type");
      const int64_t date = args.Integer(1, kCashDateArgument.name);
      // Types count from 1: with three entries, type 3 reads index 2 and type 4 is refused. The
      // type is tested before the date is looked up.
      if (type < 1 || type > static_cast<int64_t>(kReportsByType.size()))
        throw CallError(args.KindName() + ": no report type " + std::to_string(type) + " (" + kReportTypeNames +
                        ")");
      Require(kCashDateArgument, date, args);
      ReportWriter report(result.text);
      args.WriteTitle(report);
      WriteRows(report, kReportsByType[static_cast<size_t>(type - 1)], &date);
      return;
    }
    case Special::SendMessage: {
      ReportWriter report(result.text);
      return SendMessage(args, report, entry.rows);
    }
    case Special::Charset: {
      args.Expect({});
      ReportWriter report(result.text);
      args.WriteTitle(report);
      report.Columns(entry.rows.columns);
      report.Integer(kNetworkCodePage);
      report.EndLine();
      return;
    }
    case Special::None:
    case Special::RowCountAsCode: break;
  }
  int64_t id = 0;
  if (entry.argument) {
    args.Expect({entry.argument->name});
    id = args.Integer(0, entry.argument->name);
    // Comes before any output, so an unknown id is reported as such and not as an empty report.
    Require(*entry.argument, id, args);
  } else {
    args.Expect({});
  }
  ReportWriter report(result.text);
  args.WriteTitle(report);
  WriteRows(report, entry.rows, entry.argument ? &id : nullptr);
  // Valid once the rows are written: a plan with 10 tables gives code 10.
  if (entry.special == Special::RowCountAsCode) result.code = static_cast<int32_t>(report.RowCount());
}

void ReportService::Require(const IdArgument& argument, int64_t id, const ReportArguments& args) {
  StatementUse st(db_.Sql().Kept(argument.existsSql));
  st->Bind(1, id);
  if (!st->Step()) throw CallError(args.KindName() + ": no " + argument.what + " " + std::to_string(id));
}

// Prints as many columns as there are type letters, so result columns beyond them, such as the
// sort keys of rkCheck, are left out.
void ReportService::WriteRows(ReportWriter& report, const RowQuery& rows, const int64_t* id) {
  report.Columns(rows.columns);
  StatementUse st(db_.Sql().Kept(rows.sql));
  if (id) st->Bind(1, *id);
  while (st->Step()) {
    for (size_t column = 0; column < rows.fields.size(); ++column) {
      const int c = static_cast<int>(column);
      // NULL is tested first because SQLite reads a NULL number as 0, and a missing value would
      // then look like a real zero.
      if (st->IsNull(c)) report.Empty();
      else if (rows.fields[column] == 'i') report.Integer(st->Integer(c));
      else if (rows.fields[column] == 'm') report.Money(st->Integer(c));
      else report.Utf8(st->TextView(c));
    }
    report.EndLine();
  }
}

// The file number and folder are counted but not read. The picture statement stays on its row
// until the last line takes the blob from it.
void ReportService::HallPlan(const ReportArguments& args, ReportResult& result) {
  args.Expect({kHallPlanArgument.name, "file number", "folder"});
  const int64_t plan = args.Integer(0, kHallPlanArgument.name);
  Require(kHallPlanArgument, plan, args);
  StatementUse picture(db_.Sql().Kept(kHallPictureSql));
  picture->Bind(1, plan);
  if (!picture->Step() || picture->IsNull(0))
    throw CallError(args.KindName() + ": hall plan " + std::to_string(plan) + " has no picture");

  monitor::THallPlanItems items;
  StatementUse st(db_.Sql().Kept(kHallLabelsSql));
  st->Bind(1, plan);
  while (st->Step()) {
    auto* item = static_cast<monitor::THallPlanItem*>(items.CreateItem(static_cast<int32_t>(st->Integer(0)), nullptr));
    // Converted before it goes into the 40-character short string: a Cyrillic letter is one byte
    // in the network's code page and two in UTF-8.
    item->Text = rtl::ShortStringOf<40>(ToNetworkText(st->TextView(1)));
    item->Left = static_cast<int32_t>(st->Integer(2));
    item->Top = static_cast<int32_t>(st->Integer(3));
    item->TouchRange = static_cast<int32_t>(st->Integer(4));
    item->TextAlign = static_cast<monitor::THallItemTextAlign>(st->Integer(5));
    item->FontType = static_cast<uint8_t>(st->Integer(6));
    // Column 9 tells whether the table is busy. If it is, the busy colour replaces the stored one
    // from column 7.
    item->FontColor = st->Integer(9) != 0 ? kBusyColor : static_cast<int32_t>(st->Integer(7));
    item->ImageIndex = static_cast<int32_t>(st->Integer(8));
    item->Synchronized = true;
  }
  result.text = monitor::FrameHallPlanPayload(WriteHallPlanItems(items), picture->BlobView(0));
}

void ReportService::SendMessage(const ReportArguments& args, ReportWriter& report, const RowQuery& rows) {
  args.Expect({"receiver", "message"});
  const std::string receiver = FromNetworkText(args.Text(0, "receiver", kMaxReceiverLength));
  const std::string body = FromNetworkText(args.Text(1, "message", kMaxMessageLength));
  {
    // The inner block ends the use of the insert statement before the stored row is read back.
    StatementUse store(db_.Sql().Kept(kStoreMessageSql));
    store->BindAll(receiver, body).Run();
  }
  // Run still holds the lock, so no other call of the service can insert between the store and
  // this line.
  const int64_t id = db_.Sql().LastInsertId();
  args.WriteTitle(report);
  WriteRows(report, rows, &id);
}

}  // namespace relayhub
