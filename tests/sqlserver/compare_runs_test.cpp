// Every served university code run by promote-run on the T-SQL server and on the embedded engine,
// on the same sample: what each run showed (messages with their counts, captions), the rows it added
// to and removed from TABULATE (every column) and the verification sheet's rows must be the same,
// exactly; so must the columns of every work table a run leaves, as each engine types them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <set>

#include "app/startup.h"
#include "procedures/dispatch.h"
#include "report/verification_sheet.h"
#include "tests/sqlserver/twin_examination.h"
#include "tests/sqlserver/work_table_columns.h"
#include "tests/support/test_operator.h"

namespace quorvex::testing {
namespace {

// The sample's register numbers are 20BS0001 to 20BS0200; a run takes a part of them, so that a
// second run on the same sample (IA marks only) finds its students untouched. (The parts are small
// because the test server takes seconds for each statement over the whole sample.)
const std::vector<std::string> kFirstPart = {"--from", "20BS0001", "--to", "20BS0040"};
const std::vector<std::string> kSecondPart = {"--from", "20BS0101", "--to", "20BS0140"};
const std::vector<std::string> kEveryone = {"--from", "20BS0001", "--to", "20BS0200"};

std::vector<std::string> processArgs(const std::vector<std::string>& range, std::vector<std::string> flags,
                                     bool databaseBoxes = true) {
  std::vector<std::string> args = {"--yes", "process", "--degree", "BSC", "--semester", "B"};
  args.insert(args.end(), range.begin(), range.end());
  if (databaseBoxes) args.insert(args.end(), {"--prev", "EXAM", "--curr", "EXAM"});
  args.insert(args.end(), flags.begin(), flags.end());
  return args;
}

std::string listed(const std::vector<std::string>& lines) {
  constexpr size_t kShown = 12;
  std::string text;
  for (size_t i = 0; i < lines.size() && i < kShown; ++i) text += "\n    " + lines[i];
  if (lines.size() > kShown) text += "\n    ... " + std::to_string(lines.size() - kShown) + " more";
  return text;
}

void expectSameLines(const std::string& what, const std::vector<std::string>& server,
                     const std::vector<std::string>& embedded) {
  const std::vector<std::string> onlyServer = linesNotIn(server, embedded);
  const std::vector<std::string> onlyEmbedded = linesNotIn(embedded, server);
  EXPECT_TRUE(onlyServer.empty() && onlyEmbedded.empty())
      << what << ": " << onlyServer.size() + onlyEmbedded.size()
      << " differing rows\n  only on the test server:" << listed(onlyServer)
      << "\n  only on the embedded engine:" << listed(onlyEmbedded);
}

// An operator who, when the run reaches `caption`, stops the server before the step begins.
class StoppingOperator : public TestOperator {
 public:
  explicit StoppingOperator(std::string caption) : at_(std::move(caption)) {}
  void caption(std::string_view text) override {
    TestOperator::caption(text);
    if (text == at_ && !stopped_) stopped_ = stopTestServer().ok();
  }
  bool stopped() const { return stopped_; }

 private:
  std::string at_;
  bool stopped_ = false;
};

// The value of `column` in a row line of tableRows().
std::string fieldOf(const std::string& row, const std::string& column) {
  const std::string line = "|" + row + "|", key = "|" + column + "=";
  const size_t at = line.find(key);
  if (at == std::string::npos) return {};
  const size_t start = at + key.size();
  return line.substr(start, line.find('|', start) - start);
}

// The work tables runs leave in the examination database: the general procedure's percentages, IA
// marks and results, the import's college marks, and code 018's tables for degree BSC, semester B.
const std::vector<std::string> kGeneralWorkTables = {"tmppromot", "tmppromot2", "TMPTABABS"};
const std::vector<std::string> kImportWorkTables = {"TABUCOLLDATA"};
const std::vector<std::string> kCode018WorkTables = {"BSCBC19E1", "BSCBC19E2", "BSCBC19E3", "BSCBC19E4",
                                                     "BSCBC19E5", "BSCBC19E6", "BSCBC19E7"};

struct RunSeen {
  ProgramRun run;
  std::vector<std::string> added, removed;
};

class CompareRunsTest : public ServerTest {
 protected:
  using Args = std::function<std::vector<std::string>(Engine)>;

