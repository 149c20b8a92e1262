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

// A subject row's paper code, its code followed by its sub-code, for a list of papers: a statement
// that joins marks rows to papers by code reads the subject rows as a list of its own,
// "(SELECT DISTINCT fdegree, fexamno, <paper code> AS fpaper, ... FROM subject) S1", joined by
// "S1.fpaper = M1.fsubcode" (the paper code first, so that the comparison takes its collation, as
// it did when the codes were joined in the comparison itself). The DISTINCT keeps the embedded
// engine from merging the list into the join: it joins the codes of each subject row once and finds
// each marks row's papers through an index it builds on the list, where otherwise it joined the two
// codes of every subject row of the degree for every marks row it met. Only
// statements that keep distinct rows (SELECT DISTINCT) join such a list, so that its own DISTINCT
// cannot change their rows. (Where a marks table is searched by paper code through its own index,
// as in the collection of earlier results, the plain join is the faster and stays.)
inline std::string paperCode(const Sql& q) { return q.concat("fsubcode", "fssubcode"); }

// The boxes as the statements name them: :degree, :semester, :regNoFrom and :regNoTo.
inline Params degreeSemesterRange(const Inputs& in) {
  return {
      {"degree", in.degree}, {"semester", in.semester}, {"regNoFrom", in.regNoFrom}, {"regNoTo", in.regNoTo}};
}

}  // namespace quorvex::code018
