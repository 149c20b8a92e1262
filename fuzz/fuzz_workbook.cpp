// libFuzzer target over both workbook readers: each input is written to a file and opened as the
// import opens a college's workbook, so the choice by content, the .xlsx reader (libzip, expat) and
// the .xls reader (compound file, BIFF records) all see it. Any outcome but a crash, a hang or a
// leak is fine.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "import/workbook.h"

namespace {

std::string inputPath() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string p = std::string(tmp != nullptr ? tmp : "/tmp") + "/fuzz_workbook." +
                    std::to_string(static_cast<long>(getpid()));
    return p;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = inputPath();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);

  for (const char* name : {"Sheet1", "sheet2"}) {
    std::unique_ptr<quorvex::Worksheet> sheet;
    quorvex::Status s = quorvex::openWorkbookSheet(path, name, &sheet);
    if (s.ok()) {
      // Touch what the import reads.
      for (uint32_t row = 1; row <= 4; ++row)
        for (uint32_t column = 1; column <= 8; ++column) (void)sheet->cell(row, column);
    } else if (s.description().empty()) {
      std::abort();  // a failure must always say what went wrong
    }
  }
  std::remove(path.c_str());
  return 0;
}
