// What a step of a marks procedure gives back: how it ended and what it produced. Steps hand their
// counts up as values rather than through out-parameters or a count kept aside, so a reader sees at
// the call which number a branch or a message is made of. A step that produces nothing returns a
// plain Status.
#pragma once

#include <memory>

#include "app/operator.h"
#include "db/statement_runner.h"
#include "db/status.h"

namespace quorvex {

// `return {failure};` gives a failed step, whose value is not read.
template <class T>
struct StepResult {
  Status status;
  T value{};

  bool ok() const { return status.ok(); }
};

// A step whose product is the number of rows its counted statement affected: the rows put into a
// select-into's new table, or those an insert, update or delete changed.
using Counted = StepResult<long long>;

// A procedure's run up to the point where it ends: either a failure, which the procedure reports
// once at its top, or the outcome of a stop or of the normal end, whose messages are already shown.
using RunResult = StepResult<Outcome>;

inline RunResult ended(Outcome outcome) { return {Status::OK(), outcome}; }

// Runs a statement that reports its affected-row count, through the runner's recovery.
inline Counted executeCounted(StatementRunner& runner, const Statement& statement) {
  long long affected = 0;
  const Status s = runner.execute(statement, &affected);
  return {s, affected};
}

// Runs a query through the runner's recovery; its rows are the step's product.
inline StepResult<Rows> queryRows(StatementRunner& runner, const Statement& statement) {
  StepResult<Rows> result;
  result.status = runner.query(statement, &result.value);
  return result;
}

// A run lock taken, held until the step's product is destroyed.
using Locked = StepResult<std::unique_ptr<RunLock>>;

// The run lock of the connection's default database (see Connection::lockDefaultDatabase).
inline Locked lockDefaultDatabase(Connection& db) {
  Locked result;
  result.status = db.lockDefaultDatabase(&result.value);
  return result;
}

}  // namespace quorvex
