// Statements over a small examination table whose register numbers, results and college codes
// differ from one another only in case and trailing blanks, each with the rows SQL Server's usual
// collation gives. The same statements run on the embedded engine and on a T-SQL server.
//
//   marks  fregno    fresult  fcollcode  fmarks        names  fregno    fname
//          'a0001'   'P'      'b1'       10                   'A0001'   'Anu'
//          'A0001 '  'p '     'B2'       20                   'b0002 '  'Bala'
//          'B0002'   'w '     'a3'       30                   'c0004'   'Chitra'
//          'b0003'   'W'      'C4 '      40
//          'C0004 '  'F'      'C5'       50
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "db/connection.h"

namespace quorvex::testing {

// The tables a case reads: `marks` is the product table or the work table copied from it by a
// select-into; `names` is always the product table.
struct CollationTables {
  std::string marks;
  std::string names;
};

struct CollationCase {
  const char* name;
  std::function<Statement(const Sql& q, const CollationTables& t)> statement;
  const char* expected;  // the rows as dumped() writes them
  // Where the T-SQL test server departs from SQL Server's documented behaviour, what it gives
  // instead (the embedded engine gives `expected`, SQL Server's).
  const char* testServerGives = nullptr;
};

const std::vector<CollationCase>& collationCases();

// The work table made from `marks` by a select-into.
inline constexpr const char* kCollationWorkTable = "tmpmarks";

// Drops the tables when present, creates them in the default database and fills them, then makes
// the work table.
Status layOutCollationTables(Connection& conn);

// A table regkeys with a unique key on its register number, holding 'abc'; the statement that adds 'ABC '.
Status layOutUniqueKeyTable(Connection& conn);
Statement duplicateKeyInsert(const Sql& q);

// Rows as "10 Anu;20 Anu": fields by blanks, rows by semicolons, null as "null".
std::string dumped(const Rows& rows);
// The statement's rows dumped, or its failure.
std::string queried(Connection& conn, const Statement& statement);

// Every case on the product table and on the work table, after layOutCollationTables: one line per
// case that gives other rows than it should ("<case> on <table>: <rows>, not <expected>"), empty
// when none does. On the test server a case expects what that server gives.
std::string collationMismatches(Connection& conn, bool onTestServer);

}  // namespace quorvex::testing
