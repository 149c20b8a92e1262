/*
 * Turns the promote window's controls into a run's inputs, each box kept both trimmed and as
 * typed, and builds the run around them.
 */
#include "procedures/run.h"

#include "db/text.h"

namespace quorvex::frame {

RunInputs readInputs(const PromoteControls& controls) {
  const auto& text = controls.text;
  const Boxes typed{text[kDegree],  text[kSemester], text[kRegNoFrom],
                    text[kRegNoTo], text[kPrevDb],   text[kCurrDb]};
  // Filled by position, so the order must follow RunInputs: two texts swapped would still compile.
  // The semester box becomes examNo.
  return RunInputs{trimmedSpaces(typed.degree),
                   trimmedSpaces(typed.semester),
                   trimmedSpaces(typed.regNoFrom),
                   trimmedSpaces(typed.regNoTo),
                   trimmedSpaces(typed.prevDb),
                   trimmedSpaces(typed.currDb),
                   typed,
                   controls.iaMarksOnly,
                   controls.verificationList,
                   controls.deleteAndProcess};
}

// Context and rules are held by reference, so the context must outlive the run.
Run::Run(ProcedureContext& runContext, RunInputs runInputs, StatementRunner statementRunner,
         const std::tm& date)
    : context(runContext),
      runner(std::move(statementRunner)),
      inputs(std::move(runInputs)),
      rules(runContext.rules),
      runDate(date) {}

}  // namespace quorvex::frame
