// What the comparison tests add to the shared ServerTest (tests/support/test_server.h): the program's
// own Quorvex.INI naming the server, databases made on demand, the same database on both engines,
// and stopping and starting the test server itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace quorvex::testing {

// Writes <home>/Quorvex.INI naming the server, its password scrambled as the product stores it.
void writeQuorvexIni(const std::string& home, const TestServer& server);

// A fresh connection to the server through the program's ODBC engine.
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

// A test on the server that sets up the same database on both engines.
class TwinDatabaseTest : public ServerTest {
 protected:
  // `name` made the default database of conn_ and of embedded: on the server created when missing
  // and given `serverSetUp` in order, on the embedded engine a new file in `folder` given
  // `embeddedSetUp` (SQLite statements, run as one script).
  void twinDatabase(const std::string& name, const std::vector<std::string>& serverSetUp,
                    const std::string& embeddedSetUp);

  TempDir folder;
  std::unique_ptr<Connection> embedded;
};

}  // namespace quorvex::testing
