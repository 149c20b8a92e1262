// Opening a college's workbook: the one worksheet read into memory (import/worksheet.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "db/status.h"
#include "import/workbook_errors.h"
#include "import/worksheet.h"

namespace quorvex {

// Opens the workbook at `path` (used exactly as given) and reads the worksheet named `sheetName`
// (ASCII letters compared without regard to case, as the spreadsheet application finds it). The kind of file
// is told by its content, not its name: a zip archive is read as .xlsx, an OLE2 compound file as .xls. A
// missing file, a file of another kind, a damaged workbook, one beyond the limits or a missing sheet fails
// with a description naming the file; nothing else is reported and nothing is left open.
Status openWorkbookSheet(const std::string& path, std::string_view sheetName,
                         std::unique_ptr<Worksheet>* sheet);

}  // namespace quorvex
