/*
 * Checks that the statements the procedure uses now write the same rows as their former forms,
 * which are kept here as the reference. Each of the three entry points takes a connection and a
 * seed, rebuilds the tables with data drawn from that seed, runs the present statement, saves its
 * rows, clears them and runs the former one. Row counts and contents must agree, and at least one
 * row must be written. The data is chosen to hit the edges of the joins and filters: duplicates,
 * nulls, other case, other semesters and register numbers outside the range.
 */
#include "tests/code018/rewritten_statements.h"

#include <gtest/gtest.h>

#include <random>

#include "db/tables.h"
#include "procedures/code018/code018_sql.h"
#include "procedures/code018/ia_marks.h"
#include "procedures/code018/missing_marks.h"
#include "tests/general/rewritten_statements.h"

namespace quorvex::testing::code018rewritten {

namespace {

using code018::Inputs;
using code018::WorkTables;

// The run the comparisons make: degree BA, semester B, register numbers 00000003 to 00000010.
Inputs runInputs() { return Inputs{"BA", "B", "00000003", "00000010", "", ""}; }

// Both forms bind this same stamp, so FENTORD cannot be the cause of a difference.
constexpr long long kStamp = 50321;

void run(Connection& db, const Statement& statement) {
  Status s = db.execute(statement);
  // The fatal assertion leaves only this helper, so the entry points test HasFatalFailure() once
  // the fixture is written.
  ASSERT_TRUE(s.ok()) << s.report() << "\n" << statement.sql;
}

void runText(Connection& db, const std::string& sql, std::vector<Value> values = {}) {
  run(db, db.sql().statement(sql, std::move(values)));
}

std::string regNo(int n) {
  std::string s = std::to_string(n);
  // Padding to eight digits makes text order equal number order, which BETWEEN relies on: 3
  // becomes "00000003" and sorts before "00000010". A number of more than eight digits would make
  // the pad length wrap around.
  return std::string(8 - s.size(), '0') + s;
}

// Source of the fixture's variety. Every draw advances one engine, so adding, removing or moving a
// draw changes all the data that follows it for the same seed.
class Picker {
 public:
  explicit Picker(unsigned seed) : engine_(seed) {}
  // The remainder runs from 0 to 99, so chance(80) holds for 0 to 79, chance(0) never and
  // chance(100) always.
  bool chance(int percent) { return static_cast<int>(engine_() % 100) < percent; }
  template <class T>
  T one(std::initializer_list<T> choices) {
    // The list must not be empty, since its size is the divisor. The choice is returned by value
    // because the list ends with the call.
    return *(choices.begin() + engine_() % choices.size());
  }

