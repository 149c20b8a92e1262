#include "import/college_import.h"

#include <filesystem>
#include <memory>

#include "db/entry_date.h"
#include "db/statement.h"
#include "db/tables.h"
#include "db/text.h"
#include "import/error_file.h"
#include "import/holding_table.h"
#include "import/import_reference.h"
#include "import/marks_value.h"
#include "import/row_output.h"
#include "import/sheet_rows.h"
#include "import/workbook.h"

namespace quorvex {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSheetName = "Sheet1";
constexpr std::string_view kInvalidPath = "Invaid file path / name";
constexpr std::string_view kColumnOrderQuestion =
    "Have you verified the columns are in the order of degree, examno, ansbook, regno, qpcode, "
    "marks1, marks2, marks3, marks4, fmarksd and first row contains the column names";

// Every database rejection carries -1 in the five marks fields before its reason.
constexpr std::string_view kInvalidMarks = ",Invalid Marks";
constexpr std::string_view kInvalidDegreeOrExam = ",-1,-1,-1,-1,-1,Invalid Degree or Exam No.";
constexpr std::string_view kInvalidRegNo = ",-1,-1,-1,-1,-1,Invalid Reg.No.";
constexpr std::string_view kInvalidQpCode = ",-1,-1,-1,-1,-1,Invalid QP Code";
constexpr std::string_view kSubjectNotTaken = ",-1,-1,-1,-1,-1,Student has not taken the subject";
constexpr std::string_view kInvalidRegNoForCollege = ",-1,-1,-1,-1,-1,Invalid Reg. No.";

// A marks line: the row's fields, then first, second, -1, -1, third marks, then ",Invalid Marks".
// A marks value this row has not had read yet is written as -1, never a value of an earlier row.
std::string marksLine(const SheetRow& row, const std::string& first, const std::string& second) {
  return row.keyFields() + "," + joinedFields({first, second, "-1", "-1", "-1"}) + std::string(kInvalidMarks);
}

class Import {
 public:
  Import(Connection& db, Operator& op, const ImportInput& in) : db_(db), op_(op), in_(in) {}

  Outcome run() {
    const std::string path = trimmedSpaces(in_.path);
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) {
      op_.message(kInvalidPath, Icon::Exclamation);
      return Outcome::Refused;
    }
    if (!op_.ask(kColumnOrderQuestion)) return Outcome::Completed;

    // The workbook is opened with the path exactly as the box holds it.
    std::unique_ptr<Worksheet> sheet;
    Status s = openWorkbookSheet(in_.path, kSheetName, &sheet);
    if (!s.ok() && s.number() != workbook_errnum::kSheetMissing) return failed(s);
    // Sheet1 is first looked for when the first cell is read, after the error file has been
    // replaced: a workbook without it leaves the header alone in the file.
    const Status sheetMissing = s;

    const std::string errorPath = importErrorFilePath(in_.home);
    ErrorFile errors;
    s = errors.create(errorPath);
    if (!s.ok()) return failed(s);
    if (!sheetMissing.ok()) {
      errors.close();
      return failed(sheetMissing);
    }

    entryDate_ = dayMonthYearNumber(in_.date ? *in_.date : localToday());
    const std::vector<SheetRow> rows = sheetRows(*sheet);
    sheet.reset();  // every cell the import reads is in `rows`
    readReference(rows);
    RowOutput output(db_, op_, errors, entryDate_);
    for (const SheetRow& row : rows) {
      bool rejected = false;
      s = checkAndWrite(row, output, &rejected);
      if (!s.ok()) {
        // The rows before this one are stored first; a failure among them came first.
        const Status earlier = output.flush();
        errors.close();
        return failed(earlier.ok() ? s : earlier);
      }
      if (rejected) ++rejected_;
      ++processed_;
    }
    s = output.flush();
    if (!s.ok()) {
      errors.close();
      return failed(s);
    }
    s = errors.close();
    if (!s.ok()) return failed(s);
    // The code-005 procedure joins the holding table by register number; the planner needs to
    // know how the import changed it. Only a help to the planner: a login without the right, or a
    // server without the statement, still has every row imported, so a failure here is ignored.
    db_.execute(db_.sql().updateStatistics(tables::kCollegeMarks));

    op_.message("Importing Completed!!\r\nTotal Records : " + std::to_string(processed_) +
                    ", Total Imported : " + std::to_string(inserted_) +
                    "\r\nUpdated : " + std::to_string(updated_) +
                    ", Error Count : " + std::to_string(rejected_) + "\r\nError file saved in " + errorPath,
                Icon::Information);
    return Outcome::Completed;
  }

 private:
  // The examination data the rows can ask about, read once.
  void readReference(const std::vector<SheetRow>& rows) {
    std::vector<const SheetKeys*> keys;
    keys.reserve(rows.size());
    for (const SheetRow& row : rows) keys.push_back(&row.keys);
    if (!keys.empty()) reference_.read(db_, keys);
  }

