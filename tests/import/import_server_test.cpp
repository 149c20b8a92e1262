// The college marks import on a T-SQL server through FreeTDS (label sqlserver): the holding table
// and its index made twice, the statistics refresh the server refuses, the recorded results of the
// row-by-row import, a write refused in the middle of a batch, and keys that differ from the
// database's only in case or trailing blanks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/config.h"
#include "import/college_import.h"
#include "tests/import/import_cases.h"
#include "tests/support/newer_sql.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDatabase = "IMPORTTEST";

class ImportServerTest : public testing::ServerTest {
 protected:
  // Whether the connection is forced to the plain statement form.
  virtual bool plainForm() const { return false; }

  void SetUp() override {
    if (plainForm())
      setenv("PROMOTE_STATEMENT_FORM", "2008", 1);
    else
      unsetenv("PROMOTE_STATEMENT_FORM");
    testing::ServerTest::SetUp();
    if (db == nullptr) return;
    ASSERT_TRUE(testing::ensureDatabase(*db, kDatabase).ok());
    ASSERT_TRUE(db->setDefaultDatabase(kDatabase).ok());
    for (const char* table : {"degree", "student", "subject", "marksA", "marksB", "TABUCOLLDATA"})
      run(std::string("IF OBJECT_ID('dbo.") + table + "') IS NOT NULL DROP TABLE dbo." + table);
    for (const std::string& sql : testing::importReferenceData(db->dialect())) run(sql);
    input = testing::recordedImportInput(data.file("college.xlsx"), home.str());
  }

  void run(const std::string& sql) {
    Status s = testing::executeOnServer(*db, sql);
    ASSERT_TRUE(s.ok()) << s.report() << "\n" << sql;
  }

  Rows rowsOf(const std::string& sql) {
    Rows rows;
    Status s = db->query(db->sql().statement(sql), &rows);
    EXPECT_TRUE(s.ok()) << s.report() << "\n" << sql;
    return rows;
  }

  // As the import window's button does it: the table (and its index), then the import.
  Outcome importSheet(const testing::SheetRows& sheet) {
    if (!testing::writeXlsx(input.path, sheet)) return Outcome::Failed;
    return importCollegeMarks(*db, op, input);
  }

  std::string errorFile() const { return testing::readFile(importErrorFilePath(home.str())); }

  // The case on the server, with the holding rows there before it, against the results recorded
  // on the embedded engine (a failure's own words aside).
  // With `amongOthers`, the degrees hold many more students and holding rows than the sheet names
  // (those are removed before the comparison).
  void importAndCompare(const testing::RecordedCase& c, bool amongOthers = false) {
    ASSERT_TRUE(ensureCollegeMarksTable(*db).ok());
    for (const std::string& sql : testing::earlierHoldingRows()) run(sql);
    if (amongOthers)
      for (const std::string& sql : testing::otherStudents()) run(sql);
    ASSERT_TRUE(testing::writeXlsx(input.path, c.sheet));
    for (int i = 0; i < c.imports; ++i) import_excel(*db, op, input);
    if (amongOthers) run(testing::kOtherHoldingRows);
    testing::compareWithRecorded(c.name,
                                 testing::withoutFailureText(testing::importResults(*db, op, home.str())),
                                 errorFile(), IMPORT_RECORDED_ACTUAL);
  }

  void TearDown() override { unsetenv("PROMOTE_STATEMENT_FORM"); }

  testing::TempDir data, home;
  testing::TestOperator op;
  ImportInput input;
};

// Every test of the import runs on both statement forms: as the server is probed (the test server
// takes the JSON form), and forced to the plain form every SQL Server from 2008 takes.
class ImportOnServer : public ImportServerTest, public ::testing::WithParamInterface<const char*> {
 protected:
  bool plainForm() const override { return std::string(GetParam()) == "plain"; }
};

INSTANTIATE_TEST_SUITE_P(StatementForms, ImportOnServer, ::testing::Values("probed", "plain"));

const testing::SheetRows kOneRow = {{std::string("Degree")},
                                    {std::string("D1"), std::string("A"), std::string("AB1"),
                                     std::string("R0001"), std::string("QP1"), 45.5, 40.0}};

