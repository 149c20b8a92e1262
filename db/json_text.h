// Values as JSON text: many rows or keys travel to the server as one bound text, which the server
// takes apart in one set operation (OPENJSON on SQL Server, json_each on the embedded engine)
// instead of one bound value each.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/value.h"

namespace quorvex {

// Appends `value` as a JSON value: null, a number as toText writes it, or a string with its quotes,
// backslashes and control characters escaped (other bytes as they are).
void appendJson(std::string& json, const Value& value);
// Whether `text` goes into a JSON string as it is, without an escape. The T-SQL test server's
// OPENJSON gives escaped texts back with their escapes, so such texts travel bound instead.
bool travelsPlainInJson(std::string_view text);
// Appends `text` as a JSON string.
void appendJsonText(std::string& json, std::string_view text);

class Dialect;

// Whether many values had better travel as one JSON text than bound one by one: a server parses
// every bound value of a request, which for thousands of values costs more than taking a JSON text
// apart; the embedded engine binds values for nothing and spends its time extracting JSON fields.
bool valuesTravelAsJson(const Dialect& dialect);

// A column of JSON rows: its name and its type on SQL Server, which reads it by that type.
struct JsonColumn {
  std::string name;
  std::string serverType;
};

// A subquery's text (for `column IN (...)`) giving the texts of a JSON array bound at its one
// placeholder, one row each. The comparison then takes the column's own collation, as with a bound
// value: the elements bring none of their own.
std::string jsonTexts(const Dialect& dialect);

// A derived table (to be followed by its alias) of the rows of a JSON array of arrays bound at its
// one placeholder: column i is element i of each row's array, a text or a number as written, converted
// on insertion as a bound value would be.
std::string jsonRows(const Dialect& dialect, const std::vector<JsonColumn>& columns);

}  // namespace quorvex
