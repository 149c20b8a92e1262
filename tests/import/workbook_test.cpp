// The workbook readers: every kind of cell as the spreadsheet application turns it into text, the
// sheet found by name, and every damaged or foreign file refused with a description, never a crash.
#include <gtest/gtest.h>

#include <algorithm>

#include "import/cell_text.h"
#include "import/workbook.h"
#include "tests/import/workbook_files.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

using testing::Blank;
using testing::Boolean;
using testing::Formula;
using testing::NamedSheet;
using testing::SheetRows;

// An empty text stands both for a blank cell and for an address that names no cell.
struct Expect {
  const char* address;
  const char* text;
};

// EXPECT rather than ASSERT, so one wrong cell does not hide those after it.
void expectCells(const Worksheet& sheet, const std::vector<Expect>& cells, const std::string& what) {
  for (const Expect& e : cells) EXPECT_EQ(sheet.cell(e.address), e.text) << what << " " << e.address;
}

// Returns even when the open failed, because the ASSERT macros cannot be used in a function that
// returns a value. The pointer may then be null, so callers assert it before reading a cell.
std::unique_ptr<Worksheet> open(const std::string& path, const std::string& name = "Sheet1") {
  std::unique_ptr<Worksheet> sheet;
  Status s = openWorkbookSheet(path, name, &sheet);
  EXPECT_TRUE(s.ok()) << s.report();
  return sheet;
}

