// The embedded engine as a server: databases are files of a folder, the default database is the only
// one an unqualified name reaches, others are attached on demand.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>

#include "db/connection.h"
#include "db/sqlite/sqlserver_functions.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

class EmbeddedEngineTest : public ::testing::Test {
 protected:
  void makeDatabase(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file(file).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(registerSqlServerFunctions(db), SQLITE_OK);  // the collation its text column declares
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  }
  void SetUp() override {
    makeDatabase("EXAM.sqlite",
                 "CREATE TABLE control (funivcode TEXT COLLATE SQL_Latin1_General_CP1_CI_AS); INSERT INTO control VALUES ('018');"
                 "CREATE TABLE t (a INTEGER);");
    makeDatabase("Curr.sqlite",
                 "CREATE TABLE only_in_curr (a INTEGER); INSERT INTO only_in_curr VALUES (7);"
                 "CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1), (2);");
    for (int i = 0; i < 12; ++i)
      makeDatabase("DB" + std::to_string(i) + ".sqlite",
                   "CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (" + std::to_string(i) + ");");
    ASSERT_TRUE(openEmbedded(dir.str(), &conn).ok());
    ASSERT_TRUE(conn->setDefaultDatabase("EXAM").ok());
  }
  long long scalar(Statement s) {
    Rows rows;
    Status st = conn->query(s, &rows);
    EXPECT_TRUE(st.ok()) << st.report();
    return rows.empty() ? -999 : std::get<long long>(rows.rows()[0][0]);
  }

  testing::TempDir dir;
  // Declared after dir, so it is destroyed first and the connection is gone before the folder
  // object is.
  std::unique_ptr<Connection> conn;
};

TEST_F(EmbeddedEngineTest, NamesAreMatchedWithoutCaseAndMissingDatabasesAreNotCreated) {
  EXPECT_TRUE(conn->setDefaultDatabase("curr").ok());
  // The name is kept as the caller wrote it, not as the file Curr.sqlite spells it.
  EXPECT_EQ(conn->defaultDatabase(), "curr");
  Status s = conn->setDefaultDatabase("NOSUCH");
  EXPECT_EQ(s.number(), 911);
  EXPECT_NE(s.description().find("NOSUCH"), std::string::npos);
  // SQLite creates a missing file on opening by default, so a mistyped name could otherwise leave
  // an empty database behind.
  EXPECT_FALSE(std::filesystem::exists(dir.file("NOSUCH.sqlite")));
  EXPECT_EQ(conn->setDefaultDatabase("a;b").number(), 3265);
}

TEST_F(EmbeddedEngineTest, UnqualifiedNamesReachOnlyTheDefaultDatabase) {
  Sql q = conn->sql();
  // Attach CURR by naming it, then ask EXAM for a table only CURR has.
  EXPECT_EQ(scalar(q.render("SELECT count(*) FROM {t}", {{"t", Slot::table("Curr", "only_in_curr")}})), 1);
  Rows rows;
  // SQLite looks for an unprefixed name in the attached databases too, and Curr is attached by
  // now. q.table writes the main prefix, which keeps the search to EXAM.
  Status s = conn->query(q.statement("SELECT * FROM " + q.table("only_in_curr")), &rows);
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.description().find("only_in_curr"), std::string::npos) << s.description();
}

// A missing table is reported as SQL Server reports it: number 208, the name as the statement wrote it.
TEST_F(EmbeddedEngineTest, AMissingTableIsAnInvalidObjectName) {
  Sql q = conn->sql();
  // The second slot says Curr but its message says CURR, since the dialect puts the database name
  // in capitals.
  const struct {
    Slot table;
    const char* description;
  } cases[] = {
      {Slot::table("marksK"), "Invalid object name 'marksK'."},
      {Slot::table("Curr", "marksK"), "Invalid object name 'CURR..marksK'."},
  };
  for (const auto& c : cases) {
    Rows rows;
    Status s = conn->query(q.render("SELECT * FROM {t}", {{"t", c.table}}), &rows);
    EXPECT_EQ(s.number(), 208) << c.description;
    EXPECT_EQ(s.description(), c.description);
  }
}

