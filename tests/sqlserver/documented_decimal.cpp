/*
 * Carries each number as an integer count of units of 10^-scale, so arithmetic stays in __int128
 * and rounds only where a quotient or a reduced scale forces it. An operation passes a failed
 * operand on first, keeps two whole operands whole, and otherwise widens both to decimals, works
 * out the result type and then scales the units to it. Rounding and ceiling act on the units
 * directly. Doubles appear only when a result becomes text, which is the form the tests compare.
 */
#include "tests/sqlserver/documented_decimal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "db/value.h"

namespace quorvex::testing {

namespace {

constexpr int kMaxPrecision = 38;

// Gives 1 for zero or negative n. 10^38 still fits in __int128, 10^39 does not.
__int128 tenTo(int n) {
  __int128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// a / b rounded half away from zero.
__int128 roundedQuotient(__int128 a, __int128 b) {
  // The sign is set aside so that halves move away from zero on both sides: -5 / 2 has quotient 2
  // and remainder 1, and 2 * 1 >= 2 makes it -3. b must not be zero.
  const bool negative = (a < 0) != (b < 0);
  __int128 ua = a < 0 ? -a : a, ub = b < 0 ? -b : b;
  __int128 q = ua / ub, r = ua % ub;
  if (2 * r >= ub) ++q;
  return negative ? -q : q;
}

std::string digits(__int128 n) {
  if (n == 0) return "0";
  std::string s;
  const bool negative = n < 0;
  if (negative) n = -n;
  while (n > 0) {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
    n /= 10;
  }
  return negative ? "-" + s : s;
}

// The units need no change, because a whole number already has scale 0.
DocumentedValue asDecimal(const DocumentedValue& v) {
  if (!v.whole) return v;
  DocumentedValue d = v;
  d.whole = false;
  d.precision = 10;
  d.scale = 0;
  return d;
}

// A multiplication's or division's result type beyond 38 digits: the scale gives way so that the
// integral part fits (never below 6 when the integral part takes more than 32 digits).
void fitPrecision(DocumentedValue* r) {
  if (r->precision <= kMaxPrecision) return;
  const int integral = r->precision - r->scale;
  // With precision 45 and scale 25 the integral part is 20, so the scale drops to 18. With
  // precision 43 and scale 10 it is 33, so the scale becomes 6.
  if (integral < 32)
    r->scale = std::min(r->scale, kMaxPrecision - integral);
  else if (r->scale > 6)
    r->scale = 6;
  r->precision = kMaxPrecision;
}

DocumentedValue failedDivision() {
  DocumentedValue v;
  v.divideByZero = true;
  return v;
}

}  // namespace

DocumentedValue DocumentedValue::Int(long long n) {
  DocumentedValue v;
  v.units = n;
  return v;
}

DocumentedValue DocumentedValue::Decimal(const std::string& text, int precision, int scale) {
  DocumentedValue v;
  v.whole = false;
  v.precision = precision;
  v.scale = scale;
  const size_t point = text.find('.');
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  // Pads or cuts the fraction to exactly scale digits, without rounding: "67.5" at scale 2 gives
  // "50", hence 6750 units.
  fraction.resize(static_cast<size_t>(scale), '0');
  std::string whole = text.substr(0, point);
  // The sign is kept apart from the digits, since the whole part of "-0.50" is zero and could not
  // carry it.
  const bool negative = !whole.empty() && whole[0] == '-';
  if (negative) whole.erase(0, 1);
  v.units = 0;
  for (char c : whole + fraction) v.units = v.units * 10 + (c - '0');
  if (negative) v.units = -v.units;
  return v;
}

std::string DocumentedValue::text() const {
  if (divideByZero) return "error 8134";
  if (whole) return digits(units) + " whole";
  std::string s = digits(units < 0 ? -units : units);
  // Leaves at least one digit before the point: 5 units at scale 2 become "005", then "0.05".
  if (static_cast<int>(s.size()) <= scale) s.insert(0, static_cast<size_t>(scale) + 1 - s.size(), '0');
  if (scale > 0) s.insert(s.size() - static_cast<size_t>(scale), ".");
  if (units < 0) s.insert(0, "-");
  return toText(Value(std::strtod(s.c_str(), nullptr))) + " decimal";
}

DocumentedValue multiply(const DocumentedValue& a, const DocumentedValue& b) {
  if (a.divideByZero || b.divideByZero) return failedDivision();
  if (a.whole && b.whole) return DocumentedValue::Int(static_cast<long long>(a.units * b.units));
  DocumentedValue x = asDecimal(a), y = asDecimal(b), r;
  r.whole = false;
  r.scale = x.scale + y.scale;
  r.precision = x.precision + y.precision + 1;
  // The raw product of units stands at this scale, so the digits that fitPrecision takes away must
  // be divided out, with rounding.
  const int exactScale = r.scale;
  fitPrecision(&r);
  r.units = roundedQuotient(x.units * y.units, tenTo(exactScale - r.scale));
  return r;
}

DocumentedValue add(const DocumentedValue& a, const DocumentedValue& b) {
  if (a.divideByZero || b.divideByZero) return failedDivision();
  if (a.whole && b.whole) return DocumentedValue::Int(static_cast<long long>(a.units + b.units));
  DocumentedValue x = asDecimal(a), y = asDecimal(b), r;
  r.whole = false;
  r.scale = std::max(x.scale, y.scale);
  r.units = x.units * tenTo(r.scale - x.scale) + y.units * tenTo(r.scale - y.scale);
  // The extra digit holds a carry. Only the precision is capped here; the scale is never reduced,
  // unlike in multiply and divide.
  r.precision = std::min(kMaxPrecision, std::max(x.precision - x.scale, y.precision - y.scale) + r.scale + 1);
  return r;
}

DocumentedValue divide(const DocumentedValue& a, const DocumentedValue& b) {
  // Must come before the whole-number branch, which divides directly.
  if (a.divideByZero || b.divideByZero || b.units == 0) return failedDivision();
  if (a.whole && b.whole) return DocumentedValue::Int(static_cast<long long>(a.units / b.units));
  DocumentedValue x = asDecimal(a), y = asDecimal(b), r;
  r.whole = false;
  r.scale = std::max(6, x.scale + y.precision + 1);
  r.precision = x.precision - x.scale + y.scale + r.scale;
  fitPrecision(&r);
  // x / y at scale s: x.units * 10^(s - x.scale + y.scale) / y.units
  const int shift = r.scale - x.scale + y.scale;
  // For 67.35 / 3 the scale is 13 and the shift 11, so 6735 * 10^11 / 3 gives 22.45 in units of
  // 10^-13. A negative shift, possible once the scale is reduced, moves the power to the divisor.
  r.units = shift >= 0 ? roundedQuotient(x.units * tenTo(shift), y.units)
                       : roundedQuotient(x.units, y.units * tenTo(-shift));
  return r;
}

DocumentedValue round(const DocumentedValue& x, int places) {
  if (x.divideByZero || x.whole || places >= x.scale) return x;
  DocumentedValue r = x;
  const __int128 step = tenTo(x.scale - places);
  // Multiplying back by step keeps the scale: 33.675 to 2 places goes from 33675 to 3368, then
  // 33680.
  r.units = roundedQuotient(x.units, step) * step;
  return r;
}

DocumentedValue ceiling(const DocumentedValue& x) {
  if (x.divideByZero || x.whole) return x;
  DocumentedValue r = x;
  const __int128 step = tenTo(x.scale);
  __int128 q = x.units / step;
  // Division truncates toward zero, which is already the ceiling for negatives: -2.50 gives -2,
  // while 2.50 leaves a remainder and gives 3.
  if (x.units % step > 0) ++q;
  r.units = q;
  r.scale = 0;
  return r;
}

// Ends in the same strtod and toText steps as text(), so the two strings can be compared once the
// caller adds " decimal".
std::string atScale(double value, int scale) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", scale, value);
  return toText(Value(std::strtod(buffer, nullptr)));
}

}  // namespace quorvex::testing
