// Every statement the program can send is one SQL Server 2008 takes: the scan for later features,
// and the scan of the --print-sql transcripts of every served code and way to run it (written by
// scripts/compare-transcripts.sh). The import's statements are scanned on the server, on both
// statement forms (tests/import/import_server_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/cli/run_program.h"
#include "tests/support/newer_sql.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using testing::newerThanSqlServer2008;

TEST(Sql2008Scan, FindsEachLaterFeatureAndNothingElse) {
  static const struct {
    const char* sql;
    const char* found;  // the first feature found, or "" for none
  } cases[] = {
      {"SELECT IIF(a > 1, 'x', 'y') FROM t", "IIF (2012)"},
      {"SELECT iif (a > 1, 1, 0) FROM t", "IIF (2012)"},
      {"SELECT CONCAT(a, b) FROM t", "CONCAT (2012)"},
      {"SELECT TRY_CONVERT(int, a) FROM t", "TRY_CONVERT (2012)"},
      {"SELECT FORMAT(d, 'dd') FROM t", "FORMAT (2012)"},
      {"SELECT a FROM t ORDER BY a OFFSET 10 ROWS FETCH NEXT 5 ROWS ONLY", "OFFSET .. FETCH (2012)"},
      {"BEGIN TRY SELECT 1 END TRY BEGIN CATCH THROW; END CATCH", "THROW (2012)"},
      {"DROP TABLE IF EXISTS t", "DROP .. IF EXISTS (2016)"},
      {"CREATE OR ALTER VIEW v AS SELECT 1 AS a", "CREATE OR ALTER (2016)"},
      {"SELECT value FROM OPENJSON(?)", "OPENJSON, JSON functions (2016)"},
      {"SELECT STRING_AGG(a, ',') FROM t", "STRING_AGG (2017)"},
      {"SELECT TRIM(a) FROM t", "TRIM, TRANSLATE (2017)"},
      {"SELECT SUM(a) OVER (ORDER BY b ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) FROM t",
       "ROWS/RANGE window frame (2012)"},
      // What 2008 takes, and features named only inside texts or names.
      {"SELECT LTRIM(RTRIM(a)), ISNULL(b, 0), CAST(c AS varchar(10)) + 'x' FROM t", ""},
      {"SELECT a FROM t WHERE b = 'IIF(1) THROW OPENJSON' AND [CONCAT(x] = 1 AND \"FORMAT(\" = 2", ""},
      {"SELECT 'it''s THROW' AS a", ""},
      {"DECLARE @done int = 0; BEGIN TRY INSERT INTO t (a) VALUES (?), (?); SET @done = 1; END TRY BEGIN CATCH"
       " RAISERROR('%s', 16, 1, @m); RETURN; END CATCH",
       ""},
      {"IF OBJECT_ID(?) IS NOT NULL DROP TABLE [t]", ""},
      {"SELECT TRY_PARSE_X, throwaway FROM t", ""},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> found = newerThanSqlServer2008(c.sql);
    EXPECT_EQ(found.empty() ? std::string() : found.front(), c.found) << c.sql;
  }
}

TEST(Sql2008Scan, TranscriptStatementsLeaveOutValuesAndTheOperatorsLines) {
  const std::string transcript =
      "USE [CURR]\nGO\nSELECT a\n  FROM t WHERE b = ?\n  -- ? = 'x'\nGO\n[information] Done.\n";
  EXPECT_EQ(testing::transcriptStatements(transcript),
            (std::vector<std::string>{"USE [CURR]", "SELECT a\n  FROM t WHERE b = ?"}));
}

// The transcripts of every served code, each way the window can run it, as the script writes them.
// The script is a POSIX shell script: the Windows build's transcripts are compared with these instead.
#ifndef _WIN32
TEST(Sql2008Scan, EveryTranscriptStatementIsSqlServer2008s) {
  setenv("PROMOTE_SAMPLE", PROMOTE_SAMPLE, 1);
  testing::TempDir kept;
  const testing::ProgramRun run =
      testing::runProgram(std::string(PROMOTE_SOURCE_DIR) + "/scripts/compare-transcripts.sh",
                          {"--keep", kept.str(), "--transcripts-only", PROMOTE_RUN, PROMOTE_RUN});
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  size_t transcripts = 0, statements = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(kept.path())) {
    const std::string name = e.path().filename().string();
    if (name.size() < 14 || name.compare(name.size() - 14, 14, ".print.new.out") != 0) continue;
    ++transcripts;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    for (const std::string& sql : testing::transcriptStatements(text.str())) {
      ++statements;
      const std::vector<std::string> found = newerThanSqlServer2008(sql);
      EXPECT_TRUE(found.empty()) << name << ": " << found.front() << " in\n" << sql;
    }
  }
  // Every served code has at least two runs, each of many statements.
  EXPECT_GE(transcripts, 54u);
  EXPECT_GE(statements, 1000u);
}
#endif

}  // namespace
}  // namespace quorvex
