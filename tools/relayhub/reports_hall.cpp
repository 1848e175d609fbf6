// Reports on the hall plans and their tables.
#include "monitor/hallplanitems.h"
#include "monitor/hallplanpayload.h"
#include "tools/relayhub/hallplanpayload.h"
#include "tools/relayhub/networktext.h"
#include "tools/relayhub/reportbuilders.h"

namespace relayhub {
namespace {

// Red is the lowest byte here, the reverse of the RRGGBB order used on the web. Only BuildHallPlan
// applies this colour; the table position reports give the stored one.
constexpr int32_t kBusyColor = 0x0000FF;  // red: an order at the table is open

// The plan id, argument 1; `expected` names all the kind's arguments.
int64_t HallPlanArgument(SqliteDatabase& sql, const ReportArguments& args,
                         std::initializer_list<const char*> expected = {"hall plan id"}) {
  // The count is checked first so that index 0 exists. Whatever list a caller passes, the plan id
  // has to be its first entry.
  args.Expect(expected);
  int64_t plan = args.Integer(0, "hall plan id");
  RequireRow(sql, "SELECT 1 FROM hall_plans WHERE id = ?", plan, args, "hall plan");
  return plan;
}

// Shared by the two position kinds, which differ only in the result code. Each table gives one
// row, so the row count is also the number of tables.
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

// The table count is a subquery, so a plan without tables is still listed, with 0.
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
  // The lowest id among the open orders counts as the earliest, and choosing just one keeps each
  // table to a single row. For a free table the joined columns are NULL, so Order, Waiter, Guests
  // and Sum come out empty.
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
  // Fills the second member of the result, which Finish leaves empty for the other table reports.
  return {report.Text(), static_cast<int32_t>(report.RowCount())};
}

// The plan's picture and its tables as THallPlanItems; the host's file number and folder are the library's.
ReportResult BuildHallPlan(SqliteDatabase& sql, const ReportArguments& args) {
  // Only the plan id is read. The file number and folder are listed so that the count of three
  // arguments is accepted.
  const int64_t plan = HallPlanArgument(sql, args, {"hall plan id", "file number", "folder"});
  // This statement has to stay on its row until the return, where BlobView reads the picture from
  // it. The tables are therefore read through a second statement.
  SqliteStatement picture = sql.Prepare("SELECT picture FROM hall_plans WHERE id = ?");
  picture.Bind(1, plan);
  // The plan is known to exist at this point, so the usual case here is a NULL picture.
  if (!picture.Step() || picture.IsNull(0))
    throw CallError(args.KindName() + ": hall plan " + std::to_string(plan) + " has no picture");

  monitor::THallPlanItems items;
  SqliteStatement st = sql.Prepare(
      "SELECT t.id, t.label, t.pos_left, t.pos_top, t.touch_range, t.text_align, t.font_type, t.font_color, "
      "  t.image_index, EXISTS(SELECT 1 FROM orders o WHERE o.table_id = t.id AND o.closed_at IS NULL) "
      "FROM hall_tables t WHERE t.hall_plan_id = ? ORDER BY t.number");
  st.Bind(1, plan);
  // The column numbers below follow the order of the SELECT, so a change to one needs the same
  // change to the other.
  while (st.Step()) {
    auto* item = static_cast<monitor::THallPlanItem*>(items.CreateItem(static_cast<int32_t>(st.Integer(0)), nullptr));
    // The label is converted before it goes into the 40-character string, so the limit applies to
    // the network form of the text.
    item->Text = rtl::ShortStringOf<40>(ToNetworkText(st.Text(1)));
    item->Left = static_cast<int32_t>(st.Integer(2));
    item->Top = static_cast<int32_t>(st.Integer(3));
    item->TouchRange = static_cast<int32_t>(st.Integer(4));
    item->TextAlign = static_cast<monitor::THallItemTextAlign>(st.Integer(5));
    item->FontType = static_cast<uint8_t>(st.Integer(6));
    // Column 9 is the EXISTS result, 1 while the table has an open order. The busy colour then
    // replaces the table's own font colour in this payload only; nothing is written to the
    // database.
    item->FontColor = st.Integer(9) != 0 ? kBusyColor : static_cast<int32_t>(st.Integer(7));
    item->ImageIndex = static_cast<int32_t>(st.Integer(8));
    item->Synchronized = true;
  }
  return {monitor::FrameHallPlanPayload(WriteHallPlanItems(items), picture.BlobView(0)), std::nullopt};
}

ReportResult BuildHallPlanOfTable(SqliteDatabase& sql, const ReportArguments& args) {
  args.Expect({"table number"});
  int64_t number = args.Integer(0, "table number");
  // Without this check an unknown number would give an empty report. With it the client gets an
  // error such as "no table number 99".
  RequireRow(sql, "SELECT 1 FROM hall_tables WHERE number = ?", number, args, "table number");
  ReportText report(args.Title(), {"Plan", "Name", "Table", "Number"});
  // The search is by table number across all plans, so a number used in two halls gives a row for
  // each.
  SqliteStatement st = sql.Prepare(
      "SELECT h.id, h.name, t.id, t.number FROM hall_tables t JOIN hall_plans h ON h.id = t.hall_plan_id "
      "WHERE t.number = ?");
  st.Bind(1, number);
  AddRows(report, st, {Field::Integer, Field::Text, Field::Integer, Field::Integer});
  return Finish(report);
}

}  // namespace relayhub
