/*
 * Checks that statements built by the general procedures give the same rows as their former
 * wordings. Each expectSame function fills the tables from a seed, runs the present step through a
 * ComparedRun, runs the former statement into a table of its own or on restored data, and compares
 * the sorted rows. Some former statements are written out in full, while others are made by
 * editing the SQL text that Capturing recorded from the present step, so they depend on that
 * text's shape. The tables are shared state: every comparison rebuilds the fixture first, and
 * tables that a step creates must be dropped before it runs.
 */
#include "tests/general/rewritten_statements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <random>

#include "app/university_rules.h"
#include "db/statement_runner.h"
#include "db/tables.h"
#include "procedures/general/steps.h"

namespace quorvex::testing::rewritten {

namespace {

// Joins n markers with commas, so 3 gives "?, ?, ?" and 0 gives an empty text.
std::string placeholders(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += i == 0 ? "?" : ", ?";
  return s;
}

// A failed ASSERT leaves only this function, and the caller carries on with its next statement.
// That is why the comparisons test HasFatalFailure once the fixture is written.
void run(Connection& db, const Statement& statement) {
  Status s = db.execute(statement);
  ASSERT_TRUE(s.ok()) << s.report() << "\n" << statement.sql;
}

// The column list and the values must agree in number and order, since the markers are counted
// from the values alone.
void insert(Connection& db, std::string_view table, const std::string& columns, std::vector<Value> values) {
  Sql q = db.sql();
  // Counted before the values are moved into the statement, because afterwards the vector may be
  // empty.
  const size_t n = values.size();
  run(db, q.statement("INSERT INTO " + q.table(table) + " (" + columns + ") VALUES (" + placeholders(n) + ")",
                      std::move(values)));
}

// Picks from the seed's sequence; the same seed picks the same.
class Picker {
 public:
  // Each pick advances the one engine, so adding, removing or reordering a pick changes all the
  // data that a seed produces after it.
  explicit Picker(unsigned seed) : engine_(seed) {}
  // The draw is 0 to 99, so 0 percent never holds and 100 always does.
  bool chance(int percent) { return static_cast<int>(engine_() % 100) < percent; }
  // The choices must not be empty, as the remainder is taken by their number. Repeating a choice
  // weights it: {"T", "T", "F", kNull} gives T half the time. The result refers into the list, so
  // with a braced list it must be copied within the same expression.
  template <class T>
  const T& one(const std::vector<T>& choices) {
    return choices[engine_() % choices.size()];
  }

