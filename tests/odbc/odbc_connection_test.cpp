// The ODBC engine against a real ODBC data source: SQLite's ODBC driver over a database file. It is
// the same driver manager and the same calls that reach SQL Server in production.
#include <gtest/gtest.h>

#include "db/connection.h"
#include "tests/odbc/statement_of.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

using testing::statement;

// Each value with the kind it was read as: 7 (whole), 2.5 (decimal), 'BSC' (text), null.
std::string shown(const Value& v) {
  // Null goes first and the whole number is what remains after text and decimal, so the order of
  // the tests settles what an unmarked value such as 7 means.
  if (isNull(v)) return "null";
  if (std::holds_alternative<std::string>(v)) return "'" + std::get<std::string>(v) + "'";
  // The suffix tells a decimal from a whole number where their digits could be alike: a mark read
  // as 40.0 must not pass for 40.
  if (std::holds_alternative<double>(v)) return toText(v) + " (decimal)";
  return toText(v);
}

// The rows as lines "a=1 b=2.5 (decimal) c='x'".
std::vector<std::string> dump(const Rows& rows) {
  // Rows stay in the order they were read, so a test that compares more than one line needs ORDER
  // BY in its query.
  std::vector<std::string> lines;
  for (const auto& row : rows.rows()) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) line += ' ';
      // The name is looked up by the value's position, which needs a column name for each value of
      // the row.
      line += rows.columns()[c] + "=" + shown(row[c]);
    }
    lines.push_back(line);
  }
  return lines;
}

// The path goes in without braces, so it must hold no semicolon, which would end the value in an
// ODBC connection text.
std::string connectionText(const std::string& file) { return "Driver={SQLite3};Database=" + file + ";"; }

// GoogleTest makes a new fixture object for each test, so each has its own folder, database file
// and connection, and no rows carry over. The helpers split by expectation: exec and query count a
// failure against the test, while failure() counts a success against it.
class OdbcConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed connection is fatal here, and GoogleTest then skips the test body, so no test runs
    // with a null conn.
    Status s = openOdbc(connectionText(dir.file("exam.db")), &conn);
    ASSERT_TRUE(s.ok()) << s.report();
    // There is no key and no NOT NULL, so tests may insert some of the columns and read null in
    // the others. A test that needs unique register numbers adds its own index.
    exec("CREATE TABLE marks (fregno VARCHAR(10), fmarks INTEGER, fpercent REAL, fnote VARCHAR(50))");
  }

  // Returns the engine's count of affected rows. It starts at -99, which no expected count equals,
  // so a count the engine did not set shows up as a mismatch.
  long long exec(const std::string& sql, std::vector<Value> params = {}) {
    long long affected = -99;
    Status s = conn->execute(statement(sql, std::move(params)), &affected);
    // EXPECT and not ASSERT, here and in query, because a fatal assertion can stand only in a
    // function that returns void. The test therefore runs on after a failed statement.
    EXPECT_TRUE(s.ok()) << sql << ": " << s.report();
    return affected;
  }

  // After a failure the caller still gets a Rows object, so tests that go on to read row 0 first
  // assert the size.
  Rows query(const std::string& sql, std::vector<Value> params = {}) {
    Rows rows;
    Status s = conn->query(statement(sql, std::move(params)), &rows);
    EXPECT_TRUE(s.ok()) << sql << ": " << s.report();
    return rows;
  }

  // Hands back the Status so that the caller can check its message and number. It sends even a
  // SELECT through execute; the failure of query is checked apart, at the end of the test that
  // uses this.
  Status failure(const std::string& sql) {
    long long affected = 0;
    Status s = conn->execute(statement(sql), &affected);
    EXPECT_FALSE(s.ok()) << sql;
    return s;
  }

  // Declared before conn, so it is destroyed after it: the connection closes its database file
  // while the folder object still exists.
  testing::TempDir dir;
  std::unique_ptr<Connection> conn;
};

// The data source here is SQLite, yet the dialect is SQL Server's, so it does not follow from the
// driver that was loaded.
TEST_F(OdbcConnectionTest, SpeaksSqlServer) { EXPECT_EQ(conn->dialect().name(), "SQL Server"); }

