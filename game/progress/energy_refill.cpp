/*
 * Sets up a new player's store, turns elapsed wall-clock time into energy, and charges a unit for
 * a ride. EnergyRefillStep measures from the stored stamp, makes the countdown from the balance
 * before the refill, then adds the units and moves the stamp.
 */
#include "game/progress/energy_refill.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/prefs.h"

namespace km::game {

bool InitFirstRun(BrawnManager& store, const DateTime& now) {
  if (Prefs::GetInt(BrawnManager::firstValueName, 0) != 0) return false;
  store.SetBrawns(store.BrawnsMax);
  store.SetGetBrawnsTime(now.Format());
  store.SetLevels(1);
  store.SetSensitivity(4.0f);
  // Written last: a first start broken off before this point finds no marker next time and writes
  // the defaults again.
  Prefs::SetInt(BrawnManager::firstValueName, 1);
  Prefs::Save();
  return true;
}

std::string CountdownText(long long remaining) {
  return fmt::format("{:02}:{:02}", remaining / 60, remaining % 60);
}

RefillStep EnergyRefillStep(BrawnManager& store, const DateTime& now) {
  RefillStep step;
  double elapsed;
  const std::string& text = store.GetBrawnsTime(now);
  if (auto stamp = DateTime::Parse(text)) {
    elapsed = now.ToSeconds() - stamp->ToSeconds();
  } else {
    // `text` refers to the store's own string, which the next call overwrites, so the message is
    // built first.
    Log::Warning("体力恢复时间无法识别: '" + text + "'，按当前时间重新记录");
    store.SetGetBrawnsTime(now.Format());
    elapsed = 0;
  }
  step.elapsed = elapsed;
  // Whole seconds toward zero; far-off clocks stay inside the integer range.
  const double limit = 1e15;
  const long long s = static_cast<long long>(std::trunc(std::clamp(elapsed, -limit, limit)));
  const long long unit = store.BrawnsTime > 0 ? store.BrawnsTime : 300;
  if (store.Brawns() < store.BrawnsMax) {
    step.countdownSet = true;
    // At 299 seconds this shows 00:01 and at 300 it shows 05:00; a clock set back by 10 seconds
    // gives 300 + 10, shown as 05:10.
    step.countdown = CountdownText(unit - s % unit);  // % keeps the sign of s
  }
  if (elapsed > double(unit)) {
    // Only what fits under the cap, so the store's refill never refuses the whole sum.
    const long long room = static_cast<long long>(store.BrawnsMax) - store.Brawns();
    // After 700 seconds 2 units are due, but with energy 9 of 10 only 1 is added. The 100 seconds
    // left over do not count toward the next unit, since the stamp moves to `now`.
    const long long due = std::min(s / unit, room);
    if (due > 0) store.AddBrawnByTime(static_cast<int>(due));
    store.SetGetBrawnsTime(now.Format());
    step.refilled = true;
  }
  return step;
}

bool EnterRide(BrawnManager& store, const std::function<void()>& showEnergyOffer) {
  if (store.Brawns() <= 0) {
    if (showEnergyOffer) showEnergyOffer();
    return false;
  }
  if (!Engine::Current().LoadScene("LoadScene")) return false;
  store.SetBrawns(store.Brawns() - 1);
  return true;
}

}  // namespace km::game
