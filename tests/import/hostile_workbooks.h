// Hostile workbooks, generated on demand (never kept as large files): the import tests refuse them,
// and bench/workbook_memory_bench measures what reading them costs. A part of any size is written
// as it is produced, so making a 2 GiB sheet costs no memory.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace quorvex::testing {

// Appends the next piece of a part to `out`; false once the part is complete.
using PartWriter = std::function<bool(std::string* out)>;

// A zip archive of `parts`, with `streamed` (a part name) produced by `writer`; false with `error`
// set when libzip fails.
bool writeZipStreamed(const std::string& path, const std::map<std::string, std::string>& parts,
                      const std::string& streamed, PartWriter writer, std::string* error);

// The parts of a minimal .xlsx: one sheet named `sheetName` whose part holds `sheetData` inside
// <sheetData>, and the shared strings given as <si> elements (none when empty).
std::map<std::string, std::string> minimalXlsxParts(const std::string& sheetName,
                                                    const std::string& sheetData,
                                                    const std::string& sharedStrings = "");

// A writer of `count` copies of `unit`, between `head` and `tail`.
PartWriter repeated(std::string head, std::string unit, uint64_t count, std::string tail);

// The sheet part of a minimal .xlsx with rows of the college layout: a title row, then `rows` rows
// each with its own register number and marks. The workbook's shared strings are to hold the
// degree at 0 and the examination at 1.
PartWriter collegeRows(uint32_t rows);

// A workbook whose Sheet1 holds one cell at an address of `letters` letters ("AAAA..."), which the
// reader refuses, quoting the address; false with `error` set when it cannot be written.
bool writeLongCellAddressWorkbook(const std::string& path, uint64_t letters, std::string* error);

// The sheet part's text before and after the rows of <sheetData>.
extern const char* const kSheetHead;
extern const char* const kSheetTail;

}  // namespace quorvex::testing