 private:
  std::mt19937 engine_;
};

const std::string kNull = "\x01";  // stands for null among text choices

Value text(const std::string& choice) { return choice == kNull ? Value() : Value(choice); }

// Pads to eight digits, 5 giving "00000005", so that comparing the numbers as text, as BETWEEN
// does, follows their numeric order. A number of more than eight digits would make the padding
// length wrap around.
std::string regNo(int n) {
  std::string s = std::to_string(n);
  return std::string(8 - s.size(), '0') + s;
}

// Mostly the run's degree and examination, sometimes another, or the run's in other case.
Value degree(Picker& p) { return p.chance(85) ? Value("BSC") : Value(p.one<std::string>({"MSC", "bsc"})); }
Value examNo(Picker& p) { return p.chance(85) ? Value("B") : Value(p.one<std::string>({"C", "b"})); }

// Null in 15 of 100 cases, otherwise tenths turned into marks, 125 giving 12.5. The values -1 and
// -2 lie on and below the limit of the "> -1" tests in the former statements, and 0 lies just
// above it.
Value marks(Picker& p) {
  static const std::vector<int> tenths = {-10, -20, 0, 70, 125, 190, 250};
  if (p.chance(15)) return Value();
  return Value(p.one(tenths) / 10.0);
}

// Codes as TABULATE and the result table hold them: papers, IA components, codes that match the
// run's only in case or by a trailing blank, and a code no subject has.
const std::vector<std::string> kRowCodes = {"S1010", "S1011",  "S1012",  "S1020", "S1021", "S1022",
                                            "S1030", "S1031",  "S1032",  "S1033", "S1041", "s1011",
                                            "s1010", "S1011 ", "S1010 ", "S1091"};

void createTables(Connection& db) {
  Sql q = db.sql();
  const std::string dec = q.dialect().columnType(ColumnType::Decimal12_2);
  // The IA table is dropped but not created, because general::buildIaTable creates it. The result
  // and percentage tables are created here for the steps that read them, and the comparisons that
  // build them drop them again first.
  for (std::string_view table : {tables::kSubject, tables::kTabulate, tables::kAbsent, tables::kPercentTable,
                                 tables::kResultTable, tables::kIaTable}) {
    run(db, q.dropIfExists(table));
  }
  run(db, q.statement("CREATE TABLE " + q.table(tables::kSubject) +
                      " (fdegree varchar(10), fexamno varchar(1), fsubcode varchar(10), fssubcode varchar(2),"
                      " fqpcode varchar(10), fsmaxmarks int, fmaxmarks int, fvalmax int, ftheory varchar(1),"
                      " fintass varchar(1), fretain varchar(1), fcredits int)"));
  run(db, q.statement("CREATE TABLE " + q.table(tables::kTabulate) +
                      " (fdegree varchar(10), fexamno varchar(1), fregno varchar(10), fsubcode varchar(10),"
                      " fmetype varchar(1), fmarks11 " +
                      dec + ", fmarks12 " + dec + ", fdeleted varchar(1))"));
  run(db, q.createIndexIfMissing(tables::kTabulate, "rewritten_tabulate_key",
                                 {"fdegree", "fexamno", "fregno", "fsubcode"}));
  run(db, q.statement("CREATE TABLE " + q.table(tables::kAbsent) +
                      " (fdegree varchar(10), fexamno varchar(1), fregno varchar(10), fsubcode varchar(10),"
                      " fabstype varchar(1))"));
  run(db, q.statement("CREATE TABLE " + q.table(tables::kPercentTable) +
                      " (fdegree varchar(10), fexamno varchar(1), fregno varchar(10), fcollcode varchar(10),"
                      " fmaxmarks int, fmarks " +
                      dec + ", fpercent " + dec + ", f50per " + dec +
                      ", fdeleted varchar(1), fnewsub varchar(4))"));
  run(db,
      q.statement("CREATE TABLE " + q.table(tables::kResultTable) +
                  " (FDEGREE varchar(10), FEXAMNO varchar(1), FREGNO varchar(10), FSUBCODE varchar(10))"));
  // The list holds std::string so that it owns the names that marks() and result() return. Views
  // of those temporaries would dangle inside the loop.
  for (const std::string& table : {tables::marks("A"), tables::result("A"), tables::result("B"),
                                   std::string(tables::kCredits), std::string(tables::kCovidMapsub)}) {
    run(db, q.dropIfExists(table));
  }
  // Code 043's mapping of previous subjects, which its percentage table reads after the totals; one
  // previous subject mapped to one current one.
  run(db, q.statement("CREATE TABLE " + q.table(tables::kCovidMapsub) +
                      " (fprevdeg varchar(10), fprevexam varchar(1), fprevsub varchar(10), fsubcode varchar(10))"));
  run(db, q.statement("INSERT INTO " + q.table(tables::kCovidMapsub) + " VALUES ('BSC', 'A', 'S101', 'P101')"));
  run(db, q.statement("CREATE TABLE " + q.table(tables::marks("A")) +
                      " (fdegree varchar(10), fexamno varchar(1), fregno varchar(10), fsubcode varchar(10),"
                      " fmarks " + dec + ", fgracemark " + dec + ", fpass varchar(1), fpassmth varchar(10))"));
  run(db, q.statement("CREATE TABLE " + q.table(tables::kCredits) +
                      " (fdegree varchar(10), fexamno varchar(1), fregno varchar(10), fsubcode varchar(10),"
                      " fsecmarks " + dec + ", fpassmth varchar(10))"));
  run(db, q.statement("CREATE TABLE " + q.table(tables::result("A")) +
                      " (fdegree varchar(10), fexamno varchar(1), fregno varchar(10), fcollcode varchar(10),"
                      " factive varchar(1), fresult varchar(1))"));
  run(db, q.statement("CREATE TABLE " + q.table(tables::result("B")) +
                      " (fdegree varchar(10), fexamno varchar(1), fregno varchar(10), factive varchar(1))"));
}

// Per degree, examination and subject: a theory paper (0), for some subjects a practical one (3),
// and two components (1, 2) that are IA or not, retained or not. Component maxima are multiples of
// 15 that can never add up to a paper's 100, so no set divides by zero.
void writeSubjects(Connection& db, Picker& p) {
  const std::string columns =
      "fdegree, fexamno, fsubcode, fssubcode, fqpcode, fsmaxmarks, fmaxmarks, fvalmax, ftheory, fintass, fretain";
  for (const char* deg : {"BSC", "MSC"}) {
    for (const char* exam : {"A", "B", "C"}) {
      for (const char* subject : {"S101", "S102", "S103"}) {
        const std::string code = subject;
        // The subject code and sub-code joined give the code used in the marks tables: S101 with
        // sub-code 1 is S1011 in kRowCodes. The fqpcode is built from the same two parts, here
        // QS1011.
        auto row = [&](const char* sub, long long smax, long long max, long long valmax,
                       const std::string& theory, const std::string& intass, const std::string& retain) {
          insert(db, tables::kSubject, columns,
                 {deg, exam, code, sub, "Q" + code + sub, smax, max, valmax, text(theory), text(intass),
                  text(retain)});
        };
        row("0", p.chance(50) ? 70 : 50, 100, 140, "T", p.one<std::string>({kNull, "F"}), kNull);
        // S102 gets no practical paper, so no S1023 exists.
        if (code != "S102") row("3", 50, 100, 100, "F", kNull, kNull);
        // S101's first component is retained in the run's own degree and examination, always.
        const bool runs = code == "S101" && std::string(deg) == "BSC" && std::string(exam) == "B";
        // Both values are picked even when the fixed "T" replaces them below, so the special case
        // does not shift the later picks. S1011 being retained IA in BSC, B is what lets the fixed
        // row of student 00000005 in TABULATE reach the IA table for any seed.
        const std::string intass = p.chance(80) ? "T" : "F";
        const std::string retain = p.one<std::string>({"T", "T", "F", kNull});
        row("1", 30, 30, 40, "T", runs ? "T" : intass, runs ? "T" : retain);
        row("2", 15, 15, 20, p.one<std::string>({"T", "F"}), p.one<std::string>({"T", kNull}),
            p.one<std::string>({"T", kNull}));
      }
    }
  }
  // A retained IA component without a sub-code: its code is null and matches nothing.
  insert(db, tables::kSubject, columns,
         {"BSC", "B", "S104", Value(), "QS104", 30LL, 30LL, 40LL, "T", "T", "T"});
  // Previous papers whose codes run together: S10 + 10 and S101 + 0 are both paper S1010.
  insert(db, tables::kSubject, columns, {"BSC", "A", "S10", "10", "QS1010", 40LL, 100LL, 40LL, "T", "F", Value()});
  insert(db, tables::kSubject, columns, {"bsc", "a", "S105 ", "0", "QS1050", 60LL, 100LL, 60LL, "T", Value(), Value()});
  // Credits, for the groups that count only papers that carry them.
  run(db, db.sql().statement("UPDATE " + db.sql().table(tables::kSubject) +
                             " SET fcredits = CASE WHEN fssubcode = '1' THEN 0 WHEN fssubcode = '2' THEN NULL"
                             " ELSE 4 END"));
}

// The previous examination (A) of students 1 to 12 and their registration for the current one (B):
// marks rows of papers, of codes in other case and of no paper, null and graced marks, SUB-EX and
// failed papers, results of every kind, a student registered twice or under another degree.
void writePreviousExamination(Connection& db, Picker& p) {
  static const std::vector<std::string> kPrevCodes = {"S1010", "S1011", "S1012", "S1020", "S1021", "S1030",
                                                      "s1030", "S1032", "S1050", "S1010 ", "S1091"};
  for (int n = 1; n <= 12; ++n) {
    // Picked once per student, so that the student's marks, credits and results share one degree
    // and can be joined.
    const Value deg = p.chance(90) ? Value("BSC") : Value(p.one<std::string>({"MSC", "bsc"}));
    for (const std::string& code : kPrevCodes) {
      if (!p.chance(70)) continue;
      insert(db, tables::marks("A"), "fdegree, fexamno, fregno, fsubcode, fmarks, fgracemark, fpass, fpassmth",
             {deg, p.chance(90) ? Value("A") : Value("a"), regNo(n), code, marks(p),
              p.chance(25) ? Value(p.one<double>({1.0, 2.5})) : Value(),
              text(p.one<std::string>({"T", "T", "F", kNull})),
              text(p.one<std::string>({kNull, kNull, "SUB-EX", "SUB-EX ", "REG"}))});
      if (p.chance(60)) {
        // Credits are kept under the subject code without its sub-code, S1010 becoming S101.
        // Several papers of one subject can therefore leave a student with several credit rows
        // under the same code.
        insert(db, tables::kCredits, "fdegree, fexamno, fregno, fsubcode, fsecmarks, fpassmth",
               {deg, "A", regNo(n), code.substr(0, 4), marks(p), text(p.one<std::string>({kNull, "SUB-EX", "REG"}))});
      }
    }
    const int results = p.chance(15) ? 2 : 1;
    for (int r = 0; r < results; ++r) {
      insert(db, tables::result("A"), "fdegree, fexamno, fregno, fcollcode, factive, fresult",
             {deg, "A", regNo(n), p.one<std::string>({"C01", "C02"}), text(p.one<std::string>({"T", "T", "T", "F"})),
              text(p.one<std::string>({"P", "P", "P", "P", "F", "W", "", kNull}))});
    }
    // About 15 of 100 students get no registration here, which gives the statements students to
    // leave out.
    if (p.chance(85)) {
      insert(db, tables::result("B"), "fdegree, fexamno, fregno, factive",
             {p.chance(90) ? Value("BSC") : Value("bsc"), "B", regNo(n), "T"});
    }
  }
  // A student in range who passed, with marks and credits of papers every group counts.
  insert(db, tables::result("A"), "fdegree, fexamno, fregno, fcollcode, factive, fresult",
         {"BSC", "A", "00000006", "C01", "T", "P"});
  // These rows come on top of whatever the loop gave student 00000006, so that student may hold
  // repeated results and marks. They keep the comparison of previous marks from running on an
  // empty result.
  insert(db, tables::result("B"), "fdegree, fexamno, fregno, factive", {"BSC", "B", "00000006", "T"});
  for (const char* code : {"S1010", "S1030"}) {
    insert(db, tables::marks("A"), "fdegree, fexamno, fregno, fsubcode, fmarks, fgracemark, fpass, fpassmth",
           {"BSC", "A", "00000006", code, 42.5, Value(), "T", Value()});
    insert(db, tables::kCredits, "fdegree, fexamno, fregno, fsubcode, fsecmarks, fpassmth",
           {"BSC", "A", "00000006", std::string(code).substr(0, 4), 61.0, Value()});
  }
}

void writeTabulate(Connection& db, Picker& p) {
  const std::string columns = "fdegree, fexamno, fregno, fsubcode, fmetype, fmarks11, fmarks12, fdeleted";
  // Students 1 to 12 reach past both ends of the compared range, 00000003 to 00000010, so rows on
  // and outside its limits are present.
  for (int n = 1; n <= 12; ++n) {
    for (const std::string& code : kRowCodes) {
      if (!p.chance(60)) continue;
      // A braced list is evaluated from left to right, so the picks are made in column order.
      std::vector<Value> row = {degree(p),
                                examNo(p),
                                regNo(n),
                                code,
                                p.one<std::string>({"M", "M", "C", "P"}),
                                marks(p),
                                marks(p),
                                text(p.one<std::string>({kNull, kNull, "F", "X"}))};
      insert(db, tables::kTabulate, columns, row);
      // An exact repeat of the row, which the UNION in the former IA statement folds into one. The
      // vector can be used again because insert takes its values by copy.
      if (p.chance(15)) insert(db, tables::kTabulate, columns, row);
    }
  }
  // A student in range with an IA mark in that component and a computed mark in its paper.
  insert(db, tables::kTabulate, columns, {"BSC", "B", "00000005", "S1011", "M", 19.0, 19.0, Value()});
  // A computed row ('C') with a mark above -1. Its key also stands in the result table through
  // writeResultKeys, so the marking of computed rows finds at least this one.
  insert(db, tables::kTabulate, columns, {"BSC", "B", "00000005", "S1010", "C", 12.5, 12.5, Value()});
  // A null register number is never BETWEEN two values and never equals another null, so neither
  // former statement on TABULATE can take this row.
  insert(db, tables::kTabulate, columns, {"BSC", "B", Value(), "S1011", "C", 10.0, 10.0, Value()});
  insert(db, tables::kTabulate, columns, {"BSC", "B", "00000004", "", "C", 10.0, 10.0, Value()});
}

// About a quarter of the same students and codes, so a student may have both a mark and an absence
// for one code. Only type 'A' counts as absent in the former IA statement; 'M' and null are there
// to be left out.
void writeAbsences(Connection& db, Picker& p) {
  for (int n = 1; n <= 12; ++n) {
    for (const std::string& code : kRowCodes) {
      if (!p.chance(25)) continue;
      std::vector<Value> row = {degree(p), examNo(p), regNo(n), code,
                                text(p.one<std::string>({"A", "A", "M", kNull}))};
      insert(db, tables::kAbsent, "fdegree, fexamno, fregno, fsubcode, fabstype", row);
      if (p.chance(15)) insert(db, tables::kAbsent, "fdegree, fexamno, fregno, fsubcode, fabstype", row);
    }
  }
}

// One or two percentage rows per student (code 043 keeps one per previous subject).
void writePercentages(Connection& db, Picker& p) {
  insert(db, tables::kPercentTable,
         "fdegree, fexamno, fregno, fcollcode, fmaxmarks, fmarks, fpercent, f50per, fnewsub",
         {"BSC", "A", "00000005", "C01", 600LL, 300.0, 50.0, 25.0, "S101"});
  for (int n = 1; n <= 12; ++n) {
    const int rows = p.chance(30) ? 2 : 1;
    for (int r = 0; r < rows; ++r) {
      const long long marksSecured = 200 + static_cast<long long>(p.one<int>({0, 55, 123, 250, 389}));
      // The whole-number division cuts the percentage to two decimals instead of rounding it: 323
      // marks of 600 give 5383, so 53.83. The half below is cut in the same way: 53.83 times 50 is
      // 2691.5, which becomes 26.91.
      const double percent = static_cast<double>(marksSecured * 10000 / 600) / 100.0;
      insert(db, tables::kPercentTable,
             "fdegree, fexamno, fregno, fcollcode, fmaxmarks, fmarks, fpercent, f50per, fnewsub",
             {p.chance(90) ? Value("BSC") : Value("bsc"), "A", regNo(n), "C01", 600LL,
              static_cast<double>(marksSecured), percent,
              static_cast<double>(static_cast<long long>(percent * 50)) / 100.0,
              text(p.one<std::string>({"S101", "S102", "S103", kNull}))});
    }
  }
}

// The result table's keys for Step 2: repeated, in other case, with a trailing blank, null.
void writeResultKeys(Connection& db, Picker& p) {
  const std::string columns = "FDEGREE, FEXAMNO, FREGNO, FSUBCODE";
  for (int n = 1; n <= 12; ++n) {
    for (std::string code : {"S1010", "S1030", "S1020", "s1010", "S1010 ", "S1033", "S1011"}) {
      if (!p.chance(50)) continue;
      std::vector<Value> row = {degree(p), examNo(p), regNo(n), code};
      insert(db, tables::kResultTable, columns, row);
      if (p.chance(20)) insert(db, tables::kResultTable, columns, row);
    }
  }
  // Has the same key as the computed row of student 00000005 in TABULATE, so at least one row is
  // marked whatever the seed.
  insert(db, tables::kResultTable, columns, {"BSC", "B", "00000005", "S1010"});
  // Stands against the TABULATE row that has no register number: two nulls do not compare equal,
  // so the pair must not match.
  insert(db, tables::kResultTable, columns, {"BSC", "B", Value(), "S1010"});
}

}  // namespace

namespace {

// The range leaves out students 1, 2, 11 and 12 of the fixture. The previous and current databases
// are the same one, since the fixture writes both examinations there.
frame::RunInputs comparedInputs(const std::string& database) {
  frame::RunInputs inputs;
  inputs.degree = "BSC";
  inputs.examNo = "B";
  inputs.regNoFrom = "00000003";
  inputs.regNoTo = "00000010";
  inputs.prevDb = inputs.currDb = database;
  inputs.typed = {"BSC", "B", "00000003", "00000010", database, database};
  return inputs;
}

// Any date: the comparisons write no rows into TABULATE.
std::tm anyDate() {
  std::tm date{};
  // A zeroed std::tm has day 0, which is no day of a month, so the day is set too. Month 0 is
  // January.
  date.tm_year = 121;
  date.tm_mday = 1;
  return date;
}

}  // namespace

// Members are initialised in the order the class declares them, not in the order written here. As
// context_ is built from the members before it, and run from context_, the class must declare them
// in that order. The "A" matches the examination under which the fixture writes its previous
// marks, results and percentages.
ComparedRun::ComparedRun(Connection& db, const std::string& univCode, const std::string& database)
    : univCode_(univCode),
      rules_(universityRules(univCode)),
      context_{db, op_, univCode_, rules_, controls_, state_},
      run{{context_, comparedInputs(database), StatementRunner(db, [] { return std::vector<std::string>{}; }),
           anyDate()},
          "A",
          {}} {}

// The writers share one Picker, so their order is part of what a seed means: swapping two of them
// changes the data of both. The tables must be created first. A failure inside does not stop the
// caller, which has to test HasFatalFailure itself.
void writeFixture(Connection& db, unsigned seed) {
  Picker p(seed);
  createTables(db);
  writeSubjects(db, p);
  writeTabulate(db, p);
  writeAbsences(db, p);
  writePercentages(db, p);
  writeResultKeys(db, p);
  writePreviousExamination(db, p);
}

// Copies TABULATE into a new table, so a copy left from an earlier run has to be dropped first. It
// must have run before restoreTabulate, which reads that copy.
void saveTabulate(Connection& db) {
  Sql q = db.sql();
  run(db, q.dropIfExists(kSavedTabulate));
  run(db, q.selectInto(kSavedTabulate, "*", "FROM " + q.table(tables::kTabulate)));
}

// Empties and refills the table rather than creating it anew, which keeps its column types and
// index. SELECT * fits because the copy was made with the same columns in the same order.
void restoreTabulate(Connection& db) {
  Sql q = db.sql();
  run(db, q.statement("DELETE FROM " + q.table(tables::kTabulate)));
  run(db,
      q.statement("INSERT INTO " + q.table(tables::kTabulate) + " SELECT * FROM " + q.table(kSavedTabulate)));
}

namespace {

// Condition that the row under the given alias is a retained IA component, matched by joined code,
// such as S101 and 1 for S1011. Being an EXISTS, it keeps a row once however many subject rows
// match. It holds no markers, so it can be placed anywhere without upsetting the order of the
// bound values.
std::string formerRetainedIaComponent(const Sql& q, const std::string& alias) {
  return "EXISTS (SELECT * FROM " + q.table(tables::kSubject) + " S WHERE S.FDEGREE = " + alias +
         ".FDEGREE AND S.FEXAMNO = " + alias + ".FEXAMNO AND " + q.concat("S.FSUBCODE", "S.FSSUBCODE") +
         " = " + alias + ".FSUBCODE AND S.FINTASS = 'T' AND S.FRETAIN = 'T')";
}

// Fails the test when the text is missing. Otherwise a present statement with changed wording
// would pass through unedited and be compared with itself. The failure leaves only this function,
// and the caller goes on with the text as it was.
void replaceFirst(std::string& text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  ASSERT_NE(std::string::npos, at) << what << " in " << text;
  text.replace(at, what.size(), with);
}

}  // namespace

// The first half takes marks above -1, so 0 stays while -1, -2 and null go; the second adds
// absences as 0 and 0. UNION removes repeats within and across the halves, so a tabulated row with
// both marks 0 merges with an absence of the same key. The eight values are the same four bound
// twice, once for each half.
Statement formerIaTable(const Sql& q, const general::Run& run, const std::string& target) {
  const auto& in = run.common.inputs;
  return q.selectInto(
      target, "T.FDEGREE, T.FEXAMNO, T.FREGNO, T.FSUBCODE, T.FMARKS11, T.FMARKS12, 'F' AS FDELETED",
      "FROM " + q.table(tables::kTabulate) +
          " T WHERE T.FDEGREE = ? AND T.FEXAMNO = ? AND T.FREGNO BETWEEN ? AND ?"
          " AND T.FMARKS11 IS NOT NULL AND T.FMARKS11 > -1 AND " +
          formerRetainedIaComponent(q, "T") +
          " UNION SELECT A.FDEGREE, A.FEXAMNO, A.FREGNO, A.FSUBCODE, 0, 0, 'F' FROM " +
          q.table(tables::kAbsent) +
          " A WHERE A.FABSTYPE = 'A' AND A.FDEGREE = ? AND A.FEXAMNO = ? AND A.FREGNO BETWEEN ? AND ? AND " +
          formerRetainedIaComponent(q, "A"),
      {in.degree, in.examNo, in.regNoFrom, in.regNoTo, in.degree, in.examNo, in.regNoFrom, in.regNoTo});
}

// Marks computed rows in range whose key stands in the result table. A null mark is read as -1 and
// so fails the "> -1" test. FDELETED itself is not tested, so rows already holding 'X' are matched
// as well. The inner query names the outer table in full, because the UPDATE gives it no alias.
Statement formerMarkComputedRowsAgain(const Sql& q, const general::Run& run) {
  const auto& in = run.common.inputs;
  const std::string tabulate = q.table(tables::kTabulate);
  return q.statement(
      "UPDATE " + tabulate + " SET FDELETED = 'X' WHERE EXISTS (SELECT * FROM " +
          q.table(tables::kResultTable) + " R WHERE R.FDEGREE = " + tabulate + ".FDEGREE AND R.FEXAMNO = " +
          tabulate + ".FEXAMNO AND R.FREGNO = " + tabulate + ".FREGNO AND R.FSUBCODE = " + tabulate +
          ".FSUBCODE) AND FDEGREE = ? AND FEXAMNO = ? AND FREGNO BETWEEN ? AND ?"
          " AND FREGNO IS NOT NULL AND FREGNO <> '' AND FSUBCODE IS NOT NULL AND FSUBCODE <> '' AND " +
          q.isnull("FMARKS11", "-1") + " > -1 AND FMETYPE = 'C'",
      {in.degree, in.examNo, in.regNoFrom, in.regNoTo});
}

namespace {

// The grouping list as the result table was grouped by before, repeats and all.
std::string formerGrouping(const Sql& q, const std::string& code) {
  // Repeated columns do not change the groups; which columns appear at all does. For 041, on both
  // lists, S2.FSMAXMARKS appears twice, beside FTHEORY, FMAXMARKS and FVALMAX. For 023, on the
  // first list only, S2.FSMAXMARKS is the only column of these four.
  const std::string paper = q.concat("S2.FSUBCODE", "S2.FSSUBCODE");
  std::string g = "M1.FDEGREE, M1.FEXAMNO, M1.FREGNO, " + paper + ", P1.FCOLLCODE, M1.FREGNO, S2.FQPCODE, ";
  g += inCodeList(code, "020*023*026*029*032*03*3*035*036*039*040*041*042*044*") ? "S2.FSMAXMARKS"
                                                                                 : "S2.FMAXMARKS";
  g += ", P1.FMAXMARKS, P1.FMARKS, P1.FPERCENT, P1.F50PER, ";
  g += inCodeList(code,
                  "001*008*011*012*014*017*020*026*027*029*032*033*034*035*037*039*040*041*042*043*044*"
                  "045*046*")
           ? "S2.FTHEORY, S2.FMAXMARKS, S2.FSMAXMARKS, S2.FVALMAX"
           : "S2.FSMAXMARKS";
  return g;
}

}  // namespace

Statement formerResultTable(const Sql& q, const Statement& present, const std::string& univCode,
                            const std::string& target) {
  // Works on a copy so that the SELECT list, the conditions and the bound values stay those of the
  // present statement. The edits must therefore leave the number and order of the markers alone.
  // The first mention of the result table must be the one the rows go into, as only that one is
  // renamed.
  Statement former = present;
  replaceFirst(former.sql, q.table(tables::kResultTable), q.table(target));
  replaceFirst(former.sql,
               q.table(tables::kSubject) + " S1 CROSS JOIN " + q.table(tables::kIaTable) + " M1 CROSS JOIN " +
                   q.table(tables::kSubject) + " S2 CROSS JOIN " + q.table(tables::kPercentTable) + " P1",
               q.table(tables::kIaTable) + " M1, " + q.table(tables::kSubject) + " S1, " +
                   q.table(tables::kSubject) + " S2, " + q.table(tables::kPercentTable) + " P1");
  // Searched from the end, so that a GROUP BY inside an inner query is left alone. Everything
  // after it is cut off and written anew, with the ORDER BY added.
  const size_t groupBy = former.sql.rfind(" GROUP BY ");
  // An EXPECT with a test after it, because ASSERT can only be used in functions that return void.
  EXPECT_NE(std::string::npos, groupBy) << former.sql;
  if (groupBy != std::string::npos) {
    former.sql.resize(groupBy);
    former.sql += " GROUP BY " + formerGrouping(q, univCode) +
                  " ORDER BY M1.FDEGREE, M1.FEXAMNO, M1.FREGNO, " + q.concat("S2.FSUBCODE", "S2.FSSUBCODE");
  }
  // The copy still carries the present statement's target here, so it has to be changed along with
  // the SQL text.
  former.intoTable = q.table(target);
  return former;
}

Statement formerPreviousMarksRows(const Sql& q, const Statement& present, const std::string& univCode,
                                  const std::string& target) {
  Statement former = present;
  replaceFirst(former.sql, q.table(tables::kPercentTable), q.table(target));
  // FROM <previous results> R CROSS JOIN <marks> M CROSS JOIN (<papers>) SB WHERE <joins> AND R.factive
  const size_t from = former.sql.find(" FROM ");
  const size_t marksAt = former.sql.find(" R CROSS JOIN ", from);
  const size_t marksEnd = former.sql.find(" M CROSS JOIN ", marksAt);
  const size_t rest = former.sql.find(" AND R.factive = 'T'", marksEnd);
  EXPECT_TRUE(from != std::string::npos && marksAt != std::string::npos && marksEnd != std::string::npos &&
              rest != std::string::npos)
      << former.sql;
  if (rest == std::string::npos) return former;
  // The numbers are the lengths of the separators: " FROM " has 6 characters and " R CROSS JOIN "
  // has 14. The cuts thus give just the previous results' and the marks' sources.
  const std::string prevResult = former.sql.substr(from + 6, marksAt - from - 6);
  const std::string source = former.sql.substr(marksAt + 14, marksEnd - marksAt - 14);
  // For 045 the marks row's code is the subject code alone, such as S101, and sub-code 0 picks the
  // paper. For the others it is the joined code, so S1010 matches both S101 with 0 and S10 with
  // 10.
  const std::string paper = univCode == "045" ? "M.fsubcode = SB.fsubcode AND SB.fssubcode = '0'"
                                              : "M.fsubcode = " + q.concat("SB.fsubcode", "SB.fssubcode");
  // Replaces everything from FROM up to the factive test, the old join conditions included, by
  // inner joins on the subject table itself. What follows still begins with AND, which leaves
  // "WHERE AND R.factive" for the next edit to mend. The bound values are not touched, so the
  // replaced stretch may hold no markers.
  former.sql.replace(from, rest - from,
                     " FROM " + source + " M INNER JOIN " + q.table(tables::kSubject) +
                         " SB ON SB.fdegree = M.fdegree AND SB.fexamno = M.fexamno AND " + paper + " INNER JOIN " +
                         prevResult +
                         " R ON R.fdegree = M.fdegree AND R.fexamno = M.fexamno AND R.fregno = M.fregno WHERE");
  replaceFirst(former.sql, "WHERE AND R.factive", "WHERE R.factive");
  former.intoTable = q.table(target);
  return former;
}

namespace {

// A text as a server under its usual collation compares it: without regard to case or trailing
// blanks. Rows grouped on such a server show, for a key spelt in two ways, whichever spelling its
// plan meets first, so two statements' groups are compared by the keys' values, not their spelling.
std::string asCompared(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // Only the letters a to z are changed, whatever the locale, so "bsc " and "BSC" both become
  // "BSC".
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

// Gives each row as one line, such as 'BSC'|'B'|null|, for comparing as text. Null stands without
// quotes, so it differs from a text that reads null.
std::vector<std::string> tableRows(Connection& db, std::string_view table, const std::string& columns) {
  Sql q = db.sql();
  Rows rows;
  Status s = db.query(q.statement("SELECT " + columns + " FROM " + q.table(table)), &rows);
  EXPECT_TRUE(s.ok()) << s.report();
  std::vector<std::string> out;
  for (const auto& row : rows.rows()) {
    std::string line;
    for (const Value& v : row)
      line += (isNull(v) ? std::string("null") : "'" + asCompared(toText(v)) + "'") + "|";
    out.push_back(line);
  }
  // The query names no order, so rows may come back in any. Sorting makes two tables comparable
  // and is what std::set_difference in expectSameRows requires.
  std::sort(out.begin(), out.end());
  return out;
}

namespace {

constexpr const char* kFormerTable = "FORMER_TABLE";

long long executed(Connection& db, const Statement& statement) {
  // Starts at -1, which is no possible row count, so a count that was never filled in stands out
  // when compared.
  long long affected = -1;
  Status s = db.execute(statement, &affected);
  EXPECT_TRUE(s.ok()) << s.report() << "\n" << statement.sql;
  return affected;
}

long long rowCount(Connection& db, std::string_view table) {
  return static_cast<long long>(tableRows(db, table, "*").size());
}

}  // namespace

// Both lists must be sorted, as tableRows returns them. Repeats count: a row found three times in
// one list and twice in the other is reported once, so a lost or added duplicate fails too.
void expectSameRows(const std::vector<std::string>& former, const std::vector<std::string>& present) {
  std::vector<std::string> onlyFormer, onlyPresent;
  std::set_difference(former.begin(), former.end(), present.begin(), present.end(),
                      std::back_inserter(onlyFormer));
  std::set_difference(present.begin(), present.end(), former.begin(), former.end(),
                      std::back_inserter(onlyPresent));
  std::string report;
  for (const std::string& row : onlyFormer) report += "\n  former only:  " + row;
  for (const std::string& row : onlyPresent) report += "\n  present only: " + row;
  EXPECT_TRUE(onlyFormer.empty() && onlyPresent.empty()) << report;
  EXPECT_EQ(former.size(), present.size());
}

void expectSameIaTable(Connection& db, unsigned seed) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  writeFixture(db, seed);
  if (::testing::Test::HasFatalFailure()) return;
  ComparedRun compared(db, "041", db.defaultDatabase());
  Status s = general::buildIaTable(compared.run);
  ASSERT_TRUE(s.ok()) << s.report();
  Sql q = db.sql();
  executed(db, q.dropIfExists(kFormerTable));
  // Reads the same TABULATE and absence rows as the step above, but writes to its own table, so
  // both results exist side by side.
  executed(db, formerIaTable(q, compared.run, kFormerTable));
  const std::string columns = "FDEGREE, FEXAMNO, FREGNO, FSUBCODE, FMARKS11, FMARKS12, FDELETED";
  const std::vector<std::string> present = tableRows(db, tables::kIaTable, columns);
  expectSameRows(tableRows(db, kFormerTable, columns), present);
  // The fixture leaves rows out as well as taking rows in, or the comparison would prove little.
  EXPECT_GT(present.size(), 0u);
  EXPECT_LT(static_cast<long long>(present.size()),
            rowCount(db, tables::kTabulate) + rowCount(db, tables::kAbsent));
}

void expectSameComputedRowsReplaced(Connection& db, unsigned seed) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  writeFixture(db, seed);
  if (::testing::Test::HasFatalFailure()) return;
  // The step below changes TABULATE, and the copy lets each marking start from the same rows.
  saveTabulate(db);
  const std::string all = "fdegree, fexamno, fregno, fsubcode, fmetype, fmarks11, fmarks12, fdeleted";
  const std::vector<std::string> before = tableRows(db, tables::kTabulate, all);

