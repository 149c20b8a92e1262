// promote-sample: writes the sample examination databases and college workbook into a folder, or the
// same databases into a server, for the demonstration, the tests and the bench, and prints what it
// wrote and how to run the utility on it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/command_line.h"
#include "app/platform.h"
#include "app/version.h"
#include "db/tables.h"
#include "sample/generator.h"
#include "sample/sample_target.h"

namespace {

using namespace quorvex;
using namespace quorvex::sample;

// The defaults named in this text (SA, 200, 1) are set elsewhere, in main and SampleOptions, and
// have to be kept in step by hand.
const char* const kUsage = R"(Usage:
  promote-sample --data DIR --code CODE [options]
  promote-sample --server NAME [--port P] [--user LOGIN] --code CODE [options]
  promote-sample --odbc CONNECTION-TEXT --code CODE [options]

Writes the sample databases: EXAM (control.funivcode = CODE), PREV (previous examination A), CURR
(current examination B), the eleven earlier databases OCT15 .. OCT20 (filled with ten examinations
each when CODE is 018, for which EXAM holds the current examination and its missing-marks list too)
and the college marks workbook college-marks.xlsx. An option's value follows it or is attached with
"=" (--code=005); "--" ends the options. A usage error prints the problem and a hint to --help.

  --data DIR         into the embedded engine's folder DIR (one NAME.sqlite per database, and the
                     workbook)
  --server NAME      into SQL Server NAME over ODBC (driver "SQL Server", SQL Server login): the
                     databases are created when missing; the password is read from the environment
                     variable PROMOTE_SAMPLE_PASSWORD. Quorvex.INI is never read.
  --port P           the server's port (FreeTDS needs one unless TDSPORT gives it; a port in
                     freetds.conf does not apply to the connection text this program sends)
  --user LOGIN       the login (default SA)
  --odbc TEXT        into the server of an ODBC connection text, used as it is
  --workbook FILE    where the college workbook goes (default DIR/college-marks.xlsx; on a server
                     none unless given)
  --merged           EXAM holds the previous and current examinations too, no PREV or CURR (for a
                     server that refuses a select-into from another database): run with
                     --prev EXAM --curr EXAM
  --students N       students of degree BSC (default 200); BCOM gets a tenth of that
  --seed S           the same seed gives the same rows, in files and on a server (default 1)
  --workbook-rows R  valid rows of the workbook (default: every BSC student, five papers each up to
                     2000 students, one paper each beyond)
  --whole-marks      marks columns whole numbers (INTEGER, int) instead of decimals (REAL,
                     decimal(12,2))
  --decimal-totals   student totals and subject maxima decimals instead of whole numbers
  --replace          replace an earlier sample: its files are removed, or every table of the
                     server's databases is dropped. Without it a database that exists (a file) or
                     holds tables (a server) is refused before anything is written.
)";

// A usage error: the one problem and where the whole usage is, on standard error.
int usage(const std::string& problem) {
  // main returns this value as the exit status: 2 for a usage error, against 1 for a sample that
  // could not be written.
  std::cerr << usageError("promote-sample", problem);
  return 2;
}

// Accepts the text only as a whole: in "12x" strtoll stops at the x and the number is refused.
// Empty text would also stop at the terminator, hence its own test. A number too large for long
// long comes back as the type's limit, which the callers' ranges exclude. On failure out is left
// untouched.
bool wholeNumber(const std::string& text, long long min, long long max, long long* out) {
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < min || v > max) return false;
  *out = v;
  return true;
}

// Where the sample went, for the summary, and how promote-run reaches it.
struct Destination {
  std::string shown;  // "folder demo/data" or "server 127.0.0.1"
  std::string reach;  // "--data demo/data", or "" for a server (its Quorvex.INI says where)
};

