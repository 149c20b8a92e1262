#include "import/college_import.h"

#include <filesystem>
#include <memory>

#include "db/entry_date.h"
#include "db/file_path.h"
#include "db/tables.h"
#include "db/text.h"
#include "import/error_file.h"
#include "import/holding_table.h"
#include "import/import_reference.h"
#include "import/marks_value.h"
#include "import/row_checks.h"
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
constexpr std::string_view kIndexRefused =
    "The index of TABUCOLLDATA could not be created, and the import goes on without it (more slowly"
    " on a large holding table). A login that may alter the table can create it by importing once. ";

// SQL Server's refusals of a statement the login has not the right to run: CREATE INDEX needs ALTER
// on the table, and without it the server answers that it cannot find the table or that permission
// was denied. The T-SQL test server answers in its own words ("must be owner of table"), under a
// number it gives to many failures.
bool refusedForWantOfARight(const Status& s) {
  for (int number : {1088, 262, 229, 230, 297, 300, 15247})
    if (s.number() == number) return true;
  return s.description().find("permission denied") != std::string::npos ||
         s.description().find("must be owner of") != std::string::npos;
}

class Import {
 public:
  Import(Connection& db, Operator& op, const ImportInput& in) : db_(db), op_(op), in_(in) {}

  Outcome run() {
    if (!pathNamesAFile()) {
      op_.message(kInvalidPath, Icon::Exclamation);
      return Outcome::Refused;
    }
    if (!op_.ask(kColumnOrderQuestion)) return Outcome::Completed;

    std::unique_ptr<Worksheet> sheet;
    Status sheetMissing;
    Status s = openSheet(&sheet, &sheetMissing);
    if (!s.ok()) return failed(s);
    const std::string errorPath = importErrorFilePath(in_.home);
    ErrorFile errors;
    s = errors.create(errorPath);
    if (!s.ok()) return failed(s);
    if (!sheetMissing.ok()) {
      // The missing sheet is the failure the operator is told of; the error file holds only its
      // header, so a failure to close it adds nothing.
      (void)errors.close();
      return failed(sheetMissing);
    }

    s = importRows(std::move(sheet), errors);
    const Status closed = errors.close();
    if (!s.ok()) return failed(s);
    if (!closed.ok()) return failed(closed);
    refreshStatistics();
    op_.message(counts_.summary(errorPath), Icon::Information);
    return Outcome::Completed;
  }

 private:
  // The path box's text, blanks removed, names a file.
  bool pathNamesAFile() const {
    const std::string path = trimmedSpaces(in_.path);
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(filePath(path), ec);
  }

  // The workbook, opened with the path exactly as the box holds it, and its Sheet1. Sheet1 is first
  // looked for when the first cell is read, after the error file has been replaced: a workbook
  // without it leaves the header alone in the file, so its absence comes in `sheetMissing`.
  Status openSheet(std::unique_ptr<Worksheet>* sheet, Status* sheetMissing) const {
    Status s = openWorkbookSheet(in_.path, kSheetName, sheet);
    if (!s.ok() && s.number() != errnum::kSubscriptOutOfRange) return s;
    *sheetMissing = s;
    return Status::OK();
  }

  // Every row checked and its caption, line or write handed on, in sheet order; the first failure.
  Status importRows(std::unique_ptr<Worksheet> sheet, ErrorFile& errors) {
    entryDate_ = dayMonthYearNumber(in_.date ? *in_.date : localToday());
    const std::vector<SheetRow> rows = sheetRows(*sheet);
    sheet.reset();  // every cell the import reads is in `rows`
    readReference(rows);
    RowOutput output(db_, op_, errors, entryDate_, rows.size());
    RowChecks checks(reference_, output, counts_);
    op_.importProgress("", 0, rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
      const SheetRow& row = rows[r];
      // The next row's first answers are fetched from memory while this row is checked.
      if (r + 1 < rows.size()) reference_.prefetch(rows[r + 1].keys);
      output.nextRow();
      const Status s = checks.check(row);
      if (!s.ok()) {
        // The rows before this one are stored first; a failure among them came first.
        const Status earlier = output.flush();
        return earlier.ok() ? s : earlier;
      }
    }
    return output.flush();
  }

  // The code-005 procedure joins the holding table by register number; the planner needs to know
  // how the import changed it. Only a help to the planner: a login without the right, or a server
  // without the statement, still has every row imported, so a failure here is ignored.
  void refreshStatistics() {
    (void)db_.execute(db_.sql().updateStatistics(tables::kCollegeMarks));
  }

  // The examination data the rows can ask about, read once.
  void readReference(const std::vector<SheetRow>& rows) {
    std::vector<const SheetKeys*> keys;
    keys.reserve(rows.size());
    for (const SheetRow& row : rows) keys.push_back(&row.keys);
    if (!keys.empty()) reference_.read(db_, keys);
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
  ImportCounts counts_;
};

}  // namespace

Status ensureCollegeMarksTable(Connection& db, Status* indexRefused) {
  Status s = db.execute(createCollegeMarksTable(db.sql()));
  if (!s.ok()) return s;
  s = db.execute(indexCollegeMarksTable(db.sql()));
  if (s.ok() || indexRefused == nullptr || !refusedForWantOfARight(s)) return s;
  *indexRefused = s;
  return Status::OK();
}

Outcome import_excel(Connection& db, Operator& op, const ImportInput& input) {
  return Import(db, op, input).run();
}

Outcome importCollegeMarks(Connection& db, Operator& op, const ImportInput& input) {
  Status indexRefused;
  Status s = ensureCollegeMarksTable(db, &indexRefused);
  if (!s.ok()) {
    op.message(s.report(), Icon::Exclamation);
    return Outcome::Failed;
  }
  if (!indexRefused.ok()) op.message(std::string(kIndexRefused) + indexRefused.report(), Icon::Information);
  return import_excel(db, op, input);
}

std::string importErrorFilePath(const std::string& home) {
  // In the system's own separators, as the operator reads the path (C:\...\CSV\imppromerr.csv on Windows).
  return pathText((filePath(home) / "CSV" / "imppromerr.csv").make_preferred());
}

}  // namespace quorvex
