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

#include "db/connection.h"

namespace quorvex::testing {

struct TestServer {
  std::string name;
  std::string password;
};

// The server the environment names; nullopt with the reason when it names none.
std::optional<TestServer> testServerFromEnvironment(std::string* reason);
bool testServerRequired();

// The program's own connection text for the server.
std::string connectionTextFor(const TestServer& server);

// Writes <home>/Quorvex.INI naming the server, its password scrambled as the product stores it.
void writeQuorvexIni(const std::string& home, const TestServer& server);

// A fresh connection through the program's ODBC engine.
Status connectToServer(const TestServer& server, std::unique_ptr<Connection>* connection);

// Runs `sql` (no values) on the server, for set-up and tidying that the program never does itself.
Status executeOnServer(Connection& db, const std::string& sql);

// Makes `database` exist on the server (the test server keeps names in lower case and matches them
// without regard to case).
Status ensureDatabase(Connection& db, const std::string& database);

// Tests on the server: SetUp connects (db) or skips/fails with the reason.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;

  TestServer server;
  std::unique_ptr<Connection> db;
};

}  // namespace quorvex::testing
