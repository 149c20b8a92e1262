// The T-SQL server the `sqlserver` tests run against, named by the environment:
//   PROMOTE_TEST_SERVER    the server name as it goes into Quorvex.INI's SERVERNAME
//   PROMOTE_TEST_PASSWORD  the SA login's password in clear
//   TDSPORT                FreeTDS's port for Server=<address>
// Without PROMOTE_TEST_SERVER, or when the server cannot be reached, a test skips with the reason,
// unless PROMOTE_REQUIRE_SQLSERVER=1 asks for the server, in which case it fails.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "tests/support/temp_dir.h"

namespace quorvex::testing {

struct TestServer {
  std::string name;
  std::string password;
};

// The server the environment names; nullopt with the reason when it names none.
std::optional<TestServer> testServerFromEnvironment(std::string* reason);
bool testServerRequired();

// The program's own connection text for the server.
Status connectionTextFor(const TestServer& server, std::string* text);

// Writes <home>/Quorvex.INI naming the server, its password scrambled as the product stores it.
void writeQuorvexIni(const std::string& home, const TestServer& server);

// A fresh connection through the program's ODBC engine.
Status connectToServer(const TestServer& server, std::unique_ptr<Connection>* connection);

// Runs `sql` (no values) on the server, for set-up and tidying that the program never does itself.
Status executeOnServer(Connection& db, const std::string& sql);

// Makes `database` exist on the server (the test server keeps names in lower case and matches them
// without regard to case).
Status ensureDatabase(Connection& db, const std::string& database);

// Stopping and starting the test server, with the script that starts it and the environment the
// tests run in (BABEL_HOME and the ports). False with the reason when there is no such script (a
// server of one's own).
bool testServerControl(std::string* reason);
Status stopTestServer();
Status startTestServer();

// Tests on the server: SetUp connects (db) or skips/fails with the reason.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // The same database on both engines, made the default database of `db` and of `embedded`: on the
  // server created when missing and given `serverSetUp` in order, on the embedded engine a new file
  // in `folder` given `embeddedSetUp` (SQLite statements, run as one script).
  void twinDatabase(const std::string& name, const std::vector<std::string>& serverSetUp,
                    const std::string& embeddedSetUp);

  // Runs one statement on the connection; the test fails when it does.
  void exec(const std::string& sql);
  // The rows of a query as "a|b|c" lines, in the server's order.
  std::vector<std::string> lines(const std::string& sql, std::vector<Value> params = {});

  TestServer server;
  std::unique_ptr<Connection> db;
  TempDir folder;
  std::unique_ptr<Connection> embedded;
};

}  // namespace quorvex::testing
