// The one database connection of the program and the operations every part uses: set the default
// database, execute a statement (with its affected-row count), query rows. Two engines implement it:
// SQL Server over ODBC (production) and the embedded engine on SQLite; a third records statements.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/dialect.h"
#include "db/run_lock.h"
#include "db/statement.h"
#include "db/statement_form.h"
#include "db/status.h"
#include "db/value.h"

namespace quorvex {

// The rows of a query, read whole. empty() is the "at start and at end" test of the program.
class Rows {
 public:
  Rows() = default;
  Rows(std::vector<std::string> columns, std::vector<std::vector<Value>> rows)
      : columns_(std::move(columns)), rows_(std::move(rows)) {}

  bool empty() const { return rows_.empty(); }
  size_t size() const { return rows_.size(); }
  const std::vector<std::string>& columns() const { return columns_; }
  const std::vector<std::vector<Value>>& rows() const { return rows_; }

  // The index of a column by name, compared without regard to case; -1 when there is none.
  int column(std::string_view name) const;
  // A field by row and column name; a missing column reads as null.
  const Value& field(size_t row, std::string_view name) const;
  // A field as text, null reading as empty (the program's `field & ""`).
  std::string text(size_t row, std::string_view name) const { return toText(field(row, name)); }

 private:
  std::vector<std::string> columns_;
  std::vector<std::vector<Value>> rows_;
};

// Receives the rows of a query one at a time, in the query's order; it may take the row's values.
// A failure it returns ends the query with that failure.
using RowSink = std::function<Status(std::vector<Value>& row)>;

// Runs a query on an engine that hands its rows over one at a time: the column names go to
// `columns`, each row to `sink`.
using RowStream = std::function<Status(std::vector<std::string>* columns, const RowSink& sink)>;
// The rows of such a query read whole, as query() returns them; `rows` is set only on success.
Status collectedRows(const RowStream& stream, Rows* rows);

class Connection {
 public:
  virtual ~Connection() = default;

  virtual const Dialect& dialect() const = 0;

  virtual Status setDefaultDatabase(std::string_view name) = 0;
  virtual std::string defaultDatabase() const = 0;

  // Runs one statement; each commits on its own. `affected` receives the number of rows it affected
  // (for a select-into, the rows put into the new table).
  virtual Status execute(const Statement& statement, long long* affected = nullptr) = 0;
  virtual Status query(const Statement& statement, Rows* rows) = 0;
  // The query's rows handed over one at a time as they come, so that a long listing never sits
  // whole in memory. An engine that cannot do so reads them whole first.
  virtual Status queryEach(const Statement& statement, const RowSink& sink);
  // Runs the statements in order, each committing on its own as execute() does, and stops at the
  // first that fails: `done` receives how many ran to their end, so exactly those have their effect.
  // An engine may send several in one request; this one sends them one by one.
  virtual Status executeEach(const std::vector<Statement>& statements, size_t* done);
  // The form of the statements that carry many values which this connection's server and default
  // database take (db/statement_form.h). The embedded engine and the recorder take the JSON form.
  virtual StatementForm statementForm() { return StatementForm::Json; }

  // Takes the run lock of the default database (db/run_lock.h) without waiting for it:
  // databaseBusy() when another connection or program holds it, another failure when it could not
  // be asked for. An engine that executes nothing takes none: this default gives a null lock.
  virtual Status lockDefaultDatabase(std::unique_ptr<RunLock>* lock);

  // A statement builder for this connection's dialect and its present default database.
  Sql sql() const { return Sql(dialect(), defaultDatabase()); }
};

// Every engine's answer, before anything is sent, to a default database named by input: OK for a
// plain identifier (letters, digits and _), else the refusal, since the name becomes part of a
// statement (or, for the embedded engine, of a file name).
Status acceptedDatabaseName(std::string_view name);

// The embedded engine: `folder` is the "server", one file <NAME>.sqlite per database.
Status openEmbedded(const std::string& folder, std::unique_ptr<Connection>* connection);
// Limits in seconds on an ODBC connection, 0 meaning none: the login, and each statement.
struct OdbcTimeouts {
  int loginSeconds = 0;
  int querySeconds = 0;
};
// SQL Server (or any ODBC data source) from an ODBC connection text.
Status openOdbc(const std::string& connectionText, const OdbcTimeouts& timeouts,
                std::unique_ptr<Connection>* connection);
inline Status openOdbc(const std::string& connectionText, std::unique_ptr<Connection>* connection) {
  return openOdbc(connectionText, OdbcTimeouts{}, connection);
}
// The recording engine of --print-sql: executes nothing, prints every statement on `out` in the SQL
// Server dialect, parameters as ? with their values listed after; reports each statement's
// recordedAffected as its count and returns no query rows.
std::unique_ptr<Connection> makeRecorder(std::FILE* out, std::string defaultDatabase);

}  // namespace quorvex
