#include "procedures/dispatch.h"

#include <algorithm>

#include "procedures/code005/code005_procedure.h"
#include "procedures/code018/code018_procedure.h"
#include "procedures/general/general_procedure.h"

namespace quorvex {

PromoteLayout promoteLayout(std::string_view univCode) {
  PromoteLayout layout;
  const UniversityRules rules = universityRules(univCode);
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

double promoteLeft(std::string_view univCode, double clientWidth, double windowWidth) {
  // Beside the import window, which takes the left half.
  if (universityRules(univCode).collegeMarksImport) return clientWidth / 2 + 500;
  return clientWidth / 2 - windowWidth / 2;
}

double importLeft(std::string_view univCode, double clientWidth, double windowWidth) {
  const double d = universityRules(univCode).collegeMarksImport ? 1 : 2;
  return clientWidth / 2 - windowWidth / d;
}

double childTop(double clientHeight, double windowHeight) { return clientHeight / 2 - windowHeight / 2; }

double withinArea(double edge, double areaLength, double windowLength) {
  return std::max(0.0, std::min(edge, areaLength - windowLength));
}

Outcome process(ProcedureContext& context) {
  switch (universityRules(context.univCode).procedure) {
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
