// What one run of the general procedure works with, fixed at its start and read by every step.
#pragma once

#include <string>

#include "app/university_rules.h"
#include "procedures/frame.h"

namespace quorvex::general {

struct RunParameters {
  // Degree, ExamNo, register range, PrevDb, CurrDb (trimmed), the boxes as typed and the options.
  frame::RunInputs inputs;
  // The examination before ExamNo ("C" gives "B"); ExamNo itself when there is none before it.
  std::string prevExamNo;
  bool iaOnly = false;  // "Based on IA Marks Only"
  std::string noVal;    // fnoval of the degree: "2" fills the second valuation
  std::string univCode;
  // What the code's steps do differently, resolved once for the whole run.
  UniversityRules rules;
};

// The parameters fixed from the inputs and the code's rules; NoVal is looked up later and starts
// empty.
RunParameters runParameters(const frame::RunInputs& inputs, const std::string& univCode);

}  // namespace quorvex::general
