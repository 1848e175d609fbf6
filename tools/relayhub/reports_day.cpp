// Reports on the business day: cash dates, periods, plan, balance, open sums, waiter sums, money, by type.
#include "tools/relayhub/reportbuilders.h"

namespace relayhub {

// The empty list refuses any argument. A day without closed_at shows as 'open' with an empty
// Closed field.
ReportResult BuildCashDates(SqliteDatabase& sql, const ReportArguments& args) {
  args.Expect({});
  ReportText report(args.Title(), {"Id", "Date", "Opened", "Closed", "State"});
  SqliteStatement st = sql.Prepare(
      "SELECT id, business_date, opened_at, closed_at, CASE WHEN closed_at IS NULL THEN 'open' ELSE 'closed' END "
      "FROM cash_dates ORDER BY business_date");
  AddRows(report, st, {Field::Integer, Field::Text, Field::Text, Field::Text, Field::Text});
  return Finish(report);
}

ReportResult BuildPeriods(SqliteDatabase& sql, const ReportArguments& args) {
  int64_t date = CashDateArgument(sql, args);
  ReportText report(args.Title(), {"Id", "Name", "Start", "End", "Orders", "Sum"});
  // Orders and sums are counted in separate subqueries. Joining the lines to a single count would
  // count an order with three lines three times. coalesce turns the NULL sum of a period without
  // orders into 0, which prints as an amount instead of an empty field.
  SqliteStatement st = sql.Prepare(
      "SELECT p.id, p.name, p.starts_at, p.ends_at, "
      "  (SELECT count(*) FROM orders o WHERE o.period_id = p.id), "
      "  (SELECT coalesce(sum(l.sum), 0) FROM orders o JOIN order_lines l ON l.order_id = o.id "
      "   WHERE o.period_id = p.id) "
      "FROM periods p WHERE p.cash_date_id = ? ORDER BY p.starts_at, p.id");
  st.Bind(1, date);
  AddRows(report, st, {Field::Integer, Field::Text, Field::Text, Field::Text, Field::Integer, Field::Money});
  return Finish(report);
}

// Compares each period's planned sum with what was paid on the checks of its orders. Order lines
// without a check therefore do not count as actual, unlike in BuildPeriods.
ReportResult BuildPlan(SqliteDatabase& sql, const ReportArguments& args) {
  int64_t date = CashDateArgument(sql, args);
  ReportText report(args.Title(), {"Period", "Planned", "Actual", "Percent"});
  SqliteStatement st = sql.Prepare(
      "SELECT p.name, p.planned_sum, "
      "  (SELECT coalesce(sum(c.paid), 0) FROM checks c JOIN orders o ON o.id = c.order_id "
      "   WHERE o.period_id = p.id) "
      "FROM periods p WHERE p.cash_date_id = ? ORDER BY p.starts_at, p.id");
  st.Bind(1, date);
  // The percentage is not a column of the query, so the rows are built here instead of in AddRows.
  while (st.Step()) {
    int64_t planned = st.Integer(1);
    int64_t actual = st.Integer(2);
    // Integer division cuts the fraction off: 199999 of 200000 gives 99, not 100. A period without
    // a positive plan shows 0, which also avoids dividing by zero.
    int64_t percent = planned > 0 ? actual * 100 / planned : 0;
    report.AddRow({st.Text(0), FormatMoney(planned), FormatMoney(actual), std::to_string(percent)});
  }
  return Finish(report);
}

// One row per station with its checks of the day, and what was paid on them in cash and by card.
ReportResult BuildBalance(SqliteDatabase& sql, const ReportArguments& args) {
  int64_t date = CashDateArgument(sql, args);
  ReportText report(args.Title(), {"Station", "Checks", "Total", "Discount", "Paid", "Cash", "Card"});
  // The date condition stands in the ON clause, so a station without checks that day stays in the
  // report with zeros. Payments are summed in subqueries because joining them would repeat a
  // check's total for each of its payments. A payment in a currency of another kind appears in
  // neither Cash nor Card.
  SqliteStatement st = sql.Prepare(
      "SELECT s.name, count(c.id), coalesce(sum(c.total), 0), coalesce(sum(c.discount), 0), "
      "  coalesce(sum(c.paid), 0), "
      "  (SELECT coalesce(sum(p.base_amount), 0) FROM payments p JOIN checks k ON k.id = p.check_id "
      "   JOIN currencies cu ON cu.id = p.currency_id "
      "   WHERE k.station_id = s.id AND k.cash_date_id = ?1 AND cu.kind = 'cash'), "
      "  (SELECT coalesce(sum(p.base_amount), 0) FROM payments p JOIN checks k ON k.id = p.check_id "
      "   JOIN currencies cu ON cu.id = p.currency_id "
      "   WHERE k.station_id = s.id AND k.cash_date_id = ?1 AND cu.kind = 'card') "
      "FROM stations s LEFT JOIN checks c ON c.station_id = s.id AND c.cash_date_id = ?1 "
      "GROUP BY s.id ORDER BY s.id");
  // The query uses ?1 in three places, and this one bind fills them all.
  st.Bind(1, date);
  AddRows(report, st,
          {Field::Text, Field::Integer, Field::Money, Field::Money, Field::Money, Field::Money, Field::Money});
  return Finish(report);
}

ReportResult BuildOpenSum(SqliteDatabase& sql, const ReportArguments& args) {
  int64_t date = CashDateArgument(sql, args);
  ReportText report(args.Title(), {"Date", "Orders", "Guests", "Sum"});
  // The test for open orders is part of the join, so a date without any still gives its one row,
  // with zeros. The inner sum is NULL for an order without lines; the outer sum skips it, and
  // coalesce covers the case where nothing is left.
  SqliteStatement st = sql.Prepare(
      "SELECT d.business_date, count(o.id), coalesce(sum(o.guests), 0), "
      "  coalesce(sum((SELECT sum(l.sum) FROM order_lines l WHERE l.order_id = o.id)), 0) "
      "FROM cash_dates d LEFT JOIN orders o ON o.cash_date_id = d.id AND o.closed_at IS NULL "
      "WHERE d.id = ? GROUP BY d.id");
  st.Bind(1, date);
  AddRows(report, st, {Field::Text, Field::Integer, Field::Integer, Field::Money});
  return Finish(report);
}

// Lists every person with the role 'waiter', including those without orders that day. Orders held
// by staff in other roles do not appear.
ReportResult BuildWaiterSums(SqliteDatabase& sql, const ReportArguments& args) {
  int64_t date = CashDateArgument(sql, args);
  ReportText report(args.Title(), {"Code", "Waiter", "Orders", "Guests", "Closed", "Open"});
  // order_sums first reduces each order to one row with its total, so guests are not multiplied by
  // the number of lines. The CASE expressions have no ELSE: an order gives NULL to the column it
  // does not belong to, and sum skips it.
  SqliteStatement st = sql.Prepare(
      "WITH order_sums AS (SELECT o.id, o.waiter_id, o.guests, o.closed_at, "
      "  (SELECT coalesce(sum(l.sum), 0) FROM order_lines l WHERE l.order_id = o.id) AS total "
      "  FROM orders o WHERE o.cash_date_id = ?1) "
      "SELECT w.code, w.name, count(s.id), coalesce(sum(s.guests), 0), "
      "  coalesce(sum(CASE WHEN s.closed_at IS NOT NULL THEN s.total END), 0), "
      "  coalesce(sum(CASE WHEN s.closed_at IS NULL THEN s.total END), 0) "
      "FROM personnel w LEFT JOIN order_sums s ON s.waiter_id = w.id "
      "WHERE w.role = 'waiter' GROUP BY w.id ORDER BY w.code");
  st.Bind(1, date);
  AddRows(report, st, {Field::Integer, Field::Text, Field::Integer, Field::Integer, Field::Money, Field::Money});
  return Finish(report);
}

ReportResult BuildMoney(SqliteDatabase& sql, const ReportArguments& args) {
  int64_t date = CashDateArgument(sql, args);
  ReportText report(args.Title(), {"Code", "Currency", "Kind", "Payments", "Amount", "Base"});
  // The payments are narrowed to the day before the LEFT JOIN. A date condition in an outer WHERE
  // would drop the currencies without payments, which are meant to show zeros. A payment belongs
  // to the cash date of its check.
  SqliteStatement st = sql.Prepare(
      "WITH day_payments AS (SELECT p.* FROM payments p JOIN checks c ON c.id = p.check_id "
      "  WHERE c.cash_date_id = ?1) "
      "SELECT cu.code, cu.name, cu.kind, count(p.id), coalesce(sum(p.amount), 0), coalesce(sum(p.base_amount), 0) "
      "FROM currencies cu LEFT JOIN day_payments p ON p.currency_id = cu.id GROUP BY cu.id ORDER BY cu.id");
  st.Bind(1, date);
  AddRows(report, st, {Field::Text, Field::Text, Field::Text, Field::Integer, Field::Money, Field::Money});
  return Finish(report);
}

// Offers three different reports under one kind, each with its own columns. It cannot use
// CashDateArgument, which accepts exactly one argument, so it makes the same date check itself.
ReportResult BuildReportByType(SqliteDatabase& sql, const ReportArguments& args) {
  args.Expect({"report type", "cash date id"});
  int64_t type = args.Integer(0, "report type");
  int64_t date = args.Integer(1, "cash date id");
  // The type is checked before the date, so an unknown type is refused without a query.
  if (type < 1 || type > 3)
    throw CallError(args.KindName() + ": no report type " + std::to_string(type) +
                    " (known: 1 sales by category, 2 sales by hour, 3 discounted checks)");
  RequireRow(sql, "SELECT 1 FROM cash_dates WHERE id = ?", date, args, "cash date");
  if (type == 1) {
    ReportText report(args.Title(), {"Category", "Quantity", "Sum"});
    // These are inner joins, so a category with nothing sold that day has no row.
    SqliteStatement st = sql.Prepare(
        "SELECT d.category, sum(l.quantity), sum(l.sum) FROM order_lines l JOIN orders o ON o.id = l.order_id "
        "JOIN dishes d ON d.id = l.dish_id WHERE o.cash_date_id = ? GROUP BY d.category ORDER BY d.category");
    st.Bind(1, date);
    AddRows(report, st, {Field::Text, Field::Integer, Field::Money});
    return Finish(report);
  }
  if (type == 2) {
    ReportText report(args.Title(), {"Hour", "Checks", "Paid"});
    // substr counts from 1, so characters 12 and 13 of "YYYY-MM-DD 09:15:00" are "09", and the
    // cast makes that 9. Hours without checks are left out.
    SqliteStatement st = sql.Prepare(
        "SELECT CAST(substr(closed_at, 12, 2) AS INTEGER) AS hour, count(*), sum(paid) FROM checks "
        "WHERE cash_date_id = ? GROUP BY hour ORDER BY hour");
    st.Bind(1, date);
    AddRows(report, st, {Field::Integer, Field::Integer, Field::Money});
    return Finish(report);
  }
  // type 3: the discounted checks
  ReportText report(args.Title(), {"Check", "Number", "Total", "Discount", "Paid"});
  // The range check above leaves only type 3 here. A day without discounts gives a report with no
  // rows.
  SqliteStatement st = sql.Prepare(
      "SELECT id, number, total, discount, paid FROM checks WHERE cash_date_id = ? AND discount > 0 ORDER BY id");
  st.Bind(1, date);
  AddRows(report, st, {Field::Integer, Field::Integer, Field::Money, Field::Money, Field::Money});
  return Finish(report);
}

}  // namespace relayhub
