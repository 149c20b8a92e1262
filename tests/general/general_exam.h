// A general-procedure examination on the embedded engine: CURR (the current examination: students,
// results, subjects, TABULATE, absences), PREV (the previous examination's results, marks and
// credits) and EXAM, filled through verbs; the procedure run as the promote window runs it, and
// dumps of what it wrote.
//
//   GeneralExam exam("011");
//   exam.standardPapers();
//   exam.student("00000001").prevPaper("P2010", 67.5).ia("S1011", 19.5);
//   EXPECT_EQ(Outcome::Completed, exam.process());
//   EXPECT_EQ("00000001/S1010 = 47", exam.written());
#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controls.h"
#include "db/connection.h"
#include "procedures/dispatch.h"
#include "sample/schema.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_operator.h"

namespace quorvex::testing {

inline constexpr const char* kDegreeCode = "BSC";
inline constexpr const char* kCollege = "C01";

// A subject row; the defaults are a theory paper that is not IA.
struct SubjectRow {
  double smax = 100;   // fsmaxmarks, the paper's maximum
  double max = 100;    // fmaxmarks, the subject's maximum
  double valmax = 0;   // fvalmax
  std::string intass{};  // "T": an IA component
  std::string retain{};  // "T": IA marks retained
  std::string theory = "T";
  double credits = 4;
  std::string qpcode = "Q1";
};

class GeneralExam {
 public:
  class Student {
   public:
    Student(GeneralExam& e, std::string regNo) : e_(e), regNo_(std::move(regNo)) {}
    // The student's own totals of the previous examination (student table of CURR).
    Student& prev(std::optional<double> marks, std::optional<double> maxMarks);
    // Totals of any examination letter (code 029 sums the earlier ones).
    Student& totals(char letter, std::optional<double> marks, std::optional<double> maxMarks);
    // A previous-examination marks row in PREV (its result row is made once, 'P' unless told).
    Student& prevPaper(const std::string& paperCode, double marks, double grace = 0,
                       const std::string& pass = "T", const std::string& passMethod = "");
    // A previous-examination credits row in PREV (code 045), by subject code.
    Student& prevCredits(const std::string& subjectCode, double secured);
    Student& prevResult(const std::string& result);
    // An IA mark of the current examination in TABULATE (entry type 'M').
    Student& ia(const std::string& paperCode, std::optional<double> marks);
    Student& absent(const std::string& paperCode);

   private:
    void ensurePrevResult();
    GeneralExam& e_;
    std::string regNo_;
    bool prevResultMade_ = false;
  };

  explicit GeneralExam(std::string univCode, std::string examNo = "B", sample::SchemaOptions options = {});

  const std::string& examNo() const { return examNo_; }
  const std::string& prevExamNo() const { return prevExamNo_; }

  // Arrange.
  // A student of the degree with an active result row of the current examination.
  Student student(const std::string& regNo);
  // A subject row in CURR for the current examination (or `examNo` when given).
  void subject(const std::string& subCode, const std::string& subSubCode, const SubjectRow& row,
               const std::string& examNo = "");
  // The layout most cases share: current paper S1010 (70 of 100, valuation scale 140) with its
  // retained IA component S1011 (30, valuation scale 40); previous papers P2010 (100) and P2020 (50).
  void standardPapers();
  void valuations(std::optional<std::string> noVal);
  // A row already in TABULATE of the current examination.
  void tabulated(const std::string& regNo, const std::string& paperCode, const std::string& meType,
                 std::optional<double> marks);
  // One row into a table of CURR or PREV; `columns` as written in an INSERT.
  void insert(const std::string& database, const std::string& table, const std::string& columns,
              std::vector<Value> values);
  // Any statement on CURR.
  void exec(const std::string& sql, std::vector<Value> params = {});

  // Act: presses Process with controls as set.
  Outcome process();
  // The general procedure itself, with the date its rows carry given.
  Outcome process(const std::tm& runDate);

  // Assert.
  // TABULATE's rows of entry type 'C', "REGNO/PAPER = FMARKS11" each, in key order, joined by "; ".
  std::string written();
  // One TABULATE 'C' row as "FPACKET FREGCODE FQPCODE FENTORD FMARKS11 FMARKS12 FMARKS21 FMARKS22".
  std::string writtenRow(const std::string& regNo, const std::string& paperCode);
  // tmppromot: "REGNO: FMARKS/FMAXMARKS = FPERCENT, half F50PER" per row, joined by "; ".
  std::string percents();
  // One column of tmppromot2: "REGNO/PAPER COLUMN = value" per row, joined by "; ".
  std::string computed(const std::string& column);
  // Any query's rows: fields joined by " ", rows by "; ".
  std::string rowsText(const std::string& sql);
  long long count(const std::string& table);
  Rows rowsOf(const std::string& sql);

  TempDir dir;
  std::unique_ptr<Connection> db;
  TestOperator op;
  PromoteControls controls;
  PromoteState state;

 private:
  std::string univCode_;
  std::string examNo_;
  std::string prevExamNo_;
};

}  // namespace quorvex::testing
