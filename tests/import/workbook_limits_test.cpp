// Workbooks beyond what any real one holds are refused with a description, before they cost memory
// or time: a cell's text over the file format's 32,767 characters, a sheet beyond 1,048,576 rows or
// column XFD, a part that decompresses beyond 1 GiB or at an implausible ratio or holds a tag of
// megabytes, a sheet over the cells and text one sheet may keep. A full sheet of real rows stays within them.
// Every hostile workbook is generated here.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <cstring>
#include <filesystem>

#include "import/cell_text.h"
#include "import/workbook.h"
#include "import/workbook_limits.h"
#include "tests/import/hostile_workbooks.h"
#include "tests/import/workbook_files.h"
#include "tests/import/xls_builder.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

// A fragment of the expected description, looked up with find, so the words around it may differ
// from case to case.
const char* const kTooLong = "holds a text of more than 32,767 characters, the most a cell can hold";
const char* const kTagTooLarge = "has a tag of more than 8 MiB, more than any workbook this program reads";
// A row tag whose attribute `spans` holds kAttributeFor8MiBTag characters is exactly 8 MiB long.
const std::string kRowTagHead = "<row r=\"2\" spans=\"";
// Ends the attribute and the tag, then gives the row one cell, A2 with 7, so that a row whose tag
// is accepted has something to read back.
const std::string kRowTagTail = "\"><c r=\"A2\"><v>7</v></c></row>";
// The head is 18 characters and the closing quote and bracket are 2, so the attribute gets
// 8,388,608 - 20 = 8,388,588. The sum uses kRowTagHead, which must therefore stay defined above
// it.
const uint64_t kAttributeFor8MiBTag = (uint64_t{8} << 20) - kRowTagHead.size() - 2;

// Builds the whole text in memory, with one allocation thanks to the reserve.
std::string repeat(const std::string& unit, size_t count) {
  std::string s;
  s.reserve(unit.size() * count);
  for (size_t i = 0; i < count; ++i) s += unit;
  return s;
}

// The text goes into the XML unescaped, so it must not hold a bare ampersand or less-than sign.
std::string inlineCell(const std::string& text) {
  return "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>";
}

// 64 KiB of letters that do not repeat within deflate's 32 KiB window, so that copies of it compress
// no better than text does and stay within the ratio a part is allowed.
std::string lettersBeyondTheCompressionWindow() {
  // Twice the window: when the block is repeated, the nearest equal text lies 64 KiB back, out of
  // deflate's reach.
  std::string letters(64 * 1024, 'A');
  // A fixed start gives the same letters on every run.
  uint32_t state = 12345;
  for (char& c : letters) {
    // Unsigned arithmetic wraps at 32 bits, which this generator relies on. The letter is taken
    // from bit 16 upwards because the low bits of such a sequence repeat after short periods.
    state = state * 1103515245u + 12345u;
    c = static_cast<char>('A' + (state >> 16) % 26);
  }
  return letters;
}

