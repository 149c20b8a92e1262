#include "db/statement_form.h"

#include <cstdlib>
#include <string>

#include "db/connection.h"

namespace quorvex {

namespace {

// OPENJSON: SQL Server 2016, and only in a database at compatibility level 130 or above.
Statement openJsonProbe() {
  Statement probe;
  probe.sql = "SELECT COUNT(*) AS n FROM OPENJSON(CAST(? AS nvarchar(max)))";
  probe.params = {Value(std::string("[1]"))};
  return probe;
}

// THROW: SQL Server 2012, at every level.
Statement throwProbe() {
  Statement probe;
  probe.sql = "BEGIN TRY THROW 50000, 'probe', 1; END TRY BEGIN CATCH SELECT ERROR_NUMBER() AS n; END CATCH";
  return probe;
}

bool answers(Connection& db, const Statement& probe, long long expected) {
  Rows rows;
  if (!db.query(probe, &rows).ok() || rows.size() != 1 || rows.rows()[0].empty()) return false;
  const Value& n = rows.rows()[0][0];
  return std::holds_alternative<long long>(n) && std::get<long long>(n) == expected;
}

}  // namespace

StatementForm probedStatementForm(Connection& db) {
  if (answers(db, openJsonProbe(), 1) && answers(db, throwProbe(), 50000)) return StatementForm::Json;
  return StatementForm::Sql2008;
}

bool forcedStatementForm(StatementForm* form) {
  const char* forced = std::getenv("PROMOTE_STATEMENT_FORM");
  if (forced == nullptr || std::string_view(forced) != "2008") return false;
  *form = StatementForm::Sql2008;
  return true;
}

Statement stoppingBatch(const std::vector<Statement>& statements, size_t from, StatementForm form,
                        size_t maxValues, size_t* count) {
  Statement batch;
  batch.sql = "DECLARE @done int = 0; BEGIN TRY ";
  *count = 0;
  for (size_t i = from; i < statements.size(); ++i) {
    const Statement& s = statements[i];
    if (*count > 0 && batch.params.size() + s.params.size() > maxValues) break;
    batch.sql += s.sql + "; SET @done = " + std::to_string(++*count) + "; ";
    batch.params.insert(batch.params.end(), s.params.begin(), s.params.end());
  }
  if (form == StatementForm::Json) {
    batch.sql += "END TRY BEGIN CATCH SELECT @done AS done; THROW; END CATCH; SELECT @done AS done";
  } else {
    // '%s' so that a % in the failure's text is not read as a format.
    batch.sql +=
        "END TRY BEGIN CATCH DECLARE @message nvarchar(2048); SET @message = ERROR_MESSAGE();"
        " SELECT @done AS done, ERROR_NUMBER() AS number; RAISERROR('%s', 16, 1, @message); RETURN;"
        " END CATCH; SELECT @done AS done";
  }
  return batch;
}

}  // namespace quorvex
