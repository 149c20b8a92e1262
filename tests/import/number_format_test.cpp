// Number formats: which codes show a date or a time, and how a serial number looks in them, as the
// spreadsheet application shows it.
#include <gtest/gtest.h>

#include "import/number_format.h"
#include "import/workbook.h"

namespace quorvex {
namespace {

TEST(NumberFormat, DateAndTimeCodesToldFromNumberCodes) {
  static const struct {
    const char* code;
    bool dateOrTime;
  } cases[] = {
      {"dd/mm/yy", true},
      {"m/d/yyyy", true},
      {"h:mm", true},
      {"[h]", true},
      {"[mm]:ss", true},
      {"mmm", true},
      {"yyyy", true},
      {"DD-MM-YYYY", true},
      {"[$-409]d-mmm-yy;@", true},
      {"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", true},
      {"General", false},
      {"0.00", false},
      {"0%", false},
      {"0.00E+00", false},
      {"#,##0.00 [$\xE2\x82\xAC-407]", false},
      {"\"$\"#,##0.00", false},
      {"@", false},
      {"[Red]0.00", false},
      {"\"day\"0", false},
      {"# ?/?", false},
      {"\\d0", false},
      {"0.00;[Red]-0.00", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isDateTimeFormat(c.code), c.dateOrTime) << c.code;
}

TEST(NumberFormat, SerialNumbersShownAsTheApplicationShowsThem) {
  static const struct {
    double serial;
    const char* code;
    bool date1904;
    const char* shown;
  } cases[] = {
      {44089, "dd/mm/yy", false, "15/09/20"},
      {44089, "m/d/yyyy", false, "9/15/2020"},
      {44089, "DD-MM-YYYY", false, "15-09-2020"},
      {44089, "dddd, mmmm d", false, "Tuesday, September 15"},
      {44089, "ddd d mmm yy", false, "Tue 15 Sep 20"},
      {44089, "mmmmm", false, "S"},
      {44089, "[$-409]d-mmm-yy;@", false, "15-Sep-20"},
      {44089, "dd\\-mm\\-yyyy", false, "15-09-2020"},
      {44089, "\"Date: \"dd.mm.yy", false, "Date: 15.09.20"},
      {44089, "[Red]dd/mm/yyyy", false, "15/09/2020"},
      {44089.5, "h:mm", false, "12:00"},
      {44089.75, "h:mm AM/PM", false, "6:00 PM"},
      {0.25, "h:mm a/p", false, "6:00 a"},
      {0.5, "hh\"h\"mm", false, "12h00"},
      {0.5, "[h]:mm:ss", false, "12:00:00"},
      {1.5, "[h]:mm", false, "36:00"},
      {0.0416666666666667, "h:mm", false, "1:00"},
      {1.0 / 86400, "mm:ss.0", false, "00:01.0"},
      {44089.999999, "yyyy-mm-dd hh:mm:ss", false, "2020-09-16 00:00:00"},  // rounds into the next day
      {44089.5, "d/m/yyyy h:mm", false, "15/9/2020 12:00"},                 // m after h is minutes
      // The 1900 system's day 0 and its 29 February, as the application keeps them.
      {0, "yyyy-mm-dd", false, "1900-01-00"},
      {60, "yyyy-mm-dd", false, "1900-02-29"},
      {61, "yyyy-mm-dd dddd", false, "1900-03-01 Thursday"},
      {1, "dddd", false, "Sunday"},
      {42614, "yyyy-mm-dd", true, "2020-09-02"},
      {0, "yyyy-mm-dd dddd", true, "1904-01-01 Friday"},
      // What the application cannot show as a date.
      {-1, "dd/mm/yy", false, "#######"},
      {2958466, "dd/mm/yy", false, "#######"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dateTimeText(c.serial, c.code, c.date1904), c.shown) << c.serial << " in " << c.code;
}

TEST(NumberFormat, CellTextByStyle) {
  NumberFormats formats;
  formats.addStyle(0);    // 0: General
  formats.addStyle(14);   // 1: the built-in short date
  formats.addStyle(164);  // 2: the workbook's own date
  formats.addStyle(165);  // 3: the workbook's own currency
  formats.addStyle(10);   // 4: the built-in percentage
  formats.addStyle(20);   // 5: replaced by the workbook's own fixed decimals
  formats.addFormat(164, "dd/mm/yy");
  formats.addFormat(165, "\"Rs \"#,##0.00");
  formats.addFormat(20, "0.000");
  static const struct {
    double value;
    uint32_t style;
    const char* text;
  } cases[] = {
      {44089, 0, "44089"}, {44089, 1, "9/15/2020"}, {44089, 2, "15/09/20"}, {45.5, 3, "45.5"},
      {0.455, 4, "0.455"}, {45.5, 5, "45.5"},       {44089, 9, "44089"},  // a style the workbook lacks
  };
  for (const auto& c : cases)
    EXPECT_EQ(formats.cellText(c.value, c.style), c.text) << c.value << " style " << c.style;
  formats.setDate1904(true);
  EXPECT_EQ(formats.cellText(42614, 2), "02/09/20");
}

}  // namespace
}  // namespace quorvex