  RunSeen runOn(TwinExamination& exam, Engine engine, const Args& args, const std::string& table) {
    RunSeen seen;
    std::vector<std::string> before, after;
    {
      std::unique_ptr<Connection> c = exam.connect(engine);
      if (c) before = tableRows(*c, "EXAM", table);
    }
    seen.run = exam.run(engine, args(engine));
    std::unique_ptr<Connection> c = exam.connect(engine);
    if (c) after = tableRows(*c, "EXAM", table);
    seen.added = linesNotIn(after, before);
    seen.removed = linesNotIn(before, after);
    // The sheet's path is each engine's own.
    for (const std::string& home : {exam.home(engine)}) {
      for (size_t at = seen.run.out.find(home); at != std::string::npos; at = seen.run.out.find(home))
        seen.run.out.replace(at, home.size(), "HOME");
    }
    return seen;
  }

  // Runs promote-run on both engines and compares what they showed and did to EXAM's `table`;
  // returns the rows the run added (on the embedded engine).
  std::vector<std::string> compareRun(TwinExamination& exam, const std::string& what, const Args& args,
                                      const std::string& table = "TABULATE") {
    const RunSeen server = runOn(exam, Engine::Server, args, table);
    const RunSeen embedded = runOn(exam, Engine::Embedded, args, table);
    EXPECT_EQ(server.run.exitStatus, embedded.run.exitStatus) << what << "\n"
                                                              << server.run.out << embedded.run.out;
    EXPECT_EQ(server.run.out, embedded.run.out) << what;
    EXPECT_EQ(server.run.err, embedded.run.err) << what;
    expectSameLines(what + ": rows added to " + table, server.added, embedded.added);
    expectSameLines(what + ": rows removed from " + table, server.removed, embedded.removed);
    // The count the run reported is the number of rows it wrote.
    std::smatch created;
    if (std::regex_search(server.run.out, created, std::regex("Total Records Created (\\d+)\n"))) {
      EXPECT_EQ(created[1].str(), std::to_string(server.added.size())) << what;
    }
    compareWorkTableColumns(exam, what);
    return embedded.added;
  }

  // Every work table present after a run is present on both engines, with the same columns of the
  // same types (work_table_columns.h says how the two engines' types are matched).
  void compareWorkTableColumns(TwinExamination& exam, const std::string& what) {
    std::unique_ptr<Connection> server = exam.connect(Engine::Server);
    std::unique_ptr<Connection> embedded = exam.connect(Engine::Embedded);
    ASSERT_TRUE(server && embedded) << what;
    for (const auto* names : {&kGeneralWorkTables, &kImportWorkTables, &kCode018WorkTables}) {
      for (const std::string& table : *names) {
        std::vector<ServerColumn> onServer;
        std::vector<EmbeddedColumn> onEmbedded;
        Status s = serverColumns(*server, table, &onServer);
        EXPECT_TRUE(s.ok()) << what << ": " << table << " on the test server: " << s.report();
        s = embeddedColumns(*embedded, table, &onEmbedded);
        EXPECT_TRUE(s.ok()) << what << ": " << table << " on the embedded engine: " << s.report();
        if (onServer.empty() && onEmbedded.empty()) continue;
        workTablesCompared_.insert(table);
        recordColumns(what, table, onServer, onEmbedded);
        const std::vector<std::string> differences = columnDifferences(onServer, onEmbedded);
        EXPECT_TRUE(differences.empty())
            << what << ": the columns of " << table << " differ:" << listed(differences)
            << "\n  on the test server:" << describe(onServer)
            << "\n  on the embedded engine:" << describe(onEmbedded);
      }
    }
  }

  // With PROMOTE_WORK_TABLE_COLUMNS naming a file, every listing compared is added to it, so that the
  // exact types of two builds (the server's lengths and scales, which no engine comparison sees) can
  // be set side by side with diff.
  static void recordColumns(const std::string& what, const std::string& table,
                            const std::vector<ServerColumn>& onServer,
                            const std::vector<EmbeddedColumn>& onEmbedded) {
    const char* file = std::getenv("PROMOTE_WORK_TABLE_COLUMNS");
    if (file == nullptr || *file == '\0') return;
    std::ofstream(file, std::ios::app)
        << what << ": " << table << "\n  on the test server:" << describe(onServer)
        << "\n  on the embedded engine:" << describe(onEmbedded) << "\n";
  }

  // The runs so far left every one of `tables` at least once (so their columns were compared).
  void expectWorkTablesCompared(const std::vector<std::string>& tables) {
    for (const std::string& table : tables)
      EXPECT_TRUE(workTablesCompared_.count(table)) << table << " was never left by a run";
  }

