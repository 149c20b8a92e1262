// The two forms of the statements that carry many values at once. Every SQL Server from 2008 takes
// the plain form at every compatibility level; the JSON form is faster on a server that takes it
// (SQL Server 2016 with the database at level 130 or above), and the embedded engine always does.
//
//   Json     many values as one bound JSON text that the engine takes apart (OPENJSON; json_each on
//            the embedded engine); a batch of statements raises its failure again with THROW.
//   Sql2008  every value bound, at most 2,000 in a statement (SQL Server takes 2,100 in a request)
//            and at most 1,000 rows in a VALUES list; the failure raised again with RAISERROR.
//
// A connection to SQL Server asks the server once what it takes (probedStatementForm), and again
// after its default database changes, since the level is the database's. The environment variable
// PROMOTE_STATEMENT_FORM=2008 makes every connection use the plain form (see the README).
#pragma once

#include <string_view>
#include <vector>

#include "db/statement.h"

namespace quorvex {

class Connection;

enum class StatementForm { Json, Sql2008 };

// The most values one statement of the plain form binds, and the most rows of one VALUES list.
constexpr size_t kMaxValuesPerStatement = 2000;
constexpr size_t kMaxRowsPerValuesList = 1000;

// The form `db` takes: Json when the server runs both probes (OPENJSON on a JSON array, THROW
// caught), Sql2008 when it refuses either, whatever the reason.
StatementForm probedStatementForm(Connection& db);

// The form forced by PROMOTE_STATEMENT_FORM: Sql2008 for "2008"; false when it is unset or empty,
// and the form is to be probed. Any other value is taken as unset.
bool forcedStatementForm(StatementForm* form);

// Statements from `from` on, as one request that runs them in order, each committing on its own, and
// stops at the first that fails: the request gives one row, `done`, the number that ran to their
// end, and then the failure again with its own text. The plain form's row also holds the failure's
// `number`, which RAISERROR cannot raise again. `count` receives how many statements the request
// holds: as many as `maxValues` bound values allow, at least one.
Statement stoppingBatch(const std::vector<Statement>& statements, size_t from, StatementForm form,
                        size_t maxValues, size_t* count);

}  // namespace quorvex
