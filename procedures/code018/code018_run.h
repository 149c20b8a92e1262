// What one run of the code-018 procedure works with: the inputs as read, the seven work-table names,
// the statement runner with the work-table recovery and the entry stamp.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "app/procedure_context.h"
#include "db/statement_runner.h"
#include "procedures/frame.h"
#include "procedures/step_result.h"

namespace quorvex::code018 {

// The boxes exactly as they hold them: this procedure trims nothing.
using Inputs = frame::Boxes;

// The seven work tables: Degree + Semester + "C19E1" .. "C19E7".
struct WorkTables {
  std::string e1, e2, e3, e4, e5, e6, e7;
  // In the order they are cleared at the start of a run.
  std::vector<std::string> all() const { return {e1, e2, e3, e4, e5, e6, e7}; }
  // The names the failure recovery looks for, in order. C19E7 is not among them, so a failure that
  // names it is reported.
  std::vector<std::string> recoverable() const { return {e6, e5, e4, e3, e2, e1}; }
};
WorkTables workTablesFor(const Inputs& in);

// The earlier examination databases, oldest first.
const std::vector<std::string>& earlierDatabases();
// The examination letters that have their own result and marks tables, in order.
inline constexpr std::string_view kLetters = "ABCDEFGHIJ";

class Run {
 public:
  Run(ProcedureContext& context, frame::RunInputs inputs, const std::tm& runDate);
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  ProcedureContext& context;
  const frame::RunInputs inputs;
  const Inputs& in;  // inputs.typed, what every statement takes
  const WorkTables tables;
  const long long stamp;

  Sql sql() const { return runner_.sql(); }
  // A statement whose count is not used.
  Status execute(const Statement& statement) { return runner_.execute(statement); }
  // Statements whose counts are not used, in order, up to the first failure.
  Status executeInOrder(const std::vector<Statement>& statements) {
    return runner_.executeInOrder(statements);
  }
  // A statement that reports its affected-row count.
  Counted executeCounted(const Statement& statement) { return quorvex::executeCounted(runner_, statement); }

 private:
  StatementRunner runner_;
};

}  // namespace quorvex::code018