  // The whole step as the program takes it: the marking, then the deletion of the marked rows.
  Capturing capturing(db);
  ComparedRun compared(capturing, "023", db.defaultDatabase());
  Status s = general::replaceComputedRows(compared.run);
  ASSERT_TRUE(s.ok()) << s.report();
  // The step must send exactly the marking and then the deletion, since the two are picked out by
  // position below.
  ASSERT_EQ(2u, capturing.sent.size());
  const std::vector<std::string> presentAfterStep = tableRows(db, tables::kTabulate, all);
  // These refer into the recorded list. They stay valid because everything after this goes
  // straight to db and adds nothing to that list.
  const Statement& presentMarking = capturing.sent[0];
  const Statement& deletion = capturing.sent[1];

  restoreTabulate(db);
  // Runs the marking alone, because after the whole step the marked rows are gone and it could not
  // be seen which ones were marked.
  const long long presentMarked = executed(db, presentMarking);
  const std::vector<std::string> presentMarks = tableRows(db, tables::kTabulate, all);

  restoreTabulate(db);
  Sql q = db.sql();
  const long long formerMarked = executed(db, formerMarkComputedRowsAgain(q, compared.run));
  // Compared before the deletion, while the marked rows are still there. The same deletion then
  // has to lead to the same end state as the whole step.
  expectSameRows(tableRows(db, tables::kTabulate, all), presentMarks);
  EXPECT_EQ(formerMarked, presentMarked);
  executed(db, deletion);
  expectSameRows(tableRows(db, tables::kTabulate, all), presentAfterStep);

