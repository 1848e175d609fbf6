#include "monitor/reportkind.h"

#include "platform/rtl/strutils.h"

namespace monitor {
namespace {

constexpr const char* kNames[kReportKindCount] = {
    "rkCashDate",   "rkPeriod",      "rkOrders",       "rkBalance",         "rkOpenSum",
    "rkWtSum",      "rkDishes",      "rkMoney",        "rkPrintServ",       "rkOrder",
    "rkCheckList",  "rkCheck",       "rkPlan",         "rkHallPlans",       "rkHallPlan",
    "rkHallTables", "rkPersonal",    "rkRegPersonal",  "rkSendMessage",     "rkGetCharset",
    "rkReportByType", "rkHallTblPosArray", "rkHallTblPosBinArray", "rkHallPlanID",
};

}  // namespace

const char* ReportKindTableName(uint8_t kind) { return kind < kReportKindCount ? kNames[kind] : nullptr; }

rtl::AnsiString ReportKindName(uint8_t kind) {
  if (const char* name = ReportKindTableName(kind)) return rtl::AnsiString(name);
  return rtl::IntToStr(kind);
}

std::optional<uint8_t> ReportKindByName(std::string_view name) {
  for (int k = 0; k < kReportKindCount; ++k)
    if (name == kNames[k]) return static_cast<uint8_t>(k);
  return std::nullopt;
}

}  // namespace monitor
