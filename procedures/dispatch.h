// The promote window's rules that are not widgets: how it adapts to the university code and which
// marks procedure "&Process" runs (where the windows sit is the windows' own: gui/window_geometry.h). The window, the batch runner and the tests share
// these, so a control the window hides is refused by the batch runner too.
#pragma once

#include <string>

#include "app/procedure_context.h"
#include "app/university_rules.h"

namespace quorvex {

// How the promote window looks for a university code, from the code's rules as start-up resolved
// them.
struct PromoteLayout {
  bool deleteAndProcessShown = true;  // chk(1): hidden and disabled outside its list
  bool verificationShown = true;      // chk(0): hidden for code 018
  bool databaseBoxesEnabled = true;   // text(4), text(5): disabled for code 018
  std::string prevDbLabel = "Prev. Database";
  std::string currDbLabel = "Curr. Database";
  std::string prevDbText;  // code 018: "OCT15"
  std::string currDbText;  // code 018: "OCT20"
};
PromoteLayout promoteLayout(const UniversityRules& rules);

// Command1_Click: runs the marks procedure of the university code, or shows "NOT CONFIGURED!!" and
// ends the program.
Outcome process(ProcedureContext& context);

}  // namespace quorvex
