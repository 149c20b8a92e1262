// Values as JSON text: many rows or keys travel to the server as one bound text, which the server
// takes apart in one set operation (the dialect's jsonTexts and jsonRows) instead of one bound value
// each.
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

}  // namespace quorvex
