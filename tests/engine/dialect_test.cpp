// Each dialect helper as the two engines spell it.
#include <gtest/gtest.h>

#include "db/dialect.h"
#include "db/statement.h"

namespace quorvex {
namespace {

// Compares whole statements, so a changed blank or bracket fails too. It checks the text alone:
// values bound to the ? markers are not looked at.
TEST(DialectTest, RendersEachHelper) {
  const Dialect& ms = sqlServerDialect();
  const Dialect& lite = sqliteDialect();
  // The SQLite forms of concat, isnull and left end in COLLATE because the result of an operator
  // or function there carries no collation from its columns, and a comparison with it would go
  // byte for byte.
  static const struct {
    const char* name;
    // The two rendered texts come first, then the two expected ones in the same order. In "quote",
    // each engine doubles its own closing character: a]b becomes [a]]b] and a"b becomes "a""b".
    std::string sqlServer, sqlite, expectedSqlServer, expectedSqlite;
  } cases[] = {
      {"quote", ms.quote("a]b"), lite.quote("a\"b"), "[a]]b]", "\"a\"\"b\""},
      {"table", ms.table("marksB"), lite.table("marksB"), "[marksB]", "main.\"marksB\""},
      {"qualified", ms.table("Prev", "marksA"), lite.table("Prev", "marksA"), "[Prev]..[marksA]",
       "\"PREV\".\"marksA\""},
      {"concat", ms.concat("a", "b"), lite.concat("a", "b"), "a + b",
       "(a || b) COLLATE SQL_Latin1_General_CP1_CI_AS"},
      {"isnull", ms.isnull("a", "0"), lite.isnull("a", "0"), "ISNULL(a, 0)",
       "ifnull(a, 0) COLLATE SQL_Latin1_General_CP1_CI_AS"},
      {"divide", ms.divide("a", "b"), lite.divide("a", "b"), "a / b", "sqlsrv_div(a, b)"},
      {"left", ms.left("s", 4), lite.left("s", 4), "LEFT(s, 4)",
       "substr(s, 1, 4) COLLATE SQL_Latin1_General_CP1_CI_AS"},
      {"select into", ms.selectInto("[t]", "a", "FROM x"), lite.selectInto("main.\"t\"", "a", "FROM x"),
       "SELECT a INTO [t] FROM x", "CREATE TABLE main.\"t\" AS SELECT a FROM x"},
      {"drop if exists", ms.dropIfExists("t"), lite.dropIfExists("t"),
       "IF EXISTS (SELECT * FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = ? AND TABLE_SCHEMA = 'dbo') "
       "DROP TABLE dbo.[t]",
       "DROP TABLE IF EXISTS main.\"t\""},
      {"add column", ms.addColumn("[t]", "f", ColumnType::Decimal12_2),
       lite.addColumn("main.\"t\"", "f", ColumnType::Decimal12_2), "ALTER TABLE [t] ADD f decimal(12,2)",
       "ALTER TABLE main.\"t\" ADD COLUMN f REAL"},
      {"index", ms.createIndexIfMissing("T", "IX", {"a", "b"}),
       lite.createIndexIfMissing("T", "IX", {"a", "b"}),
       "IF NOT EXISTS (SELECT * FROM sys.indexes WHERE name = ? AND object_id = OBJECT_ID(?)) AND NOT EXISTS "
       "(SELECT ic.index_id FROM sys.index_columns ic INNER JOIN sys.columns c ON c.object_id = ic.object_id "
       "AND c.column_id = ic.column_id WHERE ic.object_id = OBJECT_ID(?) AND ((ic.key_ordinal = 1 AND c.name = ?) "
       "OR (ic.key_ordinal = 2 AND c.name = ?)) GROUP BY ic.index_id HAVING COUNT(*) = 2) CREATE INDEX [IX] "
       "ON dbo.[T] (a, b)",
       "CREATE INDEX IF NOT EXISTS main.\"IX\" ON \"T\" (a, b)"},
      {"work-table index", ms.createIndex("T", "IX", {"a", "b"}), lite.createIndex("T", "IX", {"a", "b"}),
       "CREATE INDEX [IX] ON dbo.[T] (a, b)", "CREATE INDEX main.\"IX\" ON \"T\" (a, b)"},
      {"statistics", ms.updateStatistics("T"), lite.updateStatistics("T"), "UPDATE STATISTICS dbo.[T]",
       "ANALYZE main.\"T\""},
      {"varchar", ms.columnType(ColumnType::Varchar50), lite.columnType(ColumnType::Varchar50), "varchar(50)",
       "TEXT COLLATE SQL_Latin1_General_CP1_CI_AS"},
  };
  // EXPECT lets the loop go on after a mismatch, and the printed name tells which helper differs.
  for (const auto& c : cases) {
    EXPECT_EQ(c.sqlServer, c.expectedSqlServer) << c.name;
    EXPECT_EQ(c.sqlite, c.expectedSqlite) << c.name;
  }
}

TEST(DialectTest, PlainIdentifiers) {
  EXPECT_TRUE(isPlainIdentifier("CURR_2021"));
  // The refused names cover the empty one, a blank, a semicolon, a bracket, dashes and bytes
  // outside ASCII.
  for (const char* refused : {"", "a b", "a;b", "a]", "x--", "\xc3\xa9"})
    EXPECT_FALSE(isPlainIdentifier(refused)) << refused;
}

// The list is what tells the embedded engine which files a statement needs attached.
TEST(DialectTest, StatementsListTheOtherDatabasesTheyName) {
  Sql q(sqliteDialect());
  Statement s = q.render(
      "SELECT * FROM {a}, {b}, {c}",
      {{"a", Slot::table("prev", "a")}, {"b", Slot::table("PREV", "b")}, {"c", Slot::table("curr", "c")}});
  // "prev" and "PREV" are one database, so it is listed once, in the spelling met first, and the
  // order follows the slots: prev, then curr.
  EXPECT_EQ(s.databases, (std::vector<std::string>{"prev", "curr"}));
  // A statement without slots names no database, so its list is empty.
  EXPECT_TRUE(q.render("SELECT 1").databases.empty());
}

}  // namespace
}  // namespace quorvex
