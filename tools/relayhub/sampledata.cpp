/*
 * Fills a database with one small restaurant: reference rows, hall plans with their tables, then
 * three business days of orders, checks and payments. Later steps use ids of earlier ones, either
 * bound as array position + 1 or handed out by the database in insertion order, so array order and
 * step order both carry meaning. The variable details of orders come from a single Sequence;
 * adding, removing or moving one draw changes the rows generated after it.
 */
#include "tools/relayhub/sampledata.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/relayhub/hallpicture.h"

namespace relayhub {
namespace {

// A fixed 64-bit linear congruential sequence: the same sample restaurant on every machine and run.
class Sequence {
 public:
  // Overflow of the unsigned state is the intended modulo 2^64. The low bits of such a sequence
  // repeat after short periods, so only the upper 31 bits are handed out.
  uint32_t Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state_ >> 33);
  }
  // Gives 0 to bound - 1. The bound must be positive, as zero would divide by zero.
  int Below(int bound) { return static_cast<int>(Next() % static_cast<uint32_t>(bound)); }

 private:
  uint64_t state_ = 0x5EEDC0DE2024ULL;
};

struct Person {
  int code;
  const char* name;
  const char* role;
  int stationId;  // where the person registers
};
// A person's id is the position here plus 1. The three constants below depend on this order:
// waiters first, then the cashier as 5 and the bartender as 6.
constexpr std::array kPersonnel{
    Person{101, "Иванова Анна", "waiter", 1},      Person{102, "Петров Сергей", "waiter", 2},
    Person{103, "Смирнова Ольга", "waiter", 1},    Person{104, "Кузнецов Дмитрий", "waiter", 2},
    Person{201, "Соколова Марина", "cashier", 1},  Person{202, "Попов Андрей", "bartender", 3},
    Person{301, "Лебедев Игорь", "manager", 2},
};
constexpr int kWaiterCount = 4;      // persons 1..4
constexpr int kCashierId = 5;        // closes checks at the cash stations
constexpr int kBartenderId = 6;      // closes checks at the bar

struct Dish {
  int code;
  const char* name;
  const char* category;
  int price;  // kopecks
};
// Order lines draw a position in this array and store it plus 1 as the dish id, so reordering or
// adding dishes changes the generated orders.
constexpr std::array kMenu{
    Dish{1001, "Борщ украинский", "Супы", 34000},         Dish{1002, "Солянка мясная", "Супы", 39000},
    Dish{1003, "Уха по-фински", "Супы", 42000},           Dish{2001, "Салат Цезарь с курицей", "Салаты", 45000},
    Dish{2002, "Оливье", "Салаты", 32000},                Dish{2003, "Винегрет", "Салаты", 24000},
    Dish{3001, "Пельмени домашние", "Горячее", 49000},    Dish{3002, "Бефстроганов с пюре", "Горячее", 68000},
    Dish{3003, "Котлета по-киевски", "Горячее", 59000},   Dish{3004, "Судак на гриле", "Горячее", 79000},
    Dish{4001, "Блины со сметаной", "Десерты", 27000},    Dish{4002, "Медовик", "Десерты", 31000},
    Dish{5001, "Морс клюквенный", "Напитки", 15000},      Dish{5002, "Чай чёрный", "Напитки", 12000},
    Dish{5003, "Кофе американо", "Напитки", 18000},       Dish{5004, "Квас", "Напитки", 14000},
};

struct Currency {
  const char* code;
  const char* name;
  const char* kind;
  // A rate of 9150 means that one unit costs 91.50 roubles; the rouble itself is 100.
  int rate;  // kopecks per unit of the currency
};
// InsertOrder picks payments by position in this array: 0 roubles, 1 card, 2 dollars, 3 euros.
constexpr std::array kCurrencies{
    Currency{"RUB", "Рубли", "cash", 100},
    Currency{"CARD", "Банковская карта", "card", 100},
    Currency{"USD", "Доллар США", "cash", 9150},
    Currency{"EUR", "Евро", "cash", 9980},
};

