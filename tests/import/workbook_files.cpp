/*
 * Turns cells given as C++ values, or package parts given as raw bytes, into files on disk that
 * the import can open. The sheet writer visits each variant cell and lets the overload for its
 * type choose the libxlsxwriter call; the zip writer packs its parts just as they come. Both
 * report a failure twice, as a gtest failure and as false, so a caller can also stop on the
 * result. Neither file is complete until its workbook or archive has been closed.
 */
#include "tests/import/workbook_files.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <fstream>
#include <sstream>

#include "db/file_path.h"

namespace quorvex::testing {

namespace {

struct CellWriter {
  lxw_workbook* book;
  lxw_worksheet* sheet;
  lxw_format* format;
  lxw_row_t row;
  lxw_col_t col;
  // An unset cell writes nothing and leaves a gap in the sheet, whereas Blank below does put a
  // cell in the file.
  lxw_error operator()(std::monostate) const { return LXW_NO_ERROR; }
  lxw_error operator()(const std::string& s) const {
    return worksheet_write_string(sheet, row, col, s.c_str(), nullptr);
  }
  lxw_error operator()(double d) const { return worksheet_write_number(sheet, row, col, d, nullptr); }
  lxw_error operator()(Boolean b) const {
    return worksheet_write_boolean(sheet, row, col, b.value ? 1 : 0, nullptr);
  }
  lxw_error operator()(const Formula& f) const {
    if (const auto* d = std::get_if<double>(&f.result))
      return worksheet_write_formula_num(sheet, row, col, f.text.c_str(), nullptr, *d);
    return worksheet_write_formula_str(sheet, row, col, f.text.c_str(), nullptr,
                                       std::get<std::string>(f.result).c_str());
  }
  // libxlsxwriter ignores a blank cell without a format, so the border is what gets this one
  // written.
  lxw_error operator()(Blank) const { return worksheet_write_blank(sheet, row, col, format); }
  lxw_error operator()(const Formatted& f) const {
    // A non-zero builtIn wins over numberFormat; index 0 therefore cannot be asked for by number.
    lxw_format* numberFormat = workbook_add_format(book);
    if (f.builtIn != 0)
      format_set_num_format_index(numberFormat, f.builtIn);
    else
      format_set_num_format(numberFormat, f.numberFormat.c_str());
    return worksheet_write_number(sheet, row, col, f.value, numberFormat);
  }
};

}  // namespace

bool writeXlsx(const std::string& path, const std::vector<NamedSheet>& sheets, const XlsxOptions& options) {
  lxw_workbook_options wo = {};
  // In constant-memory mode rows must be written in ascending order, as the loops below do.
  wo.constant_memory = options.inlineStrings ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* book = workbook_new_opt(narrowFileName(path).c_str(), &wo);
  if (book == nullptr) {
    ADD_FAILURE() << "cannot create " << path;
    return false;
  }
  lxw_format* bordered = workbook_add_format(book);
  format_set_border(bordered, LXW_BORDER_THIN);
  for (const NamedSheet& named : sheets) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, named.name.c_str());
    for (size_t r = 0; r < named.rows.size(); ++r) {
      for (size_t c = 0; c < named.rows[r].size(); ++c) {
        lxw_error e = std::visit(
            CellWriter{book, sheet, bordered, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c)},
            named.rows[r][c]);
        if (e != LXW_NO_ERROR) {
          ADD_FAILURE() << "libxlsxwriter: " << lxw_strerror(e);
          // workbook_close also frees the workbook, so this path needs it too.
          workbook_close(book);
          return false;
        }
      }
    }
  }
  // The file is assembled here, so a path that cannot be written shows up now, not when the
  // workbook is created.
  lxw_error e = workbook_close(book);
  if (e != LXW_NO_ERROR) {
    ADD_FAILURE() << "libxlsxwriter: " << lxw_strerror(e);
    return false;
  }
  return true;
}

bool writeXlsx(const std::string& path, const SheetRows& rows) {
  return writeXlsx(path, {NamedSheet{"Sheet1", rows}});
}

bool writeZip(const std::string& path, const std::map<std::string, std::string>& parts) {
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (z == nullptr) {
    ADD_FAILURE() << "cannot create " << path;
    return false;
  }
  for (const auto& [name, content] : parts) {
    // The final 0 leaves the buffer with the caller: libzip reads it during zip_close, so the
    // parts must live until then.
    zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
    if (src == nullptr || zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE) < 0) {
      ADD_FAILURE() << "cannot add " << name << ": " << zip_strerror(z);
      // The archive takes over a source only when zip_file_add succeeds; after a failure it is
      // still ours to free.
      if (src != nullptr) zip_source_free(src);
      zip_discard(z);
      return false;
    }
  }
  // A failed zip_close leaves the archive open, hence the discard.
  if (zip_close(z) != 0) {
    ADD_FAILURE() << "cannot write " << path << ": " << zip_strerror(z);
    zip_discard(z);
    return false;
  }
  return true;
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(filePath(path), std::ios::binary | std::ios::trunc);
  out << content;
}

}  // namespace quorvex::testing
