#include "gui/main_window.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QWindow>

#include "gui/child_window.h"
#include "gui/import_window.h"
#include "gui/promote_window.h"

namespace quorvex::gui {

namespace {

template <typename W>
bool isOpen(const QPointer<W>& window) {
  // A closed child is hidden at once and deleted a moment later.
  return window && !window->isHidden();
}

}  // namespace

MainWindow::MainWindow(Session& session, std::string home)
    : session_(session), home_(std::move(home)), area_(new QMdiArea) {
  setObjectName(QStringLiteral("MDIForm1"));
  setWindowTitle(QStringLiteral("MDIForm1"));
  // The application-workspace colour is QMdiArea's own background.
  area_->setObjectName(QStringLiteral("mdiArea"));
  setCentralWidget(area_);
  resize(pixels(kRestoredWidthTwips), pixels(kRestoredHeightTwips));

  // Qt tells of the other application only as the program's state: inactive while another
  // application has the focus.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) awayFromProgram_ = true;
  });
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
    // Back in another window of the program first: the main window's activation comes from there.
    if (focus != nullptr && focus != windowHandle()) awayFromProgram_ = false;
  });
}

PromoteWindow* MainWindow::promoteWindow() const { return isOpen(promote_) ? promote_.data() : nullptr; }
ImportWindow* MainWindow::importWindow() const { return isOpen(import_) ? import_.data() : nullptr; }

void MainWindow::MDIForm_Activate() {
  bool opened = false;
  if (!isOpen(promote_)) {
    promote_ = new PromoteWindow(area_, *session_.connection, session_.univCode, session_.rules);
    promote_->show();
    opened = true;
  }
  if (!session_.rules.collegeMarksImport) return;
  if (!isOpen(import_)) {
    import_ = new ImportWindow(area_, *session_.connection, session_.univCode, home_);
    import_->show();
    opened = true;
  }
  if (opened) area_->setActiveSubWindow(import_);
}

bool MainWindow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowDeactivate: {
      deactivatedByOwnDialog_ = qobject_cast<QDialog*>(QApplication::activeWindow()) != nullptr;
      break;
    }
    case QEvent::WindowActivate: {
      const bool withinProgram = !deactivatedByOwnDialog_ && !awayFromProgram_;
      // Queued: a window shown maximised may be activated before its maximised size arrives, and the
      // children are placed by the size of the client area.
      if (!activatedBefore_ || withinProgram)
        QMetaObject::invokeMethod(this, &MainWindow::MDIForm_Activate, Qt::QueuedConnection);
      activatedBefore_ = true;
      deactivatedByOwnDialog_ = false;
      awayFromProgram_ = false;
      break;
    }
    default: break;
  }
  return QMainWindow::event(event);
}

}  // namespace quorvex::gui
