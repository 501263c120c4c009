/*
 * Checks the display formats for numbers and dates against shared tables of cases, and the test
 * that tells the two kinds of format apart.
 */
#include "platform/base/display_format.h"

#include <gtest/gtest.h>

#include "tests/platform/base/display_format_cases.h"

namespace orv {
namespace {

// FromHMS takes its last argument in tenths of a millisecond, hence the factor: 7 ms is passed as
// 70.
DateTime StampOf(const test::DateFormatCase& c) {
  return DateTime{Date::FromYMD(c.year, c.month, c.day),
                  Time::FromHMS(c.hour, c.minute, c.second, c.millisecond * 10)};
}

TEST(DisplayFormat, NumbersThePtBrWay) {
  for (const auto& c : test::kNumberFormatCases)
    EXPECT_EQ(FormatFloat(c.format, *Decimal::Parse(c.value)), c.expected) << c.format << " " << c.value;
}

TEST(DisplayFormat, DoublesAsTheirFifteenDigits) {
  EXPECT_EQ(FormatFloat("0.00", 2.675), "2,68");
  EXPECT_EQ(FormatFloat("#,0.00;-#,0.00", 1234.5), "1.234,50");
  // The sum leaves about 5.55e-17, which is zero at two decimals, so the third section applies.
  EXPECT_EQ(FormatFloat("0.00;-0.00;zero", 0.1 + 0.2 - 0.3), "zero");
}

TEST(DisplayFormat, DatesAndTimes) {
  for (const auto& c : test::kDateFormatCases) EXPECT_EQ(FormatDateTime(c.format, StampOf(c)), c.expected) << c.format;
}

TEST(DisplayFormat, TellsNumberFormatsFromDateFormats) {
  const struct {
    const char* format;
    // Letters inside quotes are literal, so the d of "dia" does not make a date format.
    bool number;
  } cases[] = {{"#,0.00", true}, {"R$ 0", true}, {"\"dia\" 0", true}, {"dd/mm/yyyy", false}, {"mm/yyyy", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(IsNumberFormat(c.format), c.number) << c.format;
}

}  // namespace
}  // namespace orv
