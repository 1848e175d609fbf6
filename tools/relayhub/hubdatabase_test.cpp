#include "tools/relayhub/hubdatabase.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tools/relayhub/testdir.h"

namespace relayhub {
namespace {

int64_t Count(HubDatabase& db, const char* query) {
  SqliteStatement st = db.Sql().Prepare(query);
  return st.Step() ? st.Integer(0) : -1;
}

TEST(HubDatabase, CreatesTheSampleRestaurantOnceAndKeepsWhatWasStored) {
  TestDir dir;
  std::string path = dir.File("hub.db");
  {
    HubDatabase db(path);
    EXPECT_TRUE(db.Created());
    EXPECT_EQ(Count(db, "SELECT count(*) FROM cash_dates"), 3);
    EXPECT_EQ(Count(db, "SELECT count(*) FROM hall_plans"), 3);
    db.Sql().Prepare("INSERT INTO messages(receiver, body, sent_at) VALUES (?, ?, ?)").BindAll("x", "y", "z").Run();
  }
  HubDatabase again(path);
  EXPECT_FALSE(again.Created());
  EXPECT_EQ(Count(again, "SELECT count(*) FROM messages"), 2);
  EXPECT_EQ(Count(again, "SELECT count(*) FROM cash_dates"), 3);
}

TEST(HubDatabase, SampleSumsAgree) {
  TestDir dir;
  HubDatabase db(dir.File("hub.db"));
  // Every check's total is its order's dish sum, it pays total less discount, and its payments cover that.
  EXPECT_EQ(Count(db,
                  "SELECT count(*) FROM checks c WHERE c.total <> (SELECT sum(sum) FROM order_lines WHERE "
                  "order_id = c.order_id) OR c.paid <> c.total - c.discount OR c.paid <> (SELECT sum(base_amount) "
                  "FROM payments WHERE check_id = c.id)"),
            0);
  EXPECT_EQ(Count(db, "SELECT count(*) FROM order_lines WHERE sum <> quantity * price"), 0);
  // Closed orders have exactly one check, open orders none, and only the open date has open orders.
  EXPECT_EQ(Count(db,
                  "SELECT count(*) FROM orders o WHERE (o.closed_at IS NULL) = "
                  "EXISTS(SELECT 1 FROM checks WHERE order_id = o.id)"),
            0);
  EXPECT_EQ(Count(db,
                  "SELECT count(*) FROM orders o JOIN cash_dates d ON d.id = o.cash_date_id "
                  "WHERE o.closed_at IS NULL AND d.closed_at IS NOT NULL"),
            0);
  EXPECT_GT(Count(db, "SELECT count(*) FROM orders WHERE closed_at IS NULL"), 0);
  EXPECT_GT(Count(db, "SELECT count(*) FROM checks WHERE discount > 0"), 0);
  EXPECT_GT(Count(db, "SELECT count(DISTINCT currency_id) FROM payments"), 2);
}

TEST(HubDatabase, RefusesFilesThatAreNotItsOwn) {
  TestDir dir;
  std::string foreign = dir.File("foreign.db");
  {
    SqliteDatabase other(foreign);
    other.ExecConstant("CREATE TABLE accounts(id INTEGER)");
  }
  EXPECT_THROW(HubDatabase{foreign}, SqliteError);

  std::string garbage = dir.File("garbage.db");
  std::ofstream(garbage) << std::string(4096, 'x');
  EXPECT_THROW(HubDatabase{garbage}, SqliteError);

  EXPECT_THROW(HubDatabase{dir.File("no/such/folder/hub.db")}, SqliteError);
}

}  // namespace
}  // namespace relayhub
