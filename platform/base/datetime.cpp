/*
 * Converts dates, times of day and time stamps to and from day counts, clock ticks and text. A
 * date is a single day number, so its calendar fields are worked out on demand by CivilFromDays
 * and go back through DaysFromCivil. The text parsers read digits with ReadNumber, test the ranges
 * themselves and return nullopt on bad input, so the throwing factories FromYMD and FromHMS get
 * valid fields from them. DateTime joins both halves and carries whole days from the time into the
 * date when seconds are added.
 */
#include "platform/base/datetime.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "platform/base/text.h"

namespace orv {
namespace {

// Howard Hinnant's civil-date algorithms.
int32_t DaysFromCivil(int y, int m, int d) {
  // Years are counted from March here, so January and February belong to the year before and the
  // leap day falls at the very end of a year.
  y -= m <= 2;
  // Division truncates toward zero, so a negative year is shifted first to round down; yoe then
  // stays within 0..399.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 gives y = 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 is
  // 719468, so the last term makes it day 0.
  return era * 146097 + static_cast<int>(doe) - 719468;
}

void CivilFromDays(int32_t z, int& y, int& m, int& d) {
  z += 719468;
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Leap days are taken out before dividing by 365, otherwise the last days of a cycle would count
  // into the next year. Day 0 has doe 135080 and gives 134991 / 365 = 369.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int yy = static_cast<int>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yy + (m <= 2);
}

// Reads up to `max` digits; false when none.
bool ReadNumber(std::string_view s, size_t& p, int max, int& out) {
  int n = 0, v = 0;
  while (p < s.size() && n < max && s[p] >= '0' && s[p] <= '9') {
    v = v * 10 + (s[p] - '0');
    ++p;
    ++n;
  }
  // Set to 0 even when no digit was found. The position stays on the first unread character, where
  // callers look for the separator.
  out = v;
  return n > 0;
}

}  // namespace

bool Date::IsValid(int year, int month, int day) {
  // The month must be tested before DaysInMonth runs, because that function uses it as a table
  // index without a check.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

int Date::DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

Date Date::FromYMD(int year, int month, int day) {
  if (!IsValid(year, month, day)) throw std::invalid_argument("data inválida");
  return Date(DaysFromCivil(year, month, day));
}

Date Date::Today() { return DateTime::Now().date; }

std::optional<Date> Date::ParseBR(std::string_view text) {
  text = TrimView(text);
  size_t p = 0;
  int d, m, y;
  if (!ReadNumber(text, p, 2, d) || p >= text.size() || text[p++] != '/') return std::nullopt;
  if (!ReadNumber(text, p, 2, m) || p >= text.size() || text[p++] != '/') return std::nullopt;
  size_t year_start = p;
  // Day and month may have one digit, but the year needs exactly four: "5/3/2024" passes and
  // "5/3/24" does not.
  if (!ReadNumber(text, p, 4, y) || p != text.size() || p - year_start != 4) return std::nullopt;
  if (!IsValid(y, m, d)) return std::nullopt;
  return FromYMD(y, m, d);
}

std::optional<Date> Date::ParseISO(std::string_view text) {
  text = TrimView(text);
  size_t p = 0;
  int d, m, y;
  if (!ReadNumber(text, p, 4, y) || p != 4 || p >= text.size() || text[p++] != '-') return std::nullopt;
  if (!ReadNumber(text, p, 2, m) || p >= text.size() || text[p++] != '-') return std::nullopt;
  if (!ReadNumber(text, p, 2, d) || p != text.size()) return std::nullopt;
  if (!IsValid(y, m, d)) return std::nullopt;
  return FromYMD(y, m, d);
}

void Date::ToYMD(int& year, int& month, int& day) const { CivilFromDays(days_, year, month, day); }

int Date::Year() const {
  int y, m, d;
  ToYMD(y, m, d);
  return y;
}
int Date::Month() const {
  int y, m, d;
  ToYMD(y, m, d);
  return m;
}
int Date::Day() const {
  int y, m, d;
  ToYMD(y, m, d);
  return d;
}

int Date::DayOfWeek() const {
  // 1970-01-01 was a Thursday.
  int w = (days_ + 4) % 7;
  // The remainder is negative for days before 1970: day -5 gives -1, which becomes 6, a Saturday.
  return w < 0 ? w + 7 : w;
}

Date Date::AddMonths(int n) const {
  int y, m, d;
  ToYMD(y, m, d);
  // Months are counted from year 0 so that the year carries by itself. 31/01/2024 plus 1 gives
  // 24289, that is month 2 of 2024, and the day is cut to 29.
  int total = y * 12 + (m - 1) + n;
  int ny = total / 12, nm = total % 12 + 1;
  int last = DaysInMonth(ny, nm);
  return FromYMD(ny, nm, d > last ? last : d);
}

std::string Date::FormatBR() const {
  int y, m, d;
  ToYMD(y, m, d);
  char buf[40];  // room for any three ints, so that nothing is cut
  snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
  return buf;
}

std::string Date::FormatISO() const {
  int y, m, d;
  ToYMD(y, m, d);
  char buf[40];  // room for any three ints, so that nothing is cut
  snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

std::string Date::FormatSQL() const {
  int y, m, d;
  ToYMD(y, m, d);
  char buf[40];  // room for any three ints, so that nothing is cut
  snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, d, y);
  return buf;
}

Time Time::FromHMS(int hour, int minute, int second, int ticks) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ticks < 0 ||
      ticks >= kTicksPerSecond)
    throw std::invalid_argument("hora inválida");
  // The largest result, 23:59:59 with 9999 ticks, is 863999999 and fits an int32_t.
  return Time(((hour * 60 + minute) * 60 + second) * kTicksPerSecond + ticks);
}

