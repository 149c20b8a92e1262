// Bench of the workbook readers on hostile workbooks: each is generated (nothing large is kept in
// the repository), then read in a child process of its own, and a row prints its file size, the
// outcome, the time and the child's peak resident memory (goal: under 1 GB for any workbook of at
// most 20 MB). Other rows read real sheets at their largest: 1,048,576 rows, and millions of cells
// sharing one long string; the last imports the full sheet into an embedded examination database.
//
//   workbook-memory-bench     (works in a fresh folder under the temporary folder, removed at the end)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/operator.h"
#include "db/connection.h"
#include "import/college_import.h"
#include "import/workbook.h"
#include "sample/schema.h"
#include "tests/import/hostile_workbooks.h"
#include "tests/import/xls_builder.h"
#include "tests/support/yes_operator.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using testing::PartWriter;

const std::string kSheetPart = "xl/worksheets/sheet1.xml";
const std::string kStringsPart = "xl/sharedStrings.xml";
const char* const kSstHead = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";

struct Workbook {
  const char* name;
  std::function<bool(const std::string& path, std::string* error)> write;
  bool imported = false;  // run through the import instead of only read
};

bool xlsx(const std::string& path, const std::string& strings, const std::string& streamed, PartWriter writer,
          std::string* error) {
  return testing::writeZipStreamed(path, testing::minimalXlsxParts("Sheet1", "", strings), streamed,
                                   std::move(writer), error);
}

PartWriter sheetOf(std::string unit, uint64_t count, std::string head = "", std::string tail = "") {
  return testing::repeated(std::string(testing::kSheetHead) + head, std::move(unit), count,
                           tail + testing::kSheetTail);
}

// Rows of `perRow` cells, each cell holding its own number: text that compresses no better than a
// real sheet's, so that only the limits on cells stop it.
PartWriter variedCells(uint32_t rows, uint32_t perRow, bool shared) {
  auto row = std::make_shared<uint32_t>(0);
  return [=](std::string* out) {
    if (*row > rows) return false;
    if (*row == 0) *out = testing::kSheetHead;
    for (int i = 0; i < 1024 && ++*row <= rows; ++i) {
      const std::string r = std::to_string(*row);
      *out += "<row r=\"" + r + "\">";
      for (uint32_t c = 0; c < perRow; ++c) {
        if (shared)
          *out += "<c t=\"s\"><v>0</v></c>";
        else
          *out +=
              "<c><v>" + std::to_string((uint64_t{*row} * 2654435761u + c * 40503u) % 1000003) + "</v></c>";
      }
      *out += "</row>";
    }
    if (*row > rows) *out += testing::kSheetTail;
    return true;
  };
}

const std::vector<Workbook>& workbooks() {
  static const std::vector<Workbook> all = {
      {"a 1 GiB shared string",
       [](const std::string& p, std::string* e) {
         return xlsx(p, "<si/>", kStringsPart,
                     testing::repeated(std::string(kSstHead) + "<si><t>", std::string(1024, 'a'), 1u << 20,
                                       "</t></si></sst>"),
                     e);
       }},
      {"a 2 GiB sheet of small rows",
       [](const std::string& p, std::string* e) {
         return xlsx(p, "", kSheetPart, sheetOf("<row><c><v>1</v></c></row>", (2ull << 30) / 26), e);
       }},
      {"42 million cells",
       [](const std::string& p, std::string* e) {
         return xlsx(p, "", kSheetPart,
                     sheetOf("<row><c/><c/><c/><c/><c/><c/><c/><c><v>1</v></c></row>", 42000000 / 8), e);
       }},
      {"17 million cells of varied numbers",
       [](const std::string& p, std::string* e) {
         return xlsx(p, "", kSheetPart, variedCells(1048576, 17, false), e);
       }},
      {"a 32,767-character string shared by 8 million cells",
       [](const std::string& p, std::string* e) {
         return xlsx(p, "<si><t>" + std::string(32767, 'm') + "</t></si>", kSheetPart,
                     variedCells(1048576, 8, true), e);
       }},
      {"an .xls of 480,000 cells sharing a 32,767-character string",
       [](const std::string& p, std::string*) {
         using namespace testing;
         const ByteString sst =
             record(0x00FC, le32(1) + le32(1) + le16(32767) + std::string(1, '\0') + std::string(32767, 'x'));
         ByteString cells;
         for (uint32_t i = 0; i < 480000; ++i)
           cells += labelSst(static_cast<uint16_t>(i / 200), static_cast<uint16_t>(i % 200), 0);
         const ByteString file = compoundFile(workbookStream({BiffSheet{"Sheet1", cells}}, {}, sst));
         std::ofstream out(p, std::ios::binary);
         out.write(file.data(), static_cast<std::streamsize>(file.size()));
         return static_cast<bool>(out);
       }},
      {"1,048,576 rows of the college layout",
       [](const std::string& p, std::string* e) {
         return xlsx(p, "<si><t>D1</t></si><si><t>A</t></si>", kSheetPart, testing::collegeRows(1048575), e);
       }},
      {"1,048,576 rows of the college layout, imported",
       [](const std::string& p, std::string* e) {
         return xlsx(p, "<si><t>D1</t></si><si><t>A</t></si>", kSheetPart, testing::collegeRows(1048575), e);
       },
       true},
  };
  return all;
}

