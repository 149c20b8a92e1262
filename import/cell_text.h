// How a cell's value becomes the text the import reads (see import/worksheet.h), as the readers of
// every format need it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvex {

// A number as the spreadsheet application writes it as text (see above).
std::string numberText(double value);

// Appends code point `cp` to `out` in UTF-8.
void appendUtf8(std::string* out, uint32_t cp);

// The length of UTF-8 text in UTF-16 code units, the application's measure of a cell's text.
size_t utf16Length(std::string_view utf8);

// The text of an .xlsx string as stored, with each "_xHHHH_" (a UTF-16 code unit in hexadecimal,
// the file format's escape for characters XML cannot carry, such as a carriage return) replaced by
// its character; "_x005F_" stands for the underscore that begins a literal "_xHHHH_".
std::string unescapedXlsxText(std::string_view stored);

}  // namespace quorvex
