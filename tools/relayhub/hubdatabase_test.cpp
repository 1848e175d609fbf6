/*
 * Checks the database by opening real files in a temporary folder: creation and reopening, the
 * consistency of the sample sums, the background pictures, and the refusal of unsuitable files.
 * The consistency checks count the rows that break a rule and expect 0, and are paired with checks
 * that the interesting rows exist at all. The picture test also writes PNG files outside the
 * temporary folder, so they remain after the run.
 */
#include "tools/relayhub/hubdatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/png.h"

#include "tools/relayhub/testdir.h"

namespace relayhub {
namespace {

// Gives -1 when the query has no row, a value no count(*) can have, so a missing row does not pass
// for a count of 0.
int64_t Count(HubDatabase& db, const char* query) {
  SqliteStatement st = db.Sql().Prepare(query);
  return st.Step() ? st.Integer(0) : -1;
}

TEST(HubDatabase, CreatesTheSampleRestaurantOnceAndKeepsWhatWasStored) {
  TestDir dir;
  std::string path = dir.File("hub.db");
  {
    // The block closes the first connection before the file is opened again, so the second open
    // sees only what was stored in the file.
    HubDatabase db(path);
    EXPECT_TRUE(db.Created());
    EXPECT_EQ(Count(db, "SELECT count(*) FROM cash_dates"), 3);
    EXPECT_EQ(Count(db, "SELECT count(*) FROM hall_plans"), 3);
    db.Sql().Prepare("INSERT INTO messages(receiver, body, sent_at) VALUES (?, ?, ?)").BindAll("x", "y", "z").Run();
  }
  HubDatabase again(path);
  EXPECT_FALSE(again.Created());
  // One message comes from the sample data and one from the insert above; filling the file a
  // second time would change this count or the one below.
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
  // All sums are integers, so the comparison is exact and needs no tolerance for rounding.
  EXPECT_EQ(Count(db, "SELECT count(*) FROM order_lines WHERE sum <> quantity * price"), 0);
  // Closed orders have exactly one check, open orders none, and only the open date has open orders.
  EXPECT_EQ(Count(db,
                  "SELECT count(*) FROM orders o WHERE (o.closed_at IS NULL) = "
                  "EXISTS(SELECT 1 FROM checks WHERE order_id = o.id)"),
            0);
  // An open order may belong only to a cash date that is itself open, that is, one whose closed_at
  // is null.
  EXPECT_EQ(Count(db,
                  "SELECT count(*) FROM orders o JOIN cash_dates d ON d.id = o.cash_date_id "
                  "WHERE o.closed_at IS NULL AND d.closed_at IS NOT NULL"),
            0);
  // Without open orders, discounts and several currencies in the sample, the checks above could
  // pass with nothing to compare. The last line asks for at least three different currencies.
  EXPECT_GT(Count(db, "SELECT count(*) FROM orders WHERE closed_at IS NULL"), 0);
  EXPECT_GT(Count(db, "SELECT count(*) FROM checks WHERE discount > 0"), 0);
  EXPECT_GT(Count(db, "SELECT count(DISTINCT currency_id) FROM payments"), 2);
}

// Each plan's background is a BMP of the plan's size with a table top under every label point; the pictures go
// to the build folder (test-output/hallplan/) as PNG files for a person to look at.
TEST(HubDatabase, HallPlansHaveTheirBackgroundPictures) {
  TestDir dir;
  HubDatabase db(dir.File("hub.db"));
  SqliteStatement plans = db.Sql().Prepare("SELECT id, width, height, picture FROM hall_plans ORDER BY id");
  std::filesystem::create_directories(ORB_TEST_OUTPUT_DIR);
  int seen = 0;
  int32_t largest = 0;
  while (plans.Step()) {
    ++seen;
    const std::string bytes = plans.Blob(3);
    rtl::TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position at the end of the stream, so it goes back to the start before
    // the picture is read.
    stream.SetPosition(0);
    gfx::TBitmap picture;
    picture.LoadFromStream(stream);
    ASSERT_EQ(picture.Width(), plans.Integer(1));
    ASSERT_EQ(picture.Height(), plans.Integer(2));
    largest = std::max(largest, picture.Width());
    SqliteStatement tables = db.Sql().Prepare("SELECT pos_left, pos_top FROM hall_tables WHERE hall_plan_id = ?");
    // Parameters are numbered from 1, while the columns read above are numbered from 0.
    tables.Bind(1, plans.Integer(0));
    while (tables.Step()) {
      const auto x = static_cast<int32_t>(tables.Integer(0)), y = static_cast<int32_t>(tables.Integer(1));
      // The label point itself is sampled, so the picture must show the bare table top there, with
      // no text drawn over it.
      EXPECT_EQ(picture.Pixel(x, y), gfx::RGB(0xD2, 0xB4, 0x8C)) << "plan " << plans.Integer(0);
    }
    gfx::SavePngFile(picture, rtl::AnsiString(std::string(ORB_TEST_OUTPUT_DIR) + "/relayhub_plan" +
                                              std::to_string(plans.Integer(0)) + ".png"));
  }
  // An empty result would skip the loop and its checks, so the number of plans is checked too.
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(largest, 1920);
}

TEST(HubDatabase, RefusesFilesThatAreNotItsOwn) {
  TestDir dir;
  std::string foreign = dir.File("foreign.db");
  {
    SqliteDatabase other(foreign);
    other.ExecConstant("CREATE TABLE accounts(id INTEGER)");
  }
  // The braces matter: with parentheses the statement would declare a variable named foreign
  // instead of opening the file.
  EXPECT_THROW(HubDatabase{foreign}, SqliteError);

  std::string garbage = dir.File("garbage.db");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is opened as a database.
  std::ofstream(garbage) << std::string(4096, 'x');
  EXPECT_THROW(HubDatabase{garbage}, SqliteError);

  // SQLite can create a missing file but not the folders above it.
  EXPECT_THROW(HubDatabase{dir.File("no/such/folder/hub.db")}, SqliteError);
}

}  // namespace
}  // namespace relayhub
