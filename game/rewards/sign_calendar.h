#pragma once
// The rules of the seven-day sign-in, apart from any panel: what the store says, which slot
// today is, what an ordinary sign-in and a make-up grant, and what is written back.
//
// Stored keys: "checkDayCount" (ordinary sign-ins so far), "checkDay" (the cycle's first day
// as a short date text "yyyy/MM/dd"), "CheckInRecord0".."CheckInRecord6" (0 open, 1 not
// signed, 2 signed). Damaged values are repaired on reading, each with a log line, in the
// player's favour: a record that is not 0, 1 or 2 reads as open (signable again), a count
// that is not a number or negative reads as the number of signed slots.
//
// After the seventh day: seven or more days after "checkDay" the cycle is over; the
// calendar then shows a new cycle starting today, and the next ordinary sign-in stores it
// (records cleared, "checkDay" = today) and grants the first slot's coins.
#include <array>
#include <optional>
#include <string>

#include "engine/core/clock.h"

namespace km::game {

enum SignState { kSignOpen = 0, kSignNotSigned = 1, kSignSigned = 2 };

inline constexpr int kSignSlots = 7;

// Coins of a 0-based slot: 200, 400, 600, 700, 900, 1000, 5000; any other slot 200.
int SignCoins(int slot);
// The short date text of a day ("yyyy/MM/dd") and back; nothing for a text that is no date.
std::string ShortDate(const DateTime& t);
std::optional<DateTime> ParseShortDate(const std::string& text);

struct SignCalendar {
  std::array<int, kSignSlots> records{};  // as stored (repaired), before drawing
  int count = 0;                          // "checkDayCount"
  std::string checkDay;                   // "checkDay"
  // Today's slot: 0 on the cycle's first day (and before any sign-in); negative when the
  // clock is before "checkDay".
  int diffDay = 0;
  bool newCycle = false;  // the stored cycle is over: today starts a new one

  // Reads the store at `now`, repairing damaged values (each logged).
  static SignCalendar Read(const DateTime& now);
  // The state each slot is drawn in: slots after today that are not signed show as 1.
  std::array<int, kSignSlots> Drawn() const;
  // Whether the ordinary sign-in of today may grant: false when already signed today or
  // the clock is before the cycle.
  bool CanSignToday() const;
  // A make-up is offered only for a past day (before today) that is not signed.
  bool CanMakeUp(int slot) const;
};

}  // namespace km::game
