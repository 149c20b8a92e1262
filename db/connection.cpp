#include "db/connection.h"

#include <algorithm>
#include <cctype>

namespace quorvex {

int Rows::column(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    const std::string& c = columns_[i];
    if (std::equal(c.begin(), c.end(), name.begin(), name.end(), [](char x, char y) {
          return std::tolower(static_cast<unsigned char>(x)) ==
                 std::tolower(static_cast<unsigned char>(y));
        }))
      return static_cast<int>(i);
  }
  return -1;
}

const Value& Rows::field(size_t row, std::string_view name) const {
  static const Value null;
  int c = column(name);
  if (c < 0 || row >= rows_.size()) return null;
  return rows_[row][static_cast<size_t>(c)];
}

}  // namespace quorvex
