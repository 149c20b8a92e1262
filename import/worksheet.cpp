/*
 * Packs a sheet into one array of 64-bit cells, each a place and a text id, with the texts' bytes
 * in chunks of fixed size. Loading goes through put, or through keep and then putKept for a shared
 * text, and ends with finish, which orders and prunes the cells. The lookups are binary searches
 * of that array, so they rely on finish having run. The first limit exceeded leaves its reason in
 * full_ for the reader to report.
 */
#include "import/worksheet.h"

#include <algorithm>
#include <cstring>

#include "import/cell_text.h"
#include "import/workbook_limits.h"

namespace quorvex {

namespace {

constexpr uint32_t kMaxRow = workbook_limits::kMaxRows;
constexpr uint32_t kMaxColumn = workbook_limits::kMaxColumns;

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool parseCellAddress(std::string_view address, uint32_t* row, uint32_t* column) {
  size_t i = 0;
  uint32_t col = 0;
  while (i < address.size() && isLetter(address[i])) {
    char c = address[i];
    if (c >= 'a') c = static_cast<char>(c - 'a' + 'A');
    // Letters count in base 26 without a zero: "AA" is 1 * 26 + 1 = 27, and "XFD" is 16,384, the
    // last column allowed. Testing the limit at each letter also keeps a long run of letters from
    // overflowing.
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
  // Compares places only, with the id bits shifted away, so the search needs no knowledge of the
  // cell's text.
  auto it = std::lower_bound(cells_.begin(), cells_.end(), wanted,
                             [](uint64_t c, uint64_t p) { return (c >> kIdBits) < p; });
  if (it == cells_.end() || (*it >> kIdBits) != wanted) return {};
  return std::string(text(static_cast<TextId>(*it & ((uint64_t{1} << kIdBits) - 1))));
}

std::string_view Worksheet::cellFrom(uint32_t row, uint32_t column, size_t* from) const {
  const uint64_t wanted = place(row, column);
  auto before = [](uint64_t c, uint64_t p) { return (c >> kIdBits) < p; };
  // Every cell before the start is before the wanted place, or the search starts at the first.
  size_t start = std::min(*from, cells_.size());
  // An index left beyond the wanted place, as after a jump backwards, would hide the cell, so the
  // search starts over.
  if (start > 0 && !before(cells_[start - 1], wanted)) start = 0;
  // Steps that double until a cell at or after the place, then a search among the last of them.
  size_t step = 1, end = start;
  // From index 0 to a cell at index 5, the probes fall on 0, 1, 3 and 7; the search below then
  // covers 4 to 6. Where the place is empty, `*from` ends at the next cell after it, the right
  // start for the following lookup.
  while (end < cells_.size() && before(cells_[end], wanted)) {
    start = end + 1;
    end = std::min(cells_.size(), end + step);
    step *= 2;
  }
  auto it = std::lower_bound(cells_.begin() + static_cast<long>(start), cells_.begin() + static_cast<long>(end),
                             wanted, before);
  *from = static_cast<size_t>(it - cells_.begin());
  if (it == cells_.end() || (*it >> kIdBits) != wanted) return {};
  return text(static_cast<TextId>(*it & ((uint64_t{1} << kIdBits) - 1)));
}

size_t Worksheet::cellCount() const { return cells_.size(); }

// Ids count from 1, leaving 0 for the empty text, which takes no entry in texts_.
std::string_view Worksheet::text(TextId id) const {
  if (id == 0) return {};
  const uint64_t t = texts_[id - 1];
  return std::string_view(chunks_[t >> 40].get() + ((t >> 20) & 0xFFFFF), t & 0xFFFFF);
}

bool Worksheet::refuse(std::string why) {
  // Keeps the first reason; later refusals do not replace it.
  if (full_.empty()) full_ = std::move(why);
  return false;
}

bool Worksheet::keep(std::string_view text, TextId* id) {
  if (text.empty()) {
    *id = 0;
    return true;
  }
  // UTF-8 never has fewer bytes than UTF-16 has code units, so a text within the limit in bytes
  // needs no counting.
  if (text.size() > workbook_limits::kMaxCellCharacters &&
      utf16Length(text) > workbook_limits::kMaxCellCharacters)
    return refuse("holds a text of more than 32,767 characters, the most a cell can hold");
  if (texts_.size() >= workbook_limits::kMaxCells)
    return refuse(
        "holds more than 16,777,216 cells and strings, more than this program reads from one sheet");
  if (textBytes_ + text.size() > workbook_limits::kMaxTextBytes)
    return refuse("holds more than 256 MiB of text, more than this program reads from one sheet");
  // chunkUsed_ starts at a full chunk, so the first text allocates one. A chunk is never resized,
  // which keeps the views given out valid as more are added.
  if (kChunkBytes - chunkUsed_ < text.size()) {
    chunks_.push_back(std::make_unique<char[]>(kChunkBytes));
    chunkUsed_ = 0;
  }
  std::memcpy(chunks_.back().get() + chunkUsed_, text.data(), text.size());
  // Offset and length get 20 bits each. A stored text is not empty, so its offset is below
  // 1,048,576, and 32,767 code units take at most 98,301 bytes.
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
  // A repeated place counts as out of order too.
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
    // An empty text put last still wins its place: "5" and then "" at B2 leaves no cell there,
    // since the first is not the last and the second has id 0. Writing at `kept` is sound because
    // it never passes `i`.
    if (lastAtItsPlace && (cells_[i] & ((uint64_t{1} << kIdBits) - 1)) != 0) cells_[kept++] = cells_[i];
  }
  cells_.resize(kept);
  cells_.shrink_to_fit();
}

}  // namespace quorvex
