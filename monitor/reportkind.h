// The report kinds a host may ask for, 8-bit. Kinds 24 to 255 have no name; they are still sent to the server.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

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
inline constexpr int kReportKindCount = 24;

// The kind's name as the log lines show it; a kind without a name shows as its number in decimal.
rtl::AnsiString ReportKindName(uint8_t kind);
// The kind whose name equals `name` (exact letter case); none for an unknown name.
std::optional<uint8_t> ReportKindByName(std::string_view name);
// The name of a named kind, or null: the table itself, for the host helpers.
const char* ReportKindTableName(uint8_t kind);

}  // namespace monitor
