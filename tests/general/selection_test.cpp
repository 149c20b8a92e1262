// Which previous rows and which IA rows make the percentages and the result rows: the code groups'
// selections, the IA-only zero rows, the code-043 subject mapping and the code-020 extra rows.
#include <gtest/gtest.h>

#include <functional>

#include "tests/general/general_exam.h"

namespace quorvex::testing {
namespace {

struct PercentCase {
  const char* name;
  const char* code;
  std::function<void(GeneralExam&)> arrange;
  const char* percents;
};

// Standard papers; P2010 is 67.5 of 100, P2020 31 of 50 unless a case says otherwise.
const PercentCase kPercentCases[] = {
    {"marks group totals both papers", "036",
     [](GeneralExam& e) { e.student("00000001").prevPaper("P2010", 67.5).prevPaper("P2020", 31, 0, "F"); },
     "00000001: 98.5/150 = 65.67, half 32.84"},
    {"023 counts passed papers only", "023",
     [](GeneralExam& e) { e.student("00000001").prevPaper("P2010", 67.5).prevPaper("P2020", 31, 0, "F"); },
     "00000001: 67.5/100 = 67.5, half 33.75"},
    {"grace marks are added", "011",
     [](GeneralExam& e) { e.student("00000001").prevPaper("P2010", 67.5, 2.5); },
     "00000001: 70/100 = 70, half 35"},
    {"SUB-EX papers are left out", "011",
     [](GeneralExam& e) {
       e.student("00000001").prevPaper("P2010", 67.5).prevPaper("P2020", 31, 0, "T", "SUB-EX");
     },
     "00000001: 67.5/100 = 67.5, half 33.75"},
    {"a withdrawn result counts for no code", "008",
     [](GeneralExam& e) { e.student("00000001").prevPaper("P2010", 67.5).prevResult("W"); }, ""},
    {"011 needs a pass", "011",
     [](GeneralExam& e) { e.student("00000001").prevPaper("P2010", 67.5).prevResult("F"); }, ""},
    {"008 takes any result", "008",
     [](GeneralExam& e) { e.student("00000001").prevPaper("P2010", 67.5).prevResult("F"); },
     "00000001: 67.5/100 = 67.5, half 33.75"},
    {"041 rounds the half to a whole number", "041",
     [](GeneralExam& e) { e.student("00000001").prevPaper("P2010", 67.5); },
     "00000001: 67.5/100 = 67.5, half 34"},
    {"a paper without a subject row in CurrDb is not counted", "011",
     [](GeneralExam& e) { e.student("00000001").prevPaper("P2010", 67.5).prevPaper("P9990", 50); },
     "00000001: 67.5/100 = 67.5, half 33.75"},
    {"students outside the range or not registered now are left out", "011",
     [](GeneralExam& e) {
       e.student("00000001").prevPaper("P2010", 67.5);
       e.student("00000100").prevPaper("P2010", 50);
       GeneralExam::Student(e, "00000003").prevPaper("P2010", 50);
     },
     "00000001: 67.5/100 = 67.5, half 33.75"},
    {"040 leaves out IA papers and papers without credits", "040",
     [](GeneralExam& e) {
       e.subject("P203", "0", {.smax = 100, .credits = 0}, "A");
       e.subject("P204", "1", {.smax = 20, .intass = "T"}, "A");
       e.student("00000001").prevPaper("P2010", 67).prevPaper("P2030", 90).prevPaper("P2041", 20);
     },
     "00000001: 34/50 = 68, half 34"},
    // 45100 / 600 truncates to 75; a null maximum counts as 1 and null marks as 0.
    {"026 takes the student's own totals", "026",
     [](GeneralExam& e) {
       e.student("00000001").prev(451, 600);
       e.student("00000002").prev(std::nullopt, std::nullopt);
     },
     "00000001: 451/600 = 75, half 37.5; 00000002: 0/1 = 0, half 0"},
};

TEST(GeneralSelection, PercentagesByCodeGroup) {
  for (const PercentCase& c : kPercentCases) {
    SCOPED_TRACE(c.name);
    GeneralExam exam(c.code);
    exam.standardPapers();
    c.arrange(exam);
    exam.process();
    EXPECT_EQ(c.percents, exam.percents());
  }
}

// Code 029 with semester C totals A and B: 300 + 151 of 600 + 300, 45100 / 900 truncated to 50.
// A null in any summed column makes the totals null.
TEST(GeneralSelection, Code029SumsEveryEarlierExamination) {
  GeneralExam exam("029", "C");
  exam.standardPapers();
  exam.student("00000001").totals('A', 300, 600).totals('B', 151, 300);
  exam.student("00000002").totals('A', 300, 600);
  exam.process();
  EXPECT_EQ("00000001: 451/900 = 50, half 25; 00000002: / = , half ", exam.percents());
  EXPECT_EQ("50", exam.rowsOf("SELECT FPER FROM tmppromot WHERE fregno = '00000001'").text(0, "FPER"));
}

// Code 029 takes the degree and the register range exactly as the boxes hold them; every other
// statement takes them trimmed. A leading blank therefore matches no student for 029 only
// (" 0000099" sorts before "00000001"). 45100 / 600 truncates to 75; 029 rounds the half to 38.
TEST(GeneralSelection, Code029TakesTheBoxesUntrimmed) {
  static const struct {
    const char* code;
    int box;
    const char* text;
    const char* percents;
  } cases[] = {
      {"029", kDegree, " BSC", ""},
      {"029", kRegNoTo, " 0000099", ""},
      {"026", kDegree, " BSC", "00000001: 451/600 = 75, half 37.5"},
      {"026", kRegNoTo, " 0000099", "00000001: 451/600 = 75, half 37.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " box " + std::to_string(c.box) + " '" + c.text + "'");
    GeneralExam exam(c.code);
    exam.standardPapers();
    exam.student("00000001").totals('A', 451, 600).ia("S1011", 19.5);
    exam.controls.text[c.box] = c.text;
    exam.process();
    EXPECT_EQ(c.percents, exam.percents());
  }
}

// Based on IA marks only, the marks groups select nothing; a student registered now whose previous
// total is 0 gets a zero row, one with another total none.
TEST(GeneralSelection, IaOnlyGivesZeroRowsToStudentsWithoutPreviousMarks) {
  GeneralExam exam("011");
  exam.standardPapers();
  exam.controls.iaMarksOnly = true;
  exam.student("00000001").prev(0, 600).prevPaper("P2010", 67.5).ia("S1011", 19.5);
  exam.student("00000002").prev(450, 600).prevPaper("P2010", 67.5).ia("S1011", 19.5);
  exam.process();
  EXPECT_EQ("00000001: 0/1 = 0, half 0", exam.percents());
  EXPECT_EQ("A", exam.rowsOf("SELECT fexamno FROM tmppromot").text(0, "fexamno"));
  // D2: tD = 0 + 32.5; FACTMARKS 33; ceiling((33 - 19.5) * 70 / 70) = 14.
  EXPECT_EQ("00000001/S1010 = 14", exam.written());
}

TEST(GeneralSelection, IaOnlyKeepsStudentTotalsAndAddsOnlyTheMissing) {
  GeneralExam exam("026");
  exam.standardPapers();
  exam.controls.iaMarksOnly = true;
  exam.student("00000001").prev(0, 600);
  exam.student("00000002").prev(450, 600);
  exam.process();
  EXPECT_EQ("00000001: 0/600 = 0, half 0; 00000002: 450/600 = 75, half 37.5", exam.percents());
}

// Code 043 totals per previous subject and gives each paper the figures of the subject mapped to it:
// P201 (P2010 67.5 and P2011 31 of 150: 65.67, half 32.84) is mapped to S101, P202 to nothing.
// S1010 is then marked as code 011 would be: 47.
TEST(GeneralSelection, Code043MapsPreviousSubjectsToCurrentOnes) {
  GeneralExam exam("043");
  exam.standardPapers();
  exam.subject("P201", "1", {.smax = 50, .max = 150}, "A");
  exam.insert("CURR", "covid_mapsub", "fprevdeg, fprevexam, fprevsub, fsubcode",
              {kDegreeCode, "A", "P201", "S101"});
  exam.student("00000001")
      .prevPaper("P2010", 67.5)
      .prevPaper("P2011", 31)
      .prevPaper("P2020", 20)
      .ia("S1011", 19.5);
  EXPECT_EQ(Outcome::Completed, exam.process());
  EXPECT_EQ("P201 S101; P202 ", [&] {
    Rows r = exam.rowsOf("SELECT fsubcode, fnewsub FROM tmppromot ORDER BY fsubcode");
    return r.text(0, "fsubcode") + " " + r.text(0, "fnewsub") + "; " + r.text(1, "fsubcode") + " " +
           r.text(1, "fnewsub");
  }());
  EXPECT_EQ("00000001/S1010 F50PER = 32.84", exam.computed("F50PER"));
  EXPECT_EQ("00000001/S1010 = 47", exam.written());
}

// Code 043 with a previous subject mapped twice: the server stops the mapping with its error 512,
// as a subquery that gives more than one value must; the embedded engine stops the same way instead
// of taking one of the rows. Nothing further is built or written.
TEST(GeneralSelection, Code043StopsOnASubjectMappedTwice) {
  static const struct {
    const char* name;
    const char* second;  // the current subject of the second mapping row
  } cases[] = {{"two subjects", "S102"}, {"the same subject twice", "S101"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GeneralExam exam("043");
    exam.standardPapers();
    exam.subject("P201", "1", {.smax = 50, .max = 150}, "A");
    for (const char* current : {"S101", c.second}) {
      exam.insert("CURR", "covid_mapsub", "fprevdeg, fprevexam, fprevsub, fsubcode",
                  {kDegreeCode, "A", "P201", current});
    }
    exam.student("00000001").prevPaper("P2010", 67.5).prevPaper("P2011", 31).ia("S1011", 19.5);
    EXPECT_EQ(Outcome::Failed, exam.process());
    EXPECT_EQ(
        "[exclamation] Subquery returned more than 1 value. This is not permitted when the subquery "
        "follows =, !=, <, <= , >, >= or when the subquery is used as an expression. 512",
        exam.op.messages().back());
    EXPECT_EQ("P201 ", exam.rowsText("SELECT fsubcode, fnewsub FROM tmppromot"));
    EXPECT_EQ(0, exam.count("TABULATE WHERE fmetype = 'C'"));
  }
}

// Code 043 on IA marks only: the zero rows have no subject and so no mapping, and no paper is marked.
TEST(GeneralSelection, Code043OnIaMarksOnlyFindsNothing) {
  GeneralExam exam("043");
  exam.standardPapers();
  exam.controls.iaMarksOnly = true;
  exam.insert("CURR", "covid_mapsub", "fprevdeg, fprevexam, fprevsub, fsubcode",
              {kDegreeCode, "A", "P201", "S101"});
  exam.student("00000001").prev(0, 600).prevPaper("P2010", 67.5).ia("S1011", 19.5);
  EXPECT_EQ(Outcome::Completed, exam.process());
  EXPECT_EQ("00000001  ", exam.rowsText("SELECT fregno, fsubcode, fnewsub FROM tmppromot"));
  EXPECT_EQ("[exclamation] No records found!!", exam.op.messages().back());
}

// Code 039 counts an IA component only for the papers of its own kind; other codes for every paper
// of the subject.
TEST(GeneralSelection, Code039MatchesTheoryAndPractical) {
  static const struct {
    const char* code;
    const char* written;
  } cases[] = {{"039", "00000001/S1010 = 46"}, {"011", "00000001/S1010 = 47; 00000001/S1012 = 24"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    GeneralExam exam(c.code);
    exam.standardPapers();
    // A practical paper of 35: for 011 (D2, tD 65.34, FACTMARKS 66) ceiling(46.5 * 35 / 70) = ceiling(23.25)
    // = 24.
    exam.subject("S101", "2", {.smax = 35, .max = 100, .theory = "P"});
    exam.student("00000001").prevPaper("P2010", 67.5).prevPaper("P2020", 31).ia("S1011", 19.5);
    exam.process();
    EXPECT_EQ(c.written, exam.written());
  }
}

struct IaCase {
  const char* name;
  std::function<void(GeneralExam&)> arrange;
  const char* iaMax;
  const char* written;
};

// Code 011 on the standard papers, student 1 with previous marks 98.5 of 150 (half 32.84).
const IaCase kIaCases[] = {
    {"a mark of -1 counts neither in marks nor in maximum",
     [](GeneralExam& e) {
       e.subject("S101", "3", {.smax = 20, .intass = "T", .retain = "T"});
       e.student("00000001").ia("S1011", 19.5).ia("S1013", -1);
     },
     "00000001/S1010 FIAMAX = 30", "00000001/S1010 = 47"},
    {"a null mark is left out", [](GeneralExam& e) { e.student("00000001").ia("S1011", std::nullopt); }, "",
     ""},
    // iaPct = 1950 / 60 = 32.5; tD = 32.84 + 16.25 = 49.09; FACTMARKS 50;
    // ceiling((50 - 19.5) * 70 / (100 - 60)) = ceiling(53.375) = 54.
    {"a mark and an absence both count",
     [](GeneralExam& e) { e.student("00000001").ia("S1011", 19.5).absent("S1011"); },
     "00000001/S1010 FIAMAX = 60", "00000001/S1010 = 54"},
    // tD = 32.84 + 0; FACTMARKS 33; ceiling(33 * 70 / 70) = 33.
    {"an absence counts 0 of the full maximum", [](GeneralExam& e) { e.student("00000001").absent("S1011"); },
     "00000001/S1010 FIAMAX = 30", "00000001/S1010 = 33"},
    {"an IA component that is not retained is not counted",
     [](GeneralExam& e) {
       e.exec("UPDATE subject SET fretain = 'F' WHERE fsubcode = 'S101' AND fssubcode = '1'");
       e.student("00000001").ia("S1011", 19.5);
     },
     "", ""},
};

TEST(GeneralSelection, IaMarksAndAbsences) {
  for (const IaCase& c : kIaCases) {
    SCOPED_TRACE(c.name);
    GeneralExam exam("011");
    exam.standardPapers();
    c.arrange(exam);
    exam.insert("PREV", "marksA", "fdegree, fexamno, fregno, fsubcode, fmarks",
                {kDegreeCode, "A", "00000001", "P2010", 67.5});
    exam.insert("PREV", "marksA", "fdegree, fexamno, fregno, fsubcode, fmarks",
                {kDegreeCode, "A", "00000001", "P2020", 31});
    exam.insert("PREV", "resultA", "fdegree, fexamno, fregno, fcollcode, factive, fresult",
                {kDegreeCode, "A", "00000001", kCollege, "T", "P"});
    exam.process();
    EXPECT_EQ(c.iaMax, exam.computed("FIAMAX"));
    EXPECT_EQ(c.written, exam.written());
  }
}

// Code 020: an IA-type paper that is not retained gets round(FPERCENT * FSMAXMARKS / 100, 0) for
// each marks row of the student: round(65.67 * 25 / 100, 0) = round(16.4175) = 16.
TEST(GeneralSelection, Code020MarksUnretainedIaPapersFromThePercentage) {
  GeneralExam exam("020");
  exam.standardPapers();
  exam.subject("S103", "1", {.smax = 25, .intass = "T", .qpcode = "Q103"});
  exam.student("00000001").prevPaper("P2010", 67.5).prevPaper("P2020", 31).ia("S1011", 19.5);
  exam.insert("CURR", "marksB", "fdegree, fexamno, fregno, fsubcode",
              {kDegreeCode, "B", "00000001", "S1031"});
  EXPECT_EQ(Outcome::Completed, exam.process());
  EXPECT_EQ("00000001/S1010 = 46; 00000001/S1031 = 16", exam.written());
  EXPECT_EQ("00000001/S1010 FIAMAX = 30; 00000001/S1031 FIAMAX = 0", exam.computed("FIAMAX"));
}

TEST(GeneralSelection, Code020ExtraRowsDoNotCountAsResults) {
  GeneralExam exam("020");
  exam.standardPapers();
  exam.subject("S103", "1", {.smax = 25, .intass = "T"});
  exam.student("00000001").prevPaper("P2010", 67.5);
  exam.insert("CURR", "marksB", "fdegree, fexamno, fregno, fsubcode",
              {kDegreeCode, "B", "00000001", "S1031"});
  EXPECT_EQ(Outcome::Completed, exam.process());
  EXPECT_EQ("[exclamation] No records found!!", exam.op.messages().back());
  EXPECT_EQ(1, exam.count("tmppromot2"));
  EXPECT_EQ("", exam.written());
}

}  // namespace
}  // namespace quorvex::testing
