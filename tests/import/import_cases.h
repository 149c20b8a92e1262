// Workbooks and examination data for the import's recorded results: a few hundred sheet rows of
// every kind (accepted, each rejection, duplicates, later rows for a student and paper already
// imported), the same on the embedded engine and on a T-SQL server, and one readable text of what an
// import left behind (messages, captions, holding table) to compare with the recorded one.
#pragma once

#include <string>
#include <vector>

#include "db/connection.h"
#include "import/college_import.h"
#include "tests/import/workbook_files.h"
#include "tests/support/test_operator.h"

namespace quorvex::testing {

// The tables the import reads, created by plain SQL in the dialect's column types, and their rows.
std::vector<std::string> importReferenceData(const Dialect& dialect);

// Students of D1 and D2, and a holding row each, that no sheet names (register numbers from X):
// with them a sheet names too few of its degrees' students and holding rows for the import to read
// the degrees whole, and it asks by register number instead. kOtherHoldingRows removes their
// holding rows again.
std::vector<std::string> otherStudents();
constexpr const char* kOtherHoldingRows = "DELETE FROM TABUCOLLDATA WHERE fregno LIKE 'X%'";

// Degree DQ and students of it whose register numbers and college codes hold characters a JSON or
// delimited text must take care of, a sheet naming each of them, and the holding table's lines
// (importResults) the import must leave for them: every text exactly as it is.
std::vector<std::string> awkwardTextStudents();
SheetRows awkwardTextSheet();
std::vector<std::string> awkwardTextsHeld();

// Degree DC, spelt in each table with other capitals and trailing blanks, its holding row, and a
// sheet of two rows for it spelt otherwise again: both update the one holding row, which ends as
// kCaseAndBlanksHeld.
std::string caseAndBlanksHoldingRow();
SheetRows caseAndBlanksSheet();
extern const char* const kCaseAndBlanksHeld;

// Holding rows already there before the import.
std::vector<std::string> earlierHoldingRows();

// A recorded case: its name (the recorded files are <name>.txt and <name>.csv), its sheet (title row
// first) and how many times it is imported.
struct RecordedCase {
  std::string name;
  SheetRows sheet;
  int imports = 1;
};

// Every row kind, no failure; imported once and, as the second case, twice.
RecordedCase mixedRows();
RecordedCase mixedRowsTwice();
// The same rows with one row, past the middle, naming an examination listed in `degree` but without a
// marks table: the import fails at that row's paper look-up.
RecordedCase failingLookUp();
// The same rows; the engine refuses the holding row of kRefusedRegNo, the first accepted row past
// the middle of the sheet: the import fails at that row's write.
RecordedCase failingWrite();
constexpr const char* kRefusedRegNo = "R0180";

// The import's input for the workbook at `path`, dated 5 September 2026, its error file in
// <home>/CSV (made here).
ImportInput recordedImportInput(const std::string& path, const std::string& home);

// The summary the operator is shown, as TestOperator records it.
std::string importSummary(int total, int imported, int updated, int errors, const std::string& errorPath);

// Expects `results` (importResults) and the error file to be the recorded ones of the case; on a
// difference writes both into `actualFolder` for a reader to compare.
void compareWithRecorded(const std::string& name, const std::string& results, const std::string& errorFile,
                         const std::string& actualFolder);

// `results` with the text of a failure report replaced by "(failure)": a server words its failures
// in its own way.
std::string withoutFailureText(const std::string& results);

// What the import left: the operator's lines (the program's folder `home` written <home>), the
// captions, and the holding table sorted.
std::string importResults(Connection& db, const TestOperator& op, const std::string& home);

}  // namespace quorvex::testing