void printSummary(const SampleOptions& o, const Destination& to, const SampleSummary& s, double seconds) {
  std::printf("Sample written to %s in %.1f s (code %s, seed %u%s)\n", to.shown.c_str(), seconds,
              o.univCode.c_str(), o.seed, o.merged ? ", merged" : "");
  // One line per database: its tables with their row counts.
  std::string current;
  for (const TableCount& t : s.tables) {
    // Starts a line whenever the database name changes, which works because DatabaseWriter adds
    // the tables of one database together. The newline goes before each line but the first, and
    // the printf after the loop ends the last.
    if (t.database != current) {
      std::printf("%s  %-6s", current.empty() ? "" : "\n", t.database.c_str());
      current = t.database;
    }
    std::printf(" %s %lld", t.table.c_str(), t.rows);
  }
  std::printf("\n");
  if (!o.workbook.empty()) {
    std::printf("  %s: %lld rows on Sheet1 (%lld of them to be rejected)\n", o.workbook.c_str(),
                s.workbookRows, s.workbookBadRows);
  }

  const std::string range = std::string("--degree ") + kDemoDegree + " --semester " + kCurrentExam +
                            " --from " + s.firstRegno + " --to " + s.lastRegno;
  const std::string run = "promote-run " + (to.reach.empty() ? "" : to.reach + " ") + "--yes";
  std::printf("\nSuggested runs:\n");
  // With code 018 the current examination is in EXAM itself, so these runs name no --prev or
  // --curr.
  if (o.univCode == "018") {
    std::printf("  %s process %s\n", run.c_str(), range.c_str());
    std::printf("  %s process %s --ia-only\n", run.c_str(), range.c_str());
    return;
  }
  const std::string prev = o.merged ? std::string(tables::kExamDb) : kPrevDb;
  const std::string curr = o.merged ? std::string(tables::kExamDb) : kCurrDb;
  const std::string dbs = " --prev " + prev + " --curr " + curr;
  // The import is listed ahead of the process runs and aimed at the same current database they
  // name. Without a workbook there is nothing to import, and the line is left out.
  if (o.univCode == "005" && !o.workbook.empty()) {
    std::printf("  mkdir -p HOME/CSV && %s --home HOME import --curr %s %s\n", run.c_str(), curr.c_str(),
                o.workbook.c_str());
  }
  std::printf("  %s process %s%s --verify sheet.xlsx\n", run.c_str(), range.c_str(), dbs.c_str());
  std::printf("  %s process %s%s\n", run.c_str(), range.c_str(), dbs.c_str());
  if (o.univCode != "005") {
    std::printf("  %s process %s%s --ia-only\n", run.c_str(), range.c_str(), dbs.c_str());
  }
}

// Driver={SQL Server};Server=NAME;[Port=P;]Uid=LOGIN;Pwd={password};, the password's braces
// doubled as ODBC quotes them.
std::string serverConnectionText(const std::string& server, const std::string& port, const std::string& user,
                                 const std::string& password) {
  std::string pwd;
  // A closing brace would end the quoted password early, so each one is doubled: a}b is sent as
  // {a}}b}. An opening brace needs no such care.
  for (char c : password) pwd += c == '}' ? std::string("}}") : std::string(1, c);
  return "Driver={SQL Server};Server=" + server + ";" + (port.empty() ? "" : "Port=" + port + ";") +
         "Uid=" + user + ";Pwd={" + pwd + "};";
}

}  // namespace

