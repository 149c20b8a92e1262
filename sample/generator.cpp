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

#include "db/tables.h"
#include "db/value.h"
#include "sample/college_workbook.h"
#include "sample/sample_db.h"
#include "sample/sample_model.h"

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
  if (schema.wholeNumberMarks) return whole(static_cast<long long>(std::llround(marks)));
  return number(marks);
}
Value totalValue(double total, const SchemaOptions& schema) {
  if (schema.decimalTotals) return number(total);
  return whole(static_cast<long long>(std::llround(total)));
}

// ---- Tables shared by every database -------------------------------------------------------

Status writeControl(SampleDb& db, const std::string& code) {
  Inserter t(db, "control", {"funivcode", "funivname", "fcurrexam"});
  t.row({text(code), text("SAMPLE UNIVERSITY"), text(kCurrentExam)});
  return t.finish();
}

Status writeDegrees(SampleDb& db, const Model& m) {
  Inserter t(db, "degree",
             {"fdegree", "fexamno", "fdegname", "fnoval", "fyear", "fexamtype", "fnextexam",
              "fduration"});
  for (const Degree& d : m.degrees) {
    for (int e = 0; e < d.examinations; ++e) {
      const Sitting s = degreeSitting(e);
      const bool last = e + 1 == d.examinations;
      t.row({text(d.code), text(letterOf(e)), text(d.name), text(noVal(d, e)), whole(s.year),
             text(s.type), last ? (e % 2 == 0 ? null() : text("")) : text(letterOf(e + 1)),
             whole(d.examinations / 2)});
    }
  }
  return t.finish();
}

Status writeSubjects(SampleDb& db, const Model& m) {
  Inserter t(db, "subject",
             {"fdegree", "fexamno", "fsubcode", "fssubcode", "fsubname", "fsubshort", "fqpcode",
              "fsmaxmarks", "fmaxmarks", "fvalmax", "ftheory", "fintass", "fretain", "fcredits",
              "fminmarks", "fsubtype"});
  for (const Degree& d : m.degrees) {
    for (int e = 0; e < kLetters; ++e) {
      for (const Paper& p : m.papers(d, e)) {
        t.row({text(d.code), text(letterOf(e)), text(p.subcode), text(p.ssubcode), text(p.name),
               text(p.shortName), text(p.qpcode), totalValue(p.smax, m.schema),
               totalValue(p.subjectMax, m.schema), totalValue(p.valmax, m.schema),
               text(p.theory ? "T" : "P"), p.ia ? text("T") : (p.ssubcode == "0" ? null() : text("F")),
               p.ia ? text(p.retain ? "T" : "F") : null(), totalValue(p.credits, m.schema),
               whole(std::lround(p.smax * 0.35)), text(p.ia ? "IA" : (p.theory ? "TH" : "PR"))});
      }
    }
  }
  return t.finish();
}

Status writeStudents(SampleDb& db, const Model& m) {
  std::vector<std::string> columns = {"fdegree", "fregno", "fname", "fexamno", "fcollcode",
                                      "fsex", "fdob"};
  for (char letter : kExamLetters) {
    columns.push_back(std::string("fmarks") + letter);
    columns.push_back(std::string("fmaxmarks") + letter);
  }
  Inserter t(db, "student", columns);
  std::vector<Value> row;
  for (const Student& s : m.students) {
    row = {text(m.degrees[s.degree].code), text(s.regno), text(s.name), text(kCurrentExam),
           text(s.college), text(s.female ? "F" : "M"), text(s.dob)};
    for (int e = 0; e < kLetters; ++e) {
      const bool known = e == 0 && s.prevTotals;
      row.push_back(known ? totalValue(s.prevMarks, m.schema) : null());
      row.push_back(known ? totalValue(s.prevMax, m.schema) : null());
    }
    t.row(row);
  }
  return t.finish();
}

const std::vector<std::string> kResultColumns = {"fdegree", "fexamno", "fregno", "fcollcode",
                                                 "factive", "fresult", "fyear", "fexamtype",
                                                 "ftotal", "fclass", "fattempt"};
