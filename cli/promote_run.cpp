// promote-run: the batch runner. It drives the same core as the promote window: the six boxes are
// filled from options as if typed, the check boxes and options from flags, and "&Process" or the
// import window's Import is pressed.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/home.h"
#include "app/platform.h"
#include "app/startup.h"
#include "app/university_rules.h"
#include "app/version.h"
#include "cli/cli_operator.h"
#include "db/connection.h"
#include "db/file_path.h"
#include "db/sqlite_connection.h"
#include "db/text.h"
#include "import/college_import.h"
#include "procedures/dispatch.h"

namespace quorvex {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNotConfigured = 3;

const char* const kUsage = R"(Usage:
  promote-run [--home DIR] [--data DIR] [--yes] process --degree D --semester S --from R --to R
              [--prev DB] [--curr DB] [--ia-only] [--verify FILE.xlsx] [--delete-and-process] [--print-sql]
              [--trace-sql FILE]
  promote-run [--home DIR] [--data DIR] [--yes] import [--curr DB] FILE
  promote-run --version

Runs the promote utility's work without its windows.

  --home DIR    the program's folder: Quorvex.INI is read there and the import writes
                CSV/imppromerr.csv there (default: the folder of this program when it holds
                Quorvex.INI, else the per-user folder ~/.config/promote)
  --data DIR    use the embedded engine on DIR (one file NAME.sqlite per database) instead of the
                SQL Server named in Quorvex.INI
  --yes         answer Yes to every question ("Are you sure?"); otherwise questions are asked on the
                terminal, and answered No when there is none

process         presses "&Process" on the promote window with its boxes filled:
  --degree D --semester S --from R --to R --prev DB --curr DB
                the six boxes (Degree, Semester, Reg. No. Range, Prev. Database, Curr. Database),
                upper-cased as typed; a value longer than its box allows is refused
  --ia-only     selects "Based on IA Marks Only"
  --verify FILE ticks "&Verification List" and writes the verification sheet to FILE
  --delete-and-process  ticks "Delete and Process"
  --print-sql   starts up for real (connection and university code), then prints every statement
                the run would send, in SQL Server's dialect, without executing any
  --trace-sql FILE  with --data: runs for real and writes every statement the embedded engine runs,
                values in place, to FILE as a script for the sqlite3 shell (bench/README.md)
import FILE     runs the import window's Import on the college workbook FILE (code 005 only);
  --curr DB     first makes DB the default database, as a code-005 run before the import would

A flag for a control that the window hides or disables for the university code is refused.
Message boxes are printed on standard output as "[ICON] text" (ICON: exclamation, question,
information, error), a start-up failure too ("[error] description number"); captions ("Step 1",
...) on standard error. SQL Server's limits: PROMOTE_LOGIN_TIMEOUT (seconds, default 30) and
PROMOTE_QUERY_TIMEOUT (seconds, default 0: none).

Exit status: 0 a completed run (also "No records found!!" and a No to "Are you sure?"); 1 a start-up
failure or a failure report; 2 usage errors, over-long values, refused names and the refusals
"Information should be entered!!", "Invalid Exam" and "Invaid file path / name"; 3 "NOT CONFIGURED!!".
)";

struct Options {
  std::string home;
  std::string dataDir;
  bool yes = false;
  std::string command;
  std::map<std::string, std::string> values;  // --degree ... --verify, --curr
  bool iaOnly = false;
  bool deleteAndProcess = false;
  bool printSql = false;
  std::string traceFile;
  std::string file;
};

int usage(const std::string& problem) {
  // A refused value is echoed in the problem; its control characters are shown, not obeyed.
  std::cerr << "promote-run: " << visibleText(problem) << "\n\n" << kUsage;
  return kExitUsage;
}

// Parses the command line; on a usage error returns its exit status.
std::optional<int> parse(int argc, char** argv, Options* o) {
  static const char* const valued[] = {"--degree", "--semester", "--from",  "--to",
                                       "--prev",   "--curr",     "--verify"};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&](std::string* into) {
      if (i + 1 >= argc) return false;
      *into = argv[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return kExitOk;
    } else if (a == "--version") {
      std::cout << versionLine("promote-run") << "\n";
      return kExitOk;
    } else if (a == "--home") {
      if (!next(&o->home)) return usage("--home needs a folder");
    } else if (a == "--data") {
      if (!next(&o->dataDir)) return usage("--data needs a folder");
    } else if (a == "--yes") {
      o->yes = true;
    } else if (a == "--ia-only") {
      o->iaOnly = true;
    } else if (a == "--delete-and-process") {
      o->deleteAndProcess = true;
    } else if (a == "--print-sql") {
      o->printSql = true;
    } else if (a == "--trace-sql") {
      if (!next(&o->traceFile)) return usage("--trace-sql needs a file");
    } else if (std::find(std::begin(valued), std::end(valued), a) != std::end(valued)) {
      std::string v;
      if (!next(&v)) return usage(a + " needs a value");
      o->values[a] = v;
    } else if (!a.empty() && a[0] == '-') {
      return usage("unknown option " + a);
    } else if (o->command.empty()) {
      o->command = a;
    } else if (o->command == "import" && o->file.empty()) {
      o->file = a;
    } else {
      return usage("unexpected argument " + a);
    }
  }
  if (o->command != "process" && o->command != "import") return usage("name a command: process or import");
  if (o->command == "import") {
    if (o->file.empty()) return usage("import needs the workbook FILE");
    for (const auto& [flag, value] : o->values)
      if (flag != "--curr") return usage(flag + " is not an option of import");
    if (o->iaOnly || o->deleteAndProcess || o->printSql) return usage("that flag is not an option of import");
  }
  if (!o->traceFile.empty() && (o->dataDir.empty() || o->printSql))
    return usage("--trace-sql needs --data and runs the statements, so it excludes --print-sql");
  return std::nullopt;
}