// The sizes a zip archive's central directory states for `part`, set to `size` (the local header
// keeps the true ones): a claim the reader must check before it reads.
void stateSize(std::string* zip, const std::string& part, uint32_t size) {
  // These bytes start an entry of the central directory; a local header starts with others and is
  // passed over.
  const std::string signature("PK\x01\x02", 4);
  for (size_t at = zip->find(signature); at != std::string::npos; at = zip->find(signature, at + 4)) {
    // Two bytes at offset 28, low byte first, give the length of the name that begins at offset
    // 46. The casts keep a byte above 127 from turning negative.
    const size_t nameLength =
        static_cast<unsigned char>((*zip)[at + 28]) | (static_cast<unsigned char>((*zip)[at + 29]) << 8);
    if (zip->compare(at + 46, nameLength, part) != 0) continue;
    // Offset 24 holds the uncompressed size in four bytes, low byte first: (1 << 30) + 1 is
    // written as 01 00 00 40. The compressed size before it stays as it was.
    for (int i = 0; i < 4; ++i) (*zip)[at + 24 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return;
  }
  ADD_FAILURE() << part << " is not in the archive";
}

// One workbook that must be refused, with the reason expected for it. Without a writer, the parts
// alone make up the package.
struct Hostile {
  std::string name;
  std::map<std::string, std::string> parts;
  std::string streamedPart;  // produced by `writer` when set
  testing::PartWriter writer;
  std::string says;
};

const std::string kSheetPart = "xl/worksheets/sheet1.xml";
const std::string kStringsPart = "xl/sharedStrings.xml";

// Some cases lie one step past a bound, to pin down where it is; others lie far past it, to show
// that reading stops early or that the compression ratio is noticed.
std::vector<Hostile> hostileXlsx() {
  const auto sheet = [](const std::string& data, const std::string& strings = "") {
    return testing::minimalXlsxParts("Sheet1", data, strings);
  };
  // A workbook whose styles part holds `styles`.
  const auto stylesWith = [&](const std::string& styles) {
    auto parts = sheet("<row><c s=\"0\"><v>1</v></c></row>");
    std::string& rels = parts["xl/_rels/workbook.xml.rels"];
    // Inserted before the closing tag so that the relationships stay well-formed; this entry is
    // how the workbook points to its styles part.
    rels.insert(rels.find("</Relationships>"),
                "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/styles\" Target=\"styles.xml\"/>");
    parts["xl/styles.xml"] =
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + styles +
        "</styleSheet>";
    return parts;
  };
  // The part consists of the sheet's opening, head, count copies of unit, tail and the sheet's
  // closing, so a row opened in head has to be closed in tail.
  const auto sheetWith = [](std::string unit, uint64_t count, std::string head, std::string tail) {
    return testing::repeated(std::string(testing::kSheetHead) + head, std::move(unit), count,
                             tail + testing::kSheetTail);
  };
  // A repeated stretch is the unit's length times the count: 16 letters by 1 << 19 make 8 MiB, the
  // 64 KiB block by 512 makes 32 MiB, and 16 blanks by 4 << 20 make 64 MiB. A character beyond the
  // basic plane takes two UTF-16 code units, so 16,384 of them count as 32,768, one too many.
  return {
      {"shared string of 32,768 characters",
       sheet("<row><c t=\"s\"><v>0</v></c></row>", "<si><t>" + std::string(32768, 'a') + "</t></si>"),
       "",
       {},
       kTooLong},
      {"shared string of 8 MiB, refused as it is read", sheet("<row><c t=\"s\"><v>0</v></c></row>", "<si/>"),
       kStringsPart,
       testing::repeated("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>",
                         "abcdefghijklmnop", 1u << 19, "</t></si></sst>"),
       kTooLong},
      {"inline text of 32,768 characters", sheet(inlineCell(std::string(32768, 'a'))), "", {}, kTooLong},
      {"inline text of 16,384 characters beyond the basic plane (32,768 code units)",
       sheet(inlineCell(repeat("\xF0\x9F\x98\x80", 16384))),
       "",
       {},
       kTooLong},
      {"rich-text runs that join to 32,768 characters",
       sheet("<row><c t=\"inlineStr\"><is><r><t>" + std::string(16384, 'a') + "</t></r><r><t>" +
             std::string(16384, 'b') + "</t></r></is></c></row>"),
       "",
       {},
       kTooLong},
      {"a number of 300,000 digits",
       sheet("<row><c><v>" + std::string(300000, '9') + "</v></c></row>"),
       "",
       {},
       kTooLong},
      {"a row numbered 1,048,577",
       sheet("<row r=\"1048577\"><c><v>1</v></c></row>"),
       "",
       {},
       "has a row beyond row 1,048,576, the last a sheet can have"},
      {"1,048,577 rows without numbers", sheet(""), kSheetPart, sheetWith("<row/>", 1048577, "", ""),
       "has a row beyond row 1,048,576, the last a sheet can have"},
      {"a cell in column XFE",
       sheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"),
       "",
       {},
       "has a cell at 'XFE1'"},
      {"16,385 cells in a row without addresses", sheet(""), kSheetPart,
       sheetWith("<c><v>1</v></c>", 16385, "<row>", "</row>"),
       "has a row of more than 16,384 cells, beyond column XFD, the last a sheet can have"},
      {"a cell address of 9 MiB", sheet(""), kSheetPart,
       sheetWith("A", 9u << 20, "<row><c r=\"", "\"/></row>"), kTagTooLarge},
      {"a cell address of 32 MiB that compresses as little as text, refused as it is read", sheet(""),
       kSheetPart, sheetWith(lettersBeyondTheCompressionWindow(), 512, "<row><c r=\"", "\"/></row>"),
       kTagTooLarge},
      {"an element name of 9 MiB", sheet(""), kSheetPart, sheetWith("a", 9u << 20, "<row><", "/></row>"),
       kTagTooLarge},
      {"a comment of 9 MiB", sheet(""), kSheetPart, sheetWith("a", 9u << 20, "<!-- ", " -->"), kTagTooLarge},
      {"a tag of 8 MiB and one byte", sheet(""), kSheetPart,
       sheetWith("A", kAttributeFor8MiBTag + 1, kRowTagHead, kRowTagTail), kTagTooLarge},
      {"a shared string's tag of 9 MiB", sheet("<row><c t=\"s\"><v>0</v></c></row>", "<si/>"), kStringsPart,
       testing::repeated("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si x=\"",
                         "A", 9u << 20, "\"><t>a</t></si></sst>"),
       kTagTooLarge},
      {"a number format of 256 characters",
       stylesWith("<numFmts><numFmt numFmtId=\"164\" formatCode=\"" + std::string(256, '0') +
                  "\"/></numFmts>"),
       "",
       {},
       "has a number format of more than 255 characters"},
      {"65,537 cell styles",
       stylesWith("<cellXfs>" + repeat("<xf numFmtId=\"14\"/>", 65537) + "</cellXfs>"),
       "",
       {},
       "has more than 65,536 cell styles"},
      {"65,537 number formats",
       stylesWith("<numFmts>" +
                  [] {
                    std::string formats;
                    // Ids 0 to 65536 inclusive are 65,537 formats, one over the bound. No id
                    // repeats, so the count does not hang on how duplicates are treated.
                    for (int id = 0; id <= 65536; ++id)
                      formats += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"0\"/>";
                    return formats;
                  }() +
                  "</numFmts>"),
       "",
       {},
       "has more than 65,536 number formats"},
      {"a sheet of 64 MiB of blanks, from a few kilobytes", sheet(""), kSheetPart,
       sheetWith("                ", 4u << 20, "", ""),
       "more than 100 times its compressed size: it is no real workbook"},
      {"shared strings of 64 MiB of empty strings, from a few kilobytes", sheet("", "<si/>"), kStringsPart,
       testing::repeated("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">", "<si/>",
                         (64u << 20) / 5, "</sst>"),
       "more than 100 times its compressed size: it is no real workbook"},
  };
}

TEST(WorkbookLimits, HostileXlsxRefusedWithADescription) {
  testing::TempDir dir;
  for (const Hostile& h : hostileXlsx()) {
    SCOPED_TRACE(h.name);
    const std::string path = dir.file("hostile.xlsx");
    // The cases share one path, so the previous workbook is removed before the next is written.
    std::filesystem::remove(path);
    if (h.writer) {
      std::string error;
      ASSERT_TRUE(testing::writeZipStreamed(path, h.parts, h.streamedPart, h.writer, &error)) << error;
    } else {
      ASSERT_TRUE(testing::writeZip(path, h.parts));
    }
    std::unique_ptr<Worksheet> sheet;
    Status s = openWorkbookSheet(path, "Sheet1", &sheet);
    // The error number alone would not tell one limit from another, so the description must also
    // name the file and give the reason belonging to this case.
    EXPECT_EQ(s.number(), errnum::kApplicationDefined) << s.report();
    EXPECT_NE(s.description().find("The workbook '" + path + "' cannot be read: "), std::string::npos)
        << s.description();
    EXPECT_NE(s.description().find(h.says), std::string::npos) << s.description();
    // A refused workbook leaves the caller no half-read sheet.
    EXPECT_FALSE(sheet);
  }
}

// A value the description quotes (an address, a style, a part's name) may be of megabytes: the
// description shows its first 80 characters and its length, and stays a line.
TEST(WorkbookLimits, HostileValuesQuotedInALine) {
  const std::string ellipsis = "\xe2\x80\xa6";
  const std::string mebibytes4 = std::string(4u << 20, '9');
  // Only the relationship changes; the sheet stays in the archive under its usual name, so the new
  // target leads to no part.
  const auto withSheetPart = [](std::string target) {
    auto parts = testing::minimalXlsxParts("Sheet1", "");
    std::string& rels = parts["xl/_rels/workbook.xml.rels"];
    rels.replace(rels.find("worksheets/sheet1.xml"), std::strlen("worksheets/sheet1.xml"), target);
    return parts;
  };
  // The length stated is that of the whole value, not of the 80 characters shown. The row number
  // ends in an x, which makes it no number and 4,194,305 characters long. For the missing part,
  // the 14 characters of xl/worksheets/ count too: with 66 nines they make the 80 shown, and
  // 4,194,304 + 14 = 4,194,318.
  const struct {
    const char* name;
    std::map<std::string, std::string> parts;  // none: the cell address of 4 MiB
    std::string says;
  } cases[] = {
      {"a cell address of 4 MiB",
       {},
       "its part 'xl/worksheets/sheet1.xml' has a cell at '" + std::string(80, 'A') + ellipsis +
           " (4,194,304 characters)'"},
      {"a row number of 4 MiB", testing::minimalXlsxParts("Sheet1", "<row r=\"" + mebibytes4 + "x\"/>"),
       "its part 'xl/worksheets/sheet1.xml' has a row numbered '" + std::string(80, '9') + ellipsis +
           " (4,194,305 characters)'"},
      {"a cell style of 4 MiB",
       testing::minimalXlsxParts("Sheet1", "<row><c s=\"" + mebibytes4 + "\"><v>1</v></c></row>"),
       "its part 'xl/worksheets/sheet1.xml' has a cell of style '" + std::string(80, '9') + ellipsis +
           " (4,194,304 characters)'"},
      {"a shared string reference of 200,000 digits",
       testing::minimalXlsxParts("Sheet1",
                                 "<row><c t=\"s\"><v>" + std::string(200000, '9') + "</v></c></row>",
                                 "<si><t>a</t></si>"),
       "its part 'xl/worksheets/sheet1.xml' refers to shared string '" + std::string(80, '9') + ellipsis +
           " (200,000 characters)', which it does not hold"},
      {"a number cell of 200,000 letters",
       testing::minimalXlsxParts("Sheet1", "<row><c><v>" + std::string(200000, 'x') + "</v></c></row>"),
       "its part 'xl/worksheets/sheet1.xml' has a number cell holding '" + std::string(80, 'x') + ellipsis +
           " (200,000 characters)'"},
      {"a sheet part named in 4 MiB", withSheetPart("worksheets/" + mebibytes4),
       "its part 'xl/worksheets/" + std::string(66, '9') + ellipsis + " (4,194,318 characters)' is missing"},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("quoting.xlsx");
    std::filesystem::remove(path);
    std::string error;
    // An empty map marks the long cell address, whose workbook has a helper of its own.
    if (c.parts.empty())
      ASSERT_TRUE(testing::writeLongCellAddressWorkbook(path, 4u << 20, &error)) << error;
    else
      ASSERT_TRUE(testing::writeZip(path, c.parts));
    std::unique_ptr<Worksheet> sheet;
    Status s = openWorkbookSheet(path, "Sheet1", &sheet);
    EXPECT_EQ(s.number(), errnum::kApplicationDefined);
    // Compared whole, so that no more of the long value can slip in unnoticed.
    EXPECT_EQ(s.description(), "The workbook '" + path + "' cannot be read: " + c.says);
    // Only the path may lengthen the description; 250 bytes cover the fixed words and the
    // shortened value.
    EXPECT_LT(s.description().size(), path.size() + 250);
  }
}

TEST(WorkbookLimits, PartStatingMoreThanOneGibibyteRefusedBeforeItIsRead) {
  testing::TempDir dir;
  const std::string path = dir.file("claims.xlsx");
  // An ordinary workbook of one cell. Only the size claimed for its sheet is changed afterwards,
  // so the refusal must come from the claim and not from the content.
  ASSERT_TRUE(testing::writeZip(path, testing::minimalXlsxParts("Sheet1", "<row><c><v>1</v></c></row>")));
  std::string zip = testing::readFile(path);
  // One byte more than 1 GiB.
  stateSize(&zip, kSheetPart, (1u << 30) + 1);
  testing::writeFile(path, zip);
  std::unique_ptr<Worksheet> sheet;
  Status s = openWorkbookSheet(path, "Sheet1", &sheet);
  EXPECT_EQ(s.number(), errnum::kApplicationDefined);
  EXPECT_NE(s.description().find("its part '" + kSheetPart + "' decompresses to more than 1 GiB"),
            std::string::npos)
      << s.description();
}

// The largest of each kind still reads.
TEST(WorkbookLimits, AtTheLimitsStillRead) {
  // Were bytes counted, 32,767 of these would come to 98,301 and be refused; the limit counts
  // UTF-16 code units.
  const std::string tamil = "\xE0\xAE\x86";  // three bytes in UTF-8, one code unit
  // Each case names the cell to read and the full text expected there, so a value cut short at a
  // limit fails as well. The 32,767 escapes take 229,369 characters in the XML but decode to one
  // each, which shows that the limit applies to the decoded text.
  const struct {
    const char* name;
    std::string sheetData;
    std::string strings;
    const char* address;
    std::string text;
  } cases[] = {
      {"inline text of 32,767 characters", inlineCell(std::string(32767, 'a')), "", "A2",
       std::string(32767, 'a')},
      {"shared string of 32,767 characters of three bytes",
       "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c></row>", "<si><t>" + repeat(tamil, 32767) + "</t></si>",
       "B2", repeat(tamil, 32767)},
      {"32,767 escaped carriage returns", inlineCell(repeat("_x000D_", 32767)), "", "A2",
       std::string(32767, '\r')},
      {"the last row and the last column", "<row r=\"1048576\"><c r=\"XFD1048576\"><v>7</v></c></row>", "",
       "XFD1048576", "7"},
      {"a tag of 8 MiB", kRowTagHead + std::string(kAttributeFor8MiBTag, 'A') + kRowTagTail, "", "A2", "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const std::string path = dir.file("limit.xlsx");
    ASSERT_TRUE(testing::writeZip(path, testing::minimalXlsxParts("Sheet1", c.sheetData, c.strings)));
    std::unique_ptr<Worksheet> sheet;
    Status s = openWorkbookSheet(path, "Sheet1", &sheet);
    ASSERT_TRUE(s.ok()) << s.report();
    EXPECT_EQ(sheet->cell(c.address), c.text);
  }
}

TEST(WorkbookLimits, XlsTextBeyondTheLimitRefused) {
  using namespace testing;
  testing::TempDir dir;
  // The builders count rows and columns from 0, so row 1, column 0 is A2, the cell read back
  // below. Text within the cell and text in the shared table are tried separately, as they are
  // stored in different records.
  const struct {
    const char* name;
    ByteString records;
    // The shared string table, empty where the cell carries its own text. When filled it states
    // two counts of 1, then the string's length of 32,768 and a flag byte of 0, meaning one byte
    // per character.
    ByteString sst;
    bool refused;
  } cases[] = {
      {"text cell of 32,768 characters", label(1, 0, std::string(32768, 'a')), {}, true},
      {"text cell of 32,767 characters", label(1, 0, std::string(32767, 'a')), {}, false},
      {"shared string of 32,768 characters", labelSst(1, 0, 0),
       record(0x00FC, le32(1) + le32(1) + le16(32768) + std::string(1, '\0') + std::string(32768, 'a')),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("text.xls");
    writeFile(path, compoundFile(workbookStream({BiffSheet{"Sheet1", c.records}}, {}, c.sst)));
    std::unique_ptr<Worksheet> sheet;
    Status s = openWorkbookSheet(path, "Sheet1", &sheet);
    if (c.refused) {
      EXPECT_EQ(s.number(), errnum::kApplicationDefined);
      EXPECT_NE(s.description().find(kTooLong), std::string::npos) << s.description();
    } else {
      ASSERT_TRUE(s.ok()) << s.report();
      EXPECT_EQ(sheet->cell("A2").size(), 32767u);
    }
  }
}

// What one sheet keeps: cells and their text, each up to its bound.
TEST(WorkbookLimits, SheetKeepsNoMoreThanItsCellsAndText) {
  {
    // All cells share one short text, so the bound on cells is reached while the bound on text is
    // still far off.
    Worksheet sheet;
    Worksheet::TextId shared = 0;
    ASSERT_TRUE(sheet.keep("45", &shared));
    size_t put = 0;
    // Seventeen columns over all rows would be 17,825,792 cells, so the loop must meet the bound
    // of 16,777,216; sixteen would only just fill it. Refused cells are not counted, and the loop
    // ends after the row in which the sheet became full.
    for (uint32_t row = 1; row <= workbook_limits::kMaxRows && sheet.full().empty(); ++row)
      for (uint32_t column = 1; column <= 17; ++column)
        if (sheet.putKept(row, column, shared)) ++put;
    EXPECT_EQ(put, workbook_limits::kMaxCells);
    EXPECT_EQ(sheet.full(),
              "holds more than 16,777,216 cells and strings, more than this program reads from one sheet");
    // finish comes before reading. What was put before the refusal can still be read.
    sheet.finish();
    EXPECT_EQ(sheet.cell(1, 1), "45");
    EXPECT_EQ(sheet.cellCount(), workbook_limits::kMaxCells);
  }
  {
    Worksheet sheet;
    const std::string text(32767, 'x');
    size_t kept = 0;
    Worksheet::TextId id = 0;
    while (sheet.keep(text, &id)) ++kept;
    // Equal text is kept anew on each call and counted in full: 8,192 texts of 32,767 bytes fit
    // into 256 MiB, and the 8,192 bytes left over are too few for another.
    EXPECT_EQ(kept, workbook_limits::kMaxTextBytes / text.size());
    EXPECT_EQ(sheet.full(), "holds more than 256 MiB of text, more than this program reads from one sheet");
  }
}

// Many cells may share one long string without its text being kept more than once, and a later cell
// at a place replaces an earlier one.
TEST(WorkbookLimits, SharedTextKeptOnceAndTheLastCellAtAPlaceWins) {
  Worksheet sheet;
  Worksheet::TextId id = 0;
  ASSERT_TRUE(sheet.keep(std::string(32767, 's'), &id));
  // Copied for each cell, the text would exceed 3 GB, far over what a sheet may keep, and these
  // puts would fail long before the last row.
  for (uint32_t row = 1; row <= 100000; ++row) ASSERT_TRUE(sheet.putKept(row, 2, id));
  ASSERT_TRUE(sheet.put(5, 1, "first"));
  // Row 3 comes after row 5, so the sheet cannot rely on cells arriving in order.
  ASSERT_TRUE(sheet.put(3, 1, "earlier row, later in the file"));
  ASSERT_TRUE(sheet.put(5, 1, "second"));
  ASSERT_TRUE(sheet.put(7, 1, "dropped"));
  // An empty text replaces the earlier one like any other, and so empties the cell.
  ASSERT_TRUE(sheet.put(7, 1, ""));
  sheet.finish();
  EXPECT_EQ(sheet.cell(100000, 2).size(), 32767u);
  EXPECT_EQ(sheet.cell("A5"), "second");
  EXPECT_EQ(sheet.cell("A3"), "earlier row, later in the file");
  EXPECT_EQ(sheet.cell("A7"), "");
  // The 100,000 cells of column B plus A3 and A5: the second put at A5 adds none, and the emptied
  // A7 is not counted.
  EXPECT_EQ(sheet.cellCount(), 100002u);
}

// A full sheet of the college layout, as libxlsxwriter writes it row by row: 1,048,576 rows.
TEST(WorkbookLimits, FullSheetOfRealRowsReads) {
  testing::TempDir dir;
  const std::string path = dir.file("full.xlsx");
  lxw_workbook_options options = {};
  // Rows are flushed as the writing moves on, so a full sheet needs little memory here; in return
  // they must be written in ascending order.
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
  ASSERT_NE(book, nullptr);
  lxw_worksheet* ws = workbook_add_worksheet(book, "Sheet1");
  const char* titles[] = {"Degree", "Exam", "AnsBook", "RegNo", "QPCode", "M1", "M2"};
  for (lxw_col_t c = 0; c < 7; ++c) worksheet_write_string(ws, 0, c, titles[c], nullptr);
  char text[32];
  // libxlsxwriter counts rows from 0 and row 0 holds the titles, so r ends at 1,048,575, which is
  // row 1,048,576 of the sheet.
  for (lxw_row_t r = 1; r < workbook_limits::kMaxRows; ++r) {
    worksheet_write_string(ws, r, 0, "BSC", nullptr);
    worksheet_write_string(ws, r, 1, "B", nullptr);
    worksheet_write_number(ws, r, 2, r % 977, nullptr);
    // Always eight digits, and written as text, while the column before it holds number cells; the
    // sheet mixes both kinds in each row.
    std::snprintf(text, sizeof text, "%08u", 10000000u + r);
    worksheet_write_string(ws, r, 3, text, nullptr);
    std::snprintf(text, sizeof text, "QP%u", r % 40);
    worksheet_write_string(ws, r, 4, text, nullptr);
    // The remainder runs from 0 to 160, so the values run from 0 to 80 in halves and bring
    // fractions as well as whole numbers.
    worksheet_write_number(ws, r, 5, (r * 7 % 161) / 2.0, nullptr);
    worksheet_write_number(ws, r, 6, r * 13 % 81, nullptr);
  }
  // Closing completes the file, so it has to come before the workbook is opened for reading.
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

  std::unique_ptr<Worksheet> sheet;
  Status s = openWorkbookSheet(path, "Sheet1", &sheet);
  ASSERT_TRUE(s.ok()) << s.report();
  // 7,340,032 cells with the titles, less than half of what one sheet may keep.
  EXPECT_EQ(sheet->cellCount(), 7u * workbook_limits::kMaxRows);
  const uint32_t last = workbook_limits::kMaxRows;
  // Worksheet counts rows from 1 and the writer from 0, so the last row was written with r =
  // 1,048,575. That gives 11048575 in column 4, 35 / 2 = 17.5 in column 6 and 66 in column 7.
  const uint32_t r = last - 1;
  EXPECT_EQ(sheet->cell(last, 1), "BSC");
  EXPECT_EQ(sheet->cell(last, 4), std::to_string(10000000u + r));
  EXPECT_EQ(sheet->cell(last, 6), numberText((r * 7 % 161) / 2.0));
  EXPECT_EQ(sheet->cell(last, 7), numberText(r * 13 % 81));
  // Nothing was written in column 8; a place without a cell reads as empty text.
  EXPECT_EQ(sheet->cell(last + 0, 8), "");
}

}  // namespace
}  // namespace quorvex
