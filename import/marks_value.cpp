#include "import/marks_value.h"

#include "db/text.h"

namespace quorvex {

namespace {

// SQL Server's failure when a value does not fit the column's decimal type.
constexpr std::string_view kOverflowText =
    "Arithmetic overflow error converting expression to data type numeric.";
// decimal(12,2) holds ten whole digits.
constexpr size_t kMarksWholeDigits = 10;

}  // namespace

bool marksCeiling(std::string_view text, std::string* ceiling) {
  const std::string t = trimmedSpaces(text);
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  std::string whole;
  bool fraction = false;  // a non-zero digit after the point
  bool anyDigit = false;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    anyDigit = true;
    if (!(whole.empty() && t[i] == '0')) whole += t[i];
  }
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
      anyDigit = true;
      if (t[i] != '0') fraction = true;
    }
  }
  if (!anyDigit || i != t.size()) return false;
  if (ceiling == nullptr) return true;
  if (fraction && !negative) {
    // Whole part plus one, on the digits.
    int pos = static_cast<int>(whole.size()) - 1;
    while (pos >= 0 && whole[static_cast<size_t>(pos)] == '9') whole[static_cast<size_t>(pos--)] = '0';
    if (pos < 0)
      whole.insert(whole.begin(), '1');
    else
      ++whole[static_cast<size_t>(pos)];
  }
  // Built in place: GCC 12 sees overlapping copies in assigning a literal here that are not there.
  ceiling->clear();
  if (whole.empty()) {
    ceiling->push_back('0');
  } else {
    if (negative) ceiling->push_back('-');
    ceiling->append(whole);
  }
  return true;
}

Status storedMarks(const std::string& ceiling, Value* marks) {
  const size_t digits = ceiling.size() - (ceiling.front() == '-' ? 1 : 0);
  if (digits > kMarksWholeDigits)
    return Status::Failure(errnum::kArithmeticOverflow, std::string(kOverflowText));
  *marks = std::stoll(ceiling);
  return Status::OK();
}

}  // namespace quorvex
