// A database whose text columns do not declare the server's collation (made with the sqlite3 shell
// or converted from a dump) is refused before any statement, naming the column; the collate command
// declares it and keeps every row, value, row id, key, index, view and trigger.
#include "db/sqlite/declared_collation.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "db/connection.h"
#include "db/sqlite/sqlite_connection.h"
#include "db/sqlite/sqlserver_functions.h"
#include "tests/support/temp_dir.h"

namespace quorvex::testing {
namespace {

// Runs one or more statements on a connection of its own. The functions are registered before the
// SQL runs because a table may declare the server's collation, which SQLite must know by then. A
// failed ASSERT returns from this helper and not from the test that called it.
void exec(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(file.c_str(), &db));
  ASSERT_EQ(SQLITE_OK, registerSqlServerFunctions(db));
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr)) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Every row of `sql` as "value|value|...", through a connection with the collation.
std::vector<std::string> rowsOf(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  std::vector<std::string> rows;
  // A failure comes back as a row reading "failed: ..." with SQLite's message, so a comparison of
  // rows shows the cause where an empty list would look like a query without rows.
  if (sqlite3_open(file.c_str(), &db) == SQLITE_OK && registerSqlServerFunctions(db) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        // Each value is followed by a colon and SQLite's type code, so "Bsc:3|751:1" is a text and
        // an integer, and a stored text 'NULL' (3) differs from a real NULL (5).
        row += (i > 0 ? "|" : "") + std::string(text != nullptr ? text : "NULL") + ":" +
               std::to_string(sqlite3_column_type(stmt, i));
      }
      rows.push_back(row);
    }
  } else {
    rows.push_back(std::string("failed: ") + sqlite3_errmsg(db));
  }
  // SQLite accepts a null pointer in both calls, so the path on which nothing was prepared needs
  // no cleanup of its own.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

// GoogleTest builds a new fixture for each test, so every test starts from its own folder with
// EXAM already declaring the collation and CURR lacking it.
class DeclaredCollationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The one text column here declares the collation, so what the tests see refused or converted
    // comes from CURR.
    exec(dir.file("EXAM.sqlite"),
         std::string("CREATE TABLE control (funivcode TEXT COLLATE ") + kServerCollation +
             "); INSERT INTO control VALUES ('041');");
    // As an administrator makes it: text columns of several declarations, none with the collation.
    exec(curr(),
         "CREATE TABLE resultC (fdegree TEXT, fexamno varchar(2) NOT NULL DEFAULT 'C', fregno char(10), "
         "ftotal INTEGER, fpercent REAL, fnote, PRIMARY KEY (fregno, fexamno));"
         "CREATE INDEX resultC_degree ON resultC (fdegree);"
         "CREATE TABLE names (fregno TEXT UNIQUE, fname TEXT);"
         "CREATE TABLE log (fwhat TEXT);"
         "CREATE TRIGGER names_logged AFTER INSERT ON names BEGIN INSERT INTO log VALUES (new.fname); END;"
         "CREATE VIEW totals AS SELECT fdegree, sum(ftotal) AS total FROM resultC GROUP BY fdegree;"
         "INSERT INTO resultC VALUES ('Bsc', 'C', '20BS0001', 451, 75.5, NULL), "
         "('BSC  ', 'c', '20bs0002 ', 300, 50, 'x'), ('BA', 'C', '20BA0001', 12, NULL, 7);"
         "INSERT INTO names VALUES ('20BS0001', 'Asha'), ('20bs0002', 'Ravi');"
         "DELETE FROM resultC WHERE fregno = '20BA0001'; INSERT INTO resultC VALUES ('BA', 'C', '20BA0002', 1, 2, 3);");
  }
  std::string curr() const { return dir.file("CURR.sqlite"); }
  // Selects the row ids with the values, and orders by them, so that a table made again with
  // renumbered rows would compare as different. The rows of log are left out.
  std::vector<std::string> everyRow() const {
    std::vector<std::string> rows = rowsOf(curr(), "SELECT rowid, * FROM resultC ORDER BY rowid");
    for (const std::string& row : rowsOf(curr(), "SELECT rowid, * FROM names ORDER BY rowid")) rows.push_back(row);
    return rows;
  }
  // Opens the folder as the program does and hands back just the Status; the connection, if one
  // was made, is dropped on return.
  Status opened() {
    std::unique_ptr<Connection> conn;
    return openEmbedded(dir.str(), &conn);
  }

  TempDir dir;
};

