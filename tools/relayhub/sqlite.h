// A thin owner of one SQLite connection and its prepared statements. Values always travel as bound parameters;
// the only SQL text that is run unprepared is the constant schema of this program.
// Not thread-safe: one thread at a time per connection (the report service serialises its callers).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace relayhub {

class SqliteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  SqliteStatement& operator=(SqliteStatement&&) = delete;

  // Parameters are numbered from 1.
  SqliteStatement& Bind(int index, int64_t value);
  SqliteStatement& Bind(int index, int value) { return Bind(index, static_cast<int64_t>(value)); }
  SqliteStatement& Bind(int index, std::string_view text);
  SqliteStatement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
  SqliteStatement& Bind(int index, const std::string& text) { return Bind(index, std::string_view(text)); }
  SqliteStatement& BindNull(int index);
  SqliteStatement& BindBlob(int index, std::string_view bytes);
  // Binds the values to parameters 1, 2, ... in order.
  template <typename... Values>
  SqliteStatement& BindAll(const Values&... values) {
    int index = 0;
    (Bind(++index, values), ...);
    return *this;
  }

  // Advances to the next row: true when there is one, false when the statement is done.
  bool Step();
  // Runs a statement that yields no rows.
  void Run();
  // Makes the statement ready to run again; bindings are cleared.
  void Reset();

  int ColumnCount() const;
  int ParameterCount() const;
  std::string ColumnName(int column) const;
  bool IsNull(int column) const;
  int64_t Integer(int column) const;
  // The column as UTF-8 text (empty for NULL).
  std::string Text(int column) const;
  // The column's bytes as they are stored (empty for NULL).
  std::string Blob(int column) const;
  // The same without a copy, where SQLite holds them: valid until the statement steps again, is reset or ends.
  std::string_view TextView(int column) const;
  std::string_view BlobView(int column) const;

 private:
  [[noreturn]] void Fail(const char* what) const;

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteDatabase {
 public:
  // Opens the file, creating it when it does not exist. Raises SqliteError when it cannot be opened.
  explicit SqliteDatabase(const std::string& path);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  SqliteStatement Prepare(std::string_view sql) { return SqliteStatement(db_, sql); }
  // A statement of constant SQL text, prepared at its first use and kept for the life of the connection. Kept by
  // the text's address: pass only texts of static storage. Use it through a StatementUse.
  SqliteStatement& Kept(const char* constantSql);
  // Runs constant SQL text (schema, pragmas); never give it text built from input.
  void ExecConstant(const char* sql);
  int64_t LastInsertId() const;
  int Changes() const;
  sqlite3* Handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<const char*, std::unique_ptr<SqliteStatement>> kept_;
};

// One use of a kept statement: it is reset and its bindings cleared when the use ends, so that it holds no lock of
// the database and is ready for the next use.
class StatementUse {
 public:
  explicit StatementUse(SqliteStatement& statement) : statement_(statement) {}
  ~StatementUse() { statement_.Reset(); }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

  SqliteStatement& operator*() const { return statement_; }
  SqliteStatement* operator->() const { return &statement_; }

 private:
  SqliteStatement& statement_;
};

// Commits on Commit(); rolls back when left without it.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDatabase& db);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  void Commit();

 private:
  SqliteDatabase& db_;
  bool done_ = false;
};

}  // namespace relayhub
