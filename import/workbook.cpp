/*
 * Chooses a reader by the file's leading bytes and has it fill a new worksheet, which reaches the
 * caller only when the read succeeds. The table of formats drives both the choice and the list of
 * extensions in the failure's text.
 */
#include "import/workbook.h"

#include <fstream>

#include "db/file_path.h"
#include "db/text.h"
#include "import/workbook_reader.h"

namespace quorvex {

namespace {

// A signature longer than kSignatureBytes would never match, as no more bytes than that are
// compared.
constexpr WorkbookFormat kFormats[] = {
    {".xlsx", std::string_view("PK\x03\x04", 4), readXlsxSheet},
    {".xls", std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), readXlsSheet},
};

// The longest signature's worth of the file's first bytes; fewer when the file is shorter.
constexpr size_t kSignatureBytes = 8;

// ".xlsx or .xls"
std::string formatNames() {
  std::string names;
  for (const WorkbookFormat& f : kFormats) names += (names.empty() ? "" : " or ") + std::string(f.extension);
  return names;
}

}  // namespace

std::span<const WorkbookFormat> workbookFormats() { return kFormats; }

Status openWorkbookSheet(const std::string& path, std::string_view sheetName,
                         std::unique_ptr<Worksheet>* sheet) {
  std::ifstream in(filePath(path), std::ios::binary);
  if (!in) return workbookNotFound(path);
  char first[kSignatureBytes] = {};
  in.read(first, sizeof first);
  // Bounded by what was read: a file of three bytes gives a view of three, which begins with
  // neither signature and ends in the failure below.
  const std::string_view start(first, static_cast<size_t>(in.gcount()));
  in.close();

  for (const WorkbookFormat& format : kFormats) {
    if (!start.starts_with(format.signature)) continue;
    auto read = std::make_unique<Worksheet>();
    Status s = format.read(path, sheetName, read.get());
    if (!s.ok()) return s;
    *sheet = std::move(read);
    return Status::OK();
  }
  return Status::Failure(
      errnum::kApplicationDefined,
      "The file '" + echoedPath(path) + "' is not a spreadsheet workbook (" + formatNames() + ")");
}

}  // namespace quorvex
