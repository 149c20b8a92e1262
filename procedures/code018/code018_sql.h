// What several code-018 statements share: the paper join, written by the dialect's concatenation,
// and the values of every filter on degree, semester and register range.
#pragma once

#include <string>

#include "db/statement.h"
#include "procedures/code018/code018_run.h"

namespace quorvex::code018 {

// A paper code row `m` (joined code) meets its subject row `s` (code and sub-code apart).
inline std::string samePaper(const Sql& q, const std::string& m, const std::string& s) {
  return m + ".fdegree = " + s + ".fdegree AND " + m + ".fexamno = " + s + ".fexamno AND " + m +
         ".fsubcode = " + q.concat(s + ".fsubcode", s + ".fssubcode");
}

// The boxes as the statements name them: :degree, :semester, :regNoFrom and :regNoTo.
inline Params degreeSemesterRange(const Inputs& in) {
  return {
      {"degree", in.degree}, {"semester", in.semester}, {"regNoFrom", in.regNoFrom}, {"regNoTo", in.regNoTo}};
}

}  // namespace quorvex::code018
