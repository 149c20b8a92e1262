#include "import/workbook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "db/file_path.h"
#include "db/text.h"

namespace quorvex {

namespace {

constexpr uint32_t kMaxRow = workbook_limits::kMaxRows;
constexpr uint32_t kMaxColumn = workbook_limits::kMaxColumns;

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexDigit(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool parseCellAddress(std::string_view address, uint32_t* row, uint32_t* column) {
  size_t i = 0;
  uint32_t col = 0;
  while (i < address.size() && isLetter(address[i])) {
    char c = address[i];
    if (c >= 'a') c = static_cast<char>(c - 'a' + 'A');
    col = col * 26 + static_cast<uint32_t>(c - 'A' + 1);
    if (col > kMaxColumn) return false;
    ++i;
  }
  if (i == 0 || i == address.size()) return false;
  uint32_t r = 0;
  for (; i < address.size(); ++i) {
    if (!isDigit(address[i])) return false;
    r = r * 10 + static_cast<uint32_t>(address[i] - '0');
    if (r > kMaxRow) return false;
  }
  if (r == 0) return false;
  *row = r;
  *column = col;
  return true;
}

std::string Worksheet::cell(std::string_view address) const {
  uint32_t row = 0, column = 0;
  if (!parseCellAddress(address, &row, &column)) return {};
  return cell(row, column);
}

std::string Worksheet::cell(uint32_t row, uint32_t column) const {
  const uint64_t wanted = place(row, column);
  auto it = std::lower_bound(cells_.begin(), cells_.end(), wanted,
                             [](uint64_t c, uint64_t p) { return (c >> kIdBits) < p; });
  if (it == cells_.end() || (*it >> kIdBits) != wanted) return {};
  return std::string(text(static_cast<TextId>(*it & ((uint64_t{1} << kIdBits) - 1))));
}

size_t Worksheet::cellCount() const { return cells_.size(); }

std::string_view Worksheet::text(TextId id) const {
  if (id == 0) return {};
  const uint64_t t = texts_[id - 1];
  return std::string_view(chunks_[t >> 40].get() + ((t >> 20) & 0xFFFFF), t & 0xFFFFF);
}

bool Worksheet::refuse(std::string why) {
  if (full_.empty()) full_ = std::move(why);
  return false;
}

bool Worksheet::keep(std::string_view text, TextId* id) {
  if (text.empty()) {
    *id = 0;
    return true;
  }
  if (text.size() > workbook_limits::kMaxCellCharacters &&
      utf16Length(text) > workbook_limits::kMaxCellCharacters)
    return refuse("holds a text of more than 32,767 characters, the most a cell can hold");
  if (texts_.size() >= workbook_limits::kMaxCells)
    return refuse(
        "holds more than 16,777,216 cells and strings, more than this program reads from one sheet");
  if (textBytes_ + text.size() > workbook_limits::kMaxTextBytes)
    return refuse("holds more than 256 MiB of text, more than this program reads from one sheet");
  if (kChunkBytes - chunkUsed_ < text.size()) {
    chunks_.push_back(std::make_unique<char[]>(kChunkBytes));
    chunkUsed_ = 0;
  }
  std::memcpy(chunks_.back().get() + chunkUsed_, text.data(), text.size());
  texts_.push_back((uint64_t{chunks_.size() - 1} << 40) | (uint64_t{chunkUsed_} << 20) | text.size());
  chunkUsed_ += text.size();
  textBytes_ += text.size();
  *id = static_cast<TextId>(texts_.size());
  return true;
}

bool Worksheet::put(uint32_t row, uint32_t column, std::string_view text) {
  TextId id = 0;
  return keep(text, &id) && putKept(row, column, id);
}

bool Worksheet::putKept(uint32_t row, uint32_t column, TextId id) {
  if (row == 0 || row > workbook_limits::kMaxRows || column == 0 || column > workbook_limits::kMaxColumns)
    return refuse("has a cell beyond row 1,048,576 or column XFD");
  if (cells_.size() >= workbook_limits::kMaxCells)
    return refuse(
        "holds more than 16,777,216 cells and strings, more than this program reads from one sheet");
  const uint64_t cell = (place(row, column) << kIdBits) | id;
  if (!cells_.empty() && (cells_.back() >> kIdBits) >= (cell >> kIdBits)) sorted_ = false;
  cells_.push_back(cell);
  return true;
}

void Worksheet::finish() {
  if (!sorted_) {
    // Readers put cells in the file's order, which is nearly always row by row; where it is not,
    // the last cell put at a place is the one kept, as the application keeps it.
    std::stable_sort(cells_.begin(), cells_.end(),
                     [](uint64_t a, uint64_t b) { return (a >> kIdBits) < (b >> kIdBits); });
    sorted_ = true;
  }
  size_t kept = 0;
  for (size_t i = 0; i < cells_.size(); ++i) {
    const bool lastAtItsPlace =
        i + 1 == cells_.size() || (cells_[i + 1] >> kIdBits) != (cells_[i] >> kIdBits);
    if (lastAtItsPlace && (cells_[i] & ((uint64_t{1} << kIdBits) - 1)) != 0) cells_[kept++] = cells_[i];
  }
  cells_.resize(kept);
  cells_.shrink_to_fit();
}

std::string numberText(double value) {
  if (std::isnan(value) || std::isinf(value)) return "#NUM!";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15G", value);
  std::string s = buf;
  if (s == "-0") return "0";
  // The C library writes at least two exponent digits ("1E+20", "1E-05"), as the application does;
  // both write no trailing zeros in the mantissa with %G.
  return s;
}

void appendUtf8(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

size_t utf16Length(std::string_view utf8) {
  size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) ++units;  // each character once, at its first byte
    if (c >= 0xF0) ++units;           // beyond the basic plane: a surrogate pair
  }
  return units;
}

std::string unescapedXlsxText(std::string_view stored) {
  // The code unit of an escape at `at`, or -1 when there is none there.
  auto escapeAt = [&](size_t at) -> long {
    if (at + 7 > stored.size() || stored[at] != '_' || stored[at + 1] != 'x' || stored[at + 6] != '_')
      return -1;
    long unit = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
      const int digit = hexDigit(stored[i]);
      if (digit < 0) return -1;
      unit = unit * 16 + digit;
    }
    return unit;
  };
  if (stored.find("_x") == std::string_view::npos) return std::string(stored);
  std::string text;
  for (size_t at = 0; at < stored.size();) {
    const long unit = escapeAt(at);
    if (unit < 0) {
      text += stored[at++];
      continue;
    }
    at += 7;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const long low = escapeAt(at);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        appendUtf8(&text, 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (uint32_t(low) - 0xDC00));
        at += 7;
        continue;
      }
    }
    appendUtf8(&text, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : uint32_t(unit));
  }
  return text;
}

