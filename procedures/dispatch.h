// The promote window's rules that are not widgets: how it adapts to the university code, where it
// sits, and which marks procedure "&Process" runs. The window, the batch runner and the tests share
// these, so a control the window hides is refused by the batch runner too.
#pragma once

#include <string>
#include <string_view>

#include "app/procedure_context.h"
#include "app/university_rules.h"

namespace quorvex {

// How the promote window looks for a university code.
struct PromoteLayout {
  bool deleteAndProcessShown = true;  // chk(1): hidden and disabled outside its list
  bool verificationShown = true;      // chk(0): hidden for code 018
  bool databaseBoxesEnabled = true;   // text(4), text(5): disabled for code 018
  std::string prevDbLabel = "Prev. Database";
  std::string currDbLabel = "Curr. Database";
  std::string prevDbText;  // code 018: "OCT15"
  std::string currDbText;  // code 018: "OCT20"
};
PromoteLayout promoteLayout(std::string_view univCode);

// Left edge of the promote window (twips) inside a client area W wide, for a window w wide.
double promoteLeft(std::string_view univCode, double clientWidth, double windowWidth);
// Left edge of the import window.
double importLeft(std::string_view univCode, double clientWidth, double windowWidth);
// Top edge of either window: centred.
double childTop(double clientHeight, double windowHeight);
// An edge the formulas above gave, moved so that a window `windowLength` long lies within the client
// area `areaLength` long (a small screen, a large scale factor): the edge as it was where the window
// fits, else the nearest edge that keeps it in, and 0 for a window longer than the area, so that its
// title bar and close button stay reachable.
double withinArea(double edge, double areaLength, double windowLength);

// Command1_Click: runs the marks procedure of the university code, or shows "NOT CONFIGURED!!" and
// ends the program.
Outcome process(ProcedureContext& context);

}  // namespace quorvex
