// Where a sample is written: the files of the embedded engine or the databases of a server. The
// generator writes every row through this one interface, so that both get the same rows from the
// same code.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/status.h"
#include "db/value.h"
#include "sample/schema.h"

namespace quorvex::sample {

// The rows of one table on their way in, in the column order given when it was opened.
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual Status add(const std::vector<Value>& row) = 0;
  // Writes what is still held back; no row is added afterwards.
  virtual Status finish() = 0;
};

class SampleTarget {
 public:
  virtual ~SampleTarget() = default;

  // Before anything is written: refuses when one of the databases already holds tables (an
  // embedded database: when its file exists), so that a sample never lands on an examination's
  // data; with `replace`, empties them instead.
  virtual Status prepare(const std::vector<std::string>& databases, bool replace) = 0;
  // Creates the database (when missing) with every product table laid out, and writes into it
  // until close().
  virtual Status open(const std::string& database, const SchemaOptions& schema) = 0;
  virtual Status begin() = 0;
  virtual Status commit() = 0;
  virtual Status insertInto(const std::string& table, const std::vector<std::string>& columns,
                            std::unique_ptr<RowSink>* sink) = 0;
  virtual Status close() = 0;

  // Rows inserted per table of the open database, in the order the tables were done.
  const std::vector<std::pair<std::string, long long>>& counts() const { return counts_; }
  void record(const std::string& table, long long rows) { counts_.emplace_back(table, rows); }
  void clearCounts() { counts_.clear(); }

 private:
  std::vector<std::pair<std::string, long long>> counts_;
};

// The writers' view of one table: the first failure is kept and later rows are skipped, so that
// writers can loop without checking every row.
class Inserter {
 public:
  Inserter(SampleTarget& target, const std::string& table, const std::vector<std::string>& columns);
  Inserter(const Inserter&) = delete;
  Inserter& operator=(const Inserter&) = delete;

  void row(const std::vector<Value>& values);
  // The first failure, if any; writes what is held back and records the table's row count.
  Status finish();

 private:
  SampleTarget& target_;
  std::string table_;
  std::unique_ptr<RowSink> sink_;
  Status status_;
  long long rows_ = 0;
  bool finished_ = false;
};

// The embedded engine's files <folder>/<NAME>.sqlite.
std::unique_ptr<SampleTarget> embeddedTarget(const std::string& folder);

// The databases of a server reached through an ODBC connection text (SQL Server's types, rows in
// prepared multi-row inserts). Fails when the server cannot be reached.
Status serverTarget(const std::string& connectionText, std::unique_ptr<SampleTarget>* target);

}  // namespace quorvex::sample
