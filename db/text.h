// Small text helpers that the whole program shares: the run time's Trim, ASCII upper case, names
// compared the way the server compares them (without regard to case), and text compared and ordered
// as the server's usual collation does (SQL_Latin1_General_CP1_CI_AS).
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

// Text as the server's usual collation compares it: without regard to case and to trailing blanks
// (the shorter text counts as padded with spaces). Accents count: e and é differ, é and É do not.
// The text is UTF-8, as the program writes it; a byte from 0x80 up that does not form a UTF-8
// character is a Windows-1252 character (ANSI text stored as it came), the same character as its
// UTF-8 form. Case is folded as the server's collation folds Windows-1252's letters (a-z, à-þ but
// ÷, š, œ, ž, ÿ), and ¹ ² ³ ª º count as 1 2 3 A O, as the T-SQL test server confirms
// (tests/engine/collation_server_test.cpp); other characters beyond ASCII order after every ASCII
// one, by their code point in capitals (the server would place é beside e).
//
// The key: trailing blanks removed, letters in capitals, in UTF-8. Two texts are equal on the server
// exactly when their keys are equal.
std::string collationKey(std::string_view text);
// The same key added at the end of `key` (for keys made of several texts without temporaries).
void appendCollationKey(std::string* key, std::string_view text);
// <0, 0 or >0 as the server orders `a` before, with or after `b`: blanks first, then the other
// punctuation and symbols, then digits, then letters (a and A together, before B), as the server
// sorts them; within the punctuation, by code.
int compareCollated(std::string_view a, std::string_view b);

// A value as a message may echo it: every control character written visibly, \x1b for ESC and
// \u009b for the UTF-8 form of a C1 control, so that an escape sequence typed or pasted into a
// value cannot drive the operator's terminal or break a message line.
std::string visibleText(std::string_view text);

// A value from outside the program (a workbook's text, a box, a setting, a path) as a message
// quotes it: visible as visibleText shows it, and cut once it would show more than
// kEchoedCharacters characters, so that a value of megabytes makes a message of a line. A cut value
// shows its first characters, an ellipsis and its whole length in characters:
//   AAAAAAAAAA…AAAA… (9,437,184 characters)
// The message's own text around the value stays whole.
constexpr size_t kEchoedCharacters = 80;
std::string echoed(std::string_view value);
// A path from outside (a workbook, a folder, a file to write) cut the same way but keeping its end,
// which names the file: …/marks/college12.xlsx (4,096 characters)
std::string echoedPath(std::string_view path);

// The number of characters of a UTF-8 text, as a box counts them (ÄÄÄ is 3, not 6). Each byte that
// does not continue a character counts as one.
size_t characterCount(std::string_view text);

}  // namespace quorvex
