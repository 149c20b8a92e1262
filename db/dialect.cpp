/*
 * Builds the SQL text that differs between SQL Server and SQLite, with one Dialect implementation
 * for each, handed out as a shared constant object. The methods only assemble strings and run
 * nothing; values stay as ? placeholders, to be bound in the order they appear. Names that pass
 * through quote() are escaped, while expressions and column lists go in verbatim and must arrive
 * as finished SQL. The SQLite side calls sqlsrv_ functions, which must be registered on the
 * connection before its statements run.
 */
#include "db/dialect.h"

#include "db/sqlite/sqlserver_functions.h"
#include "db/text.h"

#include <cctype>

namespace quorvex {

// ASCII only: isalnum follows the C locale and might accept higher bytes, hence the test against
// 127. The unsigned char keeps its argument in the range isalnum allows. An empty name fails,
// while one of digits alone passes.
bool isPlainIdentifier(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (!(std::isalnum(c) || c == '_') || c > 127) return false;
  }
  return true;
}

namespace {

// The views may point into temporaries such as quote(name), since those live until the call has
// returned its own string.
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view p : parts) s += p;
  return s;
}

// The JSON path of element i of a row's array: '$[i]'.
std::string elementPath(size_t i) { return "'$[" + std::to_string(i) + "]'"; }

// "a, b, c": the columns of an index as the statement lists them.
std::string columnList(const std::vector<std::string>& columns) {
  // Column names go in unquoted, so each must already be valid in a statement.
  std::string s;
  for (size_t i = 0; i < columns.size(); ++i) s += (i == 0 ? "" : ", ") + columns[i];
  return s;
}

