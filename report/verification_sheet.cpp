#include "report/verification_sheet.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <filesystem>
#include <memory>

#include "db/file_path.h"
#include "db/sqlite/sqlserver_functions.h"
#include "db/tables.h"
#include "db/text.h"

namespace quorvex {

namespace {

constexpr const char* kTitleTail = " - MARKS VERIFICATION SHEET - CALCULATED BASED ON COVID GUIDELINES";

constexpr double kRowHeight = 20;
constexpr double kFontSize = 10;
constexpr lxw_col_t kNameColumn = 4;  // column 5, the subject name, reads from the left

// The whole listing in one statement: the result table with the subject's name and maximum; a row
// whose paper has no subject row is still listed.
Statement verificationQuery(const Sql& q, std::string_view resultTable,
                            const std::vector<SheetColumn>& columns) {
  std::string selectList;
  for (const SheetColumn& column : columns) selectList += (selectList.empty() ? "" : ", ") + column.select;
  return q.render(
      "SELECT {columns} FROM {result} a"
      " LEFT OUTER JOIN {subject} s ON a.fdegree = s.fdegree AND a.fexamno = s.fexamno AND a.fsubcode = {paper}"
      " ORDER BY a.fdegree, a.fexamno, a.fregno, a.fsubcode",
      {{"columns", Slot::sql(selectList)},
       {"result", Slot::table(resultTable)},
       {"subject", Slot::table(tables::kSubject)},
       {"paper", Slot::sql(q.concat("s.fsubcode", "s.fssubcode"))}});
}

// The number of records the listing gives: each result row once for every subject row of its paper,
// and once when there is none. The subject rows are counted by paper first, each paper's code joined
// once, so that the result rows meet a few counted papers instead of joining the codes of every
// subject row of their degree for every row; the paper code stands first in the comparison, which
// takes its collation, as the listing's comparison does.
Statement recordCountQuery(const Sql& q, std::string_view resultTable) {
  const std::string paper = q.concat("fsubcode", "fssubcode");
  return q.render(
      "SELECT SUM(CASE WHEN s.papers IS NULL THEN 1 ELSE s.papers END) AS records"
      " FROM {result} a"
      " LEFT OUTER JOIN (SELECT fdegree, fexamno, {paper} AS fpaper, COUNT(*) AS papers FROM {subject}"
      " GROUP BY fdegree, fexamno, {paper}) s"
      " ON a.fdegree = s.fdegree AND a.fexamno = s.fexamno AND s.fpaper = a.fsubcode",
      {{"result", Slot::table(resultTable)},
       {"subject", Slot::table(tables::kSubject)},
       {"paper", Slot::sql(paper)}});
}

// The cell formats of the sheet: everything size 10, centred both ways and wrapped; the title and
// heading rows bold; the subject-name column left-aligned.
struct SheetFormats {
  lxw_format* body;
  lxw_format* name;
  lxw_format* heading;
  lxw_format* nameHeading;
};

lxw_format* sheetFormat(lxw_workbook* wb, bool bold, uint8_t align) {
  lxw_format* f = workbook_add_format(wb);
  format_set_font_size(f, kFontSize);
  format_set_align(f, align);
  format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
  format_set_text_wrap(f);
  if (bold) format_set_bold(f);
  return f;
}

SheetFormats addFormats(lxw_workbook* wb) {
  return {sheetFormat(wb, false, LXW_ALIGN_CENTER), sheetFormat(wb, false, LXW_ALIGN_LEFT),
          sheetFormat(wb, true, LXW_ALIGN_CENTER), sheetFormat(wb, true, LXW_ALIGN_LEFT)};
}

// Landscape A4 at 96 per cent with the title and headings on every page, "page / pages" centred
// in the footer, narrow margins, gridlines printed, centred across the page. Pages run down, then
// over (the default order).
lxw_error setUpPage(lxw_worksheet* ws) {
  worksheet_set_landscape(ws);
  worksheet_set_paper(ws, 9);
  worksheet_set_margins(ws, 0.3, 0.3, 0.5, 0.5);
  // The header stays empty; its margin is the library's default of 0.3 inch, so no header is set.
  lxw_header_footer_options footer = {};
  footer.margin = 0.3;
  lxw_error err = worksheet_set_footer_opt(ws, "&C&P / &N", &footer);
  if (err == LXW_NO_ERROR) err = worksheet_repeat_rows(ws, 0, 1);
  worksheet_gridlines(ws, LXW_SHOW_ALL_GRIDLINES);
  worksheet_center_horizontally(ws);
  worksheet_set_print_scale(ws, 96);
  return err;
}

// The whole sheet's format goes on every column, as formatting all cells of a sheet does; column 5
// gets the left-aligned one. Column widths stay the default.
lxw_error formatColumns(lxw_worksheet* ws, const SheetFormats& f) {
  lxw_error err = worksheet_set_column(ws, 0, kNameColumn - 1, LXW_DEF_COL_WIDTH, f.body);
  if (err == LXW_NO_ERROR)
    err = worksheet_set_column(ws, kNameColumn, kNameColumn, LXW_DEF_COL_WIDTH, f.name);
  if (err == LXW_NO_ERROR)
    err = worksheet_set_column(ws, kNameColumn + 1, LXW_COL_MAX - 1, LXW_DEF_COL_WIDTH, f.body);
  return err;
}

// A stored decimal reaches the program as the nearest double, sometimes one step off after the
// engine's arithmetic (77.71000000000001); the sheet shows the decimal of 15 significant digits it
// stands for, as the server's decimal holds it.
lxw_error writeField(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, const Value& v, lxw_format* f) {
  if (const long long* n = std::get_if<long long>(&v))
    return worksheet_write_number(ws, row, col, double(*n), f);
  if (const double* d = std::get_if<double>(&v))
    return worksheet_write_number(ws, row, col, decimalValue(*d), f);
  if (const std::string* s = std::get_if<std::string>(&v))
    return worksheet_write_string(ws, row, col, s->c_str(), f);
  return worksheet_write_blank(ws, row, col, f);  // null: an empty cell
}

// How much of the end of the written sheet is kept to check it: the last record's row and what
// follows it.
constexpr size_t kTailKept = 16384;

// The records a sheet holds below its title and heading rows.
constexpr size_t kMaxRecords = LXW_ROW_MAX - 2;

Status tooManyRecords() {
  return Status::Failure(errnum::kApplicationDefined,
                         "The verification sheet cannot hold more than 1,048,574 records "
                         "(a worksheet has 1,048,576 rows, two of them the title and headings)");
}

// A listing longer than a sheet can hold is refused before anything is fetched or written (the
// writer keeps to the limit as well, should rows be added meanwhile).
Status listingFitsASheet(Connection& db, std::string_view resultTable) {
  Rows rows;
  Status s = db.query(recordCountQuery(db.sql(), resultTable), &rows);
  if (!s.ok()) return s;
  const Value& records = rows.empty() ? Value() : rows.rows()[0][0];
  if (const long long* n = std::get_if<long long>(&records);
      n != nullptr && *n > static_cast<long long>(kMaxRecords))
    return tooManyRecords();
  return Status::OK();
}

// The workbook, written as the records arrive. libxlsxwriter's constant-memory mode sends each row
// out as soon as the next one begins, so memory stays flat however long the listing; rows must
// come in order, as they do. The workbook is written under a temporary name beside the path, its
// working files in the same folder, and only a complete workbook is renamed onto the path: a sheet
// that fails (too many records, a full disk) leaves no file there that looks finished.
class SheetWriter {
 public:
  SheetWriter(std::string path, SheetGroup group, std::string title, const std::vector<SheetColumn>& columns)
      : path_(std::move(path)),
        partPath_(path_ + ".part"),
        group_(group),
        title_(std::move(title)),
        columns_(columns) {}
  ~SheetWriter() { abandon(); }
  SheetWriter(const SheetWriter&) = delete;
  SheetWriter& operator=(const SheetWriter&) = delete;

