// A server that stops while the program is connected: the next statement fails at once with a
// report that names the lost link, instead of waiting; after the server is back, a new connection
// works again.
#include <gtest/gtest.h>

#include "tests/support/test_server.h"

namespace quorvex::testing {
namespace {

class ServerStoppedTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string reason;
    if (testServerControl(&reason)) return;
    if (testServerRequired()) FAIL() << reason;
    GTEST_SKIP() << reason;
  }
  void TearDown() override {
    if (stopped_) {
      EXPECT_TRUE(startTestServer().ok());
    }
  }
  void stopServer() {
    ASSERT_TRUE(stopTestServer().ok());
    stopped_ = true;
  }
  void startServer() {
    ASSERT_TRUE(startTestServer().ok());
    stopped_ = false;
  }

 private:
  bool stopped_ = false;
};

TEST_F(ServerStoppedTest, TheNextStatementFailsWithTheLostLinkNamed) {
  Rows rows;
  Statement ask;
  ask.sql = "SELECT 1 AS one";
  ASSERT_TRUE(db->query(ask, &rows).ok());
  stopServer();
  for (const char* sql : {"SELECT 1 AS one", "SELECT 2 AS two"}) {
    ask.sql = sql;
    Status s = db->query(ask, &rows);
    EXPECT_FALSE(s.ok()) << sql;
    EXPECT_NE(s.description().find("Communication link failure"), std::string::npos) << s.report();
  }
  startServer();
  std::unique_ptr<Connection> again;
  Status s = connectToServer(server, &again);
  ASSERT_TRUE(s.ok()) << s.report();
  EXPECT_TRUE(again->query(ask, &rows).ok());
}

}  // namespace
}  // namespace quorvex::testing
