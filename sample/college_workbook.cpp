/*
 * Builds a marks workbook from the sample model by pairing its registered, active students with
 * the chosen papers, one paper at a time. Marks are made as text and turned into numbers only when
 * a cell is written, so good and bad rows take the same path to the sheet. The workbook runs in
 * constant-memory mode, so rows must be written from top to bottom; one shared row counter keeps
 * that order and gives the final row count.
 */
#include "sample/college_workbook.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <string>
#include <vector>

#include "db/file_path.h"

namespace quorvex::sample {
namespace {

constexpr std::uint32_t kWorkbookStream = 5;

struct SheetRow {
  std::string degree, exam, answerBook, regno, qpcode;
  // Marks cells: text as the college typed it; empty leaves the cell blank. Numbers are written as
  // numbers, anything else as text.
  std::string marks1, marks2, marks3;
};

// The rows the import must reject, one of each reason a college sheet commonly has.
std::vector<SheetRow> badRows(const std::string& regno, const std::string& qpcode) {
  return {
      {kDemoDegree, kCurrentExam, "AB0000001", "99BS9999", qpcode, "30", "30", ""},  // unknown student
      {kDemoDegree, kCurrentExam, "AB0000002", regno, "999999", "30", "30", ""},     // bad QP code
      {kDemoDegree, kCurrentExam, "AB0000003", regno, qpcode, "AB", "AB", ""},       // marks not a number
      {kDemoDegree, kCurrentExam, "AB0000004", regno, qpcode, "25", "", ""},         // second marks missing
      {kDemoDegree, "Z", "AB0000005", regno, qpcode, "25", "25", ""},                // no such examination
  };
}

bool isNumber(const std::string& s, double* value) {
  if (s.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(s.c_str(), &end);
  // The whole text must parse: "30.25" is a number, while "AB" stops at its first letter and stays
  // text.
  return end != nullptr && *end == '\0';
}

void writeCell(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, const std::string& v) {
  double d = 0;
  if (v.empty()) return;
  // Columns from 5 on hold marks. Earlier ones stay text even when all digits, such as the code
  // "999999".
  if (col >= 5 && isNumber(v, &d)) {
    worksheet_write_number(ws, row, col, d, nullptr);
  } else {
    worksheet_write_string(ws, row, col, v.c_str(), nullptr);
  }
}

std::string marksText(Random& r, double ability) {
  if (r.percent(2)) return "";  // the college left the cell empty: no marks
  // The cast drops the fraction after 0.5 is added, which rounds to a whole mark: ability 0.6 with
  // a draw of 0.7 gives 0.66 * 50 + 0.5 = 33.5, so 33.
  double marks = static_cast<int>((ability + (r.unit() - 0.5) * 0.3) * 50 + 0.5);
  if (marks < 0) marks = 0;
  if (marks > 50) marks = 50;
  // Full marks get no fraction, so the result cannot pass 50.
  if (marks < 50 && r.percent(5)) marks += r.percent(50) ? 0.25 : 0.5;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%g", marks);
  return buf;
}

}  // namespace

Status writeCollegeWorkbook(const std::string& path, const Model& m, int rows, SampleSummary* summary) {
  const Degree& d = m.degrees[0];
  std::vector<const Student*> students;
  for (int i = d.first; i < d.first + d.count; ++i) {
    if (m.students[i].registered && m.students[i].active) students.push_back(&m.students[i]);
  }
  // The main papers of the subjects a college sends marks for (not the dummy subject).
  std::vector<const Paper*> papers;
  for (const Paper& p : m.papers(d, 1)) {
    if (p.ssubcode == "0" && !p.dummy && p.subject != 4) papers.push_back(&p);
  }
  // The row loop divides by the number of students, and the bad rows borrow the first one's
  // number.
  if (students.empty()) return Status::Failure(errnum::kInvalidProcedureCall, "No students for the workbook");
  if (rows <= 0) {
    // Above 2000 students the default is one row each, which covers the first paper only.
    const size_t perStudent = students.size() <= 2000 ? papers.size() : 1;
    rows = static_cast<int>(students.size() * perStudent);
  }

  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* wb = workbook_new_opt(narrowFileName(path).c_str(), &options);
  if (wb == nullptr) return Status::Failure(errnum::kPathNotFound, "Cannot create " + path);
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
  const char* titles[] = {"degree", "examno", "ansbook", "regno",  "qpcode",
                          "marks1", "marks2", "marks3",  "marks4", "fmarksd"};
  for (lxw_col_t c = 0; c < 10; ++c) worksheet_write_string(ws, 0, c, titles[c], nullptr);

  const std::vector<SheetRow> bad = badRows(students[0]->regno, papers[0]->qpcode);
  // With 100 rows and 5 bad ones the spacing is 21, so bad rows follow i = 10, 31, 52, 73 and 94.
  // Short sheets may not reach all five; the loop after this one appends the rest.
  const int spacing = rows / static_cast<int>(bad.size()) + 1;
  lxw_row_t sheetRow = 1;
  size_t nextBad = 0;
  auto put = [&](const SheetRow& r) {
    const std::string cells[] = {r.degree, r.exam,   r.answerBook, r.regno,
                                 r.qpcode, r.marks1, r.marks2,     r.marks3};
    // The last two titled columns are left blank.
    for (lxw_col_t c = 0; c < 8; ++c) writeCell(ws, sheetRow, c, cells[c]);
    ++sheetRow;
  };
  for (int i = 0; i < rows; ++i) {
    // Paper-major, as colleges send one paper's marks after another.
    const Student& s = *students[i % students.size()];
    const Paper& p = *papers[(i / students.size()) % papers.size()];
    // The draws depend on seed, student and subject, not on the row number, so a pair that comes
    // round again gets the same marks.
    Random r(m.seed(), s.global, kWorkbookStream + p.subject);
    SheetRow row{kDemoDegree, kCurrentExam, "", s.regno, p.qpcode, "", "", ""};
    char book[16];
    std::snprintf(book, sizeof book, "AB%07d", i + 1);
    if (!r.percent(3)) row.answerBook = book;
    row.marks1 = marksText(r, s.ability);
    // A missing first mark is paired with -1; otherwise both marks agree.
    row.marks2 = row.marks1.empty() ? "-1" : row.marks1;
    put(row);
    if (i % spacing == spacing / 2 && nextBad < bad.size()) put(bad[nextBad++]);
  }
  while (nextBad < bad.size()) put(bad[nextBad++]);
  // The counter stands one past the last row, so less the title row it counts good and bad rows
  // together.
  summary->workbookRows = sheetRow - 1;
  summary->workbookBadRows = static_cast<long long>(bad.size());
  // Closing writes the file and frees the workbook even on failure, so wb must not be used
  // afterwards.
  const lxw_error err = workbook_close(wb);
  if (err != LXW_NO_ERROR) {
    return Status::Failure(errnum::kPathNotFound, "Cannot write " + path + ": " + lxw_strerror(err));
  }
  return Status::OK();
}

}  // namespace quorvex::sample
