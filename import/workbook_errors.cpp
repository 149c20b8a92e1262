/*
 * Builds the failures of opening a workbook, each an error number with a sentence that quotes the
 * path.
 */
#include "import/workbook_errors.h"

#include "db/text.h"

namespace quorvex {

Status workbookNotFound(const std::string& path) {
  return Status::Failure(errnum::kFileNotFound,
                         "The workbook '" + echoedPath(path) + "' could not be found");
}

// `why` finishes the sentence, so it is a clause: "it is too large" gives "cannot be read: it is
// too large".
Status workbookUnreadable(const std::string& path, std::string_view why) {
  return Status::Failure(errnum::kApplicationDefined,
                         "The workbook '" + echoedPath(path) + "' cannot be read: " + visibleText(why));
}

Status worksheetMissing(const std::string& path, std::string_view sheetName) {
  return Status::Failure(
      errnum::kSubscriptOutOfRange,
      "The workbook '" + echoedPath(path) + "' has no worksheet named '" + echoed(sheetName) + "'");
}

}  // namespace quorvex
