// QUELT_UPD_COVID: the marks procedure of the general university codes.
#pragma once

#include "app/procedure_context.h"

namespace quorvex {

Outcome QUELT_UPD_COVID(ProcedureContext& context);

}  // namespace quorvex