// 0.1 + 0.2 is 0.30000000000000004 as a double and becomes 0.3 at 15 digits; the 18-digit value
// rounds its tail 345678 to 346. 0.0001 is still written out while 0.00001 takes an exponent, and
// negative zero loses its sign.
TEST(NumberText, AtMostFifteenDigitsAndNoTrailingZeros) {
  static const struct {
    double value;
    const char* text;
  } cases[] = {
      {45, "45"},
      {5.25, "5.25"},
      {15.000000000000002, "15"},
      {0.1 + 0.2, "0.3"},
      {-0.5, "-0.5"},
      {-0.0, "0"},
      {1e20, "1E+20"},
      {0.00001, "1E-05"},
      {0.0001, "0.0001"},
      {12345678, "12345678"},
      {123456789012345678.0, "1.23456789012346E+17"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(CellAddress, LettersThenRow) {
  uint32_t row = 0, column = 0;
  ASSERT_TRUE(parseCellAddress("A2", &row, &column));
  EXPECT_EQ(row, 2u);
  EXPECT_EQ(column, 1u);
  // The last cell of the largest sheet, in lower case: x, f and d count 24, 6 and 4, so the column
  // is 24 * 676 + 6 * 26 + 4 = 16384; the row is 2 to the power 20.
  ASSERT_TRUE(parseCellAddress("xfd1048576", &row, &column));
  EXPECT_EQ(column, 16384u);
  EXPECT_EQ(row, 1048576u);
  // In order: nothing at all, no row, no column, row zero, column 16385, one row too many, a
  // letter after the row, and the dollar signs of an absolute reference.
  for (const char* bad : {"", "A", "2", "A0", "XFE1", "A1048577", "A2B", "$A$2"})
    EXPECT_FALSE(parseCellAddress(bad, &row, &column)) << bad;
}

// A workbook as libxlsxwriter writes it, with shared strings and, in constant-memory mode, inline
// strings: every value kind reads in its own form.
SheetRows valueRows() {
  // Each inner list is one row filled from column A, so the second runs from A2 to N2. kValueCells
  // gives the text for these same places, and the two must change together.
  return {
      {std::string("Degree"), std::string("Exam")},
      {45.0, 5.25, 15.000000000000002, Boolean{true}, Boolean{false}, Formula{"=1+1", 2.0},
       Formula{"=\"a\"&\"b\"", std::string("ab")}, Formula{"=NA()", std::string("#N/A")}, Blank{},
       std::string(" padded "), 1e20, -0.5, std::string("00000001"), 12345678.0},
  };
}

// Also asks around the written cells: C1 right of the shorter first row, O2 past the last column,
// A3 below the last row. Lower-case a2 must find A2, and a text that is no address must read as
// empty instead of failing.
const std::vector<Expect> kValueCells = {
    {"A1", "Degree"},   {"B1", "Exam"},     {"C1", ""},         {"A2", "45"},    {"B2", "5.25"},
    {"C2", "15"},       {"D2", "True"},     {"E2", "False"},    {"F2", "2"},     {"G2", "ab"},
    {"H2", "#N/A"},     {"I2", ""},         {"J2", " padded "}, {"K2", "1E+20"}, {"L2", "-0.5"},
    {"M2", "00000001"}, {"N2", "12345678"}, {"O2", ""},         {"A3", ""},      {"a2", "45"},
    {"not a cell", ""},
};

// A cell looked for from an index gives what the search of the whole sheet gives, whatever the
// order of the questions and wherever the index was left.
TEST(Worksheet, CellsLookedForFromAnIndexAreTheCellsAtTheirPlace) {
  Worksheet sheet;
  // Put out of order, with gaps, a place put twice (the later kept) and an emptied one.
  const struct {
    uint32_t row, column;
    const char* text;
  } put[] = {{5, 2, "e2"}, {2, 1, "b1"}, {2, 7, "b7"}, {3, 1, "c1"}, {2, 3, "old"}, {2, 3, "b3"},
             {40, 1, "x1"}, {4, 4, "gone"}, {4, 4, ""}, {1, 16384, "last"}};
  for (const auto& p : put) ASSERT_TRUE(sheet.put(p.row, p.column, p.text));
  sheet.finish();
  std::vector<std::pair<uint32_t, uint32_t>> places;
  // 41 rows by 7 columns make 287 places. Row 41 lies below the last filled row and nothing is put
  // in column 8, so misses are asked for as well as hits.
  for (uint32_t r = 1; r <= 41; ++r)
    for (uint32_t c : {1u, 2u, 3u, 4u, 7u, 8u, 16384u}) places.emplace_back(r, c);
  // The orders differ in where one lookup leaves the index for the next: before the wanted cell,
  // after it, on the same place, or many rows away, as from row 40 to row 2.
  const struct {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> order;
  } orders[] = {
      {"the sheet's order", places},
      {"backwards", {places.rbegin(), places.rend()}},
      {"each place twice", [&] {
         std::vector<std::pair<uint32_t, uint32_t>> twice;
         for (const auto& p : places) twice.insert(twice.end(), {p, p});
         return twice;
       }()},
      {"rows skipped back and forth", {{40, 1}, {2, 1}, {5, 2}, {3, 1}, {2, 7}, {41, 1}, {1, 16384}, {2, 3}}},
  };
  for (const auto& o : orders) {
    // Starts at zero for each order and is then carried from lookup to lookup, since cellFrom
    // takes it by pointer. The expected text comes from cell, which is given no index.
    size_t from = 0;
    // Counts hits, because two lookups that both gave empty text throughout would otherwise agree
    // and pass. The ten puts leave seven filled places, so the forward order finds 7 and the
    // doubled one 14.
    size_t found = 0;
    for (const auto& [r, c] : o.order) {
      EXPECT_EQ(sheet.cellFrom(r, c, &from), sheet.cell(r, c)) << o.name << " row " << r << " column " << c;
      found += !sheet.cell(r, c).empty();
    }
    EXPECT_GT(found, 0u) << o.name;
  }
  size_t beyond = 1000;  // an index past the cells
  EXPECT_EQ(sheet.cellFrom(2, 7, &beyond), "b7");
  EXPECT_EQ(sheet.cellFrom(2, 3, &beyond), "b3");
  EXPECT_EQ(sheet.cellFrom(4, 4, &beyond), "");
}

TEST(XlsxReader, EveryValueKindAsText) {
  // One table of expected texts serves both ways of storing strings, so a difference between them
  // fails in one pass only.
  for (bool inlineStrings : {false, true}) {
    testing::TempDir dir;
    const std::string path = dir.file("values.xlsx");
    ASSERT_TRUE(testing::writeXlsx(path, {NamedSheet{"Sheet1", valueRows()}}, {inlineStrings}));
    auto sheet = open(path);
    ASSERT_TRUE(sheet);
    expectCells(*sheet, kValueCells, inlineStrings ? "inline strings" : "shared strings");
  }
}

TEST(XlsxReader, FindsTheSheetByNameWithoutRegardToCase) {
  testing::TempDir dir;
  const std::string path = dir.file("sheets.xlsx");
  // The wanted sheet comes second and is spelled "sheet1" while open asks for "Sheet1", so taking
  // the first sheet or comparing case exactly would fail here.
  ASSERT_TRUE(testing::writeXlsx(
      path, {NamedSheet{"Other", {{std::string("other")}}}, NamedSheet{"sheet1", {{std::string("mine")}}}}));
  auto sheet = open(path);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->cell("A1"), "mine");

  std::unique_ptr<Worksheet> none;
  Status s = openWorkbookSheet(path, "Sheet2", &none);
  EXPECT_EQ(s.number(), errnum::kSubscriptOutOfRange);
  EXPECT_EQ(s.description(), "The workbook '" + path + "' has no worksheet named 'Sheet2'");
  EXPECT_FALSE(none);
}

// Forms that other programs write and libxlsxwriter does not.
TEST(XlsxReader, HandWrittenForms) {
  // A row or cell without r takes the place after the one before it: the first case fills A1, B1
  // and A2, and a bare cell after C2 lands in D2.
  static const struct {
    const char* name;
    // The t of a cell decides how its value is read: b is a boolean, e an error, s an index into
    // the shared strings, str a formula's text, inlineStr text held in the cell itself, and n or
    // no t a number.
    const char* sheetData;
    // Indexes count the si elements from zero, so index 1 is the second: its runs "bo" and "ld "
    // join to "bold ", and the text under rPh is left out.
    const char* sharedStrings;
    // In the last case D83D and DE00 are a surrogate pair: 0x10000 + 0x3D * 0x400 + 0x200 =
    // 0x1F600, in UTF-8 the bytes F0 9F 98 80. _x005F_ gives an underscore, and the "_x0041_" that
    // results must not be decoded again.
    std::vector<Expect> cells;
  } cases[] = {
      {"cells and rows without r",
       "<row><c><v>1</v></c><c><v>2</v></c></row><row><c t=\"b\"><v>1</v></c></row>",
       "",
       {{"A1", "1"}, {"B1", "2"}, {"A2", "True"}, {"C1", ""}}},
      {"cell without r after one with r",
       "<row r=\"2\"><c r=\"C2\"><v>3</v></c><c><v>4</v></c></row>",
       "",
       {{"C2", "3"}, {"D2", "4"}, {"A2", ""}}},
      {"error cell",
       "<row r=\"2\"><c r=\"A2\" t=\"e\"><f>NA()</f><v>#N/A</v></c></row>",
       "",
       {{"A2", "#N/A"}}},
      {"formula with text result",
       "<row r=\"2\"><c r=\"A2\" t=\"str\"><f>B2&amp;\"x\"</f><v>4x</v></c></row>",
       "",
       {{"A2", "4x"}}},
      {"formula never calculated", "<row r=\"2\"><c r=\"A2\"><f>1+1</f></c></row>", "", {{"A2", ""}}},
      {"explicit number type", "<row r=\"2\"><c r=\"A2\" t=\"n\"><v>4.5E1</v></c></row>", "", {{"A2", "45"}}},
      {"rich text shared string without its phonetic guide",
       "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\" t=\"s\"><v>0</v></c></row>",
       "<si><t>plain</t></si><si><r><rPr><b/></rPr><t>bo</t></r><r><t xml:space=\"preserve\">ld </t></r>"
       "<rPh sb=\"0\" eb=\"1\"><t>guide</t></rPh></si>",
       {{"A2", "bold "}, {"B2", "plain"}}},
      {"inline rich text",
       "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r></is></c></row>",
       "",
       {{"A2", "ab"}}},
      {"escaped text",
       "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a &amp; b, &lt;c&gt;</t></is></c></row>",
       "",
       {{"A2", "a & b, <c>"}}},
      {"boolean false", "<row r=\"2\"><c r=\"A2\" t=\"b\"><v>0</v></c></row>", "", {{"A2", "False"}}},
      // As the spreadsheet application writes a carriage return, a character beyond the basic
      // plane and a literal "_x0041_"; a malformed escape stays as it is.
      {"characters escaped by the file format",
       "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\" t=\"inlineStr\"><is><t>_xD83D__xDE00_ 5</t></is></c>"
       "<c r=\"C2\" t=\"str\"><f>D2</f><v>_x005F_x0041_</v></c><c r=\"D2\" t=\"s\"><v>1</v></c></row>",
       "<si><t>45_x000D_</t></si><si><t>_x00G1_ _x004</t></si>",
       {{"A2", "45\r"}, {"B2", "\xF0\x9F\x98\x80 5"}, {"C2", "_x0041_"}, {"D2", "_x00G1_ _x004"}}},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    const std::string path = dir.file("hand.xlsx");
    ASSERT_TRUE(testing::writeZip(path, testing::minimalXlsxParts("Sheet1", c.sheetData, c.sharedStrings)));
    auto sheet = open(path);
    ASSERT_TRUE(sheet) << c.name;
    expectCells(*sheet, c.cells, c.name);
  }
}

TEST(XlsxReader, PackageWithoutRelationshipsAndWithAbsoluteTargets) {
  testing::TempDir dir;
  auto parts = testing::minimalXlsxParts("Sheet1", "<row r=\"2\"><c r=\"A2\"><v>7</v></c></row>");
  // Without the root relationships the reader has to find the workbook part some other way.
  parts.erase("_rels/.rels");
  std::string& rels = parts["xl/_rels/workbook.xml.rels"];
  // 19 is the length of the text being replaced, from Target to the slash. The new target begins
  // with a slash and so counts from the package root, not from the xl folder. If the text were not
  // there, replace would throw on npos, so the test cannot pass on an unedited part.
  rels.replace(rels.find("Target=\"worksheets/"), 19, "Target=\"/xl/worksheets/");
  const std::string path = dir.file("bare.xlsx");
  ASSERT_TRUE(testing::writeZip(path, parts));
  auto sheet = open(path);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->cell("A2"), "7");
}

TEST(XlsReader, FixtureMadeByLibreOffice) {
  const std::string path = std::string(IMPORT_FIXTURES) + "/college.xls";
  auto sheet = open(path);
  ASSERT_TRUE(sheet);
  expectCells(*sheet,
              {{"A1", "Degree"},
               {"A2", "D1"},
               {"D2", "00000001"},
               {"F2", "45.5"},
               {"G2", "40"},
               {"H2", ""},
               {"C3", ""},
               {"F3", "45"},
               {"G3", "x"},
               {"A4", ""}},
              "Sheet1");
  // The same values as the second row of valueRows, less its blank and its text of zeros, so both
  // file formats are held to the same texts.
  auto values = open(path, "VALUES");
  ASSERT_TRUE(values);
  expectCells(*values,
              {{"A1", "45"},
               {"B1", "5.25"},
               {"C1", "15"},
               {"D1", "True"},
               {"E1", "False"},
               {"F1", "2"},
               {"G1", "ab"},
               {"H1", "#N/A"},
               {"I1", " padded "},
               {"J1", "1E+20"},
               {"K1", "-0.5"},
               {"L1", "12345678"},
               {"M1", ""}},
              "Values");
  std::unique_ptr<Worksheet> none;
  EXPECT_EQ(openWorkbookSheet(path, "Sheet9", &none).number(), errnum::kSubscriptOutOfRange);
}

// A string table that runs over many records, characters beyond Latin-1, and a workbook stream in
// the compound file's large sectors (college.xls has its stream in the small ones).
TEST(XlsReader, LongStringTableAndBothNumberForms) {
  auto sheet = open(std::string(IMPORT_FIXTURES) + "/strings.xls");
  ASSERT_TRUE(sheet);
  // Row 44, for example: 44 % 3 is 2 and 44 % 40 is 4, so A44 holds "s44-", the Tamil word and
  // "xxxx". The number makes each text different, so a string taken from the wrong index shows.
  for (int i = 1; i <= 1500; ++i) {
    const std::string word = i % 3 == 1   ? "caf\xC3\xA9"
                             : i % 3 == 2 ? "\xE0\xAE\x86\xE0\xAE\xA9\xE0\xAE\xA8\xE0\xAE\xA4\xE0\xAF\x8D"
                                          : "plain";
    const std::string text =
        "s" + std::to_string(i) + "-" + word + std::string(static_cast<size_t>(i % 40), 'x');
    const std::string n = std::to_string(i);
    ASSERT_EQ(sheet->cell("A" + n), text) << n;
    // Quarters and halves are exact in binary, so no rounding blurs the comparison: B1 is "0.25"
    // and D3 is "1.5".
    ASSERT_EQ(sheet->cell("B" + n), numberText(i * 0.25)) << n;
    ASSERT_EQ(sheet->cell("C" + n), "-" + n) << n;
    ASSERT_EQ(sheet->cell("D" + n), numberText(i * 0.5)) << n;
  }
  // 1500 rows of four cells, so nothing beyond the cells checked above was read.
  EXPECT_EQ(sheet->cellCount(), 6000u);
}

// Files that are no workbook, or damaged ones: a failure naming the file, never a crash.
TEST(Workbook, RefusesWhatItCannotRead) {
  testing::TempDir dir;
  const std::string good = dir.file("good.xlsx");
  ASSERT_TRUE(testing::writeXlsx(good, SheetRows{{std::string("x")}}));
  const std::string xlsBytes = testing::readFile(std::string(IMPORT_FIXTURES) + "/college.xls");
  const std::string xlsxBytes = testing::readFile(good);
  // Replaces or adds one part of an otherwise complete package, so the refusal can be put down to
  // that part.
  auto withPart = [](const std::string& name, const std::string& content) {
    auto parts = testing::minimalXlsxParts("Sheet1", "");
    parts[name] = content;
    return parts;
  };
  static const std::string kOle2Magic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

  struct Case {
    std::string name;
    std::string bytes;                         // written as is, unless parts are given
    std::map<std::string, std::string> parts;  // a zip of these parts
    int number;
    // A piece of the description. All these cases share one error number, so this text is what
    // tells which check refused the file.
    std::string says;
  };
  // The cases fail at different depths: content of no known format, a container that is cut short
  // or holds no workbook, and a readable package with one wrong or absent part.
  const std::vector<Case> cases = {
      {"text file",
       "Degree,Exam\r\nD1,A\r\n",
       {},
       errnum::kApplicationDefined,
       "is not a spreadsheet workbook"},
      {"empty file", "", {}, errnum::kApplicationDefined, "is not a spreadsheet workbook"},
      {"zip of other things",
       "",
       {{"readme.txt", "hello"}},
       errnum::kApplicationDefined,
       "holds no workbook part"},
      {"xlsx cut in half",
       xlsxBytes.substr(0, xlsxBytes.size() / 2),
       {},
       errnum::kApplicationDefined,
       "cannot be read"},
      {"xls cut in half",
       xlsBytes.substr(0, xlsBytes.size() / 2),
       {},
       errnum::kApplicationDefined,
       "cannot be read"},
      {"compound-file magic then nothing",
       kOle2Magic + std::string(504, '\0'),
       {},
       errnum::kApplicationDefined,
       "cannot be read"},
      {"sheet part not XML", "", withPart("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>"),
       errnum::kApplicationDefined, "is not well-formed XML"},
      {"shared string that is not there", "",
       withPart("xl/worksheets/sheet1.xml",
                "<worksheet><sheetData><row><c t=\"s\"><v>3</v></c></row></sheetData></worksheet>"),
       errnum::kApplicationDefined, "refers to shared string '3'"},
      {"number cell holding text", "",
       withPart("xl/worksheets/sheet1.xml",
                "<worksheet><sheetData><row><c><v>abc</v></c></row></sheetData></worksheet>"),
       errnum::kApplicationDefined, "has a number cell holding 'abc'"},
      {"cell address out of range", "",
       withPart("xl/worksheets/sheet1.xml",
                "<worksheet><sheetData><row><c r=\"A0\"><v>1</v></c></row></sheetData></worksheet>"),
       errnum::kApplicationDefined, "has a cell at 'A0'"},
      {"sheet part missing", "",
       [&] {
         auto p = testing::minimalXlsxParts("Sheet1", "");
         // The parts that refer to the sheet stay, so the workbook still promises a sheet whose
         // content is gone.
         p.erase("xl/worksheets/sheet1.xml");
         return p;
       }(),
       errnum::kApplicationDefined, "is missing"},
  };
  for (const Case& c : cases) {
    // One name for all cases, with an extension of neither format, so the outcomes can differ only
    // by content.
    const std::string path = dir.file("case.bin");
    std::filesystem::remove(path);
    // A case with neither bytes nor parts, the empty file, takes this branch and becomes a file of
    // zero bytes.
    if (c.parts.empty())
      testing::writeFile(path, c.bytes);
    else
      ASSERT_TRUE(testing::writeZip(path, c.parts)) << c.name;
    std::unique_ptr<Worksheet> sheet;
    Status s = openWorkbookSheet(path, "Sheet1", &sheet);
    EXPECT_FALSE(s.ok()) << c.name;
    EXPECT_EQ(s.number(), c.number) << c.name << ": " << s.report();
    EXPECT_NE(s.description().find(c.says), std::string::npos) << c.name << ": " << s.description();
    EXPECT_NE(s.description().find(path), std::string::npos) << c.name << ": " << s.description();
    EXPECT_FALSE(sheet) << c.name;
  }

  std::unique_ptr<Worksheet> sheet;
  // A path with no file behind it has its own error number, apart from the one for files that
  // cannot be read.
  Status missing = openWorkbookSheet(dir.file("nothing.xlsx"), "Sheet1", &sheet);
  EXPECT_EQ(missing.number(), errnum::kFileNotFound);
  EXPECT_NE(missing.description().find("nothing.xlsx"), std::string::npos);
}

// What a failure echoes from the file or its path is shown with its control characters visible:
// a line break in a cell must not forge a line of the message, an escape sequence in a file's
// name must not drive the operator's terminal.
TEST(Workbook, EchoesNoControlCharacters) {
  testing::TempDir dir;
  auto sheetOf = [](const std::string& rowXml) { return testing::minimalXlsxParts("Sheet1", rowXml); };
  static const struct {
    const char* name;
    // Breaks are written as character references because XML turns a literal line break in an
    // attribute into a space; a reference reaches the reader as the real character.
    const char* row;  // inside <sheetData>
    // The doubled backslash is a single one in the text, so the one byte 0x0D must show as the
    // four characters \x0d.
    const char* says;
  } cases[] = {
      {"number cell holding a line break", "<row><c><v>1&#13;&#10;[end]</v></c></row>",
       "has a number cell holding '1\\x0d\\x0a[end]'"},
      {"cell address with a line break", "<row><c r=\"A&#10;1\"><v>1</v></c></row>",
       "has a cell at 'A\\x0a1'"},
      {"row number with a tab", "<row r=\"1&#9;\"><c><v>1</v></c></row>", "has a row numbered '1\\x09'"},
      {"style with a line break", "<row><c s=\"1&#10;\"><v>1</v></c></row>", "has a cell of style '1\\x0a'"},
      {"shared string index with a line break", "<row><c t=\"s\"><v>3&#10;</v></c></row>",
       "refers to shared string '3\\x0a'"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file("case.xlsx");
    std::filesystem::remove(path);
    ASSERT_TRUE(testing::writeZip(path, sheetOf(c.row))) << c.name;
    std::unique_ptr<Worksheet> sheet;
    Status s = openWorkbookSheet(path, "Sheet1", &sheet);
    EXPECT_EQ(s.number(), errnum::kApplicationDefined) << c.name << ": " << s.report();
    EXPECT_NE(s.description().find(c.says), std::string::npos) << c.name << ": " << s.description();
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there,
    // hence below 0x20, and be counted as a control character.
    EXPECT_EQ(std::count_if(s.description().begin(), s.description().end(),
                            [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }),
              0)
        << c.name << ": " << s.description();
  }

  // A path holding an escape sequence, for each failure that names the file.
  const std::string hostile = dir.file("\x1b[2Jcollege");
  const std::string shown = dir.file("\\x1b[2Jcollege");
  // Files are made for three of the extensions; .none is left unwritten for the missing-file case.
  ASSERT_TRUE(testing::writeXlsx(hostile + ".xlsx", SheetRows{{std::string("x")}}));
  testing::writeFile(hostile + ".xls", testing::readFile(std::string(IMPORT_FIXTURES) + "/college.xls"));
  testing::writeFile(hostile + ".txt", "Degree,Exam\r\n");
  static const struct {
    const char* name;
    const char* extension;
    // Two cases carry an escape byte here too, so the check for 0x1B covers the sheet's name as
    // well as the path.
    const char* sheet;
    int number;
  } paths[] = {
      {"missing file", ".none", "Sheet1", errnum::kFileNotFound},
      {"not a workbook", ".txt", "Sheet1", errnum::kApplicationDefined},
      {"xlsx without the sheet", ".xlsx", "Nope\x1b", errnum::kSubscriptOutOfRange},
      {"xls without the sheet", ".xls", "Nope\x1b", errnum::kSubscriptOutOfRange},
  };
  for (const auto& p : paths) {
    std::unique_ptr<Worksheet> sheet;
    Status s = openWorkbookSheet(hostile + p.extension, p.sheet, &sheet);
    EXPECT_EQ(s.number(), p.number) << p.name << ": " << s.report();
    EXPECT_EQ(s.description().find('\x1b'), std::string::npos) << p.name << ": " << s.description();
    // Leaving the path out altogether would satisfy the check above, so its visible form must also
    // be present.
    EXPECT_NE(s.description().find(shown + p.extension), std::string::npos)
        << p.name << ": " << s.description();
  }
}

}  // namespace
}  // namespace quorvex
