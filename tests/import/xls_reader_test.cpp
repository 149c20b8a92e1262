// The .xls reader on hand-made workbook streams: each cell record it reads, strings split over
// records, and each kind of damage refused with its description.
#include <gtest/gtest.h>

#include "import/workbook.h"
#include "tests/import/workbook_files.h"
#include "tests/import/xls_builder.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

using namespace quorvex::testing;

Status readBytes(const ByteString& bytes, std::unique_ptr<Worksheet>* sheet) {
  TempDir dir;
  const std::string path = dir.file("made.xls");
  writeFile(path, bytes);
  return openWorkbookSheet(path, "Sheet1", sheet);
}

TEST(XlsRecords, EachCellRecordAsText) {
  const ByteString cells =
      number(1, 0, 15.000000000000002) + label(1, 1, "caf\xE9") + boolErr(1, 2, 1, false) +
      boolErr(1, 3, 0, false) + boolErr(1, 4, 0x2A, true) + boolErr(1, 5, 0x07, true) +
      // RK: 45 as a whole number, 525 / 100, and 0.25 as the high bits of a double.
      mulRk(2, 0, {(45u << 2) | 2u, (525u << 2) | 3u, 0x3FD00000u}) + formulaNumber(3, 0, 2) +
      formulaSpecial(3, 1, 0, 0) + stringRecord("ab") + formulaSpecial(3, 2, 1, 1) +
      formulaSpecial(3, 3, 2, 0x2A) + formulaSpecial(3, 4, 3, 0) + labelSst(4, 0, 0) + labelSst(4, 1, 1);
  // The first string's characters run into a CONTINUE record that switches them to two bytes each;
  // the second string starts in a further CONTINUE record.
  const ByteString sst = record(0x00FC, le32(2) + le32(2) + le16(6) + ByteString{0} + "abc") +
                         record(0x003C, ByteString{1} + ByteString("d\0e\0f\0", 6)) +
                         record(0x003C, le16(2) + ByteString{0} + "gh");
  std::unique_ptr<Worksheet> sheet;
  Status s = readBytes(
      compoundFile(workbookStream({{"Other", label(1, 0, "not this")}, {"Sheet1", cells}}, {}, sst)), &sheet);
  ASSERT_TRUE(s.ok()) << s.report();
  const struct {
    const char* address;
    const char* text;
  } expected[] = {
      {"A2", "15"},      {"B2", "caf\xC3\xA9"}, {"C2", "True"}, {"D2", "False"}, {"E2", "#N/A"},
      {"F2", "#DIV/0!"}, {"A3", "45"},          {"B3", "5.25"}, {"C3", "0.25"},  {"D3", ""},
      {"A4", "2"},       {"B4", "ab"},          {"C4", "True"}, {"D4", "#N/A"},  {"E4", ""},
      {"A5", "abcdef"},  {"B5", "gh"},          {"A1", ""},
  };
  for (const auto& e : expected) EXPECT_EQ(sheet->cell(e.address), e.text) << e.address;
}

// A chart on the sheet (as Excel and LibreOffice save one) is a substream of its own inside the
// sheet's, with its series values in cell records; the sheet's cells around it are read, the
// chart's are not.
TEST(XlsRecords, ChartOnTheSheetIsPassedOver) {
  const ByteString chartBof =
      record(0x0809, le16(0x0600) + le16(0x0020) + le16(0) + le16(0) + le32(0) + le32(0));
  const ByteString chartEof = record(0x000A, "");
  const ByteString cells =
      label(1, 0, "D1") + chartBof + number(1, 0, 99) + number(5, 5, 7) + chartEof + number(1, 5, 45.5);
  std::unique_ptr<Worksheet> sheet;
  Status s = readBytes(compoundFile(workbookStream({{"Sheet1", cells}})), &sheet);
  ASSERT_TRUE(s.ok()) << s.report();
  EXPECT_EQ(sheet->cell("A2"), "D1");
  EXPECT_EQ(sheet->cell("F2"), "45.5");
  EXPECT_EQ(sheet->cell("F6"), "");
  EXPECT_EQ(sheet->cellCount(), 2u);
}

TEST(XlsRecords, DamageRefusedWithItsDescription) {
  const ByteString good = workbookStream({{"Sheet1", number(1, 0, 1)}});
  ByteString farSheet = good;
  // The BOUNDSHEET offset (after the 20-byte BOF and the record header) pointing past the stream.
  farSheet.replace(24, 4, le32(0x7FFFFFF0));
  const struct {
    const char* name;
    ByteString file;
    const char* says;
  } cases[] = {
      {"password", compoundFile(workbookStream({{"Sheet1", ""}}, record(0x002F, le16(1)))),
       "protected by a password"},
      {"an .xlsx saved with a password to open: an encrypted package in a compound file",
       compoundFile(ByteString(8192, '\x5a'), false, "EncryptedPackage"), "it is protected by a password"},
      {"Excel 95", compoundFile(workbookStream({{"Sheet1", ""}}, {}, {}, 0x0500)), "older than Excel 97"},
      {"sheet offset outside the stream", compoundFile(farSheet), "does not start where its sheet list says"},
      {"string index outside the table", compoundFile(workbookStream({{"Sheet1", labelSst(1, 0, 3)}})),
       "refers to a string it does not hold"},
      {"record longer than the stream", compoundFile(workbookStream({{"Sheet1", le16(0x0203) + le16(400)}})),
       "cut short"},
      {"sector chain in a loop", compoundFile(good + ByteString(5000, '\0'), true),
       "chain of its sectors is damaged"},
      {"no workbook stream",
       [&] {
         ByteString f = compoundFile(good);
         f.replace(1152, 16,
                   ByteString("B\0o\0o\0k\0s\0\0\0\0\0\0\0", 16));  // renames the second directory entry
         return f;
       }(),
       "holds no workbook stream"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<Worksheet> sheet;
    Status s = readBytes(c.file, &sheet);
    EXPECT_EQ(s.number(), errnum::kApplicationDefined) << c.name << ": " << s.report();
    EXPECT_NE(s.description().find(c.says), std::string::npos) << c.name << ": " << s.description();
    EXPECT_FALSE(sheet) << c.name;
  }
}

}  // namespace
}  // namespace quorvex
