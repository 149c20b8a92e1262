// SQL Server's documented arithmetic on int and decimal(p,s), computed exactly, as the reference the
// engines are held to: the result type of each operator (decimal division's scale is
// max(6, s1 + p2 + 1), reduced when the precision passes 38), division rounded at that scale,
// int / int truncated toward zero, ROUND halves away from zero keeping the type, CEILING to scale 0.
#pragma once

#include <string>

namespace quorvex::testing {

struct DocumentedValue {
  bool whole = true;  // int; otherwise decimal(precision, scale)
  bool divideByZero = false;
  __int128 units = 0;  // the value times 10^scale
  int precision = 10;
  int scale = 0;

  static DocumentedValue Int(long long n);
  // A decimal(precision, scale) value given by its text, such as "-67.35".
  static DocumentedValue Decimal(const std::string& text, int precision, int scale);

  // The value as the program reads it from the server: a whole number, or a decimal through a double
  // at 15 significant digits ("66.6666666666667").
  std::string text() const;
};

DocumentedValue multiply(const DocumentedValue& a, const DocumentedValue& b);
DocumentedValue add(const DocumentedValue& a, const DocumentedValue& b);
DocumentedValue divide(const DocumentedValue& a, const DocumentedValue& b);
DocumentedValue round(const DocumentedValue& x, int places);
DocumentedValue ceiling(const DocumentedValue& x);

// `value` (a double as an engine gives it) rounded to `scale` decimals, as text at 15 significant digits.
std::string atScale(double value, int scale);

}  // namespace quorvex::testing
