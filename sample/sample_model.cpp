/*
 * Draws a sample's papers, students and marks from seeded random streams. The Model constructor
 * lays out papers per degree and examination first, because drawing a student already needs them:
 * it calls previous() to copy that examination's totals into the student. previous(), current()
 * and earlier() store nothing; each restarts its own stream from the seed, the student's index and
 * a purpose, so repeated calls agree. Within a stream the order of draws is part of the result:
 * adding, dropping or moving one changes what is drawn after it.
 */
#include "sample/sample_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "sample/generator.h"

namespace quorvex::sample {
namespace {

// Purposes of the random streams.
enum Purpose : std::uint32_t { kBase = 1, kPrevious, kCurrent, kEarlier };

// One component of a subject in the examination scheme every examination follows.
struct Component {
  const char* ssubcode;
  int smax;
  bool theory;
  bool ia;
  bool retain;
};

// The smax values of a subject's components must add up to maxMarks, as 60 + 20 + 20 = 100 for
// Physics: previous() divides by maxMarks to scale a subject to 100. The two-element arrays are
// indexed by position in Model::degrees.
struct SubjectScheme {
  const char* name[2];  // per degree: BSC, BCOM
  const char* shortName[2];
  int maxMarks;
  int credits;
  bool dummy;
  std::vector<Component> components;
};

// Theory papers with a retained IA component, theory and practical, two theory papers sharing one
// IA component, an IA component that is not retained, a dummy subject. Eight papers per student
// carry a retained IA component.
const std::vector<SubjectScheme>& scheme() {
  static const std::vector<SubjectScheme> s = {
      {{"English", "English"},
       {"ENG", "ENG"},
       100,
       4,
       false,
       {{"0", 80, true, false, false}, {"2", 20, true, true, true}}},
      {{"Physics", "Accountancy"},
       {"PHY", "ACC"},
       100,
       4,
       false,
       {{"0", 60, true, false, false}, {"1", 20, false, false, false}, {"2", 20, true, true, true}}},
      {{"Chemistry", "Business Economics"},
       {"CHE", "BEC"},
       100,
       4,
       false,
       {{"0", 60, true, false, false}, {"1", 30, false, false, false}, {"2", 10, true, true, true}}},
      {{"Environmental Studies", "Environmental Studies"},
       {"EVS", "EVS"},
       50,
       2,
       false,
       {{"0", 40, true, false, false}, {"1", 10, true, true, false}}},
      {{"Mathematics", "Business Mathematics"},
       {"MAT", "BMA"},
       100,
       4,
       false,
       {{"0", 35, true, false, false}, {"1", 35, true, false, false}, {"2", 30, true, true, true}}},
      {{"Audit Course", "Audit Course"}, {"DUMMY", "DUMMY"}, 50, 0, true, {{"0", 50, true, false, false}}},
      {{"Computer Science", "Computer Applications"},
       {"CSC", "CAP"},
       100,
       3,
       false,
       {{"0", 80, true, false, false}, {"2", 20, true, true, true}}},
  };
  return s;
}

// Each name takes one draw whatever the list's length, so resizing a list changes the names but
// not the draws that follow.
const std::array<const char*, 16> kFirstNames = {"ANIL",  "PRIYA", "RAHUL", "DIVYA", "SURESH", "LAKSHMI",
                                                 "ARUN",  "MEERA", "VIJAY", "KAVYA", "RAJESH", "ANJALI",
                                                 "KIRAN", "SNEHA", "MANOJ", "POOJA"};
const std::array<const char*, 12> kLastNames = {"KUMAR",  "NAIR",  "RAO",   "REDDY", "SHARMA", "IYER",
                                                "PILLAI", "GOWDA", "MENON", "DAS",   "VARMA",  "SINGH"};
// Colleges, the first ones larger.
const std::array<const char*, 6> kColleges = {"C101", "C102", "C103", "C104", "C105", "C106"};

std::string college(Random& r) {
  const std::uint32_t x = r.below(100);
  if (x < 30) return kColleges[0];
  if (x < 55) return kColleges[1];
  if (x < 72) return kColleges[2];
  if (x < 85) return kColleges[3];
  if (x < 95) return kColleges[4];
  return kColleges[5];
}

// One draw decides. For an active row 0 to 2 gives W, 3 and 4 an empty text, 5 null, and the rest
// P or F. An inactive row is never W; its 0 to 4 all give the empty text.
Value resultOf(Random& r, bool active, bool passed) {
  const std::uint32_t x = r.below(100);
  if (active && x < 3) return Value(std::string("W"));
  if (x < 5) return Value(std::string(""));
  if (x < 6) return Value();
  return Value(std::string(passed ? "P" : "F"));
}

}  // namespace

// The + 1 keeps subject 0 from dropping out of the mix, since its product would be zero.
Random::Random(std::uint32_t seed, std::uint32_t subject, std::uint32_t purpose)
    : state_(seed * 0x9E3779B97F4A7C15ULL ^ (subject + 1) * 0xC2B2AE3D27D4EB4FULL ^
             (purpose + 1) * 0x165667B19E3779F9ULL) {}

std::uint32_t Random::next() {
  // splitmix64: a fixed, well-mixed sequence from any starting state.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

// Two sittings a year, starting in October: exam 0 is OCT 2019, exam 1 is APR 2020 and exam 2 is
// OCT 2020.
Sitting degreeSitting(int exam) { return Sitting{2019 + (exam + 1) / 2, exam % 2 == 0 ? "OCT" : "APR"}; }

// The database name must be three letters followed by the digits of the year, as std::stoi throws
// when it finds no number. The index is not checked.
Sitting earlierSitting(int index) {
  const std::string_view name = kEarlierDatabases[index];
  return Sitting{2000 + std::stoi(std::string(name.substr(3))), std::string(name.substr(0, 3))};
}

std::string noVal(const Degree& d, int exam) { return d.code == "BSC" && exam == 1 ? "2" : "1"; }

// The serial runs from 0001 to 9999 and then moves to the next leading number: with letters BS,
// index 0 gives 20BS0001, 9998 gives 20BS9999 and 9999 gives 21BS0001.
std::string registerNumber(const std::string& letters, int index) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%s%04d", 20 + index / 9999, letters.c_str(), index % 9999 + 1);
  return buf;
}

Model::Model(int studentCount, std::uint32_t seed, const SchemaOptions& options)
    : schema(options), seed_(seed) {
  // BCOM comes on top of studentCount: 200 gives 20 more students, 30 gives the minimum of 5.
  const int bcom = std::max(5, studentCount / 10);
  degrees = {{"BSC", "BACHELOR OF SCIENCE", "BS", 'S', kLetters, 0, studentCount},
             {"BCOM", "BACHELOR OF COMMERCE", "BC", 'C', 4, studentCount, bcom}};

  for (const Degree& d : degrees) {
    // degreeIndex() subtracts addresses, so a Degree passed to this model must be a reference into
    // its own `degrees`; a copy gives a meaningless index.
    const int di = degreeIndex(d);
    papers_.emplace_back();
    subjects_.emplace_back();
    // All ten letters get papers, even for BCOM with its 4 examinations, because earlier() may
    // pick any letter for any student.
    for (int e = 0; e < kLetters; ++e) {
      std::vector<Paper> papers;
      std::vector<Subject> subjects;
      for (size_t k = 0; k < scheme().size(); ++k) {
        const SubjectScheme& sub = scheme()[k];
        const int number = static_cast<int>(k) + 1;
        subjects.push_back({subjectCode(d, e, number), number, sub.dummy});
        for (const Component& c : sub.components) {
          Paper p;
          p.subcode = subjectCode(d, e, number);
          p.ssubcode = c.ssubcode;
          p.name = std::string(sub.name[di]) +
                   (c.ia ? " - Internal Assessment" : (c.theory ? "" : " - Practical"));
          p.shortName = sub.shortName[di];
          char qp[48];
          // Degree, examination and subject have fixed widths before the component, which keeps
          // codes distinct: BSC, exam B, subject 2, component 1 gives 102021.
          std::snprintf(qp, sizeof qp, "%d%02d%02d%s", di + 1, e + 1, number, c.ssubcode);
          p.qpcode = qp;
          p.smax = c.smax;
          p.valmax = c.smax;
          p.subjectMax = sub.maxMarks;
          p.credits = sub.credits;
          p.subject = number;
          p.theory = c.theory;
          p.ia = c.ia;
          p.retain = c.retain;
          p.dummy = sub.dummy;
          papers.push_back(p);
        }
      }
      papers_.back().push_back(std::move(papers));
      subjects_.back().push_back(std::move(subjects));
    }
  }

  for (const Degree& d : degrees) {
    for (int i = 0; i < d.count; ++i) {
      Student s;
      s.degree = degreeIndex(d);
      s.global = static_cast<int>(students.size());
      // The stream depends on `global`, which must be set before this line and equals the index
      // the student gets in `students`.
      Random r(seed_, s.global, kBase);
      s.regno = registerNumber(d.letters, i);
      s.name = std::string(kFirstNames[r.below(kFirstNames.size())]) + " " +
               kLastNames[r.below(kLastNames.size())];
      s.female = r.percent(50);
      char dob[40];
      std::snprintf(dob, sizeof dob, "%04d-%02u-%02u", 2000 + static_cast<int>(r.below(3)), r.below(12) + 1,
                    r.below(28) + 1);
      s.dob = dob;
      s.college = college(r);
      s.registered = !r.percent(2);
      s.active = !r.percent(1);
      // Only BSC students use a draw here, because && skips percent() for the others.
      s.repeatsFinal = s.degree == 0 && r.percent(1);
      s.ability = 0.3 + 0.65 * r.unit();
      // previous() reads degree, global and ability, so it has to follow their assignment.
      const PrevExam prev = previous(s);
      s.prevTotals = !prev.nullTotals;
      s.prevMarks = prev.totalMarks;
      s.prevMax = prev.totalMax;
      students.push_back(s);
    }
  }
}

const std::vector<Paper>& Model::papers(const Degree& d, int exam) const {
  return papers_[degreeIndex(d)][exam];
}

const std::vector<Subject>& Model::subjects(const Degree& d, int exam) const {
  return subjects_[degreeIndex(d)][exam];
}

std::string Model::subjectCode(const Degree& d, int exam, int number) const {
  char code[32];
  std::snprintf(code, sizeof code, "%c%c%02d", d.prefix, 'A' + exam, number);
  return code;
}

// The pass mark is 35 percent rounded up: 13 for a maximum of 35. Marks up to 3 short of it may
// get grace, a whole number because the marks are floored first: 11.5 gets 13 - 11 = 2 and passes
// with 13.5. A grace of -1 stands for null, hence the max() with 0 wherever grace is added.
PaperMarks Model::paperMarks(Random& r, const Paper& p, double ability) const {
  PaperMarks m;
  const double share = std::clamp(ability + (r.unit() - 0.5) * 0.3, 0.0, 1.0);
  m.marks = std::round(share * p.smax);
  // Half marks occur where marks are kept as decimals.
  if (!schema.wholeNumberMarks && m.marks < p.smax && r.percent(8)) m.marks += 0.5;
  const double passMark = std::ceil(p.smax * 0.35);
  if (m.marks < passMark && m.marks + 3 >= passMark && r.percent(60)) {
    m.grace = passMark - std::floor(m.marks);  // grace just enough to pass
  } else if (r.percent(10)) {
    m.grace = 0;
  }
  m.pass = m.marks + std::max(m.grace, 0.0) >= passMark;
  if (p.ia) {
    m.passMethod = "INT";
  } else if (!p.dummy && r.percent(3)) {
    m.passMethod = "SUB-EX";  // exempted on an earlier attempt's marks
  } else if (m.pass && r.percent(15)) {
    m.passMethod = "REG";
  }
  return m;
}

PrevExam Model::previous(const Student& s) const {
  Random r(seed_, s.global, kPrevious);
  PrevExam prev;
  const Degree& d = degrees[s.degree];
  const std::vector<Paper>& papers = this->papers(d, 0);
  // Summed before the absence check, so an absent student still has a maximum beside the total of
  // 0. Dummy papers stay out: 550, not 600.
  for (const Paper& p : papers) {
    if (!p.dummy) prev.totalMax += p.smax;
  }
  prev.absent = r.percent(3);
  prev.nullTotals = !prev.absent && r.percent(2);
  if (prev.absent) return prev;
  prev.active = !r.percent(2);
  for (const Paper& p : papers) {
    prev.marks.push_back(paperMarks(r, p, s.ability));
    const PaperMarks& m = prev.marks.back();
    if (!p.dummy) prev.totalMarks += m.marks + std::max(m.grace, 0.0);
    if (!m.pass) prev.passed = false;
  }
  prev.result = resultOf(r, prev.active, prev.passed);
  for (const Subject& sub : subjects(d, 0)) {
    SubjectTotal st;
    st.subcode = sub.code;
    // `marks` runs parallel to `papers`, so one index serves both. outOf100 is recomputed for each
    // component and is final after the last: Environmental Studies with 30 and 8 out of 50 goes
    // from 60 to 76.
    double secured = 0;
    for (size_t i = 0; i < papers.size(); ++i) {
      if (papers[i].subject != sub.number) continue;
      secured += prev.marks[i].marks + std::max(prev.marks[i].grace, 0.0);
      st.credits = papers[i].credits;
      if (papers[i].ssubcode == "0") st.passMethod = prev.marks[i].passMethod;
      st.outOf100 = std::round(secured * 100.0 / papers[i].subjectMax);
    }
    prev.subjects.push_back(st);
  }
  return prev;
}

CurrentExam Model::current(const Student& s) const {
  Random r(seed_, s.global, kCurrent);
  CurrentExam cur;
  for (const Paper& p : papers(degrees[s.degree], 1)) {
    Entry e;
    char book[16];
    std::snprintf(book, sizeof book, "AB%07u", r.below(10000000));
    e.answerBook = book;
    const std::uint32_t x = r.below(1000);
    // Drawn even when the entry ends up without marks, so that each paper uses three draws and one
    // outcome does not shift the next paper's.
    const double mark = std::round(std::clamp(s.ability + (r.unit() - 0.5) * 0.3, 0.0, 1.0) * p.smax);
    // Out of 1000, a retained IA paper gets marks in 800 cases, "no marks" in 40, null in 30,
    // absent in 60 and no entry in 70. Papers that are not IA mostly stay without an entry: 923
    // cases.
    if (p.ia && p.retain) {
      if (x < 800) {
        e.kind = Entry::Marks;
        e.marks = mark;
      } else if (x < 840) {
        e.kind = Entry::Marks;  // entered as "no marks"
      } else if (x < 870) {
        e.kind = Entry::Null;
      } else if (x < 930) {
        e.kind = Entry::Absent;
      }
    } else if (p.ia) {
      if (x < 900) {
        e.kind = Entry::Marks;
        e.marks = mark;
      }
    } else if (x < 60) {
      e.kind = Entry::Marks;  // practicals held before the examinations were called off
      e.marks = mark;
    } else if (x < 70) {
      e.kind = Entry::Marks;
    } else if (x < 75) {
      e.kind = Entry::Absent;
    } else if (x < 77) {
      // The kind stays None here; only absenceType tells this entry from an untouched one.
      e.absenceType = "M";  // reported for malpractice, no marks
    }
    cur.entries.push_back(e);
  }
  return cur;
}

std::vector<EarlierResult> Model::earlier(const Student& s) const {
  Random r(seed_, s.global, kEarlier);
  const std::uint32_t x = r.below(10);
  // Of ten equal cases, one gives no sitting, three give one, four give two and two give three.
  const int sittings = x == 0 ? 0 : (x < 4 ? 1 : (x < 8 ? 2 : 3));
  const int combos = static_cast<int>(kEarlierDatabases.size()) * kLetters;
  std::vector<EarlierResult> out;
  for (int j = 0; j < sittings; ++j) {
    // Spread the sittings over every database and letter, so that each holds results.
    const int combo = static_cast<int>((static_cast<long long>(s.global) * 3 + j) * 37 % combos);
    EarlierResult er;
    er.database = combo / kLetters;
    er.exam = combo % kLetters;
    er.active = !r.percent(3);
    bool passed = true;
    for (const Paper& p : papers(degrees[s.degree], er.exam)) {
      er.marks.push_back(paperMarks(r, p, s.ability));
      // Bare marks only; unlike the total in previous(), grace is not added.
      if (!p.dummy) er.total += er.marks.back().marks;
      if (!er.marks.back().pass) passed = false;
    }
    er.result = resultOf(r, er.active, passed);
    out.push_back(std::move(er));
  }
  return out;
}

}  // namespace quorvex::sample
