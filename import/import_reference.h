// The examination data the college import checks its sheet rows against: `degree`, `student`,
// `subject` joined with the examination's marks table and the holding table, each read once per
// import for the keys the sheet names (a few thousand register numbers a query), then consulted in
// memory. Keys match as the server compares text: without regard to case and to trailing blanks.
//
// The row-by-row import asked for the student's marks row (check 6) and for the student (check 7) a
// second time, right after checks 5 and 4 had found them; its answers could differ only when another
// session changed those rows within that row's checks. Read once, checks 6 and 7 are answered from
// the rows checks 5 and 4 read: the import sees one state of each table, and reading them again
// would only move that window, not keep it, at a cost of a second look-up per row (on a server, the
// slowest part of the import).
//
// A read that fails does not fail at once: the row-by-row import it replaces met that failure only
// at the first row that asked the question, after storing the rows before it. Each answer carries the
// status of the read behind it, and the import fails at that row.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "import/key_table.h"

namespace quorvex {

// A key made of texts, compared as the server compares them.
std::string collatedKey(std::initializer_list<std::string_view> parts);
// The same key in `key`, which keeps its storage from one key to the next.
void makeCollatedKey(std::string* key, std::initializer_list<std::string_view> parts);

// Register numbers as the sheet spells them, sorted (by their bytes) and each once.
using RegNos = std::vector<std::string>;

// The keys of one sheet row as the import reads them (trimmed).
struct SheetKeys {
  std::string degree, examNo, regNo, qpCode;
};

class ImportReference {
 public:
  // Reads everything the rows can ask about. Never fails itself; see the answers' statuses.
  void read(Connection& db, const std::vector<const SheetKeys*>& rows);

  // Check 3: the degree holds the examination.
  Status degreeHoldsExam(const std::string& degree, const std::string& examNo, bool* found) const;
  // Check 4: the student belongs to the degree.
  Status studentOfDegree(const std::string& degree, const std::string& regNo, bool* found) const;
  // Check 5: the paper of the QP code among the papers the student has a marks row for (the first
  // row the server returned); empty when there is none.
  Status paperOfQpCode(const SheetKeys& row, std::string* paper) const;
  // Check 6: the student's marks row of that paper, among the rows check 5 read.
  Status marksRowOfPaper(const SheetKeys& row, const std::string& paper, bool* found) const;
  // Check 7: the student's college code (null read as empty), from the rows check 4 read.
  Status collegeOfStudent(const std::string& degree, const std::string& regNo, bool* found,
                          std::string* college) const;

  // The holding table: rows for the degree, register number and QP code; rows the update of the
  // degree, examination, register number and paper changes.
  Status heldForQpCode(const SheetKeys& row, bool* found) const;
  Status heldForPaper(const SheetKeys& row, const std::string& paper, bool* found) const;
  // A row this import inserted, for the rows after it.
  void inserted(const SheetKeys& row, const std::string& paper);
  // Readies the answers the row will first ask for (of checks 4 and 5 and of the holding rows by
  // QP code), to be asked for a row before the one checked now; it changes no answer.
  void prefetch(const SheetKeys& row) const;

 private:
  // The keys consulted are collatedKeys, in KeyTables.

  // Rows of one examination's marks table, read for the degree and examination as the sheet
  // spells them (the examination names the table).
  struct ExamData {
    Status papersRead;
    KeyTable paperByRegNoAndQp;
    KeyTable marksRows;  // register number and paper, of the rows the papers' read found
  };

  void readDegrees(Connection& db, const std::vector<const SheetKeys*>& rows);
  void readStudents(Connection& db, const std::map<std::string, RegNos>& regNos);
  std::set<std::string> readWhole(Connection& db, std::string_view table,
                                  const std::map<std::string, RegNos>& regNos);
  template <typename Keep>
  Status readWholeDegree(Connection& db, const Statement& query, const RegNos& named,
                         size_t regNoColumn, Keep keep);
  void readExam(Connection& db, const std::string& degree, const std::string& examNo,
                const std::map<std::string, RegNos>& regNosByQp, ExamData* exam);
  void readHeld(Connection& db, const std::map<std::string, RegNos>& regNos);
  const ExamData& examOf(const SheetKeys& row) const;
  // The key of `parts` in a buffer kept from one look-up to the next (valid until the next one).
  std::string_view keyOf(std::initializer_list<std::string_view> parts) const;

  Status degreesRead_;
  KeyTable degrees_;
  Status studentsRead_;
  KeyTable students_;                                              // degree, register number -> college
  std::map<std::pair<std::string, std::string>, ExamData> exams_;  // by degree and examination
  Status heldRead_;
  KeyTable heldByQp_;     // degree, register number, QP code
  KeyTable heldByPaper_;  // degree, examination, register number, paper
  mutable std::string key_;
};

}  // namespace quorvex
