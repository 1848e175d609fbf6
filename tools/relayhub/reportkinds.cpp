#include "tools/relayhub/reportkinds.h"

namespace relayhub {

const char* ReportKindName(int64_t kind) {
  static constexpr const char* kNames[kReportKindCount] = {
      "rkCashDate",     "rkPeriod",      "rkOrders",          "rkBalance",            "rkOpenSum",
      "rkWtSum",        "rkDishes",      "rkMoney",           "rkPrintServ",          "rkOrder",
      "rkCheckList",    "rkCheck",       "rkPlan",            "rkHallPlans",          "rkHallPlan",
      "rkHallTables",   "rkPersonal",    "rkRegPersonal",     "rkSendMessage",        "rkGetCharset",
      "rkReportByType", "rkHallTblPosArray", "rkHallTblPosBinArray", "rkHallPlanID",
  };
  return kind >= 0 && kind < kReportKindCount ? kNames[kind] : nullptr;
}

}  // namespace relayhub
