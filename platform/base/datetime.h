// Calendar dates, times of day and time stamps, as Firebird and the screens use them.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

// A proleptic Gregorian date, kept as days since 1970-01-01.
class Date {
 public:
  constexpr Date() = default;
  // Throws std::invalid_argument for an impossible date (31/02).
  static Date FromYMD(int year, int month, int day);
  static bool IsValid(int year, int month, int day);
  static constexpr Date FromDays(int32_t days) { return Date(days); }
  static Date Today();
  // "dd/mm/yyyy" (also "d/m/yyyy"); nullopt when not a valid date.
  static std::optional<Date> ParseBR(std::string_view text);
  // "yyyy-mm-dd".
  static std::optional<Date> ParseISO(std::string_view text);

  int32_t Days() const { return days_; }
  int Year() const;
  int Month() const;
  int Day() const;
  void ToYMD(int& year, int& month, int& day) const;
  // 0 = Sunday .. 6 = Saturday.
  int DayOfWeek() const;
  Date AddDays(int n) const { return Date(days_ + n); }
  // Same day in the month n months away, clamped to the month's last day.
  Date AddMonths(int n) const;
  static int DaysInMonth(int year, int month);

  std::string FormatBR() const;   // "dd/mm/yyyy"
  std::string FormatISO() const;  // "yyyy-mm-dd"
  std::string FormatSQL() const;  // "MM/DD/YYYY", the form written into SQL text

  auto operator<=>(const Date&) const = default;

 private:
  constexpr explicit Date(int32_t days) : days_(days) {}
  int32_t days_ = 0;
};

// A time of day in ten-thousandths of a second, Firebird's own resolution.
class Time {
 public:
  static constexpr int32_t kTicksPerSecond = 10000;
  constexpr Time() = default;
  static Time FromHMS(int hour, int minute, int second, int ticks = 0);
  static constexpr Time FromTicks(int32_t ticks) { return Time(ticks); }
  // "hh:mm" or "hh:mm:ss".
  static std::optional<Time> Parse(std::string_view text);

  int32_t Ticks() const { return ticks_; }
  int Hour() const { return ticks_ / (3600 * kTicksPerSecond); }
  int Minute() const { return ticks_ / (60 * kTicksPerSecond) % 60; }
  int Second() const { return ticks_ / kTicksPerSecond % 60; }
  int Millisecond() const { return ticks_ % kTicksPerSecond / 10; }

  std::string Format() const;  // "hh:mm:ss"

  auto operator<=>(const Time&) const = default;

 private:
  constexpr explicit Time(int32_t ticks) : ticks_(ticks) {}
  int32_t ticks_ = 0;
};

struct DateTime {
  Date date;
  Time time;

  static DateTime Now();
  // "dd/mm/yyyy", "dd/mm/yyyy hh:mm" or "dd/mm/yyyy hh:mm:ss".
  static std::optional<DateTime> ParseBR(std::string_view text);
  std::string FormatBR() const;  // "dd/mm/yyyy hh:mm:ss"
  // Seconds between two stamps (b - a), fractional.
  static double SecondsBetween(const DateTime& a, const DateTime& b);
  DateTime AddSeconds(int64_t seconds) const;

  auto operator<=>(const DateTime&) const = default;
};

// A typed "dd/mm/yyyy", blanks around it allowed; throws std::runtime_error ("Data inválida: \"...\"", the
// text as given) when it is no date.
Date RequireDateBR(std::string_view text);

}  // namespace orv
