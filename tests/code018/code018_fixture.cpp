/*
 * Arranges examination databases on disk, runs the procedure against them and turns what it wrote
 * into strings a test can compare. SetUp creates the files, opens one connection and makes EXAM
 * the default, so unqualified table names reach EXAM while earlier databases are named in the SQL
 * and listed with the statement. The Student verbs insert through exec() and return the same
 * object, so calls chain. process() hands the procedure the shared controls, operator and state,
 * and the dump methods then query the same connection.
 */
#include "tests/code018/code018_fixture.h"

#include "procedures/code018/code018_procedure.h"

namespace quorvex::testing {

namespace {

// Null gets its own word, so a dump tells a null mark from an empty text or a zero.
std::string shown(const Value& v) { return isNull(v) ? "null" : toText(v); }

// An absent optional becomes a default Value, which the inserts bind as SQL null.
Value orNull(const std::optional<double>& v) { return v ? Value(*v) : Value(); }
Value orNull(const std::optional<std::string>& v) { return v ? Value(*v) : Value(); }

// The subject table keeps a paper code in two columns: "S2010" becomes "S201" and "0". A
// four-character code gives an empty sub-code; a shorter one makes substr(4) throw.
std::string subjectCode(const std::string& paper) { return paper.substr(0, 4); }
std::string subCode(const std::string& paper) { return paper.substr(4); }

// One line per row, joined by "; ".
std::string dump(const Rows& rows, const std::function<std::string(size_t)>& line) {
  // No rows leave this empty, which is why tests expect "" when nothing was written.
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) out += (i > 0 ? "; " : "") + line(i);
  return out;
}

// A table of another database as the embedded engine names it.
std::string in(const std::string& database, const std::string& table) {
  return "\"" + database + "\".\"" + table + "\"";
}

}  // namespace

std::tm runDate() {
  std::tm date{};
  // tm_year counts from 1900 and tm_mon from 0, so the stored values are 121 and 2.
  date.tm_year = 2021 - 1900;
  date.tm_mon = 3 - 1;
  date.tm_mday = 5;
  return date;
}

void Code018Operator::pause(std::string_view text) {
  // The base class handles the pause first, so whatever the hook does comes after it.
  TestOperator::pause(text);
  // Tests without a hook leave the function empty, and calling an empty std::function throws.
  if (atPause) atPause();
}

void Code018Operator::pointer(Pointer p) {
  TestOperator::pointer(p);
  if (p == Pointer::Default) ++pointerResets;
}

void Code018Test::SetUp() {
  // The files must exist before the connection opens their directory. A failed assertion here ends
  // SetUp, and the test body is then not run.
  Status s = sample::createExamDatabase(dir_.str(), "EXAM", options_);
  ASSERT_TRUE(s.ok()) << s.report();
  s = sample::createEarlierDatabases(dir_.str(), options_);
  ASSERT_TRUE(s.ok()) << s.report();
  s = openEmbedded(dir_.str(), &db_);
  ASSERT_TRUE(s.ok()) << s.report();
  // As after start-up.
  s = db_->setDefaultDatabase("EXAM");
  ASSERT_TRUE(s.ok()) << s.report();
  // Values go in by box position: degree, semester, register number range, then two database
  // names. Students arranged outside 00000001 to 00000099 fall outside the range.
  controls_.text = {kDegreeCode, "B", "00000001", "00000099", "OCT15", "OCT20"};
}

void Code018Test::exec(const std::string& sql, std::vector<Value> params,
                       std::vector<std::string> databases) {
  Statement s;
  s.sql = sql;
  s.params = std::move(params);
  s.databases = std::move(databases);
  Status status = db_->execute(s);
  // A fatal assertion leaves only this function; the verb that called it carries on with its next
  // statement.
  ASSERT_TRUE(status.ok()) << status.report() << "\n" << sql;
}

Rows Code018Test::rowsOf(const std::string& sql) {
  Statement s;
  s.sql = sql;
  Rows rows;
  Status status = db_->query(s, &rows);
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(status.ok()) << status.report() << "\n" << sql;
  return rows;
}

Code018Test::Student Code018Test::student(const std::string& regNo, const std::string& college) {
  // The semester is part of the table name as well as a column value: "B" inserts into resultB.
  // The box is read at the time of the call, so a test that changes it must do so before
  // arranging.
  exec("INSERT INTO result" + semester() +
           " (fdegree, fexamno, fregno, fcollcode, factive) VALUES (?, ?, ?, ?, 'T')",
       {kDegreeCode, semester(), regNo, college});
  return Student(*this, regNo);
}

void Code018Test::paper(const std::string& paperCode, long long maxMarks) {
  exec(
      "INSERT INTO subject (fdegree, fexamno, fsubcode, fssubcode, fsubshort, fqpcode, fsmaxmarks, fintass)"
      " VALUES (?, ?, ?, ?, 'PAPER', ?, ?, 'F')",
      {kDegreeCode, semester(), subjectCode(paperCode), subCode(paperCode), "Q" + paperCode, maxMarks});
}

