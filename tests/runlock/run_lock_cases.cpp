// One run at a time per database, seen from two desks: while one desk's run (a marks procedure or
// a college import) holds EXAM, the other desk's run is refused at once with one message and writes
// nothing; the lock goes when the run ends, however it ends. The same cases run on the embedded
// engine (run_lock_test.cpp) and on the T-SQL test server (run_lock_server_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>

#include "app/university_rules.h"
#include "db/tables.h"
#include "import/import_run.h"
#include "procedures/dispatch.h"
#include "tests/runlock/desks.h"
#include "tests/support/test_operator.h"

namespace quorvex::testing {

// The desks of this test program's engine; null with the reason when there are none to be had.
std::unique_ptr<Desks> makeDesks(std::string* reason);

namespace {

std::string refusal(const std::string& database) {
  return "Another run is working on database " + database + ". Try again when it has finished. 3006";
}

class TwoDesksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    desks = makeDesks(&reason);
    if (!desks) {
      if (testServerRequired()) FAIL() << reason << " (PROMOTE_REQUIRE_SQLSERVER=1)";
      GTEST_SKIP() << reason;
    }
    const Status written = desks->write();
    ASSERT_TRUE(written.ok()) << written.report();
    // The holding table exists, filled, before a desk's import is held at its writes, and the
    // embedded engine has gathered its statistics (a write of its own) on opening it once.
    const ProgramRun imported = desks->run(importCommand(desks->workbook()));
    ASSERT_EQ(imported.exitStatus, 0) << imported.out << imported.err;
    ASSERT_TRUE(desks->connect());
    std::filesystem::create_directories(home.path() / "CSV");
  }

  void exec(const std::string& sql) {
    std::unique_ptr<Connection> db = desks->connect();
    ASSERT_TRUE(db);
    Statement s;
    s.sql = sql;
    const Status done = db->execute(s);
    ASSERT_TRUE(done.ok()) << sql << ": " << done.report();
  }

  std::unique_ptr<Desks> desks;
  TempDir home;  // the in-process imports' folder
};

enum class Work { Process, Import };
const char* workName(Work w) { return w == Work::Process ? "process" : "import"; }

// The first desk's run waits at its question ("Are you sure?", or the import's question about the
// columns), which it asks once it holds the database.
TEST_F(TwoDesksTest, ASecondRunIsRefusedWhileTheFirstHoldsTheDatabase) {
  static const struct {
    Work first, second;
  } cases[] = {{Work::Process, Work::Process},
               {Work::Process, Work::Import},
               {Work::Import, Work::Process},
               {Work::Import, Work::Import}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(desks->engine()) + ": " + workName(c.second) + " while " + workName(c.first) +
                 " runs");
    // The second desk types the database in lower case where the box keeps what is typed.
    auto command = [&](Work w, const std::string& curr, bool asking) {
      return w == Work::Process ? processCommand(asking) : importCommand(desks->workbook(), curr, asking);
    };
    std::unique_ptr<BackgroundRun> first = desks->start(command(c.first, "EXAM", true));
    ASSERT_TRUE(first->waitForQuestion(20)) << first->finish().out;
    EXPECT_TRUE(desks->examLocked());

    const ProgramRun second = desks->run(command(c.second, "exam", false));
    EXPECT_EQ(second.exitStatus, 1) << second.out << second.err;
    EXPECT_EQ(second.out, "[exclamation] " + refusal(c.second == Work::Process ? "EXAM" : "exam") + "\n");
    // On stderr the one failure line and no step's caption.
    EXPECT_EQ(second.err, "promote-run: failed: " + refusal(c.second == Work::Process ? "EXAM" : "exam") + "\n");

    first->answer("y");
    const ProgramRun firstEnded = first->finish();
    EXPECT_EQ(firstEnded.exitStatus, 0) << firstEnded.out << firstEnded.err;
    EXPECT_FALSE(desks->examLocked()) << "the lock outlived the run";
    const ProgramRun again = desks->run(command(c.second, "EXAM", false));
    EXPECT_EQ(again.exitStatus, 0) << again.out << again.err;
  }
}

