// The columns of a table the runs leave behind, as each engine types them, and whether the two agree.
//
// On the server a column has its declared type (INFORMATION_SCHEMA.COLUMNS). The embedded engine
// declares a select-into's columns by SQLite's affinity only (INT, REAL, TEXT, NUM, or nothing for a
// computed expression), so both are brought to one kind by the mapping below, and where the embedded
// engine's declaration does not fix how a value is stored, the values themselves tell:
//
//   server DATA_TYPE                          kind        embedded declared type (SQLite affinity)
//   int, smallint, tinyint, bigint, bit       whole       contains INT
//   decimal, numeric, money, float, real      fractional  contains REAL, FLOA or DOUB
//   char, varchar, nchar, nvarchar, text      text        contains CHAR, CLOB or TEXT
//   datetime, smalldatetime, date, datetime2  date        (none: dates are kept as text)
//   anything else                             other       anything else (NUM, none): from the values
//
// A column declared with nothing (or NUM, which stores 5.0 as the whole number 5) takes the kind of
// the values it holds: whole numbers only, fractional numbers (a decimal held as a double, whole
// values included, as an expression over decimals leaves them), texts; "whole and fractional" when
// both sorts are stored, which matches no server type, since division and the next select-into would
// treat the whole ones as integers. One exception: a whole zero counts for nothing, since 0 is the
// same number in whole and in decimal arithmetic (SQLite's SUM of a CASE whose every branch taken
// was the literal 0 is the whole number 0, where the server's CASE takes the decimal type of its
// other branch): zeros among fractional numbers are fractional, and a column of zeros only ("zero")
// agrees with a whole or a fractional column. A column that holds no value agrees with any kind.
//
// Beyond the kind, the server's sizes bound the embedded values: no text longer than the column's
// CHARACTER_MAXIMUM_LENGTH, no decimal with more places than its NUMERIC_SCALE (the server would have
// cut or rounded them; the test server declares some computed decimals as numeric without a scale,
// which bounds nothing). Names are compared without regard to case, as the server compares them.
#pragma once

#include <string>
#include <vector>

#include "db/connection.h"

namespace quorvex::testing {

struct ServerColumn {
  std::string name;
  std::string dataType;  // DATA_TYPE in lower case
  long long maxLength = -1;  // CHARACTER_MAXIMUM_LENGTH (-1: none, or max)
  long long precision = -1, scale = -1;  // NUMERIC_PRECISION, NUMERIC_SCALE (-1: none)
};

struct EmbeddedColumn {
  std::string name;
  std::string declared;  // as declared, possibly empty
  // What the column holds: counts of whole numbers, fractional numbers and texts, the longest text
  // and the most decimal places of a fractional number (as toText writes it).
  long long wholes = 0, fractions = 0, texts = 0;
  long long nonzeroWholes = 0;
  size_t longestText = 0;
  int mostPlaces = 0;
};

// The table's columns in ordinal order on the server (the connection's default database) and on the
// embedded engine (its default database, values read too). An empty list: no such table.
Status serverColumns(Connection& server, const std::string& table, std::vector<ServerColumn>* columns);
Status embeddedColumns(Connection& embedded, const std::string& table, std::vector<EmbeddedColumn>* columns);

// The kind of a column on either side by the mapping above ("whole", "fractional", "text", "date",
// "whole and fractional", "texts and numbers", "zero", "no value", or the type itself when it maps
// to none).
std::string kindOf(const ServerColumn& column);
std::string kindOf(const EmbeddedColumn& column);

// Each difference as a line naming the column and both sides; empty when the two agree.
std::vector<std::string> columnDifferences(const std::vector<ServerColumn>& server,
                                           const std::vector<EmbeddedColumn>& embedded);

// One line per column: "name type -> kind", for a failure's listing.
std::string describe(const std::vector<ServerColumn>& columns);
std::string describe(const std::vector<EmbeddedColumn>& columns);

}  // namespace quorvex::testing
