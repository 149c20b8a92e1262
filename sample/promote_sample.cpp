// promote-sample: writes the sample examination databases and college workbook into a folder, for the
// demonstration and the bench, and prints what it wrote and how to run the utility on it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/version.h"
#include "db/tables.h"
#include "sample/generator.h"

namespace {

using namespace quorvex;
using namespace quorvex::sample;

const char* const kUsage = R"(Usage:
  promote-sample --data DIR --code CODE [--students N] [--seed S] [--workbook-rows R]
                 [--whole-marks] [--decimal-totals] [--replace]

Writes into DIR (one NAME.sqlite per database): EXAM (control.funivcode = CODE), PREV (previous
examination A), CURR (current examination B), the eleven earlier databases OCT15 .. OCT20 (filled
with ten examinations each when CODE is 018, for which EXAM holds the current examination and its
missing-marks list too) and the college marks workbook college-marks.xlsx.

  --students N       students of degree BSC (default 200); BCOM gets a tenth of that
  --seed S           the same seed gives the same files (default 1)
  --workbook-rows R  valid rows of the workbook (default: every BSC student, five papers each up to
                     2000 students, one paper each beyond)
  --whole-marks      marks columns INTEGER instead of REAL
  --decimal-totals   student totals and subject maxima REAL instead of INTEGER
  --replace          replace the files of an earlier sample in DIR instead of refusing
)";

int usage(const std::string& problem) {
  std::cerr << "promote-sample: " << problem << "\n\n" << kUsage;
  return 2;
}

bool wholeNumber(const std::string& text, long long min, long long max, long long* out) {
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < min || v > max) return false;
  *out = v;
  return true;
}

void printSummary(const SampleOptions& o, const SampleSummary& s, double seconds) {
  std::printf("Sample written to %s in %.1f s (code %s, seed %u)\n", o.folder.c_str(), seconds,
              o.univCode.c_str(), o.seed);
  // One line per database: its tables with their row counts.
  std::string current;
  for (const TableCount& t : s.tables) {
    if (t.database != current) {
      std::printf("%s  %-6s", current.empty() ? "" : "\n", t.database.c_str());
      current = t.database;
    }
    std::printf(" %s %lld", t.table.c_str(), t.rows);
  }
  std::printf("\n");
  std::printf("  %s: %lld rows on Sheet1 (%lld of them to be rejected)\n", kWorkbookFile,
              s.workbookRows, s.workbookBadRows);

  const std::string range = std::string("--degree ") + kDemoDegree + " --semester " +
                            kCurrentExam + " --from " + s.firstRegno + " --to " + s.lastRegno;
  const std::string run = "promote-run --data " + o.folder + " --yes";
  std::printf("\nSuggested runs:\n");
  if (o.univCode == "018") {
    std::printf("  %s process %s\n", run.c_str(), range.c_str());
    std::printf("  %s process %s --ia-only\n", run.c_str(), range.c_str());
    return;
  }
  const std::string dbs = std::string(" --prev ") + kPrevDb + " --curr " + kCurrDb;
  if (o.univCode == "005") {
    std::printf("  mkdir -p HOME/CSV && %s --home HOME import --curr %s %s/%s\n", run.c_str(),
                kCurrDb, o.folder.c_str(), kWorkbookFile);
  }
  std::printf("  %s process %s%s --verify sheet.xlsx\n", run.c_str(), range.c_str(), dbs.c_str());
  std::printf("  %s process %s%s\n", run.c_str(), range.c_str(), dbs.c_str());
  if (o.univCode != "005") {
    std::printf("  %s process %s%s --ia-only\n", run.c_str(), range.c_str(), dbs.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  SampleOptions o;
  o.univCode.clear();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string v;
    long long n = 0;
    if (a == "--data") {
      if (!next(&o.folder)) return usage("--data needs a folder");
    } else if (a == "--code") {
      if (!next(&o.univCode) || o.univCode.size() != 3) return usage("--code needs a three-character code");
    } else if (a == "--students") {
      if (!next(&v) || !wholeNumber(v, 1, 5000000, &n)) return usage("--students needs a number from 1");
      o.students = static_cast<int>(n);
    } else if (a == "--seed") {
      if (!next(&v) || !wholeNumber(v, 0, 4294967295LL, &n)) return usage("--seed needs a number");
      o.seed = static_cast<std::uint32_t>(n);
    } else if (a == "--workbook-rows") {
      if (!next(&v) || !wholeNumber(v, 0, 1000000, &n)) return usage("--workbook-rows needs a number");
      o.workbookRows = static_cast<int>(n);
    } else if (a == "--whole-marks") {
      o.schema.wholeNumberMarks = true;
    } else if (a == "--decimal-totals") {
      o.schema.decimalTotals = true;
    } else if (a == "--replace") {
      o.replace = true;
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--version") {
      std::cout << versionLine("promote-sample") << "\n";
      return 0;
    } else {
      return usage("unknown argument " + a);
    }
  }
  if (o.folder.empty()) return usage("--data is required");
  if (o.univCode.empty()) return usage("--code is required");

  const auto start = std::chrono::steady_clock::now();
  SampleSummary summary;
  const Status s = generateSample(o, &summary);
  if (!s.ok()) {
    std::cerr << "promote-sample: " << s.report() << "\n";
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printSummary(o, summary, seconds);
  return 0;
}