TEST_F(EmbeddedEngineTest, APrefixNamingTheDefaultDatabaseMeansTheMainDatabase) {
  ASSERT_TRUE(conn->setDefaultDatabase("CURR").ok());
  Sql q = conn->sql();
  long long affected = 0;
  ASSERT_TRUE(
      conn->execute(q.render("INSERT INTO {t} VALUES (3)", {{"t", Slot::table("curr", "t")}}), &affected)
          .ok());
  EXPECT_EQ(affected, 1);
  // Curr's t held 1 and 2; the 3 written through the prefix is the third row.
  EXPECT_EQ(scalar(q.statement("SELECT count(*) FROM " + q.table("t"))), 3);
}

// Statements rendered from {slots} and :parameters: values bound in marker order, a literal's markers
// kept as text, databases attached from the slots, the default database's own name reaching main.
TEST_F(EmbeddedEngineTest, RenderedStatementsBindTheirValuesAndAttachTheirDatabases) {
  ASSERT_TRUE(conn->setDefaultDatabase("Curr").ok());
  const Sql q = conn->sql();
  // The row with a = 2 gives 10 - 2 + 10 = 18. Outside the quotes a and b are each used twice, so
  // four values are bound from two names; a value bound for a quoted marker would have no
  // parameter to go to.
  EXPECT_EQ(scalar(q.render("SELECT :a - :b + :a FROM {t} WHERE a = :b AND ':a{t}' = ':a' || '{t}'",
                            {{"t", Slot::table("t")}}, {{"a", 10LL}, {"b", 2LL}})),
            18);
  EXPECT_EQ(scalar(q.render("SELECT count(*) FROM {db2} x INNER JOIN {t} t ON x.a = t.a",
                            {{"db2", Slot::table("DB2", "t")}, {"t", Slot::table("CURR", "t")}})),
            1);
  long long affected = -1;
  // DB1 holds 1, so the cross join with 1 and 2 writes 2 and 3: two rows with the sum 5.
  Status s = conn->execute(
      q.render("SELECT x.a + t.a AS a INTO {copy} FROM {db1} x CROSS JOIN {t} t WHERE t.a >= :min",
               {{"copy", Slot::table("copy")}, {"db1", Slot::table("DB1", "t")}, {"t", Slot::table("t")}},
               {{"min", 1LL}}),
      &affected);
  ASSERT_TRUE(s.ok()) << s.report();
  EXPECT_EQ(affected, 2);
  EXPECT_EQ(scalar(q.render("SELECT sum(a) FROM {copy}", {{"copy", Slot::table("copy")}})), 5);
}

TEST_F(EmbeddedEngineTest, TwelveDatabasesInOneRun) {
  Sql q = conn->sql();
  long long total = 0;
  // The second round returns to databases that had to make way in the first, so attaching must
  // work again after a detach. One round adds 0 to 11, which is 66.
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 12; ++i)
      total += scalar(q.render("SELECT a FROM {t}", {{"t", Slot::table("DB" + std::to_string(i), "t")}}));
  EXPECT_EQ(total, 2 * 66);
  // A statement naming two databases while ten are attached.
  EXPECT_EQ(scalar(q.render("SELECT x.a + y.a FROM {x} x, {y} y",
                            {{"x", Slot::table("DB0", "t")}, {"y", Slot::table("DB11", "t")}})),
            11);
}

