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

// ASCII letters in capitals; other bytes unchanged.
std::string upperCase(std::string_view text);

// Equal but for the case of ASCII letters.
bool sameIgnoringCase(std::string_view a, std::string_view b);

// A value as a message may echo it: every control character written visibly, \x1b for ESC and
// \u009b for the UTF-8 form of a C1 control, so that an escape sequence typed or pasted into a
// value cannot drive the operator's terminal or break a message line.
std::string visibleText(std::string_view text);

// The number of characters of a UTF-8 text, as a box counts them (ÄÄÄ is 3, not 6). Each byte that
// does not continue a character counts as one.
size_t characterCount(std::string_view text);

}  // namespace quorvex
