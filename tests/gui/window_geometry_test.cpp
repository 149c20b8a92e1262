// Where the windows sit: the code's formulas, and an edge moved so that the window stays within the
// area.
#include <gtest/gtest.h>

#include "gui/window_geometry.h"

namespace quorvex {
namespace {

TEST(WindowGeometryTest, Placement) {
  EXPECT_DOUBLE_EQ(promoteLeft("005", 12000, 7155), 6500);
  EXPECT_DOUBLE_EQ(promoteLeft("029", 12000, 7155), 6000 - 3577.5);
  EXPECT_DOUBLE_EQ(importLeft("005", 12000, 7155), 6000 - 7155);
  EXPECT_DOUBLE_EQ(importLeft("029", 12000, 7155), 6000 - 3577.5);
  EXPECT_DOUBLE_EQ(childTop(9000, 4560), 4500 - 2280);
}

TEST(WindowGeometryTest, WindowsAreMovedIntoTheArea) {
  static const struct {
    const char* name;
    double edge, area, window, within;
  } cases[] = {
      {"fits where the formula puts it", 500, 12000, 7155, 500},
      {"left of the area", 6000 - 7155, 12000, 7155, 0},
      {"past the right edge", 6500, 12000, 7155, 12000 - 7155},
      {"wider than the area: its left edge shown", 6500, 6000, 7155, 0},
      {"exactly as wide", -10, 7155, 7155, 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(withinArea(c.edge, c.area, c.window), c.within) << c.name;
}

}  // namespace
}  // namespace quorvex
