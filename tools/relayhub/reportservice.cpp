#include "tools/relayhub/reportservice.h"

#include <array>

#include "tools/relayhub/reportbuilders.h"
#include "tools/relayhub/reportkinds.h"

namespace relayhub {
namespace {

// Indexed by report kind.
constexpr std::array<ReportBuilder, kReportKindCount> kBuilders = {
    BuildCashDates,       // rkCashDate
    BuildPeriods,         // rkPeriod
    BuildOrders,          // rkOrders
    BuildBalance,         // rkBalance
    BuildOpenSum,         // rkOpenSum
    BuildWaiterSums,      // rkWtSum
    BuildDishes,          // rkDishes
    BuildMoney,           // rkMoney
    BuildPrintServers,    // rkPrintServ
    BuildOrder,           // rkOrder
    BuildCheckList,       // rkCheckList
    BuildCheck,           // rkCheck
    BuildPlan,            // rkPlan
    BuildHallPlans,       // rkHallPlans
    BuildHallPlan,        // rkHallPlan
    BuildHallTables,      // rkHallTables
    BuildPersonnel,       // rkPersonal
    BuildRegistrations,   // rkRegPersonal
    BuildSendMessage,     // rkSendMessage
    BuildCharset,         // rkGetCharset
    BuildReportByType,    // rkReportByType
    BuildTablePositions,  // rkHallTblPosArray
    BuildTablePositionsWithCount,  // rkHallTblPosBinArray
    BuildHallPlanOfTable,          // rkHallPlanID
};

}  // namespace

ReportResult ReportService::Run(std::span<const CallValue> args) {
  if (args.empty()) throw CallError("RPCGetMonReport expects the report kind as argument 0, got no arguments");
  if (args[0].type != CallValue::Type::Integer)
    throw CallError("RPCGetMonReport: argument 0 (report kind) must be an integer, got " + DescribeValue(args[0]));
  int64_t kind = args[0].integer;
  const char* name = ReportKindName(kind);
  if (!name) throw CallError("RPCGetMonReport: unknown report kind " + std::to_string(kind) + " (known: 0 to 23)");
  ReportBuilder builder = kBuilders[static_cast<size_t>(kind)];

  ReportArguments reportArgs(name, args.subspan(1));
  std::lock_guard<std::mutex> hold(lock_);
  try {
    return builder(db_.Sql(), reportArgs);
  } catch (const SqliteError& e) {
    throw CallError(std::string(name) + ": database failure: " + e.what());
  }
}

}  // namespace relayhub
