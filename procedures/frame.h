// The frame shared by the general procedure (QUELT_UPD_COVID) and the code-005 procedure
// (ORVA_UPD_COVID): the steps both take in the same way before and around their own statements.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/procedure_context.h"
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
Status clearWorkTables(ProcedureContext& context, StatementRunner& runner);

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
Status deleteAndProcess(StatementRunner& runner, const RunInputs& inputs);

// Step 3: in the result table, FDELETED 'X' on every row whose student and paper already have a
// mark in TABULATE (any entry type), within the degree, examination and register range.
Status markRowsWithMarks(ProcedureContext& context, StatementRunner& runner, const RunInputs& inputs);

// Step 4: inserts the distinct result rows not marked 'X' into TABULATE as entry type 'C', the
// second valuation filled when NoVal is "2" (else -1), FENTORD the run date DDMM. Counts the rows
// inserted.
Counted insertComputedRows(ProcedureContext& context, StatementRunner& runner, const std::string& noVal,
                           const std::tm& runDate);

// Steps 3 and 4 under their captions: the rows whose paper has a mark already are marked, the
// others inserted. Counts the rows written.
Counted writeUnmarkedRows(ProcedureContext& context, StatementRunner& runner, const RunInputs& inputs,
                          const std::string& noVal, const std::tm& runDate);

// The result table got no rows: "No records found!!" and the focus on the Degree box.
Outcome stopWithNoRecords(ProcedureContext& context);

// Verification only: the sheet lists the result table and nothing is written. The sheet shows its
// own failures; the run ends here either way, with the normal pointer.
Outcome showVerificationSheet(ProcedureContext& context);

// "Updated!!" CR LF "Total Records Created <n>" (exclamation).
void reportCreated(ProcedureContext& context, long long created);

}  // namespace quorvex::frame
