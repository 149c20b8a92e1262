// What one run of the code-018 procedure works with: what every run has (frame::Run), the seven
// work-table names its runner's recovery looks for, and the entry stamp.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "app/procedure_context.h"
#include "procedures/run.h"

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

struct Run {
  Run(ProcedureContext& context, frame::RunInputs inputs, const std::tm& runDate);
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // Named from the boxes before the rest, for the runner's recovery to look for.
  const WorkTables tables;
  // The context, the runner, the inputs, the code's rules and the run's date.
  frame::Run common;
  const Inputs& in;  // common.inputs.typed, what every statement takes
  // The run's date as FENTORD takes it here (DDMMYYYY).
  const long long stamp;
};

}  // namespace quorvex::code018
