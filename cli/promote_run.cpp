// promote-run: the batch runner. It drives the same core as the promote window: the six boxes are
// filled from options as if typed, the check boxes and options from flags, and "&Process" or the
// import window's Import is pressed.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/home.h"
#include "app/platform.h"
#include "app/startup.h"
#include "app/version.h"
#include "cli/cli_operator.h"
#include "db/connection.h"
#include "db/file_path.h"
#include "db/sqlite/declared_collation.h"
#include "db/sqlite/sqlite_connection.h"
#include "db/text.h"
#include "import/import_run.h"
#include "procedures/dispatch.h"

namespace quorvex {
namespace {

constexpr int kExitOk = 0;
// A script can tell a failed run (1) from one that was refused before or by the procedure (2).
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNotConfigured = 3;

// How the connection text's driver is reached and given the server's port, on this system.
#ifdef _WIN32
const char* const kDriverWords = R"(Windows' own ODBC driver "SQL Server" reaches the server, and a
port other than 1433 is given in Quorvex.INI's SERVERNAME as HOST,PORT.)";
#else
const char* const kDriverWords = "TDSPORT gives FreeTDS the server's port.";
#endif

// The text is one raw literal, interrupted where words that depend on the system are put in.
// Inside it a closing parenthesis directly followed by a double quote would end the literal early,
// so new wording must avoid that pair.
std::string usageText() {
  return R"(Usage:
  promote-run [--home DIR] [--data DIR] [--yes] [--quiet] process --degree D --semester S
              --from R --to R [--prev DB] [--curr DB] [--ia-only] [--verify FILE.xlsx]
              [--delete-and-process] [--print-sql] [--trace-sql FILE]
  promote-run [--home DIR] [--data DIR] [--yes] [--quiet] import [--curr DB] FILE
  promote-run --data DIR collate
  promote-run --version

Runs the promote utility's work without its windows. An option's value follows it or is attached
with "=" (--degree=BSC); after "--" every argument is a name, even one that begins with "-".

  --home DIR    the program's folder: Quorvex.INI is read there and the import writes
                )" + std::string(errorFileInWords()) + R"( there (default: the folder of this program when it holds
                Quorvex.INI, else the per-user folder )" + userFolderInWords() + R"()
  --data DIR    use the embedded engine on DIR (one file NAME.sqlite per database) instead of the
                SQL Server named in Quorvex.INI
  --yes         answer Yes to every question ("Are you sure?"); otherwise questions are asked on the
                terminal, and answered No when there is none
  --quiet       no captions and no import progress on standard error

process         presses "&Process" on the promote window with its boxes filled:
  --degree D --semester S --from R --to R --prev DB --curr DB
                the six boxes (Degree, Semester, Reg. No. Range, Prev. Database, Curr. Database),
                upper-cased as typed; a value longer than its box allows is refused
  --ia-only     selects "Based on IA Marks Only"
  --verify FILE ticks "&Verification List" and writes the verification sheet to FILE
  --delete-and-process  ticks "Delete and Process"
  --print-sql   starts up for real (connection and university code), then prints every statement
                the run would send, in SQL Server's dialect, without executing any: the output is
                a script, the messages in it comments (their counts are not the server's)
  --trace-sql FILE  with --data: runs for real and writes every statement the embedded engine runs,
                values in place, to FILE as a script for the sqlite3 shell (bench/README.md)
import FILE     runs the import window's Import on the college workbook FILE (code 005 only);
  --curr DB     first makes DB the default database, as a code-005 run before the import would
collate         declares the server's collation on every text column of every database in the
                --data folder that lacks it (tables made by hand or converted from a dump), keeping
                every row and value; the embedded engine refuses such a folder until then

A flag for a control that the window hides or disables for the university code is refused.
Message boxes are printed on standard output as "[ICON] text" (ICON: exclamation, question,
information, error), a start-up failure too ("[error] description number"); captions ("Step 1",
...) on standard error, the import's rows as one progress line (rewritten on a terminal, else a
line every few seconds). A refusal or failure is also told on standard error.
Code 018 pauses for "Compute in Quorvex and Click OK to continue" until Enter is pressed on the
terminal; without a terminal (a script, cron) the pause is skipped and the run carries on at once,
so run Quorvex's computation before such a run.
SQL Server's limits: PROMOTE_LOGIN_TIMEOUT (seconds, default 30) and PROMOTE_QUERY_TIMEOUT
(seconds, default 0: none); )" + kDriverWords + R"(

Exit status: 0 a completed run (also "No records found!!" and a No to "Are you sure?"); 1 a start-up
failure or a failure report; 2 usage errors, over-long values, refused names and the refusals
"Information should be entered!!", "Invalid Exam" and "Invaid file path / name"; 3 "NOT CONFIGURED!!".
)";
}

// --print-sql's output begins and ends by saying what it is, as comments of the script.
const char* const kPrintSqlHeading =
    "-- promote-run --print-sql: the statements this run would send to SQL Server, in order.\n"
    "-- NOTHING WAS EXECUTED. The run's messages are comments; their counts are not the server's.\n";
const char* const kPrintSqlEnd = "-- End of the statements: nothing was executed.\n";

// What the command line said, before any of it is checked against the university's rules. The
// values map is keyed by the flag with its dashes, and a key is there only when the option was
// given, which lets fillControls keep a box's default for an absent option.
struct Options {
  std::string home;
  std::string dataDir;
  bool yes = false;
  std::string command;
  std::map<std::string, std::string> values;  // --degree ... --verify, --curr
  bool iaOnly = false;
  bool deleteAndProcess = false;
  bool printSql = false;
  bool quiet = false;
  std::string traceFile;
  std::string file;
};

// Returns the status as well as printing, so that a caller can refuse and leave in one statement,
// whether it returns an int or an optional one.
int usage(const std::string& problem) {
  std::cerr << usageError("promote-run", problem);
  return kExitUsage;
}

// Parses the command line; on a usage error returns its exit status.
std::optional<int> parse(int argc, char** argv, Options* o) {
  // These options share one map instead of a field each, so a further box needs an entry here, one
  // in the table of fillControls and a line in the usage text. Given twice, an option keeps its
  // last value.
  static const char* const valued[] = {"--degree", "--semester", "--from",  "--to",
                                       "--prev",   "--curr",     "--verify"};
  // Each flag is tied to its field through a pointer to member, and the loop below sets o->*flag
  // without naming the field.
  static const struct {
    const char* name;
    bool Options::*flag;
  } flags[] = {{"--yes", &Options::yes},
               {"--ia-only", &Options::iaOnly},
               {"--delete-and-process", &Options::deleteAndProcess},
               {"--print-sql", &Options::printSql},
               {"--quiet", &Options::quiet}};
  CommandLine args(argc, argv);
  while (args.next()) {
    const std::string& a = args.current();
    if (!args.isOption()) {
      // The first plain argument is the command and only import takes a second, its workbook.
      // Options may stand before, between or after them. An unknown command is stored here and
      // refused once the loop is over.
      if (o->command.empty()) {
        o->command = a;
      } else if (o->command == "import" && o->file.empty()) {
        o->file = a;
      } else {
        return usage(args.notTaken());
      }
      continue;
    }
    const auto flag =
        std::find_if(std::begin(flags), std::end(flags), [&](const auto& f) { return a == f.name; });
    // Help and version act as soon as they are met, so arguments after them are not looked at. The
    // status they return is 0, but it is a filled optional, and run() stops on it just as on a
    // usage error; only nullopt lets the run go on.
    if (a == "--help" || a == "-h") {
      std::cout << usageText();
      return kExitOk;
    } else if (a == "--version") {
      std::cout << versionLine("promote-run") << "\n";
      return kExitOk;
    } else if (flag != std::end(flags)) {
      // A flag stands alone, so a problem reported here ends the parse before the field is set.
      if (!args.refusedValue().empty()) return usage(args.refusedValue());
      o->*(flag->flag) = true;
    } else if (a == "--home") {
      if (!args.value(&o->home)) return usage("--home needs a folder");
    } else if (a == "--data") {
      if (!args.value(&o->dataDir)) return usage("--data needs a folder");
    } else if (a == "--trace-sql") {
      if (!args.value(&o->traceFile)) return usage("--trace-sql needs a file");
    } else if (std::find(std::begin(valued), std::end(valued), a) != std::end(valued)) {
      std::string v;
      if (!args.value(&v)) return usage(a + " needs a value");
      o->values[a] = v;
    } else {
      return usage(args.notTaken());
    }
  }
  // collate works on the folder alone and needs neither boxes nor a workbook, so it leaves before
  // the checks of the other two commands.
  if (o->command == "collate") {
    if (o->dataDir.empty()) return usage("collate needs --data");
    return std::nullopt;
  }
  if (o->command != "process" && o->command != "import") return usage("name a command: process or import");
  if (o->command == "import") {
    if (o->file.empty()) return usage("import needs the workbook FILE");
    // Of the options kept in the map, import has a use only for --curr. For example, "import
    // --degree BSC marks.xlsx" is refused here by the name of the option, rather than run with the
    // degree ignored.
    for (const auto& [flag, value] : o->values)
      if (flag != "--curr") return usage(flag + " is not an option of import");
    if (o->iaOnly || o->deleteAndProcess || o->printSql) return usage("that flag is not an option of import");
  }
  // run() casts the connection to SqliteConnection for the trace, which holds only for the
  // embedded engine that --data selects, so this check must stay ahead of that cast. With
  // --print-sql no statement would run, and there would be nothing to trace.
  if (!o->traceFile.empty() && (o->dataDir.empty() || o->printSql))
    return usage("--trace-sql needs --data and runs the statements, so it excludes --print-sql");
  return std::nullopt;
}

// Letters typed into the boxes are upper-cased as they are typed.
std::string typed(const std::string& value) { return upperCase(value); }

// The promote window as the options fill it; a usage error refuses the run.
std::optional<int> fillControls(const Options& o, const Session& session, PromoteControls* c) {
  // The layout depends on the university code, which is known only after start-up. That is why
  // these refusals are made here and not in parse().
  const std::string& univCode = session.univCode;
  const PromoteLayout layout = promoteLayout(session.rules);
  static const struct {
    const char* flag;
    int box;
  } boxes[] = {{"--degree", kDegree}, {"--semester", kSemester}, {"--from", kRegNoFrom},
               {"--to", kRegNoTo},    {"--prev", kPrevDb},       {"--curr", kCurrDb}};
  // The two database boxes start with the window's own texts, and an option replaces them in the
  // loop below. The other four boxes stay as PromoteControls made them when their option is
  // absent.
  c->text[kPrevDb] = layout.prevDbText;
  c->text[kCurrDb] = layout.currDbText;
  for (const auto& b : boxes) {
    auto it = o.values.find(b.flag);
    if (it == o.values.end()) continue;
    // Asked only for an option that was given, so a run that leaves the disabled boxes alone
    // passes with their default texts.
    if ((b.box == kPrevDb || b.box == kCurrDb) && !layout.databaseBoxesEnabled)
      return usage(std::string(b.flag) + " is refused: the box is disabled for university code " + univCode);
    // The length is checked before upper-casing, on the value as it was given, and an over-long
    // value is refused rather than cut, since a shortened register number would name another
    // student.
    if (!fitsInBox(static_cast<size_t>(b.box), it->second))
      return usage(std::string(b.flag) + " is longer than its box allows (" +
                   std::to_string(kBoxMaxLength[static_cast<size_t>(b.box)]) + " characters)");
    c->text[static_cast<size_t>(b.box)] = typed(it->second);
  }
  // The presence of --verify ticks the box here; its file name reaches the report by another way,
  // through the operator that run() builds.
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

// Gives each outcome its exit status. Refused shares 2 with the usage errors, so a script tells
// the two apart by the text and not by the number, and a program that ended itself counts as a
// completed run.
int exitStatus(Outcome outcome) {
  switch (outcome) {
    case Outcome::Completed: return kExitOk;
    case Outcome::Refused: return kExitUsage;
    case Outcome::Failed: return kExitFailure;
    case Outcome::ProgramEnded: return kExitOk;
    case Outcome::NotConfigured: return kExitNotConfigured;
  }
  // Covers a value outside the enum, which is reported as a failure and not as success.
  return kExitFailure;
}

// A run that ended in a refusal or a failure says so on standard error too, where a script's log
// keeps it apart from the message lines. `refusedFile` is the file a refusal is about, when its
// message does not name it ("Invaid file path / name").
int finished(Outcome outcome, const CliOperator& op, const std::string& refusedFile = {}) {
  const int status = exitStatus(outcome);
  // A successful run adds nothing here, and with no message kept there would be no text to repeat.
  if (status == kExitOk || op.lastMessage().empty()) return status;
  std::string line = op.lastMessage();
  // Joins the lines of a message so that a log gets one line: "A\r\nB" becomes "A B". The search
  // goes on from the blank just put in, so the text before it is not scanned again.
  for (size_t at = 0; (at = line.find("\r\n", at)) != std::string::npos;) line.replace(at, 2, " ");
  // Every outcome other than Failed that gets this far is told as "refused", including
  // NotConfigured. The file is added only for Refused, and only the import passes one.
  std::cerr << "promote-run: " << (outcome == Outcome::Failed ? "failed: " : "refused: ") << line
            << (outcome == Outcome::Refused && !refusedFile.empty() ? ": " + echoedPath(refusedFile) : "")
            << std::endl;
  return status;
}

int runProcess(const Options& o, Session& session, CliOperator& op) {
  PromoteControls controls;
  // A refused box ends the run here, before the recorder is made or a statement is sent.
  if (auto refused = fillControls(o, session, &controls)) return *refused;
  // Owns the recorder for the whole function, because db is a plain pointer that process() works
  // through. Without --print-sql it stays empty and db points at the session's own connection.
  std::unique_ptr<Connection> recorder;
  Connection* db = session.connection.get();
  if (o.printSql) {
    // The heading goes through std::cout while the recorder writes to C's stdout, so it is flushed
    // before the first statement can be written.
    std::cout << kPrintSqlHeading << std::flush;
    // The recorder takes the place of the real connection and begins with the same default
    // database, so the procedure itself needs no print-only branch.
    recorder = makeRecorder(stdout, session.connection->defaultDatabase());
    db = recorder.get();
  }
  PromoteState state;
  ProcedureContext context{*db, op, session.univCode, session.rules, controls, state};
  const Outcome outcome = process(context);
  if (o.printSql) std::cout << kPrintSqlEnd << std::flush;
  return finished(outcome, op);
}

int runImport(const Options& o, Session& session, CliOperator& op) {
  // The rules come from start-up, so import can be refused for the wrong university only now,
  // though its options were already checked by parse().
  if (!session.rules.collegeMarksImport)
    return usage("import is refused: the import window opens for university code 005 only");
  Connection& db = *session.connection;
  // Done before the import so that the import finds DB as the default. The name is passed on as
  // given, without the upper-casing that the process boxes get.
  if (auto curr = o.values.find("--curr"); curr != o.values.end()) {
    Status s = db.setDefaultDatabase(curr->second);
    if (!s.ok()) {
      // Sent through the operator, which keeps the text, because finished() repeats the last
      // message and would otherwise have nothing to say.
      op.message(s.report(), Icon::Exclamation);
      // A name that is refused counts as a usage matter and gives 2; any other error gives 1.
      return finished(s.number() == errnum::kRefusedName ? Outcome::Refused : Outcome::Failed, op);
    }
  }
  return finished(runCollegeImport(db, op, ImportInput{o.file, o.home}), op, o.file);
}

int runCollate(const Options& o) {
  int tables = 0;
  // The callback is given the name of a table, prints it and counts it. The count serves only to
  // choose the closing line, which appears when there was nothing to declare.
  Status s = declareCollation(o.dataDir, [&](const std::string& table) {
    std::cout << "Declared the collation on " << table << "\n";
    ++tables;
  });
  if (!s.ok()) {
    std::cerr << "promote-run: collate failed: " << s.description() << std::endl;
    return kExitFailure;
  }
  std::cout << (tables == 0 ? "Every text column already declares the collation.\n" : "");
  return kExitOk;
}

int run(int argc, char** argv) {
  Options o;
  // The optional is tested for being filled and not for its number, since a 0 from --help must
  // also stop the run.
  if (auto done = parse(argc, argv, &o)) return *done;
  // Must come before start-up: the embedded engine refuses a folder whose columns lack the
  // collation, which is just what this command puts right.
  if (o.command == "collate") return runCollate(o);
  o.home = chooseHome(o.home, platform::programFolder(), platform::userConfigFolder());

  // Built before start-up so that a start-up failure can be shown as a message too. The workbook
  // path is empty without --verify.
  CliOperator op(o.yes, o.values.count("--verify") ? o.values.at("--verify") : std::string(),
                 CliOutput{o.quiet, o.printSql});
  Session session;
  Status s = startUp(StartOptions{o.home, o.dataDir}, &session);
  if (!s.ok()) {
    std::cerr << "promote-run: start-up failed: error " << s.number() << ": " << s.description() << std::endl;
    // The window shows this failure in a message box; the runner prints it as that box's line too.
    op.message(s.report(), Icon::Error);
    return kExitFailure;
  }
  const std::string notice =
      unwritableHomeNotice(o.home, session.rules.collegeMarksImport);
  // An empty notice means there is nothing to tell. Otherwise the run only warns and carries on.
  if (!notice.empty()) op.message(notice, Icon::Exclamation);
  // Closes the trace file on every way out of the function; when no trace was asked for, the
  // holder is empty and nothing is closed.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace(nullptr, std::fclose);
  if (!o.traceFile.empty()) {
    // Opened only after start-up has succeeded, so a failed start leaves an existing trace file as
    // it was. The statements of start-up itself are not in the trace.
    trace.reset(openFile(o.traceFile, "w"));
    if (!trace) {
      std::cerr << "promote-run: cannot write " << echoedPath(o.traceFile) << ": " << std::strerror(errno)
                << std::endl;
      return kExitFailure;
    }
    // The cast is unchecked and rests on parse(), which accepts --trace-sql only together with
    // --data.
    static_cast<SqliteConnection&>(*session.connection).traceStatements(trace.get());
  }
  // parse() lets only process and import come this far, so whatever is not process is import.
  return o.command == "process" ? runProcess(o, session, op) : runImport(o, session, op);
}

}  // namespace
}  // namespace quorvex

int main(int argc, char** argv) {
  // Kept as a named object because run() reads the argument texts through it until the program
  // ends.
  quorvex::platform::Utf8Arguments args(argc, argv);
  return quorvex::run(args.count(), args.values());
}
