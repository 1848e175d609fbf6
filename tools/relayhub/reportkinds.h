// The report kinds a client asks for, by their numbers on the wire: the monitor library's one table of kinds.
#pragma once

#include <cstdint>

#include "monitor/reportkind.h"

namespace relayhub {

using monitor::TMonReportKind;
using enum monitor::TMonReportKind;
inline constexpr int kReportKindCount = monitor::kReportKindCount;

// The kind's name ("rkOrders"); null outside 0..23.
const char* ReportKindName(int64_t kind);

}  // namespace relayhub
