/*
 * Turns report kinds into names and back through one table; a number outside it becomes decimal
 * text, an unknown name yields nullopt.
 */
#include "monitor/reportkind.h"

#include "platform/rtl/strutils.h"

namespace monitor {

rtl::AnsiString ReportKindName(uint8_t kind) {
  if (const char* name = ReportKindTableName(kind)) return rtl::AnsiString(name);
  return rtl::IntToStr(kind);
}

std::optional<uint8_t> ReportKindByName(std::string_view name) {
  for (const ReportKindEntry& entry : kReportKinds)
    if (name == entry.name) return entry.kind;
  return std::nullopt;
}

}  // namespace monitor
