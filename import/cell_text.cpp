#include "import/cell_text.h"

#include <cmath>
#include <cstdio>

namespace quorvex {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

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

}  // namespace quorvex
