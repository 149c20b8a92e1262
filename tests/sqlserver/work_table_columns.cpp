/*
 * Reads how the server and the embedded engine type the columns of one table and reports where
 * they disagree. serverColumns and embeddedColumns fill one list each, the latter also tallying
 * the stored values, because SQLite's declared type often does not settle the kind. The two kindOf
 * overloads bring both sides to the same words, which columnDifferences compares position by
 * position together with text lengths and decimal places. The describe overloads list the same
 * facts for a failure message.
 */
#include "tests/sqlserver/work_table_columns.h"

#include <algorithm>

#include "db/text.h"

namespace quorvex::testing {

namespace {

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Accepts whichever form the driver delivers a number in: a double loses its fraction, and a text
// is parsed by stoll, which throws if it does not start with a number. Null and empty text give
// `none`.
long long numberOr(const Value& v, long long none) {
  if (const auto* n = std::get_if<long long>(&v)) return *n;
  if (const auto* d = std::get_if<double>(&v)) return static_cast<long long>(*d);
  if (const auto* s = std::get_if<std::string>(&v); s != nullptr && !s->empty()) return std::stoll(*s);
  return none;
}

// The search is case-sensitive, so kindOf upper-cases the declared type before asking.
bool contains(const std::string& text, std::initializer_list<const char*> parts) {
  return std::any_of(parts.begin(), parts.end(),
                     [&](const char* part) { return text.find(part) != std::string::npos; });
}

// Decimal places of a fractional number as the program reads it (toText: 15 significant digits).
int placesOf(double value) {
  // "12.345" is 6 long with its point at 2, giving 6 - 2 - 1 = 3 places. A text without a point,
  // or with an exponent, counts as 0.
  const std::string text = toText(value);
  const size_t point = text.find('.');
  return point == std::string::npos || text.find('e') != std::string::npos
             ? 0
             : static_cast<int>(text.size() - point - 1);
}

bool isFractional(const ServerColumn& c) { return kindOf(c) == "fractional"; }
bool isText(const ServerColumn& c) { return kindOf(c) == "text"; }
// Money and float types have no declared scale to check against, and a decimal whose scale came
// back null holds -1 here.
bool hasScale(const ServerColumn& c) {
  return (c.dataType == "decimal" || c.dataType == "numeric") && c.scale >= 0;
}

}  // namespace

Status serverColumns(Connection& server, const std::string& table, std::vector<ServerColumn>* columns) {
  Rows rows;
  Status s = server.query(
      server.sql().statement("SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, "
                             "NUMERIC_SCALE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = 'dbo' "
                             "AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION",
                             {table}),
      &rows);
  // Cleared before the status is looked at, so a failed query leaves an empty list, not the
  // columns of an earlier table.
  columns->clear();
  if (!s.ok()) return s;
  for (const std::vector<Value>& row : rows.rows()) {
    columns->push_back(ServerColumn{toText(row[0]), lowerCase(toText(row[1])), numberOr(row[2], -1),
                                    numberOr(row[3], -1), numberOr(row[4], -1)});
  }
  return Status::OK();
}

Status embeddedColumns(Connection& embedded, const std::string& table, std::vector<EmbeddedColumn>* columns) {
  Sql q = embedded.sql();
  Rows declared;
  Status s = embedded.query(q.statement("SELECT name, type FROM pragma_table_info(?) ORDER BY cid", {table}),
                            &declared);
  columns->clear();
  if (!s.ok() || declared.empty()) return s;
  for (const std::vector<Value>& row : declared.rows()) columns->push_back({toText(row[0]), toText(row[1])});
  Rows values;
  s = embedded.query(q.statement("SELECT * FROM " + q.table(table)), &values);
  if (!s.ok()) return s;
  for (const std::vector<Value>& row : values.rows()) {
    // SELECT * returns columns in declared order, so position c is the same column in both lists.
    for (size_t c = 0; c < row.size() && c < columns->size(); ++c) {
      EmbeddedColumn& column = (*columns)[c];
      // The stored type of each value is counted, not the declared one. A null matches none of the
      // branches and leaves the tallies alone.
      if (const auto* n = std::get_if<long long>(&row[c])) {
        ++column.wholes;
        if (*n != 0) ++column.nonzeroWholes;
      } else if (const auto* d = std::get_if<double>(&row[c])) {
        ++column.fractions;
        column.mostPlaces = std::max(column.mostPlaces, placesOf(*d));
      } else if (const auto* text = std::get_if<std::string>(&row[c])) {
        ++column.texts;
        column.longestText = std::max(column.longestText, text->size());
      }
    }
  }
  return Status::OK();
}

std::string kindOf(const ServerColumn& column) {
  const std::string& t = column.dataType;
  if (t == "int" || t == "smallint" || t == "tinyint" || t == "bigint" || t == "bit") return "whole";
  if (t == "decimal" || t == "numeric" || t == "money" || t == "smallmoney" || t == "float" || t == "real")
    return "fractional";
  if (t == "char" || t == "varchar" || t == "nchar" || t == "nvarchar" || t == "text" || t == "ntext")
    return "text";
  if (t == "datetime" || t == "smalldatetime" || t == "date" || t == "datetime2") return "date";
  return t;
}

std::string kindOf(const EmbeddedColumn& column) {
  // SQLite's affinity rules, in its order: the first that applies decides how values are stored.
  const std::string declared = upperCase(column.declared);
  // The order matters: "FLOATING POINT" contains both FLOA and INT, and SQLite treats it as an
  // integer type because INT is tested first.
  if (contains(declared, {"INT"})) return "whole";
  if (contains(declared, {"CHAR", "CLOB", "TEXT"})) return "text";
  if (contains(declared, {"REAL", "FLOA", "DOUB"})) return "fractional";
  const bool wholes = column.nonzeroWholes > 0;
  // Counts the sorts of value present, leaving out whole zeros. Three zeros and two fractions give
  // 1, hence "fractional"; if one of those zeros were a 4, the count would be 2, hence "whole and
  // fractional".
  const int sorts = wholes + (column.fractions > 0) + (column.texts > 0);
  // With no sort counted, the column holds either nothing but zeros or nothing but nulls, if it
  // has rows at all.
  if (sorts == 0) return column.wholes > 0 ? "zero" : "no value";
  if (sorts > 1) return column.texts > 0 ? "texts and numbers" : "whole and fractional";
  if (column.texts > 0) return "text";
  return wholes ? "whole" : "fractional";
}

std::vector<std::string> columnDifferences(const std::vector<ServerColumn>& server,
                                           const std::vector<EmbeddedColumn>& embedded) {
  std::vector<std::string> differences;
  if (server.size() != embedded.size()) {
    differences.push_back(std::to_string(server.size()) + " columns on the server, " +
                          std::to_string(embedded.size()) + " on the embedded engine");
  }
  // A differing count does not end the comparison; the positions both sides have are still
  // checked.
  for (size_t c = 0; c < std::min(server.size(), embedded.size()); ++c) {
    const ServerColumn& s = server[c];
    const EmbeddedColumn& e = embedded[c];
    const std::string at = "column " + std::to_string(c + 1) + " " + s.name + ": ";
    if (!sameIgnoringCase(s.name, e.name)) {
      differences.push_back(at + "named " + e.name + " on the embedded engine");
      // Different names mean these are probably not the same column, so comparing their types
      // would only add noise. A column missing in the middle shifts those after it and shows as a
      // run of such lines.
      continue;
    }
    const std::string serverKind = kindOf(s), embeddedKind = kindOf(e);
    // Zero is the same number in whole and decimal arithmetic, but it does not excuse a text or
    // date column on the server.
    const bool zeroFits = embeddedKind == "zero" && (serverKind == "whole" || serverKind == "fractional");
    if (embeddedKind != "no value" && !zeroFits && embeddedKind != serverKind) {
      differences.push_back(at + s.dataType + " (" + serverKind + ") on the server, declared '" + e.declared +
                            "' holding " + embeddedKind + " on the embedded engine");
    }
    // Checked even when the kinds already differ, so one column can give several lines. A
    // maxLength of -1 sets no bound; varchar(10) against a longest text of 12 is reported.
    if (isText(s) && s.maxLength > 0 && e.longestText > static_cast<size_t>(s.maxLength)) {
      differences.push_back(at + s.dataType + "(" + std::to_string(s.maxLength) +
                            ") on the server, a text of " + std::to_string(e.longestText) +
                            " characters on the embedded engine");
    }
    // A decimal(8,2) column against an embedded 12.345 is reported, as 3 places exceed 2. Without
    // a scale there is nothing to exceed.
    if (isFractional(s) && hasScale(s) && e.mostPlaces > s.scale) {
      differences.push_back(at + s.dataType + "(" + std::to_string(s.precision) + "," + std::to_string(s.scale) +
                            ") on the server, a value with " + std::to_string(e.mostPlaces) +
                            " decimal places on the embedded engine");
    }
  }
  return differences;
}

std::string describe(const std::vector<ServerColumn>& columns) {
  std::string text;
  for (const ServerColumn& c : columns) {
    std::string type = c.dataType;
    if (c.maxLength > 0) type += "(" + std::to_string(c.maxLength) + ")";
    if (hasScale(c)) type += "(" + std::to_string(c.precision) + "," + std::to_string(c.scale) + ")";
    // Marks the columns whose decimal places columnDifferences could not check.
    if (kindOf(c) == "fractional" && !hasScale(c) && c.dataType == "numeric") type += " (no scale)";
    text += "\n    " + c.name + " " + type + " -> " + kindOf(c);
  }
  return text;
}

std::string describe(const std::vector<EmbeddedColumn>& columns) {
  std::string text;
  for (const EmbeddedColumn& c : columns) {
    // Nonzero whole numbers are listed apart because they, not the total, decide between "whole"
    // and "zero".
    text += "\n    " + c.name + " '" + c.declared + "' -> " + kindOf(c) + " (" + std::to_string(c.wholes) +
            " whole (" + std::to_string(c.nonzeroWholes) + " not zero), " + std::to_string(c.fractions) + " fractional, " + std::to_string(c.texts) + " texts)";
  }
  return text;
}

}  // namespace quorvex::testing