  const std::string& path() const { return path_; }

  // Starts the workbook on the first record.
  Status add(const std::vector<Value>& record) {
    if (wb_ == nullptr) {
      Status s = begin();
      if (!s.ok()) return s;
    }
    if (records_ == kMaxRecords) return tooManyRecords();
    const lxw_row_t row = lxw_row_t(records_ + 2);
    lxw_error err = worksheet_set_row(ws_, row, kRowHeight, nullptr);
    for (lxw_col_t c = 0; err == LXW_NO_ERROR && c < record.size(); ++c)
      err = writeField(ws_, row, c, record[c], c == kNameColumn ? f_.name : f_.body);
    if (err != LXW_NO_ERROR) return writeFailure(err);
    ++records_;
    return Status::OK();
  }

  // Writes the file and puts it at the path. The columns' formats are set last: a format on the
  // columns up to the sheet's last makes the library walk every one of them for each row it sends
  // out, empty or not, and the columns are written into the file at its close all the same.
  Status finish() {
    worksheet_set_selection(ws_, 2, 0, 2, 0);
    lxw_error err = formatColumns(ws_, f_);
    if (err != LXW_NO_ERROR) {
      abandon();
      return writeFailure(err);
    }
    err = workbook_close(wb_);
    wb_ = nullptr;
    if (err != LXW_NO_ERROR) {
      abandon();
      return writeFailure(err);
    }
    Status complete = verifyComplete();
    if (!complete.ok()) {
      abandon();
      return complete;
    }
    std::error_code ec;
    std::filesystem::rename(filePath(partPath_), filePath(path_), ec);
    if (ec) {
      abandon();
      return Status::Failure(errnum::kPathFileAccessError, "Verification sheet not written to '" +
                                                               echoedPath(path_) + "': " + ec.message());
    }
    begun_ = false;  // the workbook at the path is finished and stays
    return Status::OK();
  }

