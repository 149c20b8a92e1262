/*
 * Takes the local calendar date and packs day, month and, in one form, a two-digit year into a
 * decimal number.
 */
#include "db/entry_date.h"

namespace quorvex {

std::tm localToday() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local;
}

long long dayMonthNumber(const std::tm& date) { return date.tm_mday * 100LL + (date.tm_mon + 1); }

// The year 2021 is held as 121, so 121 + 1900 leaves 21.
long long dayMonthYearNumber(const std::tm& date) {
  return date.tm_mday * 10000LL + (date.tm_mon + 1) * 100LL + (date.tm_year + 1900) % 100;
}

}  // namespace quorvex
