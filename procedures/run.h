// A run of a marks procedure: what every run has, fixed at its start and read by its steps. Each
// procedure's own run holds one and adds only what is its own (general::Run, code018::Run and the
// code-005 procedure's).
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "app/procedure_context.h"
#include "app/university_rules.h"
#include "db/statement_runner.h"
#include "procedures/step_result.h"

namespace quorvex::frame {

// The promote window's six boxes, in the window's order, named after the boxes.
struct Boxes {
  std::string degree;
  std::string semester;
  std::string regNoFrom;
  std::string regNoTo;
  std::string prevDb;
  std::string currDb;
};

// Everything a run takes from the promote window, read once at its start: no step reads the
// window's controls again.
struct RunInputs {
  // The six boxes trimmed of spaces, as the product's own forms trim them (the run time's Trim),
  // named as the run knows them.
  std::string degree;
  std::string examNo;
  std::string regNoFrom;
  std::string regNoTo;
  std::string prevDb;
  std::string currDb;
  // The same boxes exactly as they hold them. Delete and Process, code 029's totals and the whole
  // code-018 procedure take the texts untrimmed, as the product has always done there.
  Boxes typed;
  bool iaMarksOnly = false;       // opt(1) "Based on IA Marks Only"
  bool verificationList = false;  // chk(0) "&Verification List"
  bool deleteAndProcess = false;  // chk(1) "Delete and Process"
};

// The boxes as typed and trimmed, and the options; nothing is checked.
RunInputs readInputs(const PromoteControls& controls);

// What every run works with.
struct Run {
  Run(ProcedureContext& context, RunInputs inputs, StatementRunner runner, const std::tm& runDate);
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // Constant for the run.
  ProcedureContext& context;
  // The statements go through it, so that a failure naming one of the procedure's work tables is
  // repaired in one place.
  StatementRunner runner;
  const RunInputs inputs;
  // The university code's rules as start-up resolved them (the context's); never resolved again.
  const UniversityRules& rules;
  // The date that goes into the rows the run writes (FENTORD), read once for the whole run.
  const std::tm runDate;

  Sql sql() const { return runner.sql(); }
  // A statement whose count is not used.
  Status execute(const Statement& statement) { return runner.execute(statement); }
  // Statements whose counts are not used, in order, up to the first failure.
  Status executeInOrder(const std::vector<Statement>& statements) {
    return runner.executeInOrder(statements);
  }
  // A statement that reports its affected-row count.
  Counted executeCounted(const Statement& statement) { return quorvex::executeCounted(runner, statement); }
};

}  // namespace quorvex::frame
