#include "import/row_checks.h"

#include "db/dialect.h"
#include "db/text.h"
#include "import/error_file.h"
#include "import/marks_value.h"

namespace quorvex {

namespace {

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

}  // namespace

Status RowChecks::check(const SheetRow& row) {
  bool rejected = false;
  Status s = checkAndWrite(row, &rejected);
  if (!s.ok()) return s;
  if (rejected) ++counts_.rejected;
  ++counts_.processed;
  return s;
}

// The checks in their order; the first that fails gives the row's line in the error file.
Status RowChecks::checkAndWrite(const SheetRow& row, bool* rejected) {
  const SheetKeys& k = row.keys;
  *rejected = true;

  std::string first = row.first;
  if (trimmedSpaces(first).empty()) first = "-1";
  std::string firstCeiling;
  if (!marksCeiling(first, &firstCeiling)) return reject(marksLine(row, first, "-1"));

  std::string secondCeiling;  // checked, not stored
  if (trimmedSpaces(row.second).empty() || !marksCeiling(row.second, &secondCeiling))
    return reject(marksLine(row, firstCeiling, row.second));
  // The third marks value (H) is neither checked nor stored.

  output_.caption(echoed(k.degree) + ", " + echoed(k.qpCode) + ", " + echoed(k.regNo));

  // The degree and examination. The examination number becomes part of the marks table's name.
  bool found = false;
  if (!isPlainIdentifier(k.examNo))
    return reject(row.keyFields() + std::string(kInvalidDegreeOrExam));
  Status s = reference_.degreeHoldsExam(k.degree, k.examNo, &found);
  if (!s.ok()) return s;
  if (!found) return reject(row.keyFields() + std::string(kInvalidDegreeOrExam));

  // The student.
  s = reference_.studentOfDegree(k.degree, k.regNo, &found);
  if (!s.ok()) return s;
  if (!found) return reject(row.keyFields() + std::string(kInvalidRegNo));

  // The paper of the QP code.
  std::string paper;
  s = reference_.paperOfQpCode(k, &paper);
  if (!s.ok()) return s;
  if (paper.empty()) return reject(row.keyFields() + std::string(kInvalidQpCode));

  // The student takes the paper, and the college code: the product's checks 6 and 7, in their
  // place. They are answered from the rows checks 5 and 4 read (see import_reference.h), so they
  // reject no row that those passed.
  s = reference_.marksRowOfPaper(k, paper, &found);
  if (!s.ok()) return s;
  if (!found) return reject(row.keyFields() + std::string(kSubjectNotTaken));

  std::string college;
  s = reference_.collegeOfStudent(k.degree, k.regNo, &found, &college);
  if (!s.ok()) return s;
  if (!found) return reject(row.keyFields() + std::string(kInvalidRegNoForCollege));

  *rejected = false;
  HeldRow held{k.degree, k.examNo, k.regNo, paper, college, k.qpCode, Value()};
  s = storedMarks(firstCeiling, &held.marks);
  if (!s.ok()) return s;
  return writeHeld(k, held);
}

// The holding rows of the degree, register number and QP code decide between update and insert.
// The update names the examination and the paper: when the rows found are of another examination
// it would change nothing, the marks would be lost while the summary said "Updated", so the row
// is inserted instead.
Status RowChecks::writeHeld(const SheetKeys& k, const HeldRow& held) {
  bool heldForQp = false, changes = false;
  Status s = reference_.heldForQpCode(k, &heldForQp);
  if (!s.ok()) return s;
  if (heldForQp) {
    s = reference_.heldForPaper(k, held.paper, &changes);
    if (!s.ok()) return s;
  }
  if (changes) {
    ++counts_.updated;
    return output_.update(held);
  }
  reference_.inserted(k, held.paper);
  ++counts_.inserted;
  return output_.insert(held);
}

Status RowChecks::reject(std::string line) { return output_.line(line); }

}  // namespace quorvex
