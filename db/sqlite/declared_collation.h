// An embedded database whose text columns do not declare the server's collation would compare them
// byte for byte ('Bsc' would miss 'BSC'), silently: SQLite takes a column's collation from its
// declaration. Such a database is refused when the engine opens its folder, naming the first such
// column, and `promote-run --data DIR collate` declares the collation on every text column of every
// database in the folder, keeping every row and value.
//
// A text column is one SQLite gives text affinity (a declared type holding CHAR, CLOB or TEXT) or
// one declared without a type.
#pragma once

#include <functional>
#include <string>

#include "db/status.h"

namespace quorvex {

// The command that converts the databases of `folder`, as the refusal names it.
std::string collateCommand(const std::string& folder);

// OK when every text column of every NAME.sqlite file in `folder` declares the collation; else a
// failure naming the database, table and column and the command that converts them.
Status everyTextColumnCollated(const std::string& folder);

// Declares the collation on every text column of every database in `folder` that lacks it: each
// such table is made again with the same columns, types, keys, defaults, indexes and triggers, and
// its rows (with their row ids) copied, one transaction per database. A database whose unique index
// would take two of its keys for one under the collation, or a table holding what cannot be made
// again from its columns (CHECK, AUTOINCREMENT, FOREIGN KEY, generated columns), is left as it was
// and the failure names the index or the table. `converted` is told each table made again, as "DATABASE.table".
Status declareCollation(const std::string& folder, const std::function<void(const std::string&)>& converted);

}  // namespace quorvex
