#pragma once
// What the main menu does with the progress store: the first-run defaults when it starts,
// and the energy refill step with its countdown once per frame while it is shown. The
// wall clock is passed in, so both run alone in tests.
#include <functional>
#include <string>

#include "engine/core/clock.h"
#include "game/progress/brawn_manager.h"

namespace km::game {

// Full energy, the refill stamp at `now`, level 1, sensitivity 4, and the first-run marker;
// nothing when the marker is already set. True when the defaults were written.
bool InitFirstRun(BrawnManager& store, const DateTime& now);

struct RefillStep {
  bool countdownSet = false;  // energy was below the cap: `countdown` holds the new label text
  std::string countdown;      // "mm:ss" to the next unit
  bool refilled = false;      // the stamp moved (and energy may have grown): refresh the display
  double elapsed = 0;         // seconds since the stamp, before it moved
};

// One frame's refill. Once more than one unit's time has passed since the stamp, the units
// due are added, but never past BrawnsMax: a player below the cap is filled up to it (a
// long absence gives a full supply, not nothing), and one at or above it gets nothing; the
// stamp then moves to `now` either way. A stamp that does not parse counts as `now` and is
// written again, with a warning.
RefillStep EnergyRefillStep(BrawnManager& store, const DateTime& now);

// "05:00" for 300 seconds; minutes grow past two digits when they must.
std::string CountdownText(long long remainingSeconds);

// Whether the countdown label shows: only while energy is below the cap.
inline bool CountdownVisible(BrawnManager& store) {
  return store.Brawns() < store.BrawnsMax;
}

// The cost of a ride, for every button that starts one. With no energy left it calls
// `showEnergyOffer` and nothing else happens; otherwise it asks for the loading scene
// ("LoadScene") and takes one unit. Set tempModeId / tempLevelId before or after; the
// loading scene reads them. False when no ride starts. A loading scene missing from the
// build list is logged and costs nothing.
bool EnterRide(BrawnManager& store, const std::function<void()>& showEnergyOffer);

}  // namespace km::game
