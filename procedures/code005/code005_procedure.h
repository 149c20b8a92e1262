// ORVA_UPD_COVID: the marks procedure of university code 005.
#pragma once

#include "promote/dispatch.h"

namespace quorvex {

Outcome ORVA_UPD_COVID(ProcedureContext& context);

}  // namespace quorvex
