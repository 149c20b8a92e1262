#include "cli/progress_line.h"

#include <string>

namespace quorvex {

namespace {

// A terminal's line is rewritten a few times a second; a log gets a line every five seconds.
constexpr auto kTerminalInterval = std::chrono::milliseconds(200);
constexpr auto kLogInterval = std::chrono::seconds(5);

}  // namespace

void ProgressLine::update(size_t done, size_t total, Clock::time_point now) {
  const bool first = !started_ || done == 0;
  if (first) {
    started_ = true;
    finished_ = false;
    start_ = shown_ = now;
    startDone_ = done;
  }
  if (finished_) return;  // the last row's further reports
  const bool last = done >= total;
  const Clock::duration interval =
      terminal_ ? Clock::duration(kTerminalInterval) : Clock::duration(kLogInterval);
  // The first report tells the rows to come (and stamps the import's start in a log).
  if (first || last || now - shown_ >= interval) show(done, total, now);
  if (last) {
    end();
    finished_ = true;
  }
}

void ProgressLine::end() {
  if (open_) std::fputc('\n', out_);
  open_ = false;
  std::fflush(out_);
}

void ProgressLine::show(size_t done, size_t total, Clock::time_point now) {
  // The rate over the time since the first report; over less than a second it means nothing.
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::string rate;
  if (seconds >= 1 && done > startDone_)
    rate = ", " + std::to_string(static_cast<long long>((done - startDone_) / seconds)) + " rows/s";
  // "\r" and the erase to the line's end rewrite the terminal's line in place.
  std::fprintf(out_, "%sImport: %zu of %zu rows%s%s", terminal_ ? "\r" : "", done, total, rate.c_str(),
               terminal_ ? "\x1b[K" : "\n");
  std::fflush(out_);
  open_ = terminal_;
  shown_ = now;
}

}  // namespace quorvex
