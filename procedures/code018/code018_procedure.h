// TELMAR_UPD_COVID: the marks procedure of university code 018.
//
// Awards marks for the papers Quorvex lists as missing in EXAM's `error`: first from each student's
// best paper percentage in the eleven earlier examination databases, then, with "Based on IA Marks
// Only", in proportion to the IA marks of the paper group. Stops once so that the operator can run
// Quorvex's computation. All work is done by statements in EXAM, the connection's default database.
#pragma once

#include <ctime>

#include "app/procedure_context.h"

namespace quorvex {

Outcome TELMAR_UPD_COVID(ProcedureContext& context);
// The same with the date stamped into FENTORD given.
Outcome TELMAR_UPD_COVID(ProcedureContext& context, const std::tm& runDate);

}  // namespace quorvex
