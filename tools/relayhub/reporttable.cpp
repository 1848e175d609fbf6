/*
 * Holds the constant data that turns a report kind into an answer: its id argument if it has one,
 * the column names, a type letter per column and the SQL. The service picks an entry by the kind
 * number, checks the id with the argument's existence query, binds it and prints the rows. A
 * second table holds the queries that one kind chooses by report type. Entries marked with a
 * Special need code of the service in addition to, or in place of, a query. Names, letters and
 * result columns correspond by position, so they have to be changed together.
 */
#include "tools/relayhub/reporttable.h"

namespace relayhub {
namespace {

// An argument consists of the name used when the arguments are counted and read, a query that
// finds a row if the id exists, and the words for the refusal, as in "rkOrder: no order 100000".
// Without the existence query an unknown order would look like an order with no lines, because the
// rkOrder query joins the lines and returns nothing for either.
constexpr IdArgument kOrderArgument{"order id", "SELECT 1 FROM orders WHERE id = ?", "order"};
// An unknown check matches none of the three SELECTs of the rkCheck query, so without this test
// the caller would get a heading with no rows under it. With the test, id 0 ends in "rkCheck: no
// check 0".
constexpr IdArgument kCheckArgument{"check id", "SELECT 1 FROM checks WHERE id = ?", "check"};
// Matched on the number of the table, unlike the arguments above, which go by row id. The
// rkHallPlanID query compares the same column, and the two have to stay alike: if one of them went
// by id, a number could pass the test and then find no row, or be refused although the table is
// there.
constexpr IdArgument kTableNumberArgument{"table number", "SELECT 1 FROM hall_tables WHERE number = ?",
                                          "table number"};

// The table positions of a plan, as rkHallTblPosArray and rkHallTblPosBinArray report them.
constexpr RowQuery kTablePositions{
    "Id Number Label Left Top TouchRange TextAlign FontType FontColor ImageIndex", "iitiiiiiii",
    "SELECT id, number, label, pos_left, pos_top, touch_range, text_align, font_type, font_color, image_index "
    "FROM hall_tables WHERE hall_plan_id = ? ORDER BY number"};

}  // namespace

// The position is the kind number, so an entry inserted or moved shifts the later kinds onto the
// wrong queries. In the letters, i is an integer, t a text and m an integer printed as money.
// rkBalance, rkOpenSum and rkMoney keep stations, dates and currencies without activity by LEFT
// JOIN, with coalesce giving 0; in rkBalance the day's condition therefore stands in ON, since in
// WHERE it would drop stations without checks. The percent of rkPlan is an integer division: 500
// of 1500 gives 50000 / 1500 = 33.
const std::array<ReportKindQuery, kReportKindCount> kReportQueries = {{
    // rkCashDate
    {nullptr,
     {"Id Date Opened Closed State", "itttt",
      "SELECT id, business_date, opened_at, closed_at, CASE WHEN closed_at IS NULL THEN 'open' ELSE 'closed' END "
      "FROM cash_dates ORDER BY business_date"}},
    // rkPeriod
    {&kCashDateArgument,
     {"Id Name Start End Orders Sum", "itttim",
      "SELECT p.id, p.name, p.starts_at, p.ends_at, "
      "  (SELECT count(*) FROM orders o WHERE o.period_id = p.id), "
      "  (SELECT coalesce(sum(l.sum), 0) FROM orders o JOIN order_lines l ON l.order_id = o.id "
      "   WHERE o.period_id = p.id) "
      "FROM periods p WHERE p.cash_date_id = ? ORDER BY p.starts_at, p.id"}},
    // rkOrders
    {&kCashDateArgument,
     {"Id Table Waiter Guests Opened Closed State Dishes Sum", "iititttim",
      "SELECT o.id, t.number, w.name, o.guests, o.opened_at, o.closed_at, "
      "  CASE WHEN o.closed_at IS NULL THEN 'open' ELSE 'closed' END, "
      "  coalesce(sum(l.quantity), 0), coalesce(sum(l.sum), 0) "
      "FROM orders o JOIN hall_tables t ON t.id = o.table_id JOIN personnel w ON w.id = o.waiter_id "
      "LEFT JOIN order_lines l ON l.order_id = o.id "
      "WHERE o.cash_date_id = ? GROUP BY o.id ORDER BY o.id"}},
    // rkBalance
    {&kCashDateArgument,
     {"Station Checks Total Discount Paid Cash Card", "timmmmm",
      "SELECT s.name, count(c.id), coalesce(sum(c.total), 0), coalesce(sum(c.discount), 0), "
      "  coalesce(sum(c.paid), 0), "
      "  (SELECT coalesce(sum(p.base_amount), 0) FROM payments p JOIN checks k ON k.id = p.check_id "
      "   JOIN currencies cu ON cu.id = p.currency_id "
      "   WHERE k.station_id = s.id AND k.cash_date_id = ?1 AND cu.kind = 'cash'), "
      "  (SELECT coalesce(sum(p.base_amount), 0) FROM payments p JOIN checks k ON k.id = p.check_id "
      "   JOIN currencies cu ON cu.id = p.currency_id "
      "   WHERE k.station_id = s.id AND k.cash_date_id = ?1 AND cu.kind = 'card') "
      "FROM stations s LEFT JOIN checks c ON c.station_id = s.id AND c.cash_date_id = ?1 "
      "GROUP BY s.id ORDER BY s.id"}},
    // rkOpenSum
    {&kCashDateArgument,
     {"Date Orders Guests Sum", "tiim",
      "SELECT d.business_date, count(o.id), coalesce(sum(o.guests), 0), "
      "  coalesce(sum((SELECT sum(l.sum) FROM order_lines l WHERE l.order_id = o.id)), 0) "
      "FROM cash_dates d LEFT JOIN orders o ON o.cash_date_id = d.id AND o.closed_at IS NULL "
      "WHERE d.id = ? GROUP BY d.id"}},
    // rkWtSum
    {&kCashDateArgument,
     {"Code Waiter Orders Guests Closed Open", "itiimm",
      "WITH order_sums AS (SELECT o.id, o.waiter_id, o.guests, o.closed_at, "
      "  (SELECT coalesce(sum(l.sum), 0) FROM order_lines l WHERE l.order_id = o.id) AS total "
      "  FROM orders o WHERE o.cash_date_id = ?1) "
      "SELECT w.code, w.name, count(s.id), coalesce(sum(s.guests), 0), "
      "  coalesce(sum(CASE WHEN s.closed_at IS NOT NULL THEN s.total END), 0), "
      "  coalesce(sum(CASE WHEN s.closed_at IS NULL THEN s.total END), 0) "
      "FROM personnel w LEFT JOIN order_sums s ON s.waiter_id = w.id "
      "WHERE w.role = 'waiter' GROUP BY w.id ORDER BY w.code"}},
    // rkDishes
    {&kCashDateArgument,
     {"Code Dish Category Quantity Sum", "ittim",
      "SELECT d.code, d.name, d.category, sum(l.quantity), sum(l.sum) "
      "FROM order_lines l JOIN orders o ON o.id = l.order_id JOIN dishes d ON d.id = l.dish_id "
      "WHERE o.cash_date_id = ? GROUP BY d.id ORDER BY d.code"}},
    // rkMoney
    {&kCashDateArgument,
     {"Code Currency Kind Payments Amount Base", "tttimm",
      "WITH day_payments AS (SELECT p.* FROM payments p JOIN checks c ON c.id = p.check_id "
      "  WHERE c.cash_date_id = ?1) "
      "SELECT cu.code, cu.name, cu.kind, count(p.id), coalesce(sum(p.amount), 0), coalesce(sum(p.base_amount), 0) "
      "FROM currencies cu LEFT JOIN day_payments p ON p.currency_id = cu.id GROUP BY cu.id ORDER BY cu.id"}},
    // rkPrintServ
    {nullptr,
     {"Id Name Host Port State Queued LastSeen Stations", "ittititi",
      "SELECT ps.id, ps.name, ps.host, ps.port, ps.state, ps.queued_jobs, ps.last_seen_at, "
      "  (SELECT count(*) FROM stations s WHERE s.print_server_id = ps.id) "
      "FROM print_servers ps ORDER BY ps.id"}},
    // rkOrder
    {&kOrderArgument,
     {"Order Table Waiter Opened Closed Line Code Dish Quantity Price Sum", "iitttiitimm",
      "SELECT o.id, t.number, w.name, o.opened_at, o.closed_at, l.line_no, d.code, d.name, l.quantity, l.price, "
      "  l.sum "
      "FROM orders o JOIN hall_tables t ON t.id = o.table_id JOIN personnel w ON w.id = o.waiter_id "
      "JOIN order_lines l ON l.order_id = o.id JOIN dishes d ON d.id = l.dish_id "
      "WHERE o.id = ? ORDER BY l.line_no"}},
    // rkCheckList
    {&kCashDateArgument,
     {"Id Number Order Table Station Cashier Closed Total Discount Paid", "iiiitttmmm",
      "SELECT c.id, c.number, c.order_id, t.number, s.name, p.name, c.closed_at, c.total, c.discount, c.paid "
      "FROM checks c JOIN orders o ON o.id = c.order_id JOIN hall_tables t ON t.id = o.table_id "
      "JOIN stations s ON s.id = c.station_id JOIN personnel p ON p.id = c.cashier_id "
      "WHERE c.cash_date_id = ? ORDER BY c.number"}},
    // rkCheck: one check as it was printed, its dish lines, the discount when there is one, then its payments (the
    // dish sums less the discount equal the payments' sum). The last two columns only order the lines.
    {&kCheckArgument,
     {"Check Number Closed Kind Name Quantity Price Sum", "iitttimm",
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
      "ORDER BY part, pos"}},
    // rkPlan: the share of the plan in whole percent, 0 for a plan of nothing.
    {&kCashDateArgument,
     {"Period Planned Actual Percent", "tmmi",
      "SELECT name, planned_sum, actual, CASE WHEN planned_sum > 0 THEN actual * 100 / planned_sum ELSE 0 END "
      "FROM (SELECT p.name, p.planned_sum, p.starts_at, p.id, "
      "  (SELECT coalesce(sum(c.paid), 0) FROM checks c JOIN orders o ON o.id = c.order_id "
      "   WHERE o.period_id = p.id) AS actual "
      "  FROM periods p WHERE p.cash_date_id = ?) "
      "ORDER BY starts_at, id"}},
    // rkHallPlans
    {nullptr,
     {"Id Name Width Height Tables", "itiii",
      "SELECT h.id, h.name, h.width, h.height, (SELECT count(*) FROM hall_tables t WHERE t.hall_plan_id = h.id) "
      "FROM hall_plans h ORDER BY h.id"}},
    // rkHallPlan: the plan's picture with its tables; the host's file number and folder are the library's.
    {&kHallPlanArgument, {"", "", nullptr}, Special::HallPlan},
    // rkHallTables: a table is busy while an order on it is open; the earliest open order is shown.
    {&kHallPlanArgument,
     {"Id Number Label Seats State Order Waiter Guests Sum", "iitititim",
      "SELECT t.id, t.number, t.label, t.seats, CASE WHEN o.id IS NULL THEN 'free' ELSE 'busy' END, o.id, w.name, "
      "  o.guests, (SELECT sum(l.sum) FROM order_lines l WHERE l.order_id = o.id) "
      "FROM hall_tables t "
      "LEFT JOIN orders o ON o.id = (SELECT min(x.id) FROM orders x WHERE x.table_id = t.id AND x.closed_at IS NULL) "
      "LEFT JOIN personnel w ON w.id = o.waiter_id "
      "WHERE t.hall_plan_id = ? ORDER BY t.number"}},
    // rkPersonal
    {nullptr, {"Id Code Name Role", "iitt", "SELECT id, code, name, role FROM personnel ORDER BY code"}},
    // rkRegPersonal
    {&kCashDateArgument,
     {"Person Code Name Role Station Registered Unregistered State", "iitttttt",
      "SELECT p.id, p.code, p.name, p.role, s.name, r.registered_at, r.unregistered_at, "
      "  CASE WHEN r.unregistered_at IS NULL THEN 'on duty' ELSE 'left' END "
      "FROM registrations r JOIN personnel p ON p.id = r.person_id JOIN stations s ON s.id = r.station_id "
      "WHERE r.cash_date_id = ? ORDER BY r.registered_at, r.id"}},
    // rkSendMessage: the stored message by its id.
    {nullptr,
     {"Id Receiver Sent Length State", "ittit",
      "SELECT id, receiver, sent_at, length(body), 'stored' FROM messages WHERE id = ?"},
     Special::SendMessage},
    // rkGetCharset
    {nullptr, {"Charset", "i", nullptr}, Special::Charset},
    // rkReportByType
    {&kCashDateArgument, {"", "", nullptr}, Special::ByType},
    // rkHallTblPosArray
    {&kHallPlanArgument, kTablePositions},
    // rkHallTblPosBinArray: the same positions, with the number of tables as the result code.
    {&kHallPlanArgument, kTablePositions, Special::RowCountAsCode},
    // rkHallPlanID
    {&kTableNumberArgument,
     {"Plan Name Table Number", "itii",
      "SELECT h.id, h.name, t.id, t.number FROM hall_tables t JOIN hall_plans h ON h.id = t.hall_plan_id "
      "WHERE t.number = ?"}},
}};

// Entry n - 1 belongs to report type n, and each query takes the cash date as its one parameter,
// so RunKind can treat them alike. For the hour, SQLite's substr counts from 1: after a
// ten-character date and a separator, characters 12 and 13 of a time 09:45:00 are "09", and the
// cast makes that 9. Hours in which no check was closed have no row. Sales by category cover the
// same dish lines as rkDishes, open orders included, while the other two read checks.
const std::array<RowQuery, 3> kReportsByType = {{
    // 1: sales by category
    {"Category Quantity Sum", "tim",
     "SELECT d.category, sum(l.quantity), sum(l.sum) FROM order_lines l JOIN orders o ON o.id = l.order_id "
     "JOIN dishes d ON d.id = l.dish_id WHERE o.cash_date_id = ? GROUP BY d.category ORDER BY d.category"},
    // 2: sales by hour
    {"Hour Checks Paid", "iim",
     "SELECT CAST(substr(closed_at, 12, 2) AS INTEGER) AS hour, count(*), sum(paid) FROM checks "
     "WHERE cash_date_id = ? GROUP BY hour ORDER BY hour"},
    // 3: the discounted checks
    {"Check Number Total Discount Paid", "iimmm",
     "SELECT id, number, total, discount, paid FROM checks WHERE cash_date_id = ? AND discount > 0 ORDER BY id"},
}};

}  // namespace relayhub
