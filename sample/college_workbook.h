// The college marks workbook of code 005 as a college sends it: worksheet "Sheet1", titles in row 1,
// one row per student and question paper from row 2, with a few rows the import must reject.
#pragma once

#include <string>

#include "db/status.h"
#include "sample/generator.h"
#include "sample/sample_model.h"

namespace quorvex::sample {

// `rows` valid rows (0: see SampleOptions::workbookRows), then the bad ones spread among them.
Status writeCollegeWorkbook(const std::string& path, const Model& m, int rows, SampleSummary* summary);

}  // namespace quorvex::sample
