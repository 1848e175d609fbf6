// The report kinds a client asks for, by their numbers on the wire.
#pragma once

#include <cstdint>

namespace relayhub {

enum TMonReportKind : uint8_t {
  rkCashDate = 0,
  rkPeriod = 1,
  rkOrders = 2,
  rkBalance = 3,
  rkOpenSum = 4,
  rkWtSum = 5,
  rkDishes = 6,
  rkMoney = 7,
  rkPrintServ = 8,
  rkOrder = 9,
  rkCheckList = 10,
  rkCheck = 11,
  rkPlan = 12,
  rkHallPlans = 13,
  rkHallPlan = 14,
  rkHallTables = 15,
  rkPersonal = 16,
  rkRegPersonal = 17,
  rkSendMessage = 18,
  rkGetCharset = 19,
  rkReportByType = 20,
  rkHallTblPosArray = 21,
  rkHallTblPosBinArray = 22,
  rkHallPlanID = 23,
};
constexpr int kReportKindCount = 24;

// The kind's name ("rkOrders"); null outside 0..23.
const char* ReportKindName(int64_t kind);

}  // namespace relayhub
