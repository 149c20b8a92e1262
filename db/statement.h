// A statement as sent to an engine: its text in that engine's dialect, the values bound to its
// parameters (written ? in the text, in order), and the other databases it names.
#pragma once

#include <string>
#include <vector>

#include "db/dialect.h"
#include "db/value.h"

namespace quorvex {

struct Statement {
  std::string sql;
  std::vector<Value> params;
  // Databases other than the default one that the text names (the embedded engine attaches them).
  std::vector<std::string> databases;
  // For a select-into: the created table as written in the text; its row count is the affected count.
  std::string intoTable;
  // The affected-row count the recording engine of --print-sql reports for this statement.
  long long recordedAffected = 1;
};

// Builds statements for one connection state: the dialect to render and the databases named so far.
// Procedures write their statements through one of these so that every qualified name is recorded.
class Sql {
 public:
  explicit Sql(const Dialect& dialect) : dialect_(&dialect) {}

  const Dialect& dialect() const { return *dialect_; }

  std::string quote(std::string_view identifier) const { return dialect_->quote(identifier); }
  std::string table(std::string_view name) const { return dialect_->table(name); }
  // Remembers `database` for the next statement() call.
  std::string table(std::string_view database, std::string_view name) const;

  std::string concat(std::string_view a, std::string_view b) const { return dialect_->concat(a, b); }
  std::string isnull(std::string_view a, std::string_view b) const { return dialect_->isnull(a, b); }
  std::string divide(std::string_view a, std::string_view b) const { return dialect_->divide(a, b); }
  std::string left(std::string_view text, int count) const { return dialect_->left(text, count); }
  std::string singleValue(std::string_view expression) const { return dialect_->singleValue(expression); }

  // The statement with the given text and values, naming the databases remembered since the last call.
  Statement statement(std::string sql, std::vector<Value> params = {}) const;
  // A select-into statement: SELECT <selectList> INTO <target> <rest>, <target> in the default database.
  Statement selectInto(std::string_view target, std::string_view selectList, std::string_view rest,
                       std::vector<Value> params = {}) const;
  Statement dropIfExists(std::string_view name) const;
  // CREATE TABLE <name> (<columns>) in the default database unless the catalogue lists it already.
  Statement createIfMissing(std::string_view name, std::string_view columns) const;
  // CREATE INDEX <index> ON <table> (<columns>) in the default database unless it exists already.
  Statement createIndexIfMissing(std::string_view table, std::string_view index,
                                 const std::vector<std::string>& columns) const;
  Statement addColumn(std::string_view table, std::string_view column, ColumnType type) const;
  // Refreshes the planner's statistics of a table of the default database after a bulk change.
  Statement updateStatistics(std::string_view table) const {
    return statement(dialect_->updateStatistics(table));
  }

 private:
  const Dialect* dialect_;
  mutable std::vector<std::string> databases_;
};

}  // namespace quorvex