void Code018Test::iaPaper(const std::string& paperCode, long long maxMarks) {
  exec(
      "INSERT INTO subject (fdegree, fexamno, fsubcode, fssubcode, fsubshort, fqpcode, fsmaxmarks, fintass)"
      " VALUES (?, ?, ?, ?, 'IA', ?, ?, 'T')",
      {kDegreeCode, semester(), subjectCode(paperCode), subCode(paperCode), "Q" + paperCode, maxMarks});
}

void Code018Test::earlierIaPaper(const std::string& database, const std::string& letter,
                                 const std::string& paperCode, long long maxMarks) {
  exec("INSERT INTO " + in(database, "subject") +
           " (fdegree, fexamno, fsubcode, fssubcode, fsmaxmarks, fintass) VALUES (?, ?, ?, ?, ?, 'T')",
       {kDegreeCode, letter, subjectCode(paperCode), subCode(paperCode), maxMarks}, {database});
}

void Code018Test::dummy(const std::string& subjectCode) {
  // The row stands under examination A whatever the Semester box holds; 'DUMMY' goes into the
  // short name.
  exec(
      "INSERT INTO subject (fdegree, fexamno, fsubcode, fssubcode, fsubshort, fsmaxmarks)"
      " VALUES (?, 'A', ?, '0', 'DUMMY', 100)",
      {kDegreeCode, subjectCode});
}

Code018Test::Student& Code018Test::Student::result(const std::string& database, const std::string& letter,
                                                   std::optional<std::string> fresult,
                                                   const std::string& factive) {
  // A plain insert, always with kCollege, even when student() was given another college.
  t_.exec("INSERT INTO " + in(database, "result" + letter) +
              " (fdegree, fexamno, fregno, fcollcode, factive, fresult, fyear, fexamtype)"
              " VALUES (?, ?, ?, ?, ?, ?, 2019, 'R')",
          {kDegreeCode, letter, regNo_, kCollege, factive, orNull(fresult)}, {database});
  return *this;
}

Code018Test::Student& Code018Test::Student::earlier(const std::string& database, const std::string& letter,
                                                    const std::string& paper, std::optional<double> marks,
                                                    long long maxMarks, std::optional<double> grace) {
  // OR IGNORE keeps a result row that is already there, so a test wanting another fresult or
  // factive calls result() first.
  t_.exec("INSERT OR IGNORE INTO " + in(database, "result" + letter) +
              " (fdegree, fexamno, fregno, fcollcode, factive, fresult, fyear, fexamtype)"
              " VALUES (?, ?, ?, ?, 'T', 'P', 2019, 'R')",
          {kDegreeCode, letter, regNo_, kCollege}, {database});
  // The first call for a paper settles its maximum; a later call with a different maxMarks leaves
  // the subject row as it was.
  t_.exec("INSERT OR IGNORE INTO " + in(database, "subject") +
              " (fdegree, fexamno, fsubcode, fssubcode, fsubshort, fsmaxmarks, fintass)"
              " VALUES (?, ?, ?, ?, 'PAPER', ?, 'F')",
          {kDegreeCode, letter, subjectCode(paper), subCode(paper), maxMarks}, {database});
  // Here fsubcode holds the whole code, "S1010", unlike the subject row, which splits it.
  t_.exec(
      "INSERT INTO " + in(database, "marks" + letter) +
          " (fdegree, fexamno, fregno, fsubcode, fmarks, fgracemark, fpass) VALUES (?, ?, ?, ?, ?, ?, 'T')",
      {kDegreeCode, letter, regNo_, paper, orNull(marks), orNull(grace)}, {database});
  return *this;
}

Code018Test::Student& Code018Test::Student::finished(const std::string& letter) {
  t_.exec("INSERT INTO result" + letter +
              " (fdegree, fexamno, fregno, fcollcode, factive, fresult, fyear, fexamtype)"
              " VALUES (?, ?, ?, ?, 'T', 'P', 2020, 'R')",
          {kDegreeCode, letter, regNo_, kCollege});
  // Students who finished the same examination share one degree row, hence OR IGNORE.
  t_.exec(
      "INSERT OR IGNORE INTO degree (fdegree, fexamno, fyear, fexamtype, fnextexam)"
      " VALUES (?, ?, 2020, 'R', NULL)",
      {kDegreeCode, letter});
  return *this;
}

Code018Test::Student& Code018Test::Student::missing(const std::string& paper, const std::string& examNo) {
  t_.exec("INSERT INTO error (fdegree, fexamno, fregno, fsubcode, fcollcode) VALUES (?, ?, ?, ?, ?)",
          {kDegreeCode, examNo.empty() ? t_.semester() : examNo, regNo_, paper, kCollege});
  return *this;
}

Code018Test::Student& Code018Test::Student::tabulated(const std::string& paper, std::optional<double> marks) {
  // One mark fills both columns. Type 'E' keeps the row out of written(), which selects only 'C'
  // and 'P'.
  t_.exec(
      "INSERT INTO TABULATE (fdegree, fexamno, fregno, fsubcode, fregcode, fmetype, fmarks11, fmarks12)"
      " VALUES (?, ?, ?, ?, ?, 'E', ?, ?)",
      {kDegreeCode, t_.semester(), regNo_, paper, regNo_, orNull(marks), orNull(marks)});
  return *this;
}