// The server refuses UPDATE STATISTICS and lists the index under a name of its own; neither stops an
// import, the first or the second.
TEST_P(ImportOnServer, ImportsTwiceDespiteTheIndexNameAndTheStatistics) {
  EXPECT_EQ(importSheet(kOneRow), Outcome::Completed) << op.shown().back();
  EXPECT_EQ(importSheet(kOneRow), Outcome::Completed) << op.shown().back();
  EXPECT_EQ(op.shown().back(), testing::importSummary(1, 0, 1, 0, importErrorFilePath(home.str())));
  Rows indexes = rowsOf(
      "SELECT COUNT(*) AS n FROM sys.indexes WHERE object_id = OBJECT_ID('dbo.TABUCOLLDATA')"
      " AND index_id > 0");
  EXPECT_EQ(indexes.text(0, "n"), "1");
}

// An index a database administrator made on the same key columns, under another name, serves.
TEST_P(ImportOnServer, AnIndexOnTheSameColumnsIsRecognised) {
  ASSERT_TRUE(ensureCollegeMarksTable(*db).ok());
  run("DROP INDEX IX_TABUCOLLDATA_FREGNO ON dbo.TABUCOLLDATA");
  run("CREATE INDEX by_student ON dbo.TABUCOLLDATA (fdegree, fregno, fqpcode, fexamno)");
  EXPECT_EQ(importSheet(kOneRow), Outcome::Completed) << op.shown().back();
  Rows indexes = rowsOf(
      "SELECT COUNT(*) AS n FROM sys.indexes WHERE object_id = OBJECT_ID('dbo.TABUCOLLDATA')"
      " AND index_id > 0");
  EXPECT_EQ(indexes.text(0, "n"), "1");
}

// The server compares text without regard to case and trailing blanks; so do the import's keys.
TEST_P(ImportOnServer, KeysDifferingOnlyInCaseAndTrailingBlanksMatch) {
  ASSERT_TRUE(ensureCollegeMarksTable(*db).ok());
  run(testing::caseAndBlanksHoldingRow());
  ASSERT_TRUE(testing::writeXlsx(input.path, testing::caseAndBlanksSheet()));
  EXPECT_EQ(import_excel(*db, op, input), Outcome::Completed);
  EXPECT_EQ(op.shown().back(), testing::importSummary(2, 0, 2, 0, importErrorFilePath(home.str())));
  EXPECT_NE(testing::importResults(*db, op, home.str()).find(testing::kCaseAndBlanksHeld), std::string::npos)
      << testing::importResults(*db, op, home.str());
}

// Texts with quotes, backslashes, commas and control characters travel in the JSON texts and come
// back as they are.
TEST_P(ImportOnServer, TextsTheServerMustTakeApartArriveWhole) {
  ASSERT_TRUE(ensureCollegeMarksTable(*db).ok());
  for (const std::string& sql : testing::awkwardTextStudents()) run(sql);
  ASSERT_TRUE(testing::writeXlsx(input.path, testing::awkwardTextSheet()));
  EXPECT_EQ(import_excel(*db, op, input), Outcome::Completed);
  EXPECT_EQ(op.shown().back(), testing::importSummary(5, 5, 0, 0, importErrorFilePath(home.str())))
      << errorFile();
  const std::string results = testing::importResults(*db, op, home.str());
  for (const std::string& held : testing::awkwardTextsHeld())
    EXPECT_NE(results.find(held), std::string::npos) << held << results;
}

// Marks that decimal(12,2) cannot hold end the import with the server's overflow message and number,
// and the holding table keeps none of them, as on the embedded engine.
TEST_P(ImportOnServer, MarksBeyondTheHoldingColumnsEndTheImport) {
  for (const testing::Cell& marks :
       {testing::Cell(std::string("1") + std::string(308, '0')), testing::Cell(1e10)}) {
    testing::SheetRows sheet = kOneRow;
    sheet[1][5] = marks;
    EXPECT_EQ(importSheet(sheet), Outcome::Failed);
    const std::string& shown = op.shown().back();
    EXPECT_EQ(shown.substr(shown.size() - 5), " 8115") << shown;
    EXPECT_EQ(rowsOf("SELECT COUNT(*) AS n FROM dbo.TABUCOLLDATA").text(0, "n"), "0");
  }
}

TEST_P(ImportOnServer, RecordedResultsOfEveryKindOfRow) { importAndCompare(testing::mixedRows()); }

TEST_P(ImportOnServer, RecordedResultsOfTheSameSheetTwice) { importAndCompare(testing::mixedRowsTwice()); }

// The students and holding rows asked for by register number rather than read by degree.
TEST_P(ImportOnServer, RecordedResultsAmongManyOtherStudents) {
  importAndCompare(testing::mixedRows(), true);
}

