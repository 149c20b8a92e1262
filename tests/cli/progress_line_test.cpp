// The import's progress line: how often it is written, on a terminal and elsewhere, and its rate.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/progress_line.h"

namespace quorvex {
namespace {

using Clock = ProgressLine::Clock;

struct Report {
  double seconds;  // since the import's first report
  size_t done;
};

// What the line writes for the reports of an import of `total` rows.
std::string written(bool terminal, size_t total, const std::vector<Report>& reports) {
  std::FILE* out = std::tmpfile();
  ProgressLine line(out, terminal);
  const Clock::time_point start = Clock::now();
  for (const Report& r : reports)
    line.update(
        r.done, total,
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(r.seconds)));
  std::string text(static_cast<size_t>(std::ftell(out)), '\0');
  std::rewind(out);
  text.resize(std::fread(text.data(), 1, text.size(), out));
  std::fclose(out);
  return text;
}

TEST(ProgressLineTest, ALogGetsALineEveryFiveSecondsAndTheWholeCount) {
  const std::string text =
      written(false, 10000, {{0, 0}, {1, 1000}, {4, 3000}, {6, 5000}, {7, 6000}, {8, 10000}, {8, 10000}});
  EXPECT_EQ(text,
            "Import: 0 of 10000 rows\n"
            "Import: 5000 of 10000 rows, 833 rows/s\n"
            "Import: 10000 of 10000 rows, 1250 rows/s\n");
}

TEST(ProgressLineTest, ATerminalLineIsRewrittenInPlaceAFewTimesASecond) {
  const std::string text = written(true, 3000, {{0, 0}, {0.1, 1000}, {0.3, 2000}, {0.35, 2500}, {2, 3000}});
  EXPECT_EQ(text,
            "\rImport: 0 of 3000 rows"
            "\rImport: 2000 of 3000 rows"
            "\rImport: 3000 of 3000 rows, 1500 rows/s\n");
}

// A line shorter than the one before it (the rate fell to fewer digits) is followed by as many blanks
// as cover the rest of the old one: the line holds no escape, which a Windows console shows as it is.
TEST(ProgressLineTest, AShorterTerminalLineCoversTheLongerOneWithBlanks) {
  const std::string text = written(true, 30000, {{0, 0}, {1, 1000}, {2.5, 2400}, {3, 30000}});
  EXPECT_EQ(text,
            "\rImport: 0 of 30000 rows"
            "\rImport: 1000 of 30000 rows, 1000 rows/s"
            "\rImport: 2400 of 30000 rows, 960 rows/s "
            "\rImport: 30000 of 30000 rows, 10000 rows/s\n");
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

TEST(ProgressLineTest, AShortImportShowsItsCountWithoutARate) {
  EXPECT_EQ(written(false, 205, {{0, 0}, {0.01, 205}}), "Import: 0 of 205 rows\nImport: 205 of 205 rows\n");
  EXPECT_EQ(written(false, 0, {{0, 0}}), "Import: 0 of 0 rows\n");
}

}  // namespace
}  // namespace quorvex