  // Removes whatever was written; an older file at the path goes too, since it is not this sheet.
  void abandon() {
    if (wb_ != nullptr) {
      lxw_workbook_free(wb_);  // nothing more is written
      wb_ = nullptr;
    }
    if (!begun_) return;
    std::error_code ec;
    std::filesystem::remove(filePath(partPath_), ec);
    if (std::filesystem::is_regular_file(filePath(path_), ec))
      std::filesystem::remove(filePath(path_), ec);
    begun_ = false;
  }

 private:
  // Row 1 the title merged over the title columns, row 2 the headings, with the page set-up and
  // the formats of the whole sheet.
  Status begin() {
    // A device or a folder in the workbook's place is neither written to nor replaced.
    std::error_code ec;
    if (std::filesystem::exists(filePath(path_), ec) &&
        !std::filesystem::is_regular_file(filePath(path_), ec))
      return Status::Failure(errnum::kPathFileAccessError,
                             "Verification sheet not written to '" + echoedPath(path_) + "': not a file");
    begun_ = true;
    const std::string folder =
        narrowFileName(pathText(filePath(path_).parent_path()));
    const std::string part = narrowFileName(partPath_);
    if (part.empty()) return writeFailure(LXW_ERROR_CREATING_TMPFILE);
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(folder.empty() ? "." : folder.c_str());
    wb_ = workbook_new_opt(part.c_str(), &options);
    if (wb_ == nullptr) return writeFailure(LXW_ERROR_CREATING_TMPFILE);
    ws_ = workbook_add_worksheet(wb_, nullptr);
    if (ws_ == nullptr) return writeFailure(LXW_ERROR_MEMORY_MALLOC_FAILED);
    f_ = addFormats(wb_);

    lxw_error err = setUpPage(ws_);
    worksheet_set_default_row(ws_, kRowHeight, LXW_FALSE);

    if (err == LXW_NO_ERROR) err = worksheet_set_row(ws_, 0, kRowHeight, f_.heading);
    if (err == LXW_NO_ERROR)
      err = worksheet_merge_range(ws_, 0, 0, 0, lxw_col_t(titleColumns(group_) - 1), title_.c_str(),
                                  f_.heading);

    if (err == LXW_NO_ERROR) err = worksheet_set_row(ws_, 1, kRowHeight, f_.heading);
    for (lxw_col_t c = 0; err == LXW_NO_ERROR && c < columns_.size(); ++c)
      err = worksheet_write_string(ws_, 1, c, columns_[c].heading.c_str(),
                                   c == kNameColumn ? f_.nameHeading : f_.heading);
    return err == LXW_NO_ERROR ? Status::OK() : writeFailure(err);
  }

  // The library does not see every failed write of its working files (a disk that fills up while
  // the rows go out), so the finished sheet is read back: its last part must end as a worksheet
  // ends, after the last record's row.
  Status verifyComplete() const {
    int error = 0;
    zip_t* zip = zip_open(partPath_.c_str(), ZIP_RDONLY, &error);
    if (zip == nullptr) return incomplete();
    zip_file_t* sheet = zip_fopen(zip, "xl/worksheets/sheet1.xml", 0);
    std::string tail;
    bool readWhole = sheet != nullptr;
    if (sheet != nullptr) {
      char buffer[65536];
      zip_int64_t n;
      while ((n = zip_fread(sheet, buffer, sizeof buffer)) > 0) {
        tail.append(buffer, static_cast<size_t>(n));
        if (tail.size() > kTailKept) tail.erase(0, tail.size() - kTailKept);
      }
      readWhole = n == 0;
      zip_fclose(sheet);
    }
    zip_discard(zip);
    const std::string lastRow = "<row r=\"" + std::to_string(records_ + 2) + "\"";
    if (!readWhole || !tail.ends_with("</worksheet>") || tail.find(lastRow) == std::string::npos)
      return incomplete();
    return Status::OK();
  }

