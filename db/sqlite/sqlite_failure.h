// Failures of SQLite's own calls, for the code that opens database files directly (the collate
// command, the sample maker) rather than through the embedded engine's connection.
#pragma once

#include <string>

#include "db/status.h"

struct sqlite3;

namespace quorvex {

// SQLite's last failure on `db`: its code, and `context` before its message.
Status sqliteFailure(sqlite3* db, const std::string& context);

// registerSqlServerFunctions on `db`; a refusal gives after `context` why: this library's query
// plans (SQLite itself has no message for that), or SQLite's own message.
Status sqlServerFunctionsOn(sqlite3* db, const std::string& context);

}  // namespace quorvex
