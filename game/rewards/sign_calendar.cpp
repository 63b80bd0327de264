/*
 * Rebuilds a seven-slot sign-in cycle from stored preferences and answers which slots may be
 * signed. Read goes through the slot records, then the count, then the first day, because a
 * damaged count is repaired from the records and a count below 1 makes the date irrelevant. Drawn,
 * CanSignToday and CanMakeUp work on the resulting fields alone; nothing here writes to the store,
 * so repairs last only once the caller saves them.
 */
#include "game/rewards/sign_calendar.h"

#include <fmt/format.h>

#include <cstdio>
#include <variant>

#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "game/bridge/ad_show.h"

namespace km::game {

int SignCoins(int slot) {
  static constexpr int kCoins[kSignSlots] = {200, 400, 600, 700, 900, 1000, 5000};
  return slot >= 0 && slot < kSignSlots ? kCoins[slot] : 200;
}

std::string ShortDate(const DateTime& t) {
  return fmt::format("{:04}/{:02}/{:02}", t.year, t.month, t.day);
}

std::optional<DateTime> ParseShortDate(const std::string& text) {
  int y = 0, m = 0, d = 0;
  char s1 = 0, s2 = 0, rest = 0;
  // Exactly five conversions must succeed. `rest` catches trailing text: "2024/05/01x" converts
  // six and is refused, while "2024/5/1" passes because padding is not required.
  if (std::sscanf(text.c_str(), "%d%c%d%c%d%c", &y, &s1, &m, &s2, &d, &rest) != 5) return {};
  if ((s1 != '/' && s1 != '-') || s2 != s1) return {};
  if (y < 1970 || y > 9999 || m < 1 || m > 12 || d < 1) return {};
  static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The table allows 29 days in February and the leap test takes the day back: 2000/02/29 is
  // accepted, 2100/02/29 is not.
  if (d > kDays[m - 1] || (m == 2 && d == 29 && !leap)) return {};
  DateTime t;
  t.year = y;
  t.month = m;
  t.day = d;
  return t;
}

namespace {

// An integer key; a value of another type (a text, a float) is damage: logged, nothing.
std::optional<int> StoredInt(const std::string& key) {
  const auto& all = Prefs::All();
  auto it = all.find(key);
  // A missing key is normal and reads as 0, unlike a damaged one, which returns nothing and lets
  // the caller choose the repair.
  if (it == all.end()) return 0;
  if (const int* v = std::get_if<int>(&it->second)) return *v;
  Log::Error(fmt::format("sign-in: stored \"{}\" is not a whole number; repaired", key));
  return {};
}

}  // namespace

SignCalendar SignCalendar::Read(const DateTime& now) {
  SignCalendar c;
  int signedSlots = 0;
  for (int i = 0; i < kSignSlots; ++i) {
    const std::string key = "CheckInRecord" + std::to_string(i);
    std::optional<int> v = StoredInt(key);
    int state = v.value_or(kSignOpen);
    if (state < kSignOpen || state > kSignSigned) {
      Log::Error(fmt::format("sign-in: stored \"{}\" = {} is no day state; read as open", key, state));
      state = kSignOpen;
    }
    c.records[i] = state;
    if (state == kSignSigned) ++signedSlots;
  }
  std::optional<int> count = StoredInt("checkDayCount");
  // A count of the wrong type was logged by StoredInt, so only a negative one is logged here. A
  // stored -3 with two signed slots becomes 2.
  if (!count || *count < 0) {
    if (count) Log::Error(fmt::format("sign-in: stored \"checkDayCount\" = {} is negative; repaired", *count));
    count = signedSlots;
  }
  c.count = *count;
  c.checkDay = Prefs::GetString("checkDay", "");
  if (c.count < 1) return c;  // no cycle yet: today is the first slot
  std::optional<DateTime> first = ParseShortDate(c.checkDay);
  if (!first) {
    // Without a first day the slots cannot be placed: today starts a new cycle (what was
    // granted stays granted).
    Log::Error(fmt::format("sign-in: stored \"checkDay\" \"{}\" is no date; a new cycle starts today",
                           c.checkDay));
    c.newCycle = true;
    c.diffDay = 0;
    return c;
  }
  // A cycle begun on 2024/05/01 has its last slot, 6, on 05/07; on 05/08 the difference is 7 and a
  // new cycle begins.
  const int days = AdShow::AdDayDiff(*first, now);
  if (days >= kSignSlots) {
    c.newCycle = true;
    c.diffDay = 0;
  } else {
    c.diffDay = days;
    if (days < 0)
      Log::Warning(fmt::format("sign-in: the cycle starts on {}, after today {}; nothing to sign today",
                            c.checkDay, ShortDate(now)));
  }
  Log::Info(fmt::format("diffDay={}", c.diffDay));
  return c;
}

std::array<int, kSignSlots> SignCalendar::Drawn() const {
  std::array<int, kSignSlots> s = records;
  if (newCycle) s.fill(kSignOpen);
  // With `diffDay` 2, unsigned slots 3 to 6 turn into 1. A negative `diffDay` does this to every
  // unsigned slot, so none is drawn as today's.
  for (int i = 0; i < kSignSlots; ++i)
    if (i > diffDay && s[i] != kSignSigned) s[i] = kSignNotSigned;
  return s;
}

bool SignCalendar::CanSignToday() const {
  if (newCycle) return true;
  if (count >= 1 && diffDay <= 0) return false;  // signed on the first day, or before the cycle
  if (diffDay >= kSignSlots) return false;
  // The index is within 0 to 6 here: Read sets a negative `diffDay` only when `count` is at least
  // 1, and that case has returned above.
  return records[diffDay] != kSignSigned;
}

bool SignCalendar::CanMakeUp(int slot) const {
  if (newCycle || slot < 0 || slot >= kSignSlots) return false;
  return slot < diffDay && records[slot] != kSignSigned;
}

}  // namespace km::game
