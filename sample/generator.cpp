/*
 * Turns one seeded Model into rows for a series of examination databases and, when a name is
 * given, a college workbook. plan() works out from the university code and the merged flag which
 * databases there are and what each holds. writeDatabase() follows that plan one database at a
 * time, with DatabaseWriter running each table writer in its own transaction against the shared
 * SampleTarget. The writers read the same const Model, which ties a student's rows in one database
 * to those in another. Errors travel back as Status, and the first failure ends the run.
 */
#include "sample/generator.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "db/file_path.h"
#include "db/tables.h"
#include "db/value.h"
#include "sample/college_workbook.h"
#include "sample/sample_model.h"
#include "sample/sample_target.h"

namespace quorvex::sample {
namespace {

// Entry stamps of the rows Quorvex entered itself (day × 100 + month).
constexpr long long kEntryStamp = 1503;

Value text(const std::string& s) { return Value(s); }
Value whole(long long n) { return Value(n); }
Value number(double d) { return Value(d); }
Value null() { return Value(); }

// A marks value in the column's declared kind: whole-number columns get whole numbers.
Value marksValue(double marks, const SchemaOptions& schema) {
  // llround takes halves away from zero, so 12.5 becomes 13, and the -1 that writeCurrentExam
  // passes for an unused valuation stays -1.
  if (schema.wholeNumberMarks) return whole(static_cast<long long>(std::llround(marks)));
  return number(marks);
}
Value totalValue(double total, const SchemaOptions& schema) {
  if (schema.decimalTotals) return number(total);
  return whole(static_cast<long long>(std::llround(total)));
}

// ---- Tables shared by every database -------------------------------------------------------

Status writeControl(SampleTarget& db, const std::string& code) {
  // Values are matched to the column list by position. The Status from finish() is the one outcome
  // a writer reports; the other writers follow the same pattern.
  Inserter t(db, "control", {"funivcode", "funivname", "fcurrexam"});
  t.row({text(code), text("SAMPLE UNIVERSITY"), text(kCurrentExam)});
  return t.finish();
}

Status writeDegrees(SampleTarget& db, const Model& m) {
  Inserter t(db, "degree",
             {"fdegree", "fexamno", "fdegname", "fnoval", "fyear", "fexamtype", "fnextexam", "fduration"});
  for (const Degree& d : m.degrees) {
    for (int e = 0; e < d.examinations; ++e) {
      const Sitting s = degreeSitting(e);
      const bool last = e + 1 == d.examinations;
      // The last examination has no next one: its fnextexam is null when the index is even and
      // empty text when it is odd. Six examinations end at index 5, so empty text. Two
      // examinations make a year, so six give a duration of 3.
      t.row({text(d.code), text(letterOf(e)), text(d.name), text(noVal(d, e)), whole(s.year), text(s.type),
             last ? (e % 2 == 0 ? null() : text("")) : text(letterOf(e + 1)), whole(d.examinations / 2)});
    }
  }
  return t.finish();
}

Status writeSubjects(SampleTarget& db, const Model& m) {
  Inserter t(db, "subject",
             {"fdegree", "fexamno", "fsubcode", "fssubcode", "fsubname", "fsubshort", "fqpcode", "fsmaxmarks",
              "fmaxmarks", "fvalmax", "ftheory", "fintass", "fretain", "fcredits", "fminmarks", "fsubtype"});
  for (const Degree& d : m.degrees) {
    for (int e = 0; e < kLetters; ++e) {
      for (const Paper& p : m.papers(d, e)) {
        // fintass has three states: T for an ia paper, null for another paper whose ssubcode is
        // "0", F for the rest. fretain is null unless the paper is ia. The minimum is 35 percent
        // of smax, rounded: 80 gives 28, and 75 gives 26.25, stored as 26.
        t.row({text(d.code), text(letterOf(e)), text(p.subcode), text(p.ssubcode), text(p.name),
               text(p.shortName), text(p.qpcode), totalValue(p.smax, m.schema),
               totalValue(p.subjectMax, m.schema), totalValue(p.valmax, m.schema), text(p.theory ? "T" : "P"),
               p.ia ? text("T") : (p.ssubcode == "0" ? null() : text("F")),
               p.ia ? text(p.retain ? "T" : "F") : null(), totalValue(p.credits, m.schema),
               whole(std::lround(p.smax * 0.35)), text(p.ia ? "IA" : (p.theory ? "TH" : "PR"))});
      }
    }
  }
  return t.finish();
}

Status writeStudents(SampleTarget& db, const Model& m) {
  std::vector<std::string> columns = {"fdegree", "fregno", "fname", "fexamno", "fcollcode", "fsex", "fdob"};
  // Each letter adds a pair of columns, marks then maximum. The value loop below pushes its pairs
  // in the same order and must produce as many, so kExamLetters and kLetters have to agree.
  for (char letter : kExamLetters) {
    columns.push_back(std::string("fmarks") + letter);
    columns.push_back(std::string("fmaxmarks") + letter);
  }
  Inserter t(db, "student", columns);
  std::vector<Value> row;
  for (const Student& s : m.students) {
    row = {text(m.degrees[s.degree].code), text(s.regno), text(s.name), text(kCurrentExam), text(s.college),
           text(s.female ? "F" : "M"),     text(s.dob)};
    for (int e = 0; e < kLetters; ++e) {
      // Totals are filled for the first examination alone, and there only for students with
      // prevTotals. The other pairs are null, which keeps the row as long as the column list.
      const bool known = e == 0 && s.prevTotals;
      row.push_back(known ? totalValue(s.prevMarks, m.schema) : null());
      row.push_back(known ? totalValue(s.prevMax, m.schema) : null());
    }
    t.row(row);
  }
  return t.finish();
}

// Shared by all the result tables. The values are positional, so a change of order here has to be
// made in writePreviousExam, writeCurrentResults and writeEarlierExaminations too.
const std::vector<std::string> kResultColumns = {"fdegree", "fexamno", "fregno",  "fcollcode",
                                                 "factive", "fresult", "fyear",   "fexamtype",
                                                 "ftotal",  "fclass",  "fattempt"};
const std::vector<std::string> kMarksColumns = {"fdegree",   "fexamno",    "fregno", "fsubcode",
                                                "fmarks",    "fgracemark", "fpass",  "fpassmth",
                                                "fcollcode", "fattempt",   "fgrade"};

void marksRow(Inserter& t, const Model& m, const Student& s, const std::string& exam, const Paper& p,
              const PaperMarks& pm) {
  // A negative grace and an empty pass method stand for nothing to record, and both are stored as
  // null. The attempt is fixed at 1, and the grade follows the pass flag alone: B or F.
  t.row({text(m.degrees[s.degree].code), text(exam), text(s.regno), text(p.code()),
         marksValue(pm.marks, m.schema), pm.grace < 0 ? null() : marksValue(pm.grace, m.schema),
         text(pm.pass ? "T" : "F"), pm.passMethod.empty() ? null() : text(pm.passMethod), text(s.college),
         whole(1), text(pm.pass ? "B" : "F")});
}

// ---- The previous examination (A): results, marks and credits in one pass ---------------------

Status writePreviousExam(SampleTarget& db, const Model& m) {
  Inserter results(db, "resultA", kResultColumns);
  Inserter marks(db, "marksA", kMarksColumns);
  Inserter credits(
      db, "credits",
      {"fdegree", "fexamno", "fregno", "fsubcode", "fsecmarks", "fpassmth", "fcredits", "fgrade"});
  const Sitting sitting = degreeSitting(0);
  for (const Student& s : m.students) {
    // Worked out once per student and used for all three tables, so the result, the paper marks
    // and the subject credits come from the same figures. An absent student gets no row in any of
    // them.
    const PrevExam prev = m.previous(s);
    if (prev.absent) continue;
    const Degree& d = m.degrees[s.degree];
    results.row({text(d.code), text("A"), text(s.regno), text(s.college), text(prev.active ? "T" : "F"),
                 prev.result, whole(sitting.year), text(sitting.type), whole(std::llround(prev.totalMarks)),
                 text(prev.passed ? "II" : ""), whole(1)});
    const std::vector<Paper>& papers = m.papers(d, 0);
    // prev.marks runs parallel to the paper list, entry i belonging to paper i, so it must hold at
    // least as many entries.
    for (size_t i = 0; i < papers.size(); ++i) marksRow(marks, m, s, "A", papers[i], prev.marks[i]);
    // Out of 100 per subject, as the credit-based scheme records them.
    for (const SubjectTotal& st : prev.subjects) {
      // The grade tests the figure before marksValue can round it: 40 gives B and 39.5 gives F.
      // These rows are per subject, while those of marksA are per paper.
      credits.row({text(d.code), text("A"), text(s.regno), text(st.subcode),
                   marksValue(st.outOf100, m.schema), st.passMethod.empty() ? null() : text(st.passMethod),
                   totalValue(st.credits, m.schema), text(st.outOf100 >= 40 ? "B" : "F")});
    }
  }
  if (Status st = results.finish(); !st.ok()) return st;
  if (Status st = marks.finish(); !st.ok()) return st;
  return credits.finish();
}

// ---- The current examination (B) -----------------------------------------------------------

// Registered students of exam B; with `finalExam`, the repeaters who also sit the degree's last
// examination, in that examination's results table.
Status writeCurrentResults(SampleTarget& db, const Model& m, int exam) {
  Inserter t(db, "result" + letterOf(exam), kResultColumns);
  const Sitting sitting = degreeSitting(exam);
  // Any index but 1 counts as the final examination, so the function suits exam B and the
  // repeaters' last examination, not the ones between.
  const bool finalExam = exam != 1;
  for (const Student& s : m.students) {
    if (finalExam ? !s.repeatsFinal : !s.registered) continue;
    // A repeater's row is marked active, with result F and attempt 2. In exam B the result stays
    // null and the attempt is 1. Total and class are null in both.
    t.row({text(m.degrees[s.degree].code), text(letterOf(exam)), text(s.regno), text(s.college),
           text(finalExam || s.active ? "T" : "F"), finalExam ? text("F") : null(), whole(sitting.year),
           text(sitting.type), null(), null(), whole(finalExam ? 2 : 1)});
  }
  return t.finish();
}

// Marks rows laid out for every registered paper (Quorvex does so before any marks are entered),
// the marks entered so far in TABULATE, the absences and, for code 018, the missing-marks list that
// Quorvex's computation leaves: every registered paper without marks.
Status writeCurrentExam(SampleTarget& db, const Model& m, bool missingList) {
  Inserter marks(db, "marksB", kMarksColumns);
  Inserter tab(db, "TABULATE",
               {"fdegree", "fexamno", "fregno", "fsubcode", "fpacket", "fregcode", "fmetype", "fentord",
                "fqpcode", "fmarks11", "fmarks12", "fmarks21", "fmarks22", "fdeleted", "fuser", "fansbook"});
  Inserter absent(db, "absent", {"fdegree", "fexamno", "fregno", "fsubcode", "fabstype", "fqpcode"});
  // Stays null when the list is not wanted, so the error table is left untouched; the later uses
  // test the pointer instead of the flag.
  std::unique_ptr<Inserter> missing;
  if (missingList) {
    missing = std::make_unique<Inserter>(db, "error",
                                         std::vector<std::string>{"fdegree", "fexamno", "fregno", "fsubcode",
                                                                  "fdeleted", "fcollcode", "ferrtype"});
  }
  for (const Student& s : m.students) {
    if (!s.registered) continue;
    const Degree& d = m.degrees[s.degree];
    const bool twoValuations = noVal(d, 1) == "2";
    const std::vector<Paper>& papers = m.papers(d, 1);
    const CurrentExam cur = m.current(s);
    for (size_t i = 0; i < papers.size(); ++i) {
      const Paper& p = papers[i];
      const Entry& e = cur.entries[i];
      marks.row({text(d.code), text(kCurrentExam), text(s.regno), text(p.code()), null(), null(), null(),
                 null(), text(s.college), whole(1), null()});
      // An entry of kind Null still gets its TABULATE row, with null marks, whereas one of kind
      // Absent gets none.
      if (e.kind == Entry::Marks || e.kind == Entry::Null) {
        const Value v = e.kind == Entry::Null ? null() : marksValue(e.marks, m.schema);
        // With two valuations the second repeats the first, so a mark of 42 fills all four mark
        // columns. Otherwise the first two hold 42 and the last two hold -1, converted to the
        // column's kind.
        const Value second = twoValuations ? v : marksValue(-1, m.schema);
        tab.row({text(d.code), text(kCurrentExam), text(s.regno), text(p.code()), text(s.college),
                 text(s.regno), text(p.ia ? "I" : "N"), whole(kEntryStamp), text(p.qpcode), v, v, second,
                 second, null(), text("ENTRY"), text(e.answerBook)});
      }
      // Tested apart from the marks above: an entry that has both marks and an absenceType appears
      // in both tables. Kind Absent is recorded as A, whatever its absenceType says.
      if (e.kind == Entry::Absent || !e.absenceType.empty()) {
        absent.row({text(d.code), text(kCurrentExam), text(s.regno), text(p.code()),
                    text(e.kind == Entry::Absent ? "A" : e.absenceType), text(p.qpcode)});
      }
      if (missing && !e.hasMarks()) {
        missing->row({text(d.code), text(kCurrentExam), text(s.regno), text(p.code()), null(),
                      text(s.college), text("MARKS MISSING")});
      }
    }
  }
  if (Status st = marks.finish(); !st.ok()) return st;
  if (Status st = tab.finish(); !st.ok()) return st;
  if (Status st = absent.finish(); !st.ok()) return st;
  return missing ? missing->finish() : Status::OK();
}

// Subjects renamed between the examinations, for the per-subject scheme: each subject of exam A maps
// to the subject of exam B in the same place; the dummy subject has no successor.
Status writeSubjectMapping(SampleTarget& db, const Model& m) {
  Inserter t(db, "covid_mapsub", {"fprevdeg", "fprevexam", "fprevsub", "fsubcode", "fdegree", "fexamno"});
  for (const Degree& d : m.degrees) {
    for (const Subject& sub : m.subjects(d, 0)) {
      if (sub.dummy) continue;
      // The successor is looked up in exam B (index 1) by the subject's number, so the two
      // examinations must number their subjects alike.
      t.row({text(d.code), text("A"), text(sub.code), text(m.subjectCode(d, 1, sub.number)), text(d.code),
             text(kCurrentExam)});
    }
  }
  return t.finish();
}

// ---- The earlier examinations of code 018 ----------------------------------------------------

Status writeEarlierExaminations(SampleTarget& db, const Model& m, int database) {
  std::vector<std::unique_ptr<Inserter>> results, marks;
  // Position in both vectors equals the exam index, which lets er.exam pick the inserter directly.
  // All the tables are opened up front, since the rows arrive by student and not by examination.
  for (int e = 0; e < kLetters; ++e) {
    results.push_back(std::make_unique<Inserter>(db, "result" + letterOf(e), kResultColumns));
    marks.push_back(std::make_unique<Inserter>(db, "marks" + letterOf(e), kMarksColumns));
  }
  const Sitting sitting = earlierSitting(database);
  for (const Student& s : m.students) {
    // A student's list can span several databases, so it is filtered down to the one being written
    // and asked for again when the next database's turn comes.
    for (const EarlierResult& er : m.earlier(s)) {
      if (er.database != database) continue;
      const Degree& d = m.degrees[s.degree];
      const std::string l = letterOf(er.exam);
      results[er.exam]->row({text(d.code), text(l), text(s.regno), text(s.college),
                             text(er.active ? "T" : "F"), er.result, whole(sitting.year), text(sitting.type),
                             whole(std::llround(er.total)), null(), whole(1)});
      const std::vector<Paper>& papers = m.papers(d, er.exam);
      for (size_t i = 0; i < papers.size(); ++i) {
        marksRow(*marks[er.exam], m, s, l, papers[i], er.marks[i]);
      }
    }
  }
  for (int e = 0; e < kLetters; ++e) {
    if (Status st = results[e]->finish(); !st.ok()) return st;
    if (Status st = marks[e]->finish(); !st.ok()) return st;
  }
  return Status::OK();
}

// ---- Databases -------------------------------------------------------------------------------

// What one database of the sample holds besides control, degree and subject.
struct Contents {
  // The defaults describe a database with students and no examination, so plan() names just the
  // differences. It does so with designated initializers, which must follow the order of these
  // fields.
  bool students = true;       // student
  bool previous = false;      // resultA, marksA, credits
  bool current = false;       // resultB, marksB, TABULATE, absent
  bool missingList = false;   // error, with the current examination (code 018)
  bool finalResults = false;  // the repeaters' results of the degree's final examination (code 018)
  bool mapping = false;       // covid_mapsub
  int earlier = -1;           // index in kEarlierDatabases: that sitting's results and marks (code 018)
};

struct Database {
  std::string name;
  Contents contents;
};

// The databases of the sample and what each holds. Separate: EXAM (for code 018 the current
// examination too), PREV, CURR. Merged: EXAM holds all three, for a server that refuses a
// select-into from another database. The eleven earlier databases either way.
std::vector<Database> plan(const SampleOptions& o) {
  const bool code018 = o.univCode == "018";
  std::vector<Database> dbs;
  const std::string exam(tables::kExamDb);
  if (o.merged) {
    dbs.push_back({exam,
                   {.previous = true,
                    .current = true,
                    .missingList = code018,
                    .finalResults = code018,
                    .mapping = true}});
  } else {
    // With code 018 the current examination goes into both EXAM and CURR, but the missing-marks
    // list and the final results into EXAM alone.
    dbs.push_back({exam, {.current = code018, .missingList = code018, .finalResults = code018}});
    dbs.push_back({kPrevDb, {.previous = true}});
    dbs.push_back({kCurrDb, {.current = true, .mapping = true}});
  }
  // Other codes get these databases as well, but with earlier at -1 they hold just control, degree
  // and subject.
  for (size_t i = 0; i < kEarlierDatabases.size(); ++i) {
    dbs.push_back({std::string(kEarlierDatabases[i]),
                   {.students = false, .earlier = code018 ? static_cast<int>(i) : -1}});
  }
  return dbs;
}

// The do-while makes the macro a single statement, so it can follow an if without braces, as it
// does below. A comma in expr must lie within parentheses, or the preprocessor takes it for a
// second argument.
#define RETURN_IF_FAILED(expr)                   \
  do {                                           \
    if (Status s_ = (expr); !s_.ok()) return s_; \
  } while (0)

// Opens the database, runs each writer in a transaction of its own, and on close adds the row count
// of every table written to the summary.
class DatabaseWriter {
 public:
  DatabaseWriter(SampleTarget& target, SampleSummary* summary) : target_(target), summary_(summary) {}