class SqlServerDialect : public Dialect {
 public:
  std::string name() const override { return "SQL Server"; }
  // Doubling a closing bracket keeps the whole name inside its quotes: a]b becomes [a]]b].
  std::string quote(std::string_view id) const override {
    std::string s = "[";
    for (char c : id) {
      s += c;
      if (c == ']') s += ']';
    }
    return s + "]";
  }
  std::string table(std::string_view name) const override { return quote(name); }
  // The two dots leave the schema out, so the server resolves it by the user's default.
  std::string table(std::string_view db, std::string_view name) const override {
    return quote(db) + ".." + quote(name);
  }
  std::string tableOf(std::string_view db, std::string_view name, std::string_view) const override {
    return table(db, name);
  }
  std::string concat(std::string_view a, std::string_view b) const override { return joined({a, " + ", b}); }
  std::string isnull(std::string_view a, std::string_view b) const override {
    return joined({"ISNULL(", a, ", ", b, ")"});
  }
  // Operands are pasted without parentheses, so a compound one must arrive bracketed: a + b over 2
  // would otherwise read a + b / 2.
  std::string divide(std::string_view a, std::string_view b) const override { return joined({a, " / ", b}); }
  std::string left(std::string_view text, int count) const override {
    return joined({"LEFT(", text, ", ", std::to_string(count), ")"});
  }
  std::string singleValue(std::string_view expression) const override { return std::string(expression); }
  // INTO has to stand between the select list and FROM, which is why the query arrives in two
  // pieces.
  std::string selectInto(std::string_view target, std::string_view list,
                         std::string_view rest) const override {
    return joined({"SELECT ", list, " INTO ", target, " ", rest});
  }
  // The ? takes the bare table name for the lookup; DROP TABLE accepts no parameter, so there the
  // name is quoted into the text. The SQLite form has no placeholder, so the parameters to bind
  // depend on the dialect.
  std::string dropIfExists(std::string_view name) const override {
    return joined(
        {"IF EXISTS (SELECT * FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = ? AND "
         "TABLE_SCHEMA = 'dbo') DROP TABLE dbo.",
         quote(name)});
  }
  std::string createIfMissing(std::string_view name, std::string_view columns) const override {
    return joined(
        {"IF NOT EXISTS (SELECT * FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = ? AND "
         "TABLE_SCHEMA = 'dbo') CREATE TABLE dbo.",
         quote(name), " (", columns, ")"});
  }
  // Creates the index only if neither its name nor an index with the same leading key columns
  // exists on the table. The placeholders are the index name, the table twice, then each column in
  // order. For columns a, b the subquery keeps rows where key 1 is a or key 2 is b and wants 2 of
  // them: an index on (a, b, c) gives 2 and suffices, while (a, c) gives 1 and (b, a) none. The
  // column list must not be empty.
  std::string createIndexIfMissing(std::string_view table, std::string_view index,
                                   const std::vector<std::string>& columns) const override {
    std::string keyColumns;
    for (size_t i = 0; i < columns.size(); ++i) {
      keyColumns += (i == 0 ? "(ic.key_ordinal = " : " OR (ic.key_ordinal = ") + std::to_string(i + 1) +
                    " AND c.name = ?)";
    }
    return joined(
        {"IF NOT EXISTS (SELECT * FROM sys.indexes WHERE name = ? AND object_id = OBJECT_ID(?)) "
         "AND NOT EXISTS (SELECT ic.index_id FROM sys.index_columns ic INNER JOIN sys.columns c "
         "ON c.object_id = ic.object_id AND c.column_id = ic.column_id "
         "WHERE ic.object_id = OBJECT_ID(?) AND (",
         keyColumns,
         ") "
         "GROUP BY ic.index_id HAVING COUNT(*) = ",
         std::to_string(columns.size()),
         ") "
         "CREATE INDEX ",
         quote(index), " ON dbo.", quote(table), " (", columnList(columns), ")"});
  }
  std::string createIndex(std::string_view table, std::string_view index,
                          const std::vector<std::string>& columns) const override {
    return joined({"CREATE INDEX ", quote(index), " ON dbo.", quote(table), " (", columnList(columns), ")"});
  }
  std::string updateStatistics(std::string_view table) const override {
    return joined({"UPDATE STATISTICS dbo.", quote(table)});
  }
  // The table goes in as given, unlike in createIndex, which quotes a bare name itself.
  std::string addColumn(std::string_view table, std::string_view column, ColumnType type) const override {
    return joined({"ALTER TABLE ", table, " ADD ", column, " ", columnType(type)});
  }
  std::string columnType(ColumnType type) const override {
    switch (type) {
      case ColumnType::Int: return "int";
      case ColumnType::Decimal12_2: return "decimal(12,2)";
      case ColumnType::Varchar1: return "varchar(1)";
      case ColumnType::Varchar4: return "varchar(4)";
      case ColumnType::Varchar10: return "varchar(10)";
      case ColumnType::Varchar50: return "varchar(50)";
      case ColumnType::Varchar100: return "varchar(100)";
    }
    return {};
  }
  bool indexesWorkTables() const override { return true; }
  bool valuesTravelAsJson() const override { return true; }
  // OPENJSON returns nvarchar; the cast to varchar matches the text types of columnType(), so a
  // comparison need not convert the column side. Text beyond 8000 bytes is cut.
  std::string jsonTexts() const override {
    return "SELECT CAST(value AS varchar(8000)) FROM OPENJSON(CAST(? AS nvarchar(max)))";
  }
  // Each row is a JSON array read by position, so the columns must be listed in the order of its
  // values: the first reads '$[0]', the second '$[1]'.
  std::string jsonRows(const std::vector<JsonColumn>& columns) const override {
    std::string list;
    for (size_t i = 0; i < columns.size(); ++i) {
      list += joined({i == 0 ? "" : ", ", columns[i].name, " ", columns[i].serverType, " ", elementPath(i)});
    }
    return "OPENJSON(CAST(? AS nvarchar(max))) WITH (" + list + ")";
  }
};

