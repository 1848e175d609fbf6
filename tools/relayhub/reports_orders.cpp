// Reports on orders, their dishes and the checks that closed them.
#include "tools/relayhub/reportbuilders.h"

namespace relayhub {

// Lists the orders of one cash date, open and closed alike. The LEFT JOIN repeats an order once
// per dish line and GROUP BY folds the copies back, so lines of 2 and 3 portions show as 5 dishes.
// An order without lines stays in the list, with coalesce turning its empty sums into 0.
ReportResult BuildOrders(SqliteDatabase& sql, const ReportArguments& args) {
  int64_t date = CashDateArgument(sql, args);
  ReportText report(args.Title(), {"Id", "Table", "Waiter", "Guests", "Opened", "Closed", "State", "Dishes", "Sum"});
  SqliteStatement st = sql.Prepare(
      "SELECT o.id, t.number, w.name, o.guests, o.opened_at, o.closed_at, "
      "  CASE WHEN o.closed_at IS NULL THEN 'open' ELSE 'closed' END, "
      "  coalesce(sum(l.quantity), 0), coalesce(sum(l.sum), 0) "
      "FROM orders o JOIN hall_tables t ON t.id = o.table_id JOIN personnel w ON w.id = o.waiter_id "
      "LEFT JOIN order_lines l ON l.order_id = o.id "
      "WHERE o.cash_date_id = ? GROUP BY o.id ORDER BY o.id");
  st.Bind(1, date);
  // The heading, the selected columns and these fields are three parallel lists of nine. A column
  // added to one has to be added at the same place in the other two.
  AddRows(report, st,
          {Field::Integer, Field::Integer, Field::Text, Field::Integer, Field::Text, Field::Text, Field::Text,
           Field::Integer, Field::Money});
  return Finish(report);
}

// Gives the order's own data again on each of its dish lines, so every row can be read alone.
ReportResult BuildOrder(SqliteDatabase& sql, const ReportArguments& args) {
  args.Expect({"order id"});
  int64_t order = args.Integer(0, "order id");
  // Checked apart from the report query because the inner join on order_lines returns no rows both
  // for an unknown order and for an order that has no lines yet.
  RequireRow(sql, "SELECT 1 FROM orders WHERE id = ?", order, args, "order");
  ReportText report(args.Title(), {"Order", "Table", "Waiter", "Opened", "Closed", "Line", "Code", "Dish",
                                   "Quantity", "Price", "Sum"});
  SqliteStatement st = sql.Prepare(
      "SELECT o.id, t.number, w.name, o.opened_at, o.closed_at, l.line_no, d.code, d.name, l.quantity, l.price, "
      "  l.sum "
      "FROM orders o JOIN hall_tables t ON t.id = o.table_id JOIN personnel w ON w.id = o.waiter_id "
      "JOIN order_lines l ON l.order_id = o.id JOIN dishes d ON d.id = l.dish_id "
      "WHERE o.id = ? ORDER BY l.line_no");
  st.Bind(1, order);
  AddRows(report, st,
          {Field::Integer, Field::Integer, Field::Text, Field::Text, Field::Text, Field::Integer, Field::Integer,
           Field::Text, Field::Integer, Field::Money, Field::Money});
  return Finish(report);
}

// Adds up each dish over the orders of the cash date. There is no condition on closed_at, so
// dishes of open orders count too, while a dish nobody ordered has no row.
ReportResult BuildDishes(SqliteDatabase& sql, const ReportArguments& args) {
  int64_t date = CashDateArgument(sql, args);
  ReportText report(args.Title(), {"Code", "Dish", "Category", "Quantity", "Sum"});
  // Grouping goes by the dish id, which keeps two dishes of the same name apart.
  SqliteStatement st = sql.Prepare(
      "SELECT d.code, d.name, d.category, sum(l.quantity), sum(l.sum) "
      "FROM order_lines l JOIN orders o ON o.id = l.order_id JOIN dishes d ON d.id = l.dish_id "
      "WHERE o.cash_date_id = ? GROUP BY d.id ORDER BY d.code");
  st.Bind(1, date);
  AddRows(report, st, {Field::Integer, Field::Text, Field::Text, Field::Integer, Field::Money});
  return Finish(report);
}

ReportResult BuildCheckList(SqliteDatabase& sql, const ReportArguments& args) {
  int64_t date = CashDateArgument(sql, args);
  ReportText report(args.Title(), {"Id", "Number", "Order", "Table", "Station", "Cashier", "Closed", "Total",
                                   "Discount", "Paid"});
  // The day is taken from the check itself, not from its order. The order is joined to reach the
  // table's number.
  SqliteStatement st = sql.Prepare(
      "SELECT c.id, c.number, c.order_id, t.number, s.name, p.name, c.closed_at, c.total, c.discount, c.paid "
      "FROM checks c JOIN orders o ON o.id = c.order_id JOIN hall_tables t ON t.id = o.table_id "
      "JOIN stations s ON s.id = c.station_id JOIN personnel p ON p.id = c.cashier_id "
      "WHERE c.cash_date_id = ? ORDER BY c.number");
  st.Bind(1, date);
  AddRows(report, st,
          {Field::Integer, Field::Integer, Field::Integer, Field::Integer, Field::Text, Field::Text, Field::Text,
           Field::Money, Field::Money, Field::Money});
  return Finish(report);
}

// One check as it was printed: its dish lines, the discount when there is one, then its payments. The dish sums
// less the discount equal the payments' sum.
ReportResult BuildCheck(SqliteDatabase& sql, const ReportArguments& args) {
  args.Expect({"check id"});
  int64_t check = args.Integer(0, "check id");
  RequireRow(sql, "SELECT 1 FROM checks WHERE id = ?", check, args, "check");
  ReportText report(args.Title(), {"Check", "Number", "Closed", "Kind", "Name", "Quantity", "Price", "Sum"});
  // The part column puts dishes (1) before the discount (2) and payments (3), and pos orders the
  // lines inside a part. The discount is negated so that the column adds up: dishes of 500.00 and
  // 300.00 with a discount of 80.00 give 500.00, 300.00 and -80.00, and the payments come to
  // 720.00.
  SqliteStatement st = sql.Prepare(
      "SELECT c.id, c.number, c.closed_at, 'dish', d.name, l.quantity, l.price, l.sum, 1 AS part, l.line_no AS pos "
      "FROM checks c JOIN order_lines l ON l.order_id = c.order_id JOIN dishes d ON d.id = l.dish_id "
      "WHERE c.id = ?1 "
      "UNION ALL "
      "SELECT c.id, c.number, c.closed_at, 'discount', 'Скидка', NULL, NULL, -c.discount, 2, 0 "
      "FROM checks c WHERE c.id = ?1 AND c.discount <> 0 "
      "UNION ALL "
      "SELECT c.id, c.number, c.closed_at, 'payment', cu.name, NULL, NULL, p.base_amount, 3, p.id "
      "FROM checks c JOIN payments p ON p.check_id = c.id JOIN currencies cu ON cu.id = p.currency_id "
      "WHERE c.id = ?1 "
      "ORDER BY part, pos");
  // All three SELECTs name the parameter ?1, so one Bind serves the whole union.
  st.Bind(1, check);
  // Eight fields for ten result columns: part and pos stand last and exist for the sorting.
  AddRows(report, st,
          {Field::Integer, Field::Integer, Field::Text, Field::Text, Field::Text, Field::Integer, Field::Money,
           Field::Money});
  return Finish(report);
}

}  // namespace relayhub
