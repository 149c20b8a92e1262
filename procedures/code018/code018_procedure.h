// TELMAR_UPD_COVID: the marks procedure of university code 018.
#pragma once

#include "promote/dispatch.h"

namespace quorvex {

Outcome TELMAR_UPD_COVID(ProcedureContext& context);

}  // namespace quorvex
