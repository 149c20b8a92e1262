/*
 * Finds the T-SQL server through environment variables, connects to it and decides whether a
 * server test runs, skips or fails. ServerTest::SetUp drives this: testServerFromEnvironment gives
 * the name and password, connectToServer opens db, and whichever step fails leaves its reason for
 * the final message. The remaining helpers write the program's INI file and run set-up statements
 * over a connection that is already open.
 */
#include "tests/sqlserver/test_server.h"

#include <cstdlib>
#include <fstream>

#include "app/config.h"

namespace quorvex::testing {

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and one set to nothing look the same to callers.
  return value == nullptr ? std::string() : std::string(value);
}

// The stored form of a password: every character moved up by the value's length.
std::string scrambledPassword(const std::string& plain) {
  std::string stored;
  for (char c : plain) stored += static_cast<char>(c + static_cast<int>(plain.size()));
  return stored;
}

}  // namespace

std::optional<TestServer> testServerFromEnvironment(std::string* reason) {
  // Only the name is checked below; a missing password goes on as an empty one.
  TestServer server{environment("PROMOTE_TEST_SERVER"), environment("PROMOTE_TEST_PASSWORD")};
  if (server.name.empty()) {
    *reason = "no T-SQL test server: PROMOTE_TEST_SERVER is not set (see README, running the SQL Server tests)";
    return std::nullopt;
  }
  return server;
}

bool testServerRequired() { return environment("PROMOTE_REQUIRE_SQLSERVER") == "1"; }

std::string connectionTextFor(const TestServer& server) {
  return connectionText(ServerLogin{server.name, server.password});
}

void writeQuorvexIni(const std::string& home, const TestServer& server) {
  // Binary mode keeps each \r\n exactly as written, and the temporary stream closes the file when
  // the statement ends.
  std::ofstream(configurationPath(home), std::ios::binary)
      << "[APATH]\r\nSERVERNAME=" << server.name << "\r\nPASSWORD=" << scrambledPassword(server.password)
      << "\r\n";
}

Status connectToServer(const TestServer& server, std::unique_ptr<Connection>* connection) {
  return openOdbc(connectionTextFor(server), connection);
}

Status executeOnServer(Connection& db, const std::string& sql) {
  Statement statement;
  statement.sql = sql;
  return db.execute(statement);
}

Status ensureDatabase(Connection& db, const std::string& database) {
  Statement create;
  create.sql = "IF DB_ID(?) IS NULL CREATE DATABASE " + db.dialect().quote(database);
  create.params = {database};
  return db.execute(create);
}

void ServerTest::SetUp() {
  std::string reason;
  std::optional<TestServer> named = testServerFromEnvironment(&reason);
  if (named) {
    server = *named;
    Status s = connectToServer(server, &db);
    if (!s.ok()) reason = "the T-SQL test server " + server.name + " cannot be reached: " + s.report();
  }
  // The connection decides, not the status: without one, reason holds either the missing variable
  // or the connection error. FAIL and GTEST_SKIP both return from SetUp, and the test body is then
  // not run.
  if (db != nullptr) return;
  if (testServerRequired()) FAIL() << reason << " (PROMOTE_REQUIRE_SQLSERVER=1)";
  GTEST_SKIP() << reason;
}

}  // namespace quorvex::testing
