// The sample on a T-SQL server: the same rows as the embedded sample of the same options, in SQL
// Server's column types with the keys enforced, and never written over a database that holds
// tables unless asked to replace them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "sample/generator.h"
#include "sample/sample_target.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace quorvex {
namespace {

using sample::SampleOptions;
using sample::SampleSummary;

// A value with the kind it was read as, so that 45 (whole) and 45 (decimal) differ.
std::string shown(const Value& v) {
  // Text is quoted, so the string '45' differs from the number 45, and a stored text "null"
  // differs from a missing value.
  if (isNull(v)) return "null";
  if (std::holds_alternative<std::string>(v)) return "'" + std::get<std::string>(v) + "'";
  if (std::holds_alternative<double>(v)) return toText(v) + "d";
  return toText(v);
}

// Every row of the table, each as one line with its columns in the order listed, sorted.
std::vector<std::string> tableRows(Connection& conn, const std::string& database, const std::string& table,
                                   const std::vector<std::string>& columns) {
  // A failure is returned as the only line, so comparing the two lists prints its report.
  if (Status s = conn.setDefaultDatabase(database); !s.ok()) return {"failure: " + s.report()};
  std::string list;
  // The columns are named instead of using *, so both engines give them in the same order, and
  // they are quoted by the connection's own dialect, so one function serves both.
  for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + conn.dialect().quote(c);
  Rows rows;
  Status s =
      conn.query(conn.sql().statement("SELECT " + list + " FROM " + conn.dialect().quote(table)), &rows);
  if (!s.ok()) return {"failure: " + s.report()};
  std::vector<std::string> out;
  for (const auto& row : rows.rows()) {
    std::string line;
    for (const Value& v : row) line += shown(v) + "|";
    out.push_back(line);
  }
  // A query without ORDER BY promises no order on either engine. Sorting makes the lists
  // comparable, and duplicates stay, so a row written twice is still noticed.
  std::sort(out.begin(), out.end());
  return out;
}

// The tables of an embedded database with their columns, from its catalogue.
std::vector<std::pair<std::string, std::vector<std::string>>> embeddedTables(Connection& conn,
                                                                             const std::string& db) {
  std::vector<std::pair<std::string, std::vector<std::string>>> tables;
  EXPECT_TRUE(conn.setDefaultDatabase(db).ok());
  Rows names;
  // SQLite lists its internal tables in the same catalogue; the name filter leaves them out, as
  // the server has no counterpart to them.
  EXPECT_TRUE(
      conn.query(conn.sql().statement(
                     "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                     "ORDER BY name"),
                 &names)
          .ok());
  for (size_t r = 0; r < names.size(); ++r) {
    const std::string table = names.text(r, "name");
    Rows columns;
    // cid is the column's position, so the names come in the order of declaration.
    EXPECT_TRUE(
        conn.query(conn.sql().statement("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table}),
                   &columns)
            .ok());
    std::vector<std::string> list;
    for (size_t c = 0; c < columns.size(); ++c) list.push_back(columns.text(c, "name"));
    tables.emplace_back(table, list);
  }
  return tables;
}

class ServerSample : public testing::ServerTest {
 protected:
  // Writes the sample through a target built from the fixture server's connection text and returns
  // the first failure met. The target is local, so it is destroyed before the test looks at the
  // result through its own connection.
  Status writeToServer(const SampleOptions& o, sample::ServerRows rows = sample::ServerRows::Detect) {
    std::string text;
    Status s = testing::connectionTextFor(server, &text);
    if (!s.ok()) return s;
    std::unique_ptr<sample::SampleTarget> target;
    s = sample::serverTarget(text, &target, rows);
    if (!s.ok()) return s;
    SampleSummary summary;
    return sample::generateSample(o, *target, &summary);
  }
};

// The way of sending rows comes last and has a default, so that only the cases which fix it need
// to name it.
struct SameRowsCase {
  const char* name;
  const char* code;
  bool merged;
  sample::SchemaOptions schema;
  sample::ServerRows rows = sample::ServerRows::Detect;
};

// GoogleTest finds this function by the type's namespace and prints the case's name in place of
// the bytes of the struct.
void PrintTo(const SameRowsCase& c, std::ostream* os) { *os << c.name; }

// ServerSample already derives from a GoogleTest fixture, so only the parameter interface is
// added; TestWithParam would bring in a second Test base.
class SameRows : public ServerSample, public ::testing::WithParamInterface<SameRowsCase> {};

// Every table of every database, row for row and value kind for value kind.
TEST_P(SameRows, AsTheEmbeddedSampleOfTheSameOptions) {
  const SameRowsCase& c = GetParam();
  testing::TempDir dir;
  SampleOptions o;
  o.univCode = c.code;
  o.students = 25;
  o.seed = 11;
  o.merged = c.merged;
  o.schema = c.schema;
  o.replace = true;
  o.folder = dir.str();
  SampleSummary summary;
  ASSERT_TRUE(sample::generateSample(o, &summary).ok());
  // The folder and workbook belong to the embedded copy. Code, student count, seed, layout and
  // schema stay as they were, which is why both samples must hold the same rows.
  o.folder.clear();
  o.workbook.clear();
  Status written = writeToServer(o, c.rows);
  ASSERT_TRUE(written.ok()) << written.report();

  std::unique_ptr<Connection> embedded;
  ASSERT_TRUE(openEmbedded(dir.str(), &embedded).ok());
  for (const std::string& database : sample::sampleDatabases(o)) {
    const auto tables = embeddedTables(*embedded, database);
    // Without tables the loop below would compare nothing and still pass.
    ASSERT_FALSE(tables.empty()) << database;
    std::vector<std::string> serverTables = lines(
        "SELECT COUNT(*) FROM [" + database + "].INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE'");
    // The loop below visits only the tables known to the embedded database; comparing the counts
    // first reveals a table that exists on the server alone.
    EXPECT_EQ(std::vector<std::string>{std::to_string(tables.size())}, serverTables) << database;
    for (const auto& [table, columns] : tables) {
      const std::vector<std::string> expected = tableRows(*embedded, database, table, columns);
      EXPECT_EQ(expected, tableRows(*db, database, table, columns)) << database << ".." << table;
    }
  }
}

// The first three cases leave the way of sending rows at its default; the last two fix it to Json
// and to Values, and both must store the same rows.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SameRows,
    ::testing::Values(SameRowsCase{"code018_merged", "018", true, {}},
                      SameRowsCase{"code041_separate_decimal_totals", "041", false, {.decimalTotals = true}},
                      SameRowsCase{"code005_merged_whole_marks", "005", true, {.wholeNumberMarks = true}},
                      SameRowsCase{"code011_separate_json_rows", "011", false, {}, sample::ServerRows::Json},
                      SameRowsCase{
                          "code041_merged_values_rows", "041", true, {}, sample::ServerRows::Values}),
    [](const auto& info) { return std::string(info.param.name); });

// The server's own column types and keys, as the README's convention names them in reverse.
TEST_F(ServerSample, DeclaresServerTypesAndEnforcesTheKeys) {
  SampleOptions o;
  o.univCode = "041";
  o.students = 5;
  o.merged = true;
  o.replace = true;
  Status written = writeToServer(o);
  ASSERT_TRUE(written.ok()) << written.report();
  ASSERT_TRUE(db->setDefaultDatabase("EXAM").ok());
  // Puts the type together as it would be declared. A column that is not text has no character
  // length, and adding NULL to text gives NULL, so ISNULL turns that part into nothing: int stays
  // "int", a text column becomes "varchar(50)", and precision 12 with scale 2 gives
  // "decimal(12,2)".
  const std::string type =
      "SELECT DATA_TYPE + ISNULL('(' + CAST(CHARACTER_MAXIMUM_LENGTH AS varchar(10)) + ')', '') + "
      "CASE WHEN DATA_TYPE = 'decimal' THEN '(' + CAST(NUMERIC_PRECISION AS varchar(10)) + ',' + "
      "CAST(NUMERIC_SCALE AS varchar(10)) + ')' ELSE '' END FROM INFORMATION_SCHEMA.COLUMNS "
      "WHERE TABLE_NAME = ? AND COLUMN_NAME = ?";
  const struct {
    const char* table;
    const char* column;
    const char* expected;
  } columns[] = {
      {"TABULATE", "fmarks11", "decimal(12,2)"}, {"TABULATE", "fentord", "int"},
      {"TABULATE", "fregno", "varchar(50)"},     {"TABULATE", "fsubcode", "varchar(10)"},
      {"marksA", "fgracemark", "decimal(12,2)"}, {"student", "fmarksA", "int"},
      {"subject", "fsubname", "varchar(100)"},   {"control", "funivcode", "varchar(10)"},
  };
  for (const auto& c : columns) {
    EXPECT_EQ(std::vector<std::string>{c.expected},
              lines(type, {std::string(c.table), std::string(c.column)}))
        << c.table << "." << c.column;
  }
  // Any row will do, because the test only needs a key that is already taken.
  const std::vector<std::string> student = lines("SELECT TOP 1 fdegree, fregno FROM student");
  ASSERT_EQ(1u, student.size());
  // The row arrives as one text and is cut at its first bar: "BSC|20BS0001" gives BSC and
  // 20BS0001.
  const std::string degree = student[0].substr(0, student[0].find('|'));
  const std::string regno = student[0].substr(student[0].find('|') + 1);
  Status duplicate = db->execute(
      db->sql().statement("INSERT INTO student (fdegree, fregno) VALUES (?, ?)", {degree, regno}));
  EXPECT_FALSE(duplicate.ok()) << "student's key (fdegree, fregno) must be unique on the server";
}

// A row the server refuses (a code too long for its varchar(10)) fails the table, reported when the
// table is finished, whichever of the writing connections sent it.
TEST_F(ServerSample, ReportsARowTheServerRefuses) {
  // Both ways of sending rows must report the refusal in the same manner.
  for (sample::ServerRows rows : {sample::ServerRows::Json, sample::ServerRows::Values}) {
    std::string text;
    ASSERT_TRUE(testing::connectionTextFor(server, &text).ok());
    std::unique_ptr<sample::SampleTarget> target;
    ASSERT_TRUE(sample::serverTarget(text, &target, rows).ok());
    // The order matters: the target is prepared for its databases, then one of them is opened, and
    // only then can an Inserter write to a table in it.
    ASSERT_TRUE(target->prepare({"EXAM"}, true).ok());
    ASSERT_TRUE(target->open("EXAM", {}).ok());
    sample::Inserter control(*target, "control", {"funivcode", "funivname"});
    // The first row fits; the second row's code has 19 characters where the column takes 10.
    control.row({Value(std::string("041")), Value(std::string("SAMPLE"))});
    control.row({Value(std::string("A CODE FAR TOO LONG")), Value(std::string("SAMPLE"))});
    // The results of row() are not looked at, since a refusal may surface only once the table is
    // finished. The message must name the table.
    Status s = control.finish();
    ASSERT_FALSE(s.ok());
    EXPECT_NE(std::string::npos, s.description().find("Cannot insert into control")) << s.report();
  }
}

// A database holding a table is refused before anything is written; --replace drops what it
// held and writes the sample.
TEST_F(ServerSample, RefusesADatabaseHoldingTablesUnlessReplacing) {
  // The existence checks here and below let the test start on a server that already has this
  // database or table.
  exec("IF DB_ID('EXAM') IS NULL CREATE DATABASE [EXAM]");
  ASSERT_TRUE(db->setDefaultDatabase("EXAM").ok());
  exec(
      "IF OBJECT_ID('examination_of_record') IS NULL "
      "CREATE TABLE examination_of_record (fregno varchar(50))");
  exec("INSERT INTO examination_of_record (fregno) VALUES ('KEEP0001')");
  // The count is read instead of assumed to be 1, because an earlier run that ended early may have
  // left its row behind.
  const std::vector<std::string> before = lines("SELECT COUNT(*) FROM examination_of_record");

  SampleOptions o;
  o.univCode = "011";
  o.students = 5;
  o.merged = true;
  // replace has not been set at this point, so the table made above must be enough to stop the
  // write.
  Status refused = writeToServer(o);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(errnum::kObjectExists, refused.number());
  EXPECT_NE(std::string::npos, refused.description().find("'EXAM' already holds")) << refused.report();
  ASSERT_TRUE(db->setDefaultDatabase("EXAM").ok());
  // An unchanged count shows that the refusal came before the table was dropped or emptied.
  EXPECT_EQ(before, lines("SELECT COUNT(*) FROM examination_of_record"));

  o.replace = true;
  Status replaced = writeToServer(o);
  ASSERT_TRUE(replaced.ok()) << replaced.report();
  ASSERT_TRUE(db->setDefaultDatabase("EXAM").ok());
  // Two things are shown: the foreign table is gone, and control holds the new sample's code.
  EXPECT_EQ(std::vector<std::string>{"0"},
            lines("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = "
                  "'examination_of_record'"));
  EXPECT_EQ(std::vector<std::string>{"011"}, lines("SELECT funivcode FROM control"));
}

}  // namespace
}  // namespace quorvex
