// The promote window's controls as the procedures read them, and its window-level variables. The
// window (or the batch runner, or a test) fills a PromoteControls; the procedures never see a widget.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "db/text.h"

namespace quorvex {

// Indexes of the six text boxes, in focus order.
enum Box : int { kDegree = 0, kSemester = 1, kRegNoFrom = 2, kRegNoTo = 3, kPrevDb = 4, kCurrDb = 5 };

struct PromoteControls {
  std::array<std::string, 6> text;  // text(0) .. text(5), exactly as the boxes hold them
  bool basedOnPrevExams = false;    // opt(0)
  bool iaMarksOnly = false;         // opt(1) "Based on IA Marks Only"
  bool verificationList = false;    // chk(0) "&Verification List"
  bool deleteAndProcess = false;    // chk(1) "Delete and Process"
};

// Window-level variables shared by the general and code-005 procedures and the verification sheet;
// empty when the window loads, kept from one run to the next.
struct PromoteState {
  std::string prevDb;
  std::string currDb;
  std::string percentTable;
  std::string resultTable;
};

// Maximum lengths of the six boxes.
constexpr std::array<int, 6> kBoxMaxLength = {5, 1, 8, 8, 20, 20};

// Whether `text` fits in the box: its length is counted in characters, as a box counts what is
// typed into it (ÄÄÄ is three), not in bytes.
inline bool fitsInBox(size_t box, std::string_view text) {
  return characterCount(text) <= static_cast<size_t>(kBoxMaxLength[box]);
}

}  // namespace quorvex
