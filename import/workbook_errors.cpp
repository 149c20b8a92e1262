#include "import/workbook_errors.h"

#include "db/text.h"

namespace quorvex {

Status workbookNotFound(const std::string& path) {
  return Status::Failure(errnum::kFileNotFound,
                         "The workbook '" + visibleText(path) + "' could not be found");
}

Status workbookUnreadable(const std::string& path, std::string_view why) {
  return Status::Failure(workbook_errnum::kUnreadable,
                         "The workbook '" + visibleText(path) + "' cannot be read: " + visibleText(why));
}

Status worksheetMissing(const std::string& path, std::string_view sheetName) {
  return Status::Failure(
      workbook_errnum::kSheetMissing,
      "The workbook '" + visibleText(path) + "' has no worksheet named '" + visibleText(sheetName) + "'");
}

}  // namespace quorvex
