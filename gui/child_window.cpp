/*
 * Lays out widgets from twips and gives a child window a border and size that cannot change.
 */
#include "gui/child_window.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace quorvex::gui {

void setTwipsGeometry(QWidget* widget, double left, double top, double width, double height) {
  widget->setGeometry(pixels(left), pixels(top), pixels(width), pixels(height));
}

QFont boldFont(const QWidget* widget, double pointSize) {
  QFont font = widget->font();
  if (pointSize > 0) font.setPointSizeF(pointSize);
  font.setBold(true);
  return font;
}

void addFixedChild(QMdiArea* area, QMdiSubWindow* window) {
  // Closing the window deletes it, so no pointer to it outlives the close.
  window->setAttribute(Qt::WA_DeleteOnClose);
  area->addSubWindow(window);
  window->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // Sized to its contents first, since the next call freezes the current size.
  window->adjustSize();
  window->setFixedSize(window->size());
}

}  // namespace quorvex::gui
