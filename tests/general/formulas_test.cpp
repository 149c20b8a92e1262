// The awarded marks of every formula set and case, worked by hand from the rules. Each case has two
// students on the standard papers: paper S1010 (fsmaxmarks 70, subject maximum 100, fvalmax 140) and
// its retained IA component S1011 (fsmaxmarks 30, fvalmax 40).
//
// Student 1 has an IA mark of 19.5: iaSec 19.5, iaMax 30, iaValMax 40,
//   iaPct = 19.5 * 100 / 30 = 65, iaPctV = 1950 / 40 = 48.75, iaScaled = round(19.5 * 30 / 40, 0) = 15.
// Student 2 was absent in S1011: iaSec 0, iaPct 0, iaPctV 0.
//
// Previous marks (marks group): student 1 P2010 67.5 of 100 and P2020 31 of 50, so 98.5 / 150:
//   fpercent = round(9850 / 150, 2) = 65.67, f50per = round(32.835, 2) = 32.84 (whole: 33);
// student 2 P2010 40 and P2020 20.25, so 60.25 / 150: fpercent 40.17, f50per round(20.085, 2) = 20.09.
// Student totals (codes 026, 029) are whole numbers: 451 / 600 and 300 / 600, so the division
// truncates: 45100 / 600 = 75 (not 75.17) and 50.
#include <gtest/gtest.h>

#include <functional>

#include "tests/general/general_exam.h"

