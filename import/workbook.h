// Opening a college's workbook: the formats the import reads, each told by the file's first bytes
// (not its name), and the one worksheet read into memory (import/worksheet.h).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "db/status.h"
#include "import/workbook_errors.h"
#include "import/worksheet.h"

namespace quorvex {

// A workbook format: its usual file name extension, the bytes its files begin with, its reader
// (import/workbook_reader.h).
struct WorkbookFormat {
  std::string_view extension;
  std::string_view signature;
  Status (*read)(const std::string& path, std::string_view sheetName, Worksheet* sheet);
};

// The formats read, in the order they are tried: .xlsx (a zip archive) and .xls (an OLE2 compound
// file).
std::span<const WorkbookFormat> workbookFormats();

// Opens the workbook at `path` (used exactly as given) and reads the worksheet named `sheetName`
// (ASCII letters compared without regard to case, as the spreadsheet application finds it), by the
// reader of the format whose signature the file begins with. A missing file, a file of another
// kind, a damaged workbook, one beyond the limits or a missing sheet fails with a description
// naming the file; nothing else is reported and nothing is left open.
Status openWorkbookSheet(const std::string& path, std::string_view sheetName,
                         std::unique_ptr<Worksheet>* sheet);

}  // namespace quorvex