Status workbookNotFound(const std::string& path) {
  return Status::Failure(errnum::kFileNotFound, "The workbook '" + echoedPath(path) + "' could not be found");
}

Status workbookUnreadable(const std::string& path, std::string_view why) {
  return Status::Failure(workbook_errnum::kUnreadable,
                         "The workbook '" + echoedPath(path) + "' cannot be read: " + visibleText(why));
}

Status worksheetMissing(const std::string& path, std::string_view sheetName) {
  return Status::Failure(
      workbook_errnum::kSheetMissing,
      "The workbook '" + echoedPath(path) + "' has no worksheet named '" + echoed(sheetName) + "'");
}

Status openWorkbookSheet(const std::string& path, std::string_view sheetName,
                         std::unique_ptr<Worksheet>* sheet) {
  std::ifstream in(filePath(path), std::ios::binary);
  if (!in) return workbookNotFound(path);
  unsigned char magic[8] = {};
  in.read(reinterpret_cast<char*>(magic), sizeof magic);
  const std::streamsize got = in.gcount();
  in.close();

  auto read = std::make_unique<Worksheet>();
  Status s;
  static const unsigned char kOle2[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (got >= 4 && magic[0] == 'P' && magic[1] == 'K' && magic[2] == 3 && magic[3] == 4) {
    s = readXlsxSheet(path, sheetName, read.get());
  } else if (got == 8 && std::equal(magic, magic + 8, kOle2)) {
    s = readXlsSheet(path, sheetName, read.get());
  } else {
    return Status::Failure(
        workbook_errnum::kUnreadable,
        "The file '" + echoedPath(path) + "' is not a spreadsheet workbook (.xlsx or .xls)");
  }
  if (!s.ok()) return s;
  *sheet = std::move(read);
  return Status::OK();
}

}  // namespace quorvex
