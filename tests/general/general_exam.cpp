#include "tests/general/general_exam.h"

#include <gtest/gtest.h>

#include <functional>

#include "db/tables.h"
#include "procedures/general/general_procedure.h"

namespace quorvex::testing {

namespace {

// A missing number becomes an empty Value, stored as NULL, so a test can tell "no mark" from a
// mark of 0.
Value optional(std::optional<double> v) { return v ? Value(*v) : Value(); }

// For n = 3 this gives "?, ?, ?"; for 0 it gives an empty string.
std::string placeholders(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += i == 0 ? "?" : ", ?";
  return s;
}

}  // namespace

GeneralExam::GeneralExam(std::string univCode, std::string examNo, sample::SchemaOptions options)
    : univCode_(std::move(univCode)), examNo_(std::move(examNo)) {
  // The previous examination is the letter before: "C" gives "B". "A" has nothing before it and
  // stays "A", so current and previous rows then carry the same letter.
  prevExamNo_ = examNo_ > "A" ? std::string(1, static_cast<char>(examNo_[0] - 1)) : examNo_;
  for (const char* name : {"CURR", "PREV", "EXAM"}) {
    Status s = sample::createExamDatabase(dir.str(), name, options);
    EXPECT_TRUE(s.ok()) << s.report();
  }
  Status s = openEmbedded(dir.str(), &db);
  EXPECT_TRUE(s.ok()) << s.report();
  // exec(), rowsOf() and the dumps name tables without a database, so they reach CURR through this
  // default.
  s = db->setDefaultDatabase("CURR");
  EXPECT_TRUE(s.ok()) << s.report();
  // The texts follow the order of the box indexes: degree, semester, first and last register
  // number, previous and current database. Students numbered outside 00000001 to 00000099 are
  // outside the range asked for.
  controls.text = {kDegreeCode, examNo_, "00000001", "00000099", "PREV", "CURR"};
  controls.basedOnPrevExams = true;
}

void GeneralExam::insert(const std::string& database, const std::string& table, const std::string& columns,
                         std::vector<Value> values) {
  Sql q = db->sql();
  // The count is taken before the values are moved into the fragment. It sets the number of
  // placeholders, so `columns` must name exactly as many columns as there are values.
  const size_t n = values.size();
  Status s = db->execute(q.render("INSERT INTO {target} ({columns}) VALUES ({values})",
                                  {{"target", Slot::table(database, table)},
                                   {"columns", Slot::sql(columns)},
                                   {"values", Slot::sql(Fragment{placeholders(n), std::move(values), {}})}}));
  EXPECT_TRUE(s.ok()) << s.report();
}

void GeneralExam::exec(const std::string& sql, std::vector<Value> params) {
  Status s = db->execute(db->sql().statement(sql, std::move(params)));
  EXPECT_TRUE(s.ok()) << s.report() << "\n" << sql;
}

// The result row is active with a NULL result. The handle returned refers to this exam, which must
// outlive it. The chained calls return references to the handle itself, so a reference kept from a
// chain on the temporary dangles once the statement ends.
GeneralExam::Student GeneralExam::student(const std::string& regNo) {
  insert("CURR", "student", "fdegree, fregno, fexamno, fcollcode", {kDegreeCode, regNo, examNo_, kCollege});
  insert("CURR", tables::result(examNo_), "fdegree, fexamno, fregno, fcollcode, factive, fresult",
         {kDegreeCode, examNo_, regNo, kCollege, "T", Value()});
  return Student(*this, regNo);
}

GeneralExam::Student& GeneralExam::Student::totals(char letter, std::optional<double> marks,
                                                   std::optional<double> maxMarks) {
  // The letter completes the column names: 'A' sets fmarksA and fmaxmarksA. The row updated is the
  // one student() inserted; with no such row the UPDATE changes nothing and still succeeds.
  const std::string l(1, letter);
  e_.exec("UPDATE student SET fmarks" + l + " = ?, fmaxmarks" + l + " = ? WHERE fregno = ?",
          {optional(marks), optional(maxMarks), regNo_});
  return *this;
}

GeneralExam::Student& GeneralExam::Student::prev(std::optional<double> marks,
                                                 std::optional<double> maxMarks) {
  return totals(e_.prevExamNo_[0], marks, maxMarks);
}

void GeneralExam::Student::ensurePrevResult() {
  // The flag belongs to the handle, not to the database: several papers through one handle share a
  // single result row, while a second handle for the same student would insert another.
  if (prevResultMade_) return;
  prevResultMade_ = true;
  e_.insert("PREV", tables::result(e_.prevExamNo_), "fdegree, fexamno, fregno, fcollcode, factive, fresult",
            {kDegreeCode, e_.prevExamNo_, regNo_, kCollege, "T", "P"});
}

GeneralExam::Student& GeneralExam::Student::prevResult(const std::string& result) {
  // The UPDATE needs a row to change, so one is made first. This lets prevResult() come before or
  // after prevPaper() in a chain.
  ensurePrevResult();
  Sql q = e_.db->sql();
  Status s = e_.db->execute(q.render("UPDATE {prevResult} SET fresult = :result WHERE fregno = :regNo",
                                     {{"prevResult", Slot::table("PREV", tables::result(e_.prevExamNo_))}},
                                     {{"result", result}, {"regNo", regNo_}}));
  EXPECT_TRUE(s.ok()) << s.report();
  return *this;
}

GeneralExam::Student& GeneralExam::Student::prevPaper(const std::string& paperCode, double marks,
                                                      double grace, const std::string& pass,
                                                      const std::string& passMethod) {
  ensurePrevResult();
  // The marks table is chosen by the previous letter: for examination "B" the row goes to marksA
  // in PREV. An empty pass method is stored as NULL.
  e_.insert("PREV", tables::marks(e_.prevExamNo_),
            "fdegree, fexamno, fregno, fsubcode, fmarks, fgracemark, fpass, fpassmth",
            {kDegreeCode, e_.prevExamNo_, regNo_, paperCode, marks, grace, pass,
             passMethod.empty() ? Value() : Value(passMethod)});
  return *this;
}

GeneralExam::Student& GeneralExam::Student::prevCredits(const std::string& subjectCode, double secured) {
  ensurePrevResult();
  e_.insert("PREV", std::string(tables::kCredits), "fdegree, fexamno, fregno, fsubcode, fsecmarks",
            {kDegreeCode, e_.prevExamNo_, regNo_, subjectCode, secured});
  return *this;
}

// The same mark goes into both fmarks11 and fmarks12. Without a mark the row is still written,
// with both NULL, which differs from having no row for the paper.
GeneralExam::Student& GeneralExam::Student::ia(const std::string& paperCode, std::optional<double> marks) {
  e_.insert("CURR", std::string(tables::kTabulate),
            "fdegree, fexamno, fregno, fsubcode, fmetype, fmarks11, fmarks12",
            {kDegreeCode, e_.examNo_, regNo_, paperCode, "M", optional(marks), optional(marks)});
  return *this;
}

GeneralExam::Student& GeneralExam::Student::absent(const std::string& paperCode) {
  e_.insert("CURR", std::string(tables::kAbsent), "fdegree, fexamno, fregno, fsubcode, fabstype",
            {kDegreeCode, e_.examNo_, regNo_, paperCode, "A"});
  return *this;
}

void GeneralExam::subject(const std::string& subCode, const std::string& subSubCode, const SubjectRow& row,
                          const std::string& examNo) {
  // Empty flags become NULL rather than empty text, so a default row has NULL in fintass and
  // fretain. The question paper code is stored as given.
  auto text = [](const std::string& s) { return s.empty() ? Value() : Value(s); };
  insert(
      "CURR", std::string(tables::kSubject),
      "fdegree, fexamno, fsubcode, fssubcode, fsubname, fqpcode, fsmaxmarks, fmaxmarks, fvalmax, ftheory,"
      " fintass, fretain, fcredits",
      {kDegreeCode, examNo.empty() ? examNo_ : examNo, subCode, subSubCode, "Subject " + subCode, row.qpcode,
       row.smax, row.max, row.valmax, text(row.theory), text(row.intass), text(row.retain), row.credits});
}

void GeneralExam::standardPapers() {
  subject("S101", "0", {.smax = 70, .max = 100, .valmax = 140, .qpcode = "Q101"});
  subject("S101", "1",
          {.smax = 30, .max = 100, .valmax = 40, .intass = "T", .retain = "T", .qpcode = "Q101I"});
  // The previous papers' subject rows are in CURR under the previous letter, although their marks
  // are in PREV. Subject P201 with sub-code 0 is the paper P2010 that prevPaper() names.
  subject("P201", "0", {.smax = 100, .max = 100}, prevExamNo_);
  subject("P202", "0", {.smax = 50, .max = 50}, prevExamNo_);
}

// Passing nullopt inserts a row whose fnoval is NULL, which makes the run fail before it asks its
// question.
void GeneralExam::valuations(std::optional<std::string> noVal) {
  insert("CURR", std::string(tables::kDegree), "fdegree, fexamno, fnoval",
         {kDegreeCode, examNo_, noVal ? Value(*noVal) : Value()});
}

// Only fmarks11 is filled. A row given type 'C' here is also listed by written(), as that dump
// selects by type and not by who wrote the row.
void GeneralExam::tabulated(const std::string& regNo, const std::string& paperCode, const std::string& meType,
                            std::optional<double> marks) {
  insert("CURR", std::string(tables::kTabulate), "fdegree, fexamno, fregno, fsubcode, fmetype, fmarks11",
         {kDegreeCode, examNo_, regNo, paperCode, meType, optional(marks)});
}

Outcome GeneralExam::process() {
  const UniversityRules rules = universityRules(univCode_);
  ProcedureContext context{*db, op, univCode_, rules, controls, state};
  return quorvex::process(context);
}

Outcome GeneralExam::process(const std::tm& runDate) {
  const UniversityRules rules = universityRules(univCode_);
  ProcedureContext context{*db, op, univCode_, rules, controls, state};
  return QUELT_UPD_COVID(context, runDate);
}

Rows GeneralExam::rowsOf(const std::string& sql) {
  Rows rows;
  Status s = db->query(db->sql().statement(sql), &rows);
  EXPECT_TRUE(s.ok()) << s.report() << "\n" << sql;
  return rows;
}

namespace {
// No rows give an empty string, which is what tests compare with to show that nothing was written.
std::string dump(const Rows& rows, const std::function<std::string(size_t)>& line) {
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) out += (i == 0 ? "" : "; ") + line(i);
  return out;
}
}  // namespace

