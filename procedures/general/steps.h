// The general procedure's steps, in the order the procedure runs them. Each sends its statements
// through the run's runner, so a failure naming a work table is repaired there; any other
// failure is returned for the procedure to report.
#pragma once

#include "procedures/frame.h"
#include "procedures/general/general_run.h"
#include "procedures/step_result.h"

namespace quorvex::general {

// Step 1: the previous-examination percentage of every student in range ("tmppromot"); the work
// tables of the last run are dropped by the frame first.
Status buildPercentTable(Run& run);

// The retained IA marks of the current examination, absentees counted with 0 ("TMPTABABS").
Status buildIaTable(Run& run);

// One row per student and paper with the awarded mark and every figure behind it ("tmppromot2").
// Counts the rows made.
Counted buildResultTable(Run& run);

// Code 020: rows for the IA-type papers whose marks are not retained, from the percentage alone.
// They do not count as result rows for the empty-result stop.
Status addUnretainedIaPapers(Run& run);

// Step 2 (codes 023 and 035): the computed rows of the range that already carry a mark are deleted,
// so that this run's values replace them.
Status replaceComputedRows(Run& run);

}  // namespace quorvex::general
