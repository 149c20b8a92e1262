#include "db/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quorvex {

namespace {

// ASCII only, whatever the locale: the window program's toolkit sets the user's locale, and under a
// single-byte one std::toupper would also change other letters (Latin-1 é to É).
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool isUpper(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isLower(int c) { return c >= 'a' && c <= 'z'; }

// Each ASCII character's place in the server's order: the blank lowest (so that a text and the same
// text with blanks after it compare equal, as padding makes them), then punctuation, symbols and
// control characters by code, then digits, then letters with both cases on one place. Every other
// character orders after them (weightOf).
using Weights = std::array<unsigned char, 128>;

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
  return w;
}

constexpr Weights kWeights = collationWeights();

// The characters of Windows-1252's bytes 0x80 to 0x9f; the five bytes it leaves undefined stand for
// themselves, as Windows converts them.
constexpr char32_t kWindows1252High[32] = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178};

struct Character {
  char32_t code;
  size_t size;  // in bytes
};

// The character that starts at `at` (below the end): a well-formed UTF-8 sequence, as the program
// writes text; any other byte from 0x80 up is a Windows-1252 character, as ANSI text that was stored
// as it came holds it.
Character characterAt(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  const size_t size = lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3
                      : lead >= 0xf0 && lead <= 0xf4                                 ? 4
                                                                                     : 0;
  if (size != 0 && at + size <= text.size()) {
    char32_t code = lead & (0x7f >> size);
    bool wellFormed = true;
    for (size_t i = 1; i < size && wellFormed; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      wellFormed = (next & 0xc0) == 0x80;
      code = (code << 6) | (next & 0x3f);
    }
    const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (wellFormed && code >= least[size] && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff))
      return {code, size};
  }
  return {lead < 0xa0 ? kWindows1252High[lead - 0x80] : lead, 1};
}

// The character the server's collation takes `c` for: a letter of Windows-1252 in capitals (é for
// É, š for Š, ÿ for Ÿ), the superscript digits for digits and the ordinal signs ª º for A and O (as
// the T-SQL test server compares them); ß, µ and the characters beyond the code page stay as they
// are.
char32_t foldedWindows1252(char32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(upperAscii(static_cast<char>(c)));
  if (c >= 0xe0 && c <= 0xfe && c != 0xf7) return c - 0x20;
  switch (c) {
    case 0x0161: return 0x0160;  // š
    case 0x0153: return 0x0152;  // œ
    case 0x017e: return 0x017d;  // ž
    case 0x00ff: return 0x0178;  // ÿ
    case 0x00b9: return '1';
    case 0x00b2: return '2';
    case 0x00b3: return '3';
    case 0x00aa: return 'A';
    case 0x00ba: return 'O';
    default: return c;
  }
}

int weightOf(char32_t c) {
  const char32_t folded = foldedWindows1252(c);
  return folded < 0x80 ? kWeights[folded] : static_cast<int>(kWeights.size() + folded);
}

void appendUtf8(std::string* out, char32_t c) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xc0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xe0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    *out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    *out += static_cast<char>(0xf0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    *out += static_cast<char>(0x80 | (c & 0x3f));
  }
}

// The shorter text counts as padded with blanks: what follows the common part of a text makes it
// greater unless it is blanks alone, since every other character orders after the blank.
int compareRests(std::string_view a, size_t restA, std::string_view b, size_t restB) {
  for (; restA < a.size(); ++restA)
    if (a[restA] != ' ') return 1;
  for (; restB < b.size(); ++restB)
    if (b[restB] != ' ') return -1;
  return 0;
}

// The comparison character by character from `from`, where both texts start a character (after
// the same bytes).
int compareCharacters(std::string_view a, std::string_view b, size_t from) {
  size_t x = from, y = from;
  while (x < a.size() && y < b.size()) {
    const Character ca = characterAt(a, x), cb = characterAt(b, y);
    if (const int difference = weightOf(ca.code) - weightOf(cb.code); difference != 0) return difference;
    x += ca.size;
    y += cb.size;
  }
  return compareRests(a, x, b, y);
}

// Where the run of bytes beyond ASCII that ends at `at` starts: a character boundary, since no
// character holds an ASCII byte after its first.
size_t characterStartBefore(std::string_view text, size_t at) {
  while (at > 0 && static_cast<unsigned char>(text[at - 1]) >= 0x80) --at;
  return at;
}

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
  const std::string_view kept = withoutTrailingBlanks(text);
  for (size_t at = 0; at < kept.size();) {
    if (static_cast<unsigned char>(kept[at]) < 0x80) {
      *key += upperAscii(kept[at++]);
      continue;
    }
    const Character c = characterAt(kept, at);
    appendUtf8(key, foldedWindows1252(c.code));
    at += c.size;
  }
}

int compareCollated(std::string_view a, std::string_view b) {
  // The engine calls this for every text key it compares (a few bytes each, mostly alike and ASCII),
  // so that case is one pass without calls or allocation: equal bytes are passed over eight at a
  // time, the weights are looked up only where two ASCII bytes differ, and only a difference at a
  // byte beyond ASCII decodes characters, from the last ASCII byte before it (a character boundary
  // in both texts alike).
  const size_t common = std::min(a.size(), b.size());
  size_t i = 0;
  for (; i + sizeof(uint64_t) <= common; i += sizeof(uint64_t)) {
    uint64_t wordA, wordB;
    std::memcpy(&wordA, a.data() + i, sizeof wordA);
    std::memcpy(&wordB, b.data() + i, sizeof wordB);
    if (wordA != wordB) {
      // The first byte that differs, on a little-endian machine the lowest one of the difference.
      if constexpr (std::endian::native == std::endian::little) i += std::countr_zero(wordA ^ wordB) / 8;
      break;
    }
  }
  for (; i < common; ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (ca == cb) continue;
    if ((ca | cb) >= 0x80) return compareCharacters(a, b, characterStartBefore(a, i));
    if (const int difference = kWeights[ca] - kWeights[cb]; difference != 0) return difference;
  }
  // A text that ends inside the other's character holds another character there.
  if (common > 0 && a.size() != b.size() && static_cast<unsigned char>(a[common - 1]) >= 0x80)
    return compareCharacters(a, b, characterStartBefore(a, common));
  return compareRests(a, common, b, common);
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
  // The usual value, a short one of printable ASCII, shows whole as it is: each of its characters
  // is one byte that visibleText leaves alone. (The import echoes three of them for every row.)
  if (value.size() <= kEchoedCharacters &&
      std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c < 0x7f; })) {
    *cut = false;
    return std::string(value);
  }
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
