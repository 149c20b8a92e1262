/*
 * Maps a university code to the form's layout, the window positions and the procedure that runs.
 * Codes are compared as text: single ones directly, groups through a search in a list string. A
 * code that no branch of the run takes ends the program after a message.
 */
#include "promote/dispatch.h"

#include "procedures/code005/code005_procedure.h"
#include "procedures/code018/code018_procedure.h"
#include "procedures/general/general_procedure.h"

namespace quorvex {

// The length test keeps out an empty code, which find would report at position 0 of every list,
// and fragments such as "05".
bool inCodeList(std::string_view code, std::string_view list) {
  return code.size() == 3 && list.find(code) != std::string_view::npos;
}

PromoteLayout promoteLayout(std::string_view univCode) {
  PromoteLayout layout;
  layout.deleteAndProcessShown = inCodeList(univCode, kDeleteAndProcessCodes);
  if (univCode == "018") {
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
  // For code 005 the import window takes the left half.
  if (univCode == "005") return clientWidth / 2 + 500;
  return clientWidth / 2 - windowWidth / 2;
}

// With a client width of 1000 and a window of 400, code 005 gives 100, so the window ends at the
// centre line; other codes give 300, which centres it.
double importLeft(std::string_view univCode, double clientWidth, double windowWidth) {
  const double d = univCode == "005" ? 1 : 2;
  return clientWidth / 2 - windowWidth / d;
}

double childTop(double clientHeight, double windowHeight) { return clientHeight / 2 - windowHeight / 2; }

Outcome process(ProcedureContext& context) {
  const std::string& code = context.univCode;
  if (code == "018") return TELMAR_UPD_COVID(context);
  if (inCodeList(code, kGeneralCodes)) return QUELT_UPD_COVID(context);
  if (inCodeList(code, "005*")) return ORVA_UPD_COVID(context);
  context.op.message("NOT CONFIGURED!!", Icon::Error);
  context.op.endProgram();
  return Outcome::NotConfigured;
}

}  // namespace quorvex
