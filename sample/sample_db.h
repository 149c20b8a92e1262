// A sample database being filled: plain SQLite, one transaction per table, prepared inserts.
#pragma once

#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

#include "db/status.h"
#include "db/value.h"

namespace quorvex::sample {

class SampleDb {
 public:
  SampleDb() = default;
  ~SampleDb();
  SampleDb(const SampleDb&) = delete;
  SampleDb& operator=(const SampleDb&) = delete;

  Status open(const std::string& file);
  Status begin() { return exec("BEGIN"); }
  Status commit() { return exec("COMMIT"); }
  Status close();
  Status exec(const std::string& sql);

  sqlite3* handle() const { return db_; }
  // Rows inserted per table through this database's inserters, in the order the tables were done.
  const std::vector<std::pair<std::string, long long>>& counts() const { return counts_; }
  void record(const std::string& table, long long rows) { counts_.emplace_back(table, rows); }
  Status failure(const std::string& context) const;

 private:
  sqlite3* db_ = nullptr;
  std::string file_;
  std::vector<std::pair<std::string, long long>> counts_;
};

// INSERT INTO table (columns) VALUES (?, ...), prepared once and run per row. The first failure is
// kept and later rows are skipped, so that writers can loop without checking every row.
class Inserter {
 public:
  Inserter(SampleDb& db, const std::string& table, const std::vector<std::string>& columns);
  ~Inserter();
  Inserter(const Inserter&) = delete;
  Inserter& operator=(const Inserter&) = delete;

  void row(const std::vector<Value>& values);
  // The first failure, if any; finalizes the statement and records the table's row count.
  Status finish();

 private:
  SampleDb& db_;
  std::string table_;
  sqlite3_stmt* stmt_ = nullptr;
  Status status_;
  long long rows_ = 0;
  bool finished_ = false;
};

}  // namespace quorvex::sample
