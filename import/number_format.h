// The number formats of a workbook, read far enough to show a number in a date or time format as
// the spreadsheet application shows it. A college that types a date into a marks cell, or formats
// marks as dates, sees "15/09/20" in the cell; the number underneath (44089) is no mark and must
// not be read as one. Numbers in every other format (percent, currency, fixed decimals, text) keep
// their value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvex {

class NumberFormats {
 public:
  // A format of the workbook's own (an .xlsx numFmt, an .xls FORMAT record), which replaces a
  // built-in one of the same id; and the next cell style (an .xlsx cellXfs entry, an .xls XF record)
  // with its format id. Each is false, with `fault` saying why, beyond what the application allows
  // a workbook: a format code of 255 characters, 65,536 formats and as many cell styles (an .xls
  // cell counts its style in 16 bits).
  bool addFormat(uint32_t id, std::string code);
  bool addStyle(uint32_t formatId);
  const char* fault() const { return fault_; }
  // Serial numbers count days from 1904-01-01 instead of 1900-01-00.
  void setDate1904(bool on) { date1904_ = on; }

  // The text of a number cell of style `style`.
  std::string cellText(double value, uint32_t style) const;

 private:
  const std::string* styleDateCode(uint32_t style) const;

  // Whether a style's format is a date or time one is worked out once, on its first number cell.
  enum : signed char { kUnknown, kDate, kNotDate };
  std::unordered_map<uint32_t, std::string> custom_;
  std::vector<uint32_t> styleFormats_;
  mutable std::vector<signed char> dateStyles_;
  mutable std::unordered_map<uint32_t, std::string> dateCodes_;
  bool date1904_ = false;
  const char* fault_ = "";
};

// True when the format code shows a date or a time (it has a year, month, day, hour, minute or
// second outside quoted text, escapes and brackets, or an elapsed [h], [m], [s]).
bool isDateTimeFormat(std::string_view code);

// A serial date and time as format `code` shows it; "#######" for one the application cannot show
// (negative, or after 9999-12-31).
std::string dateTimeText(double serial, std::string_view code, bool date1904);

// The code of a built-in date or time format id; empty for any other id (the others show a
// number, which is read by its value).
std::string_view builtInFormat(uint32_t id);

}  // namespace quorvex
