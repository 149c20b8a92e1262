// The embedded engine: SQLite behind the program's Connection. The "server" is a folder holding one
// file <NAME>.sqlite per database, names matched without regard to case. The default database is the
// main database, and its tables are written main."table" even where a statement names the database
// (Sql writes them so); a table of another database (written "NAME"."table" by the dialect) reaches
// a file attached on demand under its name in capitals, from the databases the statement lists. A database
// without a file is an error and is never created. SQL Server's arithmetic comes from the functions of
// db/sqlite/sqlserver_functions.h.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <list>
#include <map>
#include <string>

#include "db/connection.h"

namespace quorvex {

class SqliteConnection : public Connection {
 public:
  explicit SqliteConnection(std::string folder);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  const Dialect& dialect() const override { return sqliteDialect(); }
  Status setDefaultDatabase(std::string_view name) override;
  std::string defaultDatabase() const override { return defaultDb_; }
  Status execute(const Statement& statement, long long* affected) override;
  Status query(const Statement& statement, Rows* rows) override;
  Status queryEach(const Statement& statement, const RowSink& sink) override;
  // As Connection::executeEach, the statements in one transaction: a commit each would cost the
  // engine its locks and a log write per statement (see executeEach in the .cpp).
  Status executeEach(const std::vector<Statement>& statements, size_t* done) override;
  // A lock on <database file>.lock beside the default database's file (db/run_lock.h).
  Status lockDefaultDatabase(std::unique_ptr<RunLock>* lock) override;

  // Opens the engine on an empty in-memory main database until a default database is set.
  Status open();

  // Writes every statement from now on to `out` as a script the sqlite3 shell replays
  // (db/statement_trace.h), the default database's file opened first.
  void traceStatements(std::FILE* out);

 private:
  // The file of database `name` in the folder, compared without regard to case. A name that is not
  // a plain identifier is refused, and a database without a file fails as the server's would.
  Status databaseFile(std::string_view name, std::string* file) const;
  Status attachDatabasesOf(const Statement& statement);
  Status attach(const std::string& alias, const std::vector<std::string>& needed);
  Status prepared(const std::string& text, sqlite3_stmt** stmt);
  Status bind(sqlite3_stmt* stmt, const Statement& statement);
  // Gathers the planner's statistics of a database (main or an attached alias) that has none.
  void gatherStatistics(const std::string& schema);
  Status failure() const;
  // Why registerSqlServerFunctions refused this connection.
  Status registrationFailure() const;
  Status failure(int rc) const;
  void clearCache();
  // Runs the statement; each row goes to `sink` when one is given, the result's column names to
  // `columns`.
  Status run(const Statement& statement, std::vector<std::string>* columns, const RowSink* sink,
             long long* affected);
  // A select-into whose table declares the server's collation on every column, as the server gives
  // a SELECT INTO's text columns the database's collation (CREATE TABLE .. AS would declare none).
  Status selectInto(const Statement& statement, long long* affected);
  // The column list of a CREATE TABLE for `table`'s columns, each typed as declared and collated.
  Status collatedColumns(const std::string& table, std::string* columns);

  const std::string folder_;
  sqlite3* db_ = nullptr;
  std::string defaultDb_;
  std::string defaultAlias_;                    // the default database's name in capitals
  std::list<std::string> attached_;             // aliases, most recently used first
  std::map<std::string, sqlite3_stmt*> cache_;  // prepared statements by text
  std::FILE* trace_ = nullptr;
};

}  // namespace quorvex