const std::vector<std::string> kMarksColumns = {"fdegree", "fexamno", "fregno", "fsubcode",
                                                "fmarks", "fgracemark", "fpass", "fpassmth",
                                                "fcollcode", "fattempt", "fgrade"};

void marksRow(Inserter& t, const Model& m, const Student& s, const std::string& exam,
              const Paper& p, const PaperMarks& pm) {
  t.row({text(m.degrees[s.degree].code), text(exam), text(s.regno), text(p.code()),
         marksValue(pm.marks, m.schema), pm.grace < 0 ? null() : marksValue(pm.grace, m.schema),
         text(pm.pass ? "T" : "F"), pm.passMethod.empty() ? null() : text(pm.passMethod),
         text(s.college), whole(1), text(pm.pass ? "B" : "F")});
}

// ---- The previous examination (A): results, marks and credits in one pass ---------------------

Status writePreviousExam(SampleDb& db, const Model& m) {
  Inserter results(db, "resultA", kResultColumns);
  Inserter marks(db, "marksA", kMarksColumns);
  Inserter credits(db, "credits",
                   {"fdegree", "fexamno", "fregno", "fsubcode", "fsecmarks", "fpassmth",
                    "fcredits", "fgrade"});
  const Sitting sitting = degreeSitting(0);
  for (const Student& s : m.students) {
    const PrevExam prev = m.previous(s);
    if (prev.absent) continue;
    const Degree& d = m.degrees[s.degree];
    results.row({text(d.code), text("A"), text(s.regno), text(s.college),
                 text(prev.active ? "T" : "F"), prev.result, whole(sitting.year),
                 text(sitting.type), whole(std::llround(prev.totalMarks)),
                 text(prev.passed ? "II" : ""), whole(1)});
    const std::vector<Paper>& papers = m.papers(d, 0);
    for (size_t i = 0; i < papers.size(); ++i) marksRow(marks, m, s, "A", papers[i], prev.marks[i]);
    // Out of 100 per subject, as the credit-based scheme records them.
    for (const SubjectTotal& st : prev.subjects) {
      credits.row({text(d.code), text("A"), text(s.regno), text(st.subcode),
                   marksValue(st.outOf100, m.schema),
                   st.passMethod.empty() ? null() : text(st.passMethod),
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
Status writeCurrentResults(SampleDb& db, const Model& m, int exam) {
  Inserter t(db, "result" + letterOf(exam), kResultColumns);
  const Sitting sitting = degreeSitting(exam);
  const bool finalExam = exam != 1;
  for (const Student& s : m.students) {
    if (finalExam ? !s.repeatsFinal : !s.registered) continue;
    t.row({text(m.degrees[s.degree].code), text(letterOf(exam)), text(s.regno), text(s.college),
           text(finalExam || s.active ? "T" : "F"), finalExam ? text("F") : null(),
           whole(sitting.year), text(sitting.type), null(), null(), whole(finalExam ? 2 : 1)});
  }
  return t.finish();
}

// Marks rows laid out for every registered paper (Quorvex does so before any marks are entered),
// the marks entered so far in TABULATE, the absences and, for code 018, the missing-marks list that
// Quorvex's computation leaves: every registered paper without marks.
Status writeCurrentExam(SampleDb& db, const Model& m, bool missingList) {
  Inserter marks(db, "marksB", kMarksColumns);
  Inserter tab(db, "TABULATE",
               {"fdegree", "fexamno", "fregno", "fsubcode", "fpacket", "fregcode", "fmetype",
                "fentord", "fqpcode", "fmarks11", "fmarks12", "fmarks21", "fmarks22", "fdeleted",
                "fuser", "fansbook"});
  Inserter absent(db, "absent",
                  {"fdegree", "fexamno", "fregno", "fsubcode", "fabstype", "fqpcode"});
  std::unique_ptr<Inserter> missing;
  if (missingList) {
    missing = std::make_unique<Inserter>(
        db, "error",
        std::vector<std::string>{"fdegree", "fexamno", "fregno", "fsubcode", "fdeleted",
                                 "fcollcode", "ferrtype"});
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
      marks.row({text(d.code), text(kCurrentExam), text(s.regno), text(p.code()), null(), null(),
                 null(), null(), text(s.college), whole(1), null()});
      if (e.kind == Entry::Marks || e.kind == Entry::Null) {
        const Value v = e.kind == Entry::Null ? null() : marksValue(e.marks, m.schema);
        const Value second = twoValuations ? v : marksValue(-1, m.schema);
        tab.row({text(d.code), text(kCurrentExam), text(s.regno), text(p.code()), text(s.college),
                 text(s.regno), text(p.ia ? "I" : "N"), whole(kEntryStamp), text(p.qpcode), v, v,
                 second, second, null(), text("ENTRY"), text(e.answerBook)});
      }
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
Status writeSubjectMapping(SampleDb& db, const Model& m) {
  Inserter t(db, "covid_mapsub",
             {"fprevdeg", "fprevexam", "fprevsub", "fsubcode", "fdegree", "fexamno"});
  for (const Degree& d : m.degrees) {
    for (const Subject& sub : m.subjects(d, 0)) {
      if (sub.dummy) continue;
      t.row({text(d.code), text("A"), text(sub.code), text(m.subjectCode(d, 1, sub.number)),
             text(d.code), text(kCurrentExam)});
    }
  }
  return t.finish();
}

// ---- The earlier examinations of code 018 ----------------------------------------------------

Status writeEarlierExaminations(SampleDb& db, const Model& m, int database) {
  std::vector<std::unique_ptr<Inserter>> results, marks;
  for (int e = 0; e < kLetters; ++e) {
    results.push_back(std::make_unique<Inserter>(db, "result" + letterOf(e), kResultColumns));
    marks.push_back(std::make_unique<Inserter>(db, "marks" + letterOf(e), kMarksColumns));
  }
  const Sitting sitting = earlierSitting(database);
  for (const Student& s : m.students) {
    for (const EarlierResult& er : m.earlier(s)) {
      if (er.database != database) continue;
      const Degree& d = m.degrees[s.degree];
      const std::string l = letterOf(er.exam);
      results[er.exam]->row({text(d.code), text(l), text(s.regno), text(s.college),
                             text(er.active ? "T" : "F"), er.result, whole(sitting.year),
                             text(sitting.type), whole(std::llround(er.total)), null(), whole(1)});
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

// Creates the database, then runs each writer in its own transaction; on close records the row
// count of every table written.
class DatabaseWriter {
 public:
  DatabaseWriter(const SampleOptions& o, SampleSummary* summary) : o_(o), summary_(summary) {}

  Status open(const std::string& name) {
    name_ = name;
    if (Status s = createExamDatabase(o_.folder, name, o_.schema); !s.ok()) return s;
    return db_.open((std::filesystem::path(o_.folder) / (name + ".sqlite")).string());
  }
  template <typename F>
  Status write(F&& writer) {
    if (Status s = db_.begin(); !s.ok()) return s;
    if (Status s = writer(db_); !s.ok()) return s;
    return db_.commit();
  }
  Status close() {
    for (const auto& [table, rows] : db_.counts()) summary_->tables.push_back({name_, table, rows});
    return db_.close();
  }

 private:
  const SampleOptions& o_;
  SampleSummary* summary_;
  SampleDb db_;
  std::string name_;
};

#define RETURN_IF_FAILED(expr)        \
  do {                                \
    if (Status s_ = (expr); !s_.ok()) \
      return s_;                      \
  } while (0)

Status writeCommon(DatabaseWriter& w, const Model& m, const SampleOptions& o, bool students) {
  RETURN_IF_FAILED(w.write([&](SampleDb& db) { return writeControl(db, o.univCode); }));
  RETURN_IF_FAILED(w.write([&](SampleDb& db) { return writeDegrees(db, m); }));
  RETURN_IF_FAILED(w.write([&](SampleDb& db) { return writeSubjects(db, m); }));
  if (students) RETURN_IF_FAILED(w.write([&](SampleDb& db) { return writeStudents(db, m); }));
  return Status::OK();
}

Status writeExam(const SampleOptions& o, const Model& m, SampleSummary* summary) {
  DatabaseWriter w(o, summary);
  RETURN_IF_FAILED(w.open(std::string(tables::kExamDb)));
  RETURN_IF_FAILED(writeCommon(w, m, o, true));
  if (o.univCode == "018") {
    RETURN_IF_FAILED(w.write([&](SampleDb& db) { return writeCurrentResults(db, m, 1); }));
    RETURN_IF_FAILED(w.write([&](SampleDb& db) { return writeCurrentExam(db, m, true); }));
    const int last = m.degrees[0].examinations - 1;
    RETURN_IF_FAILED(w.write([&](SampleDb& db) { return writeCurrentResults(db, m, last); }));
  }
  return w.close();
}

Status writePrevious(const SampleOptions& o, const Model& m, SampleSummary* summary) {
  DatabaseWriter w(o, summary);
  RETURN_IF_FAILED(w.open(kPrevDb));
  RETURN_IF_FAILED(writeCommon(w, m, o, true));
  RETURN_IF_FAILED(w.write([&](SampleDb& db) { return writePreviousExam(db, m); }));
  return w.close();
}

Status writeCurrentDb(const SampleOptions& o, const Model& m, SampleSummary* summary) {
  DatabaseWriter w(o, summary);
  RETURN_IF_FAILED(w.open(kCurrDb));
  RETURN_IF_FAILED(writeCommon(w, m, o, true));
  RETURN_IF_FAILED(w.write([&](SampleDb& db) { return writeCurrentResults(db, m, 1); }));
  RETURN_IF_FAILED(w.write([&](SampleDb& db) { return writeCurrentExam(db, m, false); }));
  RETURN_IF_FAILED(w.write([&](SampleDb& db) { return writeSubjectMapping(db, m); }));
  return w.close();
}

Status writeEarlier(const SampleOptions& o, const Model& m, SampleSummary* summary) {
  for (size_t i = 0; i < kEarlierDatabases.size(); ++i) {
    DatabaseWriter w(o, summary);
    RETURN_IF_FAILED(w.open(std::string(kEarlierDatabases[i])));
    RETURN_IF_FAILED(writeCommon(w, m, o, false));
    if (o.univCode == "018") {
      RETURN_IF_FAILED(w.write([&](SampleDb& db) {
        return writeEarlierExaminations(db, m, static_cast<int>(i));
      }));
    }
    RETURN_IF_FAILED(w.close());
  }
  return Status::OK();
}

Status prepareFolder(const SampleOptions& o) {
  std::error_code ec;
  std::filesystem::create_directories(o.folder, ec);
  if (ec) return Status::Failure(errnum::kPathNotFound, "Cannot make " + o.folder + ": " + ec.message());
  if (!o.replace) return Status::OK();
  std::vector<std::string> names = {std::string(tables::kExamDb), kPrevDb, kCurrDb};
  for (std::string_view n : kEarlierDatabases) names.emplace_back(n);
  for (const std::string& n : names) {
    for (const char* suffix : {".sqlite", ".sqlite-wal", ".sqlite-shm"}) {
      std::filesystem::remove(std::filesystem::path(o.folder) / (n + suffix), ec);
    }
  }
  std::filesystem::remove(std::filesystem::path(o.folder) / kWorkbookFile, ec);
  return Status::OK();
}

}  // namespace

Status generateSample(const SampleOptions& o, SampleSummary* summary) {
  *summary = SampleSummary();
  if (o.students < 1) return Status::Failure(errnum::kInvalidProcedureCall, "--students must be at least 1");
  RETURN_IF_FAILED(prepareFolder(o));
  const Model m(o.students, o.seed, o.schema);
  summary->firstRegno = m.students.front().regno;
  summary->lastRegno = m.students[m.degrees[0].count - 1].regno;
  RETURN_IF_FAILED(writeExam(o, m, summary));
  RETURN_IF_FAILED(writePrevious(o, m, summary));
  RETURN_IF_FAILED(writeCurrentDb(o, m, summary));
  RETURN_IF_FAILED(writeEarlier(o, m, summary));
  return writeCollegeWorkbook((std::filesystem::path(o.folder) / kWorkbookFile).string(), m,
                              o.workbookRows, summary);
}

}  // namespace quorvex::sample
