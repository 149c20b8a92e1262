// One run at a time per database. Every marks procedure and every import holds the run lock of the
// database it writes from before its first statement to its end, so that a second desk's run on the
// same database is refused at once instead of meeting the first one's work tables half-built or
// reading a holding table whose rows are still arriving. The lock lives where every desk sees it: on
// SQL Server an application lock owned by the connection, on the embedded engine a lock the operating
// system holds on a file beside the database's. Either goes when its holder's connection or process
// ends, however it ends, so a killed desk never leaves a database locked.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "db/status.h"

namespace quorvex {

// A held run lock; destroying it releases the lock.
class RunLock {
 public:
  virtual ~RunLock() = default;
};

// The refusal of a second run: another run holds the lock of `database`. Its number is
// errnum::kDatabaseBusy.
Status databaseBusy(std::string_view database);

// The application-lock resource of a database on SQL Server: the same text whatever case the
// operator typed the name in, since the server compares resource names with regard to case.
std::string runLockResource(std::string_view database);

class Connection;
// SQL Server's run lock: an exclusive application lock on runLockResource() of the connection's
// default database, owned by the connection's session and taken in that database. databaseBusy()
// when another session holds it; a failure of the call is reported with sp_getapplock's own
// negative number.
Status takeApplicationLock(Connection& db, std::unique_ptr<RunLock>* lock);

// The embedded engine's run lock: an exclusive lock on the file `path` (created when missing) that
// the operating system holds for this open file and drops when it is closed or the process ends.
// Every connection that opens the file sees it, in this process or another. *busy tells that
// another holder has it; a file that cannot be opened fails with the system's description.
// One implementation per operating system (file_lock_posix.cpp, file_lock_windows.cpp).
Status lockFile(const std::string& path, std::unique_ptr<RunLock>* lock, bool* busy);

}  // namespace quorvex
