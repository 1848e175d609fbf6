// "RPCGetMonReport": argument 0 is the report kind, the rest are the kind's own arguments (REPORTS.md). The answer
// is one report text; rkHallTblPosBinArray also gives a result code. The kinds are run from the one table of
// reporttable.h, with kept prepared statements and one transaction per request. Thread-safe: calls are served one
// at a time.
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

class ReportArguments;
class ReportWriter;
struct IdArgument;
struct RowQuery;

class ReportService {
 public:
  // The database must outlive the service.
  explicit ReportService(HubDatabase& db) : db_(db) {}

  // Raises CallError with the text the caller gets: unknown or unserved kind, bad arguments, unknown ids, a
  // database failure. The answer is written into `result`, whose text keeps its capacity: a caller that keeps the
  // object allocates nothing for the text of the next answer that fits.
  void Run(std::span<const CallValue> args, ReportResult& result);
  ReportResult Run(std::span<const CallValue> args) {
    ReportResult result;
    Run(args, result);
    return result;
  }

 private:
  void RunKind(int64_t kind, const ReportArguments& args, ReportResult& result);
  // Raises "<kind>: no <what> <id>" unless the argument's table has the id.
  void Require(const IdArgument& argument, int64_t id, const ReportArguments& args);
  // The rows of the query, one report row each; `id` is bound to parameter 1 when there is one.
  void WriteRows(ReportWriter& report, const RowQuery& rows, const int64_t* id);
  void HallPlan(const ReportArguments& args, ReportResult& result);
  void SendMessage(const ReportArguments& args, ReportWriter& report, const RowQuery& rows);

  std::mutex lock_;  // one SQLite connection, one call at a time
  HubDatabase& db_;
};

}  // namespace relayhub
