/*
 * Wraps the SQLite C API so that a failed open, prepare, bind or step surfaces as a SqliteError
 * carrying SQLite's own message. A statement is bound, stepped row by row and read through the
 * column getters, then reset before it is bound again. The connection owns the kept statements,
 * and a transaction sends its BEGIN, COMMIT or ROLLBACK through ExecConstant on that same
 * connection.
 */
#include "tools/relayhub/sqlite.h"

namespace relayhub {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
    // Copied first, because later calls on the connection may replace the text behind
    // sqlite3_errmsg.
    std::string message = std::string("cannot prepare statement: ") + sqlite3_errmsg(db_);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw SqliteError(message);
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::Fail(const char* what) const {
  throw SqliteError(std::string(what) + ": " + sqlite3_errmsg(db_));
}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) Fail("cannot bind an integer");
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's buffer may go
  // away before Step.
  if (sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
    Fail("cannot bind a text");
  return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) Fail("cannot bind NULL");
  return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, std::string_view bytes) {
  if (sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK)
    Fail("cannot bind a blob");
  return *this;
}

bool SqliteStatement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail("statement failed");
}

void SqliteStatement::Run() {
  while (Step()) {
  }
  // Reached only on success; when Step throws, a StatementUse around the call does the reset.
  Reset();
}

void SqliteStatement::Reset() {
  // The result is ignored because sqlite3_reset only repeats the error of the last step, which
  // Step has already raised. Bindings survive a reset, hence the separate clearing; a parameter
  // not bound again then reads as NULL.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int SqliteStatement::ColumnCount() const { return sqlite3_column_count(stmt_); }

int SqliteStatement::ParameterCount() const { return sqlite3_bind_parameter_count(stmt_); }

std::string SqliteStatement::ColumnName(int column) const {
  const char* name = sqlite3_column_name(stmt_, column);
  return name ? name : "";
}

bool SqliteStatement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

int64_t SqliteStatement::Integer(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string SqliteStatement::Text(int column) const { return std::string(TextView(column)); }

std::string_view SqliteStatement::TextView(int column) const {
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  if (!text) return {};
  // The length is asked for after the text, since sqlite3_column_text may convert the value: an
  // integer 12 becomes the two bytes "12".
  return {reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, column))};
}

std::string_view SqliteStatement::BlobView(int column) const {
  const void* bytes = sqlite3_column_blob(stmt_, column);
  // SQLite returns a null pointer for a zero-length blob as well as for NULL; IsNull tells them
  // apart.
  if (!bytes) return {};
  return {static_cast<const char*>(bytes), static_cast<size_t>(sqlite3_column_bytes(stmt_, column))};
}

std::string SqliteStatement::Blob(int column) const { return std::string(BlobView(column)); }

SqliteDatabase::SqliteDatabase(const std::string& path) {
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and must be closed.
    // Without a handle only the result code can be described.
    std::string message = "cannot open database " + path + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError(message);
  }
  sqlite3_extended_result_codes(db_, 1);
  // Waits up to 5000 ms for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db_, 5000);
}

SqliteDatabase::~SqliteDatabase() {
  kept_.clear();  // finalised before the connection closes
  sqlite3_close_v2(db_);
}

SqliteStatement& SqliteDatabase::Kept(const char* constantSql) {
  // The lookup inserts an empty slot, which is erased again if preparing throws, so a later call
  // retries. The statement lives on the heap, so returned references survive a rehash of the map.
  std::unique_ptr<SqliteStatement>& kept = kept_[constantSql];
  if (!kept) {
    try {
      kept = std::make_unique<SqliteStatement>(db_, constantSql);
    } catch (...) {
      kept_.erase(constantSql);
      throw;
    }
  }
  return *kept;
}

void SqliteDatabase::ExecConstant(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = std::string("database statement failed: ") + (error ? error : sqlite3_errmsg(db_));
    sqlite3_free(error);
    throw SqliteError(message);
  }
}

int64_t SqliteDatabase::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int SqliteDatabase::Changes() const { return sqlite3_changes(db_); }

// IMMEDIATE takes the write lock here, so waiting for another writer happens before any work is
// done. If it throws, the destructor does not run and nothing is rolled back.
SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : db_(db) { db_.ExecConstant("BEGIN IMMEDIATE"); }

SqliteTransaction::~SqliteTransaction() {
  if (done_) return;
  try {
    db_.ExecConstant("ROLLBACK");
  } catch (const SqliteError&) {
    // A failed rollback leaves SQLite's own automatic rollback in charge; nothing more to do here.
  }
}

void SqliteTransaction::Commit() {
  db_.ExecConstant("COMMIT");
  // Set only after COMMIT succeeds, so a failed commit still leads to the destructor's rollback.
  done_ = true;
}

}  // namespace relayhub