int main(int utf8Count, char** utf8Values) {
  quorvex::platform::Utf8Arguments utf8(utf8Count, utf8Values);
  SampleOptions o;
  o.univCode.clear();
  std::string server, port, user = "SA", odbc;
  CommandLine args(utf8.count(), utf8.values());
  while (args.next()) {
    const std::string& a = args.current();
    // Every argument is an option: the program takes no operand.
    if (!args.isOption()) return usage(args.notTaken());
    // Switches resolve to the field they set, and null sends the argument on to the valued options
    // below. A new switch needs a line here and in the usage text.
    bool* const flag = a == "--merged"           ? &o.merged
                       : a == "--whole-marks"    ? &o.schema.wholeNumberMarks
                       : a == "--decimal-totals" ? &o.schema.decimalTotals
                       : a == "--replace"        ? &o.replace
                                                 : nullptr;
    std::string v;
    long long n = 0;
    if (flag != nullptr) {
      // A switch takes no value; when one is attached, refusedValue() holds the problem to print.
      if (!args.refusedValue().empty()) return usage(args.refusedValue());
      *flag = true;
    } else if (a == "--data") {
      // Empty text is not tested for here, unlike with --server, because an empty folder counts as
      // no destination after the loop.
      if (!args.value(&o.folder)) return usage("--data needs a folder");
    } else if (a == "--server") {
      if (!args.value(&server) || server.empty()) return usage("--server needs a server name");
    } else if (a == "--port") {
      // The port stays text, since it is only pasted into the connection text; n serves the range
      // check alone.
      if (!args.value(&port) || !wholeNumber(port, 1, 65535, &n)) return usage("--port needs a port number");
    } else if (a == "--user") {
      if (!args.value(&user) || user.empty()) return usage("--user needs a login name");
    } else if (a == "--odbc") {
      if (!args.value(&odbc) || odbc.empty()) return usage("--odbc needs a connection text");
    } else if (a == "--workbook") {
      if (!args.value(&o.workbook) || o.workbook.empty()) return usage("--workbook needs a file name");
    } else if (a == "--code") {
      if (!args.value(&o.univCode) || o.univCode.size() != 3)
        return usage("--code needs a three-character code");
    } else if (a == "--students") {
      if (!args.value(&v) || !wholeNumber(v, 1, 5000000, &n))
        return usage("--students needs a number from 1");
      o.students = static_cast<int>(n);
    } else if (a == "--seed") {
      // 4294967295 is the largest 32-bit unsigned value, so the cast keeps the seed exact.
      if (!args.value(&v) || !wholeNumber(v, 0, 4294967295LL, &n)) return usage("--seed needs a number");
      o.seed = static_cast<std::uint32_t>(n);
    } else if (a == "--workbook-rows") {
      // 0 is accepted and has the same effect as leaving the option out.
      if (!args.value(&v) || !wholeNumber(v, 0, 1000000, &n)) return usage("--workbook-rows needs a number");
      o.workbookRows = static_cast<int>(n);
    } else if (a == "--help" || a == "-h") {
      // Ends the program as soon as it is reached, so neither --code nor a destination is needed.
      // An error in an argument before it is still reported first.
      std::cout << kUsage;
      return 0;
    } else if (a == "--version") {
      std::cout << versionLine("promote-sample") << "\n";
      return 0;
    } else {
      return usage(args.notTaken());
    }
  }
  // Each test is a bool that adds as 0 or 1, so the sum is the number of destinations given; none
  // and two are refused alike.
  const int destinations = !o.folder.empty() + !server.empty() + !odbc.empty();
  if (destinations != 1) return usage("give one of --data, --server and --odbc");
  if (!port.empty() && server.empty()) return usage("--port goes with --server");
  if (o.univCode.empty()) return usage("--code is required");

  // Started before the server is reached, so the time printed covers connecting as well as
  // writing. steady_clock is not moved by changes to the system time.
  const auto start = std::chrono::steady_clock::now();
  SampleSummary summary;
  Destination to;
  Status s;
  if (!o.folder.empty()) {
    to = {"folder " + o.folder, "--data " + o.folder};
    // generateSample would fill in a default too, but in a copy of its own; set here, the name is
    // also there for printSummary.
    if (o.workbook.empty()) o.workbook = o.folder + "/" + kWorkbookFile;
    s = generateSample(o, &summary);
  } else {
    if (!server.empty()) {
      const char* password = std::getenv("PROMOTE_SAMPLE_PASSWORD");
      // A variable that is set but empty passes as an empty password; only an unset one is
      // refused.
      if (password == nullptr) return usage("--server reads the password from PROMOTE_SAMPLE_PASSWORD");
      // Both server forms meet in odbc, so what follows need not know which option was given.
      // to.reach stays empty, and printSummary then leaves out --data.
      odbc = serverConnectionText(server, port, user, password);
      to.shown = "server " + server + (port.empty() ? "" : " port " + port);
    } else {
      // The connection text itself is not shown, as it can carry a password.
      to.shown = "the server of the ODBC connection text";
    }
    std::unique_ptr<SampleTarget> target;
    s = serverTarget(odbc, &target);
    // target is filled by serverTarget, so it is dereferenced only once that has succeeded.
    if (s.ok()) s = generateSample(o, *target, &summary);
  }
  // No summary is printed on failure, although databases written before it may remain.
  if (!s.ok()) {
    std::cerr << "promote-sample: " << s.report() << "\n";
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printSummary(o, to, summary, seconds);
  return 0;
}