  Status incomplete() const {
    return Status::Failure(errnum::kPathFileAccessError,
                           "Verification sheet not written to '" + echoedPath(path_) +
                               "': the workbook came out incomplete (is the disk full?)");
  }

  Status writeFailure(lxw_error err) const {
    return Status::Failure(errnum::kPathFileAccessError, "Verification sheet not written to '" +
                                                             echoedPath(path_) + "': " + lxw_strerror(err));
  }

  const std::string path_;
  const std::string partPath_;
  const SheetGroup group_;
  const std::string title_;
  const std::vector<SheetColumn>& columns_;
  lxw_workbook* wb_ = nullptr;
  lxw_worksheet* ws_ = nullptr;
  SheetFormats f_{};
  size_t records_ = 0;
  bool begun_ = false;
};

}  // namespace

std::vector<SheetColumn> sheetColumns(SheetGroup group) {
  const bool scaled = group == SheetGroup::Code023;
  std::vector<SheetColumn> columns = {
      {"a.fdegree", "Degree"},
      {"a.fexamno", "Exam"},
      {"a.fregno", "Reg. No."},
      {"a.fsubcode", "Sub. Code"},
      {"s.fsubname", "Sub. Name"},
      {"s.fsmaxmarks AS fvalmax", "Max Marks"},
      {"a.fcollcode", "Coll Code"},
      {"a.fmaxmarks", "Prev Max"},
      {"a.ftotmarks", "Prev Sec"},
      {"a.fpercent", scaled ? "Scaled to Th. / Pr. Max\r\n(A)" : "Percent"},
      {"a.f50per", scaled ? "A / 2\r\n(B)" : "50 Per\r\n(A)"},
      {"a.fiamax", group == SheetGroup::Code005 ? "Coll. Max." : "IA Max"},
  };
  if (group == SheetGroup::Code005) {
    columns.insert(columns.end(), {
                                      {"a.fia50per", "Coll. Marks\r\n(B)"},
                                      {"a.f100marks", "A+B (F)"},
                                      {"a.factmarks", "Th. / Pr Marks\r\n(Rounded)"},
                                  });
    return columns;
  }
  columns.insert(columns.end(), {
                                    {"a.fiamarks", "IA Sec\r\n(I)"},
                                    {"a.fiaper", scaled ? "Scaled to Th. / Pr. Max\r\n(C)" : "IA Per"},
                                    {"a.fia50per", scaled ? "C / 2\r\n(D)" : "IA 50 Per\r\n(B)"},
                                    {"a.f100marks", scaled ? "B + D" : "A+B (F)"},
                                    {"a.factmarks", "To Sub Max"},
                                });
  if (group == SheetGroup::ExtraMarks) {
    columns.insert(columns.end(), {
                                      {"a.fextmarks2", "Less IA"},
                                      {"a.funivmarks", "Univ. Marks\r\n(F-I)"},
                                  });
  } else {
    columns.push_back({"a.funivmarks", "Th. / Pr Marks\r\n(Rounded)"});
  }
  return columns;
}

int titleColumns(SheetGroup group) { return group == SheetGroup::Code005 ? 15 : 18; }

std::string sheetTitle(const PromoteControls& controls) {
  return controls.text[kDegree] + ", " + controls.text[kSemester] + kTitleTail;
}

Status Gen_Rep(Connection& db, Operator& op, SheetGroup group, const PromoteControls& controls,
               const PromoteState& state) {
  op.pointer(Pointer::Hourglass);  // the caller restores it

  const std::vector<SheetColumn> columns = sheetColumns(group);
  if (!isPlainIdentifier(state.resultTable)) {
    Status refused =
        Status::Failure(errnum::kRefusedName, "Table name refused: '" + echoed(state.resultTable) + "'");
    op.message(refused.report(), Icon::Exclamation);
    return refused;
  }

  // The workbook's path is asked for with the first record: an empty result writes nothing.
  std::unique_ptr<SheetWriter> writer;
  Status status = listingFitsASheet(db, state.resultTable);
  if (status.ok())
    status = db.queryEach(
        verificationQuery(db.sql(), state.resultTable, columns), [&](std::vector<Value>& record) {
          if (!writer)
            writer = std::make_unique<SheetWriter>(op.workbookPath(), group, sheetTitle(controls), columns);
          return writer->add(record);
        });
  if (status.ok() && !writer) {
    op.message("No Records found!!", Icon::Exclamation);
    op.focus(kDegree);
    return Status::OK();
  }
  if (status.ok())
    status = writer->finish();
  else if (writer)
    writer->abandon();
  if (status.ok()) status = op.showWorkbook(writer->path());
  if (!status.ok()) op.message(status.report(), Icon::Exclamation);
  return status;
}

}  // namespace quorvex
