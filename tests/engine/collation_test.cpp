// The embedded engine compares and orders text as the server's usual collation does, on product
// tables and on work tables made by a select-into alike, and a select-into still types its columns
// as the query does.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "db/connection.h"
#include "db/sqlite/sqlserver_functions.h"
#include "tests/engine/collation_cases.h"
#include "tests/support/temp_dir.h"

namespace quorvex::testing {
namespace {

class CollationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("CASES.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(openEmbedded(dir.str(), &conn).ok());
    ASSERT_TRUE(conn->setDefaultDatabase("CASES").ok());
  }
  std::string scalarText(const std::string& sql) { return queried(*conn, conn->sql().statement(sql)); }

  TempDir dir;
  std::unique_ptr<Connection> conn;
};

TEST_F(CollationTest, EachOperationComparesAsTheServerOnProductAndWorkTables) {
  Status s = layOutCollationTables(*conn);
  ASSERT_TRUE(s.ok()) << s.report();
  EXPECT_EQ("", collationMismatches(*conn, false));
}

TEST_F(CollationTest, AUniqueKeyTakesTextsDifferingOnlyInCaseOrTrailingBlanksForOne) {
  Status s = layOutUniqueKeyTable(*conn);
  ASSERT_TRUE(s.ok()) << s.report();
  Status duplicate = conn->execute(duplicateKeyInsert(conn->sql()));
  EXPECT_FALSE(duplicate.ok());
  EXPECT_NE(duplicate.description().find("UNIQUE"), std::string::npos) << duplicate.description();
  EXPECT_EQ("1", scalarText("SELECT count(*) FROM regkeys"));
}

// The work table's columns keep the affinity CREATE TABLE .. AS would give them, on which the
// arithmetic depends: a whole number put into a decimal column stays a decimal.
TEST_F(CollationTest, AWorkTableKeepsItsQuerysColumnTypes) {
  const Sql q = conn->sql();
  ASSERT_TRUE(
      conn->execute(q.statement("CREATE TABLE src (fregno " + q.dialect().columnType(ColumnType::Varchar10) +
                                ", fmarks INTEGER, fper " + q.dialect().columnType(ColumnType::Decimal12_2) +
                                ")"))
          .ok());
  ASSERT_TRUE(conn->execute(q.statement("INSERT INTO src VALUES ('a1', 45, 45.5)")).ok());
  long long affected = -1;
  Status s = conn->execute(
      q.selectInto("tmpwork",
                   "fregno, fmarks, fper, fmarks * 2 AS doubled, " + q.isnull("fregno", "''") + " AS fkey",
                   "FROM " + q.table("src")),
      &affected);
  ASSERT_TRUE(s.ok()) << s.report();
  EXPECT_EQ(1, affected);
  EXPECT_EQ("fregno TEXT;fmarks INT;fper REAL;doubled ;fkey ",
            scalarText("SELECT name || ' ' || type FROM pragma_table_info('tmpwork')"));
  ASSERT_TRUE(conn->execute(q.statement("UPDATE tmpwork SET fper = 45, fmarks = '46'")).ok());
  EXPECT_EQ("real integer", scalarText("SELECT typeof(fper), typeof(fmarks) FROM tmpwork"));
  EXPECT_EQ("1", scalarText("SELECT count(*) FROM tmpwork WHERE fregno = 'A1 ' AND fkey = 'A1'"));
}

// As on the server, a select-into that fails part-way leaves no table behind, so that a rerun
// does not stop on a half-made work table.
TEST_F(CollationTest, AFailedSelectIntoLeavesNoTable) {
  const Sql q = conn->sql();
  Status s = conn->execute(q.selectInto("tmpwork", q.divide("1", "0") + " AS x", ""));
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(kDivideByZeroText, s.description());
  EXPECT_EQ("0", scalarText("SELECT count(*) FROM sqlite_master WHERE name = 'tmpwork'"));
  EXPECT_TRUE(conn->execute(q.selectInto("tmpwork", "1 AS x", "")).ok());
}

}  // namespace
}  // namespace quorvex::testing
