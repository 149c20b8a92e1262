/*
 * Connects the tests to a T-SQL server named by environment variables, prepares databases on it
 * and can stop and start it through a shell script. The name and password become a connection
 * text, which the ODBC engine opens; the fixture does this in SetUp, and its other methods need
 * the connection made there. The free functions report trouble as a Status or a reason text, which
 * SetUp turns into a skip or a failure. A twin database is built on the server first and then as
 * an SQLite file in the fixture's own folder.
 */
#include "tests/support/test_server.h"

#include "db/sqlite/sqlserver_functions.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/config.h"

namespace quorvex::testing {

namespace {

// An unset variable and an empty one give the same result, which also avoids building a string
// from a null pointer.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The stored form of a password: every character moved up by the value's length.
std::string scrambledPassword(const std::string& plain) {
  std::string stored;
  // "abc" has length 3 and is stored as "def".
  for (char c : plain) stored += static_cast<char>(c + static_cast<int>(plain.size()));
  return stored;
}

}  // namespace

std::optional<TestServer> testServerFromEnvironment(std::string* reason) {
  // Only the name decides whether there is a server; a missing password goes on as an empty one.
  TestServer server{environment("PROMOTE_TEST_SERVER"), environment("PROMOTE_TEST_PASSWORD")};
  if (server.name.empty()) {
    *reason =
        "no T-SQL test server: PROMOTE_TEST_SERVER is not set (see README, running the SQL Server tests)";
    return std::nullopt;
  }
  return server;
}

// Nothing but "1" counts: "true" or "yes" leaves the server optional.
bool testServerRequired() { return environment("PROMOTE_REQUIRE_SQLSERVER") == "1"; }

Status connectionTextFor(const TestServer& server, std::string* text) {
  return connectionText(ServerLogin{server.name, server.password}, text);
}

void writeQuorvexIni(const std::string& home, const TestServer& server) {
  // Binary mode keeps the written \r\n as it is; text mode on Windows would turn it into \r\r\n.
  std::ofstream(configurationPath(home), std::ios::binary)
      << "[APATH]\r\nSERVERNAME=" << server.name << "\r\nPASSWORD=" << scrambledPassword(server.password)
      << "\r\n";
}

Status connectToServer(const TestServer& server, std::unique_ptr<Connection>* connection) {
  std::string text;
  Status s = connectionTextFor(server, &text);
  if (!s.ok()) return s;
  return openOdbc(text, connection);
}

Status executeOnServer(Connection& db, const std::string& sql) {
  Statement statement;
  statement.sql = sql;
  return db.execute(statement);
}

Status ensureDatabase(Connection& db, const std::string& database) {
  Statement create;
  // The name goes in twice: as a value for DB_ID, and quoted into the text, because CREATE
  // DATABASE takes no parameter for it. An existing database is left as it is, with whatever
  // earlier runs put there.
  create.sql = "IF DB_ID(?) IS NULL CREATE DATABASE " + db.dialect().quote(database);
  create.params = {database};
  return db.execute(create);
}

namespace {

#ifdef TSQL_SERVER_SCRIPT
const char* const kServerScript = TSQL_SERVER_SCRIPT;
#else
// The empty path makes testServerControl answer false.
const char* const kServerScript = "";
#endif

Status runServerScript(const std::string& command) {
  // The script's own port setting follows the port the clients are told.
  if (const char* port = std::getenv("TDSPORT")) setenv("BABEL_TDS_PORT", port, 0);
  // The quotes let the script's path contain blanks. The command goes in unquoted, so it must stay
  // a plain word such as the two passed below.
  const std::string line = "'" + std::string(kServerScript) + "' " + command + " >/dev/null 2>&1";
  const int rc = std::system(line.c_str());
  // The number is what std::system returned, not the script's exit code: on Linux an exit code of
  // 1 arrives as 256.
  if (rc != 0) return Status::Failure(rc, "start-server.sh " + command + " failed");
  return Status::OK();
}

}  // namespace

// To be asked before stopTestServer or startTestServer, which do not repeat these checks. The
// reason is written only when the answer is false.
bool testServerControl(std::string* reason) {
  if (*kServerScript == '\0' || !std::filesystem::exists(kServerScript)) {
    *reason = std::string("the test server's start-server.sh is not at '") + kServerScript + "'";
    return false;
  }
  // Without it the script would stop the server of its default home, which may be another's and
  // is not necessarily the one the tests talk to.
  if (std::getenv("BABEL_HOME") == nullptr) {
    *reason = "BABEL_HOME does not name the test server's folder, so the tests cannot stop it";
    return false;
  }
  return true;
}

Status stopTestServer() { return runServerScript("stop"); }
Status startTestServer() { return runServerScript("start"); }

void ServerTest::SetUp() {
  std::string reason;
  std::optional<TestServer> named = testServerFromEnvironment(&reason);
  if (named) {
    server = *named;
    Status s = connectToServer(server, &db);
    if (!s.ok()) reason = "the T-SQL test server " + server.name + " cannot be reached: " + s.report();
  }
  // A null db is the one sign of failure, and by then the reason has been filled in by the missing
  // name or by the failed connection. After FAIL or GTEST_SKIP in SetUp, GoogleTest does not run
  // the test's body.
  if (db != nullptr) return;
  if (testServerRequired()) FAIL() << reason << " (PROMOTE_REQUIRE_SQLSERVER=1)";
  GTEST_SKIP() << reason;
}

// Needs the db that SetUp connected. A failing ASSERT leaves only this method, so the calling test
// goes on unless it checks for a fatal failure.
void ServerTest::twinDatabase(const std::string& name, const std::vector<std::string>& serverSetUp,
                              const std::string& embeddedSetUp) {
  ASSERT_TRUE(ensureDatabase(*db, name).ok()) << name;
  ASSERT_TRUE(db->setDefaultDatabase(name).ok()) << name;
  // Sent one at a time, so each is a batch of its own and a failure names its statement.
  for (const std::string& sql : serverSetUp) {
    Status s = executeOnServer(*db, sql);
    ASSERT_TRUE(s.ok()) << sql << ": " << s.report();
  }
  sqlite3* file = nullptr;
  ASSERT_EQ(sqlite3_open(folder.file(name + ".sqlite").c_str(), &file), SQLITE_OK);
  ASSERT_EQ(registerSqlServerFunctions(file), SQLITE_OK);  // the collation the text columns declare
  char* error = nullptr;
  const int rc = sqlite3_exec(file, embeddedSetUp.c_str(), nullptr, nullptr, &error);
  // The message is copied before its buffer is freed, and the result is asserted only after the
  // file is closed, so a failing script leaks neither.
  const std::string message = error == nullptr ? "" : error;
  sqlite3_free(error);
  sqlite3_close(file);
  ASSERT_EQ(rc, SQLITE_OK) << message;
  // Opened only after the raw handle is closed, on the folder that now holds the file named after
  // the database.
  ASSERT_TRUE(openEmbedded(folder.str(), &embedded).ok());
  ASSERT_TRUE(embedded->setDefaultDatabase(name).ok());
}

void ServerTest::exec(const std::string& sql) {
  Status s = executeOnServer(*db, sql);
  ASSERT_TRUE(s.ok()) << sql << ": " << s.report();
}

std::vector<std::string> ServerTest::lines(const std::string& sql, std::vector<Value> params) {
  Statement st;
  st.sql = sql;
  st.params = std::move(params);
  Rows rows;
  Status s = db->query(st, &rows);
  // A failure comes back as a single line, so a test comparing rows shows the server's message. A
  // query without rows gives an empty list instead.
  if (!s.ok()) return {"failure: " + s.report()};
  std::vector<std::string> out;
  for (const auto& row : rows.rows()) {
    std::string line;
    // The bar goes before each column but the first: values 1, 2, 3 give "1|2|3".
    for (size_t c = 0; c < row.size(); ++c) line += (c ? "|" : "") + toText(row[c]);
    out.push_back(line);
  }
  return out;
}

}  // namespace quorvex::testing
