// What differs between SQL Server and the embedded engine, and nothing else. Every statement of the
// program is written once, in SQL Server's own terms, and calls these helpers for the few places where
// the two engines spell things differently. No other code branches on the engine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

// Column types the program declares for its own columns (and the sample for the product's).
enum class ColumnType { Int, Decimal12_2, Varchar1, Varchar4, Varchar10, Varchar50, Varchar100 };

// A column of JSON rows: its name and its type on SQL Server, which reads it by that type.
struct JsonColumn {
  std::string name;
  std::string serverType;
};

class Dialect {
 public:
  virtual ~Dialect() = default;

  virtual std::string name() const = 0;  // "SQL Server", "SQLite"

  // One quoted identifier ([x] or "x"); the only function that quotes a name.
  virtual std::string quote(std::string_view identifier) const = 0;

  // A table of the default database: SQL Server writes the bare quoted name; the embedded engine
  // writes main."name" so that a missing table is never looked up in an attached database.
  virtual std::string table(std::string_view name) const = 0;
  // A table of another database on the same server: [DB]..[name], or "DB"."name" on the embedded engine.
  virtual std::string table(std::string_view database, std::string_view name) const = 0;
  // A table of `database` while `defaultDatabase` is the connection's default: SQL Server writes
  // [DB]..[name] either way; the embedded engine, whose default database is its main one, writes a
  // table of the default database in the default form.
  virtual std::string tableOf(std::string_view database, std::string_view name,
                              std::string_view defaultDatabase) const = 0;

  // Text concatenation; a null operand gives null on both engines.
  virtual std::string concat(std::string_view a, std::string_view b) const = 0;
  virtual std::string isnull(std::string_view a, std::string_view b) const = 0;
  // Division with SQL Server's rules: whole / whole truncates toward zero, any decimal operand divides
  // in decimals, division by zero is an error.
  virtual std::string divide(std::string_view a, std::string_view b) const = 0;
  virtual std::string left(std::string_view text, int count) const = 0;
  // The select list of a scalar subquery: the server fails when the subquery gives a second row
  // (error 512), where SQLite would take one row silently; the embedded engine fails the same way.
  virtual std::string singleValue(std::string_view expression) const = 0;

  // SELECT <selectList> INTO <target> <rest>: the statement that creates <target> from a query.
  virtual std::string selectInto(std::string_view target, std::string_view selectList,
                                 std::string_view rest) const = 0;
  // Drop a table of the default database (owner dbo) when the catalogue lists it. `name` is the bare
  // table name; the statement takes it as a bound value where the catalogue is queried.
  virtual std::string dropIfExists(std::string_view name) const = 0;
  // CREATE TABLE <name> (<columns>) when the default database has no table of that name.
  virtual std::string createIfMissing(std::string_view name, std::string_view columns) const = 0;
  // CREATE INDEX <index> ON <table> (<columns>) unless the table has an index of that name, or (SQL
  // Server) an index whose leading key columns are <columns> in order: a server may list an index
  // under a name of its own. The SQL Server form takes the index name, the owner-qualified table
  // name twice and then each column name as bound values.
  virtual std::string createIndexIfMissing(std::string_view table, std::string_view index,
                                           const std::vector<std::string>& columns) const = 0;
  // CREATE INDEX <index> ON <table> (<columns>) for a work table the run has just made and filled:
  // it has no index yet, so the catalogue is not asked. The planner then knows the table's size and
  // can search it by those columns.
  virtual std::string createIndex(std::string_view table, std::string_view index,
                                  const std::vector<std::string>& columns) const = 0;
  // Whether a work table is better searched through such an index. A server plans a statement on a
  // table a select-into has just made without knowing its size; the embedded engine builds an index
  // of its own for each lookup of that kind (an automatic index) and plans it from the lookup itself,
  // while an index it has no statistics for it may search by a range instead of the whole key.
  virtual bool indexesWorkTables() const = 0;
  // Refreshes the planner's statistics of a table of the default database after a bulk change.
  virtual std::string updateStatistics(std::string_view table) const = 0;
  virtual std::string addColumn(std::string_view table, std::string_view column, ColumnType type) const = 0;
  virtual std::string columnType(ColumnType type) const = 0;

  // Many values in one request: whether they had better travel as one JSON text than bound one by
  // one. A server parses every bound value of a request, which for thousands of values costs more
  // than taking a JSON text apart; the embedded engine binds values for nothing and would spend its
  // time extracting JSON fields.
  virtual bool valuesTravelAsJson() const = 0;
  // A subquery's text (for `column IN (...)`) giving the texts of a JSON array bound at its one
  // placeholder, one row each. The comparison then takes the column's own collation, as with a bound
  // value: the elements bring none of their own.
  virtual std::string jsonTexts() const = 0;
  // A derived table (to be followed by its alias) of the rows of a JSON array of arrays bound at its
  // one placeholder: column i is element i of each row's array, a text or a number as written,
  // converted on insertion as a bound value would be.
  virtual std::string jsonRows(const std::vector<JsonColumn>& columns) const = 0;
};

const Dialect& sqlServerDialect();
const Dialect& sqliteDialect();

// True when `name` consists only of letters, digits and underscores and is not empty. Database, table
// and column names formed from the operator's input are accepted only then.
bool isPlainIdentifier(std::string_view name);

}  // namespace quorvex