// The cases are one sequence over one table, and their order matters: each count depends on the
// rows the statements before it left.
TEST_F(OdbcConnectionTest, ReportsTheRowsEachStatementAffected) {
  static const struct {
    const char* sql;
    long long affected;
  } cases[] = {
      {"INSERT INTO marks (fregno, fmarks) VALUES ('00000001', 40)", 1},
      {"INSERT INTO marks (fregno, fmarks) SELECT '00000002', 50 UNION ALL SELECT '00000003', 60", 2},
      {"UPDATE marks SET fmarks = fmarks + 1 WHERE fmarks >= 50", 2},
      {"UPDATE marks SET fmarks = 0 WHERE fregno = 'NOBODY'", 0},
      {"DELETE FROM marks WHERE fregno = '00000001'", 1},
      {"DELETE FROM marks WHERE fregno = 'NOBODY'", 0},
      {"CREATE TABLE other (a INTEGER)", 0},
  };
  // The marks are 40, 50 and 60 after the inserts. The first update reaches 50 and 60 (count 2)
  // and makes them 51 and 61; the first delete removes 00000001. Statements that match no row, and
  // the CREATE TABLE, must answer 0 and not an error or a negative count.
  for (const auto& c : cases) EXPECT_EQ(exec(c.sql), c.affected) << c.sql;
  EXPECT_EQ(dump(query("SELECT fregno, fmarks FROM marks ORDER BY fregno")),
            (std::vector<std::string>{"fregno='00000002' fmarks=51", "fregno='00000003' fmarks=61"}));
}

TEST_F(OdbcConnectionTest, BindsValuesOfEveryKindAndReadsThemBackByType) {
  const std::string insert = "INSERT INTO marks (fregno, fmarks, fpercent, fnote) VALUES (?, ?, ?, ?)";
  // The apostrophe in the note is passed as it stands: a bound value is not part of the SQL text
  // and needs no doubling.
  EXPECT_EQ(exec(insert, {std::string("00000001"), 78LL, 33.68, std::string("it's")}), 1);
  // 5000000000 is above 2147483647, so it survives only if whole numbers are bound and read with
  // 64 bits.
  EXPECT_EQ(exec(insert, {std::string("00000002"), 5000000000LL, -0.5, Value()}), 1);
  // The nulls fall in number columns and the empty text in fnote. The dump must show null for the
  // former and '' for the latter, as the two are different values.
  EXPECT_EQ(exec(insert, {std::string("00000003"), Value(), Value(), std::string("")}), 1);
  EXPECT_EQ(dump(query("SELECT fregno, fmarks, fpercent, fnote FROM marks ORDER BY fregno")),
            (std::vector<std::string>{
                "fregno='00000001' fmarks=78 fpercent=33.68 (decimal) fnote='it's'",
                "fregno='00000002' fmarks=5000000000 fpercent=-0.5 (decimal) fnote=null",
                "fregno='00000003' fmarks=null fpercent=null fnote=''",
            }));
  // A bound value selects as it compares.
  Rows rows = query("SELECT fregno FROM marks WHERE fnote = ? AND fmarks = ?", {std::string("it's"), 78LL});
  EXPECT_EQ(dump(rows), (std::vector<std::string>{"fregno='00000001'"}));
}

TEST_F(OdbcConnectionTest, TextsLongerThanAVarcharGoAndComeWhole) {
  // The numbers counted up from 0 give a text without a repeating block, so a piece lost, doubled
  // or out of place would show in the comparison. The loop stops after 2221, when the text is
  // exactly 10000 characters, above the 8000 that SQL Server's varchar(n) can hold.
  std::string note;
  for (int i = 0; note.size() < 10000; ++i) note += std::to_string(i) + ' ';
  EXPECT_EQ(exec("INSERT INTO marks (fregno, fnote) VALUES (?, ?)", {std::string("00000001"), note}), 1);
  // The long text is also bound as a condition, so finding the one row shows that the parameter
  // arrived whole in a SELECT as well as in the INSERT.
  Rows rows = query("SELECT fnote FROM marks WHERE fnote = ?", {note});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.text(0, "fnote"), note);
}