// A desk's program killed (kill -9) in the middle of its run: the operating system ends the process
// and, on SQL Server, the server the connection, and either way the lock goes with it.
TEST_F(TwoDesksTest, AKilledRunLeavesTheDatabaseFree) {
  for (Work w : {Work::Process, Work::Import}) {
    SCOPED_TRACE(std::string(desks->engine()) + ": " + workName(w));
    std::unique_ptr<BackgroundRun> killed = desks->start(
        w == Work::Process ? processCommand(true) : importCommand(desks->workbook(), "EXAM", true));
    ASSERT_TRUE(killed->waitForQuestion(20)) << killed->finish().out;
    ASSERT_TRUE(desks->examLocked());
    killed->killHard();
    EXPECT_EQ(killed->finish().exitStatus, 128 + 9);
    EXPECT_TRUE(desks->waitForExamLocked(false, 10)) << "the killed run's lock stayed";
    const ProgramRun next = desks->run(processCommand());
    EXPECT_EQ(next.exitStatus, 0) << next.out << next.err;
  }
}

// A desk killed while its import's insert waits behind another connection's writer, and the import
// made again at once: on the server the killed client's statement goes on and keeps the lock until
// it ends, so the rerun is refused meanwhile instead of reading the holding table before those rows
// arrive and inserting them a second time.
TEST_F(TwoDesksTest, AKilledImportThenTheImportAgainStoresEachRowOnce) {
  const std::string distinct =
      "SELECT COUNT(*) FROM (SELECT DISTINCT fdegree, fexamno, fregno, fsubcode, fqpcode FROM TABUCOLLDATA) d";
  exec("DELETE FROM TABUCOLLDATA");
  ASSERT_EQ(desks->run(importCommand(desks->workbook())).exitStatus, 0);
  const long long whole = desks->count("SELECT COUNT(*) FROM TABUCOLLDATA");
  ASSERT_GT(whole, 0);
  ASSERT_EQ(desks->count(distinct), whole);
  exec("DELETE FROM TABUCOLLDATA");

  std::unique_ptr<BackgroundRun> killed = desks->start(importCommand(desks->workbook(), "EXAM", true));
  ASSERT_TRUE(killed->waitForQuestion(20)) << killed->finish().out;
  ASSERT_TRUE(desks->hold("TABUCOLLDATA").ok());
  killed->answer("y");
  ASSERT_TRUE(waitFor([&] { return desks->aWriteWaits(); }, 30)) << "the import never reached its insert";
  killed->killHard();
  EXPECT_EQ(killed->finish().exitStatus, 128 + 9);

  if (desks->lockedBySession()) {
    // A rerun let in would wait behind the writer with the killed client's rows still to come.
    std::unique_ptr<BackgroundRun> rerun = desks->start(importCommand(desks->workbook()));
    ProgramRun refused;
    EXPECT_TRUE(rerun->finishWithin(15, &refused))
        << "the rerun was let in while the killed import's insert waits";
    EXPECT_EQ(refused.exitStatus, 1) << refused.out;
    EXPECT_EQ(refused.out, "[exclamation] " + refusal("EXAM") + "\n");
  } else {
    EXPECT_TRUE(desks->waitForExamLocked(false, 2)) << "the killed process's lock stayed";
  }
  ASSERT_TRUE(desks->release().ok());
  ASSERT_TRUE(desks->waitForExamLocked(false, 30)) << "the killed client's lock was never released";

  const ProgramRun rerun = desks->run(importCommand(desks->workbook()));
  EXPECT_EQ(rerun.exitStatus, 0) << rerun.out << rerun.err;
  EXPECT_NE(rerun.out.find("[information] Importing Completed!!"), std::string::npos) << rerun.out;
  EXPECT_EQ(desks->count("SELECT COUNT(*) FROM TABUCOLLDATA"), whole);
  EXPECT_EQ(desks->count(distinct), whole);
}