std::optional<Time> Time::Parse(std::string_view text) {
  text = TrimView(text);
  size_t p = 0;
  int h, m, s = 0;
  if (!ReadNumber(text, p, 2, h) || p >= text.size() || text[p++] != ':') return std::nullopt;
  if (!ReadNumber(text, p, 2, m)) return std::nullopt;
  // Seconds may be left out and then stay 0, but a second colon must be followed by them.
  if (p < text.size()) {
    if (text[p++] != ':' || !ReadNumber(text, p, 2, s) || p != text.size()) return std::nullopt;
  }
  // ReadNumber accepts no sign, so the lower bounds need no test.
  if (h > 23 || m > 59 || s > 59) return std::nullopt;
  return FromHMS(h, m, s);
}

std::string Time::Format() const {
  char buf[16];
  snprintf(buf, sizeof buf, "%02d:%02d:%02d", Hour(), Minute(), Second());
  return buf;
}

DateTime DateTime::Now() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  // A leap second (60) is held at 59, since FromHMS would throw on it. Milliseconds times 10 are
  // ticks.
  return {Date::FromYMD(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
          Time::FromHMS(tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec, ms * 10)};
}

std::optional<DateTime> DateTime::ParseBR(std::string_view text) {
  text = TrimView(text);
  size_t sp = text.find(' ');
  auto date = Date::ParseBR(text.substr(0, sp));
  if (!date) return std::nullopt;
  if (sp == std::string_view::npos) return DateTime{*date, Time()};
  auto time = Time::Parse(text.substr(sp + 1));
  if (!time) return std::nullopt;
  return DateTime{*date, *time};
}

std::string DateTime::FormatBR() const { return date.FormatBR() + " " + time.Format(); }

double DateTime::SecondsBetween(const DateTime& a, const DateTime& b) {
  double days = static_cast<double>(b.date.Days() - a.date.Days());
  double ticks = static_cast<double>(b.time.Ticks() - a.time.Ticks());
  // From 23:59:59 to 00:00:01 of the next day the ticks differ by -86398 seconds and the day adds
  // 86400, which leaves 2.
  return days * 86400.0 + ticks / Time::kTicksPerSecond;
}

DateTime DateTime::AddSeconds(int64_t seconds) const {
  int64_t total = static_cast<int64_t>(time.Ticks()) + seconds * Time::kTicksPerSecond;
  const int64_t per_day = 86400LL * Time::kTicksPerSecond;
  int64_t day_shift = total / per_day;
  int64_t rest = total % per_day;
  // Rounds the day shift down so that the rest is a valid time: midnight minus one second leaves
  // -10000 ticks, which become 863990000 (23:59:59) on the day before.
  if (rest < 0) {
    rest += per_day;
    --day_shift;
  }
  return {date.AddDays(static_cast<int>(day_shift)), Time::FromTicks(static_cast<int32_t>(rest))};
}

Date RequireDateBR(std::string_view text) {
  if (auto d = Date::ParseBR(Trim(text))) return *d;
  throw std::runtime_error("Data inválida: \"" + std::string(text) + "\"");
}

}  // namespace orv
