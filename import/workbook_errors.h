// How opening and reading a workbook fails: the failures, each naming the file, numbered as the
// spreadsheet application's automation numbers them (errnum in db/status.h).
#pragma once

#include <string>
#include <string_view>

#include "db/status.h"

namespace quorvex {

// The failures the readers report, each naming the file. What they echo (the path, a part's name,
// a cell's content) comes from the operator or the college's file, so its control characters are
// shown visibly, never raw.
Status workbookNotFound(const std::string& path);
Status workbookUnreadable(const std::string& path, std::string_view why);
Status worksheetMissing(const std::string& path, std::string_view sheetName);

}  // namespace quorvex