TEST_P(ImportOnServer, RecordedResultsOfAFailingLookUp) {
  importAndCompare(testing::failingLookUp());
  EXPECT_NE(op.shown().back().find("marksk"), std::string::npos) << op.shown().back();
}

// The holding row of one student is refused past the middle of the sheet, in the middle of a batch
// of writes: the rows before it are stored, and none after it, although a plain batch would go on
// after a failed statement.
TEST_P(ImportOnServer, RecordedResultsOfAWriteRefusedInTheMiddleOfABatch) {
  ASSERT_TRUE(ensureCollegeMarksTable(*db).ok());
  run("ALTER TABLE dbo.TABUCOLLDATA ADD CONSTRAINT refused CHECK (fregno <> '" +
      std::string(testing::kRefusedRegNo) + "')");
  importAndCompare(testing::failingWrite());
  EXPECT_NE(op.shown().back().find(" 547"), std::string::npos) << op.shown().back();
}

// A database at a compatibility level below 130 (SQL Server 2016 at level 100, say), which the test
// server cannot be set to: everything goes to the server, except that OPENJSON is refused as such a
// database refuses it.
class Level100Database : public Connection {
 public:
  explicit Level100Database(Connection& server) : server_(server) {}
  const Dialect& dialect() const override { return server_.dialect(); }
  Status setDefaultDatabase(std::string_view name) override { return server_.setDefaultDatabase(name); }
  std::string defaultDatabase() const override { return server_.defaultDatabase(); }
  Status execute(const Statement& s, long long* affected) override {
    return refused(s) ? refusal() : server_.execute(s, affected);
  }
  Status query(const Statement& s, Rows* rows) override { return refused(s) ? refusal() : server_.query(s, rows); }
  Status executeEach(const std::vector<Statement>& statements, size_t* done) override {
    *done = 0;
    for (const Statement& s : statements)
      if (refused(s)) return refusal();
    return server_.executeEach(statements, done);
  }
  StatementForm statementForm() override { return probedStatementForm(*this); }
  int refusals = 0;

 private:
  bool refused(const Statement& s) {
    if (s.sql.find("OPENJSON") == std::string::npos) return false;
    ++refusals;
    return true;
  }
  static Status refusal() {
    return Status::Failure(errnum::kInvalidObject, "[FreeTDS][SQL Server]Invalid object name 'OPENJSON'.");
  }
  Connection& server_;
};

using StatementFormOnServer = ImportServerTest;

// The test server reports version 12 and level 120 yet takes OPENJSON: the probe gives it the JSON
// form; the setting gives the plain one.
TEST_F(StatementFormOnServer, TheTestServerTakesTheJsonFormAndTheSettingThePlainOne) {
  std::unique_ptr<Connection> probed, forced;
  unsetenv("PROMOTE_STATEMENT_FORM");
  ASSERT_TRUE(testing::connectToServer(server, &probed).ok());
  EXPECT_EQ(probed->statementForm(), StatementForm::Json);
  setenv("PROMOTE_STATEMENT_FORM", "2008", 1);
  ASSERT_TRUE(testing::connectToServer(server, &forced).ok());
  EXPECT_EQ(forced->statementForm(), StatementForm::Sql2008);
  // Asked again after the default database changes: the level is the database's.
  ASSERT_TRUE(forced->setDefaultDatabase(kDatabase).ok());
  unsetenv("PROMOTE_STATEMENT_FORM");
  ASSERT_TRUE(probed->setDefaultDatabase(kDatabase).ok());
  EXPECT_EQ(probed->statementForm(), StatementForm::Json);
}

// A level-100 database is given the plain form, and the recorded results come out of it: the probe
// is the only statement it refuses.
TEST_F(StatementFormOnServer, ALevel100DatabaseIsGivenThePlainForm) {
  Level100Database level100(*db);
  EXPECT_EQ(level100.statementForm(), StatementForm::Sql2008);
  EXPECT_EQ(level100.refusals, 1);
  const testing::RecordedCase c = testing::mixedRowsTwice();
  ASSERT_TRUE(ensureCollegeMarksTable(level100).ok());
  for (const std::string& sql : testing::earlierHoldingRows()) run(sql);
  ASSERT_TRUE(testing::writeXlsx(input.path, c.sheet));
  for (int i = 0; i < c.imports; ++i) EXPECT_EQ(import_excel(level100, op, input), Outcome::Completed);
  testing::compareWithRecorded(c.name, testing::importResults(*db, op, home.str()), errorFile(),
                               IMPORT_RECORDED_ACTUAL);
}

