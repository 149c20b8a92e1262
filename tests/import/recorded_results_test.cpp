// The import's results recorded from the row-by-row import it replaced (one look-up per check and
// one statement per row): messages, captions, holding table and error file must stay exactly those,
// on a sheet with every kind of row, imported once and twice, and stopped part-way by a failing
// look-up or write. On a difference the actual results are written to recorded-actual/ in the build
// folder, for a reader to compare.
#include <gtest/gtest.h>

#include "import/college_import.h"
#include "tests/import/import_cases.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

class RecordedResults : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::writeFile(data.file("ORVA.sqlite"), "");
    ASSERT_TRUE(openEmbedded(data.str(), &db).ok());
    ASSERT_TRUE(db->setDefaultDatabase("ORVA").ok());
    for (const std::string& sql : testing::importReferenceData(db->dialect())) run(sql);
    ASSERT_TRUE(ensureCollegeMarksTable(*db).ok());
    for (const std::string& sql : testing::earlierHoldingRows()) run(sql);
    input = testing::recordedImportInput(data.file("college.xlsx"), home.str());
  }

  void run(const std::string& sql) {
    Status s = db->execute(db->sql().statement(sql));
    ASSERT_TRUE(s.ok()) << s.report() << "\n" << sql;
  }

  // With `amongOthers`, the degrees hold many more students and holding rows than the sheet names
  // (those are removed before the comparison).
  void importAndCompare(const testing::RecordedCase& c, bool amongOthers = false) {
    if (amongOthers)
      for (const std::string& sql : testing::otherStudents()) run(sql);
    ASSERT_TRUE(testing::writeXlsx(input.path, c.sheet));
    for (int i = 0; i < c.imports; ++i) import_excel(*db, op, input);
    if (amongOthers) run(testing::kOtherHoldingRows);
    testing::compareWithRecorded(c.name, testing::importResults(*db, op, home.str()),
                                 testing::readFile(importErrorFilePath(home.str())), IMPORT_RECORDED_ACTUAL);
  }

  testing::TempDir data, home;
  std::unique_ptr<Connection> db;
  testing::TestOperator op;
  ImportInput input;
};

// The embedded engine compares text as the server does, without regard to case and trailing blanks;
// so do the import's keys.
TEST_F(RecordedResults, KeysDifferingOnlyInCaseAndTrailingBlanksMatch) {
  run(testing::caseAndBlanksHoldingRow());
  ASSERT_TRUE(testing::writeXlsx(input.path, testing::caseAndBlanksSheet()));
  EXPECT_EQ(import_excel(*db, op, input), Outcome::Completed);
  EXPECT_EQ(op.shown().back(), testing::importSummary(2, 0, 2, 0, importErrorFilePath(home.str())))
      << testing::readFile(importErrorFilePath(home.str()));
  EXPECT_NE(testing::importResults(*db, op, home.str()).find(testing::kCaseAndBlanksHeld), std::string::npos)
      << testing::importResults(*db, op, home.str());
}

// Texts with quotes, backslashes, commas and control characters travel to the engine and back as
// they are.
TEST_F(RecordedResults, TextsTheEngineMustTakeApartArriveWhole) {
  for (const std::string& sql : testing::awkwardTextStudents()) run(sql);
  ASSERT_TRUE(testing::writeXlsx(input.path, testing::awkwardTextSheet()));
  EXPECT_EQ(import_excel(*db, op, input), Outcome::Completed);
  EXPECT_EQ(op.shown().back(), testing::importSummary(5, 5, 0, 0, importErrorFilePath(home.str())))
      << testing::readFile(importErrorFilePath(home.str()));
  const std::string results = testing::importResults(*db, op, home.str());
  for (const std::string& held : testing::awkwardTextsHeld())
    EXPECT_NE(results.find(held), std::string::npos) << held << results;
}

TEST_F(RecordedResults, EveryKindOfRow) { importAndCompare(testing::mixedRows()); }

TEST_F(RecordedResults, TheSameSheetTwice) { importAndCompare(testing::mixedRowsTwice()); }

// The students and holding rows asked for by register number rather than read by degree.
TEST_F(RecordedResults, EveryKindOfRowAmongManyOtherStudents) {
  importAndCompare(testing::mixedRows(), true);
}

TEST_F(RecordedResults, TheSameSheetTwiceAmongManyOtherStudents) {
  importAndCompare(testing::mixedRowsTwice(), true);
}

TEST_F(RecordedResults, StoppedByAFailingLookUp) { importAndCompare(testing::failingLookUp()); }

TEST_F(RecordedResults, StoppedByAFailingWrite) {
  run("CREATE TRIGGER refused BEFORE INSERT ON TABUCOLLDATA WHEN NEW.fregno = '" +
      std::string(testing::kRefusedRegNo) + "' BEGIN SELECT RAISE(ABORT, 'holding row refused'); END");
  importAndCompare(testing::failingWrite());
}

}  // namespace
}  // namespace quorvex
