/*
 * Lays out a small examination in two embedded databases, runs ORVA_UPD_COVID on it and turns the
 * tables it leaves into one-line strings that a test can compare whole. SetUp comes first: it
 * creates the databases, opens both connections and fills the boxes in controls_. The arranging
 * verbs read the semester from controls_ when they are called, so a test that wants another
 * semester sets it before adding papers or students. Arranging and dumping go through setup_,
 * while the run itself uses db_, whose default database the run changes.
 */
#include "tests/code005/code005_fixture.h"

#include "import/college_import.h"
#include "procedures/code005/code005_procedure.h"

namespace quorvex::testing {

namespace {

// A null prints as a word of its own, so an expected text can tell "= null" from "= -1".
std::string shown(const Value& v) { return isNull(v) ? "null" : toText(v); }

// A missing optional becomes a default Value, which is bound as a database null.
Value orNull(const std::optional<double>& v) { return v ? Value(*v) : Value(); }

}  // namespace

// std::tm counts years from 1900 and months from 0, so dayOf(25, 11) stores month 10. The other
// fields stay zero, as nothing here normalises the date.
std::tm dayOf(int day, int month) {
  std::tm date{};
  date.tm_year = 2026 - 1900;
  date.tm_mon = month - 1;
  date.tm_mday = day;
  return date;
}

void Code005Test::SetUp() {
  for (const char* name : {"EXAM", "CURR"}) {
    Status s = sample::createExamDatabase(dir_.str(), name, options_);
    ASSERT_TRUE(s.ok()) << s.report();
  }
  Status s = openEmbedded(dir_.str(), &db_);
  ASSERT_TRUE(s.ok()) << s.report();
  s = openEmbedded(dir_.str(), &setup_);
  ASSERT_TRUE(s.ok()) << s.report();
  // ensureCollegeMarksTable is given no database name, so CURR has to be the default while it
  // runs; college() later inserts into "CURR".TABUCOLLDATA.
  s = db_->setDefaultDatabase("CURR");
  ASSERT_TRUE(s.ok()) << s.report();
  s = ensureCollegeMarksTable(*db_);
  ASSERT_TRUE(s.ok()) << s.report();
  // As after start-up.
  s = db_->setDefaultDatabase("EXAM");
  ASSERT_TRUE(s.ok()) << s.report();
  // The values stand in the order of the box indices: degree 0, semester 1, first and last
  // register number, previous database 4, current database 5. No database PREV is created, but its
  // box must still be filled for the run to start.
  controls_.text = {kDegreeCode, "C", "00000001", "00000099", "PREV", "CURR"};
  op_.setWorkbookPath(dir_.file("sheet.xlsx"));
}

// A failed statement fails the test and ends exec, not the calling test body, because ASSERT_TRUE
// only returns from the function it stands in.
void Code005Test::exec(const std::string& sql, std::vector<Value> params) {
  Statement s;
  s.sql = sql;
  s.params = std::move(params);
  s.databases = {"EXAM", "CURR"};
  Status status = setup_->execute(s);
  ASSERT_TRUE(status.ok()) << status.report() << "\n" << sql;
}

// EXPECT_TRUE is used because ASSERT_TRUE cannot stand in a function that returns a value; after a
// failed query the caller still gets a Rows.
Rows Code005Test::rowsOf(const std::string& sql) {
  Statement s;
  s.sql = sql;
  s.databases = {"EXAM", "CURR"};
  Rows rows;
  Status status = setup_->query(s, &rows);
  EXPECT_TRUE(status.ok()) << status.report() << "\n" << sql;
  return rows;
}

// Adds the student to EXAM and an active result row to CURR. The semester is part of the result
// table's name, "C" giving resultC, and a name cannot be a bound parameter, so it is joined into
// the text.
Code005Test::Student Code005Test::student(const std::string& regNo) {
  const std::string examNo = controls_.text[kSemester];
  exec(R"(INSERT INTO "EXAM".student (fdegree, fregno, fexamno, fcollcode) VALUES (?, ?, ?, ?))",
       {kDegreeCode, regNo, examNo, kCollege});
  exec(R"(INSERT INTO "CURR".result)" + examNo +
           R"( (fdegree, fexamno, fregno, fcollcode, factive) VALUES (?, ?, ?, ?, 'T'))",
       {kDegreeCode, examNo, regNo, kCollege});
  return Student(*this, regNo);
}

// Updates the row that student() inserted, found by register number alone.
Code005Test::Student& Code005Test::Student::prev(std::optional<double> marks,
                                                 std::optional<double> maxMarks) {
  // The totals' columns carry the letter of the examination before the semester: 'C' - 1 is 'B',
  // hence fmarksB and fmaxmarksB. The semester must therefore be a letter after A.
  const std::string letter(1, static_cast<char>(t_.controls_.text[kSemester][0] - 1));
  t_.exec(
      R"(UPDATE "EXAM".student SET fmarks)" + letter + " = ?, fmaxmarks" + letter + " = ? WHERE fregno = ?",
      {orNull(marks), orNull(maxMarks), regNo_});
  return *this;
}

// The one mark goes into both fmarks11 and fmarks12. subCode is the full paper code, such as
// S1010.
Code005Test::Student& Code005Test::Student::college(const std::string& subCode, std::optional<double> marks) {
  t_.exec(R"(INSERT INTO "CURR".TABUCOLLDATA (fdegree, fexamno, fregno, fregcode, fsubcode, fpacket,
                                              fmetype, fmarks11, fmarks12)
             VALUES (?, ?, ?, ?, ?, ?, 'C', ?, ?))",
          {kDegreeCode, t_.controls_.text[kSemester], regNo_, regNo_, subCode, kCollege, orNull(marks),
           orNull(marks)});
  return *this;
}