TEST_F(EmbeddedEngineTest, ExecuteReportsAffectedRowsAndSelectIntoCountsItsRows) {
  ASSERT_TRUE(conn->setDefaultDatabase("CURR").ok());
  Sql q = conn->sql();
  long long affected = -1;
  ASSERT_TRUE(
      conn->execute(q.selectInto("copy", "a", "FROM " + q.table("t") + " WHERE a > ?", {0LL}), &affected)
          .ok());
  EXPECT_EQ(affected, 2);
  ASSERT_TRUE(
      conn->execute(q.statement("UPDATE " + q.table("copy") + " SET a = a + ? WHERE a = ?", {10LL, 1LL}),
                    &affected)
          .ok());
  EXPECT_EQ(affected, 1);
  // SQLite's own change count keeps the value of the last insert, update or delete, here 1, so a
  // schema change has to be reported as 0 expressly.
  ASSERT_TRUE(conn->execute(q.addColumn("copy", "fpercent", ColumnType::Decimal12_2), &affected).ok());
  EXPECT_EQ(affected, 0);
  // The second select-into fails naming the table, as the procedures' recovery expects.
  Status again = conn->execute(q.selectInto("copy", "a", "FROM " + q.table("t")), &affected);
  EXPECT_FALSE(again.ok());
  EXPECT_NE(again.description().find("copy"), std::string::npos) << again.description();
  ASSERT_TRUE(conn->execute(q.dropIfExists("copy"), &affected).ok());
  ASSERT_TRUE(conn->execute(q.dropIfExists("copy"), &affected).ok());
}

// A select-into is made in one transaction; the databases it reads are reached all the same, also
// when ten are attached already and two must make way.
TEST_F(EmbeddedEngineTest, ASelectIntoReadsDatabasesNotAttachedYet) {
  Sql q = conn->sql();
  for (int i = 0; i < 10; ++i)
    scalar(q.render("SELECT a FROM {t}", {{"t", Slot::table("DB" + std::to_string(i), "t")}}));
  long long affected = -1;
  // A detach can fail inside an open transaction, so room has to be made before the one that
  // creates the table begins. DB10 and DB11 give 10 + 11 = 21.
  Status s = conn->execute(
      q.render(
          "SELECT x.a + y.a AS a INTO {copy} FROM {x} x, {y} y",
          {{"copy", Slot::table("copy")}, {"x", Slot::table("DB10", "t")}, {"y", Slot::table("DB11", "t")}}),
      &affected);
  ASSERT_TRUE(s.ok()) << s.report();
  EXPECT_EQ(affected, 1);
  EXPECT_EQ(scalar(q.statement("SELECT a FROM " + q.table("copy"))), 21);
}

TEST_F(EmbeddedEngineTest, QueriesReadFieldsByNameWithNulls) {
  Sql q = conn->sql();
  Rows rows;
  Status s = conn->query(q.statement("SELECT funivcode AS FUnivCode, NULL AS nocontent, 4.5 AS d FROM " +
                                         q.table("control") + " WHERE funivcode = ?",
                                     {std::string("018")}),
                         &rows);
  ASSERT_TRUE(s.ok()) << s.report();
  ASSERT_EQ(rows.size(), 1u);
  // Field names are matched without case, null reads as an empty text, and an unknown column gives
  // null rather than an error.
  EXPECT_EQ(rows.text(0, "funivcode"), "018");
  EXPECT_EQ(rows.text(0, "NOCONTENT"), "");
  EXPECT_EQ(rows.text(0, "d"), "4.5");
  EXPECT_TRUE(isNull(rows.field(0, "no such column")));
}

TEST_F(EmbeddedEngineTest, UnionRemovesDuplicates) {
  ASSERT_TRUE(conn->setDefaultDatabase("CURR").ok());
  Sql q = conn->sql();
  // Both halves give 1 and 2; with duplicates kept the count would be 4.
  EXPECT_EQ(scalar(q.statement("SELECT count(*) FROM (SELECT a FROM " + q.table("t") +
                               " UNION SELECT a FROM " + q.table("t") + ")")),
            2);
}

