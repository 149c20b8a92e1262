// Bench of the college marks import on the embedded engine: rows per second, statements sent per
// row, and the time to read the workbook alone (the floor no import can go below).
//
//   import-bench --data DIR --home DIR --curr DB WORKBOOK
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "import/college_import.h"
#include "import/workbook.h"

namespace quorvex {
namespace {

// Counts what goes to the engine, and passes everything on.
class CountingConnection : public Connection {
 public:
  explicit CountingConnection(Connection& inner) : inner_(inner) {}
  const Dialect& dialect() const override { return inner_.dialect(); }
  Status setDefaultDatabase(std::string_view name) override { return inner_.setDefaultDatabase(name); }
  std::string defaultDatabase() const override { return inner_.defaultDatabase(); }
  Status execute(const Statement& s, long long* affected) override {
    ++statements;
    ++requests;
    return inner_.execute(s, affected);
  }
  Status query(const Statement& s, Rows* rows) override {
    ++statements;
    ++requests;
    return inner_.query(s, rows);
  }
  Status executeEach(const std::vector<Statement>& batch, size_t* done) override {
    statements += static_cast<long long>(batch.size());
    ++requests;
    return inner_.executeEach(batch, done);
  }
  long long statements = 0;
  long long requests = 0;  // calls into the engine: a batch of writes is one

 private:
  Connection& inner_;
};

// Answers Yes and remembers the summary.
class QuietOperator : public Operator {
 public:
  void message(std::string_view text, Icon) override { last = text; }
  bool ask(std::string_view) override { return true; }
  void pause(std::string_view) override {}
  void caption(std::string_view) override {}
  void pointer(Pointer) override {}
  void focus(int) override {}
  void endProgram() override {}
  std::string workbookPath() override { return {}; }
  Status showWorkbook(const std::string&) override { return Status::OK(); }
  std::string last;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int run(int argc, char** argv) {
  std::string data, home, curr, workbook;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--data" || a == "--home" || a == "--curr") && i + 1 < argc) {
      (a == "--data" ? data : a == "--home" ? home : curr) = argv[++i];
    } else {
      workbook = a;
    }
  }
  if (data.empty() || home.empty() || curr.empty() || workbook.empty()) {
    std::fprintf(stderr, "usage: import-bench --data DIR --home DIR --curr DB WORKBOOK\n");
    return 2;
  }

  auto start = std::chrono::steady_clock::now();
  std::unique_ptr<Worksheet> sheet;
  Status s = openWorkbookSheet(workbook, "Sheet1", &sheet);
  if (!s.ok()) {
    std::fprintf(stderr, "%s\n", s.report().c_str());
    return 1;
  }
  const double readSeconds = secondsSince(start);

  std::unique_ptr<Connection> engine;
  s = openEmbedded(data, &engine);
  if (s.ok()) s = engine->setDefaultDatabase(curr);
  if (!s.ok()) {
    std::fprintf(stderr, "%s\n", s.report().c_str());
    return 1;
  }
  CountingConnection counting(*engine);
  QuietOperator op;
  start = std::chrono::steady_clock::now();
  Outcome outcome = importCollegeMarks(counting, op, ImportInput{workbook, home});
  const double importSeconds = secondsSince(start);
  if (outcome != Outcome::Completed) {
    std::fprintf(stderr, "%s\n", op.last.c_str());
    return 1;
  }
  size_t rows = 0;
  while (!sheet->cell(static_cast<uint32_t>(rows + 2), 1).empty()) ++rows;
  std::printf("workbook read alone (floor)   %.3f s  %zu cells\n", readSeconds, sheet->cellCount());
  std::printf("import                        %.3f s  %zu rows  %.0f rows/s\n", importSeconds, rows,
              rows / importSeconds);
  std::printf("statements per row            %.2f  (%lld in all, %lld requests)\n",
              rows > 0 ? static_cast<double>(counting.statements) / static_cast<double>(rows) : 0.0,
              counting.statements, counting.requests);
  std::printf("import / read                 %.2f\n", importSeconds / readSeconds);
  return 0;
}

}  // namespace
}  // namespace quorvex

int main(int argc, char** argv) { return quorvex::run(argc, argv); }
