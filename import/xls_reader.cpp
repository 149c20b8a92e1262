// The .xls reader (BIFF inside an OLE2 compound file), through FreeXL.
#include <freexl.h>

#include "import/workbook.h"

namespace quorvex {

namespace {

std::string freexlProblem(int rc) {
  switch (rc) {
    case FREEXL_INSUFFICIENT_MEMORY: return "out of memory";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE: return "its compound-file header is damaged";
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY: return "its compound file is damaged";
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return "it holds no workbook stream";
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX: return "its string table is damaged";
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET: return "its text is in a character set that cannot be read";
    case FREEXL_CRAFTED_FILE: return "it is severely damaged";
    default: return "FreeXL error " + std::to_string(rc);
  }
}

// Closes the FreeXL handle on every way out.
class XlsHandle {
 public:
  ~XlsHandle() {
    if (handle_ != nullptr) freexl_close(handle_);
  }
  const void** out() { return &handle_; }
  const void* get() const { return handle_; }

 private:
  const void* handle_ = nullptr;
};

}  // namespace

Status readXlsSheet(const std::string& path, std::string_view sheetName, Worksheet* sheet) {
  auto damaged = [&](int rc) {
    return Status::Failure(workbook_errnum::kUnreadable,
                           "The workbook '" + path + "' cannot be read: " + freexlProblem(rc));
  };
  XlsHandle xls;
  int rc = freexl_open(path.c_str(), xls.out());
  if (rc != FREEXL_OK) return damaged(rc);

  unsigned int password = 0;
  if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
      password != FREEXL_BIFF_PLAIN) {
    return Status::Failure(workbook_errnum::kUnreadable,
                           "The workbook '" + path + "' cannot be read: it is protected by a password");
  }

  unsigned int sheetCount = 0;
  rc = freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount);
  if (rc != FREEXL_OK) return damaged(rc);
  int index = -1;
  for (unsigned int i = 0; i < sheetCount && i <= 0xFFFF && index < 0; ++i) {
    const char* name = nullptr;
    if (freexl_get_worksheet_name(xls.get(), static_cast<unsigned short>(i), &name) == FREEXL_OK &&
        name != nullptr && sameSheetName(name, sheetName)) {
      index = static_cast<int>(i);
    }
  }
  if (index < 0) {
    return Status::Failure(workbook_errnum::kSheetMissing, "The workbook '" + path +
                                                               "' has no worksheet named '" +
                                                               std::string(sheetName) + "'");
  }
  rc = freexl_select_active_worksheet(xls.get(), static_cast<unsigned short>(index));
  if (rc != FREEXL_OK) return damaged(rc);

  unsigned int rows = 0;
  unsigned short columns = 0;
  rc = freexl_worksheet_dimensions(xls.get(), &rows, &columns);
  if (rc != FREEXL_OK) return damaged(rc);
  for (unsigned int r = 0; r < rows; ++r) {
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue value;
      rc = freexl_get_cell_value(xls.get(), r, c, &value);
      if (rc != FREEXL_OK) return damaged(rc);
      std::string text;
      switch (value.type) {
        case FREEXL_CELL_INT: text = std::to_string(value.value.int_value); break;
        case FREEXL_CELL_DOUBLE: text = numberText(value.value.double_value); break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
          if (value.value.text_value != nullptr) text = value.value.text_value;
          break;
        default: break;  // FREEXL_CELL_NULL
      }
      if (!text.empty()) sheet->put(r + 1, static_cast<uint32_t>(c) + 1, std::move(text));
    }
  }
  return Status::OK();
}

}  // namespace quorvex
