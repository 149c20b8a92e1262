/*
 * Appends JSON values to the caller's string without separators; the plain-text test rejects
 * exactly the characters that appending escapes.
 */
#include "db/json_text.h"

#include <cstdio>

namespace quorvex {

bool travelsPlainInJson(std::string_view text) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
  // control characters.
  for (char c : text)
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

void appendJsonText(std::string& json, std::string_view text) {
  json += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      json += escaped;
    } else {
      json += c;
    }
  }
  json += '"';
}

void appendJson(std::string& json, const Value& value) {
  if (isNull(value))
    json += "null";
  else if (const auto* text = std::get_if<std::string>(&value))
    appendJsonText(json, *text);
  else
    json += toText(value);  // whole numbers, and decimals in up to 15 significant digits
}

}  // namespace quorvex
