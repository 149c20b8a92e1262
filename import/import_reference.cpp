#include "import/import_reference.h"

#include <algorithm>

#include "db/json_text.h"
#include "db/statement.h"
#include "db/tables.h"
#include "db/text.h"

namespace quorvex {

namespace {

// Register numbers per query. They go as one bound JSON text that the engine takes apart itself:
// a query's cost is then its rows, not thousands of bound values (which a server parses one by
// one), and a few queries serve a whole examination.
constexpr size_t kRegNosPerQuery = 5000;
// Degrees per query: a sheet names a few.
constexpr size_t kDegreesPerQuery = 500;

// The values of a list `IN (...)` bound one each: a few hundred at most.
Fragment boundList(const Sql& q, const std::vector<Value>& values) {
  std::vector<Fragment> each;
  each.reserve(values.size());
  for (const Value& v : values) each.push_back(q.fragment(":value", {}, {{"value", v}}));
  return Sql::joined(each, ", ");
}

// The statements, one per question the rows ask, each for a degree (and examination) and a list of
// register numbers: `regNos` is the list `IN (...)` holds, with its values.

Statement degreesOf(const Sql& q, const std::vector<std::string>& degrees) {
  return q.render("SELECT fdegree, fexamno FROM {degree} WHERE fdegree IN ({degrees})",
                  {{"degree", Slot::table(tables::kDegree)},
                   {"degrees", Slot::sql(boundList(q, std::vector<Value>(degrees.begin(), degrees.end())))}});
}

// The columns read of a student and of a holding row, in this order, whether by register number or
// the degree's rows whole.
Statement studentsOfDegree(const Sql& q, const std::string& degree, Fragment regNos) {
  return q.render("SELECT fregno, fcollcode FROM {student} WHERE fdegree = :degree AND fregno IN ({regNos})",
                  {{"student", Slot::table(tables::kStudent)}, {"regNos", Slot::sql(std::move(regNos))}},
                  {{"degree", degree}});
}

Statement wholeStudentsOfDegree(const Sql& q, const std::string& degree) {
  return q.render("SELECT fregno, fcollcode FROM {student} WHERE fdegree = :degree",
                  {{"student", Slot::table(tables::kStudent)}}, {{"degree", degree}});
}

Statement heldRowsOfStudents(const Sql& q, const std::string& degree, Fragment regNos) {
  return q.render(
      "SELECT fexamno, fregno, fsubcode, fqpcode FROM {held} WHERE fdegree = :degree AND fregno IN ({regNos})",
      {{"held", Slot::table(tables::kCollegeMarks)}, {"regNos", Slot::sql(std::move(regNos))}},
      {{"degree", degree}});
}

Statement wholeHeldRowsOfDegree(const Sql& q, const std::string& degree) {
  return q.render("SELECT fexamno, fregno, fsubcode, fqpcode FROM {held} WHERE fdegree = :degree",
                  {{"held", Slot::table(tables::kCollegeMarks)}}, {{"degree", degree}});
}

Statement rowCountOfDegree(const Sql& q, std::string_view table, const std::string& degree) {
  return q.render("SELECT COUNT(*) AS n FROM {table} WHERE fdegree = :degree",
                  {{"table", Slot::table(table)}}, {{"degree", degree}});
}

// The papers of a QP code among the papers the students have a marks row for. A marks table holds
// every paper of every student: the questions name the QP code and the paper, so that only what
// the sheet's rows ask about is read.
Statement papersOfStudents(const Sql& q, const std::string& marksTable, const std::string& degree,
                           const std::string& examNo, const std::string& qpCode, Fragment regNos) {
  return q.render(
      "SELECT {paper} AS fsubcode, s.fqpcode, m.fregno FROM {subject} s"
      " INNER JOIN {marks} m ON m.fdegree = s.fdegree AND m.fexamno = s.fexamno AND m.fsubcode = {paper}"
      " WHERE s.fdegree = :degree AND s.fexamno = :examNo AND s.fqpcode = :qpCode AND m.fregno IN ({regNos})",
      {{"paper", Slot::sql(q.concat("s.fsubcode", "s.fssubcode"))},
       {"subject", Slot::table(tables::kSubject)},
       {"marks", Slot::table(marksTable)},
       {"regNos", Slot::sql(std::move(regNos))}},
      {{"degree", degree}, {"examNo", examNo}, {"qpCode", qpCode}});
}

// Runs `query` for the register numbers a few thousand at a time, each lot one JSON array of texts
// that the engine takes apart (the dialect's subquery of the array's texts), and those JSON would
// have to escape (which the T-SQL test server's OPENJSON gives back still escaped) a few hundred at
// a time as bound values; hands each result to `take`. A server that takes no JSON (the plain
// statement form) is given every register number bound. The first failure is the read's status.
template <typename Query, typename Take>
Status inChunks(Connection& db, const RegNos& regNos, Query query, Take take) {
  constexpr size_t kBoundPerQuery = 500;  // well inside SQL Server's 2,100 values of a statement
  const bool takesJson = db.statementForm() == StatementForm::Json;
  std::string json;
  size_t inJson = 0;
  std::vector<Value> awkward;
  auto run = [&](Fragment list) -> Status {
    Rows rows;
    Status s = db.query(query(std::move(list)), &rows);
    if (s.ok()) take(rows);
    return s;
  };
  auto flushJson = [&]() -> Status {
    if (json.empty()) return Status::OK();
    json += ']';
    Fragment list{db.sql().dialect().jsonTexts(), {Value(std::move(json))}, {}};
    json.clear();
    inJson = 0;
    return run(std::move(list));
  };
  auto flushAwkward = [&]() -> Status {
    if (awkward.empty()) return Status::OK();
    Fragment list = boundList(db.sql(), awkward);
    awkward.clear();
    return run(std::move(list));
  };
  for (const std::string& regNo : regNos) {
    Status s;
    if (!takesJson || !travelsPlainInJson(regNo)) {
      awkward.emplace_back(regNo);
      if (awkward.size() == kBoundPerQuery) s = flushAwkward();
    } else {
      json += json.empty() ? '[' : ',';
      appendJsonText(json, regNo);
      if (++inJson == kRegNosPerQuery) s = flushJson();
    }
    if (!s.ok()) return s;
  }
  Status s = flushJson();
  return s.ok() ? flushAwkward() : s;
}

Status answer(const Status& read, bool found, bool* out) {
  if (!read.ok()) return read;
  *out = found;
  return Status::OK();
}

}  // namespace

void makeCollatedKey(std::string* key, std::initializer_list<std::string_view> parts) {
  // Each part's key after its length, the last one's alone (the keys of one kind have as many parts
  // each), so that no two lists of parts make the same key. A length below 128 takes one byte.
  key->clear();
  size_t left = parts.size();
  for (std::string_view part : parts) {
    const size_t start = key->size();
    appendCollationKey(key, part);
    if (--left == 0) break;
    std::string length;
    for (size_t n = key->size() - start;; n >>= 7) {
      length += static_cast<char>((n & 0x7f) | (n >= 0x80 ? 0x80 : 0));
      if (n < 0x80) break;
    }
    key->insert(start, length);
  }
}

std::string collatedKey(std::initializer_list<std::string_view> parts) {
  std::string key;
  makeCollatedKey(&key, parts);
  return key;
}

std::string_view ImportReference::keyOf(std::initializer_list<std::string_view> parts) const {
  makeCollatedKey(&key_, parts);
  return key_;
}

void ImportReference::read(Connection& db, const std::vector<const SheetKeys*>& rows) {
  readDegrees(db, rows);

  std::map<std::string, RegNos> regNosByDegree;
  // By degree and examination, then by QP code.
  std::map<std::pair<std::string, std::string>, std::map<std::string, RegNos>> regNosByExam;
  for (const SheetKeys* keys : rows) {
    const SheetKeys& row = *keys;
    regNosByDegree[row.degree].push_back(row.regNo);
    bool listed = false;
    if (isPlainIdentifier(row.examNo) && degreeHoldsExam(row.degree, row.examNo, &listed).ok() && listed)
      regNosByExam[{row.degree, row.examNo}][row.qpCode].push_back(row.regNo);
  }
  // Sorted and each once, as a set of them would hold them, at a sort per list.
  auto settle = [](RegNos& regNos) {
    std::sort(regNos.begin(), regNos.end());
    regNos.erase(std::unique(regNos.begin(), regNos.end()), regNos.end());
  };
  for (auto& entry : regNosByDegree) settle(entry.second);
  for (auto& exam : regNosByExam)
    for (auto& entry : exam.second) settle(entry.second);
  readStudents(db, regNosByDegree);
  for (const auto& [exam, regNosByQp] : regNosByExam)
    readExam(db, exam.first, exam.second, regNosByQp, &exams_.try_emplace(exam).first->second);
  readHeld(db, regNosByDegree);
}

void ImportReference::readDegrees(Connection& db, const std::vector<const SheetKeys*>& rows) {
  std::set<std::string> distinct;
  for (const SheetKeys* row : rows) distinct.insert(row->degree);
  std::vector<std::string> degrees(distinct.begin(), distinct.end());
  for (size_t at = 0; at < degrees.size() && degreesRead_.ok(); at += kDegreesPerQuery) {
    const std::vector<std::string> chunk(
        degrees.begin() + static_cast<long>(at),
        degrees.begin() + static_cast<long>(std::min(degrees.size(), at + kDegreesPerQuery)));
    Rows found;
    degreesRead_ = db.query(degreesOf(db.sql(), chunk), &found);
    for (size_t r = 0; r < found.size(); ++r)
      degrees_.emplace(keyOf({found.text(r, "fdegree"), found.text(r, "fexamno")}));
  }
}

void ImportReference::readStudents(Connection& db,
                                   const std::map<std::string, RegNos>& regNos) {
  const std::set<std::string> whole = readWhole(db, tables::kStudent, regNos);
  // Plain names for the pair, not a structured binding: the lambdas capture them, which clang takes
  // only from version 16.
  for (const auto& entry : regNos) {
    const std::string& degree = entry.first;
    const RegNos& ofDegree = entry.second;
    auto keep = [&](const Value& regNo, const Value& college) {
      if (!isNull(regNo)) students_.emplace(keyOf({degree, toText(regNo)}), toText(college));
    };
    if (whole.count(degree) > 0) {
      studentsRead_ = readWholeDegree(db, wholeStudentsOfDegree(db.sql(), degree), ofDegree, 0,
                                      [&](const std::vector<Value>& row) { keep(row[0], row[1]); });
    } else {
      studentsRead_ = inChunks(
          db, ofDegree, [&](Fragment chunk) { return studentsOfDegree(db.sql(), degree, std::move(chunk)); },
          [&](const Rows& found) {
            for (size_t r = 0; r < found.size(); ++r)
              keep(found.field(r, "fregno"), found.field(r, "fcollcode"));
          });
    }
    if (!studentsRead_.ok()) return;
  }
}

// The degrees whose rows of `table` are read whole rather than by register number: those of
// which the sheet names at least a quarter of the rows. A server probes its index once for every
// register number it is given, which costs far more per row than reading the degree's rows in order
// (on the T-SQL test server, five times as much); a sheet naming a few students of a large degree
// still asks for those only.
std::set<std::string> ImportReference::readWhole(Connection& db, std::string_view table,
                                                 const std::map<std::string, RegNos>& regNos) {
  constexpr size_t kShareNamed = 4;
  std::set<std::string> whole;
  for (const auto& [degree, ofDegree] : regNos) {
    Rows count;
    if (!db.query(rowCountOfDegree(db.sql(), table, degree), &count).ok() || count.size() != 1) continue;
    const Value& n = count.rows()[0][0];
    if (std::holds_alternative<long long>(n) &&
        static_cast<long long>(ofDegree.size() * kShareNamed) >= std::get<long long>(n))
      whole.insert(degree);
  }
  return whole;
}

// The rows of `query` whose register number (column `regNoColumn`) the sheet names, as the server
// compares register numbers, each to `keep`.
template <typename Keep>
Status ImportReference::readWholeDegree(Connection& db, const Statement& query,
                                        const RegNos& named, size_t regNoColumn, Keep keep) {
  KeyTable wanted;
  for (const std::string& regNo : named) wanted.emplace(keyOf({regNo}));
  return db.queryEach(query, [&](std::vector<Value>& row) {
    if (row.size() > regNoColumn && !isNull(row[regNoColumn]) &&
        wanted.contains(keyOf({toText(row[regNoColumn])})))
      keep(row);
    return Status::OK();
  });
}

void ImportReference::readExam(Connection& db, const std::string& degree, const std::string& examNo,
                               const std::map<std::string, RegNos>& regNosByQp,
                               ExamData* exam) {
  const std::string marksTable = tables::marks(examNo);
  for (const auto& entry : regNosByQp) {
    const std::string& qpCode = entry.first;
    const RegNos& regNos = entry.second;
    exam->papersRead = inChunks(
        db, regNos,
        [&](Fragment chunk) {
          return papersOfStudents(db.sql(), marksTable, degree, examNo, qpCode, std::move(chunk));
        },
        [&](const Rows& found) {
          for (size_t r = 0; r < found.size(); ++r) {
            if (isNull(found.field(r, "fsubcode")) || isNull(found.field(r, "fqpcode"))) continue;
            const std::string paper = found.text(r, "fsubcode"), regNo = found.text(r, "fregno");
            exam->paperByRegNoAndQp.emplace(keyOf({regNo, found.text(r, "fqpcode")}), paper);
            exam->marksRows.emplace(keyOf({regNo, paper}));
          }
        });
    if (!exam->papersRead.ok()) return;
  }
}

void ImportReference::readHeld(Connection& db, const std::map<std::string, RegNos>& regNos) {
  const std::set<std::string> whole = readWhole(db, tables::kCollegeMarks, regNos);
  for (const auto& entry : regNos) {
    const std::string& degree = entry.first;
    const RegNos& ofDegree = entry.second;
    auto keep = [&](const Value& examNo, const Value& regNo, const Value& paper, const Value& qpCode) {
      if (isNull(regNo)) return;
      if (!isNull(qpCode)) heldByQp_.emplace(keyOf({degree, toText(regNo), toText(qpCode)}));
      if (!isNull(examNo) && !isNull(paper))
        heldByPaper_.emplace(keyOf({degree, toText(examNo), toText(regNo), toText(paper)}));
    };
    if (whole.count(degree) > 0) {
      heldRead_ = readWholeDegree(db, wholeHeldRowsOfDegree(db.sql(), degree), ofDegree, 1,
                                  [&](const std::vector<Value>& row) {
                                    if (row.size() == 4) keep(row[0], row[1], row[2], row[3]);
                                  });
    } else {
      heldRead_ = inChunks(
          db, ofDegree,
          [&](Fragment chunk) { return heldRowsOfStudents(db.sql(), degree, std::move(chunk)); },
          [&](const Rows& found) {
            for (size_t r = 0; r < found.size(); ++r)
              keep(found.field(r, "fexamno"), found.field(r, "fregno"), found.field(r, "fsubcode"),
                   found.field(r, "fqpcode"));
          });
    }
    if (!heldRead_.ok()) return;
  }
}

const ImportReference::ExamData& ImportReference::examOf(const SheetKeys& row) const {
  static const ExamData none;
  auto it = exams_.find({row.degree, row.examNo});
  return it == exams_.end() ? none : it->second;
}

Status ImportReference::degreeHoldsExam(const std::string& degree, const std::string& examNo,
                                        bool* found) const {
  return answer(degreesRead_, degrees_.contains(keyOf({degree, examNo})), found);
}

Status ImportReference::studentOfDegree(const std::string& degree, const std::string& regNo,
                                        bool* found) const {
  return answer(studentsRead_, students_.contains(keyOf({degree, regNo})), found);
}

Status ImportReference::paperOfQpCode(const SheetKeys& row, std::string* paper) const {
  const ExamData& exam = examOf(row);
  if (!exam.papersRead.ok()) return exam.papersRead;
  std::string_view found;
  *paper = exam.paperByRegNoAndQp.find(keyOf({row.regNo, row.qpCode}), &found) ? std::string(found)
                                                                               : std::string();
  return Status::OK();
}

Status ImportReference::marksRowOfPaper(const SheetKeys& row, const std::string& paper, bool* found) const {
  const ExamData& exam = examOf(row);
  return answer(exam.papersRead, exam.marksRows.contains(keyOf({row.regNo, paper})), found);
}

Status ImportReference::collegeOfStudent(const std::string& degree, const std::string& regNo, bool* found,
                                         std::string* college) const {
  if (!studentsRead_.ok()) return studentsRead_;
  std::string_view held;
  *found = students_.find(keyOf({degree, regNo}), &held);
  if (*found) *college = std::string(held);
  return Status::OK();
}

Status ImportReference::heldForQpCode(const SheetKeys& row, bool* found) const {
  return answer(heldRead_, heldByQp_.contains(keyOf({row.degree, row.regNo, row.qpCode})), found);
}

Status ImportReference::heldForPaper(const SheetKeys& row, const std::string& paper, bool* found) const {
  return answer(heldRead_, heldByPaper_.contains(keyOf({row.degree, row.examNo, row.regNo, paper})), found);
}

void ImportReference::prefetch(const SheetKeys& row) const {
  students_.prefetch(keyOf({row.degree, row.regNo}));
  examOf(row).paperByRegNoAndQp.prefetch(keyOf({row.regNo, row.qpCode}));
  heldByQp_.prefetch(keyOf({row.degree, row.regNo, row.qpCode}));
}

void ImportReference::inserted(const SheetKeys& row, const std::string& paper) {
  heldByQp_.emplace(keyOf({row.degree, row.regNo, row.qpCode}));
  heldByPaper_.emplace(keyOf({row.degree, row.examNo, row.regNo, paper}));
}

}  // namespace quorvex
