// Reports on the hall plans and their tables.
#include "tools/relayhub/reportbuilders.h"

namespace relayhub {
namespace {

int64_t HallPlanArgument(SqliteDatabase& sql, const ReportArguments& args) {
  args.Expect({"hall plan id"});
  int64_t plan = args.Integer(0, "hall plan id");
  RequireRow(sql, "SELECT 1 FROM hall_plans WHERE id = ?", plan, args, "hall plan");
  return plan;
}

ReportText TablePositions(SqliteDatabase& sql, const ReportArguments& args) {
  int64_t plan = HallPlanArgument(sql, args);
  ReportText report(args.Title(), {"Id", "Number", "Label", "Left", "Top", "TouchRange", "TextAlign", "FontType",
                                   "FontColor", "ImageIndex"});
  SqliteStatement st = sql.Prepare(
      "SELECT id, number, label, pos_left, pos_top, touch_range, text_align, font_type, font_color, image_index "
      "FROM hall_tables WHERE hall_plan_id = ? ORDER BY number");
  st.Bind(1, plan);
  AddRows(report, st,
          {Field::Integer, Field::Integer, Field::Text, Field::Integer, Field::Integer, Field::Integer,
           Field::Integer, Field::Integer, Field::Integer, Field::Integer});
  return report;
}

}  // namespace

ReportResult BuildHallPlans(SqliteDatabase& sql, const ReportArguments& args) {
  args.Expect({});
  ReportText report(args.Title(), {"Id", "Name", "Width", "Height", "Tables"});
  SqliteStatement st = sql.Prepare(
      "SELECT h.id, h.name, h.width, h.height, (SELECT count(*) FROM hall_tables t WHERE t.hall_plan_id = h.id) "
      "FROM hall_plans h ORDER BY h.id");
  AddRows(report, st, {Field::Integer, Field::Text, Field::Integer, Field::Integer, Field::Integer});
  return Finish(report);
}

// A table is busy while an order on it is open; the earliest open order is shown.
ReportResult BuildHallTables(SqliteDatabase& sql, const ReportArguments& args) {
  int64_t plan = HallPlanArgument(sql, args);
  ReportText report(args.Title(),
                    {"Id", "Number", "Label", "Seats", "State", "Order", "Waiter", "Guests", "Sum"});
  SqliteStatement st = sql.Prepare(
      "SELECT t.id, t.number, t.label, t.seats, CASE WHEN o.id IS NULL THEN 'free' ELSE 'busy' END, o.id, w.name, "
      "  o.guests, (SELECT sum(l.sum) FROM order_lines l WHERE l.order_id = o.id) "
      "FROM hall_tables t "
      "LEFT JOIN orders o ON o.id = (SELECT min(x.id) FROM orders x WHERE x.table_id = t.id AND x.closed_at IS NULL) "
      "LEFT JOIN personnel w ON w.id = o.waiter_id "
      "WHERE t.hall_plan_id = ? ORDER BY t.number");
  st.Bind(1, plan);
  AddRows(report, st,
          {Field::Integer, Field::Integer, Field::Text, Field::Integer, Field::Text, Field::Integer, Field::Text,
           Field::Integer, Field::Money});
  return Finish(report);
}

ReportResult BuildTablePositions(SqliteDatabase& sql, const ReportArguments& args) {
  return Finish(TablePositions(sql, args));
}

// The same positions, with the number of tables as the result code.
ReportResult BuildTablePositionsWithCount(SqliteDatabase& sql, const ReportArguments& args) {
  ReportText report = TablePositions(sql, args);
  return {report.Text(), static_cast<int32_t>(report.RowCount())};
}

ReportResult BuildHallPlanOfTable(SqliteDatabase& sql, const ReportArguments& args) {
  args.Expect({"table number"});
  int64_t number = args.Integer(0, "table number");
  RequireRow(sql, "SELECT 1 FROM hall_tables WHERE number = ?", number, args, "table number");
  ReportText report(args.Title(), {"Plan", "Name", "Table", "Number"});
  SqliteStatement st = sql.Prepare(
      "SELECT h.id, h.name, t.id, t.number FROM hall_tables t JOIN hall_plans h ON h.id = t.hall_plan_id "
      "WHERE t.number = ?");
  st.Bind(1, number);
  AddRows(report, st, {Field::Integer, Field::Text, Field::Integer, Field::Integer});
  return Finish(report);
}

}  // namespace relayhub
