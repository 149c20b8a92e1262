// Writing the awarded marks into TABULATE: what is kept out, what is replaced, the columns written,
// and the verification list that writes nothing.
#include <gtest/gtest.h>

#include "db/entry_date.h"
#include "procedures/frame.h"
#include "tests/general/general_exam.h"

namespace quorvex::testing {
namespace {

// Code `code` on the standard papers: student 1 has 98.5 of 150 before and 19.5 IA marks; as
// worked out in formulas_test.cpp code 011 awards 47 for S1010, code 001 and 035 46, code 023 46.
void twoStudents(GeneralExam& exam) {
  exam.standardPapers();
  exam.student("00000001").prevPaper("P2010", 67.5).prevPaper("P2020", 31).ia("S1011", 19.5);
  exam.student("00000002").prevPaper("P2010", 40).prevPaper("P2020", 20.25).absent("S1011");
}

std::string today() { return std::to_string(dayMonthNumber(localToday())); }

TEST(GeneralWriting, RowsCarryTheRunsColumns) {
  GeneralExam exam("011");
  twoStudents(exam);
  EXPECT_EQ(Outcome::Completed, exam.process());
  EXPECT_EQ("C01 00000001 Q101 " + today() + " 47 47 -1 -1", exam.writtenRow("00000001", "S1010"));
  EXPECT_EQ("[exclamation] Updated!!\r\nTotal Records Created 2", exam.op.messages().back());
  EXPECT_EQ((std::vector<std::string>{"Step 1", "Step 3", "Step 4", "Utility"}), exam.op.captions());
}

// The date the run was given, not the clock's, goes into FENTORD, also where Step 2 replaces rows.
TEST(GeneralWriting, RowsCarryTheRunDate) {
  static const struct {
    const char* code;
    int day, month;
    const char* row;
  } cases[] = {{"011", 25, 11, "C01 00000001 Q101 2511 47 47 -1 -1"},
               {"011", 5, 3, "C01 00000001 Q101 503 47 47 -1 -1"},
               {"023", 1, 12, "C01 00000001 Q101 112 46 46 -1 -1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    GeneralExam exam(c.code);
    twoStudents(exam);
    std::tm date{};
    date.tm_mday = c.day;
    date.tm_mon = c.month - 1;
    date.tm_year = 2020 - 1900;
    EXPECT_EQ(Outcome::Completed, exam.process(date));
    EXPECT_EQ(c.row, exam.writtenRow("00000001", "S1010"));
  }
}

TEST(GeneralWriting, SecondValuationIsFilledOnlyForNoVal2) {
  static const struct {
    const char* name;
    std::optional<std::string> noVal;  // nullopt: no degree row
    const char* row;
  } cases[] = {
      {"two valuations", "2", "47 47 47 47"},
      {"one valuation", "1", "47 47 -1 -1"},
      {"no degree row", std::nullopt, "47 47 -1 -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GeneralExam exam("011");
    twoStudents(exam);
    if (c.noVal) exam.valuations(c.noVal);
    EXPECT_EQ(Outcome::Completed, exam.process());
    EXPECT_EQ("C01 00000001 Q101 " + today() + " " + c.row, exam.writtenRow("00000001", "S1010"));
  }
}

TEST(GeneralWriting, SecondRunOverTheSameRangeCreatesNothing) {
  GeneralExam exam("011");
  twoStudents(exam);
  exam.process();
  exam.process();
  EXPECT_EQ("[exclamation] Updated!!\r\nTotal Records Created 0", exam.op.messages().back());
  EXPECT_EQ("00000001/S1010 = 47; 00000002/S1010 = 21", exam.written());
}

// A mark of any entry type keeps the computed row out; no mark (null, -1) does not.
TEST(GeneralWriting, ExistingMarksAreKept) {
  static const struct {
    const char* name;
    const char* meType;
    std::optional<double> marks;
    const char* written;  // every row of the student and paper
  } cases[] = {
      {"entered mark", "M", 55, "M 55"},
      {"a mark of 0", "M", 0, "M 0"},
      {"earlier computed mark", "C", 40, "C 40"},
      {"-1 is no mark", "M", -1, "C 47; M -1"},
      {"null is no mark", "M", std::nullopt, "C 47; M "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GeneralExam exam("011");
    twoStudents(exam);
    exam.tabulated("00000001", "S1010", c.meType, c.marks);
    exam.process();
    EXPECT_EQ(c.written, exam.rowsText("SELECT fmetype, fmarks11 FROM TABULATE WHERE fregno = '00000001'"
                                       " AND fsubcode = 'S1010' ORDER BY fmetype"));
  }
}

// Codes 023 and 035 replace their earlier computed rows of the range with this run's values; an
// entered mark still keeps the computed row out.
TEST(GeneralWriting, Codes023And035ReplaceEarlierComputedRows) {
  static const struct {
    const char* code;
    const char* before;
    const char* after;
  } cases[] = {
      // 023 (set A): with IA 25.5, iaPct 85; iA = round(85 * 70 / 100 / 2, 2) = 29.75;
      // round(22.98 + 29.75, 0) = 53.
      {"023", "00000001/S1010 = 46; 00000002/S1010 = 14", "00000001/S1010 = 53; 00000002/S1010 = 14"},
      // 035 (set B): qB = round(85 / 2, 0) = 43; round(32.84 + 43, 0) = 76; round(76 * 70 / 100, 0) = 53.
      {"035", "00000001/S1010 = 46; 00000002/S1010 = 14", "00000001/S1010 = 53; 00000002/S1010 = 14"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    GeneralExam exam(c.code);
    twoStudents(exam);
    exam.student("00000003").prevPaper("P2010", 40).ia("S1011", 10);
    exam.tabulated("00000003", "S1010", "M", 60);
    exam.process();
    EXPECT_EQ(c.before, exam.written());
    exam.exec("UPDATE TABULATE SET fmarks11 = 25.5 WHERE fregno = '00000001' AND fsubcode = 'S1011'");
    exam.process();
    EXPECT_EQ(c.after, exam.written());
    EXPECT_EQ("[exclamation] Updated!!\r\nTotal Records Created 2", exam.op.messages().back());
    EXPECT_EQ((std::vector<std::string>{"Step 1", "Step 2", "Step 3", "Step 4", "Utility"}),
              std::vector<std::string>(exam.op.captions().end() - 5, exam.op.captions().end()));
    EXPECT_EQ(1, exam.count("TABULATE WHERE fregno = '00000003' AND fsubcode = 'S1010'"));
  }
}

// "Delete and Process" removes the student's computed rows of every degree and examination first,
// but only for one register number of exactly 8 characters in both boxes.
TEST(GeneralWriting, DeleteAndProcessForOneStudent) {
  static const struct {
    const char* name;
    bool ticked;
    const char* from;
    const char* to;
    const char* written;  // every 'C' row: degree, examination, register number, paper, mark
  } cases[] = {
      {"ticked, one student", true, "00000001", "00000001",
       "BSC B 00000001 S1010 86; BSC B 00000002 S1010 30"},
      {"not ticked", false, "00000001", "00000001",
       "BSC B 00000001 S1010 40; BSC B 00000002 S1010 30; MSC A 00000001 M1010 20"},
      {"a range", true, "00000001", "00000002",
       "BSC B 00000001 S1010 40; BSC B 00000002 S1010 30; MSC A 00000001 M1010 20"},
      {"7 characters", true, "0000001", "0000001",
       "BSC B 00000001 S1010 40; BSC B 00000002 S1010 30; MSC A 00000001 M1010 20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GeneralExam exam("017");
    twoStudents(exam);
    // Code 017 (set E) would award 86 and 42; the earlier rows say 40 and 30.
    exam.tabulated("00000001", "S1010", "C", 40);
    exam.tabulated("00000002", "S1010", "C", 30);
    exam.insert("CURR", "TABULATE", "fdegree, fexamno, fregno, fsubcode, fmetype, fmarks11",
                {"MSC", "A", "00000001", "M1010", "C", 20});
    exam.controls.deleteAndProcess = c.ticked;
    exam.controls.text[kRegNoFrom] = c.from;
    exam.controls.text[kRegNoTo] = c.to;
    exam.process();
    EXPECT_EQ(c.written, exam.rowsText("SELECT fdegree, fexamno, fregno, fsubcode, fmarks11 FROM TABULATE"
                                       " WHERE fmetype = 'C' ORDER BY fdegree, fexamno, fregno"));
  }
}

// Two previous subjects mapped to the same paper with the same percentage give two result rows
// that differ only in the previous totals: the paper is written once. P201: 50 of 100, P202: 25
// of 50, both 50%, half 25; D2: tD = 25 + 32.5 = 57.5, FACTMARKS 58, ceiling(38.5 * 70 / 70) = 39.
TEST(GeneralWriting, IdenticalRowsAreWrittenOnce) {
  GeneralExam exam("043");
  exam.standardPapers();
  exam.insert("CURR", "covid_mapsub", "fprevdeg, fprevexam, fprevsub, fsubcode",
              {kDegreeCode, "A", "P201", "S101"});
  exam.insert("CURR", "covid_mapsub", "fprevdeg, fprevexam, fprevsub, fsubcode",
              {kDegreeCode, "A", "P202", "S101"});
  exam.student("00000001").prevPaper("P2010", 50).prevPaper("P2020", 25).ia("S1011", 19.5);
  EXPECT_EQ(Outcome::Completed, exam.process());
  EXPECT_EQ(2, exam.count("tmppromot2"));
  EXPECT_EQ("00000001/S1010 = 39", exam.written());
  EXPECT_EQ("[exclamation] Updated!!\r\nTotal Records Created 1", exam.op.messages().back());
}

// The verification list shows the sheet of the result table and writes nothing.
TEST(GeneralWriting, VerificationListWritesNothing) {
  GeneralExam exam("011");
  twoStudents(exam);
  exam.controls.verificationList = true;
  exam.op.setWorkbookPath(exam.dir.file("sheet.xlsx"));
  EXPECT_EQ(Outcome::Completed, exam.process());
  EXPECT_EQ("", exam.written());
  EXPECT_EQ(std::vector<std::string>{exam.dir.file("sheet.xlsx")}, exam.op.shownWorkbooks());
  EXPECT_EQ(Pointer::Default, exam.op.lastPointer());
  EXPECT_EQ(std::vector<std::string>{"Step 1"}, exam.op.captions());
  EXPECT_EQ(std::vector<std::string>{"[question] Are you sure?"}, exam.op.shown());
  EXPECT_EQ(2, exam.count("tmppromot2"));
}

}  // namespace
}  // namespace quorvex::testing
