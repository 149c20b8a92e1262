// Small text helpers that the whole program shares: the run time's Trim, ASCII upper case, and
// names compared the way the server compares them (without regard to case).
#pragma once

#include <string>
#include <string_view>

namespace quorvex {

// `text` without the leading and trailing characters of `blanks`.
std::string trimmed(std::string_view text, std::string_view blanks);
// The run time's Trim, which the product's forms use on their boxes: spaces only.
inline std::string trimmedSpaces(std::string_view text) { return trimmed(text, " "); }

// A value read from a char(n) column without the blanks the server pads it with to its length.
inline std::string withoutPadding(std::string_view text) {
  return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

// ASCII letters in capitals; other bytes unchanged.
std::string upperCase(std::string_view text);

// Equal but for the case of ASCII letters.
bool sameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace quorvex
