// A code-018 examination on the embedded engine: EXAM (the current examination, semester B unless
// the test sets the box) and the
// eleven earlier examination databases, filled through verbs; the procedure run as "&Process" runs
// it, with Quorvex's computation standing in at the pause; dumps of what it wrote.
//
//   paper("S2010", 75);
//   student("00000001").earlier("OCT16", "A", "S1010", 67.5, 100).missing("S2010");
//   EXPECT_EQ(Outcome::Completed, process());
//   EXPECT_EQ("00000001/S2010 = 51 C", written());
#pragma once

#include <gtest/gtest.h>

#include <functional>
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

inline constexpr const char* kDegreeCode = "BA";
inline constexpr const char* kCollege = "C01";
// The date the tests run on: 5 March 2021, stamped 50321.
std::tm runDate();

// The operator of the tests, with Quorvex's computation run at the pause and the pointer recorded.
class Code018Operator : public TestOperator {
 public:
  std::function<void()> atPause;
  int pointerResets = 0;  // times the pointer was set to the default
  void pause(std::string_view text) override;
  void pointer(Pointer p) override;
};

// The verbs are public so that tables of cases can arrange through them.
class Code018Test : public ::testing::Test {
 public:
  class Student {
   public:
    Student(Code018Test& t, std::string regNo) : t_(t), regNo_(std::move(regNo)) {}
    // A result row in an earlier database (fresult "P", factive "T" unless told).
    Student& result(const std::string& database, const std::string& letter,
                    std::optional<std::string> fresult = "P", const std::string& factive = "T");
    // One paper result in an earlier database: the result row (as result() makes it) when there is
    // none yet, the paper's subject row when there is none yet, and the marks row.
    Student& earlier(const std::string& database, const std::string& letter, const std::string& paper,
                     std::optional<double> marks, long long maxMarks, std::optional<double> grace = {});
    // A result in EXAM of an examination whose degree row names no next examination.
    Student& finished(const std::string& letter);
    // Quorvex's computation lists the paper of the semester as missing (a row of EXAM's error).
    // (examNo: another examination than the semester.)
    Student& missing(const std::string& paper, const std::string& examNo = "");
    // A row already in TABULATE for the paper (entry type "E").
    Student& tabulated(const std::string& paper, std::optional<double> marks);
    Student& absent(const std::string& paper);
    // An IA paper taken in the semester (marks row) and its mark in TABULATE (no row when nullopt).
    Student& ia(const std::string& paper, std::optional<double> marks);

   private:
    Code018Test& t_;
    std::string regNo_;
  };

  explicit Code018Test(sample::SchemaOptions options = {}) : options_(options) {}
  void SetUp() override;

  // Arrange.
  // The Semester box.
  std::string semester() const { return controls_.text[kSemester]; }
  // A student of the degree with an active result row of the semester in EXAM.
  Student student(const std::string& regNo, const std::string& college = kCollege);
  // A student already arranged.
  Student the(const std::string& regNo) { return Student(*this, regNo); }
  // A paper of the semester in EXAM's subject ("S2010": code S201, sub-code 0), question paper "Q" + paper.
  void paper(const std::string& paperCode, long long maxMarks);
  void iaPaper(const std::string& paperCode, long long maxMarks);
  // An IA paper of an earlier database.
  void earlierIaPaper(const std::string& database, const std::string& letter, const std::string& paperCode,
                      long long maxMarks);
  // EXAM's subject marks the four-character subject code as a dummy paper.
  void dummy(const std::string& subjectCode);
  // Any statement, with the earlier databases it names.
  void exec(const std::string& sql, std::vector<Value> params = {}, std::vector<std::string> databases = {});

  // Act: presses "&Process" with the boxes as set in controls_.
  Outcome process(bool iaMarksOnly = false);

  // Assert.
  // The rows the procedure wrote into TABULATE, "REGNO/PAPER = FMARKS11 FMETYPE", in key order, "; ".
  std::string written();
  // Every column written into the one TABULATE row of the student's paper and entry type.
  std::string writtenRow(const std::string& regNo, const std::string& paper, const std::string& meType);
  // C19E1: "REGNO EXAMNO PAPER FMARKS/FSMAXMARKS = FPER", in order.
  std::string collected();
  // C19E2: "REGNO = FPER".
  std::string best();
  // C19E5: "REGNO GROUP FMARKS11/FSMAXMARKS".
  std::string iaTotals();
  bool tableExists(const std::string& table);
  long long rowCount(const std::string& table);
  Rows rowsOf(const std::string& sql);
  // The work table of the run's degree and semester ("BABC19E1" for suffix "C19E1").
  std::string workTable(const std::string& suffix) const;

  sample::SchemaOptions options_;
  TempDir dir_;
  std::unique_ptr<Connection> db_;
  Code018Operator op_;
  std::string univCode_ = "018";
  PromoteControls controls_;
  PromoteState state_;
};

// The same with whole-number marks columns.
class Code018WholeNumberTest : public Code018Test {
 protected:
  Code018WholeNumberTest() : Code018Test(sample::SchemaOptions{true, false}) {}
};

}  // namespace quorvex::testing
