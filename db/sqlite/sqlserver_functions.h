// SQL Server's arithmetic for the embedded engine, as SQL functions registered on every connection
// (and built as a loadable SQLite extension, so that the sqlite3 shell computes as the program does):
//
//   sqlsrv_div(a, b)  whole / whole truncates toward zero; any decimal operand divides in decimals;
//                     division by zero is an error ("Divide by zero error encountered.").
//   round(x, d)       halves away from zero on the decimal value: a decimal is taken at 15 significant
//                     digits first, so 67.35 / 2 (33.675 held as 33.67499...) rounds to 33.68. A whole
//                     number stays a whole number, a decimal stays a decimal.
//   ceiling(x)        the smallest whole number not below x, on the same decimal value (0.1 * 3 * 100
//                     gives 30, not 31); keeps the argument's type.
//   x LIKE p          SQLite's pattern match (case of ASCII letters ignored), where blanks at the end
//                     of x may be left out, as the server leaves them: 'w ' LIKE 'W' holds, 'w' LIKE
//                     'W ' does not.
//   sqlsrv_single(x)  aggregate: the one value of a scalar subquery, null over no rows, and the
//                     server's error 512 on a second row.
//
// and the collation kServerCollation, text compared and ordered as the server's usual collation does
// (db/text.h: compareCollated). SQLite gives a column its collation where the column is declared, so
// the embedded engine's text columns declare it (TEXT COLLATE SQL_Latin1_General_CP1_CI_AS), and the
// dialect puts it on the text that its helpers compute.
#pragma once

struct sqlite3;

namespace quorvex {

// The description SQL Server gives a division by zero, and by which the engine recognises it.
inline constexpr const char* kDivideByZeroText = "Divide by zero error encountered.";

// SQL Server's description of a result no number type can hold; the engine gives it where a value
// would otherwise become infinite or not a number (SQLite's doubles would store them).
inline constexpr const char* kFloatOverflowText =
    "Arithmetic overflow error converting expression to data type float.";

// The name under which the collation is registered, that of the server's collation it follows.
inline constexpr const char* kServerCollation = "SQL_Latin1_General_CP1_CI_AS";

// SQL Server's description of a scalar subquery that gave more than one row (error 512).
inline constexpr const char* kSubqueryRowsText =
    "Subquery returned more than 1 value. This is not permitted when the subquery follows =, !=, <, <= , "
    ">, >= or when the subquery is used as an expression.";

// Why the embedded engine refuses to run on an SQLite library whose query plans lose rows that match
// only under the collation (see plansKeepTextsOfEveryLength).
inline constexpr const char* kLengthBlindPlansText =
    "This SQLite library's query plans lose rows whose texts differ only in trailing blanks; the "
    "embedded engine cannot compare text as SQL Server does with it.";

// Registers the functions and the collation on `db`, and switches off the one query-plan
// optimisation that would lose rows under the collation; returns an SQLite result code, SQLITE_ERROR
// when the optimisation stays on in this library (plansKeepTextsOfEveryLength is false).
int registerSqlServerFunctions(sqlite3* db);

// Whether a connection set up by registerSqlServerFunctions finds a match between texts that differ
// in trailing blanks whatever plan SQLite picks (tried once per process).
bool plansKeepTextsOfEveryLength();

// x at 15 significant digits, as SQL Server's decimal would hold it: the double nearest the decimal
// that printf's %.15g writes for x (correctly rounded), as strtod reads it back.
double decimalValue(double x);

// The same value found by writing the 15 digits and reading them back, which decimalValue does only
// where its scaled product lies too near a half to tell.
double decimalValueThroughText(double x);

}  // namespace quorvex