TEST_F(OdbcConnectionTest, FieldsAreFoundByNameWithoutRegardToCase) {
  exec("INSERT INTO marks (fregno, fmarks) VALUES ('00000001', 40)");
  Rows rows = query("SELECT fregno AS FRegNo, fmarks, fnote FROM marks");
  ASSERT_EQ(rows.size(), 1u);
  // The column list keeps the spelling of the query, alias included; it is the lookup that ignores
  // case.
  EXPECT_EQ(rows.columns(), (std::vector<std::string>{"FRegNo", "fmarks", "fnote"}));
  EXPECT_EQ(rows.text(0, "FREGNO"), "00000001");
  // Comparing with a Value checks the kind as well as the amount: 40 read as a decimal or as text
  // would not be equal.
  EXPECT_EQ(rows.field(0, "FMarks"), Value(40LL));
  EXPECT_TRUE(isNull(rows.field(0, "fnote")));
  // An unknown name gives null, the same answer as a field that is null, so a caller cannot tell a
  // misspelt column from an empty one.
  EXPECT_TRUE(isNull(rows.field(0, "nosuchcolumn")));
}

TEST_F(OdbcConnectionTest, AnEmptyResultHasItsColumnsAndNoRows) {
  Rows rows = query("SELECT fregno, fmarks FROM marks WHERE fregno = ?", {std::string("NOBODY")});
  // No row arrives to learn the names from, so the columns have to come from the result's
  // description.
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(rows.columns(), (std::vector<std::string>{"fregno", "fmarks"}));
}

TEST_F(OdbcConnectionTest, APreparedStatementGivesTheRightResultOnEveryExecution) {
  // The same texts run again and again, as per-row statements do, with values whose kind and length
  // change between executions.
  const std::string insert = "INSERT INTO marks (fregno, fmarks, fnote) VALUES (?, ?, ?)";
  // The first execution has nulls and a one-character key, the second longer texts, the third
  // short ones again. A length, type or null mark kept from an earlier execution would show as a
  // cut text, a leftover tail or a wrong null.
  EXPECT_EQ(exec(insert, {std::string("1"), Value(), Value()}), 1);
  EXPECT_EQ(exec(insert, {std::string("0000000002"), 20LL, std::string("a much longer note than before")}),
            1);
  EXPECT_EQ(exec(insert, {std::string("3"), 30LL, std::string("x")}), 1);
  const std::string select = "SELECT fregno, fmarks, fnote FROM marks WHERE fregno = ?";
  // Reading goes from the long row to the short one, then to the nulls, then to no row at all, so
  // values left over from the row before would be seen.
  EXPECT_EQ(
      dump(query(select, {std::string("0000000002")})),
      (std::vector<std::string>{"fregno='0000000002' fmarks=20 fnote='a much longer note than before'"}));
  EXPECT_EQ(dump(query(select, {std::string("3")})),
            (std::vector<std::string>{"fregno='3' fmarks=30 fnote='x'"}));
  EXPECT_EQ(dump(query(select, {std::string("1")})),
            (std::vector<std::string>{"fregno='1' fmarks=null fnote=null"}));
  EXPECT_TRUE(query(select, {std::string("NOBODY")}).empty());
  const std::string update = "UPDATE marks SET fmarks = ? WHERE fregno = ?";
  EXPECT_EQ(exec(update, {99LL, std::string("3")}), 1);
  EXPECT_EQ(exec(update, {98LL, std::string("NOBODY")}), 0);
  // The same SELECT text that gave 30 for this row's mark would give 99 now, so its result must be
  // fetched anew at each execution.
  EXPECT_EQ(dump(query(select, {std::string("3")})),
            (std::vector<std::string>{"fregno='3' fmarks=99 fnote='x'"}));
}

TEST_F(OdbcConnectionTest, AFailedExecutionDoesNotSpoilTheNextOne) {
  // Gives the second insert of 00000001 something to fail on, while its text stays the same as
  // that of the inserts that succeed.
  exec("CREATE UNIQUE INDEX one_per_student ON marks (fregno)");
  const std::string insert = "INSERT INTO marks (fregno, fmarks) VALUES (?, ?)";
  EXPECT_EQ(exec(insert, {std::string("00000001"), 1LL}), 1);
  long long affected = -99;
  // Called on the connection directly, because exec would count the expected failure against the
  // test.
  Status s = conn->execute(statement(insert, {std::string("00000001"), 2LL}), &affected);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(exec(insert, {std::string("00000002"), 3LL}), 1);
  // Student 00000001 still has mark 1, not the 2 of the refused insert, and the insert after the
  // failure is there.
  EXPECT_EQ(dump(query("SELECT fregno, fmarks FROM marks ORDER BY fregno")),
            (std::vector<std::string>{"fregno='00000001' fmarks=1", "fregno='00000002' fmarks=3"}));
}

