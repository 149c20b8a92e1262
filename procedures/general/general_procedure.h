// QUELT_UPD_COVID: the marks procedure of the general university codes.
#pragma once

#include <ctime>

#include "app/procedure_context.h"

namespace quorvex {

Outcome QUELT_UPD_COVID(ProcedureContext& context);

// The same run with the date that goes into FENTORD given rather than taken from the clock.
Outcome QUELT_UPD_COVID(ProcedureContext& context, const std::tm& runDate);

}  // namespace quorvex
