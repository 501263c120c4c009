/*
 * Checks calendar dates, times of day and the two joined, through their text forms and their
 * arithmetic. The Parse functions answer a bad text with an empty optional, while RequireDateBR
 * and FromYMD throw.
 */
#include "platform/base/datetime.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace orv {
namespace {

TEST(Date, ParsesAndFormats) {
  auto d = Date::ParseBR("29/02/2024");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->FormatBR(), "29/02/2024");
  EXPECT_EQ(d->FormatISO(), "2024-02-29");
  // The SQL form puts the month first, unlike the other two.
  EXPECT_EQ(d->FormatSQL(), "02/29/2024");
  EXPECT_EQ(Date::ParseBR("1/2/2025")->FormatBR(), "01/02/2025");
  for (const char* bad : {"29/02/2023", "31/04/2025", "00/01/2025", "01/13/2025", "1/1/25", "", "aa/bb/cccc"}) {
    EXPECT_FALSE(Date::ParseBR(bad)) << bad;
  }
  EXPECT_EQ(Date::ParseISO("2025-12-31")->FormatBR(), "31/12/2025");
}

TEST(Date, Calendar) {
  EXPECT_EQ(Date::FromYMD(1970, 1, 1).Days(), 0);
  EXPECT_EQ(Date::FromYMD(2026, 12, 15).DayOfWeek(), 2);  // a Tuesday
  // A day the target month lacks falls back to its last day, so 31 January plus one month is 28
  // February and does not spill into March.
  EXPECT_EQ(Date::FromYMD(2025, 1, 31).AddMonths(1).FormatBR(), "28/02/2025");
  EXPECT_EQ(Date::FromYMD(2025, 12, 15).AddMonths(2).FormatBR(), "15/02/2026");
  EXPECT_EQ(Date::FromYMD(2025, 3, 1).AddDays(-1).FormatBR(), "28/02/2025");
  // Days count from 1 January 1970, and earlier dates are negative.
  EXPECT_EQ(Date::FromYMD(1858, 11, 17).Days(), -40587);
  EXPECT_THROW(Date::FromYMD(2025, 2, 30), std::invalid_argument);
}

// A typed date: blanks around it are allowed, anything else is refused with the text as typed.
TEST(Date, RequireDateBRReadsATypedDateOrRefusesIt) {
  const struct {
    const char* text;
    const char* date;  // nullptr: refused
  } cases[] = {
      {"01/12/2025", "01/12/2025"}, {" 1/2/2026 ", "01/02/2026"}, {"31/02/2025", nullptr},
      {"", nullptr}, {"  /  /    ", nullptr}, {"2025-12-01", nullptr},
  };
  for (const auto& c : cases) {
    if (c.date) {
      EXPECT_EQ(RequireDateBR(c.text).FormatBR(), c.date) << c.text;
      continue;
    }
    try {
      RequireDateBR(c.text);
      // ADD_FAILURE records the error and lets the loop go on to the remaining rows, where FAIL
      // would end the test.
      ADD_FAILURE() << c.text << " was read";
    } catch (const std::runtime_error& e) {
      // The message quotes the text untrimmed, so the user sees exactly what was typed.
      EXPECT_EQ(std::string(e.what()), std::string("Data inválida: \"") + c.text + "\"");
    }
  }
}

TEST(Time, ParsesAndFormats) {
  EXPECT_EQ(Time::Parse("7:05")->Format(), "07:05:00");
  EXPECT_EQ(Time::Parse("23:59:59")->Format(), "23:59:59");
  EXPECT_FALSE(Time::Parse("24:00"));
  EXPECT_FALSE(Time::Parse("12:60"));
  auto dt = DateTime::ParseBR("15/12/2026 08:30:15");
  ASSERT_TRUE(dt);
  EXPECT_EQ(dt->FormatBR(), "15/12/2026 08:30:15");
  // Sixteen hours after 08:30:15 is 24:30:15, which must carry into the next day as 00:30:15.
  EXPECT_EQ(dt->AddSeconds(16 * 3600).FormatBR(), "16/12/2026 00:30:15");
  EXPECT_EQ(DateTime::SecondsBetween(*dt, dt->AddSeconds(3601)), 3601.0);
}

}  // namespace
}  // namespace orv
