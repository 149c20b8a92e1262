// Start-up: read Quorvex.INI, open the one connection, make EXAM the default database, read the
// university code.
#pragma once

#include <memory>
#include <string>

#include "db/connection.h"
#include "db/status.h"

namespace quorvex {

struct StartOptions {
  std::string home;      // the program's folder: Quorvex.INI and CSV/imppromerr.csv live there
  std::string dataDir;   // when set, the embedded engine on this folder instead of SQL Server
};

struct Session {
  std::unique_ptr<Connection> connection;
  std::string univCode;  // empty when `control` has no row
};

// Steps of start-up in order; a failure carries the error's number and description, and the
// program then ends.
Status startUp(const StartOptions& options, Session* session);

}  // namespace quorvex
