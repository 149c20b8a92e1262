// The sample databases declare the column types the procedures' arithmetic depends on: whole-number
// columns INTEGER, decimal columns REAL, by the options chosen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/connection.h"
#include "sample/schema.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

using sample::SchemaOptions;

// Declared type of table.column, read through the program's own engine.
std::string declaredType(Connection& conn, const std::string& table, const std::string& column) {
  Rows rows;
  Status s = conn.query(
      conn.sql().statement("SELECT type FROM pragma_table_info(?) WHERE name = ?", {table, column}), &rows);
  // Neither text returned here is a column type, so a failed query or an unknown column shows up
  // in the caller's comparison with its cause.
  if (!s.ok()) return "failure: " + s.report();
  if (rows.empty()) return "missing";
  return rows.text(0, "type");
}

// Creates database `name` in `dir` and opens the engine on it as the default database.
std::unique_ptr<Connection> created(const testing::TempDir& dir, const std::string& name,
                                    const SchemaOptions& options = {}) {
  // The database file is created before the engine is opened on the folder. A null result means
  // that one of the three steps failed, so callers assert the pointer before using it.
  std::unique_ptr<Connection> conn;
  if (!sample::createExamDatabase(dir.str(), name, options).ok()) return nullptr;
  if (!openEmbedded(dir.str(), &conn).ok()) return nullptr;
  if (!conn->setDefaultDatabase(name).ok()) return nullptr;
  return conn;
}

// One choice of options with the types it must lead to; marks and totals are given apart because
// each has its own option.
struct Case {
  const char* name;
  SchemaOptions options;
  // Expected types of the marks columns and of the totals and maxima columns.
  const char* marks;
  const char* totals;
};

// Each option moves only its own group: wholeNumberMarks turns the marks INTEGER and leaves the
// totals alone, while decimalTotals turns the totals REAL and leaves the marks alone.
const Case kCases[] = {
    {"default", {}, "REAL", "INTEGER"},
    {"whole_number_marks", {.wholeNumberMarks = true}, "INTEGER", "INTEGER"},
    {"decimal_totals", {.decimalTotals = true}, "REAL", "REAL"},
};

class SchemaTypes : public ::testing::TestWithParam<Case> {};

TEST_P(SchemaTypes, DeclaresMarksAndTotalsByOption) {
  const Case& c = GetParam();
  testing::TempDir dir;
  std::unique_ptr<Connection> conn = created(dir, "CURR", c.options);
  ASSERT_TRUE(conn);

  // Entries using c.marks or c.totals follow the options; those with a literal type must stay the
  // same in every case. Under decimal_totals, student.fmarksB is expected as REAL while
  // TABULATE.fentord remains INTEGER.
  const struct {
    const char* table;
    const char* column;
    std::string expected;
  } columns[] = {
      {"marksA", "fmarks", c.marks},       {"marksJ", "fgracemark", c.marks},
      {"TABULATE", "fmarks11", c.marks},   {"TABULATE", "fmarks22", c.marks},
      {"credits", "fsecmarks", c.marks},   {"student", "fmarksB", c.totals},
      {"student", "fmaxmarksJ", c.totals}, {"subject", "fsmaxmarks", c.totals},
      {"subject", "fmaxmarks", c.totals},  {"subject", "fvalmax", c.totals},
      {"subject", "fcredits", c.totals},   {"TABULATE", "fentord", "INTEGER"},
      {"resultC", "factive", "TEXT"},      {"degree", "fnoval", "TEXT"},
      {"error", "fdeleted", "TEXT"},       {"covid_mapsub", "fprevsub", "TEXT"},
      {"absent", "fabstype", "TEXT"},      {"control", "funivcode", "TEXT"},
  };
  // EXPECT lets the loop go on, so one run reports every column that differs.
  for (const auto& col : columns) {
    EXPECT_EQ(col.expected, declaredType(*conn, col.table, col.column))
        << c.name << ": " << col.table << "." << col.column;
  }
}

// The case name becomes the end of the test's name, so it must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Options, SchemaTypes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Schema, LeavesTheHoldingTableToTheProgram) {
  testing::TempDir dir;
  std::unique_ptr<Connection> conn = created(dir, "CURR");
  ASSERT_TRUE(conn);
  // SQLite keeps a table's name as it was spelled on creation and compares text by case, so the
  // name is lowered before the comparison.
  Rows rows;
  ASSERT_TRUE(conn->query(conn->sql().statement("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                "lower(name) = 'tabucolldata'"),
                          &rows)
                  .ok());
  EXPECT_TRUE(rows.empty());
}

TEST(Schema, KeysAreUniqueWhereTheProductKeepsOneRow) {
  testing::TempDir dir;
  std::unique_ptr<Connection> conn = created(dir, "CURR");
  ASSERT_TRUE(conn);
  auto insertStudent = [&] {
    return conn->execute(conn->sql().statement(
        "INSERT INTO student (fdegree, fregno, fexamno) VALUES ('BSC', '20BS0001', 'B')"));
  };
  auto insertTabulate = [&] {
    return conn->execute(
        conn->sql().statement("INSERT INTO TABULATE (fdegree, fexamno, fregno, fsubcode, fmarks11) "
                              "VALUES ('BSC', 'B', '20BS0001', 'S1010', 40)"));
  };
  // The first insert has to succeed: only then does the refusal of the identical second one point
  // to the key and not to a faulty statement.
  ASSERT_TRUE(insertStudent().ok());
  EXPECT_FALSE(insertStudent().ok()) << "student key (fdegree, fregno) must be unique";
  // The tabulation table keeps one row per entry, so the same paper may appear twice.
  ASSERT_TRUE(insertTabulate().ok());
  EXPECT_TRUE(insertTabulate().ok());
}

TEST(Schema, RefusesExistingFilesAndUnplainNames) {
  testing::TempDir dir;
  ASSERT_TRUE(sample::createExamDatabase(dir.str(), "PREV").ok());
  // PREV was created just above, so this call meets an existing file; the next name is refused
  // because it would lead out of the folder.
  EXPECT_FALSE(sample::createExamDatabase(dir.str(), "PREV").ok());
  EXPECT_FALSE(sample::createExamDatabase(dir.str(), "../PREV").ok());
}

TEST(Schema, EarlierDatabasesAreElevenExaminationDatabases) {
  testing::TempDir dir;
  ASSERT_TRUE(sample::createEarlierDatabases(dir.str()).ok());
  std::unique_ptr<Connection> conn;
  ASSERT_TRUE(openEmbedded(dir.str(), &conn).ok());
  // One connection serves all the databases by switching its default. They were created without
  // options, so marks are expected as REAL.
  for (std::string_view name : sample::kEarlierDatabases) {
    ASSERT_TRUE(conn->setDefaultDatabase(name).ok()) << name;
    EXPECT_EQ("REAL", declaredType(*conn, "marksJ", "fmarks")) << name;
    EXPECT_EQ("TEXT", declaredType(*conn, "subject", "fsubshort")) << name;
  }
}

}  // namespace
}  // namespace quorvex