TEST_F(OdbcConnectionTest, AWorkTableMadeAgainIsReadAsItIsNow) {
  // Each run drops its work tables and makes them again, perhaps with other columns, and reads them
  // with the same text.
  const std::string read = "SELECT * FROM tmppromot";
  exec("CREATE TABLE tmppromot (fregno VARCHAR(10))");
  exec("INSERT INTO tmppromot VALUES ('00000001')");
  // This first reading is what gives the engine a chance to keep the statement with its one
  // column; the readings below must not use that old shape.
  EXPECT_EQ(dump(query(read)), (std::vector<std::string>{"fregno='00000001'"}));
  exec("DROP TABLE tmppromot");
  exec("CREATE TABLE tmppromot (fregno VARCHAR(10), fper REAL)");
  exec("INSERT INTO tmppromot VALUES ('00000002', 62.5)");
  EXPECT_EQ(dump(query(read)), (std::vector<std::string>{"fregno='00000002' fper=62.5 (decimal)"}));
  // Here the table is altered without being dropped. The row already in it gets null in the new
  // column.
  exec("ALTER TABLE tmppromot ADD fmarks INTEGER");
  EXPECT_EQ(dump(query(read)),
            (std::vector<std::string>{"fregno='00000002' fper=62.5 (decimal) fmarks=null"}));
}

TEST_F(OdbcConnectionTest, AFailureCarriesTheDriversNumberAndWholeMessage) {
  // What the SQLite driver reports: its message after the driver's tag, the SQLite result code
  // (SQLITE_ERROR, 1) as the native error.
  static const struct {
    const char* sql;
    const char* description;
    int number;
  } cases[] = {
      {"INSERT INTO tmppromot2 VALUES (1)", "[SQLite]no such table: tmppromot2 (1)", 1},
      {"SELEC fregno FROM marks", "[SQLite]near \"SELEC\": syntax error (1)", 1},
      {"SELECT nosuchcolumn FROM marks", "[SQLite]no such column: nosuchcolumn (1)", 1},
  };
  for (const auto& c : cases) {
    Status s = failure(c.sql);
    EXPECT_EQ(s.description(), c.description) << c.sql;
    EXPECT_EQ(s.number(), c.number) << c.sql;
  }
  // The same kind of error through query must carry the same text. report() is the description, a
  // space and the number, so the line ends "(1) 1": the first from the driver's message, the
  // second from the Status.
  Rows rows;
  Status s = conn->query(statement("SELECT * FROM tmppromot2"), &rows);
  EXPECT_EQ(s.report(), "[SQLite]no such table: tmppromot2 (1) 1");
}

TEST_F(OdbcConnectionTest, RefusesADefaultDatabaseThatIsNotAPlainName) {
  // The names hold a second statement, a space, a closing bracket, nothing at all, and dots that
  // would name more than a database.
  for (const char* name : {"EXAM; DROP TABLE marks", "EX AM", "EXAM]", "", "EXAM..marks"}) {
    Status s = conn->setDefaultDatabase(name);
    EXPECT_EQ(s.number(), errnum::kRefusedName) << name;
    EXPECT_NE(s.description().find("refused"), std::string::npos) << s.description();
    // The default stays as it was before the first attempt, so a refusal changes nothing.
    EXPECT_EQ(conn->defaultDatabase(), "") << name;
  }
  // The table can still be counted, so the DROP TABLE inside the first name was not run, and the
  // connection still works after five refusals.
  EXPECT_EQ(dump(query("SELECT count(*) AS n FROM marks")), (std::vector<std::string>{"n=0"}));
}

