// What one run of the general procedure works with, fixed at its start and read by every step.
#pragma once

#include <string>

#include "procedures/frame.h"

namespace quorvex::general {

struct RunParameters {
  frame::RunInputs inputs;  // Degree, ExamNo, register range, PrevDb, CurrDb (trimmed)
  // The examination before ExamNo ("C" gives "B"); ExamNo itself when there is none before it.
  std::string prevExamNo;
  bool iaOnly = false;  // "Based on IA Marks Only"
  std::string noVal;    // fnoval of the degree: "2" fills the second valuation
  std::string univCode;
  // Degree and register range exactly as the boxes hold them; the code-029 totals use these.
  std::string degreeBox, regNoFromBox, regNoToBox;
};

RunParameters runParameters(ProcedureContext& context, const frame::RunInputs& inputs);

}  // namespace quorvex::general
