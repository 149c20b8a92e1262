// The frame shared by the general procedure (QUELT_UPD_COVID) and the code-005 procedure
// (ORVA_UPD_COVID): the steps both take in the same way before and around their own statements.
// Code 018 takes its checks, its confirmation and its report of a failure from here too.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/procedure_context.h"
#include "db/statement_runner.h"
#include "procedures/run.h"
#include "procedures/step_result.h"

namespace quorvex::frame {

// The degree, examination and register range as the statements name them: :degree, :examNo,
// :regNoFrom and :regNoTo.
Params rangeOf(const RunInputs& inputs);

// "Information should be entered!!" (exclamation) and the focus on the first empty or blank box;
// false when a box is empty.
bool inputsEntered(ProcedureContext& context, const RunInputs& inputs);

// Sets PrevDb and CurrDb of the window, which the verification sheet reads.
void keepDatabaseNames(ProcedureContext& context, const RunInputs& inputs);

// Names that become parts of statements are refused unless they are plain identifiers; the
// operator is told which value was refused and nothing is sent. `names` pairs each box's caption
// with its value. False after a refusal.
bool namesAccepted(ProcedureContext& context, const std::vector<std::pair<std::string, std::string>>& names);

// The semester becomes the suffix of table names (result + letter), so it is accepted only as one
// letter or digit; otherwise the operator is told, the focus goes to the Semester box and nothing is
// sent. False after a refusal.
bool examNoAccepted(ProcedureContext& context, const std::string& examNo);

// Makes CurrDb the connection's default database (it stays so after the run) and takes its run lock,
// to be held until the run ends: a run on the same database from another desk is refused here
// (databaseBusy), before anything is read or written.
Locked switchToCurrentDatabase(ProcedureContext& context, const RunInputs& inputs);

// fnoval of `degree` for the degree and examination, as text; empty when there is no such row. A
// null fnoval cannot be read as text and fails.
StepResult<std::string> lookUpNumberOfValuations(StatementRunner& runner, const RunInputs& inputs);

// "Are you sure?" with Yes and No; true for Yes.
bool confirmed(ProcedureContext& context);

// Sets PercentTable and ResultTable ("tmppromot", "tmppromot2") and drops both when present.
Status clearWorkTables(Run& run);

// A runner whose recovery looks for ResultTable, then PercentTable, then `extraWorkTables` in a
// failure's description (the names are read from the window's variables at each failure).
StatementRunner workTableRunner(ProcedureContext& context, std::vector<std::string> extraWorkTables = {});

// The one place a procedure's failure is shown, at the top of the procedure: the description, a
// blank and its number (exclamation), and the run has failed. A run that ended otherwise has shown
// its messages already and ends as it says.
Outcome finishRun(ProcedureContext& context, const RunResult& run);

// The statements below show no caption; the caller shows its step's caption before each.

// "Delete and Process": when ticked, and the two register-number boxes hold the same text (as the
// boxes hold it, untrimmed) of exactly 8 characters, deletes that student's 'C' rows from TABULATE
// in every degree and examination.
Status deleteAndProcess(Run& run);

// Step 3: in the result table, FDELETED 'X' on every row whose student and paper already have a
// mark in TABULATE (any entry type), within the degree, examination and register range.
Status markRowsWithMarks(Run& run);

// Step 4: inserts the distinct result rows not marked 'X' into TABULATE as entry type 'C', the
// second valuation filled when NoVal is "2" (else -1), FENTORD the run date DDMM. Counts the rows
// inserted.
Counted insertComputedRows(Run& run, const std::string& noVal);

// Steps 3 and 4 under their captions: the rows whose paper has a mark already are marked, the
// others inserted. Counts the rows written.
Counted writeUnmarkedRows(Run& run, const std::string& noVal);

// The result table got no rows: "No records found!!" and the focus on the Degree box.
Outcome stopWithNoRecords(ProcedureContext& context);

// Verification only: the sheet lists the result table and nothing is written. The sheet shows its
// own failures; the run ends here either way, with the normal pointer.
Outcome showVerificationSheet(ProcedureContext& context);

// "Updated!!" CR LF "Total Records Created <n>" (exclamation).
void reportCreated(ProcedureContext& context, long long created);

}  // namespace quorvex::frame
