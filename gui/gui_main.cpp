// promote [--home DIR] [--data DIR] [--version]: the window program. --home is the folder of
// Quorvex.INI and of the import's error file (by default the program's own folder when it holds the
// INI, else the per-user folder); --data runs on the embedded engine's folder of databases instead of
// SQL Server.
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include "app/home.h"
#include "app/platform.h"
#include "app/startup.h"
#include "app/university_rules.h"
#include "app/version.h"
#include "gui/gui_operator.h"
#include "gui/main_window.h"

int main(int argc, char** argv) {
  // Answered before the toolkit starts, so that it works without a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s\n", quorvex::versionLine("promote").c_str());
      return 0;
    }
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("promote"));
  // The installed icon (hicolor theme); a program run from its build folder keeps the toolkit's.
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("promote"), QApplication::windowIcon()));

  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("Folder of Quorvex.INI."),
                                QStringLiteral("DIR"));
  const QCommandLineOption data(QStringLiteral("data"),
                                QStringLiteral("Folder of embedded databases instead of SQL Server."),
                                QStringLiteral("DIR"));
  parser.addOption(home);
  parser.addOption(data);
  parser.process(app);

  quorvex::StartOptions options;
  options.home = quorvex::chooseHome(parser.value(home).toStdString(), quorvex::platform::programFolder(),
                                     quorvex::platform::userConfigFolder());
  options.dataDir = parser.value(data).toStdString();

  quorvex::Session session;
  quorvex::Status s = quorvex::startUp(options, &session);
  if (!s.ok()) {
    const QString report =
        QStringLiteral("Error %1: %2").arg(s.number()).arg(quorvex::gui::boxText(s.description()));
    std::fprintf(stderr, "%s\n", qPrintable(report));
    quorvex::gui::MessageBox::show(nullptr, QMessageBox::Critical, report);
    return 1;
  }

  const std::string notice = quorvex::unwritableHomeNotice(
      options.home, quorvex::universityRules(session.univCode).collegeMarksImport);
  if (!notice.empty())
    quorvex::gui::MessageBox::show(nullptr, QMessageBox::Warning, QString::fromStdString(notice));

  quorvex::gui::MainWindow window(session, options.home);
  window.showMaximized();
  return app.exec();
}