Code018Test::Student& Code018Test::Student::absent(const std::string& paper) {
  t_.exec("INSERT INTO absent (fdegree, fexamno, fregno, fsubcode, fabstype) VALUES (?, ?, ?, ?, 'A')",
          {kDegreeCode, t_.semester(), regNo_, paper});
  return *this;
}

Code018Test::Student& Code018Test::Student::ia(const std::string& paper, std::optional<double> marks) {
  // The marks row carries no mark; it only shows that the paper was taken.
  t_.exec("INSERT INTO marks" + t_.semester() + " (fdegree, fexamno, fregno, fsubcode) VALUES (?, ?, ?, ?)",
          {kDegreeCode, t_.semester(), regNo_, paper});
  // Without a mark there is no TABULATE row at all, whereas tabulated() called with nullopt writes
  // a row with null marks.
  if (marks) tabulated(paper, marks);
  return *this;
}

Outcome Code018Test::process(bool iaMarksOnly) {
  // The flag stays in controls_ after the run. state_ is also kept, so a second process()
  // continues with the same state and databases.
  controls_.iaMarksOnly = iaMarksOnly;
  const UniversityRules rules = universityRules(univCode_);
  ProcedureContext context{*db_, op_, univCode_, rules, controls_, state_};
  return TELMAR_UPD_COVID(context, runDate());
}

std::string Code018Test::workTable(const std::string& suffix) const {
  return controls_.text[kDegree] + controls_.text[kSemester] + suffix;
}

std::string Code018Test::written() {
  Rows rows = rowsOf(
      "SELECT fregno, fsubcode, fmarks11, fmetype FROM TABULATE WHERE fmetype IN ('C', 'P')"
      " ORDER BY fregno, fsubcode, fmetype");
  return dump(rows, [&](size_t i) {
    return rows.text(i, "fregno") + "/" + rows.text(i, "fsubcode") + " = " +
           shown(rows.field(i, "fmarks11")) + " " + rows.text(i, "fmetype");
  });
}

std::string Code018Test::writtenRow(const std::string& regNo, const std::string& paper,
                                    const std::string& meType) {
  Rows rows = rowsOf(
      "SELECT fdegree, fexamno, fpacket, fregcode, fmarks11, fmarks12, fmarks21, fmarks22,"
      " fqpcode, fentord, fdeleted FROM TABULATE WHERE fregno = '" +
      regNo + "' AND fsubcode = '" + paper + "' AND fmetype = '" + meType + "'");
  // Any other count is returned as text, such as "0 rows", so a failed comparison shows how many
  // there were.
  if (rows.size() != 1) return std::to_string(rows.size()) + " rows";
  std::string out;
  // Names come from the result itself, so a column added to the SELECT also appears in the
  // expected strings.
  for (const std::string& column : rows.columns()) {
    if (!out.empty()) out += " ";
    out += column + "=" + shown(rows.field(0, column));
  }
  return out;
}

std::string Code018Test::collected() {
  // fper comes last in the order because one student can have the same letter and paper from two
  // databases; 50 then sorts before 60.
  Rows rows = rowsOf("SELECT fregno, fexamno, fsubcode, fmarks, fsmaxmarks, fper FROM \"" +
                     workTable("C19E1") + "\" ORDER BY fregno, fexamno, fsubcode, fper");
  return dump(rows, [&](size_t i) {
    return rows.text(i, "fregno") + " " + rows.text(i, "fexamno") + " " + rows.text(i, "fsubcode") + " " +
           shown(rows.field(i, "fmarks")) + "/" + shown(rows.field(i, "fsmaxmarks")) + " = " +
           shown(rows.field(i, "fper"));
  });
}

std::string Code018Test::best() {
  Rows rows = rowsOf("SELECT fregno, fper FROM \"" + workTable("C19E2") + "\" ORDER BY fregno");
  return dump(rows, [&](size_t i) { return rows.text(i, "fregno") + " = " + shown(rows.field(i, "fper")); });
}

std::string Code018Test::iaTotals() {
  Rows rows = rowsOf("SELECT fregno, fsubcode, fmarks11, fsmaxmarks FROM \"" + workTable("C19E5") +
                     "\" ORDER BY fregno, fsubcode");
  return dump(rows, [&](size_t i) {
    return rows.text(i, "fregno") + " " + rows.text(i, "fsubcode") + " " + shown(rows.field(i, "fmarks11")) +
           "/" + shown(rows.field(i, "fsmaxmarks"));
  });
}

bool Code018Test::tableExists(const std::string& table) {
  // A view or an index of that name does not count as a table.
  Rows rows = rowsOf("SELECT name FROM sqlite_master WHERE type = 'table' AND name = '" + table + "'");
  return !rows.empty();
}

long long Code018Test::rowCount(const std::string& table) {
  Rows rows = rowsOf("SELECT count(*) AS n FROM \"" + table + "\"");
  // count(*) yields one row even for an empty table, so row 0 can be read directly.
  return std::get<long long>(rows.field(0, "n"));
}

}  // namespace quorvex::testing
