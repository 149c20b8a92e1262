// Bench of the verification sheet: the peak memory and the time of writing the sheet of a result
// table of N records (default 190,000) on the embedded engine, code 001's 18 columns.
//
//   sheet-bench --work DIR [--records N]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "db/tables.h"
#include "report/verification_sheet.h"
#include "sample/schema.h"
#include "tests/support/yes_operator.h"

namespace quorvex {
namespace {

// The kernel keeps this figure as the highest resident size since the process began, so it never
// falls. A second reading equals the first when the work between them stayed under the earlier
// peak.
double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The result table of formula set B with `records` rows: 8 papers per student, figures varying
// from row to row so that no two rows compress alike.
Status fillResultTable(Connection& db, long long records) {
  // The table is created first because both the subject rows and the result rows are fixed to its
  // shape: the INSERT below names no columns and relies on the order of the 21 given here.
  const std::string table = db.sql().table(tables::kResultTable);
  Status s = db.execute(db.sql().statement(
      "CREATE TABLE " + table +
      " (FDEGREE TEXT, FEXAMNO TEXT, FREGNO TEXT, FSUBCODE TEXT, FCOLLCODE TEXT, FREGCODE TEXT, FMETYPE TEXT,"
      " FQPCODE TEXT, FMAXMARKS INTEGER, FTOTMARKS INTEGER, FPERCENT2 REAL, FPERCENT REAL, F50PER REAL,"
      " FIAMAX INTEGER, FIAMARKS REAL, FIAPER REAL, FIA50PER REAL, F100MARKS REAL, FACTMARKS REAL,"
      " FUNIVMARKS REAL, FDELETED TEXT)"));
  if (!s.ok()) return s;
  // Each paper is stored as a code and a sub-code, and the result rows name it by the two run
  // together: paper 3 is S103 with sub-code 0 here and S1030 there.
  for (int paper = 1; s.ok() && paper <= 8; ++paper) {
    s = db.execute(
        db.sql().statement("INSERT INTO " + db.sql().table(tables::kSubject) +
                               " (fdegree, fexamno, fsubcode, fssubcode, fsubname, fsmaxmarks)"
                               " VALUES ('BSC', 'C', ?, '0', ?, 80)",
                           {"S10" + std::to_string(paper), "Paper number " + std::to_string(paper)}));
  }
  if (!s.ok()) return s;
  // k counts from 0 to records - 1, and i / 8 picks the student while i % 8 picks the paper.
  // Record 17 gives student 20BS000002 and paper S1020, with 317 marks of 600 (52.83 percent,
  // halved to 26.42) and 17 internal marks of 20 (85 percent, halved to 42.5), so F100MARKS is
  // 68.92.
  return db.execute(db.sql().statement(
      "WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < ? - 1)"
      " INSERT INTO " +
          table +
          " SELECT 'BSC', 'C', printf('20BS%06d', i / 8), printf('S10%d0', i % 8 + 1), 'C01', '', 'C', 'Q1',"
          " 600, 300 + i % 300, 0, (300 + i % 300) / 6.0, (300 + i % 300) / 12.0, 20, i % 21, (i % 21) * 5.0,"
          " (i % 21) * 2.5, (300 + i % 300) / 12.0 + (i % 21) * 2.5, i % 80, i % 80, 'F' FROM k",
      {records}));
}

int run(int argc, char** argv) {
  std::string work;
  long long records = 190000;
  // Arguments are read in pairs, so an unknown option is passed over together with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--work")
      work = argv[i + 1];
    else if (a == "--records")
      records = std::stoll(argv[i + 1]);
  }
  if (work.empty()) {
    std::fprintf(stderr, "usage: sheet-bench --work DIR [--records N]\n");
    return 2;
  }
  // Everything already in DIR is deleted, so it must be a folder that holds nothing to keep.
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work);
  std::unique_ptr<Connection> db;
  Status s = sample::createExamDatabase(work, "CURR");
  if (s.ok()) s = openEmbedded(work, &db);
  if (s.ok()) s = db->setDefaultDatabase("CURR");
  if (s.ok()) s = fillResultTable(*db, records);
  if (!s.ok()) {
    std::fprintf(stderr, "%s\n", s.report().c_str());
    return 1;
  }
  // Read after the table is filled, so that the cost of building it counts as "before the sheet".
  const double before = peakMegabytes();

  testing::YesOperator op;
  op.workbook = work + "/verification.xlsx";
  PromoteControls controls;
  // The range covers every register number the fill makes from the default record count.
  controls.text = {"BSC", "C", "20BS000000", "20BS999999", "PREV", "CURR"};
  PromoteState state;
  // No processing run comes before the sheet here, so the state is told by hand where the results
  // are.
  state.resultTable = std::string(tables::kResultTable);
  const auto start = std::chrono::steady_clock::now();
  s = Gen_Rep(*db, op, universityRules("001").sheet, controls, state);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!s.ok()) {
    std::fprintf(stderr, "%s\n", s.report().c_str());
    return 1;
  }
  std::printf(
      "verification sheet  %.3f s  %lld records  peak RSS %.0f MB (%.0f MB before the sheet)  %.1f MB file\n",
      seconds, records, peakMegabytes(), before,
      static_cast<double>(std::filesystem::file_size(op.workbook)) / 1e6);
  return 0;
}

}  // namespace
}  // namespace quorvex

int main(int argc, char** argv) { return quorvex::run(argc, argv); }
