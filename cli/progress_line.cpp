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
  shownWidth_ = 0;
  std::fflush(out_);
}

void ProgressLine::show(size_t done, size_t total, Clock::time_point now) {
  // The rate over the time since the first report; over less than a second it means nothing.
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::string rate;
  if (seconds >= 1 && done > startDone_)
    rate = ", " + std::to_string(static_cast<long long>((done - startDone_) / seconds)) + " rows/s";
  const std::string line = "Import: " + std::to_string(done) + " of " + std::to_string(total) + " rows" + rate;
  if (terminal_) {
    // "\r" rewrites the terminal's line in place, and blanks cover what is left of a longer line
    // before it: an erase escape would be shown as it is by a Windows console that does not
    // interpret escapes.
    const size_t blanks = shownWidth_ > line.size() ? shownWidth_ - line.size() : 0;
    std::fprintf(out_, "\r%s%s", line.c_str(), std::string(blanks, ' ').c_str());
    shownWidth_ = line.size();
  } else {
    std::fprintf(out_, "%s\n", line.c_str());
  }
  std::fflush(out_);
  open_ = terminal_;
  shown_ = now;
}

}  // namespace quorvex
