// The formula sets of the result table: by university code, the columns from the twelfth on, each
// an expression the server evaluates over one group of a student's IA rows for one paper (M1 the IA
// rows, S1 their components, S2 the paper, P1 the student's percentage row).
#pragma once

#include <string>
#include <vector>

#include "app/university_rules.h"
#include "db/statement.h"
#include "procedures/general/run_parameters.h"

namespace quorvex::general {

struct Column {
  std::string name;
  std::string value;  // SQL expression
};

// Columns 12 onward, in table order, for the code's set (which it must have) and the case in force.
std::vector<Column> formulaColumns(const Sql& q, const RunParameters& run);

}  // namespace quorvex::general
