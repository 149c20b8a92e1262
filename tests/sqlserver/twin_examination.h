// One sample examination on both engines: promote-sample writes the same rows (same code, students
// and seed) into an embedded folder and into the T-SQL server, and promote-run runs on either with
// the same options, from a home folder whose Quorvex.INI names the server.
#pragma once

#include <string>
#include <vector>

#include "tests/cli/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace quorvex::testing {

enum class Engine { Server, Embedded };
const char* engineName(Engine engine);

// A table's rows, every column, each row as "column=value|..." (columns by lower-case name, null
// as NULL), sorted. A table that cannot be read has no rows; `failure` (when given) receives why.
// With `collated`, each text is written as its collation key (db/text.h), so that rows the server
// takes for equal read alike whatever their spelling.
std::vector<std::string> tableRows(Connection& db, const std::string& database, const std::string& table,
                                   Status* failure = nullptr, bool collated = false);

// The lines of `a` that `b` lacks, counted as multisets (both sorted).
std::vector<std::string> linesNotIn(const std::vector<std::string>& a, const std::vector<std::string>& b);

// The cells of a verification sheet as lines "row: cell|cell|..." from its first row to its last
// row with a value.
std::vector<std::string> sheetRows(const std::string& path);

struct SampleLayout {
  std::string code;
  int students = 200;
  unsigned seed = 5;
  // EXAM stands for the previous and current databases too: the test server refuses a select-into
  // whose source is in another database.
  bool merged = true;
};

class TwinExamination {
 public:
  TwinExamination(const TestServer& server, SampleLayout layout);

  // Writes the sample into both engines (replacing the server's earlier sample) and the college
  // workbook into workbook(), which both engines' imports read.
  Status write();

  // Makes the written sample serve another university code: control names it, and the marks rows
  // that runs computed (entry types C and P) are taken out of TABULATE again, so that the next run
  // starts from the sample as written. (Apart from control, a merged sample's EXAM is the same for
  // every code but 018.)
  Status becomeCode(const std::string& code);

  // Stamps a student's computed rows (entry type C) as entered earlier (FENTORD 0), on both engines,
  // so that rows a run deletes and writes again can be told from the ones it leaves.
  Status ageComputedRows(const std::string& regno);

  ProgramRun run(Engine engine, const std::vector<std::string>& args);
  std::unique_ptr<Connection> connect(Engine engine);
  std::string home(Engine engine) const {
    return engine == Engine::Server ? serverHome_.str() : embeddedHome_.str();
  }
  std::string workbook() const { return embeddedHome_.str() + "/college-marks.xlsx"; }
  const SampleLayout& layout() const { return layout_; }

 private:
  TestServer server_;
  SampleLayout layout_;
  TempDir data_, serverHome_, embeddedHome_;
};

}  // namespace quorvex::testing
