// Start-up against a real T-SQL server through FreeTDS, the driver production uses on Linux: the
// login limit with a server that never answers, passwords that need braces (or must not get them),
// and the statement limit.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/config.h"
#include "app/startup.h"
#include "db/connection.h"
#include "tests/support/ini_encodings.h"
#include "tests/support/scrambled.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

// The test server of the environment, or the reason the tests skip (or fail, when the server is
// required).
struct TestServer {
  std::string name;
  std::string saPassword;
};

bool testServer(TestServer* server) {
  const char* name = std::getenv("PROMOTE_TEST_SERVER");
  const char* password = std::getenv("PROMOTE_TEST_PASSWORD");
  if (name == nullptr || *name == '\0') return false;
  server->name = name;
  server->saPassword = password != nullptr ? password : "";
  return true;
}

#define REQUIRE_TEST_SERVER(server)                                                        \
  do {                                                                                     \
    if (!testServer(&(server))) {                                                          \
      const char* required = std::getenv("PROMOTE_REQUIRE_SQLSERVER");                     \
      if (required != nullptr && std::string(required) == "1")                             \
        FAIL() << "PROMOTE_TEST_SERVER is not set but the server is required";             \
      GTEST_SKIP() << "PROMOTE_TEST_SERVER is not set: no T-SQL test server to log in to"; \
    }                                                                                      \
  } while (0)

using testing::scrambled;

Status openAs(const TestServer& server, const std::string& user, const std::string& password,
              std::unique_ptr<Connection>* connection, OdbcTimeouts timeouts = {30, 0}) {
  std::string text;
  Status s = connectionText(ServerLogin{server.name, password, user}, &text);
  if (!s.ok()) return s;
  return openOdbc(text, timeouts, connection);
}

Status run(Connection& db, const std::string& sql) {
  Statement statement;
  statement.sql = sql;
  return db.execute(statement);
}

// A TCP listener on a free port of 127.0.0.1 that accepts connections and never says a word.
class SilentServer {
 public:
  SilentServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      close(listener_);
      listener_ = -1;
      return;
    }
    port_ = ntohs(address.sin_port);
    accepter_ = std::thread([this] {
      for (;;) {
        int client = accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        clients_.push_back(client);  // held open, never written to
      }
    });
  }
  ~SilentServer() {
    if (listener_ >= 0) shutdown(listener_, SHUT_RDWR);
    if (accepter_.joinable()) accepter_.join();
    if (listener_ >= 0) close(listener_);
    for (int client : clients_) close(client);
  }
  int port() const { return port_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread accepter_;
  std::vector<int> clients_;
};

TEST(ServerLoginTest, ASilentServerEndsStartUpAtTheLoginLimit) {
  TestServer server;
  REQUIRE_TEST_SERVER(server);
  SilentServer silent;
  ASSERT_GT(silent.port(), 0);
  testing::TempDir home;
  std::ofstream(home.file("Quorvex.INI"))
      << "[APATH]\nSERVERNAME=127.0.0.1\nPASSWORD=" << scrambled("pw") << "\n";
  const char* port = std::getenv("TDSPORT");
  const std::string savedPort = port != nullptr ? port : "";
  ASSERT_EQ(setenv("TDSPORT", std::to_string(silent.port()).c_str(), 1), 0);
  ASSERT_EQ(setenv(kLoginTimeoutVariable, "2", 1), 0);

  Session session;
  Status s = startUp(StartOptions{home.str(), ""}, &session);

  unsetenv(kLoginTimeoutVariable);
  if (savedPort.empty())
    unsetenv("TDSPORT");
  else
    setenv("TDSPORT", savedPort.c_str(), 1);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(session.connection, nullptr);
  EXPECT_NE(s.number(), 0) << s.report();
  EXPECT_NE(s.description().find("imeout"), std::string::npos)
      << s.report();  // "Login timeout", "Timeout expired"
}

