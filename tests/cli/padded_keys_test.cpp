// promote-run on a sample examination whose text keys are spelled as migrated data spells them (case
// changed, trailing blanks of other lengths) gives what it gives on the clean sample: the same
// messages and counts, the same rows in TABULATE.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/sqlite/sqlserver_functions.h"
#include "db/text.h"
#include "tests/cli/run_program.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

// Statements run on one database of the sample, through a connection set up as the program's.
std::string executed(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string failure;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK || registerSqlServerFunctions(db) != SQLITE_OK ||
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    failure = sqlite3_errmsg(db);
  sqlite3_close(db);
  return failure;
}

// The computed rows of TABULATE, every column, one line each, in order; texts by their collation key,
// since a row may take a varied spelling from the table it was computed from.
std::string computedRows(const std::string& file) {
  sqlite3* db = nullptr;
  std::vector<std::string> rows;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_open(file.c_str(), &db) == SQLITE_OK && registerSqlServerFunctions(db) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT * FROM TABULATE WHERE fmetype = 'C'", -1, &stmt,
                         nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::string& row = rows.emplace_back();
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        if (i > 0) row += '|';
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        if (text != nullptr) row += sqlite3_column_type(stmt, i) == SQLITE_TEXT ? collationKey(text) : text;
      }
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  std::sort(rows.begin(), rows.end());
  std::string lines;
  for (const std::string& row : rows) lines += row + '\n';
  return lines;
}

struct Spelling {
  const char* name;
  const char* database;
  const char* sql;
};

// Each one alone, as an administrator would find it in real data.
const Spelling kSpellings[] = {
    {"three absent rows' degree padded", "CURR",
     "UPDATE absent SET fdegree = 'BSC  ' WHERE rowid IN (SELECT rowid FROM absent WHERE fdegree = 'BSC' LIMIT 3)"},
    {"every other absent row's degree in lower case with a blank", "CURR",
     "UPDATE absent SET fdegree = 'bsc ' WHERE rowid % 2 = 0"},
    {"the papers' degree padded", "CURR", "UPDATE subject SET fdegree = fdegree || '   '"},
    {"some students' register numbers in lower case, padded", "CURR",
     "UPDATE resultB SET fregno = lower(fregno) || ' ' WHERE rowid % 5 = 0"},
};

class PaddedKeysTest : public ::testing::Test {
 protected:
  std::string run(const testing::TempDir& data) {
    testing::ProgramRun r = testing::runProgram(
        PROMOTE_RUN, {"--home", home.str(), "--data", data.str(), "--yes", "process", "--degree", "BSC",
                      "--semester", "B", "--from", "20BS0001", "--to", "20BS0300", "--prev", "PREV", "--curr",
                      "CURR"});
    EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
    return r.out;
  }
  static void sample(const testing::TempDir& data) {
    testing::ProgramRun r =
        testing::runProgram(PROMOTE_SAMPLE, {"--data", data.str(), "--code", "041", "--students", "300"});
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  }
  testing::TempDir home;
};

TEST_F(PaddedKeysTest, AGeneralRunGivesTheCleanSamplesRowsAndCounts) {
  testing::TempDir clean;
  sample(clean);
  const std::string cleanOutput = run(clean);
  const std::string cleanRows = computedRows(clean.file("CURR.sqlite"));
  ASSERT_NE(cleanOutput.find("Total Records Created "), std::string::npos) << cleanOutput;
  for (const Spelling& spelling : kSpellings) {
    SCOPED_TRACE(spelling.name);
    testing::TempDir varied;
    sample(varied);
    ASSERT_EQ("", executed(varied.file(std::string(spelling.database) + ".sqlite"), spelling.sql));
    EXPECT_EQ(cleanOutput, run(varied));
    EXPECT_EQ(cleanRows, computedRows(varied.file("CURR.sqlite")));
  }
}

// A table an administrator made again with the sqlite3 shell, its text columns without the
// collation and a degree typed 'Bsc': the run is refused before any statement, naming the column and
// the command; after that command the run gives the clean sample's rows.
TEST_F(PaddedKeysTest, AnUndeclaredCollationIsRefusedUntilCollateDeclaresIt) {
  testing::TempDir clean, made;
  sample(clean);
  sample(made);
  const std::string cleanOutput = run(clean);
  ASSERT_EQ("", executed(made.file("CURR.sqlite"),
                         "CREATE TABLE copied AS SELECT * FROM resultB; DROP TABLE resultB; "
                         "ALTER TABLE copied RENAME TO resultB; UPDATE resultB SET fdegree = 'Bsc'"));
  const std::vector<std::string> args = {"--home", home.str(), "--data", made.str(), "--yes", "process",
                                         "--degree", "BSC", "--semester", "B", "--from", "20BS0001", "--to",
                                         "20BS0300", "--prev", "PREV", "--curr", "CURR"};
  testing::ProgramRun refused = testing::runProgram(PROMOTE_RUN, args);
  EXPECT_EQ(1, refused.exitStatus);
  EXPECT_NE(std::string::npos, refused.out.find("of table 'resultB' in database 'CURR' does not declare the "
                                                "collation SQL_Latin1_General_CP1_CI_AS"))
      << refused.out;
  EXPECT_NE(std::string::npos, refused.out.find("promote-run --data " + made.str() + " collate")) << refused.out;
  EXPECT_EQ(std::string::npos, refused.err.find("Step 1")) << "no step began";

  testing::ProgramRun collate = testing::runProgram(PROMOTE_RUN, {"--data", made.str(), "collate"});
  EXPECT_EQ(0, collate.exitStatus) << collate.err;
  EXPECT_EQ("Declared the collation on CURR.resultB\n", collate.out);
  EXPECT_EQ(cleanOutput, run(made));
  EXPECT_EQ(computedRows(clean.file("CURR.sqlite")), computedRows(made.file("CURR.sqlite")));
}

}  // namespace
}  // namespace quorvex
