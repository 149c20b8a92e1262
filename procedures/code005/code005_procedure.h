// ORVA_UPD_COVID: the marks procedure of university code 005. For one degree, semester and range
// of register numbers of the current-examination database it awards, per student and paper, half
// the previous examination's percentage plus the marks the college sent (out of 50), scaled to the
// paper's maximum, and writes them into TABULATE as 'C' rows, or lists them on the verification
// sheet instead. It reports every outcome to the operator itself.
#pragma once

#include <ctime>

#include "app/procedure_context.h"

namespace quorvex {

Outcome ORVA_UPD_COVID(ProcedureContext& context);

// The same run with the date that goes into FENTORD given rather than taken from the clock.
Outcome ORVA_UPD_COVID(ProcedureContext& context, const std::tm& runDate);

}  // namespace quorvex
