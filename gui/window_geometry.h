// Where the promote and import windows sit inside the main window's client area, in twips: the
// formulas of the code's layout, then kept within the area.
#pragma once

#include <string_view>

namespace quorvex {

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

}  // namespace quorvex
