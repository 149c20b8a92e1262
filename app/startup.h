// Start-up: read Quorvex.INI, open the one connection, make EXAM the default database, read the
// university code and resolve its rules.
#pragma once

#include <memory>
#include <string>

#include "app/university_rules.h"
#include "db/connection.h"
#include "db/status.h"

namespace quorvex {

struct StartOptions {
  std::string home;     // the program's folder: Quorvex.INI and CSV/imppromerr.csv live there
  std::string dataDir;  // when set, the embedded engine on this folder instead of SQL Server
};

// The limits on SQL Server, in seconds, adjustable through the environment (0: no limit): the
// login, so that a server that accepts the connection and never answers ends start-up with a
// failure; and each statement, unlimited by default since whole examinations take long.
constexpr const char* kLoginTimeoutVariable = "PROMOTE_LOGIN_TIMEOUT";
constexpr const char* kQueryTimeoutVariable = "PROMOTE_QUERY_TIMEOUT";
constexpr int kDefaultLoginTimeoutSeconds = 30;

struct Session {
  std::unique_ptr<Connection> connection;
  std::string univCode;  // empty when `control` has no row
  // The code's rules, resolved once for the windows and the runner to read.
  UniversityRules rules;
};

// Steps of start-up in order; a failure carries the error's number and description, and the
// program then ends.
Status startUp(const StartOptions& options, Session* session);

}  // namespace quorvex
