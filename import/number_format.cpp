/*
 * Turns a number cell into the text its style calls for: numberText for a plain number, or a date
 * and time built from the serial number when the style's format code shows one. addFormat and
 * addStyle first record the workbook's formats and styles. cellText then looks the style up
 * through styleDateCode, which classifies it at its first use and caches the answer, so formats
 * and styles must be complete before the first cell is asked for. Codes are split into pieces by
 * firstSection, which both the date test and dateTimeText walk, so the two agree on what a code
 * means.
 */
#include "import/number_format.h"

#include <cmath>
#include <cstdio>

#include "import/cell_text.h"

namespace quorvex {

namespace {

// One piece of a format code's first section.
enum class Part {
  Literal,
  Year,
  // Stands only while firstSection is splitting; resolveMonthsAndMinutes turns it into Month or
  // Minute before the pieces are returned.
  MonthOrMinute,
  Month,
  Minute,
  Day,
  Hour,
  Second,
  SubSecond,
  // The elapsed parts count from serial 0 and run past 24 or 60, where Hour, Minute and Second
  // start again.
  ElapsedHours,
  ElapsedMinutes,
  ElapsedSeconds,
  AmPm
};

struct Piece {
  Part part;
  size_t count = 0;  // letters in the run ("yyyy" 4), digits of a fraction of seconds
  std::string text;  // a literal, or the AM/PM marker as written ("AM/PM", "am/pm", "A/P")
};

// Changes ASCII letters only and ignores the locale, so the bytes of a multi-byte UTF-8 character
// pass through untouched.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// `word` must be given in lower case, since only the text's side is folded, and `at` must not lie
// past the end, or the subtraction would wrap.
bool startsWithIgnoringCase(std::string_view s, size_t at, std::string_view word) {
  if (s.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (lower(s[at + i]) != word[i]) return false;
  return true;
}

// Joins neighbouring literal text into one piece, so quoted, escaped and bare characters in a row
// become a single Literal.
void appendLiteral(std::vector<Piece>* pieces, std::string_view text) {
  if (pieces->empty() || pieces->back().part != Part::Literal) pieces->push_back({Part::Literal, 0, {}});
  pieces->back().text.append(text);
}

// The length of the UTF-8 character starting at `at`.
size_t characterLength(std::string_view s, size_t at) {
  size_t n = 1;
  while (at + n < s.size() && (static_cast<unsigned char>(s[at + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// An elapsed-time bracket ("[h]", "[mm]", "[ss]"), or Literal for any other (a colour, a locale,
// a condition), which shows nothing.
Part bracketPart(std::string_view inside) {
  // The empty bracket has to leave here, because the next line reads its first character.
  if (inside.empty()) return Part::Literal;
  const char first = lower(inside[0]);
  if (first != 'h' && first != 'm' && first != 's') return Part::Literal;
  // A bracket counts as elapsed time only when it repeats one letter: "[hh]" does, while "[hm]"
  // shows nothing.
  for (char c : inside)
    if (lower(c) != first) return Part::Literal;
  return first == 'h' ? Part::ElapsedHours : first == 'm' ? Part::ElapsedMinutes : Part::ElapsedSeconds;
}

// Counts the same letter in either case, so "Yyyy" is one run of 4.
size_t runLength(std::string_view code, size_t at) {
  size_t n = 1;
  while (at + n < code.size() && lower(code[at + n]) == lower(code[at])) ++n;
  return n;
}

// "m" is minutes right after an hour or right before a second (literals between do not count),
// otherwise the month.
void resolveMonthsAndMinutes(std::vector<Piece>* pieces) {
  auto isTime = [](Part p, bool before) {
    return before ? (p == Part::Hour || p == Part::ElapsedHours)
                  : (p == Part::Second || p == Part::ElapsedSeconds);
  };
  for (size_t i = 0; i < pieces->size(); ++i) {
    Piece& piece = (*pieces)[i];
    if (piece.part != Part::MonthOrMinute) continue;
    bool minute = false;
    // The nearest piece that is not a literal decides. In "m/d/yyyy h:mm" the first m has nothing
    // before it and a day after it, so it is a month; the second follows the hour, so it is
    // minutes. `j-- > 0` tests before it decrements, which keeps the unsigned index from wrapping
    // when i is 0.
    for (size_t j = i; j-- > 0;) {
      if ((*pieces)[j].part == Part::Literal) continue;
      minute = isTime((*pieces)[j].part, true);
      break;
    }
    for (size_t j = i + 1; !minute && j < pieces->size(); ++j) {
      if ((*pieces)[j].part == Part::Literal) continue;
      minute = isTime((*pieces)[j].part, false);
      break;
    }
    piece.part = minute ? Part::Minute : Part::Month;
  }
}

// The pieces of the first section of `code` (the one for positive numbers).
std::vector<Piece> firstSection(std::string_view code) {
  std::vector<Piece> pieces;
  // Quotes, escapes, padding and brackets are taken whole before letters are looked at, so the d
  // of "\d" or of a quoted "day" stays text. A semicolon met outside them ends the section. Each
  // branch moves `at` past what it read.
  for (size_t at = 0; at < code.size();) {
    const char c = code[at];
    const char l = lower(c);
    if (c == ';') break;
    if (c == '"') {
      const size_t close = code.find('"', at + 1);
      // An unclosed quote takes the rest of the code; `at` then lands one past the end, which the
      // loop's condition allows for.
      const size_t end = close == std::string_view::npos ? code.size() : close;
      appendLiteral(&pieces, code.substr(at + 1, end - at - 1));
      at = end + 1;
    } else if (c == '\\' && at + 1 < code.size()) {
      const size_t n = characterLength(code, at + 1);
      appendLiteral(&pieces, code.substr(at + 1, n));
      at += 1 + n;
    } else if ((c == '_' || c == '*') && at + 1 < code.size()) {
      // A blank the width of the next character, or a fill with it: neither is text of the value.
      if (c == '_') appendLiteral(&pieces, " ");
      at += 1 + characterLength(code, at + 1);
    } else if (c == '[') {
      const size_t close = code.find(']', at);
      const size_t end = close == std::string_view::npos ? code.size() : close;
      const Part part = bracketPart(code.substr(at + 1, end - at - 1));
      // The count is the number of letters inside the bracket, later the least width: "[hh]" shows
      // 5 hours as "05".
      if (part != Part::Literal) pieces.push_back({part, end - at - 1, {}});
      at = end + 1;
    } else if (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 's') {
      const size_t n = runLength(code, at);
      const Part part = l == 'y'   ? Part::Year
                        : l == 'm' ? Part::MonthOrMinute
                        : l == 'd' ? Part::Day
                        : l == 'h' ? Part::Hour
                                   : Part::Second;
      pieces.push_back({part, n, {}});
      at += n;
      // Zeros after a point are a fraction only right behind seconds; elsewhere they stay literal.
      // "ss.00" gives a count of 2. The cap of 3 matters to dateTimeText, whose unit of 1000 ms is
      // divided by 10 per digit and would reach 0, a divisor there, at a fourth.
      if (part == Part::Second && at + 1 < code.size() && code[at] == '.' && code[at + 1] == '0') {
        size_t digits = 0;
        while (at + 1 + digits < code.size() && code[at + 1 + digits] == '0') ++digits;
        pieces.push_back({Part::SubSecond, std::min<size_t>(digits, 3), {}});
        at += 1 + digits;
      }
    } else if (startsWithIgnoringCase(code, at, "am/pm")) {
      pieces.push_back({Part::AmPm, 0, std::string(code.substr(at, 5))});
      at += 5;
    } else if (startsWithIgnoringCase(code, at, "a/p")) {
      pieces.push_back({Part::AmPm, 0, std::string(code.substr(at, 3))});
      at += 3;
    } else {
      const size_t n = characterLength(code, at);
      appendLiteral(&pieces, code.substr(at, n));
      at += n;
    }
  }
  // Must wait until the whole section is split, since an m may depend on the seconds after it.
  resolveMonthsAndMinutes(&pieces);
  return pieces;
}

// An AM/PM marker alone does not make a date or time, as it shows no part of the value by itself.
bool showsDateOrTime(const std::vector<Piece>& pieces) {
  for (const Piece& p : pieces)
    if (p.part != Part::Literal && p.part != Part::AmPm) return true;
  return false;
}

struct CivilDate {
  int64_t year;
  unsigned month;
  unsigned day;
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last; January and February go to the
  // year before. For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097
  // + 135080 - 719468 is 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

CivilDate civilFromDays(int64_t z) {
  z += 719468;
  // Subtracting 146096 first makes the division round down for a negative z, as C++ division
  // rounds toward zero.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // `mp` is the month counted from March as 0, so 10 and 11 are January and February, for which
  // the return adds the year back.
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// The date of day `days` of the workbook's date system, and its weekday (0 Sunday). The 1900 system
// counts 1900 as a leap year, as the first spreadsheet programs did: day 60 is 1900-02-29 and day 0
// is 1900-01-00; its weekdays follow from day 1 being a Sunday.
CivilDate dateOfDay(int64_t days, bool date1904, unsigned* weekday) {
  // `days` must not be negative, or the remainder cast to unsigned would be no weekday;
  // dateTimeText refuses negative serials beforehand.
  if (date1904) {
    *weekday = static_cast<unsigned>((days + 5) % 7);
    return civilFromDays(daysFromCivil(1904, 1, 1) + days);
  }
  *weekday = static_cast<unsigned>((days + 6) % 7);
  if (days == 0) return {1900, 1, 0};
  if (days == 60) return {1900, 2, 29};
  // The base moves back one day after the invented 29 February: day 1 is 1899-12-31 plus 1, or
  // 1900-01-01, and day 61 is 1899-12-30 plus 61, or 1900-03-01.
  return civilFromDays(daysFromCivil(1899, 12, days < 60 ? 31 : 30) + days);
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// Pads to at least `width` digits and never cuts a longer number.
std::string padded(int64_t n, size_t width) {
  std::string digits = std::to_string(n);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

}  // namespace

// styleDateCode asks here only when the workbook has no format of its own under the id.
std::string_view builtInFormat(uint32_t id) {
  switch (id) {
    // Format 14 is shown as the system's short date; the form of the United States is taken.
    case 14: return "m/d/yyyy";
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "h:mm";
    case 21: return "h:mm:ss";
    case 22: return "m/d/yyyy h:mm";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mm:ss.0";
    // The East Asian built-in dates and times, shown in one form for every locale here.
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 36:
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 57:
    case 58: return "yyyy/m/d";
    case 32:
    case 33:
    case 34:
    case 35:
    case 55:
    case 56: return "h:mm:ss";
    default: return {};
  }
}

bool isDateTimeFormat(std::string_view code) { return showsDateOrTime(firstSection(code)); }

std::string dateTimeText(double serial, std::string_view code, bool date1904) {
  // The last day the application shows is 9999-12-31.
  const double lastDay = date1904 ? 2957003 : 2958465;
  // Written as a negation so that NaN is refused too. Comparing with lastDay + 1 lets the hours of
  // the last day through. The 1904 limit is 1462 lower because its days start that much later.
  if (!(serial >= 0) || serial >= lastDay + 1) return "#######";
  const std::vector<Piece> pieces = firstSection(code);

  size_t fractionDigits = 0;
  bool twelveHour = false;
  for (const Piece& p : pieces) {
    if (p.part == Part::SubSecond) fractionDigits = std::max(fractionDigits, p.count);
    if (p.part == Part::AmPm) twelveHour = true;
  }
  // Time is shown rounded to the smallest unit the format shows (a second, or its fraction).
  int64_t unit = 1000;
  for (size_t i = 0; i < fractionDigits; ++i) unit /= 10;
  // Rounding comes before the split into day and time, so that it carries: 0.999999 is 86399913.6
  // ms, which becomes 86400000 in whole seconds, and so day 1 at 0:00:00 instead of second 60.
  const int64_t ms = std::llround(static_cast<long double>(serial) * 86400000.0L / unit) * unit;
  const int64_t days = ms / 86400000;
  const int64_t msOfDay = ms % 86400000;
  unsigned weekday = 0;
  const CivilDate date = dateOfDay(days, date1904, &weekday);
  const int64_t hour = msOfDay / 3600000;
  const int64_t minute = msOfDay / 60000 % 60;
  const int64_t second = msOfDay / 1000 % 60;

  std::string out;
  for (const Piece& p : pieces) {
    switch (p.part) {
      case Part::Literal: out += p.text; break;
      case Part::Year: out += p.count <= 2 ? padded(date.year % 100, 2) : padded(date.year, 4); break;
      // One or two letters give the number, three the first three letters of the name, four the
      // full name and five or more its initial: September is 9, 09, Sep, September, S.
      case Part::Month:
        if (p.count <= 2)
          out += padded(date.month, p.count);
        else if (p.count == 3)
          out += std::string(kMonths[date.month - 1], 3);
        else if (p.count == 4)
          out += kMonths[date.month - 1];
        else
          out += kMonths[date.month - 1][0];
        break;
      case Part::Day:
        if (p.count <= 2)
          out += padded(date.day, p.count);
        else if (p.count == 3)
          out += std::string(kWeekdays[weekday], 3);
        else
          out += kWeekdays[weekday];
        break;
      case Part::Hour: {
        // A marker anywhere in the section puts its hours on the twelve-hour clock: 0 and 12 show
        // as 12, and 13 as 1.
        const int64_t h = twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
        out += padded(h, std::min<size_t>(p.count, 2));
        break;
      }
      case Part::Minute: out += padded(minute, std::min<size_t>(p.count, 2)); break;
      case Part::Second: out += padded(second, std::min<size_t>(p.count, 2)); break;
      // The point is added here because firstSection consumed it. With "ss.00" the unit is 10, so
      // 250 ms gives ".25".
      case Part::SubSecond: out += "." + padded(msOfDay % 1000 / unit, p.count); break;
      // Taken from the whole serial, days included: 1.25 shows 30 for "[h]".
      case Part::ElapsedHours: out += padded(ms / 3600000, p.count); break;
      case Part::ElapsedMinutes: out += padded(ms / 60000, p.count); break;
      case Part::ElapsedSeconds: out += padded(ms / 1000, p.count); break;
      case Part::AmPm: {
        const bool pm = hour >= 12;
        // The marker's first letter sets the case of the output, and its length tells "AM/PM" (5)
        // from "A/P" (3).
        const bool upper = p.text[0] == 'A' || p.text[0] == 'P';
        if (p.text.size() == 5)
          out += upper ? (pm ? "PM" : "AM") : (pm ? "pm" : "am");
        else
          out += upper ? (pm ? "P" : "A") : (pm ? "p" : "a");
        break;
      }
      case Part::MonthOrMinute: break;  // resolved by firstSection
    }
  }
  return out;
}

namespace {
constexpr size_t kMaxFormats = 65536;
constexpr size_t kMaxCodeCharacters = 255;
}  // namespace

bool NumberFormats::addFormat(uint32_t id, std::string code) {
  if (utf16Length(code) > kMaxCodeCharacters) {
    fault_ = "has a number format of more than 255 characters";
    return false;
  }
  // Replacing a format already held is allowed even at the limit, because the table does not grow.
  if (custom_.size() >= kMaxFormats && custom_.count(id) == 0) {
    fault_ = "has more than 65,536 number formats";
    return false;
  }
  custom_[id] = std::move(code);
  return true;
}

// A style's number is its position in the order of these calls, so they must follow the workbook's
// order. Both vectors grow together and share that index.
bool NumberFormats::addStyle(uint32_t formatId) {
  if (styleFormats_.size() >= kMaxFormats) {
    fault_ = "has more than 65,536 cell styles";
    return false;
  }
  styleFormats_.push_back(formatId);
  dateStyles_.push_back(kUnknown);
  return true;
}

// Gives null for a style number never added and for a format that is not a date or time. Though
// const, it fills the mutable caches, so threads sharing one object need a lock.
const std::string* NumberFormats::styleDateCode(uint32_t style) const {
  if (style >= styleFormats_.size()) return nullptr;
  const uint32_t id = styleFormats_[style];
  if (dateStyles_[style] == kUnknown) {
    auto it = custom_.find(id);
    std::string code = it != custom_.end() ? it->second : std::string(builtInFormat(id));
    const bool date = isDateTimeFormat(code);
    dateStyles_[style] = date ? kDate : kNotDate;
    // Only date codes are kept. The pointer returned below survives later insertions, since an
    // unordered_map does not move its elements.
    if (date) dateCodes_[style] = std::move(code);
  }
  if (dateStyles_[style] != kDate) return nullptr;
  return &dateCodes_.at(style);
}

std::string NumberFormats::cellText(double value, uint32_t style) const {
  const std::string* code = styleDateCode(style);
  // Infinity and NaN go to numberText even in a date style, where dateTimeText would give
  // "#######".
  if (code == nullptr || !std::isfinite(value)) return numberText(value);
  return dateTimeText(value, *code, date1904_);
}

}  // namespace quorvex
