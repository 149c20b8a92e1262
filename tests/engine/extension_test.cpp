// The loadable extension gives the sqlite3 shell the program's arithmetic and text comparison.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

namespace {

// Loads the extension into an in-memory database and checks its rounding, division, collation and
// subquery functions by running SQL through it. The checks on single values go through scalar,
// which returns the first column of the first row as text, or the connection's error message when
// preparing or stepping fails, so expected values and expected errors are compared the same way.
// The load has to succeed first, because the later statements depend on what it registers.
std::string scalar(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
  std::string value = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0) != nullptr
                          ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                          : sqlite3_errmsg(db);
  // The text is already copied into value; finalizing invalidates the pointer that
  // sqlite3_column_text returned.
  sqlite3_finalize(stmt);
  return value;
}

TEST(ExtensionTest, ShellComputesAsTheProgram) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  sqlite3_enable_load_extension(db, 1);
  char* error = nullptr;
  ASSERT_EQ(sqlite3_load_extension(db, SQLSERVER_FUNCTIONS, nullptr, &error), SQLITE_OK)
      << (error != nullptr ? error : "");
  EXPECT_EQ(scalar(db, "SELECT round(67.35 / 2, 2)"), "33.68");
  // In doubles 0.1 * 3 * 100 is 30.000000000000004, for which a plain ceiling would give 31.
  EXPECT_EQ(scalar(db, "SELECT ceiling(0.1 * 3 * 100)"), "30.0");
  EXPECT_EQ(scalar(db, "SELECT sqlsrv_div(200, 3)"), "66");
  EXPECT_EQ(scalar(db, "SELECT sqlsrv_div(1, 0)"), "Divide by zero error encountered.");
  // A sample database's text columns declare the collation; without it the shell cannot compare them.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE degree (fdegree TEXT COLLATE SQL_Latin1_General_CP1_CI_AS);"
                         "CREATE UNIQUE INDEX degree_key ON degree (fdegree);"
                         "INSERT INTO degree VALUES ('BSC '), ('ba'), ('MA');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  // The stored 'BSC ' matches 'bsc' through the column's collation, which ignores both case and
  // the trailing blank.
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM degree WHERE fdegree = 'bsc'"), "1");
  EXPECT_EQ(
      scalar(db, "SELECT group_concat(fdegree, '|') FROM (SELECT fdegree FROM degree ORDER BY fdegree)"),
      "ba|BSC |MA");
  EXPECT_EQ(scalar(db, "SELECT 'w ' LIKE 'W'"), "1");
  // A scalar subquery's one value; a second row is the server's error 512.
  EXPECT_EQ(scalar(db, "SELECT (SELECT sqlsrv_single(x) FROM (SELECT 'S101' AS x))"), "S101");
  EXPECT_EQ(
      scalar(db, "SELECT (SELECT sqlsrv_single(x) FROM (SELECT 'S101' AS x UNION ALL SELECT 'S101'))"),
      "Subquery returned more than 1 value. This is not permitted when the subquery follows =, !=, <, <= "
      ", >, >= or when the subquery is used as an expression.");
  sqlite3_close(db);
}

}  // namespace
