// What the two child windows share: a layout in twips, as the operators' forms always were (Qt works
// in logical pixels, 96 per inch, 15 twips to the pixel), and the fixed dialog border.
#pragma once

#include <QFont>
#include <QtGlobal>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace quorvex::gui {

constexpr double kTwipsPerPixel = 15.0;

inline int pixels(double twips) { return qRound(twips / kTwipsPerPixel); }
inline double twips(int pixels) { return pixels * kTwipsPerPixel; }

void setTwipsGeometry(QWidget* widget, double left, double top, double width, double height);

// The widget's font in bold, at `pointSize` when given.
QFont boldFont(const QWidget* widget, double pointSize = 0);

// Adds `window` to `area` with a fixed dialog border: a title and a close button, no minimise or
// maximise button, its size that of its contents.
void addFixedChild(QMdiArea* area, QMdiSubWindow* window);

}  // namespace quorvex::gui
