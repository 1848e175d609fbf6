// The one table of the report kinds: for each kind, the argument it checks, the columns of its report, the query
// that gives the rows and how each column becomes a field. The report service runs the table; a few kinds add a
// step of their own (marked by `special`). Every query takes values only as bound parameters.
#pragma once

#include <array>
#include <string_view>

#include "tools/relayhub/reportkinds.h"

namespace relayhub {

// The one argument of a kind that reports on one row of a table, and how its existence is checked: a query that
// gives a row for the id bound to its one parameter. A kind whose id names no row is refused with
// "<kind>: no <what> <id>".
struct IdArgument {
  const char* name;  // for the messages: "cash date id"
  const char* existsSql;
  const char* what;  // "cash date"
};

inline constexpr IdArgument kCashDateArgument{"cash date id", "SELECT 1 FROM cash_dates WHERE id = ?", "cash date"};
inline constexpr IdArgument kHallPlanArgument{"hall plan id", "SELECT 1 FROM hall_plans WHERE id = ?", "hall plan"};

// A report's columns and rows: the names of its columns separated by blanks; one letter per column, in the same
// order, for how a value becomes a field (i integer, t UTF-8 text, m kopecks as roubles; NULL is always an empty
// field); the query, whose parameter 1 (the only "?", or "?1") is the kind's id argument when it has one.
struct RowQuery {
  std::string_view columns;
  std::string_view fields;
  const char* sql;
};

enum class Special {
  None,
  RowCountAsCode,  // the number of rows is also the result code (rkHallTblPosBinArray)
  ByType,          // two arguments; the first picks one of kReportsByType
  HallPlan,        // a hall plan payload instead of a report text
  SendMessage,     // stores the message, then reports the stored row
  Charset,         // the network's code page, from no query
};

struct ReportKindQuery {
  const IdArgument* argument;  // null: the kind takes no argument, unless `special` says otherwise
  RowQuery rows;
  Special special = Special::None;
};

// Indexed by report kind.
extern const std::array<ReportKindQuery, kReportKindCount> kReportQueries;

// rkReportByType, by report type 1 to 3; the cash date id is parameter 1.
extern const std::array<RowQuery, 3> kReportsByType;
inline constexpr const char* kReportTypeNames = "known: 1 sales by category, 2 sales by hour, 3 discounted checks";

// rkHallPlan: the plan's picture, and its tables as the labels of the picture.
inline constexpr const char* kHallPictureSql = "SELECT picture FROM hall_plans WHERE id = ?";
inline constexpr const char* kHallLabelsSql =
    "SELECT t.id, t.label, t.pos_left, t.pos_top, t.touch_range, t.text_align, t.font_type, t.font_color, "
    "  t.image_index, EXISTS(SELECT 1 FROM orders o WHERE o.table_id = t.id AND o.closed_at IS NULL) "
    "FROM hall_tables t WHERE t.hall_plan_id = ? ORDER BY t.number";

// rkSendMessage: the message is stored with the receiver and the body as parameters 1 and 2; the row query of
// the kind reports it by its new id.
inline constexpr const char* kStoreMessageSql =
    "INSERT INTO messages(receiver, body, sent_at) "
    "VALUES (?, ?, strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))";

}  // namespace relayhub
