#include "db/json_text.h"

#include <cstdio>

#include "db/dialect.h"

namespace quorvex {

bool travelsPlainInJson(std::string_view text) {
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

namespace {
bool sqlServer(const Dialect& dialect) { return dialect.name() == "SQL Server"; }
}  // namespace

bool valuesTravelAsJson(const Dialect& dialect) { return sqlServer(dialect); }

std::string jsonTexts(const Dialect& dialect) {
  if (sqlServer(dialect))
    return "SELECT CAST(value AS varchar(8000)) FROM OPENJSON(CAST(? AS nvarchar(max)))";
  return "SELECT value FROM json_each(?)";
}

std::string jsonRows(const Dialect& dialect, const std::vector<JsonColumn>& columns) {
  std::string list;
  for (size_t i = 0; i < columns.size(); ++i) {
    const std::string path = "'$[" + std::to_string(i) + "]'";
    list += i == 0 ? "" : ", ";
    if (sqlServer(dialect))
      list += columns[i].name + " " + columns[i].serverType + " " + path;
    else
      list += "json_extract(value, " + path + ") AS " + columns[i].name;
  }
  if (sqlServer(dialect)) return "OPENJSON(CAST(? AS nvarchar(max))) WITH (" + list + ")";
  return "(SELECT " + list + " FROM json_each(?))";
}

}  // namespace quorvex
