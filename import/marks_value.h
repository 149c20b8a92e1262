// A marks value of a college's sheet as the import reads it: a text that must read as a decimal
// number, rounded up to a whole number, and stored in the holding table's decimal(12,2) columns.
#pragma once

#include <string>
#include <string_view>

#include "db/status.h"
#include "db/value.h"

namespace quorvex {

// A marks text as the import reads it: numeric when it reads as a decimal number (an optional sign,
// digits with an optional point and fraction, surrounding blanks allowed; no exponents, thousands
// separators or currency signs). `ceiling` gets the smallest whole number not below it, computed on
// the decimal digits themselves ("5.25" gives "6", "45.0" gives "45", "-0.5" gives "0"), whatever
// the number of digits; `ceiling` may be null to test only.
bool marksCeiling(std::string_view text, std::string* ceiling);

// A rounded marks text (a whole number, "-" and digits without leading zeros) as the value stored
// in the holding table's decimal(12,2) columns. A value of more than ten digits does not fit: the
// server refuses it, and the embedded engine, which would keep it as a double (or as infinity), is
// refused the same way before anything is sent.
Status storedMarks(const std::string& ceiling, Value* marks);

}  // namespace quorvex
