/*
 * Prepares the T-SQL server and an embedded twin for tests: an INI file naming the server, ODBC
 * connections, databases created when missing, and a script that stops and starts the server.
 * twinDatabase builds on these helpers, working first on the server through conn_, then on a
 * SQLite file that it fills through the sqlite3 interface and reopens with openEmbedded. The
 * script's path is fixed when the tests are built, and testServerControl tells whether it exists
 * before a test relies on stopping the server.
 */
#include "tests/sqlserver/server_fixture.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/config.h"

namespace quorvex::testing {

namespace {

// The stored form of a password: every character moved up by the value's length.
std::string scrambledPassword(const std::string& plain) {
  std::string stored;
  // The shift is the plain text's length, not that of the growing copy: "abc" has 3 characters and
  // is stored as "def".
  for (char c : plain) stored += static_cast<char>(c + static_cast<int>(plain.size()));
  return stored;
}

}  // namespace

void writeQuorvexIni(const std::string& home, const TestServer& server) {
  std::ofstream(configurationPath(home), std::ios::binary)
      << "[APATH]\r\nSERVERNAME=" << server.name << "\r\nPASSWORD=" << scrambledPassword(server.password)
      << "\r\n";
}

Status connectToServer(const TestServer& server, std::unique_ptr<Connection>* connection) {
  return openOdbc(server.connectionText(), connection);
}

Status executeOnServer(Connection& db, const std::string& sql) {
  Statement statement;
  statement.sql = sql;
  return db.execute(statement);
}

Status ensureDatabase(Connection& db, const std::string& database) {
  Statement create;
  // CREATE DATABASE takes no parameter for its name, so the name is quoted into the text, while
  // DB_ID receives it as a value.
  create.sql = "IF DB_ID(?) IS NULL CREATE DATABASE " + db.dialect().quote(database);
  create.params = {database};
  return db.execute(create);
}

namespace {

#ifdef TSQL_SERVER_SCRIPT
const char* const kServerScript = TSQL_SERVER_SCRIPT;
#else
const char* const kServerScript = "";
#endif

Status runServerScript(const std::string& command) {
  // The script's own port setting follows the port the clients are told.
  if (const char* port = std::getenv("TDSPORT")) setenv("BABEL_TDS_PORT", port, 0);
  // The quotes keep a path with spaces in one piece. Output is dropped, so a failure is known by
  // its status alone.
  const std::string line = "'" + std::string(kServerScript) + "' " + command + " >/dev/null 2>&1";
  const int rc = std::system(line.c_str());
  if (rc != 0) return Status::Failure(rc, "start-server.sh " + command + " failed");
  return Status::OK();
}

}  // namespace

bool testServerControl(std::string* reason) {
  if (*kServerScript != '\0' && std::filesystem::exists(kServerScript)) return true;
  *reason = std::string("the test server's start-server.sh is not at '") + kServerScript + "'";
  return false;
}

Status stopTestServer() { return runServerScript("stop"); }
Status startTestServer() { return runServerScript("start"); }

void TwinDatabaseTest::twinDatabase(const std::string& name, const std::vector<std::string>& serverSetUp,
                              const std::string& embeddedSetUp) {
  ASSERT_TRUE(ensureDatabase(*conn_, name).ok()) << name;
  ASSERT_TRUE(conn_->setDefaultDatabase(name).ok()) << name;
  for (const std::string& sql : serverSetUp) {
    Status s = executeOnServer(*conn_, sql);
    ASSERT_TRUE(s.ok()) << sql << ": " << s.report();
  }
  sqlite3* file = nullptr;
  ASSERT_EQ(sqlite3_open(folder.file(name + ".sqlite").c_str(), &file), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(file, embeddedSetUp.c_str(), nullptr, nullptr, &error);
  // Copied before sqlite3_free releases the text. The result is asserted only after the file is
  // closed, so a failing script leaves no handle open.
  const std::string message = error == nullptr ? "" : error;
  sqlite3_free(error);
  sqlite3_close(file);
  ASSERT_EQ(rc, SQLITE_OK) << message;
  ASSERT_TRUE(openEmbedded(folder.str(), &embedded).ok());
  ASSERT_TRUE(embedded->setDefaultDatabase(name).ok());
}

}  // namespace quorvex::testing
