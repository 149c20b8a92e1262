// Pieces of text that several code-018 statements share, so that they read alike and cannot drift
// apart: the marks row written into TABULATE, the paper join and the filter on degree, semester and
// register range (bound as degreeSemesterRange()).
#pragma once

#include <string>

#include "db/statement.h"
#include "db/tables.h"

namespace quorvex::code018 {

// INSERT INTO TABULATE with the columns a marks row of this procedure fills, in the order of its
// select list.
inline std::string insertMarksRow(const Sql& q) {
  return "INSERT INTO " + q.table(tables::kTabulate) +
         " (FDEGREE, FEXAMNO, FREGNO, FSUBCODE, FPACKET, FREGCODE, FMARKS11, FMARKS12, FMETYPE, FQPCODE,"
         " FENTORD) ";
}

// A paper code row `m` (joined code) meets its subject row `s` (code and sub-code apart).
inline std::string samePaper(const Sql& q, const std::string& m, const std::string& s) {
  return m + ".fdegree = " + s + ".fdegree AND " + m + ".fexamno = " + s + ".fexamno AND " + m +
         ".fsubcode = " + q.concat(s + ".fsubcode", s + ".fssubcode");
}

// Four ? in the order of degreeSemesterRange().
inline std::string inDegreeSemesterRange(const std::string& alias) {
  return alias + ".fdegree = ? AND " + alias + ".fexamno = ? AND " + alias + ".fregno BETWEEN ? AND ?";
}

}  // namespace quorvex::code018
