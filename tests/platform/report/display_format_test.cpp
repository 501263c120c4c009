#include "platform/report/display_format.h"

#include <gtest/gtest.h>

namespace orv::report {
namespace {

orv::Decimal D(const char* s) { return *orv::Decimal::Parse(s); }

TEST(DisplayFormat, NumbersInBrazilianForm) {
  struct Case {
    const char* value;
    const char* format;
    const char* expected;
  } cases[] = {
      {"1234567.891", "#,0.00;-#,0.00", "1.234.567,89"},
      {"-1234.5", "#,0.00;-#,0.00", "-1.234,50"},
      {"0", "#,0.00;-#,0.00", "0,00"},
      {"1234.5", "#,##0.00", "1.234,50"},
      {"-1234.5", "#,##0.00", "-1.234,50"},
      {"12.3456", "#,0.000", "12,346"},
      {"1234.5", "0.00", "1234,50"},
      {"7", "0", "7"},
      {"1234.5", "R$ #,0.00", "R$ 1.234,50"},
      {"0.5", "#.##", ",5"},
      {"-0.001", "#,0.00", "0,00"},  // rounds to zero: no minus sign
      {"0", "#,0.00;-#,0.00;\"zero\"", "zero"},
      {"42", "000000", "000042"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(D(c.value), c.format), c.expected) << c.value << " " << c.format;
}

TEST(DisplayFormat, DatesAndTimes) {
  orv::DateTime t{orv::Date::FromYMD(2024, 3, 7), orv::Time::FromHMS(9, 5, 4, 1230)};
  struct Case {
    const char* format;
    const char* expected;
  } cases[] = {
      {"dd/mm/yyyy", "07/03/2024"},
      {"d/m/yy", "7/3/24"},
      {"mm/yyyy", "03/2024"},
      {"hh:mm:ss", "09:05:04"},
      {"hh:nn", "09:05"},
      {"dd/mm/yyyy hh:mm:ss", "07/03/2024 09:05:04"},
      {"dd/mm/yyyy \"às\" hh:nn:ss", "07/03/2024 às 09:05:04"},
      {"mm/dd/yyyy", "03/07/2024"},
      {"hhmmss.zzz", "090504.123"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(t, c.format), c.expected) << c.format;
}

TEST(DisplayFormat, ValuesByKind) {
  EXPECT_EQ(FormatValue(Value(), "#,0.00"), "");
  EXPECT_EQ(FormatValue(Value(D("1234.50")), ""), "1234,50");
  EXPECT_EQ(FormatValue(Value(1500), "#,0"), "1.500");
  EXPECT_EQ(FormatValue(Value("1234.5"), "#,0.00"), "1.234,50") << "numbers held as text take number formats";
  EXPECT_EQ(FormatValue(Value("ABC"), "#,0.00"), "ABC");
  EXPECT_EQ(FormatValue(Value(orv::Date::FromYMD(2024, 1, 31)), ""), "31/01/2024");
  EXPECT_EQ(FormatValue(Value(orv::Date::FromYMD(2024, 1, 31)), "mm/yyyy"), "01/2024");
}

}  // namespace
}  // namespace orv::report
