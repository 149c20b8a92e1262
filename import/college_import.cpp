#include "import/college_import.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "db/entry_date.h"
#include "db/tables.h"
#include "db/text.h"
#include "import/workbook.h"

namespace quorvex {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSheetName = "Sheet1";
constexpr std::string_view kInvalidPath = "Invaid file path / name";
constexpr std::string_view kColumnOrderQuestion =
    "Have you verified the columns are in the order of degree, examno, ansbook, regno, qpcode, "
    "marks1, marks2, marks3, marks4, fmarksd and first row contains the column names";
constexpr std::string_view kErrorHeader =
    "Degree,Semester,AnswerBook,Reg.No,fsubcode,QPCode,Marks11,Marks12,Marks21,Marks22,Marksd1";
constexpr std::string_view kLineEnd = "\r\n";

// Every database rejection carries -1 in the five marks fields before its reason.
constexpr std::string_view kInvalidMarks = ",Invalid Marks";
constexpr std::string_view kInvalidDegreeOrExam = ",-1,-1,-1,-1,-1,Invalid Degree or Exam No.";
constexpr std::string_view kInvalidRegNo = ",-1,-1,-1,-1,-1,Invalid Reg.No.";
constexpr std::string_view kInvalidQpCode = ",-1,-1,-1,-1,-1,Invalid QP Code";
constexpr std::string_view kSubjectNotTaken = ",-1,-1,-1,-1,-1,Student has not taken the subject";
constexpr std::string_view kInvalidRegNoForCollege = ",-1,-1,-1,-1,-1,Invalid Reg. No.";

// File errors as the run time numbers them.
constexpr int kPathFileAccessError = 75;

// SQL Server's failure when a value does not fit the column's decimal type.
constexpr int kArithmeticOverflow = 8115;
constexpr std::string_view kOverflowText = "Arithmetic overflow error converting expression to data type numeric.";
// decimal(12,2) holds ten whole digits.
constexpr size_t kMarksWholeDigits = 10;

// A rounded marks text (a whole number, "-" and digits without leading zeros) as the value stored
// in the holding table's decimal(12,2) columns. A value of more than ten digits does not fit: the
// server refuses it, and the embedded engine, which would keep it as a double (or as infinity), is
// refused the same way before anything is sent.
Status storedMarks(const std::string& ceiling, Value* marks) {
  const size_t digits = ceiling.size() - (ceiling.front() == '-' ? 1 : 0);
  if (digits > kMarksWholeDigits) return Status::Failure(kArithmeticOverflow, std::string(kOverflowText));
  *marks = std::stoll(ceiling);
  return Status::OK();
}

// The statements, one per check or write. Each has the same text for every row (the marks table's
// name aside, which changes only with the examination), so the engines prepare each once.

Statement createCollegeMarksTable(const Sql& q) {
  const Dialect& d = q.dialect();
  const std::string v10 = d.columnType(ColumnType::Varchar10);
  const std::string v50 = d.columnType(ColumnType::Varchar50);
  const std::string dec = d.columnType(ColumnType::Decimal12_2);
  return q.createIfMissing(tables::kCollegeMarks,
                           "fdegree " + v10 + " NULL, fexamno " + v10 + " NULL, fregno " + v50 +
                               " NULL, fregcode " + v50 + " NULL, fsubcode " + v10 +
                               " NULL, fpacket " + v10 + " NULL, fentord " + v10 +
                               " NULL, fmetype " + v10 + " NULL, fmarks11 " + dec +
                               " NULL, fmarks12 " + dec + " NULL, fqpcode " + v10 + " NULL");
}

// Every row of an import looks its student and paper up in the holding table; without an index
// each look-up reads the whole table, and an import takes time with the square of its rows.
Statement indexCollegeMarksTable(const Sql& q) {
  return q.createIndexIfMissing(tables::kCollegeMarks, "IX_TABUCOLLDATA_FREGNO", {"fdegree", "fregno", "fqpcode"});
}

// The degree holds the examination.
Statement degreeOfExam(const Sql& q, const std::string& degree, const std::string& examNo) {
  return q.statement("SELECT fdegree FROM " + q.table(tables::kDegree) +
                         " WHERE fdegree = ? AND fexamno = ?",
                     {degree, examNo});
}

// The student belongs to the degree; the row gives the college code.
Statement studentOfDegree(const Sql& q, const std::string& degree, const std::string& regNo) {
  return q.statement("SELECT fcollcode FROM " + q.table(tables::kStudent) +
                         " WHERE fdegree = ? AND fregno = ?",
                     {degree, regNo});
}

// The paper of the QP code, among the papers the student has a marks row for.
Statement paperOfQpCode(const Sql& q, const std::string& marksTable, const std::string& degree,
                        const std::string& examNo, const std::string& qpCode, const std::string& regNo) {
  const std::string paper = q.concat("s.fsubcode", "s.fssubcode");
  return q.statement("SELECT " + paper + " AS fsubcode FROM " + q.table(tables::kSubject) +
                         " s INNER JOIN " + q.table(marksTable) +
                         " m ON m.fdegree = s.fdegree AND m.fexamno = s.fexamno AND m.fsubcode = " +
                         paper +
                         " WHERE s.fdegree = ? AND s.fexamno = ? AND s.fqpcode = ? AND m.fregno = ?",
                     {degree, examNo, qpCode, regNo});
}

// The student's marks row of that paper.
Statement marksRowOfPaper(const Sql& q, const std::string& marksTable, const std::string& degree,
                          const std::string& examNo, const std::string& regNo,
                          const std::string& paper) {
  return q.statement("SELECT fmarks FROM " + q.table(marksTable) +
                         " WHERE fdegree = ? AND fexamno = ? AND fregno = ? AND fsubcode = ?",
                     {degree, examNo, regNo, paper});
}

Statement heldRows(const Sql& q, const std::string& degree, const std::string& regNo,
                   const std::string& qpCode) {
  return q.statement("SELECT fdegree FROM " + q.table(tables::kCollegeMarks) +
                         " WHERE fdegree = ? AND fregno = ? AND fqpcode = ?",
                     {degree, regNo, qpCode});
}

struct HeldRow {
  std::string degree, examNo, regNo, paper, college, qpCode;
  Value marks;
};

// fentord is the import's date written as a number, so the column holds that number's text.
Statement insertHeldRow(const Sql& q, const HeldRow& r, long long entryDate) {
  return q.statement("INSERT INTO " + q.table(tables::kCollegeMarks) +
                         " (fdegree, fexamno, fregno, fregcode, fsubcode, fpacket, fentord, fmetype,"
                         " fmarks11, fmarks12, fqpcode) VALUES (?, ?, ?, ?, ?, ?, " +
                         std::to_string(entryDate) + ", 'C', ?, ?, ?)",
                     {r.degree, r.examNo, r.regNo, r.regNo, r.paper, r.college, r.marks, r.marks,
                      r.qpCode});
}

Statement updateHeldMarks(const Sql& q, const HeldRow& r) {
  return q.statement("UPDATE " + q.table(tables::kCollegeMarks) +
                         " SET fmarks11 = ?, fmarks12 = ?"
                         " WHERE fdegree = ? AND fexamno = ? AND fregno = ? AND fsubcode = ?",
                     {r.marks, r.marks, r.degree, r.examNo, r.regNo, r.paper});
}

// The error file: text lines ended by CR LF, fields joined by commas as they are, without quotes.
class ErrorFile {
 public:
  Status create(const std::string& path) {
    const fs::path file(path);
    std::error_code ec;
    if (!fs::is_directory(file.parent_path(), ec)) {
      return Status::Failure(errnum::kPathNotFound, "Path not found");
    }
    if (fs::exists(file, ec) && !fs::remove(file, ec)) {
      return Status::Failure(kPathFileAccessError, "Path/File access error: " + path);
    }
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) return Status::Failure(kPathFileAccessError, "Path/File access error: " + path);
    path_ = path;
    return line(kErrorHeader);
  }