using IndexOnServer = ImportServerTest;

// A login that may read and write the tables but not alter them cannot create the holding table's
// index: the import says so once and imports without it.
TEST_F(IndexOnServer, ALoginThatMayNotCreateTheIndexImportsWithoutIt) {
  ASSERT_TRUE(ensureCollegeMarksTable(*db).ok());
  run("DROP INDEX IX_TABUCOLLDATA_FREGNO ON dbo.TABUCOLLDATA");
  const std::string login = "promote_importer", password = "Imp0rter_pw";
  // Left by an earlier run, if at all: absent, the drops fail and nothing is lost.
  (void)testing::executeOnServer(*db, "DROP USER " + login);
  (void)testing::executeOnServer(*db, "DROP LOGIN " + login);
  run("CREATE LOGIN " + login + " WITH PASSWORD = '" + password + "'");
  run("CREATE USER " + login + " FOR LOGIN " + login);
  // Reading and writing only: no ALTER, which creating an index needs.
  for (const char* table : {"degree", "student", "subject", "marksA", "marksB"})
    run(std::string("GRANT SELECT ON dbo.") + table + " TO " + login);
  run("GRANT SELECT, INSERT, UPDATE ON dbo.TABUCOLLDATA TO " + login);
  std::string text;
  ASSERT_TRUE(connectionText(ServerLogin{server.name, password, login}, &text).ok());
  std::unique_ptr<Connection> importer;
  ASSERT_TRUE(openOdbc(text, &importer).ok());
  ASSERT_TRUE(importer->setDefaultDatabase(kDatabase).ok());

  ASSERT_TRUE(testing::writeXlsx(input.path, kOneRow));
  EXPECT_EQ(importCollegeMarks(*importer, op, input), Outcome::Completed) << op.shown().back();
  ASSERT_EQ(op.messages().size(), 2u);
  EXPECT_EQ(op.messages()[0].rfind("[information] The index of TABUCOLLDATA could not be created", 0), 0u)
      << op.messages()[0];
  EXPECT_EQ(op.messages()[1], testing::importSummary(1, 1, 0, 0, importErrorFilePath(home.str())));
  EXPECT_EQ(rowsOf("SELECT COUNT(*) AS n FROM dbo.TABUCOLLDATA").text(0, "n"), "1");
  EXPECT_EQ(rowsOf("SELECT COUNT(*) AS n FROM sys.indexes WHERE object_id = OBJECT_ID('dbo.TABUCOLLDATA')"
                   " AND index_id > 0")
                .text(0, "n"),
            "0");
  importer.reset();
  // Tidying only: the next run drops them first in any case.
  (void)testing::executeOnServer(*db, "DROP USER " + login);
  (void)testing::executeOnServer(*db, "DROP LOGIN " + login);
}

// Every statement text the import sends, each batch as the connection wraps it.
class Transcribing : public Connection {
 public:
  explicit Transcribing(Connection& server) : server_(server) {}
  const Dialect& dialect() const override { return server_.dialect(); }
  Status setDefaultDatabase(std::string_view name) override { return server_.setDefaultDatabase(name); }
  std::string defaultDatabase() const override { return server_.defaultDatabase(); }
  Status execute(const Statement& s, long long* affected) override {
    sent.insert(s.sql);
    return server_.execute(s, affected);
  }
  Status query(const Statement& s, Rows* rows) override {
    sent.insert(s.sql);
    return server_.query(s, rows);
  }
  Status executeEach(const std::vector<Statement>& statements, size_t* done) override {
    for (size_t from = 0, count = 0; from < statements.size(); from += count)
      sent.insert(stoppingBatch(statements, from, server_.statementForm(), kMaxValuesPerStatement, &count).sql);
    return server_.executeEach(statements, done);
  }
  StatementForm statementForm() override { return server_.statementForm(); }
  std::set<std::string> sent;

 private:
  Connection& server_;
};