TEST_F(DeclaredCollationTest, TheFolderIsRefusedNamingTheColumnAndTheCommand) {
  const std::vector<std::string> before = everyRow();
  Status s = opened();
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(errnum::kUncollatedText, s.number());
  // One column is named although resultC and names lack the collation too. It is the one in log,
  // first by name though created last.
  EXPECT_EQ(std::string("Column 'fwhat' of table 'log' in database 'CURR' does not declare the collation "
                        "SQL_Latin1_General_CP1_CI_AS, so its text would be compared byte for byte. Declare it "
                        "on every text column with: promote-run --data ") +
                dir.str() + " collate",
            s.description());
  // The refusal must come without a change to the stored rows.
  EXPECT_EQ(before, everyRow());
}

TEST_F(DeclaredCollationTest, CollateKeepsEveryRowAndCompareAsTheServer) {
  const std::vector<std::string> before = everyRow();
  std::vector<std::string> converted;
  Status s = declareCollation(dir.str(), [&](const std::string& table) { converted.push_back(table); });
  ASSERT_TRUE(s.ok()) << s.report();
  // The callback gets each table as "database.table", here in order of name and not of creation
  // (resultC, names, log). EXAM.control is absent because it needed no conversion.
  EXPECT_EQ((std::vector<std::string>{"CURR.log", "CURR.names", "CURR.resultC"}), converted);
  EXPECT_EQ(before, everyRow());  // values, storage classes and row ids
  EXPECT_TRUE(opened().ok());
  // The declarations, keys and defaults as they were, the text columns under the collation.
  EXPECT_EQ(std::vector<std::string>{"CREATE TABLE \"resultC\" (\"fdegree\" TEXT COLLATE SQL_Latin1_General_CP1_CI_AS, "
                                     "\"fexamno\" varchar(2) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL DEFAULT 'C', "
                                     "\"fregno\" char(10) COLLATE SQL_Latin1_General_CP1_CI_AS, \"ftotal\" INTEGER, "
                                     "\"fpercent\" REAL, \"fnote\" COLLATE SQL_Latin1_General_CP1_CI_AS, PRIMARY KEY "
                                     "(\"fregno\", \"fexamno\")):3"},
            rowsOf(curr(), "SELECT sql FROM sqlite_master WHERE name = 'resultC'"));
  // The index SQLite makes by itself for the primary key has a NULL sql, so the filter leaves the
  // index created by statement.
  EXPECT_EQ(std::vector<std::string>{"resultC_degree:3"},
            rowsOf(curr(), "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'resultC' AND sql "
                           "IS NOT NULL"));
  // 'Bsc' and 'BSC  ' now fall into one group, 451 + 300 = 751, and 'bsc' finds it. Compared byte
  // for byte they would be two groups and the filter would find neither.
  EXPECT_EQ(std::vector<std::string>{"Bsc:3|751:1"}, rowsOf(curr(), "SELECT fdegree, total FROM totals WHERE fdegree = 'bsc'"));
  // '20bs0002 ' in resultC meets '20bs0002' in names despite the trailing blank; byte for byte,
  // '20BS0001' would be the one match.
  EXPECT_EQ(std::vector<std::string>{"2:1"},
            rowsOf(curr(), "SELECT count(*) FROM resultC r JOIN names n ON n.fregno = r.fregno"));
  // The key is a key under the collation now, and the trigger still fires.
  exec(curr(), "INSERT INTO names VALUES ('20BS0003', 'Meera')");
  // The two names inserted in SetUp logged rows 1 and 2. Finding Meera at row 3 shows that making
  // names again did not fire the trigger for the copied rows, which would have logged them twice.
  EXPECT_EQ(std::vector<std::string>{"Meera:3"}, rowsOf(curr(), "SELECT fwhat FROM log WHERE rowid = 3"));
  EXPECT_EQ(std::vector<std::string>{"1:1"}, rowsOf(curr(), "SELECT count(*) FROM names WHERE fregno = '20bs0003  '"));
  // A second run finds nothing to do.
  converted.clear();
  ASSERT_TRUE(declareCollation(dir.str(), [&](const std::string& table) { converted.push_back(table); }).ok());
  EXPECT_TRUE(converted.empty());
}