struct Period {
  const char* name;
  int start;  // minutes after midnight
  int end;
  int plannedSum;  // kopecks
  int orders;
};
// Each period must last more than 30 minutes, because InsertOrder draws the opening time from its
// length less 30.
constexpr std::array kPeriods{
    Period{"Утро", 9 * 60, 12 * 60, 600000, 4},
    Period{"День", 12 * 60, 17 * 60, 1200000, 6},
    Period{"Вечер", 17 * 60, 23 * 60, 1500000, 7},
};

struct CashDate {
  const char* date;
  const char* closedAt;  // null while the date is open
};
constexpr std::array kCashDates{
    CashDate{"2024-03-11", "2024-03-12 00:15:00"},
    CashDate{"2024-03-12", "2024-03-13 00:20:00"},
    CashDate{"2024-03-13", nullptr},
};
// On the open date the last period's orders from this index on are still open, each at its own table.
constexpr int kFirstOpenOrder = 3;
// These are table ids, not the numbers guests see: id 12 is table 22 and id 17 is table 31. There
// must be one entry for each order of the last period from kFirstOpenOrder on, here 7 - 3 = 4.
constexpr std::array kOpenOrderTables{3, 6, 12, 17};

// Minutes count from midnight and do not roll over to the next date, so callers stay below 24 *
// 60. 560 gives "09:20:00".
std::string Stamp(const char* date, int minutes) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s %02d:%02d:00", date, minutes / 60, minutes % 60);
  return buffer;
}

