#include "db/text.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quorvex {

namespace {

// ASCII only, whatever the locale: the window program's toolkit sets the user's locale, and under a
// single-byte one std::toupper would also change other letters (Latin-1 é to É).
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool isUpper(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isLower(int c) { return c >= 'a' && c <= 'z'; }

// Each byte's place in the server's order: the blank lowest (so that a text and the same text with
// blanks after it compare equal, as padding makes them), then ASCII punctuation, symbols and control
// characters by code, then digits, then letters with both cases on one place, then every other byte.
using Weights = std::array<unsigned char, 256>;

constexpr Weights collationWeights() {
  Weights w{};
  int next = 0;
  w[' '] = static_cast<unsigned char>(next++);
  for (int c = 0; c < 128; ++c)
    if (c != ' ' && !isDigit(c) && !isUpper(c) && !isLower(c)) w[c] = static_cast<unsigned char>(next++);
  for (int c = '0'; c <= '9'; ++c) w[c] = static_cast<unsigned char>(next++);
  for (int c = 'A'; c <= 'Z'; ++c) {
    w[c] = static_cast<unsigned char>(next);
    w[c - 'A' + 'a'] = static_cast<unsigned char>(next++);
  }
  for (int c = 128; c < 256; ++c) w[c] = static_cast<unsigned char>(next++);
  return w;
}

constexpr Weights kWeights = collationWeights();

std::string_view withoutTrailingBlanks(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

}  // namespace

std::string trimmed(std::string_view text, std::string_view blanks) {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(blanks);
  return std::string(text.substr(first, last - first + 1));
}

std::string upperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = upperAscii(c);
  return upper;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return upperAscii(x) == upperAscii(y); });
}

std::string collationKey(std::string_view text) {
  std::string key;
  appendCollationKey(&key, text);
  return key;
}

void appendCollationKey(std::string* key, std::string_view text) {
  for (char c : withoutTrailingBlanks(text)) *key += upperAscii(c);
}

int compareCollated(std::string_view a, std::string_view b) {
  // The engine calls this for every text key it compares (a few bytes each, mostly alike), so it is
  // one pass without calls: the weights are looked up only where the bytes differ.
  const size_t common = std::min(a.size(), b.size());
  size_t i = 0;
  for (; i < common; ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (ca == cb) continue;
    if (const int difference = kWeights[ca] - kWeights[cb]; difference != 0) return difference;
  }
  // The shorter text counts as padded with blanks: the longer one is equal when only blanks follow,
  // else greater, since every other character orders after the blank.
  for (i = common; i < a.size(); ++i)
    if (a[i] != ' ') return 1;
  for (i = common; i < b.size(); ++i)
    if (b[i] != ' ') return -1;
  return 0;
}

std::string visibleText(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7f) {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xf];
    } else if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      const auto control = static_cast<unsigned char>(text[++i]);
      shown += "\\u00";
      shown += kHex[control >> 4];
      shown += kHex[control & 0xf];
    } else {
      shown += text[i];
    }
  }
  return shown;
}

namespace {

bool continuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xc0) == 0x80; }

// 9437184 as "9,437,184".
std::string withThousands(size_t n) {
  std::string digits = std::to_string(n);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

const char* const kEllipsis = "\xe2\x80\xa6";

// As many whole characters of `value` as show in kEchoedCharacters, from its start or from its
// end; `cut` tells whether any were left out. A character is a byte and the bytes that continue it
// (at most three; a stray continuing byte counts as one character).
std::string shownPart(std::string_view value, bool fromEnd, bool* cut) {
  std::vector<std::string> pieces;
  size_t shownCharacters = 0;
  size_t start = 0, end = value.size();  // what is left to show
  while (start < end) {
    size_t from = start, to = start + 1;
    if (fromEnd) {
      from = end - 1;
      while (from > start && end - from < 4 && continuesCharacter(value[from])) --from;
      to = end;
    } else {
      while (to < end && to - from < 4 && continuesCharacter(value[to])) ++to;
    }
    std::string piece = visibleText(value.substr(from, to - from));
    const size_t pieceCharacters = std::max<size_t>(1, characterCount(piece));
    if (shownCharacters + pieceCharacters > kEchoedCharacters) break;
    shownCharacters += pieceCharacters;
    pieces.push_back(std::move(piece));
    if (fromEnd)
      end = from;
    else
      start = to;
  }
  *cut = start < end;
  if (fromEnd) std::reverse(pieces.begin(), pieces.end());
  std::string shown;
  for (const std::string& piece : pieces) shown += piece;
  return shown;
}

std::string lengthNote(std::string_view value) {
  return " (" + withThousands(characterCount(value)) + " characters)";
}

}  // namespace

std::string echoed(std::string_view value) {
  bool cut = false;
  std::string shown = shownPart(value, false, &cut);
  return cut ? shown + kEllipsis + lengthNote(value) : shown;
}

std::string echoedPath(std::string_view path) {
  bool cut = false;
  std::string shown = shownPart(path, true, &cut);
  return cut ? kEllipsis + shown + lengthNote(path) : shown;
}

size_t characterCount(std::string_view text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !continuesCharacter(c); }));
}

}  // namespace quorvex
