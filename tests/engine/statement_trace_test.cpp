// The statement trace of the embedded engine (promote-run --trace-sql): every statement the engine
// runs, its bound values in place, as a script that replays the run on a copy of the databases.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/sqlite/sqlite_connection.h"
#include "db/sqlite/sqlserver_functions.h"
#include "sample/schema.h"
#include "tests/support/temp_dir.h"

namespace quorvex::testing {
namespace {

std::string contents(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(StatementTrace, ScriptReplaysTheStatementsWithTheirValues) {
  TempDir dir;
  ASSERT_TRUE(sample::createExamDatabase(dir.str(), "CURR").ok());
  const std::string traceFile = dir.file("trace.sql");
  std::FILE* trace = std::fopen(traceFile.c_str(), "w");
  ASSERT_NE(nullptr, trace);
  {
    std::unique_ptr<Connection> db;
    ASSERT_TRUE(openEmbedded(dir.str(), &db).ok());
    static_cast<SqliteConnection&>(*db).traceStatements(trace);
    ASSERT_TRUE(db->setDefaultDatabase("CURR").ok());
    Sql q = db->sql();
    ASSERT_TRUE(
        db->execute(q.statement("CREATE TABLE " + q.table("traced") + " (who TEXT, marks INTEGER)")).ok());
    for (const auto& [who, marks] : {std::pair<const char*, long long>{"O'Brien", 42}, {"Rao", 7}}) {
      ASSERT_TRUE(db->execute(q.statement("INSERT INTO " + q.table("traced") + " (who, marks) VALUES (?, ?)",
                                          {who, marks}))
                      .ok());
    }
  }
  std::fclose(trace);

  const std::string script = contents(traceFile);
  EXPECT_NE(std::string::npos, script.find(".open '" + dir.file("CURR.sqlite") + "'\n.load @EXTENSION@\n"));
  EXPECT_NE(std::string::npos,
            script.find("INSERT INTO main.\"traced\" (who, marks) VALUES ('O''Brien', 42);\n"));
  EXPECT_NE(std::string::npos, script.find("PRAGMA synchronous=NORMAL;\n"));

  // The statements of the script, run on a fresh database, leave what the program left.
  TempDir fresh;
  ASSERT_TRUE(sample::createExamDatabase(fresh.str(), "CURR").ok());
  sqlite3* replay = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(fresh.file("CURR.sqlite").c_str(), &replay));
  // What the script's .load gives the shell: the engine's functions and collation.
  ASSERT_EQ(SQLITE_OK, registerSqlServerFunctions(replay));
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '.') continue;
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(replay, line.c_str(), nullptr, nullptr, nullptr)) << line;
  }
  sqlite3_stmt* rows = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(replay, "SELECT group_concat(who || '=' || marks, ';') FROM traced",
                                          -1, &rows, nullptr));
  ASSERT_EQ(SQLITE_ROW, sqlite3_step(rows));
  EXPECT_EQ("O'Brien=42;Rao=7", std::string(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))));
  sqlite3_finalize(rows);
  sqlite3_close(replay);
}

}  // namespace
}  // namespace quorvex::testing