  Status line(std::string_view text) {
    out_ << text << kLineEnd;
    if (!out_) return Status::Failure(kPathFileAccessError, "Path/File access error: " + path_);
    return Status::OK();
  }

  Status close() {
    out_.close();
    if (out_.fail()) return Status::Failure(kPathFileAccessError, "Path/File access error: " + path_);
    return Status::OK();
  }

 private:
  std::ofstream out_;
  std::string path_;
};

bool startsFormula(std::string_view field) {
  if (field.empty()) return false;
  switch (field.front()) {
    case '=': case '+': case '@': case '\t': case '\r': return true;
    case '-': return !marksCeiling(field, nullptr);
    default: return false;
  }
}

// A field of the error file from a college's workbook, in the form a spreadsheet application opens
// safely: operators open this file in one, where a field such as =HYPERLINK(...) would become a live
// formula and a line break inside a field would forge a line. A field that would start a formula
// gets a leading apostrophe (a negative number such as -1 stays as it is), and CR or LF is written as
// a blank.
std::string safeField(std::string_view field) {
  std::string safe = startsFormula(field) ? "'" : "";
  for (char c : field) safe += c == '\r' || c == '\n' ? ' ' : c;
  return safe;
}

// The fields joined by commas as they are, without quotes, each in its safe form.
std::string joined(const std::vector<std::string>& fields) {
  std::string s;
  for (size_t i = 0; i < fields.size(); ++i) s += (i == 0 ? "" : ",") + safeField(fields[i]);
  return s;
}

