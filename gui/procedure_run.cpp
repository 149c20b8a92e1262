#include "gui/procedure_run.h"

#include <memory>

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>

namespace quorvex::gui {

void WindowThreadOperator::onWindowThread(const std::function<void()>& call) {
  QWidget* window = onWindow_.window();
  if (QThread::currentThread() == window->thread()) {
    call();
    return;
  }
  QMetaObject::invokeMethod(window, call, Qt::BlockingQueuedConnection);
}

void WindowThreadOperator::message(std::string_view text, Icon icon) {
  onWindowThread([&] { onWindow_.message(text, icon); });
}

bool WindowThreadOperator::ask(std::string_view text) {
  bool yes = false;
  onWindowThread([&] { yes = onWindow_.ask(text); });
  return yes;
}

void WindowThreadOperator::pause(std::string_view text) {
  onWindowThread([&] { onWindow_.pause(text); });
}

void WindowThreadOperator::caption(std::string_view text) {
  std::lock_guard<std::mutex> lock(captionMutex_);
  latestCaption_ = std::string(text);
  if (captionPosted_) return;
  captionPosted_ = true;
  // Queued behind whatever the procedure asked for before, ahead of what it asks for next.
  QMetaObject::invokeMethod(
      onWindow_.window(), [this] { showLatestCaption(); }, Qt::QueuedConnection);
}

void WindowThreadOperator::showLatestCaption() {
  std::string text;
  {
    std::lock_guard<std::mutex> lock(captionMutex_);
    text = latestCaption_;
    captionPosted_ = false;
  }
  onWindow_.caption(text);
}

void WindowThreadOperator::pointer(Pointer pointer) {
  onWindowThread([&] { onWindow_.pointer(pointer); });
}

void WindowThreadOperator::focus(int box) {
  onWindowThread([&] { onWindow_.focus(box); });
}

void WindowThreadOperator::endProgram() { endRequested_ = true; }

std::string WindowThreadOperator::workbookPath() {
  std::string path;
  onWindowThread([&] { path = onWindow_.workbookPath(); });
  return path;
}

Status WindowThreadOperator::showWorkbook(const std::string& path) {
#ifdef _WIN32
  // The shell's file associations may need COM, which the windows' thread has set up; the shell
  // answers at once there.
  Status shown;
  onWindowThread([&] { shown = onWindow_.showWorkbook(path); });
  return shown;
#else
  return onWindow_.showWorkbook(path);
#endif
}

namespace {

bool running = false;

bool isInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: return true;
    default: return false;
  }
}

// The window an object belongs to: that of the first widget among it and its parents (an action or
// a shortcut belongs to its widget's window).
QWidget* owningWindow(QObject* object) {
  for (; object != nullptr; object = object->parent()) {
    if (object->isWidgetType()) return static_cast<QWidget*>(object)->window();
  }
  return nullptr;
}

// While a procedure runs, the main window and the child windows in it take no input and refuse to
// close; the message boxes and dialogs the procedure opens are windows of their own and work.
class InputHeldBack : public QObject {
 public:
  explicit InputHeldBack(QWidget* mainWindow) : mainWindow_(mainWindow) { qApp->installEventFilter(this); }
  ~InputHeldBack() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Close) {
      if (!object->isWidgetType() || static_cast<QWidget*>(object)->window() != mainWindow_) return false;
      event->ignore();
      return true;
    }
    return isInput(type) && owningWindow(object) == mainWindow_;
  }

 private:
  QWidget* const mainWindow_;
};

}  // namespace

bool procedureRunning() { return running; }

void runProcedure(GuiOperator& op, const std::function<void(Operator&)>& procedure) {
  if (running) return;
  running = true;
  WindowThreadOperator onWindow(op);
  {
    InputHeldBack heldBack(op.window()->window());
    std::unique_ptr<QThread> thread(QThread::create([&] { procedure(onWindow); }));
    bool finished = false;
    QObject::connect(thread.get(), &QThread::finished, op.window(), [&finished] { finished = true; });
    thread->start();
    // Not a QEventLoop: after the program was told to end, a new event loop returns at once.
    while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    thread->wait();
  }
  running = false;
  if (onWindow.endRequested()) op.endProgram();
}

}  // namespace quorvex::gui
