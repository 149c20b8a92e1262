#include "procedures/dispatch.h"

#include "procedures/code005/code005_procedure.h"
#include "procedures/code018/code018_procedure.h"
#include "procedures/general/general_procedure.h"

namespace quorvex {

PromoteLayout promoteLayout(const UniversityRules& rules) {
  PromoteLayout layout;
  layout.deleteAndProcessShown = rules.deleteAndProcessShown;
  if (rules.fixedDatabaseRange) {
    layout.prevDbLabel = "Starting DB";
    layout.currDbLabel = "Ending DB";
    layout.prevDbText = "OCT15";
    layout.currDbText = "OCT20";
    layout.databaseBoxesEnabled = false;
    layout.verificationShown = false;
  }
  return layout;
}

Outcome process(ProcedureContext& context) {
  switch (context.rules.procedure) {
    case Procedure::Code018: return TELMAR_UPD_COVID(context);
    case Procedure::General: return QUELT_UPD_COVID(context);
    case Procedure::Code005: return ORVA_UPD_COVID(context);
    case Procedure::NotConfigured: break;
  }
  context.op.message("NOT CONFIGURED!!", Icon::Error);
  context.op.endProgram();
  return Outcome::NotConfigured;
}

}  // namespace quorvex
