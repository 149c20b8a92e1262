/*
 * Writes a Value as text by testing each alternative in turn; null matches none and falls through
 * to empty text.
 */
#include "db/value.h"

#include <cstdio>

namespace quorvex {

std::string toText(const Value& v) {
  if (const auto* i = std::get_if<long long>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", *d);
    std::string s = buf;
    // Negative zero prints as "-0"; the sign is dropped here.
    if (s == "-0") s = "0";
    return s;
  }
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

}  // namespace quorvex
