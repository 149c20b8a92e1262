// promote [--home DIR] [--data DIR]: the window program. --home is the folder of Quorvex.INI and of
// the import's error file (the program's own folder by default); --data runs on the embedded engine's
// folder of databases instead of SQL Server.
#include <cstdio>

#include <QApplication>
#include <QCommandLineParser>

#include "app/main_window.h"
#include "app/startup.h"
#include "promote/gui_operator.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("promote"));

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
  options.home = (parser.isSet(home) ? parser.value(home) : QCoreApplication::applicationDirPath()).toStdString();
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

  quorvex::gui::MainWindow window(session, options.home);
  window.showMaximized();
  return app.exec();
}