TEST(ServerLoginTest, PasswordsHoldingBracesOrSemicolonsLogIn) {
  TestServer server;
  REQUIRE_TEST_SERVER(server);
  std::unique_ptr<Connection> sa;
  Status s = openAs(server, "SA", server.saPassword, &sa);
  ASSERT_TRUE(s.ok()) << s.report();
  static const struct {
    const char* login;
    const char* password;
  } cases[] = {
      {"promote_brace", "Pw}1x"},       // sent as it is
      {"promote_brace2", "Pw}}1{x}"},   // braces inside, none at the start
      {"promote_semicolon", "Pw;1=x"},  // sent in braces
      {"promote_open_brace", "{Pw1x"},  // a { at the start: in braces
  };
  for (const auto& c : cases) {
    // The login's password is a literal in the statement; these test passwords hold no quote.
    ASSERT_TRUE(run(*sa, std::string("IF EXISTS (SELECT 1 FROM sys.server_principals WHERE name = '") +
                             c.login + "') DROP LOGIN " + c.login)
                    .ok())
        << c.login;
    s = run(*sa, std::string("CREATE LOGIN ") + c.login + " WITH PASSWORD = '" + c.password + "'");
    ASSERT_TRUE(s.ok()) << c.login << ": " << s.report();

    std::unique_ptr<Connection> db;
    s = openAs(server, c.login, c.password, &db);
    EXPECT_TRUE(s.ok()) << c.login << " with " << c.password << ": " << s.report();
    if (db) {
      Rows rows;
      Statement who;
      who.sql = "SELECT SUSER_NAME() AS who";
      ASSERT_TRUE(db->query(who, &rows).ok());
      EXPECT_EQ(rows.text(0, "who"), c.login);
    }
    // A wrong password is still refused: the login is not open to anything.
    std::unique_ptr<Connection> wrong;
    EXPECT_FALSE(openAs(server, c.login, std::string(c.password) + "x", &wrong).ok()) << c.login;
    // The server may still hold the session just closed and refuse to drop the login; the next run
    // drops it first in any case.
    db.reset();
    (void)run(*sa, std::string("DROP LOGIN ") + c.login);
  }
}

TEST(ServerLoginTest, AScrambledPasswordBeyondAsciiLogsInFromEveryEncoding) {
  TestServer server;
  REQUIRE_TEST_SERVER(server);
  std::unique_ptr<Connection> sa;
  Status s = openAs(server, "SA", server.saPassword, &sa);
  ASSERT_TRUE(s.ok()) << s.report();
  // Scrambled, four of its characters become 0x80, 0x81, 0x82 and 0x86, which a UTF-8 or UTF-16
  // file holds as other characters.
  const std::string login = "promote_ansi", password = "Pxyz~1Ab";
  ASSERT_TRUE(run(*sa, "IF EXISTS (SELECT 1 FROM sys.server_principals WHERE name = '" + login +
                           "') DROP LOGIN " + login)
                  .ok());
  s = run(*sa, "CREATE LOGIN " + login + " WITH PASSWORD = '" + password + "'");
  ASSERT_TRUE(s.ok()) << s.report();

  const std::string ini =
      "[APATH]\r\nSERVERNAME=" + server.name + "\r\nPASSWORD=" + scrambled(password) + "\r\n";
  for (testing::IniEncoding encoding : testing::kIniEncodings) {
    testing::TempDir home;
    std::ofstream(home.file("Quorvex.INI"), std::ios::binary) << testing::encodedIni(ini, encoding);
    ServerLogin read;
    ASSERT_TRUE(readServerLogin(home.str(), &read).ok()) << testing::encodingName(encoding);
    read.user = login;
    std::string text;
    ASSERT_TRUE(connectionText(read, &text).ok()) << testing::encodingName(encoding);
    std::unique_ptr<Connection> db;
    s = openOdbc(text, OdbcTimeouts{30, 0}, &db);
    ASSERT_TRUE(s.ok()) << testing::encodingName(encoding) << ": " << s.report();
    Rows rows;
    Statement who;
    who.sql = "SELECT SUSER_NAME() AS who";
    ASSERT_TRUE(db->query(who, &rows).ok());
    EXPECT_EQ(rows.text(0, "who"), login) << testing::encodingName(encoding);
  }
  (void)run(*sa, "DROP LOGIN " + login);  // tidying only: the next run drops it first
}

TEST(ServerLoginTest, StatementsHaveNoLimitUnlessOneIsSet) {
  TestServer server;
  REQUIRE_TEST_SERVER(server);
  std::unique_ptr<Connection> unlimited, limited;
  Status s = openAs(server, "SA", server.saPassword, &unlimited);
  ASSERT_TRUE(s.ok()) << s.report();
  s = openAs(server, "SA", server.saPassword, &limited, OdbcTimeouts{30, 1});
  ASSERT_TRUE(s.ok()) << s.report();

  // A statement that takes three seconds. The test server has no WAITFOR DELAY; the sleep of the
  // engine beneath it holds the statement the same way.
  Statement slow;
  slow.sql = "SELECT CASE WHEN pg_sleep(3) IS NULL THEN 1 ELSE 0 END AS slept";
  Rows rows;
  s = unlimited->query(slow, &rows);
  EXPECT_TRUE(s.ok()) << s.report();
  EXPECT_EQ(rows.size(), 1u);
  s = limited->query(slow, &rows);
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.description().find("imeout"), std::string::npos)
      << s.report();  // "Login timeout", "Timeout expired"
  // The driver gives no number of its own for the time limit: the failure carries ADO's.
  EXPECT_EQ(s.number(), -2147217871) << s.report();
}

}  // namespace
}  // namespace quorvex