  // A run with the verification list: nothing written, the same sheet from both engines.
  void compareVerificationSheets(TwinExamination& exam, const std::string& what,
                                 const std::vector<std::string>& range) {
    auto sheet = [&](Engine e) { return exam.home(e) + "/sheet.xlsx"; };
    EXPECT_TRUE(compareRun(exam, what,
                           [&](Engine e) {
                             return processArgs(range, {"--verify", sheet(e)});
                           })
                    .empty())
        << what;
    const std::vector<std::string> server = sheetRows(sheet(Engine::Server));
    const std::vector<std::string> embedded = sheetRows(sheet(Engine::Embedded));
    EXPECT_GT(embedded.size(), 1u) << what << ": the sheet lists no student";
    EXPECT_EQ(server, embedded) << what;
  }

  void generalCodeRuns(TwinExamination& exam, const std::string& code);

  // The work tables a run leaves behind: the percentages and the result table, every column.
  void compareResultTables(TwinExamination& exam, const std::string& what) {
    for (const char* table : {"tmppromot", "tmppromot2"}) {
      std::vector<std::vector<std::string>> rows;
      for (Engine engine : {Engine::Server, Engine::Embedded}) {
        std::unique_ptr<Connection> c = exam.connect(engine);
        ASSERT_TRUE(c) << engineName(engine);
        Status read;
        rows.push_back(tableRows(*c, "EXAM", table, &read));
        EXPECT_TRUE(read.ok()) << what << ": " << table << " on the " << engineName(engine) << ": "
                               << read.report();
      }
      EXPECT_FALSE(rows[1].empty()) << what << ": " << table << " is empty";
      expectSameLines(what + ": " + table, rows[0], rows[1]);
    }
  }

  std::set<int> sheetLayoutsSeen_;
  std::set<std::string> workTablesCompared_;

  // Without --yes and without a terminal the answer to "Are you sure?" is No: nothing changes and
  // not even the work tables are made (the sample has none).
  void noToAreYouSureSendsNothing(TwinExamination& exam) {
    std::vector<std::string> unanswered = processArgs(kFirstPart, {});
    unanswered.erase(unanswered.begin());
    for (Engine engine : {Engine::Server, Engine::Embedded}) {
      std::unique_ptr<Connection> c = exam.connect(engine);
      ASSERT_TRUE(c);
      const std::vector<std::string> before = tableRows(*c, "EXAM", "TABULATE");
      ProgramRun r = exam.run(engine, unanswered);
      EXPECT_EQ(r.exitStatus, 0) << engineName(engine);
      EXPECT_EQ(r.out, "[question] Are you sure?\n") << engineName(engine);
      EXPECT_EQ(tableRows(*c, "EXAM", "TABULATE"), before) << engineName(engine);
      Status workTable;
      tableRows(*c, "EXAM", "tmppromot", &workTable);
      EXPECT_FALSE(workTable.ok()) << engineName(engine) << ": a work table was made";
    }
  }

  // A run whose server stops before its Step 3 (the first write) ends with the failure report, not a
  // wait; once the server is back, the run made again writes what an uninterrupted run writes.
  void interruptedRunThenRerun(TwinExamination& exam) {
    std::string reason;
    if (!testServerControl(&reason)) {
      if (testServerRequired()) ADD_FAILURE() << reason;
      std::cout << "The interrupted run is left out: " << reason << "\n";
      return;
    }
    Session session;
    Status s = startUp(StartOptions{exam.home(Engine::Server), ""}, &session);
    ASSERT_TRUE(s.ok()) << s.report();
    StoppingOperator op("Step 3");
    PromoteControls controls;
    controls.text = {"BSC", "B", kFirstPart[1], kFirstPart[3], "EXAM", "EXAM"};
    PromoteState state;
    ProcedureContext context{*session.connection, op, session.univCode, session.rules, controls, state};
    const Outcome outcome = process(context);
    const bool stopped = op.stopped();
    ASSERT_TRUE(startTestServer().ok());
    ASSERT_TRUE(stopped);
    EXPECT_EQ(outcome, Outcome::Failed);
    ASSERT_FALSE(op.messages().empty());
    const std::string report = op.messages().back();
    EXPECT_EQ(report.rfind("[exclamation] ", 0), 0u) << report;
    EXPECT_NE(report.find("Communication link failure"), std::string::npos) << report;
    EXPECT_TRUE(std::regex_search(report, std::regex(" -?[0-9]+$"))) << "no number: " << report;
    EXPECT_EQ(op.lastCaption(), "Step 3");
    EXPECT_FALSE(compareRun(exam, "process after the server came back", [](Engine) {
                   return processArgs(kFirstPart, {});
                 }).empty());
  }