// The embedded engine. Division and rounding go through the SQL Server functions registered on every
// connection (db/sqlite/sqlserver_functions.h): sqlsrv_div, and round and ceiling replaced by exact versions.
// Text compares under the server's collation: the program's text columns declare it, and the text the
// helpers compute carries it, since SQLite would compare a function's result as bytes. On numbers a
// collation has no effect.
class SqliteDialect : public Dialect {
 public:
  std::string name() const override { return "SQLite"; }
  std::string quote(std::string_view id) const override {
    std::string s = "\"";
    for (char c : id) {
      s += c;
      if (c == '"') s += '"';
    }
    return s + "\"";
  }
  // Naming main keeps a table of the same name in the temp schema or an attached database from
  // being picked.
  std::string table(std::string_view name) const override { return "main." + quote(name); }
  std::string table(std::string_view db, std::string_view name) const override {
    // The embedded engine attaches each database under its name in capitals.
    return quote(upperCase(db)) + "." + quote(name);
  }
  // The default database is reached as main and any other under its attached name, with case
  // ignored in telling them apart.
  std::string tableOf(std::string_view db, std::string_view name, std::string_view defaultDb) const override {
    return sameIgnoringCase(db, defaultDb) ? table(name) : table(db, name);
  }
  // The parentheses matter: COLLATE binds tighter than ||, so without them it would apply to b
  // alone.
  std::string concat(std::string_view a, std::string_view b) const override {
    return collated(joined({"(", a, " || ", b, ")"}));
  }
  std::string isnull(std::string_view a, std::string_view b) const override {
    return collated(joined({"ifnull(", a, ", ", b, ")"}));
  }
  std::string divide(std::string_view a, std::string_view b) const override {
    return joined({"sqlsrv_div(", a, ", ", b, ")"});
  }
  std::string left(std::string_view text, int count) const override {
    return collated(joined({"substr(", text, ", 1, ", std::to_string(count), ")"}));
  }
  std::string singleValue(std::string_view expression) const override {
    return joined({"sqlsrv_single(", expression, ")"});
  }
  std::string selectInto(std::string_view target, std::string_view list,
                         std::string_view rest) const override {
    return joined({"CREATE TABLE ", target, " AS SELECT ", list, " ", rest});
  }
  std::string dropIfExists(std::string_view name) const override {
    return "DROP TABLE IF EXISTS " + table(name);
  }
  std::string createIfMissing(std::string_view name, std::string_view columns) const override {
    return joined({"CREATE TABLE IF NOT EXISTS ", table(name), " (", columns, ")"});
  }
  // SQLite takes the schema on the index name and none on the table. Only the index name is
  // checked here, so an equal index under another name does not prevent creation, and there are no
  // placeholders to bind.
  std::string createIndexIfMissing(std::string_view table, std::string_view index,
                                   const std::vector<std::string>& columns) const override {
    return joined({"CREATE INDEX IF NOT EXISTS main.", quote(index), " ON ", quote(table), " (",
                   columnList(columns), ")"});
  }
  std::string createIndex(std::string_view table, std::string_view index,
                          const std::vector<std::string>& columns) const override {
    return joined({"CREATE INDEX main.", quote(index), " ON ", quote(table), " (", columnList(columns), ")"});
  }
  std::string updateStatistics(std::string_view table) const override {
    // The parameter hides the method table(), hence this->.
    return "ANALYZE " + this->table(table);
  }
  std::string addColumn(std::string_view table, std::string_view column, ColumnType type) const override {
    return joined({"ALTER TABLE ", table, " ADD COLUMN ", column, " ", columnType(type)});
  }
  // All varchar widths become one collated TEXT, as SQLite enforces no declared length; decimals
  // are stored as floating point.
  std::string columnType(ColumnType type) const override {
    if (type == ColumnType::Int) return "INTEGER";
    return type == ColumnType::Decimal12_2 ? "REAL" : std::string("TEXT COLLATE ") + kServerCollation;
  }
  bool indexesWorkTables() const override { return false; }
  bool valuesTravelAsJson() const override { return false; }
  std::string jsonTexts() const override { return "SELECT value FROM json_each(?)"; }
  // json_each yields one row per inner array, and json_extract picks its elements by position. The
  // aliases give the derived table the column names that the WITH clause gives on the server.
  std::string jsonRows(const std::vector<JsonColumn>& columns) const override {
    std::string list;
    for (size_t i = 0; i < columns.size(); ++i) {
      list += joined({i == 0 ? "" : ", ", "json_extract(value, ", elementPath(i), ") AS ", columns[i].name});
    }
    return "(SELECT " + list + " FROM json_each(?))";
  }

 private:
  static std::string collated(std::string_view expression) {
    return joined({expression, " COLLATE ", kServerCollation});
  }
};

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference.
const Dialect& sqlServerDialect() {
  static const SqlServerDialect d;
  return d;
}

const Dialect& sqliteDialect() {
  static const SqliteDialect d;
  return d;
}

}  // namespace quorvex
