// The collation cases on a T-SQL server through the program's ODBC engine: the server gives the rows
// the embedded engine gives. The server is named by PROMOTE_TEST_SERVER and PROMOTE_TEST_PASSWORD
// (FreeTDS takes the port from TDSPORT); without them every test is skipped, and with
// PROMOTE_REQUIRE_SQLSERVER=1 a server that cannot be reached fails them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/text.h"
#include "tests/engine/collation_cases.h"
#include "tests/support/test_server.h"

namespace quorvex::testing {
namespace {

constexpr const char* kDatabase = "collation_cases";

class CollationServerTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Status s = ensureDatabase(*db, kDatabase);
    if (s.ok()) s = db->setDefaultDatabase(kDatabase);
    ASSERT_TRUE(s.ok()) << s.report();
  }
};

TEST_F(CollationServerTest, EachOperationGivesTheRowsOfTheEmbeddedEngine) {
  Status s = layOutCollationTables(*db);
  ASSERT_TRUE(s.ok()) << s.report();
  EXPECT_EQ("", collationMismatches(*db, true));
}

TEST_F(CollationServerTest, AUniqueKeyTakesTextsDifferingOnlyInCaseOrTrailingBlanksForOne) {
  Status s = layOutUniqueKeyTable(*db);
  ASSERT_TRUE(s.ok()) << s.report();
  EXPECT_FALSE(db->execute(duplicateKeyInsert(db->sql())).ok());
  EXPECT_EQ("1", queried(*db, db->sql().statement("SELECT count(*) FROM regkeys")));
}

// The server's own order of register-number-like texts is the order compareCollated gives.
TEST_F(CollationServerTest, TheServerSortsAsCompareCollated) {
  const std::vector<std::string> texts = {"b0002", "A0001 ", "a0003", "B0001", "10000", "0999 ", "c",
                                          "C1",    "ab",     "a b",   "a",     "Z9",    "z10",   " a"};
  Sql q = db->sql();
  Status s = db->execute(q.dropIfExists("sorted"));
  if (s.ok()) {
    s = db->execute(q.statement("CREATE TABLE " + q.table("sorted") + " (ftext " +
                                q.dialect().columnType(ColumnType::Varchar10) + ", fplace INTEGER)"));
  }
  for (size_t i = 0; s.ok() && i < texts.size(); ++i) {
    s = db->execute(q.statement("INSERT INTO " + q.table("sorted") + " (ftext, fplace) VALUES (?, ?)",
                                {texts[i], static_cast<long long>(i)}));
  }
  ASSERT_TRUE(s.ok()) << s.report();
  Rows rows;
  s = db->query(q.statement("SELECT ftext FROM " + q.table("sorted") + " ORDER BY ftext, fplace"), &rows);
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
