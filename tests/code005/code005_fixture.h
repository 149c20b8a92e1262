// A code-005 examination on the embedded engine: EXAM (the student table) and CURR (results,
// subjects, degrees, TABULATE and the college marks), filled through verbs, the procedure run as the
// promote window runs it, and dumps of what it wrote.
//
//   paper("S101", "0", 100);
//   student("00000001").prev(450, 600).college("S1010", 40);
//   EXPECT_EQ(Completed, process());
//   EXPECT_EQ("00000001/S1010 = 78", written());
#pragma once

#include <gtest/gtest.h>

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

std::tm dayOf(int day, int month);

class Code005Test : public ::testing::Test {
 protected:
  class Student {
   public:
    Student(Code005Test& t, std::string regNo) : t_(t), regNo_(std::move(regNo)) {}
    // Totals of the previous examination in EXAM's student table (null when not given).
    Student& prev(std::optional<double> marks, std::optional<double> maxMarks);
    // One row of TABUCOLLDATA for the semester; nullopt is a null mark.
    Student& college(const std::string& subCode, std::optional<double> marks);
    // The result row of the semester is no longer the active one.
    Student& inactive();

   private:
    Code005Test& t_;
    std::string regNo_;
  };

  explicit Code005Test(sample::SchemaOptions options = {}) : options_(options) {}
  void SetUp() override;

  // Arrange.
  // A student of the degree with an active result row of the semester (no previous totals yet).
  Student student(const std::string& regNo);
  void paper(const std::string& subCode, const std::string& subSubCode, double maxMarks);
  void valuations(std::optional<std::string> noVal);
  // A row already in TABULATE.
  void tabulated(const std::string& regNo, const std::string& paperCode, const std::string& meType,
                 std::optional<double> marks, const std::string& degree = kDegreeCode,
                 const std::string& examNo = "C");
  // Any statement on the embedded databases, for what the verbs do not cover.
  void exec(const std::string& sql, std::vector<Value> params = {});

  // Act: presses Process with the boxes and check boxes as set in controls_.
  Outcome process(const std::tm& runDate = dayOf(25, 11));

  // Assert.
  // TABULATE, one "REGNO/PAPER = FMARKS11" per row, in key order, joined by "; ".
  std::string written();
  // The columns written into one TABULATE row of entry type 'C' ("" when there is none).
  std::string writtenRow(const std::string& regNo, const std::string& paperCode);
  // tmppromot: "REGNO: FMARKS/FMAXMARKS = FPERCENT, half F50PER" per row.
  std::string percents();
  // tmppromot2: "REGNO/PAPER F50PER + FIAMARKS = F100MARKS of FSMAXMARKS -> FUNIVMARKS FDELETED".
  std::string computed();
  bool tableExists(const std::string& database, const std::string& table);
  Rows rowsOf(const std::string& sql);

  sample::SchemaOptions options_;
  TempDir dir_;
  std::unique_ptr<Connection> db_;
  // The fixture's own statements (exec, rowsOf) go through a second connection that has no default
  // database, so that "EXAM".t and "CURR".t name those files whatever db_'s default database is.
  std::unique_ptr<Connection> setup_;
  TestOperator op_;
  std::string univCode_ = "005";
  PromoteControls controls_;
  PromoteState state_;
};

}  // namespace quorvex::testing
