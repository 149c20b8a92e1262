// Number formats through both readers: a number in a date or time format reads as the text the
// spreadsheet application shows, every other number keeps its value, in workbooks made by
// LibreOffice (both formats), by libxlsxwriter, and by hand for the forms neither writes.
#include <gtest/gtest.h>

#include "import/workbook.h"
#include "tests/import/workbook_files.h"
#include "tests/import/xls_builder.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

using testing::Formatted;

struct Expect {
  const char* address;
  const char* text;
};

void expectCells(const std::string& path, const std::string& sheetName, const std::vector<Expect>& cells) {
  std::unique_ptr<Worksheet> sheet;
  Status s = openWorkbookSheet(path, sheetName, &sheet);
  ASSERT_TRUE(s.ok()) << s.report();
  for (const Expect& e : cells)
    EXPECT_EQ(sheet->cell(e.address), e.text) << path << " " << sheetName << "!" << e.address;
}

// dates.xlsx and dates.xls were made by LibreOffice from make_dates_source.c's workbook.
TEST(CellFormats, WorkbooksMadeByLibreOffice) {
  for (const char* name : {"dates.xlsx", "dates.xls"}) {
    const std::string path = std::string(IMPORT_FIXTURES) + "/" + name;
    expectCells(path, "Values",
                {{"A1", "15/09/2020"},           // dd/mm/yyyy
                 {"B1", "9/15/2020"},            // the built-in short date
                 {"C1", "18:00"},                // hh:mm
                 {"D1", "2020-09-15 12:00:00"},  // a date and time
                 {"E1", "36:00"},                // elapsed hours
                 {"F1", "0.455"},                // 0.00%: the value
                 {"G1", "45.5"},                 // a currency: the value
                 {"H1", "45.5"},                 // 0.000: the value
                 {"I1", "44089"},                // General
                 {"J1", "16/09/2020"}});         // a formula's result in a date format
    expectCells(
        path, "Sheet1",
        {{"F2", "15/09/2020"}, {"G2", "40"}, {"F3", "45"}, {"G3", "12:00"}, {"F4", "45.5"}, {"G4", "40"}});
  }
}

TEST(CellFormats, WorkbookMadeByLibxlsxwriter) {
  testing::TempDir dir;
  const std::string path = dir.file("formats.xlsx");
  ASSERT_TRUE(testing::writeXlsx(
      path,
      testing::SheetRows{
          {Formatted{44089, "dd/mm/yy"}, Formatted{44089, "", 14}, Formatted{0.5, "h:mm AM/PM"},
           Formatted{0.5, "", 20}, Formatted{45, "0.00"}, Formatted{0.45, "0%"},
           Formatted{45.5, "\"Rs \"#,##0.00"}, Formatted{44089, "[$-409]d-mmm-yy;@"}, Formatted{45, "@"},
           Formatted{-1, "dd/mm/yy"}, Formatted{45, "0.00;[Red]-0.00"}, Formatted{44089, "dddd"}}}));
  expectCells(path, "Sheet1",
              {{"A1", "15/09/20"},
               {"B1", "9/15/2020"},
               {"C1", "12:00 PM"},
               {"D1", "12:00"},
               {"E1", "45"},
               {"F1", "0.45"},
               {"G1", "45.5"},
               {"H1", "15-Sep-20"},
               {"I1", "45"},
               {"J1", "#######"},
               {"K1", "45"},
               {"L1", "Tuesday"}});
}

// The 1904 date system, a workbook's own format under a built-in id, and a style the workbook does
// not list.
TEST(CellFormats, HandWrittenXlsxStyles) {
  testing::TempDir dir;
  auto parts = testing::minimalXlsxParts(
      "Sheet1",
      "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>42614</v></c><c r=\"B1\" s=\"2\"><v>44089</v></c>"
      "<c r=\"C1\" s=\"9\"><v>44089</v></c><c r=\"D1\" s=\"1\"><f>A1</f><v>42614</v></c>"
      "<c r=\"E1\" s=\"1\" t=\"s\"><v>0</v></c><c r=\"F1\" s=\"1\" t=\"b\"><v>1</v></c></row>",
      "<si><t>text stays text</t></si>");
  parts["xl/workbook.xml"].replace(parts["xl/workbook.xml"].find("<sheets>"), 8,
                                   "<workbookPr date1904=\"1\"/><sheets>");
  std::string& rels = parts["xl/_rels/workbook.xml.rels"];
  rels.insert(rels.find("</Relationships>"),
              "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
              "relationships/styles\" Target=\"styles.xml\"/>");
  parts["xl/styles.xml"] =
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<numFmts count=\"1\"><numFmt numFmtId=\"14\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"22\"/></cellStyleXfs>"
      "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"2\"/></cellXfs></styleSheet>";
  const std::string path = dir.file("styles.xlsx");
  ASSERT_TRUE(testing::writeZip(path, parts));
  expectCells(path, "Sheet1",
              {{"A1", "2020-09-02"},
               {"B1", "44089"},
               {"C1", "44089"},
               {"D1", "2020-09-02"},
               {"E1", "text stays text"},
               {"F1", "True"}});
}

// Every kind of number record of an .xls, in a style of a date format: the workbook's own (FORMAT),
// a built-in one, and the 1904 date system (DATEMODE).
TEST(CellFormats, XlsNumberRecordsInDateStyles) {
  using namespace testing;
  auto xf = [](uint16_t format) { return record(0x00E0, le16(0) + le16(format) + ByteString(16, '\0')); };
  auto head = [](uint16_t row, uint16_t column, uint16_t style) {
    return le16(row) + le16(column) + le16(style);
  };
  const ByteString format = record(0x041E, le16(164) + le16(8) + ByteString{0} + "dd/mm/yy");
  const ByteString styles = xf(0) + xf(164) + xf(20) + xf(10);  // General, own date, h:mm, 0.00%
  const uint32_t rk44089 = (44089u << 2) | 2u;                  // an integer RK
  const ByteString cells =
      record(0x0203, head(0, 0, 1) + le64double(44089)) +  // NUMBER
      record(0x027E, head(0, 1, 1) + le32(rk44089)) +      // RK
      record(0x00BD, le16(0) + le16(2) + le16(2) + le32((50u << 2) | 3u) +
                         le16(3) +                                               // MULRK: 50/100 in h:mm ...
                         le32(rk44089) + le16(0) + le16(3)) +                    // ... 44089 in General
      record(0x0006, head(0, 4, 1) + le64double(44090) + ByteString(6, '\0')) +  // FORMULA, a number result
      record(0x0203, head(0, 5, 3) + le64double(0.455)) +  // a percentage keeps its value
      record(0x0203, head(0, 6, 7) + le64double(44089));   // a style not listed
  testing::TempDir dir;
  for (bool date1904 : {false, true}) {
    SCOPED_TRACE(date1904 ? "1904" : "1900");
    const ByteString globals = format + styles + (date1904 ? record(0x0022, le16(1)) : ByteString());
    const std::string path = dir.file("formats.xls");
    writeFile(path, compoundFile(workbookStream({BiffSheet{"Sheet1", cells}}, globals)));
    const char* date = date1904 ? "16/09/24" : "15/09/20";
    const char* next = date1904 ? "17/09/24" : "16/09/20";
    expectCells(path, "Sheet1",
                {{"A1", date},
                 {"B1", date},
                 {"C1", "12:00"},
                 {"D1", "44089"},
                 {"E1", next},
                 {"F1", "0.455"},
                 {"G1", "44089"}});
  }
}

}  // namespace
}  // namespace quorvex