  EXPECT_GT(presentMarked, 0);
  EXPECT_LT(presentAfterStep.size(), before.size());
}

void expectSameResultTable(Connection& db, unsigned seed, const std::string& univCode, bool ordered) {
  SCOPED_TRACE("seed " + std::to_string(seed) + ", code " + univCode);
  writeFixture(db, seed);
  if (::testing::Test::HasFatalFailure()) return;
  Sql q = db.sql();
  // The IA table, which the result table is built from, is made directly on db. The recording
  // further down then holds only the result table's statement, as the count of one requires.
  ComparedRun onDb(db, univCode, db.defaultDatabase());
  Status s = general::buildIaTable(onDb.run);
  ASSERT_TRUE(s.ok()) << s.report();
  // The fixture created this table with keys for the other step, and buildResultTable makes it
  // anew.
  executed(db, q.dropIfExists(tables::kResultTable));

  Capturing capturing(db);
  ComparedRun captured(capturing, univCode, db.defaultDatabase());
  const Counted present = general::buildResultTable(captured.run);
  ASSERT_TRUE(present.ok()) << present.status.report();
  const long long presentRows = present.value;
  ASSERT_EQ(1u, capturing.sent.size());

  executed(db, q.dropIfExists(kFormerTable));
  const long long formerRows = executed(db, formerResultTable(q, capturing.sent[0], univCode, kFormerTable));
  EXPECT_EQ(formerRows, presentRows);
  expectSameRows(tableRows(db, kFormerTable, "*"), tableRows(db, tables::kResultTable, "*"));
  EXPECT_GT(presentRows, 0);

  if (ordered) {
    // The rows stand in the order of degree, examination, register number and paper.
    Rows rows;
    // Names no ORDER BY, so this looks at the order in which the table itself gives its rows back.
    // Callers ask for it through the ordered flag.
    s = db.query(
        q.statement("SELECT FDEGREE, FEXAMNO, FREGNO, FSUBCODE FROM " + q.table(tables::kResultTable)),
        &rows);
    ASSERT_TRUE(s.ok()) << s.report();
    std::vector<std::vector<std::string>> keys;
    for (size_t i = 0; i < rows.size(); ++i) {
      keys.push_back({rows.text(i, "FDEGREE"), rows.text(i, "FEXAMNO"), rows.text(i, "FREGNO"),
                      rows.text(i, "FSUBCODE")});
    }
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  }
}

void expectSamePreviousMarksRows(Connection& db, unsigned seed, const std::string& univCode) {
  SCOPED_TRACE("seed " + std::to_string(seed) + ", code " + univCode);
  writeFixture(db, seed);
  if (::testing::Test::HasFatalFailure()) return;
  Sql q = db.sql();
  // The fixture's percentage rows are of no use here, as buildPercentTable creates the table
  // itself.
  executed(db, q.dropIfExists(tables::kPercentTable));

  // The whole table as the program builds it, its first statement the one rewritten.
  Capturing capturing(db);
  ComparedRun captured(capturing, univCode, db.defaultDatabase());
  const Status s = general::buildPercentTable(captured.run);
  ASSERT_TRUE(s.ok()) << s.report();
  ASSERT_FALSE(capturing.sent.empty());

  executed(db, q.dropIfExists(kFormerTable));
  const long long formerRows =
      executed(db, formerPreviousMarksRows(q, capturing.sent[0], univCode, kFormerTable));
  // Only columns that the first statement fills are compared, because later statements of the step
  // work on the present table but not on the former one. Groups that total per subject also have
  // the subject code in their key.
  std::string columns = "fdegree, fexamno, fregno, fcollcode, fmaxmarks, fmarks";
  if (captured.run.common.rules.totals == TotalsGroup::PerSubject) columns += ", fsubcode";
  const std::vector<std::string> present = tableRows(db, tables::kPercentTable, columns);
  expectSameRows(tableRows(db, kFormerTable, columns), present);
  // Compares the rows the former statement wrote with those in the finished table, so the step's
  // later statements must neither add nor remove rows.
  EXPECT_EQ(formerRows, static_cast<long long>(present.size()));
  EXPECT_GT(present.size(), 0u);
}

}  // namespace quorvex::testing::rewritten
