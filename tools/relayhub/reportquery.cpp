/*
 * Holds the query steps that report builders share: checking that an id exists, then turning
 * result rows into report rows.
 */
#include <string>
#include <vector>

#include "tools/relayhub/reportbuilders.h"

namespace relayhub {

// The statement must be bound already and have at least as many columns as there are fields.
void AddRows(ReportText& report, SqliteStatement& st, std::initializer_list<Field> fields) {
  std::vector<std::string> values(fields.size());
  while (st.Step()) {
    int column = 0;
    for (Field field : fields) {
      std::string& value = values[static_cast<size_t>(column)];
      // The strings are reused from row to row, so a NULL has to clear its field or the previous
      // row's value would show.
      if (st.IsNull(column)) value.clear();
      else if (field == Field::Integer) value = std::to_string(st.Integer(column));
      else if (field == Field::Money) value = FormatMoney(st.Integer(column));
      else value = st.Text(column);
      ++column;
    }
    report.AddRow(values);
  }
}

void RequireRow(SqliteDatabase& sql, std::string_view query, int64_t id, const ReportArguments& args,
                std::string_view what) {
  SqliteStatement st = sql.Prepare(query);
  st.Bind(1, id);
  if (!st.Step()) throw CallError(args.KindName() + ": no " + std::string(what) + " " + std::to_string(id));
}

// Expect comes before Integer, which needs the argument to be there.
int64_t CashDateArgument(SqliteDatabase& sql, const ReportArguments& args) {
  args.Expect({"cash date id"});
  int64_t id = args.Integer(0, "cash date id");
  RequireRow(sql, "SELECT 1 FROM cash_dates WHERE id = ?", id, args, "cash date");
  return id;
}

}  // namespace relayhub
