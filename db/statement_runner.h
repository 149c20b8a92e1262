// Runs a procedure's statements with the procedures' one failure recovery: when a statement fails
// and the description names one of the procedure's work tables, that table is dropped (in the
// default database) and the statement is run again. Every other failure is returned to the caller,
// which reports it.
//
// The repeat is bounded: a statement is repeated at most once. If it fails again, or the drop itself
// fails, that failure is returned. (Repeating without a bound could loop forever on a statement that
// keeps naming a work table.)
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "db/connection.h"

namespace quorvex {

class StatementRunner {
 public:
  // `workTables` gives the names looked for in a failure's description, in the order they are tested
  // (a case-sensitive substring test). It is called at each failure, so names that a procedure sets
  // while it runs are seen; an empty name is skipped.
  StatementRunner(Connection& connection, std::function<std::vector<std::string>()> workTables);

  Status execute(const Statement& statement, long long* affected = nullptr);
  // The statements one after another, each as execute() runs it; the first failure stops the rest
  // and is returned.
  Status executeInOrder(const std::vector<Statement>& statements);
  Status query(const Statement& statement, Rows* rows);

  Connection& connection() { return connection_; }
  Sql sql() const { return connection_.sql(); }

 private:
  template <class Run>
  Status runWithRecovery(const Run& run);
  // The work table named in `description`, or empty when none is.
  std::string namedWorkTable(const std::string& description) const;

  Connection& connection_;
  std::function<std::vector<std::string>()> workTables_;
};

}  // namespace quorvex