 private:
  std::mt19937 engine_;
};

// Mostly the run's degree and semester, sometimes another, or the run's in other case.
Value degree(Picker& p) { return Value(p.chance(80) ? "BA" : p.one({"ba", "MA"})); }
// About 80 in 100 are "B", and the rest is split evenly between "b" and "C". The second draw is
// made only when the first fails.
Value semester(Picker& p) { return Value(p.chance(80) ? "B" : p.one({"b", "C"})); }

// Subject rows of both degrees and two semesters: papers with a sub-code, an empty or a null one, an
// IA paper (indicator T), indicators null and F, a paper listed twice with different maxima, and a
// degree spelt in lower case.
void writeSubjects(Connection& db, Picker& p) {
  const std::string insert =
      "INSERT INTO subject (fdegree, fexamno, fsubcode, fssubcode, fqpcode, fsmaxmarks, fintass)"
      " VALUES (?, ?, ?, ?, ?, ?, ?)";
  for (const char* deg : {"BA", "MA"}) {
    for (const char* exam : {"B", "C"}) {
      auto row = [&](const char* code, Value sub, long long max, Value intass) {
        // The question paper is built from the code without its sub-code, so S201/0 and S201/1
        // both get "QS201".
        runText(db, insert, {deg, exam, code, sub, std::string("Q") + code, max, intass});
      };
      // Drawn anew for each degree and semester, so a join that took the row of the wrong semester
      // could show up as a different mark.
      row("S201", "0", p.one({75LL, 100LL}), p.chance(50) ? Value() : Value("F"));
      // Indicator T: the forms that test fintass must leave this paper out although S2011 is in
      // the missing list.
      row("S201", "1", 25, "T");
      row("S202", "0", 50, p.chance(70) ? Value() : Value("T"));
      row("S203", "", 100, Value());
      row("S204", Value(), 100, Value());
    }
  }
  // A second row for S2020 with its own maximum and question paper. One missing row then joins to
  // two subjects: at 60 percent, the maximum of 60 gives 36, and the first row's 50 gives 30
  // unless that row drew T.
  runText(db, insert, {"BA", "B", "S202", "0", "QS2020B", 60LL, Value()});
  runText(db, insert, {"ba", "B", "S205", "0", "QS2050", 80LL, "F"});
}

// Quorvex's missing list (C19E3): papers of the semester and others, in other case, with a trailing
// blank, of no subject; rows marked or not, some listed twice.
void writeMissing(Connection& db, const WorkTables& t, Picker& p) {
  const std::string insert = "INSERT INTO " + db.sql().table(t.e3) +
                             " (fdegree, fexamno, fregno, fsubcode, fdeleted, fcollcode, ferrtype)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?)";
  // Students 1 to 12 surround the run's range of 3 to 10, so 1, 2, 11 and 12 must be left out by
  // both forms.
  for (int n = 1; n <= 12; ++n) {
    for (const char* code : {"S2010", "S2011", "S2020", "S203", "s2010", "S2010 ", "S2050", "S2090"}) {
      if (!p.chance(55)) continue;
      // fdeleted is null in about 70 of 100 rows and otherwise X or F. Only X keeps a row from
      // being marked; F must pass like null.
      std::vector<Value> row = {
          degree(p), semester(p), regNo(n), code, p.chance(70) ? Value() : Value(p.one({"X", "F"})),
          "C01",     "M"};
      runText(db, insert, row);
      // An exact copy of the row, which DISTINCT has to fold into one.
      if (p.chance(15)) runText(db, insert, row);
    }
  }
}

// The best percentages (C19E2), a student sometimes twice; the semester's result rows, a student
// sometimes with a row of another examination and another college, or in another degree.
void writeStudents(Connection& db, const WorkTables& t, Picker& p) {
  const std::string best =
      "INSERT INTO " + db.sql().table(t.e2) + " (fdegree, fregno, fper) VALUES (?, ?, ?)";
  const std::string result = "INSERT INTO resultB (fdegree, fexamno, fregno, fcollcode) VALUES (?, ?, ?, ?)";
  for (int n = 1; n <= 12; ++n) {
    // Some students get no percentage; the inner join then drops their missing papers.
    if (p.chance(85))
      runText(db, best, {p.chance(85) ? "BA" : "ba", regNo(n), p.one({0.0, 45.5, 60.0, 72.25, 100.0})});
    // A second percentage for the same student yields a second mark for the same paper, and
    // DISTINCT keeps both when the rounded marks differ.
    if (p.chance(15)) runText(db, best, {"BA", regNo(n), 33.33});
    if (p.chance(90)) runText(db, result, {p.chance(85) ? "BA" : "ba", "B", regNo(n), p.one({"C01", "C02"})});
    // The former joins match the result row by degree and register number, not by examination, so
    // this row adds an output row with C09. The present forms must do the same.
    if (p.chance(25)) runText(db, result, {"BA", "A", regNo(n), "C09"});
    // Same student and semester under another degree: C05 must not reach a paper of degree BA.
    if (p.chance(10)) runText(db, result, {"MA", "B", regNo(n), "C05"});
  }
}

// The IA totals (C19E5) per student and paper group, a group spelt in lower case or of no paper.
void writeIaTotals(Connection& db, const WorkTables& t, Picker& p) {
  const std::string insert =
      "INSERT INTO " + db.sql().table(t.e5) +
      " (fdegree, fexamno, fcollcode, fsubcode, fregno, fsmaxmarks, fmarks11, fmarks12)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
  for (int n = 1; n <= 12; ++n) {
    // Groups are compared with the first four characters of the missing paper, so S2010 looks for
    // S201. S209 has a total and a missing paper, S2090, but no subject row.
    for (const char* group : {"S201", "S202", "s201", "S209"}) {
      if (!p.chance(50)) continue;
      const double marks = p.one({0.0, 7.5, 12.0, 25.0});
      runText(db, insert, {degree(p), "B", "C01", group, regNo(n), p.one({25LL, 50LL}), marks, marks});
    }
  }
}

void writeFixture(Connection& db, const WorkTables& t, unsigned seed) {
  Sql q = db.sql();
  // Dropping first lets several seeds run on one connection. t.e6 is dropped but not created
  // below, because the statement that fills it also creates it.
  for (const std::string& table : {std::string(tables::kSubject), std::string(tables::kTabulate),
                                   std::string("resultB"), t.e2, t.e3, t.e5, t.e6}) {
    run(db, q.dropIfExists(table));
  }
  runText(db,
          "CREATE TABLE subject (fdegree varchar(10), fexamno varchar(1), fsubcode varchar(10),"
          " fssubcode varchar(2), fqpcode varchar(10), fsmaxmarks int, fintass varchar(1))");
  runText(db,
          "CREATE TABLE TABULATE (FDEGREE varchar(10), FEXAMNO varchar(1), FREGNO varchar(10),"
          " FSUBCODE varchar(10), FPACKET varchar(10), FREGCODE varchar(10), FMARKS11 decimal(12,2),"
          " FMARKS12 decimal(12,2), FMETYPE varchar(1), FQPCODE varchar(10), FENTORD int)");
  runText(db,
          "CREATE TABLE resultB (fdegree varchar(10), fexamno varchar(1), fregno varchar(10),"
          " fcollcode varchar(10))");
  runText(db,
          "CREATE TABLE " + q.table(t.e2) + " (fdegree varchar(10), fregno varchar(10), fper decimal(12,2))");
  runText(db, "CREATE TABLE " + q.table(t.e3) +
                  " (fdegree varchar(10), fexamno varchar(1), fregno varchar(10), fsubcode varchar(10),"
                  " fdeleted varchar(1), fcollcode varchar(10), ferrtype varchar(1))");
  runText(db, "CREATE TABLE " + q.table(t.e5) +
                  " (fdegree varchar(10), fexamno varchar(1), fcollcode varchar(10), fsubcode varchar(4),"
                  " fregno varchar(10), fsmaxmarks int, fmarks11 decimal(12,2), fmarks12 decimal(12,2))");
  // One picker goes through all four writers, so their order is part of what a seed means.
  Picker p(seed);
  writeSubjects(db, p);
  writeMissing(db, t, p);
  writeStudents(db, t, p);
  writeIaTotals(db, t, p);
}

// The former forms: the subject and result tables joined whole.
Statement formerMarksFromBestPercentage(const Sql& q, const Inputs& in, const WorkTables& t) {
  // The mark is the percentage of the paper's maximum, rounded to a whole number: 72.25 of 75 is
  // 54.1875, written as 54. The IS NULL tests are needed because NULL <> 'T' is not true in SQL,
  // and papers without an indicator would be lost. DISTINCT removes the copies made by repeated
  // missing rows.
  return q.render(
      "INSERT INTO {tabulate} (FDEGREE, FEXAMNO, FREGNO, FSUBCODE, FPACKET, FREGCODE, FMARKS11, FMARKS12,"
      " FMETYPE, FQPCODE, FENTORD) "
      "SELECT DISTINCT M1.fdegree, M1.fexamno, M1.fregno, M1.fsubcode, R1.fcollcode, M1.fregno, "
      "{mark}, {mark}, 'C', S1.fqpcode, :stamp "
      "FROM {missing} M1 "
      "INNER JOIN {subject} S1 ON {samePaper} "
      "INNER JOIN {best} p4 ON M1.fdegree = p4.fdegree AND M1.fregno = p4.fregno "
      "INNER JOIN {current} R1 ON R1.fdegree = M1.fdegree AND R1.fregno = M1.fregno "
      "WHERE M1.fdegree = :degree AND M1.fexamno = :semester AND M1.fregno BETWEEN :regNoFrom AND :regNoTo "
      "AND (S1.fintass IS NULL OR S1.fintass <> 'T') AND (M1.fdeleted IS NULL OR M1.fdeleted <> 'X')",
      {{"tabulate", Slot::table(tables::kTabulate)},
       {"mark", Slot::sql("ROUND(" + q.divide("p4.fper * S1.fsmaxmarks", "100") + ", 0)")},
       {"missing", Slot::table(t.e3)},
       {"subject", Slot::table(tables::kSubject)},
       {"samePaper", Slot::sql(code018::samePaper(q, "M1", "S1"))},
       {"best", Slot::table(t.e2)},
       {"current", Slot::table(tables::result(in.semester))}},
      {{"degree", in.degree},
       {"semester", in.semester},
       {"regNoFrom", in.regNoFrom},
       {"regNoTo", in.regNoTo},
       {"stamp", kStamp}});
}

Statement formerIaRows(const Sql& q, const Inputs& in, const WorkTables& t) {
  // SELECT INTO creates the table as it fills it. FSMAXMARKS is the maximum of the IA total, not
  // of the paper, because the next step divides by it. Rows marked X in the missing list are taken
  // too: fdeleted is not tested here and starts again as ''.
  return q.render(
      "SELECT DISTINCT M1.fdegree AS FDEGREE, M1.fexamno AS FEXAMNO, M1.fregno AS FREGNO, "
      "M1.fsubcode AS FSUBCODE, R1.fcollcode AS fcollcode, M1.fregno AS fregcode, p4.fmarks11 AS fmarks11, "
      "p4.fmarks11 AS fmarks12, 'P' AS FMETYPE, S1.fqpcode AS FQPCODE, '' AS fdeleted, "
      "p4.fsmaxmarks AS FSMAXMARKS "
      "INTO {rows} "
      "FROM {missing} M1 "
      "INNER JOIN {subject} S1 ON {samePaper} "
      "INNER JOIN {totals} p4 ON M1.fdegree = p4.fdegree AND M1.fregno = p4.fregno AND {group} = p4.fsubcode "
      "INNER JOIN {resultB} R1 ON R1.fdegree = M1.fdegree AND R1.fregno = M1.fregno "
      "WHERE M1.fdegree = :degree AND M1.fexamno = :semester AND M1.fregno BETWEEN :regNoFrom AND :regNoTo "
      "AND (S1.fintass IS NULL OR S1.fintass <> 'T')",
      {{"rows", Slot::table(t.e6)},
       {"missing", Slot::table(t.e3)},
       {"subject", Slot::table(tables::kSubject)},
       {"samePaper", Slot::sql(code018::samePaper(q, "M1", "S1"))},
       {"totals", Slot::table(t.e5)},
       {"group", Slot::sql(q.left("M1.fsubcode", 4))},
       {"resultB", Slot::table(tables::result("B"))}},
      code018::degreeSemesterRange(in));
}

Statement formerMarksFromIaMarks(const Sql& q, const Inputs& in, const WorkTables& t) {
  Params values = code018::degreeSemesterRange(in);
  values.emplace_back("stamp", kStamp);
  // Scales the IA mark to the paper's maximum: 12 of 25 becomes 24 for a maximum of 50, and 28.8,
  // written as 29, for 60. The subject is joined again without a test of fintass, so S2020 is
  // marked against both of its maxima while the question paper comes from the IA row.
  return q.render(
      "INSERT INTO {tabulate} (FDEGREE, FEXAMNO, FREGNO, FSUBCODE, FPACKET, FREGCODE, FMARKS11, FMARKS12,"
      " FMETYPE, FQPCODE, FENTORD) "
      "SELECT DISTINCT M1.fdegree, M1.fexamno, M1.fregno, M1.fsubcode, M1.fcollcode, M1.fregno, "
      "{mark}, {mark}, M1.fmetype, M1.fqpcode, :stamp "
      "FROM {rows} M1 "
      "INNER JOIN {subject} s ON {samePaper} "
      "WHERE M1.fdegree = :degree AND M1.fexamno = :semester AND M1.fregno BETWEEN :regNoFrom AND :regNoTo "
      "AND (M1.fdeleted IS NULL OR M1.fdeleted <> 'X')",
      {{"tabulate", Slot::table(tables::kTabulate)},
       {"mark", Slot::sql("ROUND(" + q.divide("M1.fmarks11 * s.fsmaxmarks", "M1.fsmaxmarks") + ", 0)")},
       {"rows", Slot::table(t.e6)},
       {"subject", Slot::table(tables::kSubject)},
       {"samePaper", Slot::sql(code018::samePaper(q, "M1", "s"))}},
      values);
}

long long executed(Connection& db, const Statement& statement) {
  // Starts below any real count, so a statement that fails without setting it cannot pass for one
  // that wrote no rows.
  long long affected = -1;
  Status s = db.execute(statement, &affected);
  EXPECT_TRUE(s.ok()) << s.report() << "\n" << statement.sql;
  return affected;
}

constexpr const char* kTabulateColumns =
    "FDEGREE, FEXAMNO, FREGNO, FSUBCODE, FPACKET, FREGCODE, FMARKS11, FMARKS12, FMETYPE, FQPCODE, FENTORD";
// Each form creates this table through its own SELECT INTO; naming the columns compares them by
// name, whatever order they were created in.
constexpr const char* kIaRowsColumns =
    "FDEGREE, FEXAMNO, FREGNO, FSUBCODE, fcollcode, fregcode, fmarks11, fmarks12, FMETYPE, FQPCODE, fdeleted,"
    " FSMAXMARKS";

// Runs `present`, then `former` on TABULATE emptied again, and compares the rows each wrote.
void expectSameInsert(Connection& db, const Statement& present, const Statement& former) {
  const std::string empty = "DELETE FROM " + db.sql().table(tables::kTabulate);
  runText(db, empty);
  const long long presentRows = executed(db, present);
  // The rows are copied out before the table is emptied for the former statement.
  const std::vector<std::string> written = rewritten::tableRows(db, tables::kTabulate, kTabulateColumns);
  runText(db, empty);
  EXPECT_EQ(executed(db, former), presentRows);
  rewritten::expectSameRows(rewritten::tableRows(db, tables::kTabulate, kTabulateColumns), written);
  // The fixture leaves rows out as well as taking rows in, or the comparison would prove little.
  EXPECT_GT(presentRows, 0);
}

}  // namespace

void expectSameMarksFromBestPercentage(Connection& db, unsigned seed) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  const Inputs in = runInputs();
  const WorkTables t = code018::workTablesFor(in);
  writeFixture(db, t, seed);
  // Without this return, a fixture that failed halfway would be compared as if it were complete.
  if (::testing::Test::HasFatalFailure()) return;
  Sql q = db.sql();
  expectSameInsert(db, code018::insertFromBestPercentage(q, in, t, kStamp),
                   formerMarksFromBestPercentage(q, in, t));
}

