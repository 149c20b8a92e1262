#include "tests/support/test_server.h"

#include <cstdlib>

namespace quorvex::testing {

std::string TestServer::connectionText() const {
  std::string pwd;
  for (char c : password) pwd += c == '}' ? std::string("}}") : std::string(1, c);
  return "Driver={SQL Server};Server=" + name + ";Uid=SA;Pwd={" + pwd + "};";
}

std::optional<TestServer> testServerFromEnvironment(std::string* reason) {
  const char* name = std::getenv("PROMOTE_TEST_SERVER");
  if (name == nullptr || *name == '\0') {
    *reason = "no T-SQL server for this test: PROMOTE_TEST_SERVER is not set (see README.md, "
              "\"Pointing the program at a real SQL Server\")";
    return std::nullopt;
  }
  const char* password = std::getenv("PROMOTE_TEST_PASSWORD");
  return TestServer{name, password == nullptr ? "" : password};
}

bool testServerRequired() {
  const char* required = std::getenv("PROMOTE_REQUIRE_SQLSERVER");
  return required != nullptr && std::string(required) == "1";
}

void ServerTest::SetUp() {
  std::string reason;
  std::optional<TestServer> server = testServerFromEnvironment(&reason);
  if (!server) {
    if (testServerRequired()) FAIL() << reason << ", yet PROMOTE_REQUIRE_SQLSERVER=1";
    GTEST_SKIP() << reason;
  }
  server_ = *server;
  Status s = openOdbc(server_.connectionText(), &conn_);
  ASSERT_TRUE(s.ok()) << "cannot reach the test server " << server_.name << ": " << s.report();
}

void ServerTest::exec(const std::string& sql) {
  Statement st;
  st.sql = sql;
  Status s = conn_->execute(st);
  ASSERT_TRUE(s.ok()) << sql << ": " << s.report();
}

std::vector<std::string> ServerTest::lines(const std::string& sql, std::vector<Value> params) {
  Statement st;
  st.sql = sql;
  st.params = std::move(params);
  Rows rows;
  Status s = conn_->query(st, &rows);
  if (!s.ok()) return {"failure: " + s.report()};
  std::vector<std::string> out;
  for (const auto& row : rows.rows()) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) line += (c ? "|" : "") + toText(row[c]);
    out.push_back(line);
  }
  return out;
}

}  // namespace quorvex::testing