  Status open(const std::string& name, const SchemaOptions& schema) {
    name_ = name;
    // The target is reused for one database after another, so its counts start afresh here;
    // otherwise close() would report the previous database's rows again.
    target_.clearCounts();
    return target_.open(name, schema);
  }
  // A failing writer returns before commit(), while the tables written by earlier calls are
  // already committed.
  template <typename F>
  Status write(F&& writer) {
    RETURN_IF_FAILED(target_.begin());
    RETURN_IF_FAILED(writer(target_));
    return target_.commit();
  }
  // Reads the counts before the target is closed. A database whose writing fails returns without
  // coming here and so adds nothing to the summary.
  Status close() {
    for (const auto& [table, rows] : target_.counts()) summary_->tables.push_back({name_, table, rows});
    return target_.close();
  }

 private:
  SampleTarget& target_;
  SampleSummary* summary_;
  std::string name_;
};

Status writeDatabase(SampleTarget& target, const Database& db, const Model& m, const SampleOptions& o,
                     SampleSummary* summary) {
  const Contents& c = db.contents;
  DatabaseWriter w(target, summary);
  RETURN_IF_FAILED(w.open(db.name, o.schema));
  RETURN_IF_FAILED(w.write([&](SampleTarget& t) { return writeControl(t, o.univCode); }));
  RETURN_IF_FAILED(w.write([&](SampleTarget& t) { return writeDegrees(t, m); }));
  RETURN_IF_FAILED(w.write([&](SampleTarget& t) { return writeSubjects(t, m); }));
  if (c.students) RETURN_IF_FAILED(w.write([&](SampleTarget& t) { return writeStudents(t, m); }));
  if (c.previous) RETURN_IF_FAILED(w.write([&](SampleTarget& t) { return writePreviousExam(t, m); }));
  if (c.current) {
    RETURN_IF_FAILED(w.write([&](SampleTarget& t) { return writeCurrentResults(t, m, 1); }));
    RETURN_IF_FAILED(w.write([&](SampleTarget& t) { return writeCurrentExam(t, m, c.missingList); }));
  }
  if (c.finalResults) {
    // Taken from the first degree for all repeaters: six examinations give index 5. It must not
    // come out as 1, which writeCurrentResults reads as exam B.
    const int last = m.degrees[0].examinations - 1;
    RETURN_IF_FAILED(w.write([&](SampleTarget& t) { return writeCurrentResults(t, m, last); }));
  }
  if (c.mapping) RETURN_IF_FAILED(w.write([&](SampleTarget& t) { return writeSubjectMapping(t, m); }));
  if (c.earlier >= 0) {
    RETURN_IF_FAILED(w.write([&](SampleTarget& t) { return writeEarlierExaminations(t, m, c.earlier); }));
  }
  return w.close();
}

}  // namespace

std::vector<std::string> sampleDatabases(const SampleOptions& options) {
  std::vector<std::string> names;
  for (const Database& db : plan(options)) names.push_back(db.name);
  return names;
}

Status generateSample(const SampleOptions& o, SampleTarget& target, SampleSummary* summary) {
  *summary = SampleSummary();
  // Guards front() below, which needs at least one student, and does so before prepare() is given
  // the target's databases.
  if (o.students < 1) return Status::Failure(errnum::kInvalidProcedureCall, "--students must be at least 1");
  const std::vector<Database> dbs = plan(o);
  RETURN_IF_FAILED(target.prepare(sampleDatabases(o), o.replace));
  const Model m(o.students, o.seed, o.schema);
  summary->firstRegno = m.students.front().regno;
  // Relies on the first degree's students coming first in the list: with 200 of them the last is
  // at index 199.
  summary->lastRegno = m.students[m.degrees[0].count - 1].regno;
  for (const Database& db : dbs) RETURN_IF_FAILED(writeDatabase(target, db, m, o, summary));
  if (o.workbook.empty()) return Status::OK();
  return writeCollegeWorkbook(o.workbook, m, o.workbookRows, summary);
}

Status generateSample(const SampleOptions& options, SampleSummary* summary) {
  // The caller's options are const, so the default workbook name goes into a copy. The caller does
  // not see it there.
  SampleOptions o = options;
  if (o.workbook.empty()) o.workbook = pathText(filePath(o.folder) / kWorkbookFile);
  if (o.replace) {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing, and ec is not looked at. A
    // workbook that was not there is no error either.
    std::filesystem::remove(filePath(o.workbook), ec);
  }
  std::unique_ptr<SampleTarget> target = embeddedTarget(o.folder);
  return generateSample(o, *target, summary);
}

}  // namespace quorvex::sample
