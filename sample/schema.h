// The product's tables as the sample lays them out, for the sample generator and the tests. On the
// embedded engine whole-number columns are INTEGER, decimal(p,s) columns REAL, text TEXT; on a server
// int, decimal(12,2) and varchar(n). TABULATE.fentord, the entry stamp the procedures write as a
// number, is a whole number; error.fdeleted is text.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "db/dialect.h"
#include "db/status.h"

namespace quorvex::sample {

struct SchemaOptions {
  // Marks columns (fmarks of the marks tables, fmarks11.. of TABULATE, fsecmarks) whole numbers
  // instead of decimals. Student totals and subject maxima are whole numbers either way unless
  // decimalTotals is set.
  bool wholeNumberMarks = false;
  bool decimalTotals = false;
};

// Every statement that lays out an examination database (every product table below, then the
// indexes on its keys), in the dialect's column types: the embedded engine's INTEGER, REAL and TEXT,
// or the server's int, decimal(12,2) and varchar(n).
std::vector<std::string> examDatabaseLayout(const Dialect& dialect, const SchemaOptions& options);

// Creates <folder>/<NAME>.sqlite holding every product table of an examination database (control,
// degree, student, subject, TABULATE, absent, credits, covid_mapsub, error, result A..J, marks A..J),
// with the indexes a real examination database has on its keys. Fails if the file exists.
Status createExamDatabase(const std::string& folder, const std::string& name,
                          const SchemaOptions& options = {});

// The eleven earlier examination databases that code 018 reads, oldest first.
inline constexpr std::array<std::string_view, 11> kEarlierDatabases = {
    "OCT15", "APR16", "OCT16", "APR17", "OCT17", "APR18", "OCT18", "APR19", "OCT19", "APR20", "OCT20"};

// Creates every database of kEarlierDatabases in the folder, each laid out as createExamDatabase
// lays out an examination database. Stops at the first failure.
Status createEarlierDatabases(const std::string& folder, const SchemaOptions& options = {});

// The examination letters that have their own result and marks tables.
inline constexpr std::string_view kExamLetters = "ABCDEFGHIJ";

}  // namespace quorvex::sample
