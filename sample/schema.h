// The product's tables as the embedded engine holds them, for the sample generator and the tests.
// Whole-number columns are INTEGER, decimal(p,s) columns REAL, text TEXT.
#pragma once

#include <string>

#include "db/status.h"

namespace quorvex::sample {

struct SchemaOptions {
  // Marks columns (fmarks of the marks tables, fmarks11.. of TABULATE, fsecmarks) whole numbers
  // instead of decimals. Student totals and subject maxima are whole numbers either way unless
  // decimalTotals is set.
  bool wholeNumberMarks = false;
  bool decimalTotals = false;
};

// Creates <folder>/<NAME>.sqlite holding every product table of an examination database (control,
// degree, student, subject, TABULATE, absent, credits, covid_mapsub, error, result A..J, marks A..J),
// with the indexes a real examination database has on its keys. Fails if the file exists.
Status createExamDatabase(const std::string& folder, const std::string& name,
                          const SchemaOptions& options = {});

}  // namespace quorvex::sample
