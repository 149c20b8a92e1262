// The T-SQL server the `sqlserver` tests run against, named by the environment:
// PROMOTE_TEST_SERVER (the server name as Quorvex.INI's SERVERNAME would hold it),
// PROMOTE_TEST_PASSWORD (the SA login's password) and TDSPORT (FreeTDS's port). Without a server the
// tests report the skip status with the reason; with PROMOTE_REQUIRE_SQLSERVER=1 (set by
// `setup.sh test` once it has started one) they fail instead.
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
  // The program's own connection text: Driver={SQL Server};Server=..;Uid=SA;Pwd=..;
  std::string connectionText() const;
};

// The server the environment names; nothing, with the reason, when it names none.
std::optional<TestServer> testServerFromEnvironment(std::string* reason);
// PROMOTE_REQUIRE_SQLSERVER=1: a test that finds no server fails rather than skips.
bool testServerRequired();

// A test on the server: skipped (or failed, when a server is required) without one, and connected
// to it otherwise.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Runs one statement on the connection; the test fails when it does.
  void exec(const std::string& sql);
  // The rows of a query as "a|b|c" lines, in the server's order.
  std::vector<std::string> lines(const std::string& sql, std::vector<Value> params = {});

  TestServer server_;
  std::unique_ptr<Connection> conn_;
};

}  // namespace quorvex::testing
