// The restaurant database behind the reports: one SQLite file, created with its schema and sample data on first
// open. Texts are stored as UTF-8, sums as integer kopecks, times as "YYYY-MM-DD HH:MM:SS" local texts.
#pragma once

#include <string>

#include "tools/relayhub/sqlite.h"

namespace relayhub {

class HubDatabase {
 public:
  // The version written into the file's user_version; a file of another version is refused.
  static constexpr int kSchemaVersion = 1;

  // Opens the file; a new or empty file gets the schema and the sample restaurant. Raises SqliteError when the
  // file cannot be opened or is not a database of this program.
  explicit HubDatabase(const std::string& path);

  SqliteDatabase& Sql() { return sql_; }
  // True when this open created the file's content.
  bool Created() const { return created_; }

 private:
  SqliteDatabase sql_;
  bool created_ = false;
};

}  // namespace relayhub
