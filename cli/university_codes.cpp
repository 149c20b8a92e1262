// university-codes PAGE: writes the generated part of PAGE (doc/university-codes.md) anew from the
// code lists, leaving the text around it as it is. The build's university-codes-doc target runs it on
// the page in the sources.
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "report/university_codes.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: university-codes PAGE.md\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream page;
  page << in.rdbuf();
  if (!in) {
    std::cerr << "university-codes: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::optional<std::string> current = quorvex::withCurrentTables(page.str());
  if (!current) {
    std::cerr << "university-codes: " << argv[1] << " lacks the lines that enclose its generated part:\n"
              << quorvex::kGeneratedBegin << quorvex::kGeneratedEnd;
    return 1;
  }
  if (*current == page.str()) return 0;
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << *current;
  if (!out.flush()) {
    std::cerr << "university-codes: cannot write " << argv[1] << "\n";
    return 1;
  }
  std::cout << "university-codes: " << argv[1] << " refreshed\n";
  return 0;
}
