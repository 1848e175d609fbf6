// "RPCGetMonReport": argument 0 is the report kind, the rest are the kind's own arguments (REPORTS.md). The answer
// is one report text; rkHallTblPosBinArray also gives a result code. Thread-safe: calls are served one at a time.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "tools/relayhub/callvalue.h"
#include "tools/relayhub/hubdatabase.h"

namespace relayhub {

struct ReportResult {
  std::string text;             // Windows-1251, sent as a counted text (tag 11)
  std::optional<int32_t> code;  // when set, sent as a second value (tag 0)
};

class ReportService {
 public:
  // The database must outlive the service.
  explicit ReportService(HubDatabase& db) : db_(db) {}

  // Raises CallError with the text the caller gets: unknown or unserved kind, bad arguments, unknown ids, a
  // database failure.
  ReportResult Run(std::span<const CallValue> args);

 private:
  std::mutex lock_;  // one SQLite connection, one call at a time
  HubDatabase& db_;
};

}  // namespace relayhub
