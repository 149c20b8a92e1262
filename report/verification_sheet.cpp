#include "report/verification_sheet.h"

#include <xlsxwriter.h>

#include "db/tables.h"
#include "db/text.h"

namespace quorvex {

namespace {

// The codes whose result table carries the marks less the IA marks (fextmarks2).
constexpr std::string_view kExtraMarksCodes = "008*011*012*014*017*027*034*037*043*045*046*";
constexpr std::string_view kScaledHeadingCodes = "023*";

constexpr const char* kTitleTail = " - MARKS VERIFICATION SHEET - CALCULATED BASED ON COVID GUIDELINES";

// Visual Basic's "Path/File access error": the workbook file could not be written.
constexpr int kFileAccessError = 75;

constexpr double kRowHeight = 20;
constexpr double kFontSize = 10;
constexpr lxw_col_t kNameColumn = 4;  // column 5, the subject name, reads from the left

// The whole listing in one statement: the result table with the subject's name and maximum; a row
// whose paper has no subject row is still listed.
Statement verificationQuery(const Sql& q, std::string_view resultTable,
                            const std::vector<SheetColumn>& columns) {
  std::string selectList;
  for (const SheetColumn& column : columns)
    selectList += (selectList.empty() ? "" : ", ") + column.select;
  return q.statement("SELECT " + selectList +
                     " FROM " + q.table(resultTable) + " a"
                     " LEFT OUTER JOIN " + q.table(tables::kSubject) + " s"
                     " ON a.fdegree = s.fdegree AND a.fexamno = s.fexamno"
                     " AND a.fsubcode = " + q.concat("s.fsubcode", "s.fssubcode") +
                     " ORDER BY a.fdegree, a.fexamno, a.fregno, a.fsubcode");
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
  if (err == LXW_NO_ERROR) err = worksheet_set_column(ws, kNameColumn, kNameColumn, LXW_DEF_COL_WIDTH, f.name);
  if (err == LXW_NO_ERROR)
    err = worksheet_set_column(ws, kNameColumn + 1, LXW_COL_MAX - 1, LXW_DEF_COL_WIDTH, f.body);
  return err;
}

lxw_error writeField(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, const Value& v, lxw_format* f) {
  if (const long long* n = std::get_if<long long>(&v)) return worksheet_write_number(ws, row, col, double(*n), f);
  if (const double* d = std::get_if<double>(&v)) return worksheet_write_number(ws, row, col, *d, f);
  if (const std::string* s = std::get_if<std::string>(&v)) return worksheet_write_string(ws, row, col, s->c_str(), f);
  return worksheet_write_blank(ws, row, col, f);  // null: an empty cell
}

Status writeFailure(const std::string& path, lxw_error err) {
  return Status::Failure(kFileAccessError,
                         "Verification sheet not written to '" + path + "': " + lxw_strerror(err));
}

// Row 1 the title merged over the title columns, row 2 the headings, the records from row 3 in
// the query's order, one sheet column per result column.
Status writeWorkbook(const std::string& path, SheetGroup group, const std::string& title,
                     const std::vector<SheetColumn>& columns, const Rows& rows) {
  lxw_workbook* wb = workbook_new(path.c_str());
  if (wb == nullptr) return writeFailure(path, LXW_ERROR_MEMORY_MALLOC_FAILED);
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  SheetFormats f = addFormats(wb);

  lxw_error err = setUpPage(ws);
  worksheet_set_default_row(ws, kRowHeight, LXW_FALSE);
  if (err == LXW_NO_ERROR) err = formatColumns(ws, f);

  if (err == LXW_NO_ERROR) err = worksheet_set_row(ws, 0, kRowHeight, f.heading);
  if (err == LXW_NO_ERROR)
    err = worksheet_merge_range(ws, 0, 0, 0, lxw_col_t(titleColumns(group) - 1), title.c_str(), f.heading);

  if (err == LXW_NO_ERROR) err = worksheet_set_row(ws, 1, kRowHeight, f.heading);
  for (lxw_col_t c = 0; err == LXW_NO_ERROR && c < columns.size(); ++c)
    err = worksheet_write_string(ws, 1, c, columns[c].heading.c_str(), c == kNameColumn ? f.nameHeading : f.heading);

  for (size_t r = 0; err == LXW_NO_ERROR && r < rows.size(); ++r) {
    lxw_row_t row = lxw_row_t(r + 2);
    err = worksheet_set_row(ws, row, kRowHeight, nullptr);
    const std::vector<Value>& record = rows.rows()[r];
    for (lxw_col_t c = 0; err == LXW_NO_ERROR && c < record.size(); ++c)
      err = writeField(ws, row, c, record[c], c == kNameColumn ? f.name : f.body);
  }
  worksheet_set_selection(ws, 2, 0, 2, 0);

  // Closing writes the file; it also frees the workbook after an earlier failure.
  lxw_error closed = workbook_close(wb);
  if (err != LXW_NO_ERROR) return writeFailure(path, err);
  if (closed != LXW_NO_ERROR) return writeFailure(path, closed);
  return Status::OK();
}

}  // namespace

SheetGroup sheetGroup(std::string_view univCode) {
  if (univCode == "005") return SheetGroup::Code005;
  if (inCodeList(univCode, kExtraMarksCodes)) return SheetGroup::ExtraMarks;
  if (inCodeList(univCode, kScaledHeadingCodes)) return SheetGroup::Code023;
  return SheetGroup::Other;
}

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

Status Gen_Rep(Connection& db, Operator& op, const std::string& univCode,
               const PromoteControls& controls, const PromoteState& state) {
  op.pointer(Pointer::Hourglass);  // the caller restores it

  const SheetGroup group = sheetGroup(univCode);
  const std::vector<SheetColumn> columns = sheetColumns(group);
  Status status;
  Rows rows;
  if (!isPlainIdentifier(state.resultTable))
    status = Status::Failure(errnum::kRefusedName, "Table name refused: '" + visibleText(state.resultTable) + "'");
  else
    status = db.query(verificationQuery(db.sql(), state.resultTable, columns), &rows);
  if (status.ok() && rows.empty()) {
    op.message("No Records found!!", Icon::Exclamation);
    op.focus(kDegree);
    return Status::OK();
  }

  std::string path;
  if (status.ok()) {
    path = op.workbookPath();
    status = writeWorkbook(path, group, sheetTitle(controls), columns, rows);
  }
  if (status.ok()) status = op.showWorkbook(path);
  if (!status.ok()) op.message(status.report(), Icon::Exclamation);
  return status;
}

}  // namespace quorvex
