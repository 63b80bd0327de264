#pragma once
// The wall clock: local date and time. Tests and scripts set and advance it; otherwise it
// follows the system clock.
#include <cstdint>
#include <optional>
#include <string>

namespace km {

// A local date and time. Seconds may carry a fraction.
struct DateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0;
  double second = 0;

  // Seconds since 1970-01-01 00:00:00 of the same (local) calendar; differences of two
  // values are elapsed seconds.
  double ToSeconds() const;
  static DateTime FromSeconds(double s);
  // "yyyy/MM/dd HH:mm:ss", whole seconds.
  std::string Format() const;
  // Parses "yyyy/MM/dd HH:mm:ss" (also accepts '-' between date parts); nothing on bad text.
  static std::optional<DateTime> Parse(const std::string& text);
  DateTime AddSeconds(double s) const { return FromSeconds(ToSeconds() + s); }
  int DayOfYear() const;
  // Whole days from 1970-01-01 in the local calendar.
  int64_t DayNumber() const;
};

class Clock {
 public:
  // The current local time: the system's, or the value set by a test or script.
  static DateTime Now();
  static void Set(const DateTime& t);
  static void Advance(double seconds);
  // Back to the system clock.
  static void UseSystem();
  static bool IsManual();
};

}  // namespace km
