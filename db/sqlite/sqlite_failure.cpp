/*
 * Turns failed SQLite calls and refused function registrations into a Status that carries the
 * caller's context.
 */
#include "db/sqlite/sqlite_failure.h"

#include <sqlite3.h>

#include "db/sqlite/sqlserver_functions.h"

namespace quorvex {

Status sqliteFailure(sqlite3* db, const std::string& context) {
  return Status::Failure(sqlite3_errcode(db), context + ": " + sqlite3_errmsg(db));
}

Status sqlServerFunctionsOn(sqlite3* db, const std::string& context) {
  if (registerSqlServerFunctions(db) == SQLITE_OK) return Status::OK();
  if (!plansKeepTextsOfEveryLength()) return Status::Failure(SQLITE_ERROR, context + ": " + kLengthBlindPlansText);
  // The plan check probes a separate connection, so `db` still holds its own last error here.
  return sqliteFailure(db, context);
}

}  // namespace quorvex
