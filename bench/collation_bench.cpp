// The collation's own cost: the comparisons SQLite makes on the procedures' text keys (register
// numbers, paper codes, degrees), the keys mostly ASCII and alike, as an index build and its seeks
// make them. Prints the nanoseconds per comparison of each workload, and the same workloads in byte
// order (memcmp, what SQLite's BINARY does) as the floor; bench/README.md explains them.
//
//   collation-bench [KEYS]      (default 200000 keys of each kind)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "db/text.h"

namespace {

long long comparisons = 0;
bool byteOrder = false;  // the floor: SQLite's own BINARY order, the same keys compared by memcmp

int compare(const std::string& a, const std::string& b) {
  ++comparisons;
  if (!byteOrder) return quorvex::compareCollated(a, b);
  const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  return c != 0 ? c : static_cast<int>(a.size()) - static_cast<int>(b.size());
}

bool before(const std::string& a, const std::string& b) { return compare(a, b) < 0; }

// Register numbers as the sample writes them, a tenth in lower case or padded as migrated data.
std::vector<std::string> registerNumbers(size_t count) {
  std::vector<std::string> keys;
  char text[48];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(text, sizeof text, "%02zuBS%04zu", 20 + i / 10000, i % 10000);
    std::string key = text;
    if (i % 10 == 3) key[2] = 'b';
    if (i % 10 == 7) key += "  ";
    keys.push_back(key);
  }
  std::reverse(keys.begin(), keys.end());
  return keys;
}

// Rows' keys as a join compares them: degree, examination and paper code, equal or nearly.
std::vector<std::string> paperKeys(size_t count) {
  static const char* kDegrees[] = {"BSC", "BSC", "BSC", "bsc ", "BA"};
  std::vector<std::string> keys;
  for (size_t i = 0; i < count; ++i)
    keys.push_back(std::string(kDegrees[i % 5]) + "SB" + std::to_string(100 + i % 40));
  return keys;
}

template <typename Work>
void timed(const char* name, Work work) {
  comparisons = 0;
  const auto start = std::chrono::steady_clock::now();
  work();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-28s %12lld comparisons %8.2f ns each\n", name, comparisons,
              comparisons > 0 ? seconds * 1e9 / static_cast<double>(comparisons) : 0.0);
}

}  // namespace

void workloads(size_t count) {
  std::vector<std::string> regnos = registerNumbers(count);
  timed("sort register numbers", [&] { std::sort(regnos.begin(), regnos.end(), before); });
  timed("seek register numbers", [&] {
    for (int round = 0; round < 5; ++round)
      for (size_t i = 0; i < regnos.size(); i += 3) std::lower_bound(regnos.begin(), regnos.end(), regnos[i], before);
  });
  std::vector<std::string> papers = paperKeys(count);
  timed("sort degree and paper keys", [&] { std::stable_sort(papers.begin(), papers.end(), before); });
  long long equal = 0;
  timed("equal keys, case and blanks", [&] {
    for (int round = 0; round < 20; ++round)
      for (size_t i = 1; i < papers.size(); ++i) {
        equal += compare(papers[i - 1], papers[i]) == 0;
      }
  });
  std::printf("(%lld equal)\n", equal);
}

int main(int argc, char** argv) {
  const size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200000;
  std::printf("the collation (compareCollated):\n");
  workloads(count);
  byteOrder = true;
  std::printf("byte order (memcmp), the floor:\n");
  workloads(count);
  return 0;
}
