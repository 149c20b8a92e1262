// The rewritten statements against their former forms on a T-SQL server (tests/general/
// rewritten_statements.h), in a database of their own, and code 043's stop on a subject mapped
// twice. The server is named by PROMOTE_TEST_SERVER (password PROMOTE_TEST_PASSWORD); without it the
// tests are skipped, unless PROMOTE_REQUIRE_SQLSERVER=1 says a server must be there.
#include <gtest/gtest.h>

#include <cstdlib>

#include "db/statement_runner.h"
#include "db/tables.h"
#include "procedures/general/steps.h"
#include "tests/general/rewritten_statements.h"
#include "tests/support/test_server.h"

namespace quorvex::testing {
namespace {

constexpr const char* kDatabase = "GENERAL_REWRITES";

// The test database on the server, created when missing and made the default one; null (with the
// test skipped or failed) when there is no server.
std::unique_ptr<Connection> serverDatabase() {
  std::string reason;
  std::optional<TestServer> server = testServerFromEnvironment(&reason);
  if (!server) {
    if (testServerRequired()) ADD_FAILURE() << reason;
    return nullptr;
  }
  std::unique_ptr<Connection> db;
  Status s = connectToServer(*server, &db);
  if (s.ok()) s = ensureDatabase(*db, kDatabase);
  if (s.ok()) s = db->setDefaultDatabase(kDatabase);
  EXPECT_TRUE(s.ok()) << s.report();
  return s.ok() ? std::move(db) : nullptr;
}

#define SERVER_OR_SKIP(db)                                             \
  std::unique_ptr<Connection> db = serverDatabase();                   \
  if (!db) {                                                           \
    if (HasFailure()) return;                                          \
    GTEST_SKIP() << "no T-SQL server: PROMOTE_TEST_SERVER is not set"; \
  }

TEST(RewrittenStatementsOnServer, IaTableByMembershipInTheRetainedComponents) {
  SERVER_OR_SKIP(db);
  for (unsigned seed : {1u, 2u, 3u}) rewritten::expectSameIaTable(*db, seed);
}

TEST(RewrittenStatementsOnServer, ComputedRowsMarkedAgainThroughAJoin) {
  SERVER_OR_SKIP(db);
  for (unsigned seed : {1u, 2u, 3u}) rewritten::expectSameComputedRowsReplaced(*db, seed);
}

TEST(RewrittenStatementsOnServer, ResultTableOrderedByItsWholeGroupingList) {
  SERVER_OR_SKIP(db);
  for (const char* code : {"011", "023", "039", "041", "043"})
    rewritten::expectSameResultTable(*db, 1, code, false);
}

TEST(RewrittenStatementsOnServer, PreviousMarksRowsFromResultsThroughAListOfPapers) {
  SERVER_OR_SKIP(db);
  for (const char* code : {"041", "023", "011", "040", "043", "045"}) {
    for (unsigned seed : {1u, 2u, 3u}) rewritten::expectSamePreviousMarksRows(*db, seed, code);
  }
}

// Code 043's percentage table on the server, the previous examination's tables in the same database
// (the test server takes a select-into only from the current one): a previous subject mapped to two
// current ones stops the mapping with error 512.
TEST(RewrittenStatementsOnServer, Code043StopsOnASubjectMappedTwice) {
  SERVER_OR_SKIP(db);
  rewritten::writeFixture(*db, 1);
  Sql q = db->sql();
  auto execute = [&](const Statement& statement) {
    Status s = db->execute(statement);
    ASSERT_TRUE(s.ok()) << s.report() << "\n" << statement.sql;
  };
  auto run = [&](const std::string& sql) { execute(q.statement(sql)); };
  for (const char* table : {"marksA", "resultA", "resultB", "covid_mapsub"}) execute(q.dropIfExists(table));
  run("CREATE TABLE [marksA] (fdegree varchar(10), fexamno varchar(1), fregno varchar(10), fsubcode varchar(10),"
      " fmarks decimal(12,2), fgracemark decimal(12,2), fpassmth varchar(10))");
  run("CREATE TABLE [resultA] (fdegree varchar(10), fexamno varchar(1), fregno varchar(10), fcollcode varchar(10),"
      " factive varchar(1), fresult varchar(1))");
  run("CREATE TABLE [resultB] (fdegree varchar(10), fexamno varchar(1), fregno varchar(10))");
  run("CREATE TABLE [covid_mapsub] (fprevdeg varchar(10), fprevexam varchar(1), fprevsub varchar(10),"
      " fsubcode varchar(10))");
  run("INSERT INTO [subject] (fdegree, fexamno, fsubcode, fssubcode, fsmaxmarks, fmaxmarks) VALUES"
      " ('BSC', 'A', 'P201', '1', 100, 100)");
  run("INSERT INTO [marksA] VALUES ('BSC', 'A', '00000005', 'P2011', 67.5, NULL, NULL)");
  run("INSERT INTO [resultA] VALUES ('BSC', 'A', '00000005', 'C01', 'T', 'P')");
  run("INSERT INTO [resultB] VALUES ('BSC', 'B', '00000005')");
  run("INSERT INTO [covid_mapsub] VALUES ('BSC', 'A', 'P201', 'S101'), ('BSC', 'A', 'P201', 'S102')");
  if (HasFatalFailure()) return;

  rewritten::ComparedRun compared(*db, "043", kDatabase);
  execute(q.dropIfExists(tables::kPercentTable));
  const Status s = general::buildPercentTable(compared.run);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(512, s.number()) << s.report();
}

}  // namespace
}  // namespace quorvex::testing
