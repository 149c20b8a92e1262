// The college marks as the import leaves them and the code-005 run then takes them.
#include <filesystem>

#include "import/college_import.h"
#include "tests/code005/code005_fixture.h"
#include "tests/import/workbook_files.h"

namespace quorvex::testing {
namespace {

using Code005AfterImport = Code005Test;

// A holding row of examination C has the student's degree, register number and QP code; the sheet
// is for examination B. The import's update names examination B and changes nothing, so the row is
// inserted, and the run for B gives the student the college's mark.
TEST_F(Code005AfterImport, MarksOfAnotherExaminationsHoldingRowAreNotLost) {
  controls_.text[kSemester] = "B";
  valuations("1");
  paper("S101", "0", 100);
  student("00000001").prev(450, 600);
  exec(
      R"(INSERT INTO "CURR".student (fdegree, fregno, fexamno, fcollcode) VALUES ('BSC', '00000001', 'B', 'C01'))");
  exec(
      R"(INSERT INTO "CURR".marksB (fdegree, fexamno, fregno, fsubcode, fmarks) VALUES ('BSC', 'B', '00000001', 'S1010', 50))");
  exec(
      R"(INSERT INTO "CURR".TABUCOLLDATA (fdegree, fexamno, fregno, fregcode, fsubcode, fpacket, fentord, fmetype,
                                           fmarks11, fmarks12, fqpcode)
          VALUES ('BSC', 'C', '00000001', '00000001', 'S1010', 'C01', '10126', 'C', 10, 10, 'QPS1010'))");

  const std::string home = dir_.file("home");
  std::filesystem::create_directories(home + "/CSV");
  ImportInput input{dir_.file("college.xlsx"), home, dayOf(5, 9)};
  ASSERT_TRUE(
      writeXlsx(input.path, SheetRows{{std::string("Degree")},
                                      {std::string("BSC"), std::string("B"), std::string("AB1"),
                                       std::string("00000001"), std::string("QPS1010"), 40.0, 40.0}}));
  ASSERT_TRUE(db_->setDefaultDatabase("CURR").ok());
  EXPECT_EQ(Outcome::Completed, import_excel(*db_, op_, input));
  EXPECT_EQ(
      "[information] Importing Completed!!\r\nTotal Records : 1, Total Imported : 1\r\nUpdated : 0, Error Count : 0"
      "\r\nError file saved in " +
          importErrorFilePath(home),
      op_.shown().back());

  ASSERT_TRUE(db_->setDefaultDatabase("EXAM").ok());
  op_ = TestOperator();
  EXPECT_EQ(Outcome::Completed, process());
  EXPECT_EQ("00000001/S1010 = 78", written());
}

}  // namespace
}  // namespace quorvex::testing