namespace quorvex::testing {
namespace {

// Previous marks rows in PREV.
void previousMarks(GeneralExam& e) {
  e.standardPapers();
  e.student("00000001").prevPaper("P2010", 67.5).prevPaper("P2020", 31).ia("S1011", 19.5);
  e.student("00000002").prevPaper("P2010", 40).prevPaper("P2020", 20.25).absent("S1011");
}

// The students' own totals in the student table.
void studentTotals(GeneralExam& e) {
  e.standardPapers();
  e.student("00000001").prev(451, 600).ia("S1011", 19.5);
  e.student("00000002").prev(300, 600).absent("S1011");
}

// Based on IA marks only: no previous total, so each student gets a zero percentage row.
void iaOnly(GeneralExam& e) {
  e.standardPapers();
  e.controls.iaMarksOnly = true;
  e.controls.basedOnPrevExams = false;
  e.student("00000001").prev(0, 0).ia("S1011", 19.5);
  e.student("00000002").prev(0, 0).absent("S1011");
}

struct FormulaCase {
  const char* name;
  const char* code;
  const char* examNo;
  std::function<void(GeneralExam&)> arrange;
  const char* expected;     // what TABULATE receives
  const char* column = "";  // a figure of the result table to check as well
  const char* figures = "";
};

const FormulaCase kCases[] = {
    // hA = round((65.67 * 70 / 100) / 2, 2) = round(45.969 / 2, 2) = round(22.9845, 2) = 22.98;
    // iA = round(65 * 70 / 100 / 2, 2) = 22.75; round(22.98 + 22.75, 0) = 46.
    // Student 2: hA = round(28.119 / 2, 2) = 14.06, iA = 0: 14.
    {"A2 (036)", "036", "B", previousMarks, "00000001/S1010 = 46; 00000002/S1010 = 14", "F100MARKS",
     "00000001/S1010 F100MARKS = 45.73; 00000002/S1010 F100MARKS = 14.06"},
    // A1: hA = 0, iA = round(65 * 70 / 100, 2) = 45.5 (the whole IA share); round(45.5, 0) = 46.
    {"A1 (036, IA only, first examination)", "036", "A", iaOnly, "00000001/S1010 = 46; 00000002/S1010 = 0",
     "FIA50PER", "00000001/S1010 FIA50PER = 45.5; 00000002/S1010 FIA50PER = 0"},
    // B2, d = 2: qB = round(65 / 2, 0) = 33; F100MARKS = 32.84 + round(32.5, 2) = 65.34;
    // FACTMARKS = round((32.84 + 33) * 100 / 100, 0) = 66; round(66 * 70 / 100, 0) = round(46.2) = 46.
    // Student 2: FACTMARKS round(20.09, 0) = 20; round(20 * 70 / 100, 0) = 14.
    {"B2 (001, two decimals in F100MARKS)", "001", "B", previousMarks,
     "00000001/S1010 = 46; 00000002/S1010 = 14", "F100MARKS",
     "00000001/S1010 F100MARKS = 65.34; 00000002/S1010 F100MARKS = 20.09"},
    // d = 0: F100MARKS = 32.84 + round(32.5, 0) = 65.84; the mark as for 001.
    {"B2 (020, whole IA share in F100MARKS)", "020", "B", previousMarks,
     "00000001/S1010 = 46; 00000002/S1010 = 14", "F100MARKS",
     "00000001/S1010 F100MARKS = 65.84; 00000002/S1010 F100MARKS = 20.09"},
    // B1: qB = round(65, 0) = 65; FACTMARKS round(65, 0) = 65; round(65 * 70 / 100, 0) = round(45.5) = 46.
    {"B1 (001, IA only, first examination)", "001", "A", iaOnly, "00000001/S1010 = 46; 00000002/S1010 = 0"},
    // B2 on IA only in a later examination: qB = 33; FACTMARKS 33; round(33 * 70 / 100, 0) = round(23.1)
    // = 23.
    {"B2 (001, IA only, later examination)", "001", "B", iaOnly, "00000001/S1010 = 23; 00000002/S1010 = 0"},
    // 029 totals A: fpercent 45100 / 600 = 75, f50per round(37.5, 0) = 38; FACTMARKS round(38 + 33, 0) = 71;
    // round(71 * 70 / 100, 0) = round(49.7) = 50. Student 2: 50, 25; round(25 * 70 / 100, 0) = round(17.5)
    // = 18.
    {"B2 (029, all earlier examinations)", "029", "B", studentTotals,
     "00000001/S1010 = 50; 00000002/S1010 = 18", "F50PER",
     "00000001/S1010 F50PER = 38; 00000002/S1010 F50PER = 25"},
    // C2: rC = round(65 / 2, 2) = 32.5; FACTMARKS round(32.84 + 32.5, 2) = 65.34;
    // ceiling(65.34 * 70 / 100) = ceiling(45.738) = 46. Student 2: ceiling(20.09 * 70 / 100) =
    // ceiling(14.063) = 15.
    {"C2 (039)", "039", "B", previousMarks, "00000001/S1010 = 46; 00000002/S1010 = 15"},
    // C1: rC = 65; FACTMARKS 65; ceiling(65 * 70 / 100) = ceiling(45.5) = 46.
    {"C1 (039, IA only, first examination)", "039", "A", iaOnly, "00000001/S1010 = 46; 00000002/S1010 = 0"},
    // D2: tD = 32.84 + round(65 / 2, 2) = 65.34; FACTMARKS ceiling(65.34) = 66; FEXTMARKS2 66 - 19.5 = 46.5;
    // ceiling(46.5 * 70 / (100 - 30)) = ceiling(46.5) = 47; FUNIVMARKS2 ceiling(65.34 - 19.5) = 46.
    // Student 2: tD = 20.09; FACTMARKS 21; ceiling(21 * 70 / 70) = 21.
    {"D2 (011)", "011", "B", previousMarks, "00000001/S1010 = 47; 00000002/S1010 = 21", "FUNIVMARKS2",
     "00000001/S1010 FUNIVMARKS2 = 46; 00000002/S1010 FUNIVMARKS2 = 21"},
    // 026 takes the student's totals: fpercent 75 (truncated), f50per 37.5; tD = 37.5 + 32.5 = 70;
    // FACTMARKS 70; ceiling((70 - 19.5) * 70 / 70) = ceiling(50.5) = 51. (Without the truncation: 52.)
    // Student 2: 50, 25; tD 25; 25.
    {"D2 (026, student totals)", "026", "B", studentTotals, "00000001/S1010 = 51; 00000002/S1010 = 25",
     "F50PER", "00000001/S1010 F50PER = 37.5; 00000002/S1010 F50PER = 25"},
    // D1: round(65 / 2, 0) = 33; FACTMARKS ceiling(33 * 100 / 100) = 33;
    // ceiling(round(33, 0) * 70 / 100) = ceiling(23.1) = 24.
    {"D1 (033, IA only)", "033", "B", iaOnly, "00000001/S1010 = 24; 00000002/S1010 = 0", "FACTMARKS",
     "00000001/S1010 FACTMARKS = 33; 00000002/S1010 FACTMARKS = 0"},
    // E: tE = 32.84 + round(48.75 / 2, 2) = 32.84 + 24.38 = 57.22; FACTMARKS ceiling(57.22) = 58;
    // xE = 58 - round(19.5 * 30 / 40, 0) = 58 - 15 = 43; ceiling(ceiling(43 * 140 / (100 - 30)) * 1 / 1) =
    // 86;
    // FUNIVMARKS2 ceiling(57.22 - 15) = 43. Student 2: tE 20.09, FACTMARKS 21, xE 21; ceiling(21 * 140 / 70)
    // = 42.
    {"E (017)", "017", "B", previousMarks, "00000001/S1010 = 86; 00000002/S1010 = 42", "FUNIVMARKS2",
     "00000001/S1010 FUNIVMARKS2 = 43; 00000002/S1010 FUNIVMARKS2 = 21"},
};

TEST(GeneralFormulas, AwardedMarksOfEverySetAndCase) {
  for (const FormulaCase& c : kCases) {
    SCOPED_TRACE(c.name);
    GeneralExam exam(c.code, c.examNo);
    c.arrange(exam);
    EXPECT_EQ(Outcome::Completed, exam.process());
    EXPECT_EQ(c.expected, exam.written());
    if (*c.column != '\0') {
      EXPECT_EQ(c.figures, exam.computed(c.column));
    }
  }
}

// Code 040 scales each previous paper to 50, rounding up: student 1 has P2010 67.5 + 4 grace,
// ceiling(71.5 * 50 / 100) = 36, and P2020 31 of 50, 31: 67 of 100; fpercent ceiling(67) = 67,
// f50per ceiling(33.5) = 34, and the mark is ceiling(34) = 34 whatever the IA marks.
// Student 2: ceiling(40 * 50 / 100) = 20 and ceiling(20.25) = 21: 41, half ceiling(20.5) = 21.
TEST(GeneralFormulas, Code040MarkIsThePreviousShareRoundedUp) {
  GeneralExam exam("040");
  exam.standardPapers();
  exam.student("00000001").prevPaper("P2010", 67.5, 4).prevPaper("P2020", 31).ia("S1011", 19.5);
  exam.student("00000002").prevPaper("P2010", 40).prevPaper("P2020", 20.25).absent("S1011");
  EXPECT_EQ(Outcome::Completed, exam.process());
  EXPECT_EQ("00000001: 67/100 = 67, half 34; 00000002: 41/100 = 41, half 21", exam.percents());
  EXPECT_EQ("00000001/S1010 = 34; 00000002/S1010 = 21", exam.written());
  // F100MARKS = ceiling(34) + ceiling(48.75 / 2) = 34 + 25.
  EXPECT_EQ("00000001/S1010 F100MARKS = 59; 00000002/S1010 F100MARKS = 21", exam.computed("F100MARKS"));
}

// Code 045 takes the previous credits, each out of 100: student 1 has 67.5 and 31, so 98.5 / 200:
// fpercent 49.25, f50per round(24.625, 2) = 24.63.
// Paper S1010 (IA maximum 30, k = 1): tG = 24.63 + round(48.75 / 2, 2) = 49.01;
//   FACTMARKS ceiling(ceiling(49.01) / 1) = 50; ceiling(50 - round(19.5 * 30 / 40, 0)) = 50 - 15 = 35.
// Paper S1020 (IA component S1021, maximum 10, valuation 20, mark 15; k = 2): iaPctV = 1500 / 20 = 75,
//   tG = 24.63 + 37.5 = 62.13; ceiling(ceiling(62.13) / 2) = ceiling(31.5) = 32;
//   32 - round(15 * 10 / 20, 0) = 32 - 8 = 24.
// Student 2: 40 and 20.25, 60.25 / 200: fpercent round(30.125, 2) = 30.13, f50per round(15.065, 2) = 15.07;
//   absent in S1011: tG 15.07, ceiling(16 / 1) = 16, 16 - 0 = 16.
TEST(GeneralFormulas, Code045HalvesPapersWithAnIaMaximumOf10) {
  GeneralExam exam("045");
  exam.standardPapers();
  exam.subject("S102", "0", {.smax = 90, .max = 100, .valmax = 90, .qpcode = "Q102"});
  exam.subject("S102", "1", {.smax = 10, .max = 100, .valmax = 20, .intass = "T", .retain = "T"});
  exam.student("00000001")
      .prevCredits("P201", 67.5)
      .prevCredits("P202", 31)
      .ia("S1011", 19.5)
      .ia("S1021", 15);
  exam.student("00000002").prevCredits("P201", 40).prevCredits("P202", 20.25).absent("S1011");
  EXPECT_EQ(Outcome::Completed, exam.process());
  EXPECT_EQ("00000001: 98.5/200 = 49.25, half 24.63; 00000002: 60.25/200 = 30.13, half 15.07",
            exam.percents());
  EXPECT_EQ("00000001/S1010 = 35; 00000001/S1020 = 24; 00000002/S1010 = 16", exam.written());
}

// With whole-number marks every IA division truncates: student 1 has 67 + 31 = 98 of 150, fpercent
// 9800 / 150 = 65, f50per 32.5; IA 19 of 30, iaPct 1900 / 30 = 63, and 63 / 2 = 31.
// tD = 32.5 + 31 = 63.5; FACTMARKS 64; ceiling((64 - 19) * 70 / 70) = 45 (decimal division would give 46).
// Student 2: 40 + 20 = 60 of 150, 40, half 20; absent: 20.
TEST(GeneralFormulas, WholeNumberMarksDivideTruncating) {
  GeneralExam exam("011", "B", {.wholeNumberMarks = true});
  exam.standardPapers();
  exam.student("00000001").prevPaper("P2010", 67).prevPaper("P2020", 31).ia("S1011", 19);
  exam.student("00000002").prevPaper("P2010", 40).prevPaper("P2020", 20).absent("S1011");
  EXPECT_EQ(Outcome::Completed, exam.process());
  EXPECT_EQ("00000001: 98/150 = 65, half 32.5; 00000002: 60/150 = 40, half 20", exam.percents());
  EXPECT_EQ("00000001/S1010 FIA50PER = 31; 00000002/S1010 FIA50PER = 0", exam.computed("FIA50PER"));
  EXPECT_EQ("00000001/S1010 = 45; 00000002/S1010 = 20", exam.written());
}

}  // namespace
}  // namespace quorvex::testing