void expectSameIaRows(Connection& db, unsigned seed) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  const Inputs in = runInputs();
  const WorkTables t = code018::workTablesFor(in);
  writeFixture(db, t, seed);
  if (::testing::Test::HasFatalFailure()) return;
  Sql q = db.sql();
  const long long presentRows = executed(db, code018::createIaRows(q, in, t));
  const std::vector<std::string> present = rewritten::tableRows(db, t.e6, kIaRowsColumns);
  // The former statement creates the same table, so the present one's has to go first; its rows
  // are already saved.
  run(db, q.dropIfExists(t.e6));
  EXPECT_EQ(executed(db, formerIaRows(q, in, t)), presentRows);
  rewritten::expectSameRows(rewritten::tableRows(db, t.e6, kIaRowsColumns), present);
  EXPECT_GT(presentRows, 0);
}

void expectSameMarksFromIaMarks(Connection& db, unsigned seed) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  const Inputs in = runInputs();
  const WorkTables t = code018::workTablesFor(in);
  writeFixture(db, t, seed);
  if (::testing::Test::HasFatalFailure()) return;
  Sql q = db.sql();
  // The rows to be written as Step 8 makes them, some marked as Step 9 marks them.
  executed(db, code018::createIaRows(q, in, t));
  // Both students lie inside the range, so their rows are left out because of the X alone. The
  // other rows keep '', which must count as unmarked. Both inserts then read this same table.
  runText(db, "UPDATE " + q.table(t.e6) + " SET fdeleted = 'X' WHERE FREGNO IN ('00000004', '00000007')");
  expectSameInsert(db, code018::insertFromIaMarks(q, in, t, kStamp), formerMarksFromIaMarks(q, in, t));
}

}  // namespace quorvex::testing::code018rewritten
