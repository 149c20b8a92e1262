#include "db/statement_trace.h"

#include <sqlite3.h>

#include <string_view>

namespace quorvex {

namespace {

int writeStatement(unsigned type, void* context, void* statement, void* text) {
  if (type != SQLITE_TRACE_STMT) return 0;
  // A statement inside a trigger comes as "-- text"; the shell runs it through its trigger anyway.
  const char* unexpanded = static_cast<const char*>(text);
  if (unexpanded != nullptr && unexpanded[0] == '-' && unexpanded[1] == '-') return 0;
  char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
  if (expanded == nullptr) return 0;
  auto* out = static_cast<std::FILE*>(context);
  std::string_view sql(expanded);
  while (!sql.empty() && (sql.back() == ';' || sql.back() == ' ')) sql.remove_suffix(1);
  std::fwrite(sql.data(), 1, sql.size(), out);
  std::fputs(";\n", out);
  // Written as it goes, so that a run that stops part-way leaves its statements up to there.
  std::fflush(out);
  sqlite3_free(expanded);
  return 0;
}

}  // namespace

void traceStatements(sqlite3* db, const std::string& file, std::FILE* out) {
  // The shell takes a quoted argument as it stands, up to the next quote.
  std::fprintf(out, ".open '%s'\n.load @EXTENSION@\n", file.c_str());
  std::fflush(out);
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, writeStatement, out);
}

}  // namespace quorvex
