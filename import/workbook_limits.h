// What a workbook may hold before it is refused, with a description, so that no file can take more
// memory or time than any real one needs (the README lists them for administrators).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvex {

namespace workbook_limits {
// The file format's own limits.
constexpr uint32_t kMaxRows = 1048576;
constexpr uint32_t kMaxColumns = 16384;       // XFD
constexpr size_t kMaxCellCharacters = 32767;  // UTF-16 code units, as the application counts them
// What one sheet may hold in memory: a full sheet of 1,048,576 rows of the college layout holds
// about 8 million cells and well under 100 MiB of text.
constexpr size_t kMaxCells = size_t{1} << 24;        // 16,777,216 non-empty cells
constexpr size_t kMaxTextBytes = size_t{256} << 20;  // 256 MiB of cell and shared text (UTF-8)
// An .xlsx part read (relationships, workbook, styles, shared strings, the sheet): at most 1 GiB
// once decompressed, and, beyond 16 MiB, at most 100 times its compressed size. Real sheets
// compress by 5 to 30 times; a zip bomb by up to a thousand.
constexpr uint64_t kMaxPartBytes = uint64_t{1} << 30;
constexpr uint64_t kRatioFreeBytes = uint64_t{16} << 20;
constexpr uint64_t kMaxPartRatio = 100;
// One tag of an .xlsx part (its name and attributes): at most 8 MiB.
constexpr uint64_t kMaxTagBytes = uint64_t{8} << 20;
}  // namespace workbook_limits

}  // namespace quorvex
