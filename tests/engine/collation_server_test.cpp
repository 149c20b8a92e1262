// The collation cases on a T-SQL server through the program's ODBC engine: the server gives the rows
// the embedded engine gives. The server is named by PROMOTE_TEST_SERVER and PROMOTE_TEST_PASSWORD
// (FreeTDS takes the port from TDSPORT); without them every test is skipped, and with
// PROMOTE_REQUIRE_SQLSERVER=1 a server that cannot be reached fails them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/config.h"
#include "db/connection.h"
#include "db/text.h"
#include "tests/engine/collation_cases.h"

namespace quorvex::testing {
namespace {

constexpr const char* kDatabase = "collation_cases";

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

class CollationServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string server = environment("PROMOTE_TEST_SERVER");
    if (server.empty()) GTEST_SKIP() << "PROMOTE_TEST_SERVER is not set: no T-SQL server to run the cases on";
    Status s = openOdbc(connectionText(ServerLogin{server, environment("PROMOTE_TEST_PASSWORD")}), &conn);
    if (s.ok()) s = conn->execute(conn->sql().statement("IF DB_ID(?) IS NULL CREATE DATABASE " +
                                                        conn->sql().quote(kDatabase), {std::string(kDatabase)}));
    if (s.ok()) s = conn->setDefaultDatabase(kDatabase);
    if (!s.ok()) {
      if (environment("PROMOTE_REQUIRE_SQLSERVER") == "1") FAIL() << "The test server is required: " << s.report();
      GTEST_SKIP() << "The test server cannot be reached: " << s.report();
    }
  }

  std::unique_ptr<Connection> conn;
};

TEST_F(CollationServerTest, EachOperationGivesTheRowsOfTheEmbeddedEngine) {
  Status s = layOutCollationTables(*conn);
  ASSERT_TRUE(s.ok()) << s.report();
  EXPECT_EQ("", collationMismatches(*conn, true));
}

TEST_F(CollationServerTest, AUniqueKeyTakesTextsDifferingOnlyInCaseOrTrailingBlanksForOne) {
  Status s = layOutUniqueKeyTable(*conn);
  ASSERT_TRUE(s.ok()) << s.report();
  EXPECT_FALSE(conn->execute(duplicateKeyInsert(conn->sql())).ok());
  EXPECT_EQ("1", queried(*conn, conn->sql().statement("SELECT count(*) FROM regkeys")));
}

// The server's own order of register-number-like texts is the order compareCollated gives.
TEST_F(CollationServerTest, TheServerSortsAsCompareCollated) {
  const std::vector<std::string> texts = {"b0002", "A0001 ", "a0003", "B0001", "10000", "0999 ", "c",
                                          "C1",    "ab",     "a b",   "a",     "Z9",    "z10",   " a"};
  Sql q = conn->sql();
  Status s = conn->execute(q.dropIfExists("sorted"));
  if (s.ok()) {
    s = conn->execute(q.statement("CREATE TABLE " + q.table("sorted") + " (ftext " +
                                  q.dialect().columnType(ColumnType::Varchar10) + ", fplace INTEGER)"));
  }
  for (size_t i = 0; s.ok() && i < texts.size(); ++i) {
    s = conn->execute(q.statement("INSERT INTO " + q.table("sorted") + " (ftext, fplace) VALUES (?, ?)",
                                  {texts[i], static_cast<long long>(i)}));
  }
  ASSERT_TRUE(s.ok()) << s.report();
  Rows rows;
  s = conn->query(q.statement("SELECT ftext FROM " + q.table("sorted") + " ORDER BY ftext, fplace"), &rows);
  ASSERT_TRUE(s.ok()) << s.report();
  std::vector<std::string> expected = texts;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const std::string& a, const std::string& b) { return compareCollated(a, b) < 0; });
  std::vector<std::string> served;
  for (const auto& row : rows.rows()) served.push_back(toText(row[0]));
  EXPECT_EQ(expected, served);
}

}  // namespace
}  // namespace quorvex::testing
