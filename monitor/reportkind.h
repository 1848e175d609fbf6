// The report kinds a host may ask for, 8-bit: the one table of their numbers and names. The host header's ORB_RK_*
// constants and the enumeration are checked against it at compile time; the demo server takes its kinds from it.
// Kinds 24 to 255 have no name; they are still sent to the server.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "include/orbelin.h"
#include "platform/rtl/ansistring.h"

namespace monitor {

enum TMonReportKind : uint8_t {
  rkCashDate = 0,
  rkPeriod,
  rkOrders,
  rkBalance,
  rkOpenSum,
  rkWtSum,
  rkDishes,
  rkMoney,
  rkPrintServ,
  rkOrder,
  rkCheckList,
  rkCheck,
  rkPlan,
  rkHallPlans,
  rkHallPlan,  // the text result is a hall plan payload, turned into picture files
  rkHallTables,
  rkPersonal,
  rkRegPersonal,
  rkSendMessage,
  rkGetCharset,
  rkReportByType,
  rkHallTblPosArray,
  rkHallTblPosBinArray,  // the result code is the payload of the second result value
  rkHallPlanID,
};

struct ReportKindEntry {
  TMonReportKind kind;
  int hostKind;  // the ORB_RK_* constant of include/orbelin.h
  const char* name;
};

// Indexed by the kind.
inline constexpr ReportKindEntry kReportKinds[] = {
    {rkCashDate, ORB_RK_CASH_DATE, "rkCashDate"},
    {rkPeriod, ORB_RK_PERIOD, "rkPeriod"},
    {rkOrders, ORB_RK_ORDERS, "rkOrders"},
    {rkBalance, ORB_RK_BALANCE, "rkBalance"},
    {rkOpenSum, ORB_RK_OPEN_SUM, "rkOpenSum"},
    {rkWtSum, ORB_RK_WT_SUM, "rkWtSum"},
    {rkDishes, ORB_RK_DISHES, "rkDishes"},
    {rkMoney, ORB_RK_MONEY, "rkMoney"},
    {rkPrintServ, ORB_RK_PRINT_SERV, "rkPrintServ"},
    {rkOrder, ORB_RK_ORDER, "rkOrder"},
    {rkCheckList, ORB_RK_CHECK_LIST, "rkCheckList"},
    {rkCheck, ORB_RK_CHECK, "rkCheck"},
    {rkPlan, ORB_RK_PLAN, "rkPlan"},
    {rkHallPlans, ORB_RK_HALL_PLANS, "rkHallPlans"},
    {rkHallPlan, ORB_RK_HALL_PLAN, "rkHallPlan"},
    {rkHallTables, ORB_RK_HALL_TABLES, "rkHallTables"},
    {rkPersonal, ORB_RK_PERSONAL, "rkPersonal"},
    {rkRegPersonal, ORB_RK_REG_PERSONAL, "rkRegPersonal"},
    {rkSendMessage, ORB_RK_SEND_MESSAGE, "rkSendMessage"},
    {rkGetCharset, ORB_RK_GET_CHARSET, "rkGetCharset"},
    {rkReportByType, ORB_RK_REPORT_BY_TYPE, "rkReportByType"},
    {rkHallTblPosArray, ORB_RK_HALL_TBL_POS_ARRAY, "rkHallTblPosArray"},
    {rkHallTblPosBinArray, ORB_RK_HALL_TBL_POS_BIN_ARRAY, "rkHallTblPosBinArray"},
    {rkHallPlanID, ORB_RK_HALL_PLAN_ID, "rkHallPlanID"},
};
inline constexpr int kReportKindCount = static_cast<int>(std::size(kReportKinds));

namespace detail {
constexpr bool ReportKindsInOrder() {
  for (int k = 0; k < kReportKindCount; ++k)
    if (kReportKinds[k].kind != k || kReportKinds[k].hostKind != k) return false;
  return true;
}
}  // namespace detail
static_assert(detail::ReportKindsInOrder(), "each row's kind and host constant must equal its index");
static_assert(kReportKindCount == rkHallPlanID + 1, "the table names every kind");

// The kind's name as the log lines show it; a kind without a name shows as its number in decimal.
rtl::AnsiString ReportKindName(uint8_t kind);
// The kind whose name equals `name` (exact letter case); none for an unknown name.
std::optional<uint8_t> ReportKindByName(std::string_view name);
// The name of a named kind, or null: the table itself, for the host helpers.
inline const char* ReportKindTableName(uint8_t kind) {
  return kind < kReportKindCount ? kReportKinds[kind].name : nullptr;
}

}  // namespace monitor
