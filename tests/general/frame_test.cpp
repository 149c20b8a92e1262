// The frame of a general run: the input stops, the refusals, the confirmation, the failure
// reports and their recovery, and the statements a --print-sql run prints.
#include "procedures/frame.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "db/entry_date.h"
#include "db/tables.h"
#include "procedures/code005/code005_procedure.h"
#include "procedures/general/general_procedure.h"
#include "procedures/general/general_run.h"
#include "tests/general/general_exam.h"

namespace quorvex::testing {
namespace {

using Shown = std::vector<std::string>;

// One student with a previous paper and an IA mark: a run of code 011 writes one row.
void oneStudent(GeneralExam& exam) {
  exam.standardPapers();
  exam.student("00000001").prevPaper("P2010", 67.5).prevPaper("P2020", 31).ia("S1011", 19.5);
}

bool hasTable(GeneralExam& exam, const std::string& name) {
  return exam.rowsOf("SELECT name FROM sqlite_master WHERE name = '" + name + "'").size() == 1;
}

TEST(GeneralFrame, EmptyOrBlankBoxStopsWithFocusOnTheFirst) {
  static const struct {
    const char* name;
    std::vector<std::pair<int, const char*>> boxes;
    int focus;
  } cases[] = {
      {"degree empty", {{kDegree, ""}}, kDegree},
      {"previous database blank", {{kPrevDb, "   "}}, kPrevDb},
      {"current database empty", {{kCurrDb, ""}}, kCurrDb},
      {"semester and last register number empty", {{kRegNoTo, ""}, {kSemester, " "}}, kSemester},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GeneralExam exam("011");
    oneStudent(exam);
    for (const auto& [box, text] : c.boxes) exam.controls.text[box] = text;
    EXPECT_EQ(Outcome::Refused, exam.process());
    EXPECT_EQ((Shown{"[exclamation] Information should be entered!!", "[focus] " + std::to_string(c.focus)}),
              exam.op.shown());
    EXPECT_EQ("", exam.written());
  }
}

const decltype(PromoteControls::text) kBoxes = {kDegreeCode, "B", "00000001", "00000099", "PREV", "CURR"};

// A run of the procedure that serves `code` on the recording engine, with the boxes as given: its
// outcome, the first message shown and how many bytes of statements it printed.
struct RecordedRun {
  Outcome outcome;
  std::string firstMessage;
  long printed;
};

RecordedRun runRecorded(const std::string& code, const decltype(PromoteControls::text)& boxes) {
  std::FILE* out = std::tmpfile();
  std::unique_ptr<Connection> recorder = makeRecorder(out, "EXAM");
  TestOperator op;
  PromoteControls controls;
  controls.text = boxes;
  PromoteState state;
  const UniversityRules rules = universityRules(code);
  ProcedureContext context{*recorder, op, code, rules, controls, state};
  RecordedRun run{code == "005" ? ORVA_UPD_COVID(context) : QUELT_UPD_COVID(context), "", 0};
  run.firstMessage = op.messages().empty() ? "" : op.messages().at(0);
  run.printed = std::ftell(out);
  std::fclose(out);
  return run;
}

// Names that become parts of statements are refused before anything is sent: the run goes to the
// recording engine, which prints every statement it is given, and nothing is printed.
TEST(GeneralFrame, NamesThatCannotBePlainIdentifiersAreRefusedBeforeAnythingIsSent) {
  static const struct {
    const char* name;
    int box;
    const char* text;
    const char* message;
  } cases[] = {
      {"previous database", kPrevDb, "PREV]..x",
       "[exclamation] Prev. Database 'PREV]..x' is not accepted: use letters, digits and _ only!!"},
      {"current database", kCurrDb, "CUR R",
       "[exclamation] Curr. Database 'CUR R' is not accepted: use letters, digits and _ only!!"},
      {"semester", kSemester, "'", "[exclamation] Semester ''' is not accepted: use one letter or digit!!"},
      // A pasted lower-case letter: the letter before "a" is "`".
      {"previous examination", kSemester, "a",
       "[exclamation] Previous examination '`' is not accepted: use letters, digits and _ only!!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto boxes = kBoxes;
    boxes[c.box] = c.text;
    const RecordedRun run = runRecorded("011", boxes);
    EXPECT_EQ(Outcome::Refused, run.outcome);
    EXPECT_EQ(c.message, run.firstMessage);
    EXPECT_EQ(0L, run.printed);
  }
}

// The code-005 procedure refuses the same previous-examination letter with the same words.
TEST(GeneralFrame, PreviousExaminationLetterRefusedAsCode005RefusesIt) {
  auto boxes = kBoxes;
  boxes[kSemester] = "a";
  const RecordedRun general = runRecorded("011", boxes);
  const RecordedRun code005 = runRecorded("005", boxes);
  EXPECT_EQ(Outcome::Refused, general.outcome);
  EXPECT_EQ(Outcome::Refused, code005.outcome);
  EXPECT_EQ(0L, general.printed);
  EXPECT_EQ(0L, code005.printed);
  EXPECT_EQ(code005.firstMessage, general.firstMessage);
  EXPECT_NE("", general.firstMessage);
}

TEST(GeneralFrame, PreviousExaminationIsTheLetterBefore) {
  static const struct {
    const char* examNo;
    const char* prev;
  } cases[] = {{"A", "A"}, {"B", "A"}, {"C", "B"}, {"J", "I"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.examNo);
    GeneralExam exam("011", c.examNo);
    const frame::RunInputs inputs = frame::readInputs(exam.controls);
    EXPECT_EQ(c.prev, general::previousExamNo(inputs.examNo));
  }
}

TEST(GeneralFrame, AnsweringNoWritesNothingButLeavesCurrDbTheDefault) {
  GeneralExam exam("011");
  oneStudent(exam);
  ASSERT_TRUE(exam.db->setDefaultDatabase("EXAM").ok());
  exam.op.answerNext(false);
  EXPECT_EQ(Outcome::Completed, exam.process());
  EXPECT_EQ(Shown{"[question] Are you sure?"}, exam.op.shown());
  EXPECT_EQ("CURR", exam.db->defaultDatabase());
  EXPECT_EQ("", exam.written());
  EXPECT_FALSE(hasTable(exam, "tmppromot"));
  EXPECT_TRUE(exam.op.captions().empty());
  EXPECT_EQ("CURR", exam.state.currDb);
  EXPECT_EQ("PREV", exam.state.prevDb);
}

TEST(GeneralFrame, NullNumberOfValuationsFailsBeforeTheQuestion) {
  GeneralExam exam("011");
  oneStudent(exam);
  exam.valuations(std::nullopt);
  EXPECT_EQ(Outcome::Failed, exam.process());
  EXPECT_EQ(Shown{"[exclamation] Invalid use of Null 94"}, exam.op.shown());
}

TEST(GeneralFrame, NoResultRowsStopsWithFocusOnDegree) {
  GeneralExam exam("011");
  exam.standardPapers();
  // A previous percentage but no IA marks: no result row.
  exam.student("00000001").prevPaper("P2010", 67.5);
  EXPECT_EQ(Outcome::Completed, exam.process());
  EXPECT_EQ((Shown{"[question] Are you sure?", "[exclamation] No records found!!", "[focus] 0"}),
            exam.op.shown());
  EXPECT_EQ("Step 1", exam.op.lastCaption());
  EXPECT_EQ("00000001: 67.5/100 = 67.5, half 33.75", exam.percents());
}

// Failures end the run with the engine's description and number; what was done stays done.
TEST(GeneralFrame, FailureIsReportedWithDescriptionAndNumber) {
  static const struct {
    const char* name;
    const char* code;
    const char* examNo;
    std::function<void(GeneralExam&)> arrange;
    const char* message;
    const char* caption;
  } cases[] = {
      {"a paper whose maximum equals its IA maximum (set D2 divides by 0)", "011", "B",
       [](GeneralExam& e) {
         e.subject("S101", "0", {.smax = 30, .max = 30});
         e.subject("S101", "1", {.smax = 30, .max = 30, .intass = "T", .retain = "T"});
         e.subject("P201", "0", {.smax = 100}, "A");
         e.student("00000001").prevPaper("P2010", 50).ia("S1011", 10);
       },
       "[exclamation] Divide by zero error encountered. 8134", "Step 1"},
      {"a student total of 0 as maximum", "026", "B",
       [](GeneralExam& e) {
         oneStudent(e);
         e.student("00000002").prev(0, 0);
       },
       "[exclamation] Divide by zero error encountered. 8134", "Step 1"},
      {"a previous database that does not exist", "011", "B",
       [](GeneralExam& e) {
         oneStudent(e);
         e.controls.text[kPrevDb] = "NOPE";
       },
       "[exclamation] Database 'NOPE' does not exist. Make sure that the name is entered correctly. 911",
       "Step 1"},
      {"code 029 with no earlier examination", "029", "A", oneStudent,
       "[exclamation] Semester A has no earlier examination to total 5", "Step 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GeneralExam exam(c.code, c.examNo);
    c.arrange(exam);
    EXPECT_EQ(Outcome::Failed, exam.process());
    EXPECT_EQ(c.message, exam.op.messages().back());
    EXPECT_EQ(c.caption, exam.op.lastCaption());
    EXPECT_EQ("", exam.written());
  }
}

TEST(GeneralFrame, Code029WithFirstExaminationBuildsNoPercentTable) {
  GeneralExam exam("029", "A");
  oneStudent(exam);
  EXPECT_EQ(Outcome::Failed, exam.process());
  EXPECT_FALSE(hasTable(exam, "tmppromot"));
}

// A select-into whose target is left over: the work table named in the failure is dropped and the
// statement repeated. "tmppromot2" also contains "tmppromot": the result table is looked for first.
TEST(GeneralFrame, LeftoverWorkTableIsDroppedAndTheStatementRepeated) {
  static const char* const kTables[] = {"tmppromot2", "tmppromot", "TMPTABABS"};
  for (const char* table : kTables) {
    SCOPED_TRACE(table);
    GeneralExam exam("011");
    for (const char* t : kTables) exam.exec(std::string("CREATE TABLE ") + t + " (old INTEGER)");
    const UniversityRules rules = universityRules("011");
    ProcedureContext context{*exam.db, exam.op, "011", rules, exam.controls, exam.state};
    exam.state.percentTable = "tmppromot";
    exam.state.resultTable = "tmppromot2";
    StatementRunner runner = frame::workTableRunner(context, {std::string(tables::kIaTable)});
    Sql q = runner.sql();
    Status s = runner.execute(q.selectInto(table, "7 AS fresh", ""));
    ASSERT_TRUE(s.ok()) << s.report();
    EXPECT_EQ("7", exam.rowsOf(std::string("SELECT fresh FROM ") + table).text(0, "fresh"));
    for (const char* other : kTables) {
      if (std::string(other) != table) {
        EXPECT_TRUE(hasTable(exam, other)) << other;
      }
    }
  }
}

// A step's statements run in order and the first failure stops the rest: nothing after it is sent.
TEST(GeneralFrame, StatementsInOrderStopAtTheFirstFailure) {
  GeneralExam exam("011");
  const UniversityRules rules = universityRules("011");
  ProcedureContext context{*exam.db, exam.op, "011", rules, exam.controls, exam.state};
  StatementRunner runner = frame::workTableRunner(context);
  Sql q = runner.sql();
  Status s = runner.executeInOrder({q.statement("CREATE TABLE firstdone (x INTEGER)"),
                                    q.statement("INSERT INTO nosuchtable VALUES (1)"),
                                    q.statement("CREATE TABLE neverdone (x INTEGER)")});
  EXPECT_FALSE(s.ok());
  EXPECT_NE(std::string::npos, s.description().find("nosuchtable")) << s.report();
  EXPECT_TRUE(hasTable(exam, "firstdone"));
  EXPECT_FALSE(hasTable(exam, "neverdone"));
}

// A work-table name that cannot be dropped as a table: the failure of the drop ends the run.
TEST(GeneralFrame, FailingDropOfAWorkTableIsReported) {
  GeneralExam exam("011");
  oneStudent(exam);
  exam.exec("CREATE VIEW TMPTABABS AS SELECT 1 AS x");
  EXPECT_EQ(Outcome::Failed, exam.process());
  const std::string message = exam.op.messages().back();
  EXPECT_NE(std::string::npos, message.find("TMPTABABS")) << message;
  EXPECT_EQ("", exam.written());
}

// A failure in the last step, once every earlier step has run: the one report, no count of rows
// created, and the caption of the step at which the run stopped.
TEST(GeneralFrame, AFailureWhileWritingIsReportedOnceWithoutACount) {
  for (const char* code : {"011", "023", "017"}) {
    SCOPED_TRACE(code);
    GeneralExam exam(code);
    oneStudent(exam);
    // The embedded engine numbers a trigger's refusal 1811.
    exam.exec(
        "CREATE TRIGGER closed BEFORE INSERT ON TABULATE BEGIN SELECT RAISE(ABORT, 'TABULATE is closed'); END");
    EXPECT_EQ(Outcome::Failed, exam.process());
    EXPECT_EQ((Shown{"[question] Are you sure?", "[exclamation] TABULATE is closed 1811"}), exam.op.shown());
    EXPECT_EQ("Step 4", exam.op.lastCaption());
    EXPECT_EQ("", exam.written());
  }
}

TEST(GeneralFrame, RunDateIsTheNumberDayMonth) {
  static const struct {
    int day, month;
    long long number;
  } cases[] = {{5, 9, 509}, {25, 12, 2512}, {1, 1, 101}, {31, 10, 3110}};
  for (const auto& c : cases) {
    std::tm date{};
    date.tm_mday = c.day;
    date.tm_mon = c.month - 1;
    EXPECT_EQ(c.number, dayMonthNumber(date)) << c.day << "/" << c.month;
  }
}

// --print-sql: the recording engine returns no rows and counts 1 for every statement, so the run
// goes through every step and prints each statement.
TEST(GeneralFrame, PrintSqlShowsEveryStep) {
  std::FILE* out = std::tmpfile();
  std::unique_ptr<Connection> recorder = makeRecorder(out, "EXAM");
  TestOperator op;
  PromoteControls controls;
  controls.text = {kDegreeCode, "B", "00000001", "00000099", "PREV", "CURR"};
  PromoteState state;
  const std::string code = "023";
  const UniversityRules rules = universityRules(code);
  ProcedureContext context{*recorder, op, code, rules, controls, state};
  EXPECT_EQ(Outcome::Completed, QUELT_UPD_COVID(context));
  std::string printed(static_cast<size_t>(std::ftell(out)), '\0');
  std::rewind(out);
  printed.resize(std::fread(printed.data(), 1, printed.size(), out));
  std::fclose(out);
  for (const char* expected :
       {"USE [CURR]", "SELECT fnoval FROM [degree]", "INTO [tmppromot] FROM [PREV]..[resultA] R CROSS JOIN [PREV]..[marksA] M",
        "ALTER TABLE [tmppromot] ADD fpercent decimal(12,2)", "UPDATE [tmppromot] SET f50per",
        "INTO [TMPTABABS]", "INTO [tmppromot2] FROM [subject] S1 CROSS JOIN [TMPTABABS] M1",
        "UPDATE [TABULATE] SET FDELETED = 'X' FROM [tmppromot2] R", "DELETE FROM [TABULATE]",
        "UPDATE [tmppromot2] SET FDELETED = 'X'", "INSERT INTO [TABULATE]"}) {
    EXPECT_NE(std::string::npos, printed.find(expected)) << expected;
  }
  EXPECT_EQ((std::vector<std::string>{"Step 1", "Step 2", "Step 3", "Step 4", "Utility"}), op.captions());
  EXPECT_EQ("[exclamation] Updated!!\r\nTotal Records Created 1", op.messages().back());
}

}  // namespace
}  // namespace quorvex::testing