void InsertReferenceData(SqliteDatabase& sql) {
  SqliteStatement person = sql.Prepare("INSERT INTO personnel(id, code, name, role) VALUES (?, ?, ?, ?)");
  for (size_t i = 0; i < kPersonnel.size(); ++i) {
    person.BindAll(static_cast<int>(i + 1), kPersonnel[i].code, kPersonnel[i].name, kPersonnel[i].role);
    person.Run();
  }

  SqliteStatement server = sql.Prepare(
      "INSERT INTO print_servers(id, name, host, port, state, queued_jobs, last_seen_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
  server.BindAll(1, "Кухня", "kitchen-ps", 4700, "online", 0, "2024-03-13 18:41:07").Run();
  server.BindAll(2, "Бар", "bar-ps", 4700, "online", 2, "2024-03-13 18:41:05").Run();
  server.BindAll(3, "Касса", "cash-ps", 4701, "offline", 5, "2024-03-13 16:02:44").Run();

  // The third value is a print server's id, which is why the servers are inserted first.
  SqliteStatement station = sql.Prepare("INSERT INTO stations(id, name, print_server_id) VALUES (?, ?, ?)");
  station.BindAll(1, "Касса 1", 3).Run();
  station.BindAll(2, "Касса 2", 3).Run();
  station.BindAll(3, "Бар", 2).Run();

  SqliteStatement dish = sql.Prepare("INSERT INTO dishes(id, code, name, category, price) VALUES (?, ?, ?, ?, ?)");
  for (size_t i = 0; i < kMenu.size(); ++i) {
    dish.BindAll(static_cast<int>(i + 1), kMenu[i].code, kMenu[i].name, kMenu[i].category, kMenu[i].price);
    dish.Run();
  }

  SqliteStatement currency = sql.Prepare("INSERT INTO currencies(id, code, name, kind, rate) VALUES (?, ?, ?, ?, ?)");
  for (size_t i = 0; i < kCurrencies.size(); ++i) {
    const Currency& c = kCurrencies[i];
    currency.BindAll(static_cast<int>(i + 1), c.code, c.name, c.kind, c.rate).Run();
  }

  sql.Prepare("INSERT INTO messages(receiver, body, sent_at) VALUES (?, ?, ?)")
      .BindAll("Касса 1", "Проверьте кассовую ленту", "2024-03-13 12:05:00")
      .Run();
}

struct SampleTable {
  int number;
  // Kept as text because it can differ from the number: table 31 is labelled "VIP 1".
  std::string label;
  int seats;
  int left, top, touchRange;
  int fontColor, fontType, textAlign, imageIndex;
};

struct SamplePlan {
  int id;
  const char* name;
  int width, height;
  int floorColor;  // red in the low byte
  std::vector<SampleTable> tables;
};

// Three plans: the main hall in a 5 x 2 grid, the veranda in 3 x 2, a VIP room with two tables. Table ids run
// 1..10, 11..16, 17..18; numbers 1..10, 21..26, 31..32. Labels are black, green and navy: red marks a busy table.
std::vector<SamplePlan> SamplePlans() {
  std::vector<SamplePlan> plans{{1, "Основной зал", 1920, 1080, 0xF0F0E0, {}},
                                {2, "Веранда", 640, 400, 0xD8F0D8, {}},
                                {3, "VIP-зал", 800, 600, 0xC8E0F8, {}}};
  // i % 5 is the column and i / 5 the row. For i = 7 that is column 2, row 1: left 240 + 720 =
  // 960, top 330 + 420 = 750, with 4 seats since 7 % 3 is 1.
  for (int i = 0; i < 10; ++i) {
    int seats = i % 3 == 0 ? 6 : (i % 3 == 1 ? 4 : 2);
    plans[0].tables.push_back({i + 1, std::to_string(i + 1), seats, 240 + 360 * (i % 5), 330 + 420 * (i / 5), 70,
                               0x000000, 7, 0, seats >= 6 ? 1 : 0});
  }
  for (int i = 0; i < 6; ++i)
    plans[1].tables.push_back(
        {21 + i, std::to_string(21 + i), 4, 120 + 200 * (i % 3), 110 + 170 * (i / 3), 36, 0x008000, 4, 4, 2});
  for (int i = 0; i < 2; ++i)
    plans[2].tables.push_back({31 + i, "VIP " + std::to_string(i + 1), 8, 250 + 300 * i, 330, 80, 0x800000, 6, 3, 3});
  return plans;
}

// Table ids are not bound, so the database numbers them in insertion order. On an empty table this
// yields the 1 to 18 that kOpenOrderTables and the drawn table ids count on; changing the order of
// plans or tables would move orders to other tables.
void InsertHallPlans(SqliteDatabase& sql) {
  SqliteStatement plan = sql.Prepare(
      "INSERT INTO hall_plans(id, name, width, height, background_color, picture) VALUES (?, ?, ?, ?, ?, ?)");
  SqliteStatement table = sql.Prepare(
      "INSERT INTO hall_tables(hall_plan_id, number, label, seats, pos_left, pos_top, touch_range, font_color, "
      "font_type, text_align, image_index) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (const SamplePlan& p : SamplePlans()) {
    // The picture is a column of the plan's own row, so the shapes of its tables are gathered
    // before that row is written.
    std::vector<TableShape> shapes;
    for (const SampleTable& t : p.tables) shapes.push_back({t.left, t.top, t.touchRange, t.seats});
    plan.BindAll(p.id, p.name, p.width, p.height, p.floorColor);
    plan.BindBlob(6, DrawHallPicture(p.width, p.height, p.floorColor, shapes)).Run();
    for (const SampleTable& t : p.tables) {
      table.BindAll(p.id, t.number, t.label, t.seats, t.left, t.top, t.touchRange, t.fontColor, t.fontType,
                    t.textAlign, t.imageIndex);
      table.Run();
    }
  }
}

// Prepared once by InsertBusinessDays and reused for every order, with the parameters bound anew
// for each row.
struct Statements {
  SqliteStatement order;
  SqliteStatement line;
  SqliteStatement check;
  SqliteStatement payment;
};

// One order with 1..4 dish lines; a closed order also gets its check and payments.
void InsertOrder(SqliteDatabase& sql, Statements& st, Sequence& seq, int dateId, const CashDate& date, int periodId,
                 const Period& period, int tableId, bool open, int& checkNumber) {
  // The last possible opening is 31 minutes before the period ends: 11:29 for the morning, which
  // starts at 9:00 and draws 0 to 149.
  int opened = period.start + seq.Below(period.end - period.start - 30);
  // Closing follows 35 to 94 minutes later and may fall into the next period. The cap at 23:55
  // keeps it on the same date: 22:29 plus 94 minutes would pass midnight. An open order makes this
  // draw too, though the result is not stored.
  int closed = std::min(opened + 35 + seq.Below(60), 23 * 60 + 55);
  int waiterId = 1 + seq.Below(kWaiterCount);
  int guests = 1 + seq.Below(4);
  st.order.BindAll(dateId, periodId, tableId, waiterId, guests, Stamp(date.date, opened));
  if (open)
    st.order.BindNull(7);
  else
    st.order.Bind(7, Stamp(date.date, closed));
  st.order.Run();
  // Read before the order lines go in, since their inserts change the last id.
  int64_t orderId = sql.LastInsertId();

  std::vector<int> dishes;
  int lines = 1 + seq.Below(4);
  int total = 0;
  // A dish already on the order is drawn again, so no dish appears twice. This ends because at
  // most 4 of the 16 dishes are wanted.
  while (static_cast<int>(dishes.size()) < lines) {
    int dish = seq.Below(static_cast<int>(kMenu.size()));
    if (std::find(dishes.begin(), dishes.end(), dish) != dishes.end()) continue;
    dishes.push_back(dish);
    int quantity = 1 + seq.Below(2);
    int price = kMenu[dish].price;
    // The dish was added to the list just above, so its size is the line number, counted from 1.
    st.line.BindAll(orderId, static_cast<int>(dishes.size()), dish + 1, quantity, price, quantity * price).Run();
    total += quantity * price;
  }
  // An open order stops here: it uses up no check number and makes none of the draws below.
  if (open) return;

  int stationId = 1 + seq.Below(3);
  int cashierId = stationId == 3 ? kBartenderId : kCashierId;
  // About one check in six gets a tenth off: a total of 34000 gives a discount of 3400 and 30600
  // paid.
  int discount = seq.Below(6) == 0 ? total / 10 : 0;
  int paid = total - discount;
  // The counter belongs to the caller, so check numbers run on through the periods of one date.
  st.check.BindAll(++checkNumber, orderId, dateId, stationId, cashierId, Stamp(date.date, closed), total, discount,
                   paid);
  st.check.Run();
  int64_t checkId = sql.LastInsertId();

  auto pay = [&](int currencyIndex, int base) {
    int rate = kCurrencies[currencyIndex].rate;
    // Adding half the rate rounds to the nearest unit. 83000 kopecks in dollars: (8300000 + 4575)
    // / 9150 = 907, which is 9.07 dollars. For roubles and card the amount equals the base.
    int64_t amount = (static_cast<int64_t>(base) * 100 + rate / 2) / rate;  // minor units of the currency
    st.payment.BindAll(checkId, currencyIndex + 1, amount, base).Run();
  };
  // About one check in eight is split between roubles and card. The second part is the remainder,
  // not another half, so an odd sum still adds up: 10001 becomes 5000 and 5001.
  if (seq.Below(8) == 0) {
    pay(0, paid / 2);
    pay(1, paid - paid / 2);
    return;
  }
  // Of the 20 values, 0 to 9 pay in roubles, 10 to 16 by card, 17 and 18 in dollars and 19 in
  // euros.
  int pick = seq.Below(20);
  pay(pick < 10 ? 0 : pick < 17 ? 1 : pick < 19 ? 2 : 3, paid);
}

void InsertBusinessDays(SqliteDatabase& sql) {
  SqliteStatement cashDate =
      sql.Prepare("INSERT INTO cash_dates(id, business_date, opened_at, closed_at) VALUES (?, ?, ?, ?)");
  SqliteStatement period = sql.Prepare(
      "INSERT INTO periods(cash_date_id, name, starts_at, ends_at, planned_sum) VALUES (?, ?, ?, ?, ?)");
  SqliteStatement registration = sql.Prepare(
      "INSERT INTO registrations(person_id, cash_date_id, station_id, registered_at, unregistered_at) "
      "VALUES (?, ?, ?, ?, ?)");
  Statements st{
      sql.Prepare("INSERT INTO orders(cash_date_id, period_id, table_id, waiter_id, guests, opened_at, closed_at) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?)"),
      sql.Prepare("INSERT INTO order_lines(order_id, line_no, dish_id, quantity, price, sum) VALUES (?, ?, ?, ?, ?, ?)"),
      sql.Prepare("INSERT INTO checks(number, order_id, cash_date_id, station_id, cashier_id, closed_at, total, "
                  "discount, paid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      sql.Prepare("INSERT INTO payments(check_id, currency_id, amount, base_amount) VALUES (?, ?, ?, ?)"),
  };
  // Shared by all dates, so each day continues the sequence where the previous one stopped instead
  // of repeating its orders.
  Sequence seq;
  // Must match the number of tables in SamplePlans, 10 + 6 + 2, because table ids are drawn from 1
  // up to it.
  constexpr int kTableCount = 18;

  for (size_t d = 0; d < kCashDates.size(); ++d) {
    const CashDate& date = kCashDates[d];
    int dateId = static_cast<int>(d + 1);
    // An open date leaves three things unfinished: its own closing time, the staff's sign-off
    // times and the last orders of its last period.
    bool dateOpen = date.closedAt == nullptr;
    cashDate.BindAll(dateId, date.date, Stamp(date.date, 9 * 60));
    if (dateOpen)
      cashDate.BindNull(4);
    else
      cashDate.Bind(4, date.closedAt);
    cashDate.Run();

    for (size_t p = 0; p < kPersonnel.size(); ++p) {
      // Staff register three minutes apart from 8:40, the seventh at 8:58, so all are in before
      // the date opens at 9:00.
      registration.BindAll(static_cast<int>(p + 1), dateId, kPersonnel[p].stationId,
                           Stamp(date.date, 8 * 60 + 40 + 3 * static_cast<int>(p)));
      if (dateOpen)
        registration.BindNull(5);
      else
        registration.Bind(5, Stamp(date.date, 23 * 60 + 50 + static_cast<int>(p)));
      registration.Run();
    }

    // Check numbers start again at 1 on each date.
    int checkNumber = 0;
    for (size_t p = 0; p < kPeriods.size(); ++p) {
      const Period& pr = kPeriods[p];
      period.BindAll(dateId, pr.name, Stamp(date.date, pr.start), Stamp(date.date, pr.end), pr.plannedSum).Run();
      // Taken at once, because the order inserts that follow replace the last id.
      int periodId = static_cast<int>(sql.LastInsertId());
      bool lastPeriod = p + 1 == kPeriods.size();
      for (int o = 0; o < pr.orders; ++o) {
        bool open = dateOpen && lastPeriod && o >= kFirstOpenOrder;
        // Open orders take their fixed tables, so no two of them share one, and skip the draw.
        // Closed orders may land on the same table, even at overlapping times.
        int tableId = open ? kOpenOrderTables[o - kFirstOpenOrder] : 1 + seq.Below(kTableCount);
        InsertOrder(sql, st, seq, dateId, date, periodId, pr, tableId, open, checkNumber);
      }
    }
  }
}

}  // namespace

// Expects empty tables, since the steps take ids to start at 1. Business days come last because
// their orders refer to personnel, dishes, currencies, stations and hall tables.
void FillSampleData(SqliteDatabase& sql) {
  InsertReferenceData(sql);
  InsertHallPlans(sql);
  InsertBusinessDays(sql);
}

}  // namespace relayhub