// Letters typed into the boxes are upper-cased as they are typed.
std::string typed(const std::string& value) { return upperCase(value); }

// The promote window as the options fill it; a usage error refuses the run.
std::optional<int> fillControls(const Options& o, const std::string& univCode, PromoteControls* c) {
  const PromoteLayout layout = promoteLayout(univCode);
  static const struct {
    const char* flag;
    int box;
  } boxes[] = {{"--degree", kDegree}, {"--semester", kSemester}, {"--from", kRegNoFrom},
               {"--to", kRegNoTo},    {"--prev", kPrevDb},       {"--curr", kCurrDb}};
  c->text[kPrevDb] = layout.prevDbText;
  c->text[kCurrDb] = layout.currDbText;
  for (const auto& b : boxes) {
    auto it = o.values.find(b.flag);
    if (it == o.values.end()) continue;
    if ((b.box == kPrevDb || b.box == kCurrDb) && !layout.databaseBoxesEnabled)
      return usage(std::string(b.flag) + " is refused: the box is disabled for university code " + univCode);
    if (!fitsInBox(static_cast<size_t>(b.box), it->second))
      return usage(std::string(b.flag) + " is longer than its box allows (" +
                   std::to_string(kBoxMaxLength[static_cast<size_t>(b.box)]) + " characters)");
    c->text[static_cast<size_t>(b.box)] = typed(it->second);
  }
  if (o.values.count("--verify")) {
    if (!layout.verificationShown)
      return usage("--verify is refused: \"&Verification List\" is hidden for university code " + univCode);
    c->verificationList = true;
  }
  if (o.deleteAndProcess) {
    if (!layout.deleteAndProcessShown)
      return usage("--delete-and-process is refused: \"Delete and Process\" is hidden for university code " +
                   univCode);
    c->deleteAndProcess = true;
  }
  c->iaMarksOnly = o.iaOnly;
  return std::nullopt;
}

int exitStatus(Outcome outcome) {
  switch (outcome) {
    case Outcome::Completed: return kExitOk;
    case Outcome::Refused: return kExitUsage;
    case Outcome::Failed: return kExitFailure;
    case Outcome::ProgramEnded: return kExitOk;
    case Outcome::NotConfigured: return kExitNotConfigured;
  }
  return kExitFailure;
}

int runProcess(const Options& o, Session& session, CliOperator& op) {
  PromoteControls controls;
  if (auto refused = fillControls(o, session.univCode, &controls)) return *refused;
  std::unique_ptr<Connection> recorder;
  Connection* db = session.connection.get();
  if (o.printSql) {
    recorder = makeRecorder(stdout, session.connection->defaultDatabase());
    db = recorder.get();
  }
  PromoteState state;
  ProcedureContext context{*db, op, session.univCode, controls, state};
  return exitStatus(process(context));
}

int runImport(const Options& o, Session& session, CliOperator& op) {
  if (!universityRules(session.univCode).collegeMarksImport)
    return usage("import is refused: the import window opens for university code 005 only");
  Connection& db = *session.connection;
  if (auto curr = o.values.find("--curr"); curr != o.values.end()) {
    Status s = db.setDefaultDatabase(curr->second);
    if (!s.ok()) {
      op.message(s.report(), Icon::Exclamation);
      return s.number() == errnum::kRefusedName ? kExitUsage : kExitFailure;
    }
  }
  return exitStatus(importCollegeMarks(db, op, ImportInput{o.file, o.home}));
}

int run(int argc, char** argv) {
  Options o;
  if (auto done = parse(argc, argv, &o)) return *done;
  o.home = chooseHome(o.home, platform::programFolder(), platform::userConfigFolder());

  CliOperator op(o.yes, o.values.count("--verify") ? o.values.at("--verify") : std::string());
  Session session;
  Status s = startUp(StartOptions{o.home, o.dataDir}, &session);
  if (!s.ok()) {
    std::cerr << "promote-run: start-up failed: error " << s.number() << ": " << s.description() << std::endl;
    // The window shows this failure in a message box; the runner prints it as that box's line too.
    op.message(s.report(), Icon::Error);
    return kExitFailure;
  }
  const std::string notice =
      unwritableHomeNotice(o.home, universityRules(session.univCode).collegeMarksImport);
  if (!notice.empty()) op.message(notice, Icon::Exclamation);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace(nullptr, std::fclose);
  if (!o.traceFile.empty()) {
    trace.reset(openFile(o.traceFile, "w"));
    if (!trace) return usage("cannot write " + o.traceFile);
    static_cast<SqliteConnection&>(*session.connection).traceStatements(trace.get());
  }
  return o.command == "process" ? runProcess(o, session, op) : runImport(o, session, op);
}

}  // namespace
}  // namespace quorvex

int main(int argc, char** argv) {
  quorvex::platform::Utf8Arguments args(argc, argv);
  return quorvex::run(args.count(), args.values());
}