// One sheet row as read: the key columns trimmed, the marks as they stand in the cells.
struct SheetRow {
  std::string degree, examNo, answerBook, regNo, qpCode;
  std::string keyFields() const { return joined({degree, examNo, answerBook, regNo, qpCode}); }
};

// A marks line: the row's fields, then first, second, -1, -1, third marks, then ",Invalid Marks".
// A marks value this row has not had read yet is written as -1, never a value of an earlier row.
std::string marksLine(const SheetRow& row, const std::string& first, const std::string& second) {
  return row.keyFields() + "," + joined({first, second, "-1", "-1", "-1"}) + std::string(kInvalidMarks);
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
    for (uint32_t r = 2;; ++r) {
      SheetRow row;
      if (!readKeys(*sheet, r, &row)) break;
      bool rejected = false;
      s = checkAndWrite(*sheet, r, row, errors, &rejected);
      if (!s.ok()) return failed(s);
      if (rejected) ++rejected_;
      ++processed_;
    }
    s = errors.close();
    if (!s.ok()) return failed(s);
    // The code-005 procedure joins the holding table by register number; the planner needs to
    // know how the import changed it. Only a help to the planner: a login without the right, or a
    // server without the statement, still has every row imported, so a failure here is ignored.
    db_.execute(db_.sql().updateStatistics(tables::kCollegeMarks));

    op_.message("Importing Completed!!\r\nTotal Records : " + std::to_string(processed_) +
                    ", Total Imported : " + std::to_string(inserted_) + "\r\nUpdated : " +
                    std::to_string(updated_) + ", Error Count : " + std::to_string(rejected_) +
                    "\r\nError file saved in " + errorPath,
                Icon::Information);
    return Outcome::Completed;
  }

 private:
  // A row whose degree, examination, register number or QP code is empty ends the sheet.
  static bool readKeys(const Worksheet& sheet, uint32_t r, SheetRow* row) {
    const std::string n = std::to_string(r);
    row->degree = trimmedSpaces(sheet.cell("A" + n));
    if (row->degree.empty()) return false;
    row->examNo = trimmedSpaces(sheet.cell("B" + n));
    if (row->examNo.empty()) return false;
    row->answerBook = trimmedSpaces(sheet.cell("C" + n));
    row->regNo = trimmedSpaces(sheet.cell("D" + n));
    if (row->regNo.empty()) return false;
    row->qpCode = trimmedSpaces(sheet.cell("E" + n));
    return !row->qpCode.empty();
  }

  Status checkAndWrite(const Worksheet& sheet, uint32_t r, const SheetRow& row, ErrorFile& errors,
                       bool* rejected) {
    const std::string n = std::to_string(r);
    *rejected = true;

    std::string first = sheet.cell("F" + n);
    if (trimmedSpaces(first).empty()) first = "-1";
    std::string firstCeiling;
    if (!marksCeiling(first, &firstCeiling)) return errors.line(marksLine(row, first, "-1"));

    const std::string second = sheet.cell("G" + n);
    std::string secondCeiling;  // checked, not stored
    if (trimmedSpaces(second).empty() || !marksCeiling(second, &secondCeiling))
      return errors.line(marksLine(row, firstCeiling, second));
    // The third marks value (H) is neither checked nor stored.

    op_.caption(row.degree + ", " + row.qpCode + ", " + row.regNo);
    const Sql q = db_.sql();
    Rows rows;

    // The degree and examination. The examination number becomes part of the marks table's name.
    if (!isPlainIdentifier(row.examNo)) return errors.line(row.keyFields() + std::string(kInvalidDegreeOrExam));
    Status s = db_.query(degreeOfExam(q, row.degree, row.examNo), &rows);
    if (!s.ok()) return s;
    if (rows.empty()) return errors.line(row.keyFields() + std::string(kInvalidDegreeOrExam));

    // The student.
    s = db_.query(studentOfDegree(q, row.degree, row.regNo), &rows);
    if (!s.ok()) return s;
    if (rows.empty()) return errors.line(row.keyFields() + std::string(kInvalidRegNo));

    // The paper of the QP code.
    const std::string marksTable = tables::marks(row.examNo);
    s = db_.query(paperOfQpCode(q, marksTable, row.degree, row.examNo, row.qpCode, row.regNo), &rows);
    if (!s.ok()) return s;
    if (rows.empty()) return errors.line(row.keyFields() + std::string(kInvalidQpCode));
    const std::string paper = rows.text(0, "fsubcode");

    // The student takes the paper. The paper was found through a marks row already, but the product
    // asks again, and a row whose marks row went meanwhile is rejected with this reason.
    s = db_.query(marksRowOfPaper(q, marksTable, row.degree, row.examNo, row.regNo, paper), &rows);
    if (!s.ok()) return s;
    if (rows.empty()) return errors.line(row.keyFields() + std::string(kSubjectNotTaken));

    // The college code, from the student asked for again as the product does; a student who went
    // meanwhile is rejected with this reason.
    s = db_.query(studentOfDegree(q, row.degree, row.regNo), &rows);
    if (!s.ok()) return s;
    if (rows.empty()) return errors.line(row.keyFields() + std::string(kInvalidRegNoForCollege));
    const std::string college = rows.text(0, "fcollcode");

    *rejected = false;
    HeldRow held{row.degree, row.examNo, row.regNo, paper, college, row.qpCode, Value()};
    s = storedMarks(firstCeiling, &held.marks);
    if (!s.ok()) return s;
    s = db_.query(heldRows(q, row.degree, row.regNo, row.qpCode), &rows);
    if (!s.ok()) return s;
    if (!rows.empty()) {
      long long changed = 0;
      s = db_.execute(updateHeldMarks(q, held), &changed);
      if (!s.ok()) return s;
      if (changed > 0) {
        ++updated_;
        return Status::OK();
      }
      // The rows found are of another examination (the look-up does not name it, the update does):
      // the marks would be lost while the summary said "Updated", so the row is inserted.
    }
    s = db_.execute(insertHeldRow(q, held, entryDate_));
    if (!s.ok()) return s;
    ++inserted_;
    return Status::OK();
  }

  Outcome failed(const Status& s) {
    op_.message(s.report(), Icon::Exclamation);
    return Outcome::Failed;
  }

  Connection& db_;
  Operator& op_;
  const ImportInput& in_;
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

bool marksCeiling(std::string_view text, std::string* ceiling) {
  const std::string t = trimmedSpaces(text);
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  std::string whole;
  bool fraction = false;  // a non-zero digit after the point
  bool anyDigit = false;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    anyDigit = true;
    if (!(whole.empty() && t[i] == '0')) whole += t[i];
  }
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
      anyDigit = true;
      if (t[i] != '0') fraction = true;
    }
  }
  if (!anyDigit || i != t.size()) return false;
  if (ceiling == nullptr) return true;
  if (fraction && !negative) {
    // Whole part plus one, on the digits.
    int pos = static_cast<int>(whole.size()) - 1;
    while (pos >= 0 && whole[static_cast<size_t>(pos)] == '9') whole[static_cast<size_t>(pos--)] = '0';
    if (pos < 0) whole.insert(whole.begin(), '1');
    else ++whole[static_cast<size_t>(pos)];
  }
  if (whole.empty()) {
    *ceiling = "0";
  } else {
    *ceiling = (negative ? "-" : "") + whole;
  }
  return true;
}

}  // namespace quorvex
