// How opening and reading a workbook fails: the error numbers, as the spreadsheet application's
// automation reports them, and the failures, each naming the file.
#pragma once

#include <string>
#include <string_view>

#include "db/status.h"

namespace quorvex {

// Error numbers of workbook failures, as the spreadsheet application's automation reports them.
namespace workbook_errnum {
constexpr int kSheetMissing = 9;   // "Subscript out of range": no worksheet of that name
constexpr int kUnreadable = 1004;  // the file is no workbook, or a damaged one
}  // namespace workbook_errnum

// The failures the readers report, each naming the file. What they echo (the path, a part's name,
// a cell's content) comes from the operator or the college's file, so its control characters are
// shown visibly, never raw.
Status workbookNotFound(const std::string& path);
Status workbookUnreadable(const std::string& path, std::string_view why);
Status worksheetMissing(const std::string& path, std::string_view sheetName);

}  // namespace quorvex
