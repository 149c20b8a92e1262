// The formula sets of the result table: by university code, the columns from the twelfth on, each
// an expression the server evaluates over one group of a student's IA rows for one paper (M1 the IA
// rows, S1 their components, S2 the paper, P1 the student's percentage row).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/university_rules.h"
#include "db/statement.h"

namespace quorvex::general {

struct Column {
  std::string name;
  std::string value;  // SQL expression
};

// Columns 12 onward, in table order, for the code's set (which it must have) and the case the run
// takes (by "Based on IA Marks Only" and the semester).
std::vector<Column> formulaColumns(const Sql& q, const UniversityRules& rules, bool iaOnly,
                                   std::string_view examNo);

}  // namespace quorvex::general
