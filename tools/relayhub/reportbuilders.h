// The builders of the report kinds, grouped by subject over several sources, and the helpers they share.
// A builder checks its arguments, queries with bound parameters only and returns the finished report.
#pragma once

#include <initializer_list>
#include <string_view>

#include "tools/relayhub/reportarguments.h"
#include "tools/relayhub/reportservice.h"
#include "tools/relayhub/reporttext.h"
#include "tools/relayhub/sqlite.h"

namespace relayhub {

using ReportBuilder = ReportResult (*)(SqliteDatabase& sql, const ReportArguments& args);

// Business day: cash dates, periods, plan, balance, open sums, waiter sums, money, reports by type.
ReportResult BuildCashDates(SqliteDatabase& sql, const ReportArguments& args);
ReportResult BuildPeriods(SqliteDatabase& sql, const ReportArguments& args);
ReportResult BuildPlan(SqliteDatabase& sql, const ReportArguments& args);
ReportResult BuildBalance(SqliteDatabase& sql, const ReportArguments& args);
ReportResult BuildOpenSum(SqliteDatabase& sql, const ReportArguments& args);
ReportResult BuildWaiterSums(SqliteDatabase& sql, const ReportArguments& args);
ReportResult BuildMoney(SqliteDatabase& sql, const ReportArguments& args);
ReportResult BuildReportByType(SqliteDatabase& sql, const ReportArguments& args);
// Orders and checks.
ReportResult BuildOrders(SqliteDatabase& sql, const ReportArguments& args);
ReportResult BuildOrder(SqliteDatabase& sql, const ReportArguments& args);
ReportResult BuildDishes(SqliteDatabase& sql, const ReportArguments& args);
ReportResult BuildCheckList(SqliteDatabase& sql, const ReportArguments& args);
ReportResult BuildCheck(SqliteDatabase& sql, const ReportArguments& args);
// Halls. rkHallPlan answers a hall plan payload instead of a report text.
ReportResult BuildHallPlans(SqliteDatabase& sql, const ReportArguments& args);
ReportResult BuildHallPlan(SqliteDatabase& sql, const ReportArguments& args);
ReportResult BuildHallTables(SqliteDatabase& sql, const ReportArguments& args);
ReportResult BuildTablePositions(SqliteDatabase& sql, const ReportArguments& args);
ReportResult BuildTablePositionsWithCount(SqliteDatabase& sql, const ReportArguments& args);
ReportResult BuildHallPlanOfTable(SqliteDatabase& sql, const ReportArguments& args);
// Staff and station services.
ReportResult BuildPersonnel(SqliteDatabase& sql, const ReportArguments& args);
ReportResult BuildRegistrations(SqliteDatabase& sql, const ReportArguments& args);
ReportResult BuildSendMessage(SqliteDatabase& sql, const ReportArguments& args);
ReportResult BuildPrintServers(SqliteDatabase& sql, const ReportArguments& args);
ReportResult BuildCharset(SqliteDatabase& sql, const ReportArguments& args);

// How a statement column becomes a report field; NULL always becomes an empty field.
enum class Field { Integer, Text, Money };

// Steps through the statement and adds one report row per result row, column i formatted by fields[i].
void AddRows(ReportText& report, SqliteStatement& st, std::initializer_list<Field> fields);
// Raises CallError "<kind>: no <what> <id>" unless the query, with the id bound to its one parameter, gives a row.
void RequireRow(SqliteDatabase& sql, std::string_view query, int64_t id, const ReportArguments& args,
                std::string_view what);
// Reads the one argument of the kinds that report on a cash date, and checks that the date exists.
int64_t CashDateArgument(SqliteDatabase& sql, const ReportArguments& args);
inline ReportResult Finish(const ReportText& report) { return {report.Text(), std::nullopt}; }

}  // namespace relayhub