  // The checks in their order; the first that fails gives the row's line in the error file.
  Status checkAndWrite(const SheetRow& row, RowOutput& output, bool* rejected) {
    const SheetKeys& k = row.keys;
    *rejected = true;

    std::string first = row.first;
    if (trimmedSpaces(first).empty()) first = "-1";
    std::string firstCeiling;
    if (!marksCeiling(first, &firstCeiling)) return reject(output, marksLine(row, first, "-1"));

    std::string secondCeiling;  // checked, not stored
    if (trimmedSpaces(row.second).empty() || !marksCeiling(row.second, &secondCeiling))
      return reject(output, marksLine(row, firstCeiling, row.second));
    // The third marks value (H) is neither checked nor stored.

    output.caption(k.degree + ", " + k.qpCode + ", " + k.regNo);

    // The degree and examination. The examination number becomes part of the marks table's name.
    bool found = false;
    if (!isPlainIdentifier(k.examNo))
      return reject(output, row.keyFields() + std::string(kInvalidDegreeOrExam));
    Status s = reference_.degreeHoldsExam(k.degree, k.examNo, &found);
    if (!s.ok()) return s;
    if (!found) return reject(output, row.keyFields() + std::string(kInvalidDegreeOrExam));

    // The student.
    s = reference_.studentOfDegree(k.degree, k.regNo, &found);
    if (!s.ok()) return s;
    if (!found) return reject(output, row.keyFields() + std::string(kInvalidRegNo));

    // The paper of the QP code.
    std::string paper;
    s = reference_.paperOfQpCode(k, &paper);
    if (!s.ok()) return s;
    if (paper.empty()) return reject(output, row.keyFields() + std::string(kInvalidQpCode));

    // The student takes the paper, and the college code: the product's checks 6 and 7, in their
    // place. They are answered from the rows checks 5 and 4 read (see import_reference.h), so they
    // reject no row that those passed.
    s = reference_.marksRowOfPaper(k, paper, &found);
    if (!s.ok()) return s;
    if (!found) return reject(output, row.keyFields() + std::string(kSubjectNotTaken));

    std::string college;
    s = reference_.collegeOfStudent(k.degree, k.regNo, &found, &college);
    if (!s.ok()) return s;
    if (!found) return reject(output, row.keyFields() + std::string(kInvalidRegNoForCollege));

    *rejected = false;
    HeldRow held{k.degree, k.examNo, k.regNo, paper, college, k.qpCode, Value()};
    s = storedMarks(firstCeiling, &held.marks);
    if (!s.ok()) return s;
    return writeHeld(k, held, output);
  }

  // The holding rows of the degree, register number and QP code decide between update and insert.
  // The update names the examination and the paper: when the rows found are of another examination
  // it would change nothing, the marks would be lost while the summary said "Updated", so the row
  // is inserted instead.
  Status writeHeld(const SheetKeys& k, const HeldRow& held, RowOutput& output) {
    bool heldForQp = false, changes = false;
    Status s = reference_.heldForQpCode(k, &heldForQp);
    if (!s.ok()) return s;
    if (heldForQp) {
      s = reference_.heldForPaper(k, held.paper, &changes);
      if (!s.ok()) return s;
    }
    if (changes) {
      ++updated_;
      return output.update(held);
    }
    reference_.inserted(k, held.paper);
    ++inserted_;
    return output.insert(held);
  }

  static Status reject(RowOutput& output, std::string line) {
    output.line(std::move(line));
    return Status::OK();
  }

  Outcome failed(const Status& s) {
    op_.message(s.report(), Icon::Exclamation);
    return Outcome::Failed;
  }

  Connection& db_;
  Operator& op_;
  const ImportInput& in_;
  ImportReference reference_;
  long long entryDate_ = 0;
  long long processed_ = 0, inserted_ = 0, updated_ = 0, rejected_ = 0;
};

}  // namespace

Status ensureCollegeMarksTable(Connection& db) {
  Status s = db.execute(createCollegeMarksTable(db.sql()));
  if (!s.ok()) return s;
  return db.execute(indexCollegeMarksTable(db.sql()));
}

Outcome import_excel(Connection& db, Operator& op, const ImportInput& input) {
  return Import(db, op, input).run();
}

Outcome importCollegeMarks(Connection& db, Operator& op, const ImportInput& input) {
  Status s = ensureCollegeMarksTable(db);
  if (!s.ok()) {
    op.message(s.report(), Icon::Exclamation);
    return Outcome::Failed;
  }
  return import_excel(db, op, input);
}

std::string importErrorFilePath(const std::string& home) {
  return (fs::path(home) / "CSV" / "imppromerr.csv").string();
}

}  // namespace quorvex