// Changes the result row only; the student's totals and college marks stay, so a test sees the
// effect of factive alone.
Code005Test::Student& Code005Test::Student::inactive() {
  t_.exec(R"(UPDATE "CURR".result)" + t_.controls_.text[kSemester] + " SET factive = 'F' WHERE fregno = ?",
          {regNo_});
  return *this;
}

// The two codes joined make the paper code used elsewhere: "S101" and "0" give S1010, with QP code
// QPS1010.
void Code005Test::paper(const std::string& subCode, const std::string& subSubCode, double maxMarks) {
  exec(R"(INSERT INTO "CURR".subject (fdegree, fexamno, fsubcode, fssubcode, fsubname, fqpcode,
                                      fsmaxmarks, fmaxmarks)
          VALUES (?, ?, ?, ?, ?, ?, ?, ?))",
       {kDegreeCode, controls_.text[kSemester], subCode, subSubCode, "Paper " + subCode + subSubCode,
        "QP" + subCode + subSubCode, maxMarks, maxMarks});
}

// nullopt still inserts a degree row, with a null fnoval. That differs from having no row: the
// null stops the run with error 94, while without a row it writes a single valuation.
void Code005Test::valuations(std::optional<std::string> noVal) {
  exec(R"(INSERT INTO "CURR".degree (fdegree, fexamno, fnoval) VALUES (?, ?, ?))",
       {kDegreeCode, controls_.text[kSemester], noVal ? Value(*noVal) : Value()});
}

// The degree and examination default to BSC and C whatever controls_ holds, so a test of another
// semester passes them itself.
void Code005Test::tabulated(const std::string& regNo, const std::string& paperCode, const std::string& meType,
                            std::optional<double> marks, const std::string& degree,
                            const std::string& examNo) {
  exec(R"(INSERT INTO "CURR".TABULATE (fdegree, fexamno, fregno, fsubcode, fmetype, fmarks11)
          VALUES (?, ?, ?, ?, ?, ?))",
       {degree, examNo, regNo, paperCode, meType, orNull(marks)});
}

// Calls the procedure directly instead of through quorvex::process, so that the test chooses the
// date. state_ is the same object for every run within a test.
Outcome Code005Test::process(const std::tm& runDate) {
  const UniversityRules rules = universityRules(univCode_);
  ProcedureContext context{*db_, op_, univCode_, rules, controls_, state_};
  return ORVA_UPD_COVID(context, runDate);
}

// The sort columns that are not printed still show in the order: rows of degree BCOM come before
// those of BSC, and for one paper type 'C' comes before 'E'.
std::string Code005Test::written() {
  Rows rows = rowsOf(R"(SELECT fregno, fsubcode, fmarks11 FROM "CURR".TABULATE
                        ORDER BY fdegree, fexamno, fregno, fsubcode, fmetype)");
  std::string out;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (!out.empty()) out += "; ";
    out += rows.text(r, "fregno") + "/" + rows.text(r, "fsubcode") + " = " + shown(rows.field(r, "fmarks11"));
  }
  return out;
}

std::string Code005Test::writtenRow(const std::string& regNo, const std::string& paperCode) {
  Rows rows = rowsOf(R"(SELECT * FROM "CURR".TABULATE WHERE fregno = ')" + regNo + "' AND fsubcode = '" +
                     paperCode + "' AND fmetype = 'C'");
  if (rows.empty()) return "";
  std::string out;
  // Tests search for pieces of this text, so the order matters: fmarks21 and fmarks22 must stay
  // neighbours, and fentord must not be last, because one test looks for the space after it.
  for (const char* column : {"fdegree", "fexamno", "fpacket", "fregcode", "fmetype", "fentord", "fqpcode",
                             "fmarks11", "fmarks12", "fmarks21", "fmarks22"}) {
    if (!out.empty()) out += " ";
    out += std::string(column) + "=" + shown(rows.field(0, column));
  }
  return out;
}

// With totals of 450 out of 600 the half shown is 37.5, the share that the run adds to the college
// mark.
std::string Code005Test::percents() {
  Rows rows = rowsOf(R"(SELECT * FROM "CURR".tmppromot ORDER BY fregno)");
  std::string out;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (!out.empty()) out += "; ";
    out += rows.text(r, "fregno") + ": " + shown(rows.field(r, "fmarks")) + "/" +
           shown(rows.field(r, "fmaxmarks")) + " = " + shown(rows.field(r, "fpercent")) + ", half " +
           shown(rows.field(r, "f50per"));
  }
  return out;
}

// Shows the sum step by step, such as 37.5 + 40 = 77.5 of 100 -> 78. The last letter is X for a
// paper that already had marks when the writing run came to it, and F in a verification run.
std::string Code005Test::computed() {
  Rows rows = rowsOf(R"(SELECT * FROM "CURR".tmppromot2)");
  std::string out;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (!out.empty()) out += "; ";
    out += rows.text(r, "FREGNO") + "/" + rows.text(r, "FSUBCODE") + " " + shown(rows.field(r, "F50PER")) +
           " + " + shown(rows.field(r, "FIAMARKS")) + " = " + shown(rows.field(r, "F100MARKS")) + " of " +
           shown(rows.field(r, "FSMAXMARKS")) + " -> " + shown(rows.field(r, "FUNIVMARKS")) + " " +
           rows.text(r, "FDELETED");
  }
  return out;
}

// Only real tables count, as a view has another type in sqlite_master. The name is compared with
// case, so it must be spelled as it was created.
bool Code005Test::tableExists(const std::string& database, const std::string& table) {
  Rows rows = rowsOf("SELECT name FROM \"" + database + "\".sqlite_master WHERE type = 'table' AND name = '" +
                     table + "'");
  return !rows.empty();
}

}  // namespace quorvex::testing