// The refusal in the core, as the window meets it: one exclamation box naming the database, the run
// failed, and not one statement sent (no work table made, no holding table created, TABULATE as it
// was). The other desk typed the database's name in another case.
TEST_F(TwoDesksTest, ARefusedRunShowsOneBoxAndWritesNothing) {
  std::unique_ptr<Connection> other = desks->connect();
  ASSERT_TRUE(other);
  ASSERT_TRUE(other->setDefaultDatabase("exam").ok());
  std::unique_ptr<RunLock> held;
  ASSERT_TRUE(other->lockDefaultDatabase(&held).ok());
  ASSERT_TRUE(held);
  {
    std::unique_ptr<Connection> db = desks->connect();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->execute(db->sql().dropIfExists(tables::kCollegeMarks)).ok());
  }
  const long long marks = desks->count("SELECT COUNT(*) FROM TABULATE");

  static const struct {
    const char* what;
    const char* univCode;  // empty: the import
    const char* workTable;
  } cases[] = {{"general procedure (041)", "041", "tmppromot"},
               {"code-005 procedure", "005", "tmppromot"},
               {"code-018 procedure", "018", "BSCBC19E1"},
               {"college import", "", "TABUCOLLDATA"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(desks->engine()) + ": " + c.what);
    std::unique_ptr<Connection> db = desks->connect();
    ASSERT_TRUE(db);
    TestOperator op;
    Outcome outcome;
    if (*c.univCode == '\0') {
      outcome = runCollegeImport(*db, op, ImportInput{desks->workbook(), home.str()});
    } else {
      const std::string univCode = c.univCode;
      PromoteControls controls;
      controls.text = {"BSC", "B", "20BS0001", "20BS0200", "EXAM", "EXAM"};
      PromoteState state;
      const UniversityRules rules = universityRules(univCode);
      ProcedureContext context{*db, op, univCode, rules, controls, state};
      outcome = process(context);
    }
    EXPECT_EQ(outcome, Outcome::Failed);
    EXPECT_EQ(op.shown(), std::vector<std::string>{"[exclamation] " + refusal("EXAM")});
    EXPECT_EQ(desks->count(std::string("SELECT COUNT(*) FROM ") + c.workTable), -1) << "made " << c.workTable;
    EXPECT_EQ(desks->count("SELECT COUNT(*) FROM TABULATE"), marks);
  }

  // Let go, the next run goes ahead.
  held.reset();
  std::unique_ptr<Connection> db = desks->connect();
  ASSERT_TRUE(db);
  TestOperator op;
  EXPECT_EQ(runCollegeImport(*db, op, ImportInput{desks->workbook(), home.str()}), Outcome::Completed)
      << (op.shown().empty() ? "" : op.shown().back());
}

// --print-sql executes nothing, so it neither needs nor takes the lock.
TEST_F(TwoDesksTest, PrintSqlGoesAheadWhileAnotherRunHoldsTheDatabase) {
  std::unique_ptr<Connection> other = desks->connect();
  ASSERT_TRUE(other);
  std::unique_ptr<RunLock> held;
  ASSERT_TRUE(other->lockDefaultDatabase(&held).ok());
  std::vector<std::string> args = processCommand();
  args.push_back("--print-sql");
  const ProgramRun printed = desks->run(args);
  EXPECT_EQ(printed.exitStatus, 0) << printed.out;
  EXPECT_NE(printed.out.find("INSERT INTO [TABULATE]"), std::string::npos) << printed.out;
  EXPECT_EQ(printed.out.find("3006"), std::string::npos) << printed.out;
}

// On SQL Server the lock is the connection's: a connection that goes without releasing it (its
// desk's network gone, the program ended) leaves the database free.
TEST_F(TwoDesksTest, TheLockGoesWithTheConnectionThatHeldIt) {
  std::unique_ptr<Connection> other = desks->connect();
  ASSERT_TRUE(other);
  std::unique_ptr<RunLock> held;
  ASSERT_TRUE(other->lockDefaultDatabase(&held).ok());
  EXPECT_TRUE(desks->examLocked());
  std::unique_ptr<Connection> second = desks->connect();
  std::unique_ptr<RunLock> refused;
  const Status s = second->lockDefaultDatabase(&refused);
  EXPECT_EQ(s.number(), errnum::kDatabaseBusy) << s.report();
  EXPECT_FALSE(refused);
  ASSERT_TRUE(second->setDefaultDatabase(desks->otherDatabase()).ok());
  EXPECT_TRUE(second->lockDefaultDatabase(&refused).ok()) << "another database is another lock";
  refused.reset();

  if (desks->lockedBySession()) {
    // The connection closes without its release, as a dropped one does. (The lock object, which
    // would release through the connection, is let go unused.)
    (void)held.release();
    other.reset();
  } else {
    held.reset();
  }
  EXPECT_TRUE(desks->waitForExamLocked(false, 10));
  ASSERT_TRUE(second->setDefaultDatabase("EXAM").ok());
  EXPECT_TRUE(second->lockDefaultDatabase(&refused).ok());
}

}  // namespace
}  // namespace quorvex::testing
