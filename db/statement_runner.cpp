/*
 * Wraps a connection so that a failed statement can clear a leftover work table and try again.
 * execute and query pass their call as a closure to runWithRecovery, which may run it twice, and
 * executeInOrder goes through execute, so each of its statements has a repeat of its own.
 */
#include "db/statement_runner.h"

namespace quorvex {

StatementRunner::StatementRunner(Connection& connection, std::function<std::vector<std::string>()> workTables)
    : connection_(connection), workTables_(std::move(workTables)) {}

std::string StatementRunner::namedWorkTable(const std::string& description) const {
  for (const std::string& name : workTables_()) {
    // An empty name would be found in any description and is passed over.
    if (!name.empty() && description.find(name) != std::string::npos) return name;
  }
  return {};
}

template <class Run>
Status StatementRunner::runWithRecovery(const Run& run) {
  Status s = run();
  if (s.ok()) return s;
  const std::string table = namedWorkTable(s.description());
  if (table.empty()) return s;
  // The usual case: a select-into whose target is left from an earlier run.
  Sql q = connection_.sql();
  // Goes straight to the connection, so a failing drop starts no recovery of its own.
  Status dropped = connection_.execute(q.statement("DROP TABLE " + q.table(table)));
  if (!dropped.ok()) return dropped;
  return run();
}

Status StatementRunner::execute(const Statement& statement, long long* affected) {
  return runWithRecovery([&] { return connection_.execute(statement, affected); });
}

Status StatementRunner::executeInOrder(const std::vector<Statement>& statements) {
  for (const Statement& statement : statements) {
    Status s = execute(statement);
    if (!s.ok()) return s;
  }
  return Status::OK();
}

Status StatementRunner::query(const Statement& statement, Rows* rows) {
  return runWithRecovery([&] { return connection_.query(statement, rows); });
}

}  // namespace quorvex