// What the import sends on each form, every kind of row, a sheet sent again and a write refused in
// a batch included: nothing SQL Server 2008 refuses, but for OPENJSON and THROW in the JSON form,
// which a server is given only when it has run them.
TEST_P(ImportOnServer, EveryStatementTheImportSendsIsSqlServer2008s) {
  Transcribing transcribing(*db);
  ASSERT_TRUE(testing::writeXlsx(input.path, testing::mixedRows().sheet));
  EXPECT_EQ(importCollegeMarks(transcribing, op, input), Outcome::Completed) << op.shown().back();
  EXPECT_EQ(importCollegeMarks(transcribing, op, input), Outcome::Completed) << op.shown().back();
  run("DELETE FROM dbo.TABUCOLLDATA");
  run("ALTER TABLE dbo.TABUCOLLDATA ADD CONSTRAINT refused CHECK (fregno <> '" +
      std::string(testing::kRefusedRegNo) + "')");
  ASSERT_TRUE(testing::writeXlsx(input.path, testing::failingWrite().sheet));
  EXPECT_EQ(importCollegeMarks(transcribing, op, input), Outcome::Failed);

  const std::set<std::string> allowed =
      plainForm() ? std::set<std::string>{}
                  : std::set<std::string>{"THROW (2012)", "OPENJSON, JSON functions (2016)"};
  size_t withJson = 0;
  for (const std::string& sql : transcribing.sent) {
    for (const std::string& feature : testing::newerThanSqlServer2008(sql)) {
      EXPECT_TRUE(allowed.count(feature) > 0) << feature << " in\n" << sql.substr(0, 400);
      withJson += feature.rfind("OPENJSON", 0) == 0 ? 1 : 0;
    }
  }
  EXPECT_GT(transcribing.sent.size(), 10u);
  // The JSON form is the test server's: its look-ups and writes do use it.
  EXPECT_EQ(withJson > 0, !plainForm());
}

// A re-sent workbook whose update of one row is refused in the middle of a batch: the server, which
// updates many rows a statement, leaves what the embedded engine leaves updating row by row (the
// rows before the refused one updated, none after, the same lines in the error file).
TEST_P(ImportOnServer, AnUpdateRefusedInABatchLeavesWhatRowByRowLeaves) {
  const testing::SheetRows first = testing::mixedRows().sheet;
  testing::SheetRows again = first;
  for (size_t r = 1; r < again.size(); ++r) {
    std::vector<testing::Cell>& row = again[r];
    if (row.size() > 5 && std::holds_alternative<double>(row[5])) row[5] = std::get<double>(row[5]) + 1;
    const auto* regNo = row.size() > 5 ? std::get_if<std::string>(&row[3]) : nullptr;
    if (regNo != nullptr && *regNo == testing::kRefusedRegNo) row[5] = 1234.0;
  }
  auto importBoth = [&](Connection& engine, testing::TestOperator& who, const std::string& refuse) {
    ASSERT_TRUE(ensureCollegeMarksTable(engine).ok());
    ASSERT_TRUE(testing::writeXlsx(input.path, first));
    EXPECT_EQ(import_excel(engine, who, input), Outcome::Completed);
    ASSERT_TRUE(testing::executeOnServer(engine, refuse).ok()) << refuse;
    ASSERT_TRUE(testing::writeXlsx(input.path, again));
    EXPECT_EQ(import_excel(engine, who, input), Outcome::Failed);
  };
  importBoth(*db, op, "ALTER TABLE dbo.TABUCOLLDATA ADD CONSTRAINT refused CHECK (fmarks11 <> 1234)");
  const std::string onServer = testing::withoutFailureText(testing::importResults(*db, op, home.str()));
  const std::string serverErrors = errorFile();

  std::ofstream(folder.file(std::string(kDatabase) + ".sqlite"));  // an empty database
  ASSERT_TRUE(openEmbedded(folder.str(), &embedded).ok());
  ASSERT_TRUE(embedded->setDefaultDatabase(kDatabase).ok());
  for (const std::string& sql : testing::importReferenceData(embedded->dialect()))
    ASSERT_TRUE(testing::executeOnServer(*embedded, sql).ok()) << sql;
  testing::TestOperator embeddedOp;
  importBoth(*embedded, embeddedOp,
             "CREATE TRIGGER refused BEFORE UPDATE ON TABUCOLLDATA WHEN NEW.fmarks11 = 1234"
             " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_EQ(onServer, testing::withoutFailureText(testing::importResults(*embedded, embeddedOp, home.str())));
  EXPECT_EQ(serverErrors, errorFile());
  // The refused row's update is the one that failed: the rows before it in the sheet were updated.
  EXPECT_NE(onServer.find("(failure)"), std::string::npos) << onServer;
}

}  // namespace
}  // namespace quorvex
