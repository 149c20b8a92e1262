// The affected-row counts the procedures report ("Total Records Created n") and stop on: on both
// engines, with a trigger on the written table that changes other rows, and on the server with the
// session's NOCOUNT on, as a server whose user options set it would leave a new connection.
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace quorvex::testing {
namespace {

constexpr const char* kDb = "COUNTS";

class RowCountTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    twinDatabase(
        kDb,
        {
            "IF OBJECT_ID('counted_copy') IS NOT NULL DROP TABLE counted_copy",
            "IF OBJECT_ID('counted') IS NOT NULL DROP TABLE counted",
            "IF OBJECT_ID('counted_audit') IS NOT NULL DROP TABLE counted_audit",
            "IF OBJECT_ID('counted_source') IS NOT NULL DROP TABLE counted_source",
            "CREATE TABLE counted_source (id int, v int)",
            "INSERT INTO counted_source VALUES (1, 10), (2, 20), (3, 30)",
            "CREATE TABLE counted (id int, v int)",
            "CREATE TABLE counted_audit (id int)",
            // A product's own audit trigger: two rows of audit for every row written.
            "CREATE TRIGGER counted_audit_trail ON counted AFTER INSERT, UPDATE, DELETE AS "
            "BEGIN INSERT INTO counted_audit (id) SELECT id FROM inserted; "
            "INSERT INTO counted_audit (id) SELECT id FROM inserted; "
            "INSERT INTO counted_audit (id) SELECT id FROM deleted; "
            "INSERT INTO counted_audit (id) SELECT id FROM deleted; END",
        },
        "CREATE TABLE counted_source (id INTEGER, v INTEGER);"
        "INSERT INTO counted_source VALUES (1, 10), (2, 20), (3, 30);"
        "CREATE TABLE counted (id INTEGER, v INTEGER);"
        "CREATE TABLE counted_audit (id INTEGER);"
        "CREATE TRIGGER counted_in AFTER INSERT ON counted BEGIN "
        "INSERT INTO counted_audit VALUES (new.id); INSERT INTO counted_audit VALUES (new.id); END;"
        "CREATE TRIGGER counted_up AFTER UPDATE ON counted BEGIN "
        "INSERT INTO counted_audit VALUES (new.id); INSERT INTO counted_audit VALUES (old.id); END;"
        "CREATE TRIGGER counted_del AFTER DELETE ON counted BEGIN "
        "INSERT INTO counted_audit VALUES (old.id); INSERT INTO counted_audit VALUES (old.id); END;");
  }

  // The counts of a run's kinds of counted statement, in order, as "3 2 0 1 3".
  static std::string countsOf(Connection& engine) {
    Sql q = engine.sql();
    const std::string counted = q.table("counted"), source = q.table("counted_source");
    const Statement statements[] = {
        q.statement("INSERT INTO " + counted + " (id, v) SELECT id, v FROM " + source),
        q.statement("UPDATE " + counted + " SET v = v + 1 WHERE id >= ?", {2LL}),
        q.statement("UPDATE " + counted + " SET v = v + 1 WHERE id > ?", {99LL}),
        q.statement("DELETE FROM " + counted + " WHERE id = ?", {1LL}),
        q.selectInto("counted_copy", "id, v", "FROM " + source),
    };
    std::string counts;
    for (const Statement& statement : statements) {
      long long affected = -1;
      Status s = engine.execute(statement, &affected);
      if (!counts.empty()) counts += ' ';
      counts += s.ok() ? std::to_string(affected) : s.report();
    }
    return counts;
  }
};

TEST_F(RowCountTest, ATriggerOnTheWrittenTableLeavesTheCountsAlone) {
  EXPECT_EQ(countsOf(*db), "3 2 0 1 3");
  EXPECT_EQ(countsOf(*embedded), "3 2 0 1 3");
}

TEST_F(RowCountTest, TheServersNocountSettingLeavesTheCountsAlone) {
  ASSERT_TRUE(executeOnServer(*db, "SET NOCOUNT ON").ok());
  EXPECT_EQ(countsOf(*db), "3 2 0 1 3");
}

}  // namespace
}  // namespace quorvex::testing
