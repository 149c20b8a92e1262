// A script of every statement an embedded database handle runs, each with its bound values written
// in place, that the sqlite3 shell replays as the program ran it. The bench times such a replay as the
// floor below which the program cannot go: the same statements, the same settings, nothing else.
//
// The script opens each database file as the program opens it (".open FILE"), then loads the
// engine's functions (".load @EXTENSION@": the replayer puts the path of libsqlserver_functions in
// place of @EXTENSION@), then lists the statements, one per line, each ending in ";".
#pragma once

#include <cstdio>
#include <string>

struct sqlite3;

namespace quorvex {

// From now on every statement `db` runs goes to `out`. `file` is the database file `db` was opened
// on; the script opens it first. The caller keeps `out` open for as long as `db` lives.
void traceStatements(sqlite3* db, const std::string& file, std::FILE* out);

}  // namespace quorvex
