/*
 * Converts between calendar dates and seconds since 1970, and supplies the current local time.
 * Both directions go through a whole day number and count 86400 seconds for each day. One shared
 * state decides where the time comes from: setting or advancing the clock makes it manual, and it
 * stays so until UseSystem.
 */
#include "engine/core/clock.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace km {

namespace {
// Days from civil date (proleptic Gregorian), after Howard Hinnant's algorithm.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last.
  y -= m <= 2;
  // Taking off 399 makes the division round down for negative years: -1 falls in era -1, not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01, era 4 gives 584388 and doe is 135080; together they are 719468, which leaves
  // day 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out the leap days, so the last day of an era, 146096, still gives year
  // 399 and not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yy + (m <= 2));
}

struct ClockState {
  bool manual = false;
  double manualSeconds = 0;
};
ClockState& State() {
  static ClockState s;
  return s;
}

double SystemLocalSeconds() {
  auto now = std::chrono::system_clock::now();
  double unix = std::chrono::duration<double>(now.time_since_epoch()).count();
  std::time_t t = static_cast<std::time_t>(std::floor(unix));
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff is the local offset east of UTC in seconds, daylight saving included. Adding it
  // gives the local calendar's seconds, which FromSeconds expects.
  return unix + static_cast<double>(local.tm_gmtoff);
}
}  // namespace

double DateTime::ToSeconds() const {
  return static_cast<double>(DaysFromCivil(year, unsigned(month), unsigned(day))) * 86400.0 +
         hour * 3600.0 + minute * 60.0 + second;
}

int64_t DateTime::DayNumber() const { return DaysFromCivil(year, unsigned(month), unsigned(day)); }

DateTime DateTime::FromSeconds(double s) {
  DateTime t;
  // Rounding down keeps times before 1970 right: -1 gives day -1 and a rest of 86399, so
  // 1969/12/31 23:59:59.
  double days = std::floor(s / 86400.0);
  double rest = s - days * 86400.0;
  CivilFromDays(static_cast<int64_t>(days), t.year, t.month, t.day);
  t.hour = int(rest / 3600.0);
  rest -= t.hour * 3600.0;
  t.minute = int(rest / 60.0);
  t.second = rest - t.minute * 60.0;
  return t;
}

int DateTime::DayOfYear() const {
  return int(DaysFromCivil(year, unsigned(month), unsigned(day)) - DaysFromCivil(year, 1, 1)) + 1;
}

std::string DateTime::Format() const {
  return fmt::format("{:04}/{:02}/{:02} {:02}:{:02}:{:02}", year, month, day, hour, minute,
                     int(std::floor(second)));
}

std::optional<DateTime> DateTime::Parse(const std::string& text) {
  int y, mo, d, h, mi, s;
  char sep1, sep2, c1, c2;
  int consumed = 0;
  // %n is not counted in the result, so a full match is 10. It records how much text was read, and
  // the next check uses that to reject anything trailing.
  if (std::sscanf(text.c_str(), "%4d%c%2d%c%2d %2d%c%2d%c%2d%n", &y, &sep1, &mo, &sep2, &d, &h,
                  &c1, &mi, &c2, &s, &consumed) != 10)
    return std::nullopt;
  if (consumed != int(text.size())) return std::nullopt;
  if (!((sep1 == '/' && sep2 == '/') || (sep1 == '-' && sep2 == '-')) || c1 != ':' || c2 != ':')
    return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
      s > 59)
    return std::nullopt;
  DateTime t{y, mo, d, h, mi, double(s)};
  // Reject days past the month's end (31 February and the like).
  DateTime back = FromSeconds(t.ToSeconds());
  // 2023/02/31 comes back as 3 March, so it is refused.
  if (back.day != d || back.month != mo) return std::nullopt;
  return t;
}

DateTime Clock::Now() {
  auto& s = State();
  return DateTime::FromSeconds(s.manual ? s.manualSeconds : SystemLocalSeconds());
}

void Clock::Set(const DateTime& t) {
  State().manual = true;
  State().manualSeconds = t.ToSeconds();
}

// On the system clock, the first call freezes the present time and then moves it; from there the
// time changes only through further calls.
void Clock::Advance(double seconds) {
  auto& s = State();
  if (!s.manual) {
    s.manual = true;
    s.manualSeconds = SystemLocalSeconds();
  }
  s.manualSeconds += seconds;
}

void Clock::UseSystem() { State().manual = false; }
bool Clock::IsManual() { return State().manual; }

}  // namespace km
