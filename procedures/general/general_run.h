// What one run of the general procedure works with: what every run has (frame::Run), and the
// general procedure's own, fixed at its start and read by every step.
#pragma once

#include <string>

#include "procedures/run.h"

namespace quorvex::general {

struct Run {
  // The context, the runner, the inputs (Degree, ExamNo, register range, PrevDb, CurrDb trimmed,
  // the boxes as typed and the options), the code's rules and the run's date.
  frame::Run common;
  // The examination before ExamNo ("C" gives "B"); ExamNo itself when there is none before it.
  const std::string prevExamNo;
  // fnoval of the degree, looked up once CurrDb is the default database: "2" fills the second
  // valuation.
  std::string noVal;
};

// The examination before `examNo`, whose columns and tables the percentages are read from.
std::string previousExamNo(const std::string& examNo);

}  // namespace quorvex::general
