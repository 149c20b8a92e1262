// promote [--home DIR] [--data DIR] [--version]: the window program. --home is the folder of
// Quorvex.INI and of the import's error file (by default the program's own folder when it holds the
// INI, else the per-user folder); --data runs on the embedded engine's folder of databases instead of
// SQL Server.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include "app/command_line.h"
#include "app/home.h"
#include "app/platform.h"
#include "app/startup.h"
#include "app/version.h"
#include "gui/gui_operator.h"
#include "gui/main_window.h"

namespace {

// How the connection text's driver is reached and given the server's port, and where the program
// is described, on this system (the installer puts README.md beside the program).
#ifdef _WIN32
const char* const kDriverWords = R"(Windows' own ODBC driver "SQL Server" reaches the server, and a port other than 1433 is given in
Quorvex.INI's SERVERNAME as HOST,PORT. See README.md beside the program.)";
#else
const char* const kDriverWords = "TDSPORT gives FreeTDS the server's port. See promote(1).";
#endif

std::string helpText() {
  return R"(Usage: promote [--home DIR] [--data DIR]
       promote --help | --version

The promote utility's window program.

  --home DIR   the program's folder: Quorvex.INI is read there and the import writes
               )" + std::string(quorvex::errorFileInWords()) + R"( there (default: the folder of this program when it holds
               Quorvex.INI, else the per-user folder )" + quorvex::userFolderInWords() + R"()
  --data DIR   use the embedded engine on DIR (one file NAME.sqlite per database) instead of the
               SQL Server named in Quorvex.INI
  --help       this text
  --version    the version and the commit the program was built from

The toolkit's own options (-platform, -style, ...) are accepted too; any other option is refused
with exit status 2. The environment variables PROMOTE_LOGIN_TIMEOUT and PROMOTE_QUERY_TIMEOUT limit
SQL Server's login and statements (seconds); )" + kDriverWords + R"(
)";
}

// The toolkit's own options, which QApplication takes out of the command line before the program
// reads it, with one dash or two (-style or --style): those followed by a value (from -display on,
// X11's), those without one, and those whose value may be attached with "=".
constexpr std::string_view kToolkitValued =
    " -platform -platformpluginpath -platformtheme -plugin -qwindowgeometry -qwindowtitle -qwindowicon"
    " -session -style -stylesheet -qmljsdebugger -display -geometry -title -icon -name -visual ";
constexpr std::string_view kToolkitFlags = " -reverse -testability -widgetcount -nograb -dograb ";
constexpr std::string_view kToolkitAttached = " -style -stylesheet -qmljsdebugger ";

bool among(std::string_view names, const std::string& name) {
  return names.find(" " + name + " ") != std::string_view::npos;
}

// An option the program does not take, or its own option without a value, is refused before the
// toolkit starts, so that it is told without a display: the one problem and a hint to --help, exit
// status 2. The toolkit's options pass; so does every operand, as the toolkit's parser lets them.
std::optional<int> refusedBeforeTheToolkit(int argc, char** argv) {
  quorvex::CommandLine args(argc, argv);
  auto refuse = [](const std::string& problem) {
    std::fputs(quorvex::usageError("promote", problem).c_str(), stderr);
    return 2;
  };
  while (args.next()) {
    if (!args.isOption()) continue;
    const std::string& given = args.current();
    std::string value;
    if (given == "--home" || given == "--data") {
      if (!args.value(&value)) return refuse(given + " needs a folder");
      continue;
    }
    // The toolkit's name: one dash, and without a value attached ("-style=fusion").
    std::string name = given.starts_with("--") ? given.substr(1) : given;
    const bool attached = !args.refusedValue().empty() || name.find('=') != std::string::npos;
    name = name.substr(0, name.find('='));
    if (attached ? among(kToolkitAttached, name) : among(kToolkitFlags, name)) continue;
    if (!attached && among(kToolkitValued, name)) {
      args.value(&value);  // the toolkit takes the next argument as the value, whatever it is
      continue;
    }
    return refuse(args.notTaken());
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before the toolkit starts, so that they work without a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s\n", quorvex::versionLine("promote").c_str());
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(helpText().c_str(), stdout);
      return 0;
    }
  }
  if (const std::optional<int> refused = refusedBeforeTheToolkit(argc, argv)) return *refused;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("promote"));
  // The installed icon (hicolor theme); a program run from its build folder keeps the toolkit's.
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("promote"), QApplication::windowIcon()));

  QCommandLineParser parser;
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
      options.home, session.rules.collegeMarksImport);
  if (!notice.empty())
    quorvex::gui::MessageBox::show(nullptr, QMessageBox::Warning, QString::fromStdString(notice));

  quorvex::gui::MainWindow window(session, options.home);
  window.showMaximized();
  return app.exec();
}
