// The readers of the workbook formats (see import/workbook.h for how a file's format is told): each
// reads the worksheet named `sheetName` of the file at `path` into `sheet`, within
// import/workbook_limits.h, and fails as import/workbook_errors.h says. What a reader needs in
// common comes with this header.
#pragma once

#include <string>
#include <string_view>

#include "db/status.h"
#include "import/cell_text.h"
#include "import/workbook_errors.h"
#include "import/workbook_limits.h"
#include "import/worksheet.h"

namespace quorvex {

// The two readers, for callers that already know the kind of file.
Status readXlsxSheet(const std::string& path, std::string_view sheetName, Worksheet* sheet);
Status readXlsSheet(const std::string& path, std::string_view sheetName, Worksheet* sheet);

}  // namespace quorvex
