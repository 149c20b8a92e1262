// A value passed to or read from the database: null, a whole number, a decimal (held as a double,
// as the embedded engine stores decimal columns) or a text.
#pragma once

#include <string>
#include <variant>

namespace quorvex {

using Value = std::variant<std::monostate, long long, double, std::string>;

inline bool isNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

// The value as the program reads a field into a text: null reads as empty; a decimal is written with
// at most 15 significant digits and no trailing zeros (45.0 as "45", 33.68 as "33.68").
std::string toText(const Value& v);

}  // namespace quorvex