std::string GeneralExam::written() {
  // Only type 'C' rows are read, so the IA marks that ia() stores as type 'M' stay out. The
  // ordering keeps the string stable whatever order the rows were inserted in.
  Rows rows = rowsOf(
      "SELECT fregno, fsubcode, fmarks11 FROM TABULATE WHERE fmetype = 'C' ORDER BY fdegree, fexamno, fregno,"
      " fsubcode");
  return dump(rows, [&](size_t i) {
    return rows.text(i, "fregno") + "/" + rows.text(i, "fsubcode") + " = " + rows.text(i, "fmarks11");
  });
}

std::string GeneralExam::writtenRow(const std::string& regNo, const std::string& paperCode) {
  Rows rows = rowsOf(
      "SELECT fpacket, fregcode, fqpcode, fentord, fmarks11, fmarks12, fmarks21, fmarks22 FROM TABULATE"
      " WHERE fmetype = 'C' AND fregno = '" +
      regNo + "' AND fsubcode = '" + paperCode + "'");
  return dump(rows, [&](size_t i) {
    std::string line;
    for (const char* c :
         {"fpacket", "fregcode", "fqpcode", "fentord", "fmarks11", "fmarks12", "fmarks21", "fmarks22"}) {
      line += (line.empty() ? "" : " ") + rows.text(i, c);
    }
    return line;
  });
}