TEST_F(DeclaredCollationTest, AKeyThatTheCollationWouldMakeTwiceLeavesTheDatabaseAsItWas) {
  // The UNIQUE column still compares bytes at this point, so the insert succeeds; the clash arises
  // when the rows are put under the collation.
  exec(curr(), "INSERT INTO names VALUES ('20BS0002', 'Ravi again')");  // '20bs0002' under the collation
  const std::vector<std::string> before = everyRow();
  Status s = declareCollation(dir.str(), [](const std::string&) {});
  ASSERT_FALSE(s.ok());
  EXPECT_NE(std::string::npos, s.description().find("UNIQUE constraint failed: names.fregno")) << s.description();
  EXPECT_EQ(before, everyRow());
  // The folder is still refused for the same reason, so the failed run did not leave CURR
  // declared.
  EXPECT_EQ(errnum::kUncollatedText, opened().number());
}

// A table whose definition holds what its columns alone cannot make again is refused by name, and
// the whole database, its other tables too, stays as it was.
TEST_F(DeclaredCollationTest, WhatCannotBeMadeAgainLeavesTheDatabaseAsItWas) {
  struct Case {
    const char* definition;
    // The words the message puts after "holds"; a definition with two obstacles names both, as the
    // last case does.
    const char* lost;
  };
  const Case cases[] = {
      {"CREATE TABLE marks (fregno TEXT, fmarks INTEGER CHECK (fmarks >= 0))", "CHECK"},
      {"CREATE TABLE marks (id INTEGER PRIMARY KEY AUTOINCREMENT, fregno TEXT)", "AUTOINCREMENT"},
      {"CREATE TABLE marks (fregno TEXT REFERENCES names (fregno))", "FOREIGN KEY"},
      {"CREATE TABLE marks (fregno TEXT, fkey TEXT AS (upper(fregno)))", "generated columns"},
      {"CREATE TABLE marks (fregno TEXT, n INTEGER, CONSTRAINT c CHECK (n > 0), FOREIGN KEY (fregno) REFERENCES "
       "names (fregno))",
       "CHECK and FOREIGN KEY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.definition);
    TempDir folder;
    // The insert names fregno alone because the other columns differ from case to case. Where a
    // CHECK applies, its column stays NULL, which SQLite lets pass.
    exec(folder.file("CURR.sqlite"), std::string("CREATE TABLE names (fregno TEXT UNIQUE); ") + c.definition +
                                         "; INSERT INTO names VALUES ('20BS0001'); INSERT INTO marks (fregno) VALUES "
                                         "('20BS0001');");
    // Takes in names as well, which could be converted by itself, to show that one refused table
    // holds back the whole database.
    const std::vector<std::string> schema = rowsOf(folder.file("CURR.sqlite"), "SELECT sql FROM sqlite_master");
    Status s = declareCollation(folder.str(), [](const std::string&) {});
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(errnum::kUncollatedText, s.number());
    EXPECT_EQ(std::string("Table 'marks' in database 'CURR' holds ") + c.lost +
                  ", which collate cannot make again; nothing was changed. Declare the collation "
                  "SQL_Latin1_General_CP1_CI_AS on its text columns by hand.",
              s.description());
    EXPECT_EQ(schema, rowsOf(folder.file("CURR.sqlite"), "SELECT sql FROM sqlite_master"));
    EXPECT_EQ(std::vector<std::string>{"20BS0001:3"}, rowsOf(folder.file("CURR.sqlite"), "SELECT fregno FROM marks"));
  }
}

// The words "check" and "autoincrement" as names or texts are no reason to refuse.
TEST_F(DeclaredCollationTest, TheKeywordsInNamesAndTextsAreNotConstraints) {
  TempDir folder;
  // Places the words where a plain text search would trip: a quoted name, a bracketed name, a
  // default text, part of a name and an SQL comment. The newline ends that comment, so the closing
  // parenthesis still counts.
  exec(folder.file("CURR.sqlite"),
       "CREATE TABLE marks (\"check\" TEXT, [autoincrement] TEXT DEFAULT 'CHECK', fcheck TEXT -- CHECK\n);"
       "INSERT INTO marks VALUES ('a', 'b', 'c');");
  Status s = declareCollation(folder.str(), [](const std::string&) {});
  ASSERT_TRUE(s.ok()) << s.report();
  EXPECT_EQ(std::vector<std::string>{"a:3|b:3|c:3"}, rowsOf(folder.file("CURR.sqlite"), "SELECT * FROM marks"));
}

}  // namespace
}  // namespace quorvex::testing
