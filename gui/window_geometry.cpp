#include "gui/window_geometry.h"

#include <algorithm>

#include "app/university_rules.h"

namespace quorvex {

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

}  // namespace quorvex