std::string GeneralExam::percents() {
  // tmppromot exists only once a run has built it; before that the query fails and the test with
  // it. A mark of 67.5 out of 100 reads "00000001: 67.5/100 = 67.5, half 33.75".
  Rows rows = rowsOf("SELECT * FROM tmppromot ORDER BY fregno");
  return dump(rows, [&](size_t i) {
    return rows.text(i, "fregno") + ": " + rows.text(i, "fmarks") + "/" + rows.text(i, "fmaxmarks") + " = " +
           rows.text(i, "fpercent") + ", half " + rows.text(i, "f50per");
  });
}

std::string GeneralExam::computed(const std::string& column) {
  // The column text serves both as the selected expression and as the label; the alias v gives the
  // value a fixed name to read it by.
  Rows rows =
      rowsOf("SELECT FREGNO, FSUBCODE, " + column + " AS v FROM tmppromot2 ORDER BY FREGNO, FSUBCODE");
  return dump(rows, [&](size_t i) {
    return rows.text(i, "FREGNO") + "/" + rows.text(i, "FSUBCODE") + " " + column + " = " + rows.text(i, "v");
  });
}

std::string GeneralExam::rowsText(const std::string& sql) {
  Rows rows = rowsOf(sql);
  return dump(rows, [&](size_t i) {
    std::string line;
    // The separator depends on the position, so an empty first field still leaves its space,
    // unlike in writtenRow(), which adds one only after some text.
    for (size_t c = 0; c < rows.columns().size(); ++c)
      line += (c == 0 ? "" : " ") + rows.text(i, rows.columns()[c]);
    return line;
  });
}

long long GeneralExam::count(const std::string& table) {
  Rows rows = rowsOf("SELECT count(*) AS n FROM " + table);
  // An empty table still yields one row holding 0, so -1 means the query returned no row at all.
  return rows.empty() ? -1 : std::get<long long>(rows.field(0, "n"));
}

}  // namespace quorvex::testing
