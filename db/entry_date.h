// The entry date that every write of the program stamps on its rows (TABULATE's FENTORD, the holding
// table's fentord): the run date as a number, so that a day below 10 loses its leading zero, as in
// the rows the product's own operators enter.
#pragma once

#include <ctime>

namespace quorvex {

// Today's local date.
std::tm localToday();

// DDMM: 5 September gives 509 (the general and code-005 procedures).
long long dayMonthNumber(const std::tm& date);

// DDMMYY: 5 March 2021 gives 50321 (the code-018 procedure and the college marks import).
long long dayMonthYearNumber(const std::tm& date);

}  // namespace quorvex
