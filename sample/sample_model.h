// What the sample holds, before it is written: degrees, their papers per examination, students, and
// each student's marks, drawn from a per-student random stream so that every table that mentions a
// student (the totals in `student`, the rows of `marksA`) tells the same story.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/value.h"
#include "sample/schema.h"

namespace quorvex::sample {

constexpr int kLetters = 10;  // examinations A..J
inline std::string letterOf(int exam) { return std::string(1, static_cast<char>('A' + exam)); }

// A random stream fixed by the seed, by whom it is for (a student) and by what for. Every student
// has streams of its own, so that the same student is drawn alike whichever table asks, and a
// stream is cheap to start (a student's streams are started several times per sample). The
// sequence and the distributions are done here, so that they do not differ between standard
// libraries.
class Random {
 public:
  Random(std::uint32_t seed, std::uint32_t subject, std::uint32_t purpose);
  std::uint32_t below(std::uint32_t n) { return n == 0 ? 0 : next() % n; }
  bool percent(std::uint32_t p) { return below(100) < p; }
  double unit() { return next() / 4294967296.0; }  // [0, 1)

 private:
  std::uint32_t next();
  std::uint64_t state_;
};

struct Sitting {
  int year;
  std::string type;  // "APR" or "OCT"
};
// The sitting at which a degree holds its examination `exam` (B, the current one, is April 2020).
Sitting degreeSitting(int exam);
// The sitting of earlier database `index` of kEarlierDatabases (OCT15 is October 2015).
Sitting earlierSitting(int index);

struct Degree {
  std::string code;  // "BSC"
  std::string name;
  std::string letters;  // in the register numbers: "BS"
  char prefix;          // first character of its subject codes
  int examinations;     // rows in `degree`: A up to this many
  int first;            // index of its first student in Model::students
  int count;
};
// Number of valuations: the current examination of BSC is valued twice.
std::string noVal(const Degree& d, int exam);

struct Paper {
  std::string subcode;   // four characters: prefix, examination letter, two digits ("SB01")
  std::string ssubcode;  // "0" the main component
  std::string name, shortName, qpcode;
  int smax = 0, subjectMax = 0, valmax = 0, credits = 0;
  int subject = 0;  // number of the subject within the examination, from 1
  bool theory = true, ia = false, retain = false, dummy = false;
  std::string code() const { return subcode + ssubcode; }
};

struct Subject {
  std::string code;
  int number = 0;
  bool dummy = false;
};

struct Student {
  int degree = 0;
  int global = 0;  // index in Model::students
  std::string regno, name, college, dob;
  bool female = false;
  bool registered = true;     // has a row in resultB
  bool active = true;         // that row is the active one
  bool repeatsFinal = false;  // also sits the degree's final examination (code 018's left-out list)
  double ability = 0.6;       // share of the maximum the student usually scores
  // Totals of the previous examination as `student` holds them (from previous()).
  bool prevTotals = true;
  double prevMarks = 0, prevMax = 0;
};

struct PaperMarks {
  double marks = 0;
  double grace = -1;  // -1: null
  bool pass = true;
  std::string passMethod;  // empty: null
};

struct SubjectTotal {
  std::string subcode;
  double outOf100 = 0;
  int credits = 0;
  std::string passMethod;
};

// The student's previous examination, A.
struct PrevExam {
  bool absent = false;      // sat nothing: no result or marks rows, total 0
  bool nullTotals = false;  // totals never computed into `student`
  bool active = true;
  bool passed = true;
  Value result;  // 'P', 'F', 'W', empty or null
  double totalMarks = 0, totalMax = 0;
  std::vector<PaperMarks> marks;  // one per paper of exam A, in Model::papers order
  std::vector<SubjectTotal> subjects;
};

// What is already entered for one paper of the current examination.
struct Entry {
  enum Kind { None, Absent, Null, Marks };
  Kind kind = None;
  double marks = -1;        // for Marks; -1 is "no marks" as Quorvex writes it
  std::string absenceType;  // another absence than 'A', kept beside the entry
  std::string answerBook;
  bool hasMarks() const { return kind == Marks && marks > -1; }
};

struct CurrentExam {
  std::vector<Entry> entries;  // one per paper of exam B
};

struct EarlierResult {
  int database = 0;  // index in kEarlierDatabases
  int exam = 0;
  bool active = true;
  Value result;
  double total = 0;
  std::vector<PaperMarks> marks;  // one per paper of that examination
};

class Model {
 public:
  Model(int students, std::uint32_t seed, const SchemaOptions& schema);

  std::vector<Degree> degrees;  // the demonstration degree BSC first
  std::vector<Student> students;
  SchemaOptions schema;

  const std::vector<Paper>& papers(const Degree& d, int exam) const;
  const std::vector<Subject>& subjects(const Degree& d, int exam) const;
  std::string subjectCode(const Degree& d, int exam, int number) const;
  std::uint32_t seed() const { return seed_; }

  PrevExam previous(const Student& s) const;
  CurrentExam current(const Student& s) const;
  // The student's results in the earlier databases of code 018: none to three sittings.
  std::vector<EarlierResult> earlier(const Student& s) const;

 private:
  int degreeIndex(const Degree& d) const { return static_cast<int>(&d - degrees.data()); }
  PaperMarks paperMarks(Random& r, const Paper& p, double ability) const;

  std::uint32_t seed_;
  std::vector<std::vector<std::vector<Paper>>> papers_;      // [degree][exam]
  std::vector<std::vector<std::vector<Subject>>> subjects_;  // [degree][exam]
};

}  // namespace quorvex::sample
