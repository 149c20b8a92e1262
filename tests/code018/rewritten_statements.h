// Code 018's statements that were rewritten for speed (the papers and the students' result rows
// joined as lists of the semester's rows), against their former forms, on a varied fixture written
// with plain SQL that both engines take: the same comparison runs on the embedded engine and on a
// T-SQL server. Each comparison fails the calling test where the two forms leave different rows.
#pragma once

#include "db/connection.h"

namespace quorvex::testing::code018rewritten {

// Step 5: the marks rows from the best previous percentage, into TABULATE.
void expectSameMarksFromBestPercentage(Connection& db, unsigned seed);
// Step 8: the rows to be written from the IA marks (C19E6).
void expectSameIaRows(Connection& db, unsigned seed);
// Step 10: the marks rows from the IA marks, into TABULATE.
void expectSameMarksFromIaMarks(Connection& db, unsigned seed);

// The three comparisons, each named, for a test to run in turn.
struct Comparison {
  const char* statement;
  void (*expectSame)(Connection& db, unsigned seed);
};
inline constexpr Comparison kComparisons[] = {
    {"Step 5, marks from the best percentage", expectSameMarksFromBestPercentage},
    {"Step 8, the IA rows", expectSameIaRows},
    {"Step 10, marks from the IA marks", expectSameMarksFromIaMarks},
};

}  // namespace quorvex::testing::code018rewritten
