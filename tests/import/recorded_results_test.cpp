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

  void importAndCompare(const testing::RecordedCase& c) {
    ASSERT_TRUE(testing::writeXlsx(input.path, c.sheet));
    for (int i = 0; i < c.imports; ++i) import_excel(*db, op, input);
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

TEST_F(RecordedResults, EveryKindOfRow) { importAndCompare(testing::mixedRows()); }

TEST_F(RecordedResults, TheSameSheetTwice) { importAndCompare(testing::mixedRowsTwice()); }

TEST_F(RecordedResults, StoppedByAFailingLookUp) { importAndCompare(testing::failingLookUp()); }

TEST_F(RecordedResults, StoppedByAFailingWrite) {
  run("CREATE TRIGGER refused BEFORE INSERT ON TABUCOLLDATA WHEN NEW.fregno = '" +
      std::string(testing::kRefusedRegNo) + "' BEGIN SELECT RAISE(ABORT, 'holding row refused'); END");
  importAndCompare(testing::failingWrite());
}

}  // namespace
}  // namespace quorvex
