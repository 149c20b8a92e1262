// Reads back a workbook the program wrote, as Excel would open it: the parts of the zip parsed as
// XML, and the first sheet's cells, rows, merged ranges and cell styles decoded, so that a test can
// state what the operator sees rather than how the file spells it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace quorvex::testing {

struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;
  std::vector<XmlElement> children;

  // The attribute's value, empty when it is missing.
  std::string attr(const std::string& attribute) const;
  bool has(const std::string& attribute) const { return attributes.count(attribute) != 0; }
  // The first element of that name at any depth below this one, or nullptr.
  const XmlElement* find(const std::string& element) const;
  // Every element of that name below this one, in document order.
  std::vector<const XmlElement*> findAll(const std::string& element) const;
};

// How one cell shows: its style decoded from styles.xml.
struct CellStyle {
  double fontSize = 0;
  bool bold = false;
  std::string horizontal;  // "center", "left", or empty for general
  std::string vertical;    // "center", or empty for bottom
  bool wrap = false;
};

struct Cell {
  enum Kind { Blank, Number, Text } kind = Blank;
  std::string text;  // a number as written in the file ("37.5"), or the string (CR LF kept)
  int style = 0;
};

class XlsxContents {
 public:
  // Opens `path`; error() is empty when the file and its parts were read.
  explicit XlsxContents(const std::string& path);

  const std::string& error() const { return error_; }

  const XmlElement& workbook() const { return workbook_; }
  const XmlElement& sheet() const { return sheet_; }

  // The cell at a reference such as "E3"; a cell the file does not hold reads as Blank.
  Cell cell(const std::string& ref) const;
  CellStyle style(int index) const;
  // The style a cell shows with: its own, or for a cell the file does not hold, its row's format,
  // else its column's (as the spreadsheet application takes them).
  CellStyle styleOf(const std::string& ref) const;

  // The cells of one row (1-based) from column A up to the last cell that holds a value (or up to
  // `columns` when given), as 'text'|number||... (text quoted, blanks empty), e.g.
  // 'BSC'|'C'|600|37.5||'C01'.
  std::string rowDump(int row, int columns = 0) const;
  // The rows written (numbers from 1) in file order.
  std::vector<int> rowNumbers() const;
  // The merged ranges, e.g. {"A1:O1"}.
  std::vector<std::string> merges() const;

 private:
  std::string error_;
  XmlElement workbook_;
  XmlElement sheet_;
  XmlElement styles_;
  std::vector<std::string> sharedStrings_;
  std::map<std::string, Cell> cells_;  // by reference
};

// "E3" -> {3, 5}.
std::pair<int, int> cellPosition(const std::string& ref);
// 5 -> "E", 19 -> "S".
std::string columnLetters(int column);

}  // namespace quorvex::testing