// The import of the workbook into an examination database that knows the sheet's degree and
// examination but none of its students: every row is read and checked, and refused.
std::string imported(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  const std::string data = (folder / "data").string();
  fs::create_directories(data);
  fs::create_directories(folder / "home" / "CSV");
  std::unique_ptr<Connection> db;
  Status s = sample::createExamDatabase(data, "ORVA");
  if (s.ok()) s = openEmbedded(data, &db);
  if (s.ok()) s = db->setDefaultDatabase("ORVA");
  if (s.ok())
    s = db->execute(
        db->sql().statement("INSERT INTO degree (fdegree, fexamno, fnoval) VALUES ('D1', 'A', '1')"));
  if (!s.ok()) return "cannot make the database: " + s.report();
  testing::YesOperator op;
  const quorvex::Outcome outcome = importCollegeMarks(*db, op, ImportInput{path, (folder / "home").string()});
  std::string text = op.last;
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "; ");
  return std::string(outcome == quorvex::Outcome::Completed ? "imported: " : "failed: ") + text;
}

struct Outcome {
  std::string text;
  double seconds = 0;
  long peakKiB = 0;
};

// Reads the workbook in a child process; its outcome comes back through a pipe.
Outcome readInChild(const std::string& path, bool import) {
  int fds[2];
  if (pipe(fds) != 0) return {"pipe failed"};
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::string text;
    if (import) {
      text = imported(path);
    } else {
      std::unique_ptr<Worksheet> sheet;
      Status s = openWorkbookSheet(path, "Sheet1", &sheet);
      text =
          s.ok() ? "read, " + std::to_string(sheet->cellCount()) + " cells" : "refused: " + s.description();
    }
    const size_t at = text.find("cannot be read: ");
    if (at != std::string::npos) text = "refused: " + text.substr(at + 16);
    if (write(fds[1], text.data(), text.size()) < 0) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  Outcome o;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) o.text.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  o.peakKiB = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    o.text = "the reader died (status " + std::to_string(status) + ")";
  return o;
}

int run() {
  const fs::path folder = fs::temp_directory_path() / ("workbook-bench." + std::to_string(getpid()));
  fs::create_directories(folder);
  std::printf("%-62s %9s %8s %9s  %s\n", "workbook", "file MB", "seconds", "peak MB", "outcome");
  int failures = 0;
  for (const Workbook& w : workbooks()) {
    const std::string path = (folder / "bench-workbook").string();
    std::string error;
    if (!w.write(path, &error)) {
      std::printf("%-62s cannot be written: %s\n", w.name, error.c_str());
      ++failures;
      continue;
    }
    const double mb = static_cast<double>(fs::file_size(path)) / 1e6;
    const Outcome o = readInChild(path, w.imported);
    std::printf("%-62s %9.1f %8.2f %9.0f  %s\n", w.name, mb, o.seconds, o.peakKiB / 1024.0, o.text.c_str());
    std::fflush(stdout);
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  fs::remove_all(folder);
  return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace quorvex

int main() { return quorvex::run(); }
