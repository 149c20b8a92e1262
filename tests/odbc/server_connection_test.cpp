// How FreeTDS, registered as the driver "SQL Server", reaches a server from Linux: the connection
// texts the README recommends, and the ones it warns against, tried on the test server. FreeTDS
// reads TDSPORT at each connection, so each case sets or clears it for its own attempt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "db/connection.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace quorvex {
namespace {

// Sets TDSPORT to `port` (nullopt: clears it) until the end of scope.
class PortInEnvironment {
 public:
  explicit PortInEnvironment(const std::optional<std::string>& port) {
    const char* old = std::getenv("TDSPORT");
    if (old != nullptr) old_ = old;
    if (port) {
      setenv("TDSPORT", port->c_str(), 1);
    } else {
      unsetenv("TDSPORT");
    }
  }
  ~PortInEnvironment() {
    if (old_) {
      setenv("TDSPORT", old_->c_str(), 1);
    } else {
      unsetenv("TDSPORT");
    }
  }

 private:
  std::optional<std::string> old_;
};

struct Form {
  const char* name;
  const char* server;  // @ is the test server, # the same by host name, @@ its port
  bool portInEnvironment;
  bool connects;
  int number;  // FreeTDS's error number when it does not
};

const Form kForms[] = {
    {"address_with_TDSPORT", "Server=@;", true, true, 0},
    {"address_with_port_in_text", "Server=@;Port=@@;", false, true, 0},
    {"host_name_with_TDSPORT", "Server=#;", true, true, 0},
    {"host_name_with_port_in_text", "Server=#;Port=@@;", false, true, 0},
    // FreeTDS logs "invalid port number" and gives up before any network traffic.
    {"address_without_any_port", "Server=@;", false, false, 20009},
    // The Windows form: FreeTDS takes ",port" as part of the name.
    {"address_comma_port", "Server=@,@@;", false, false, 20017},
    // A named instance needs the SQL Server Browser (UDP 1434) to learn its port; none answers here.
    {"instance_without_browser", "Server=@\\SQLEXPRESS;", false, false, 20009},
    {"encryption_off", "Server=@;Encryption=off;", true, true, 0},
};

class ConnectionForms : public testing::ServerTest, public ::testing::WithParamInterface<Form> {};

// The test server by host name: the loopback address as localhost, any other name as given.
std::string hostName(const std::string& server) { return server == "127.0.0.1" ? "localhost" : server; }

std::string filled(std::string text, const std::string& server, const std::string& port) {
  if (size_t at = text.find('#'); at != std::string::npos) text.replace(at, 1, hostName(server));
  for (size_t at = text.find("@@"); at != std::string::npos; at = text.find("@@")) {
    text.replace(at, 2, port);
  }
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + server.size())) {
    text.replace(at, 1, server);
  }
  return text;
}

TEST_P(ConnectionForms, ConnectOrFailAsFreeTdsDoes) {
  const Form& f = GetParam();
  const char* port = std::getenv("TDSPORT");
  ASSERT_NE(nullptr, port) << "TDSPORT names the test server's port";
  const std::string text =
      "Driver={SQL Server};" + filled(f.server, server.name, port) + "Uid=SA;Pwd={" + server.password + "};";
  std::unique_ptr<Connection> conn;
  Status s;
  {
    PortInEnvironment env(f.portInEnvironment ? std::optional<std::string>(port) : std::nullopt);
    s = openOdbc(text, &conn);
  }
  if (f.connects) {
    ASSERT_TRUE(s.ok()) << f.server << ": " << s.report();
    Rows rows;
    Statement one;
    one.sql = "SELECT 1 AS one";
    ASSERT_TRUE(conn->query(one, &rows).ok());
    EXPECT_EQ("1", rows.text(0, "one"));
  } else {
    ASSERT_FALSE(s.ok()) << f.server;
    EXPECT_EQ(f.number, s.number()) << s.report();
  }
  EXPECT_EQ(std::string::npos, s.description().find(server.password)) << "password shown";
}

void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

INSTANTIATE_TEST_SUITE_P(FreeTds, ConnectionForms, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

using FreeTdsConfiguration = testing::ServerTest;

// The program's text names the server with Server=, and for that FreeTDS reads no freetds.conf:
// a port given there leaves the connection without one.
TEST_F(FreeTdsConfiguration, GivesNoPortToAServerNamedInTheText) {
  const char* port = std::getenv("TDSPORT");
  ASSERT_NE(nullptr, port) << "TDSPORT names the test server's port";
  testing::TempDir dir;
  const std::string conf = dir.file("freetds.conf");
  {
    std::ofstream out(conf);
    out << "[global]\n\tport = " << port << "\n";
  }
  const char* oldConf = std::getenv("FREETDSCONF");
  const std::optional<std::string> keep = oldConf ? std::optional<std::string>(oldConf) : std::nullopt;
  setenv("FREETDSCONF", conf.c_str(), 1);
  std::unique_ptr<Connection> conn;
  Status s;
  {
    PortInEnvironment env(std::nullopt);
    s = openOdbc("Driver={SQL Server};Server=" + server.name + ";Uid=SA;Pwd={" + server.password + "};",
                 &conn);
  }
  if (keep) {
    setenv("FREETDSCONF", keep->c_str(), 1);
  } else {
    unsetenv("FREETDSCONF");
  }
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(20009, s.number()) << s.report();
}

using RequiredEncryption = testing::ServerTest;

// With Encryption=require FreeTDS logs in only over TLS: to a server that offers none (the test
// server) it fails before sending the login, and where it connects the session is encrypted.
TEST_F(RequiredEncryption, IsAnEncryptedSessionOrNoLogin) {
  const std::string text = "Driver={SQL Server};Server=" + server.name + ";Encryption=require;Uid=SA;Pwd={" +
                           server.password + "};";
  std::unique_ptr<Connection> conn;
  Status s = openOdbc(text, &conn);
  if (!s.ok()) {
    EXPECT_EQ(20002, s.number()) << s.report();
    return;
  }
  Rows rows;
  Statement q;
  q.sql = "SELECT encrypt_option FROM sys.dm_exec_connections WHERE session_id = @@SPID";
  ASSERT_TRUE(conn->query(q, &rows).ok());
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ("TRUE", rows.text(0, "encrypt_option"));
}

}  // namespace
}  // namespace quorvex
