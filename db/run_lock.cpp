#include "db/run_lock.h"

#include "db/connection.h"
#include "db/text.h"

namespace quorvex {

namespace {

// A run that finds the lock taken is refused at once; the wait only rides out a holder that is
// letting go at that moment. Not 0: a server may answer a busy lock with a timeout of 0 as a call
// error (-999) rather than as busy (-1).
constexpr int kLockTimeoutMs = 100;
constexpr long long kLockBusy = -1;

Statement getApplicationLock(const std::string& resource) {
  Statement s;
  s.sql =
      "DECLARE @result int; "
      "EXEC @result = sp_getapplock @Resource = ?, @LockMode = 'Exclusive', @LockOwner = 'Session', "
      "@LockTimeout = " +
      std::to_string(kLockTimeoutMs) + "; SELECT @result AS result";
  s.params = {resource};
  return s;
}

Statement releaseApplicationLock(const std::string& resource) {
  Statement s;
  s.sql = "EXEC sp_releaseapplock @Resource = ?, @LockOwner = 'Session'";
  s.params = {resource};
  return s;
}

// Held by the connection's session; the server drops it with the session, so a release that fails
// (the connection already gone) leaves nothing behind.
class ApplicationLock : public RunLock {
 public:
  ApplicationLock(Connection& db, std::string resource) : db_(db), resource_(std::move(resource)) {}
  // A destructor has no one to tell of a failed release; the server frees the lock with the
  // session in any case.
  ~ApplicationLock() override { (void)db_.execute(releaseApplicationLock(resource_)); }
  ApplicationLock(const ApplicationLock&) = delete;
  ApplicationLock& operator=(const ApplicationLock&) = delete;

 private:
  Connection& db_;
  const std::string resource_;
};

}  // namespace

Status databaseBusy(std::string_view database) {
  return Status::Failure(
      errnum::kDatabaseBusy,
      "Another run is working on database " + std::string(database) + ". Try again when it has finished.");
}

std::string runLockResource(std::string_view database) { return "PROMOTE RUN " + upperCase(database); }

Status takeApplicationLock(Connection& db, std::unique_ptr<RunLock>* lock) {
  const std::string database = db.defaultDatabase();
  const std::string resource = runLockResource(database);
  Rows answer;
  Status s = db.query(getApplicationLock(resource), &answer);
  if (!s.ok()) return s;
  const Value result = answer.empty() ? Value() : answer.rows()[0][0];
  if (!std::holds_alternative<long long>(result))
    return Status::Failure(errnum::kInvalidProcedureCall,
                           "The run lock of database " + database + " gave no answer (sp_getapplock).");
  const long long code = std::get<long long>(result);
  if (code == kLockBusy) return databaseBusy(database);
  // 0 granted, 1 granted after a wait; below -1 the call itself failed (-2 cancelled, -3 deadlock
  // victim, -999 a parameter or call error).
  if (code < 0)
    return Status::Failure(static_cast<int>(code),
                           "The run lock of database " + database + " could not be taken (sp_getapplock).");
  *lock = std::make_unique<ApplicationLock>(db, resource);
  return Status::OK();
}

}  // namespace quorvex