TEST_F(EmbeddedEngineTest, RowsCanBeHandedOverOneAtATime) {
  ASSERT_TRUE(conn->setDefaultDatabase("CURR").ok());
  Sql q = conn->sql();
  ASSERT_TRUE(conn->execute(q.statement("INSERT INTO t VALUES (3), (4)")).ok());
  // Run three times below, to the end, broken off and whole again, so that state left over from
  // the broken run would show.
  const Statement ordered = q.statement("SELECT a, 'r' AS b FROM t ORDER BY a DESC");
  std::vector<std::string> seen;
  Status s = conn->queryEach(ordered, [&](std::vector<Value>& row) {
    seen.push_back(toText(row[0]) + toText(row[1]));
    return Status::OK();
  });
  ASSERT_TRUE(s.ok()) << s.report();
  EXPECT_EQ(seen, (std::vector<std::string>{"4r", "3r", "2r", "1r"}));

  // A receiver's failure ends the query there and is the query's failure.
  seen.clear();
  // The failure comes with the second row, so 2 and 1 are not handed over. The report puts the
  // number after the description.
  s = conn->queryEach(ordered, [&](std::vector<Value>& row) {
    seen.push_back(toText(row[0]));
    return seen.size() == 2 ? Status::Failure(75, "enough") : Status::OK();
  });
  EXPECT_EQ(s.report(), "enough 75");
  EXPECT_EQ(seen, (std::vector<std::string>{"4", "3"}));
  // ... and the statement runs whole again afterwards.
  EXPECT_EQ(scalar(q.statement("SELECT count(*) FROM t")), 4);
  Rows rows;
  ASSERT_TRUE(conn->query(ordered, &rows).ok());
  EXPECT_EQ(rows.size(), 4u);
}

// Statements run in turn store exactly those before the first that fails, whether the failure undoes
// that statement alone (ABORT, FAIL) or everything the engine had open (ROLLBACK), and across the
// default database and an attached one.
TEST_F(EmbeddedEngineTest, StatementsRunInTurnKeepThoseBeforeTheFirstFailure) {
  struct Case {
    const char* raise;  // the refusal of the trigger on a = 3; empty for none
    size_t done;
    const char* stored;  // t of CURR, then t of DB4, after the run
    const char* failure;
  };
  const Case cases[] = {
      {"", 5, "1 2 10 11 3 4 / 4 4 5", ""},
      {"ABORT", 2, "1 2 10 11 / 4 4", "refused 1811"},
      {"FAIL", 2, "1 2 10 11 / 4 4", "refused 1811"},
      {"ROLLBACK", 2, "1 2 10 11 / 4 4", "refused 1811"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raise);
    conn.reset();  // each case on databases of its own
    for (const char* name : {"Curr", "DB4"})
      for (const char* suffix : {".sqlite", ".sqlite-wal", ".sqlite-shm"})
        std::filesystem::remove(dir.file(std::string(name) + suffix));
    makeDatabase("Curr.sqlite", "CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1), (2);");
    makeDatabase("DB4.sqlite", "CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (4);");
    ASSERT_TRUE(openEmbedded(dir.str(), &conn).ok());
    ASSERT_TRUE(conn->setDefaultDatabase("CURR").ok());
    const Sql q = conn->sql();
    if (*c.raise != '\0') {
      ASSERT_TRUE(conn->execute(q.statement(std::string("CREATE TRIGGER refused BEFORE INSERT ON t WHEN NEW.a = 3"
                                                        " BEGIN SELECT RAISE(") +
                                            c.raise + ", 'refused'); END"))
                      .ok());
    }
    const Slot db4 = Slot::table("DB4", "t");
    const std::vector<Statement> statements = {
        q.render("INSERT INTO {t} VALUES (:a), (:b)", {{"t", Slot::table("t")}}, {{"a", 10LL}, {"b", 11LL}}),
        q.render("INSERT INTO {t} VALUES (4)", {{"t", db4}}),
        q.render("INSERT INTO {t} VALUES (3)", {{"t", Slot::table("t")}}),
        q.render("INSERT INTO {t} VALUES (4)", {{"t", Slot::table("t")}}),
        q.render("INSERT INTO {t} VALUES (5)", {{"t", db4}}),
    };
    size_t done = 99;
    const Status s = conn->executeEach(statements, &done);
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(s.ok() ? "" : s.report(), c.failure);
    std::string stored;
    for (const Slot& table : {Slot::table("t"), db4}) {
      if (!stored.empty()) stored += " /";
      ASSERT_TRUE(conn->queryEach(q.render("SELECT a FROM {t} ORDER BY rowid", {{"t", table}}),
                                  [&](std::vector<Value>& row) {
                                    stored += (stored.empty() ? "" : " ") + toText(row[0]);
                                    return Status::OK();
                                  })
                      .ok());
    }
    EXPECT_EQ(stored, c.stored);
  }
}

}  // namespace
}  // namespace quorvex
