#include "import/import_run.h"

namespace quorvex {

Outcome runCollegeImport(Connection& db, Operator& op, const ImportInput& input) {
  // Without the lock a second desk's import could read the holding table while this one's rows are
  // still arriving, and insert them a second time.
  std::unique_ptr<RunLock> runLock;
  const Status locked = db.lockDefaultDatabase(&runLock);
  if (!locked.ok()) {
    op.message(locked.report(), Icon::Exclamation);
    return Outcome::Failed;
  }
  return importCollegeMarks(db, op, input);
}

}  // namespace quorvex
