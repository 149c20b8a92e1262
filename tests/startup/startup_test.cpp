// Start-up over the embedded engine: the connection, EXAM as the default database, the university code.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <fstream>

#include "app/startup.h"
#include "db/sqlite/sqlserver_functions.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

// Writes EXAM.sqlite into the data folder for a later startUp to open. The ASSERT macros return
// from this helper alone: a failing step marks the test as failed, but the calling test still runs
// on.
void makeExam(const testing::TempDir& data, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(data.file("EXAM.sqlite").c_str(), &db), SQLITE_OK);
  // SQLite keeps collations per connection and checks the name while parsing CREATE TABLE, so this
  // has to come before the script.
  ASSERT_EQ(registerSqlServerFunctions(db), SQLITE_OK);  // the collation its text column declares
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

TEST(StartupTest, ReadsTheFirstUniversityCode) {
  testing::TempDir home, data;
  // Two rows, so that taking the last code or joining both would show in the expected "005".
  makeExam(data, "CREATE TABLE control (funivcode TEXT COLLATE SQL_Latin1_General_CP1_CI_AS); INSERT INTO control VALUES ('005'), ('018');");
  Session session;
  Status s = startUp(StartOptions{home.str(), data.str()}, &session);
  ASSERT_TRUE(s.ok()) << s.report();
  EXPECT_EQ(session.univCode, "005");
  // The windows and the runner read the code's rules from the session.
  EXPECT_EQ(session.rules.procedure, Procedure::Code005);
  EXPECT_TRUE(session.rules.collegeMarksImport);
  EXPECT_EQ(session.connection->defaultDatabase(), "EXAM");
}

TEST(StartupTest, NoCodeGivesAnEmptyCodeAndNoFailure) {
  static const struct {
    const char* name;
    const char* control;
  } cases[] = {
      {"empty control table", "CREATE TABLE control (funivcode TEXT COLLATE SQL_Latin1_General_CP1_CI_AS);"},
      {"null code", "CREATE TABLE control (funivcode TEXT COLLATE SQL_Latin1_General_CP1_CI_AS); INSERT INTO control VALUES (NULL);"},
  };
  // Fresh folders for each case: a second CREATE TABLE control in the same EXAM.sqlite would fail.
  // The checks use EXPECT with the case's name, so one failing case does not hide the next.
  for (const auto& c : cases) {
    testing::TempDir home, data;
    makeExam(data, c.control);
    Session session;
    Status s = startUp(StartOptions{home.str(), data.str()}, &session);
    EXPECT_TRUE(s.ok()) << c.name << ": " << s.report();
    EXPECT_EQ(session.univCode, "") << c.name;
    EXPECT_EQ(session.rules.procedure, Procedure::NotConfigured) << c.name;
  }
}

TEST(StartupTest, FailuresCarryNumberAndDescription) {
  testing::TempDir home, data;
  Session missingExam;
  // The data folder exists but holds no EXAM.sqlite yet, so the failure has to name the database.
  Status s = startUp(StartOptions{home.str(), data.str()}, &missingExam);
  EXPECT_EQ(s.number(), 911);
  EXPECT_NE(s.description().find("EXAM"), std::string::npos);

  // With the file in place start-up gets past the database, and the failure must now name the
  // missing table instead.
  makeExam(data, "CREATE TABLE other (a INTEGER);");
  Session missingControl;
  s = startUp(StartOptions{home.str(), data.str()}, &missingControl);
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.description().find("control"), std::string::npos) << s.description();
}

TEST(StartupTest, AnEmbeddedRunUsesNoPassword) {
  testing::TempDir home, data;
  makeExam(data, "CREATE TABLE control (funivcode TEXT COLLATE SQL_Latin1_General_CP1_CI_AS); INSERT INTO control VALUES ('041');");
  // Three characters moved down by three cannot form a character: decoding it would fail.
  std::ofstream(home.file("Quorvex.INI"), std::ios::binary)
      << "[APATH]\nSERVERNAME=EXAMSRV\nPASSWORD=\x01\x02\x03\n";
  Session session;
  // The temporary ofstream closed at the end of its statement, so the file is complete by now.
  // Success here shows that the undecodable password does not matter once a data folder is given.
  Status s = startUp(StartOptions{home.str(), data.str()}, &session);
  ASSERT_TRUE(s.ok()) << s.report();
  EXPECT_EQ(session.univCode, "041");
  EXPECT_EQ(session.rules.procedure, Procedure::General);
  // The counterpart of code 005 in the first test, where the same rule is true.
  EXPECT_FALSE(session.rules.collegeMarksImport);

  // Without --data the same file stops start-up before any connection is tried.
  Session server;
  s = startUp(StartOptions{home.str(), ""}, &server);
  EXPECT_EQ(s.number(), 5);
  EXPECT_NE(s.description().find("PASSWORD"), std::string::npos) << s.description();
}

TEST(StartupTest, TimeoutsFromTheEnvironmentMustBeWholeSeconds) {
  // Each value breaks the whole-number rule differently: no digits, a sign, a fraction, a trailing
  // letter, a control sequence, and great length.
  static const struct {
    const char* variable;
    std::string value;
  } cases[] = {
      {kLoginTimeoutVariable, "thirty"}, {kLoginTimeoutVariable, "-1"},      {kLoginTimeoutVariable, "2.5"},
      {kQueryTimeoutVariable, "10s"},    {kQueryTimeoutVariable, "\x1b[2J"},
      // A long value (within the 32,767 characters a Windows environment variable holds) is
      // quoted cut to a line.
      {kQueryTimeoutVariable, std::string(30000, '9') + "s"},
  };
  testing::TempDir home;
  for (const auto& c : cases) {
    ASSERT_EQ(setenv(c.variable, c.value.c_str(), 1), 0);
    Session session;
    // The home folder holds no Quorvex.INI, so the timeout's message must also come ahead of any
    // complaint about that file.
    Status s = startUp(StartOptions{home.str(), ""}, &session);
    // Unset before the checks, so that a bad value cannot leak into the next case or into later
    // tests of this process.
    unsetenv(c.variable);
    EXPECT_EQ(s.number(), 5) << c.variable << "=" << c.value;
    EXPECT_TRUE(s.description().starts_with(std::string(c.variable) + " must be a whole number of seconds"))
        << s.description();
    // The escape character of the "\x1b[2J" case must not reach the message raw, where a terminal
    // would act on it.
    EXPECT_EQ(s.description().find('\x1b'), std::string::npos) << s.description();
    // The longest value has 30,001 characters, so the limit holds only if it is cut. The home
    // path's length is allowed on top, since temporary folders differ in length between machines.
    EXPECT_LT(s.description().size(), 600u + home.str().size()) << s.description().substr(0, 300);
  }
}

}  // namespace
}  // namespace quorvex
