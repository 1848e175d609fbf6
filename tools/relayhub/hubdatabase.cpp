/*
 * Opens the SQLite file and decides from its user_version and its contents whether to use it, fill
 * it or refuse it. A file at the current version is used as it is; one at version 0 with an empty
 * schema gets the tables, the sample rows and the version number in one transaction; anything else
 * raises SqliteError. The connection settings come first because each open needs them and the
 * early return would skip them.
 */
#include "tools/relayhub/hubdatabase.h"

#include "tools/relayhub/sampledata.h"

namespace relayhub {
namespace {

// A null closed_at marks a cash date or an order as still open. UNIQUE on checks.order_id allows
// an order one check at most, and hall_tables.number is unique across all plans, not within one.
// length() counts characters, so a label of 40 Cyrillic letters passes although it takes 80 bytes.
// A file already at the current version is not compared with this text, so a change here reaches
// only newly created files.
constexpr const char* kSchema = R"sql(
CREATE TABLE cash_dates (
  id INTEGER PRIMARY KEY,
  business_date TEXT NOT NULL UNIQUE,
  opened_at TEXT NOT NULL,
  closed_at TEXT
);
CREATE TABLE periods (
  id INTEGER PRIMARY KEY,
  cash_date_id INTEGER NOT NULL REFERENCES cash_dates(id),
  name TEXT NOT NULL,
  starts_at TEXT NOT NULL,
  ends_at TEXT NOT NULL,
  planned_sum INTEGER NOT NULL
);
CREATE TABLE personnel (
  id INTEGER PRIMARY KEY,
  code INTEGER NOT NULL UNIQUE,
  name TEXT NOT NULL,
  role TEXT NOT NULL
);
CREATE TABLE print_servers (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  host TEXT NOT NULL,
  port INTEGER NOT NULL,
  state TEXT NOT NULL,
  queued_jobs INTEGER NOT NULL,
  last_seen_at TEXT NOT NULL
);
CREATE TABLE stations (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  print_server_id INTEGER NOT NULL REFERENCES print_servers(id)
);
CREATE TABLE registrations (
  id INTEGER PRIMARY KEY,
  person_id INTEGER NOT NULL REFERENCES personnel(id),
  cash_date_id INTEGER NOT NULL REFERENCES cash_dates(id),
  station_id INTEGER NOT NULL REFERENCES stations(id),
  registered_at TEXT NOT NULL,
  unregistered_at TEXT
);
CREATE TABLE hall_plans (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  width INTEGER NOT NULL,
  height INTEGER NOT NULL,
  background_color INTEGER NOT NULL,
  picture BLOB
);
CREATE TABLE hall_tables (
  id INTEGER PRIMARY KEY,
  hall_plan_id INTEGER NOT NULL REFERENCES hall_plans(id),
  number INTEGER NOT NULL UNIQUE,
  label TEXT NOT NULL CHECK (length(label) <= 40),
  seats INTEGER NOT NULL,
  pos_left INTEGER NOT NULL,
  pos_top INTEGER NOT NULL,
  touch_range INTEGER NOT NULL,
  font_color INTEGER NOT NULL,
  font_type INTEGER NOT NULL CHECK (font_type BETWEEN 0 AND 13),
  text_align INTEGER NOT NULL CHECK (text_align BETWEEN 0 AND 4),
  image_index INTEGER NOT NULL
);
CREATE TABLE dishes (
  id INTEGER PRIMARY KEY,
  code INTEGER NOT NULL UNIQUE,
  name TEXT NOT NULL,
  category TEXT NOT NULL,
  price INTEGER NOT NULL
);
CREATE TABLE orders (
  id INTEGER PRIMARY KEY,
  cash_date_id INTEGER NOT NULL REFERENCES cash_dates(id),
  period_id INTEGER NOT NULL REFERENCES periods(id),
  table_id INTEGER NOT NULL REFERENCES hall_tables(id),
  waiter_id INTEGER NOT NULL REFERENCES personnel(id),
  guests INTEGER NOT NULL,
  opened_at TEXT NOT NULL,
  closed_at TEXT
);
CREATE TABLE order_lines (
  id INTEGER PRIMARY KEY,
  order_id INTEGER NOT NULL REFERENCES orders(id),
  line_no INTEGER NOT NULL,
  dish_id INTEGER NOT NULL REFERENCES dishes(id),
  quantity INTEGER NOT NULL,
  price INTEGER NOT NULL,
  sum INTEGER NOT NULL,
  UNIQUE (order_id, line_no)
);
CREATE TABLE currencies (
  id INTEGER PRIMARY KEY,
  code TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  kind TEXT NOT NULL,
  rate INTEGER NOT NULL
);
CREATE TABLE checks (
  id INTEGER PRIMARY KEY,
  number INTEGER NOT NULL,
  order_id INTEGER NOT NULL UNIQUE REFERENCES orders(id),
  cash_date_id INTEGER NOT NULL REFERENCES cash_dates(id),
  station_id INTEGER NOT NULL REFERENCES stations(id),
  cashier_id INTEGER NOT NULL REFERENCES personnel(id),
  closed_at TEXT NOT NULL,
  total INTEGER NOT NULL,
  discount INTEGER NOT NULL,
  paid INTEGER NOT NULL
);
CREATE TABLE payments (
  id INTEGER PRIMARY KEY,
  check_id INTEGER NOT NULL REFERENCES checks(id),
  currency_id INTEGER NOT NULL REFERENCES currencies(id),
  amount INTEGER NOT NULL,
  base_amount INTEGER NOT NULL
);
CREATE TABLE messages (
  id INTEGER PRIMARY KEY,
  receiver TEXT NOT NULL,
  body TEXT NOT NULL,
  sent_at TEXT NOT NULL
);
CREATE INDEX orders_by_date ON orders(cash_date_id);
CREATE INDEX lines_by_order ON order_lines(order_id);
CREATE INDEX checks_by_date ON checks(cash_date_id);
CREATE INDEX payments_by_check ON payments(check_id);
CREATE INDEX tables_by_plan ON hall_tables(hall_plan_id);
)sql";

// SQLite reports 0 for a file whose version was never set, a new one included.
int UserVersion(SqliteDatabase& sql) {
  SqliteStatement st = sql.Prepare("PRAGMA user_version");
  return st.Step() ? static_cast<int>(st.Integer(0)) : 0;
}

// Views, indexes and triggers count too, so a file holding just a view is not empty either.
bool HasTables(SqliteDatabase& sql) {
  SqliteStatement st = sql.Prepare("SELECT count(*) FROM sqlite_schema");
  return st.Step() && st.Integer(0) > 0;
}

}  // namespace

HubDatabase::HubDatabase(const std::string& path) : sql_(path) {
  sql_.ExecConstant("PRAGMA foreign_keys = ON");
  // Reads through a mapping of the file: a plan's picture (6 MB for 1920 x 1080) is read from mapped pages instead of
  // one read call per database page (15-30 ms against 3.5 ms).
  sql_.ExecConstant("PRAGMA mmap_size = 268435456");
  int version = UserVersion(sql_);
  if (version == kSchemaVersion) return;
  // A foreign file with one table and no version gives version 0 and a count of 1, and is refused
  // here before anything is created in it.
  if (version != 0 || HasTables(sql_))
    throw SqliteError(path + " is not a relayhub database of schema version " + std::to_string(kSchemaVersion));
  SqliteTransaction tx(sql_);
  sql_.ExecConstant(kSchema);
  FillSampleData(sql_);
  static_assert(kSchemaVersion == 1, "the pragma below writes the version");
  // user_version obeys the transaction, so it is committed together with the tables and rows it
  // vouches for.
  sql_.ExecConstant("PRAGMA user_version = 1");
  tx.Commit();
  created_ = true;
}

}  // namespace relayhub
