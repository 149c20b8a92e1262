// The import's progress on standard error, in place of a caption per workbook row: on a terminal one
// line that is rewritten as the rows go by, elsewhere (a log, a pipe) a line every few seconds at
// most; both begin with the rows to come and end with the whole count once the last row is done.
#pragma once

#include <chrono>
#include <cstdio>

namespace quorvex {

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  ProgressLine(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}

  // `done` of `total` rows dealt with at `now` (the first report, of 0 rows, starts the clock);
  // shown when the line is due, and always at the end.
  void update(size_t done, size_t total, Clock::time_point now);
  // A line that updates in place is ended before other output follows it.
  void end();

 private:
  void show(size_t done, size_t total, Clock::time_point now);

  std::FILE* const out_;
  const bool terminal_;
  bool started_ = false;
  bool finished_ = false;  // the whole count shown
  bool open_ = false;      // a rewritten line without its line end yet
  Clock::time_point start_{}, shown_{};
  size_t startDone_ = 0;
  size_t shownWidth_ = 0;  // the characters of the rewritten line on the terminal now
};

}  // namespace quorvex