  std::unique_ptr<TwinExamination> written(SampleLayout layout) {
    auto exam = std::make_unique<TwinExamination>(server, std::move(layout));
    Status s = exam->write();
    EXPECT_TRUE(s.ok()) << s.report();
    return s.ok() ? std::move(exam) : nullptr;
  }
};

std::vector<std::string> generalCodes() {
  std::vector<std::string> codes;
  for (size_t at = 0; at + 4 <= kGeneralCodes.size(); at += 4)
    codes.emplace_back(kGeneralCodes.substr(at, 3));
  return codes;
}

// A general code's runs on the sample: the verification list (once per layout of the sheet), a run
// on a part of the students, whose result table (every figure the sheet would list) must be the
// same on both engines, a run on IA marks only on another part, and where the window offers it
// "Delete and Process" for one student, whose rows it takes out and writes again.
void CompareRunsTest::generalCodeRuns(TwinExamination& exam, const std::string& code) {
  if (sheetLayoutsSeen_.insert(static_cast<int>(universityRules(code).sheet)).second)
    compareVerificationSheets(exam, code + " verification list", kFirstPart);
  const std::vector<std::string> written =
      compareRun(exam, code + " process", [](Engine) { return processArgs(kFirstPart, {}); });
  EXPECT_FALSE(written.empty()) << code << ": the run wrote no row";
  compareResultTables(exam, code + " process");
  compareRun(exam, code + " process, IA marks only",
             [](Engine) { return processArgs(kSecondPart, {"--ia-only"}); });
  if (inCodeList(code, kDeleteAndProcessCodes) && !written.empty()) {
    const std::string student = fieldOf(written.front(), "fregno");
    const std::vector<std::string> one = {"--from", student, "--to", student};
    ASSERT_TRUE(exam.ageComputedRows(student).ok());
    EXPECT_FALSE(compareRun(exam, code + " delete and process " + student,
                            [&](Engine) { return processArgs(one, {"--delete-and-process"}); })
                     .empty())
        << code << ": the student's rows were not written again";
  }
}

// One sample serves every general code and then code 005 (which first imports a college workbook):
// the server's sample is written once, since writing it takes longer than the runs.
TEST_F(CompareRunsTest, EveryGeneralCodeThenCode005Agree) {
  std::unique_ptr<TwinExamination> exam = written({"001"});
  ASSERT_TRUE(exam);
  noToAreYouSureSendsNothing(*exam);
  interruptedRunThenRerun(*exam);
  for (const std::string& code : generalCodes()) {
    SCOPED_TRACE("university code " + code);
    ASSERT_TRUE(exam->becomeCode(code).ok());
    generalCodeRuns(*exam, code);
  }
  ASSERT_TRUE(exam->becomeCode("005").ok());
  compareRun(
      *exam, "005 import",
      [&](Engine) {
        return std::vector<std::string>{"--yes", "import", "--curr", "EXAM", exam->workbook()};
      },
      "TABUCOLLDATA");
  generalCodeRuns(*exam, "005");
  expectWorkTablesCompared(kGeneralWorkTables);
  expectWorkTablesCompared(kImportWorkTables);
}

TEST_F(CompareRunsTest, Code018BestEarlierPercentageThenIaPassAgree) {
  SampleLayout layout{"018"};
  layout.merged = false;  // its select-intos read EXAM only; the eleven earlier databases are real
  std::unique_ptr<TwinExamination> exam = written(layout);
  ASSERT_TRUE(exam);
  EXPECT_FALSE(
      compareRun(*exam, "018 process", [](Engine) { return processArgs(kEveryone, {}, false); }).empty());
  compareRun(*exam, "018 IA pass", [](Engine) { return processArgs(kEveryone, {"--ia-only"}, false); });
  // C19E4 is only cleared at the start of a run: no statement makes it.
  expectWorkTablesCompared({"BSCBC19E1", "BSCBC19E2", "BSCBC19E3", "BSCBC19E5", "BSCBC19E6", "BSCBC19E7"});
}

}  // namespace
}  // namespace quorvex::testing
