#include "import/workbook.h"

#include <algorithm>
#include <fstream>

#include "db/text.h"
#include "import/workbook_reader.h"

namespace quorvex {

Status openWorkbookSheet(const std::string& path, std::string_view sheetName,
                         std::unique_ptr<Worksheet>* sheet) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return workbookNotFound(path);
  unsigned char magic[8] = {};
  in.read(reinterpret_cast<char*>(magic), sizeof magic);
  const std::streamsize got = in.gcount();
  in.close();

  auto read = std::make_unique<Worksheet>();
  Status s;
  static const unsigned char kOle2[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (got >= 4 && magic[0] == 'P' && magic[1] == 'K' && magic[2] == 3 && magic[3] == 4) {
    s = readXlsxSheet(path, sheetName, read.get());
  } else if (got == 8 && std::equal(magic, magic + 8, kOle2)) {
    s = readXlsSheet(path, sheetName, read.get());
  } else {
    return Status::Failure(
        workbook_errnum::kUnreadable,
        "The file '" + visibleText(path) + "' is not a spreadsheet workbook (.xlsx or .xls)");
  }
  if (!s.ok()) return s;
  *sheet = std::move(read);
  return Status::OK();
}

}  // namespace quorvex