TEST_F(OdbcConnectionTest, RemembersTheDefaultDatabaseAndKeepsWorking) {
  // SQLite's driver takes the catalog attribute without a catalog to change to; the statements
  // prepared before are prepared again after it.
  const std::string insert = "INSERT INTO marks (fregno) VALUES (?)";
  EXPECT_EQ(exec(insert, {std::string("00000001")}), 1);
  Status s = conn->setDefaultDatabase("EXAM");
  ASSERT_TRUE(s.ok()) << s.report();
  EXPECT_EQ(conn->defaultDatabase(), "EXAM");
  // The same INSERT text as before the change, so a statement prepared under the old default has
  // to go on working under the new one.
  EXPECT_EQ(exec(insert, {std::string("00000002")}), 1);
  EXPECT_EQ(dump(query("SELECT count(*) AS n FROM marks")), (std::vector<std::string>{"n=2"}));
}

TEST_F(OdbcConnectionTest, RowsCanBeHandedOverOneAtATime) {
  exec("INSERT INTO marks (fregno, fmarks) VALUES ('00000001', 40), ('00000002', 50), ('00000003', 60)");
  const Statement ordered = statement("SELECT fregno, fmarks FROM marks ORDER BY fmarks DESC");
  std::vector<std::string> seen;
  // The receiver gets the rows in query order, highest mark first, and answers OK to be given the
  // next one.
  Status s = conn->queryEach(ordered, [&](std::vector<Value>& row) {
    seen.push_back(shown(row[0]) + "=" + shown(row[1]));
    return Status::OK();
  });
  ASSERT_TRUE(s.ok()) << s.report();
  EXPECT_EQ(seen, (std::vector<std::string>{"'00000003'=60", "'00000002'=50", "'00000001'=40"}));

  // A receiver's failure ends the query there and is the query's failure; the statement is fine
  // afterwards.
  seen.clear();
  s = conn->queryEach(ordered, [&](std::vector<Value>& row) {
    seen.push_back(shown(row[1]));
    return Status::Failure(75, "enough");
  });
  EXPECT_EQ(s.report(), "enough 75");
  // Just the first row, 60, was handed over: the failure came back from that call and the other
  // two rows were not offered.
  EXPECT_EQ(seen, std::vector<std::string>{"60"});
  // The same text again gives all three rows, so the query broken off after one row left nothing
  // open that blocks or shortens the next.
  EXPECT_EQ(query("SELECT fregno, fmarks FROM marks ORDER BY fmarks DESC").size(), 3u);
}

// Stands outside the fixture because no connection is to succeed. The password appears plain, in
// braces, and in braces around a semicolon; in the last two cases it is also the driver's name, so
// that the driver manager's own message repeats it.
TEST(OdbcConnectTest, AFailedConnectionNamesTheCauseButNeverThePassword) {
  static const struct {
    const char* name;
    std::string text;
    std::string description;
    int number;
  } cases[] = {
      {"unknown driver", "Driver={NoSuchDriver};Server=QUORVEX;UID=sa;PWD=Secret123;",
       "[unixODBC][Driver Manager]Can't open lib 'NoSuchDriver' : file not found", 0},
      {"database file that cannot be made", "Driver={SQLite3};Database=/no/such/folder/x.db;PWD=Secret123;",
       "[SQLite]connect failed", 14},
      // A message that echoes part of the text is cleaned of the password however it is written.
      {"driver named like the password", "Driver={Secret123};PWD={Secret123}",
       "[unixODBC][Driver Manager]Can't open lib '****' : file not found", 0},
      {"password in braces", "Driver={Se;cret};PWD={Se;cret};",
       "[unixODBC][Driver Manager]Can't open lib '****' : file not found", 0},
  };
  for (const auto& c : cases) {
    std::unique_ptr<Connection> conn;
    Status s = openOdbc(c.text, &conn);
    EXPECT_FALSE(s.ok()) << c.name;
    // The caller's pointer is left null on failure, so it cannot be taken for a usable connection.
    EXPECT_EQ(conn, nullptr) << c.name;
    EXPECT_EQ(s.description(), c.description) << c.name;
    EXPECT_EQ(s.number(), c.number) << c.name;
    // Checked apart from the exact description, so that a password shown is reported as such even
    // where a driver words its message differently.
    EXPECT_EQ(s.description().find("Secret123"), std::string::npos) << c.name;
    EXPECT_EQ(s.description().find("Se;cret"), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace quorvex
