// The two desks on the T-SQL test server (label sqlserver): skipped with the reason where the
// environment names no server.
#include "tests/runlock/desks.h"

namespace quorvex::testing {

std::unique_ptr<Desks> makeDesks(std::string* reason) {
  std::optional<TestServer> server = testServerFromEnvironment(reason);
  if (!server) return nullptr;
  std::unique_ptr<Connection> db;
  const Status s = connectToServer(*server, &db);
  if (!s.ok()) {
    *reason = "the T-SQL test server " + server->name + " cannot be reached: " + s.report();
    return nullptr;
  }
  return serverDesks(*server);
}

}  // namespace quorvex::testing
