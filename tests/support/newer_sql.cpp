/*
 * Searches a statement's text for SQL features later than SQL Server 2008 and splits a printed
 * transcript into the statements to search. A statement is first upper-cased and stripped of its
 * quoted parts, then tried against a table of regular expressions, and the names of the matching
 * entries are returned in table order. The splitter is independent of that search and only cuts
 * text, line by line. The compiled expressions are the only state kept between calls.
 */
#include "tests/support/newer_sql.h"

#include <regex>
#include <sstream>

namespace quorvex::testing {

namespace {

// The name is returned to the caller as it stands. The pattern has to be in upper case, because
// the match is case-sensitive. An underscore counts as a word character for \b, so the PARSE entry
// does not match inside TRY_PARSE( and each of the two is reported by its own entry.
struct Feature {
  const char* name;
  const char* pattern;  // on the upper-cased text without its quoted parts
};

// The features after SQL Server 2008 R2 a statement of this program could plausibly use.
const Feature kFeatures[] = {
    {"IIF (2012)", R"(\bIIF\s*\()"},
    {"CHOOSE (2012)", R"(\bCHOOSE\s*\()"},
    {"CONCAT (2012)", R"(\bCONCAT\s*\()"},
    {"CONCAT_WS (2017)", R"(\bCONCAT_WS\s*\()"},
    {"TRY_CONVERT (2012)", R"(\bTRY_CONVERT\s*\()"},
    {"TRY_CAST (2012)", R"(\bTRY_CAST\s*\()"},
    {"TRY_PARSE (2012)", R"(\bTRY_PARSE\s*\()"},
    {"PARSE (2012)", R"(\bPARSE\s*\()"},
    {"FORMAT (2012)", R"(\bFORMAT\s*\()"},
    {"EOMONTH (2012)", R"(\bEOMONTH\s*\()"},
    {"..FROMPARTS (2012)", R"(\b\w*FROMPARTS\s*\()"},
    {"LAG, LEAD (2012)", R"(\b(LAG|LEAD)\s*\()"},
    {"FIRST_VALUE, LAST_VALUE (2012)", R"(\b(FIRST|LAST)_VALUE\s*\()"},
    {"PERCENTILE, CUME_DIST, PERCENT_RANK (2012)", R"(\b(PERCENTILE_CONT|PERCENTILE_DISC|CUME_DIST|PERCENT_RANK)\s*\()"},
    {"ROWS/RANGE window frame (2012)", R"(\b(ROWS|RANGE)\s+(BETWEEN|UNBOUNDED|CURRENT)\b)"},
    {"OFFSET .. FETCH (2012)", R"(\bOFFSET\s+\S+\s+ROWS?\b|\bFETCH\s+(NEXT|FIRST)\b)"},
    {"SEQUENCE (2012)", R"(\bCREATE\s+SEQUENCE\b|\bNEXT\s+VALUE\s+FOR\b)"},
    {"THROW (2012)", R"(\bTHROW\b)"},
    {"DROP .. IF EXISTS (2016)", R"(\bDROP\s+\w+\s+IF\s+EXISTS\b)"},
    {"CREATE OR ALTER (2016)", R"(\bCREATE\s+OR\s+ALTER\b)"},
    {"OPENJSON, JSON functions (2016)", R"(\b(OPENJSON|JSON_VALUE|JSON_QUERY|JSON_MODIFY|ISJSON)\b)"},
    {"STRING_SPLIT, STRING_ESCAPE (2016)", R"(\bSTRING_(SPLIT|ESCAPE)\s*\()"},
    {"AT TIME ZONE (2016)", R"(\bAT\s+TIME\s+ZONE\b)"},
    {"DATEDIFF_BIG (2016)", R"(\bDATEDIFF_BIG\s*\()"},
    {"COMPRESS, SESSION_CONTEXT (2016)", R"(\b(COMPRESS|DECOMPRESS|SESSION_CONTEXT)\s*\()"},
    {"STRING_AGG (2017)", R"(\bSTRING_AGG\s*\()"},
    {"TRIM, TRANSLATE (2017)", R"(\b(TRIM|TRANSLATE)\s*\()"},
    {"APPROX_COUNT_DISTINCT (2019)", R"(\bAPPROX_COUNT_DISTINCT\s*\()"},
    {"GREATEST, LEAST, GENERATE_SERIES, DATETRUNC (2022)",
     R"(\b(GREATEST|LEAST|GENERATE_SERIES|DATETRUNC|DATE_BUCKET)\s*\()"},
};

// The text upper-cased, each quoted text or name replaced by a blank.
std::string withoutQuoted(std::string_view sql) {
  std::string out;
  // The character that ends the quoted part being skipped, or 0 outside one. If the end never
  // comes, the rest of the text is dropped.
  char closing = 0;
  for (size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (closing != 0) {
      if (c == closing) {
        // In 'it''s' the second quote is followed by a third, so both are passed over and the
        // skipping goes on until the last one.
        if (closing != ']' && i + 1 < sql.size() && sql[i + 1] == closing) {
          ++i;  // a doubled quote inside
          continue;
        }
        closing = 0;
        // The blank keeps the words on either side apart: SELECT'x'IIF( becomes SELECT IIF(, where
        // \b still finds IIF.
        out += ' ';
      }
      continue;
    }
    if (c == '\'' || c == '"' || c == '[') {
      closing = c == '[' ? ']' : c;
      continue;
    }
    // Only ASCII letters change, whatever the locale; bytes of other characters pass through as
    // they are.
    out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return out;
}

}  // namespace

std::vector<std::string> newerThanSqlServer2008(std::string_view sql) {
  // Compiled once, on the first call, since building these expressions is slow. The order is that
  // of kFeatures, which lets one index serve both below.
  static const std::vector<std::regex> patterns = [] {
    std::vector<std::regex> compiled;
    for (const Feature& f : kFeatures) compiled.emplace_back(f.pattern, std::regex::optimize);
    return compiled;
  }();
  const std::string text = withoutQuoted(sql);
  std::vector<std::string> found;
  // A feature is listed once however often it occurs. SELECT IIF(a=1,'LAG(',b) gives only "IIF
  // (2012)", as the quoted LAG( is gone by now.
  for (size_t i = 0; i < patterns.size(); ++i)
    if (std::regex_search(text, patterns[i])) found.push_back(kFeatures[i].name);
  return found;
}

std::vector<std::string> transcriptStatements(const std::string& transcript) {
  std::vector<std::string> statements;
  std::istringstream lines(transcript);
  std::string statement;
  for (std::string line; std::getline(lines, line);) {
    // Only a line that is exactly GO ends a batch. Two in a row add no empty statement.
    if (line == "GO") {
      if (!statement.empty()) statements.push_back(statement);
      statement.clear();
    } else if (line.rfind("  -- ? = ", 0) == 0) {
      continue;
    } else if (statement.empty() && line.size() > 2 && line[0] == '[' && line.find("] ") != std::string::npos &&
               line.find_first_not_of("abcdefghijklmnopqrstuvwxyz", 1) == line.find(']')) {
      // Dropped only before a statement's first line, and only when lower-case letters alone stand
      // between the brackets. "[information] Done" goes, while "[Marks] ..." stays, as does any
      // bracketed line further down a statement.
      continue;  // an operator's line: [information] ...
    } else {
      // Blank lines before a statement vanish, because it is still empty then; those inside it are
      // kept.
      statement += (statement.empty() ? "" : "\n") + line;
    }
  }
  // A last batch without its GO still counts.
  if (!statement.empty()) statements.push_back(statement);
  return statements;
}

}  // namespace quorvex::testing
