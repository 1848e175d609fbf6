/*
 * Turns a kind's number into its name, checking the range before the table is indexed.
 */
#include "tools/relayhub/reportkinds.h"

namespace relayhub {

const char* ReportKindName(int64_t kind) {
  return kind >= 0 && kind < kReportKindCount ? monitor::kReportKinds[kind].name : nullptr;
}

}  // namespace relayhub
