// Bench of the window program while a procedure runs: the longest time the windows' event loop went
// without running (the longest the window could not repaint), during a verification run and then a
// writing run of "&Process", driven on the window as an operator would, offscreen.
//
//   window-bench --data DIR --home DIR --from REGNO --to REGNO   (degree BSC, semester B, PREV, CURR)
//
// Prints one line per run: its name, seconds, the longest gap in milliseconds and its last message.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>

#include "app/startup.h"
#include "gui/gui_operator.h"
#include "gui/main_window.h"
#include "gui/promote_window.h"

namespace quorvex {
namespace {

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// A timer that fires whenever the event loop runs, and the longest time between two of its ticks.
class GapMeter {
 public:
  GapMeter() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
  }
  void start() {
    longest_ = 0;
    last_ = Clock::now();
    timer_.start();
  }
  double stop() {
    tick();
    timer_.stop();
    return longest_;
  }

 private:
  void tick() {
    const Clock::time_point now = Clock::now();
    longest_ = std::max(longest_, millisecondsBetween(last_, now));
    last_ = now;
  }
  QTimer timer_;
  Clock::time_point last_;
  double longest_ = 0;
};

struct RunFigures {
  double seconds = 0;
  double longestGapMs = 0;
  std::string lastMessage;
};

RunFigures processOnce(gui::PromoteWindow* promote, bool verificationList) {
  promote->findChild<QCheckBox*>(QStringLiteral("chk0"))->setChecked(verificationList);
  gui::MessageBox::reset();
  GapMeter meter;
  meter.start();
  const Clock::time_point start = Clock::now();
  promote->Command1_Click();
  RunFigures figures;
  figures.seconds = millisecondsBetween(start, Clock::now()) / 1000;
  figures.longestGapMs = meter.stop();
  if (!gui::MessageBox::shown().isEmpty())
    figures.lastMessage = QString(gui::MessageBox::shown().back().text).replace('\n', ' ').toStdString();
  return figures;
}

int run(int argc, char** argv) {
  QApplication app(argc, argv);
  std::string data, home, from, to;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    (a == "--data" ? data : a == "--home" ? home : a == "--from" ? from : to) = argv[i + 1];
  }
  if (data.empty() || home.empty() || from.empty() || to.empty()) {
    std::fprintf(stderr, "usage: window-bench --data DIR --home DIR --from REGNO --to REGNO\n");
    return 2;
  }

  Session session;
  Status s = startUp(StartOptions{home, data}, &session);
  if (!s.ok()) {
    std::fprintf(stderr, "%s\n", s.report().c_str());
    return 1;
  }
  // Every question is answered with its default button (Yes), and the workbook is "shown" by a
  // program that does nothing.
  gui::MessageBox::setUnattended(true);
  gui::GuiOperator::setWorkbookOpener("true");
  gui::MainWindow window(session, home);
  window.showMaximized();
  while (window.promoteWindow() == nullptr) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  gui::PromoteWindow* promote = window.promoteWindow();
  const std::string boxes[6] = {"BSC", "B", from, to, "PREV", "CURR"};
  for (int i = 0; i < 6; ++i)
    promote->findChild<QLineEdit*>(QStringLiteral("text%1").arg(i))
        ->setText(QString::fromStdString(boxes[i]));

  for (const bool verification : {true, false}) {
    const RunFigures f = processOnce(promote, verification);
    std::printf("%s\t%.3f\t%.1f\t%s\n", verification ? "verification run" : "writing run", f.seconds,
                f.longestGapMs, f.lastMessage.c_str());
  }
  return 0;
}

}  // namespace
}  // namespace quorvex

int main(int argc, char** argv) { return quorvex::run(argc, argv); }
