/*
 * Keeps the player's balances and settings in fields in front of Prefs. A setter updates the
 * field, writes the key and saves in one go. The adding and subtracting methods go through the
 * getters and setters, so they start from the stored balance even when nothing has been read yet.
 */
#include "game/progress/brawn_manager.h"

#include <limits>

#include "engine/core/clock.h"
#include "engine/store/prefs.h"

namespace km::game {

namespace {
// Balances never wrap round: a sum past the int range stops at its end.
int SaturatedSum(int a, long long b) {
  // Added in 64 bits, so 2147483647 plus 1 is seen as too large and comes back as 2147483647
  // instead of overflowing.
  long long s = static_cast<long long>(a) + b;
  if (s > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (s < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(s);
}
}  // namespace

int BrawnManager::Coins() {
  // A balance of 0 is also the unread value, so it is looked up again on each call; SetCoins
  // stores it too, so the answer is the same.
  if (coins == 0) coins = Prefs::GetInt(CoinsPPName, 0);
  return coins;
}
void BrawnManager::SetCoins(int value) {
  coins = value;
  Prefs::SetInt(CoinsPPName, value);
  Prefs::Save();
}
void BrawnManager::AddCoins(int coinsNum) {
  SetCoins(SaturatedSum(Coins(), coinsNum));
}
void BrawnManager::DelCoins(int coinsNum) {
  // Widened before the minus sign, because the lowest int has no positive counterpart in int.
  // Nothing stops the balance at 0 here, so the caller compares it with the price first, as
  // ItemStates::Buy does.
  SetCoins(SaturatedSum(Coins(), -static_cast<long long>(coinsNum)));
}

int BrawnManager::Brawns() {
  if (brawns == -1) brawns = Prefs::GetInt(BrawnsPPName, 0);
  return brawns;
}
void BrawnManager::SetBrawns(int value) {
  brawns = value;
  Prefs::SetInt(BrawnsPPName, value);
  Prefs::Save();
}
void BrawnManager::AddBrawns(int brawnNum) {
  SetBrawns(SaturatedSum(Brawns(), brawnNum));
}
void BrawnManager::AddBrawnByTime(int brawnNum) {
  const long long sum = static_cast<long long>(Brawns()) + brawnNum;
  // With a cap of 10, energy 8 plus 2 is stored as 10, while 8 plus 3 leaves 8.
  if (sum > BrawnsMax) return;
  SetBrawns(static_cast<int>(sum));
}

const std::string& BrawnManager::GetBrawnsTime() {
  if (!getBrawnsTime.empty()) return getBrawnsTime;
  return GetBrawnsTime(Clock::Now());
}
const std::string& BrawnManager::GetBrawnsTime(const DateTime& now) {
  if (!getBrawnsTime.empty()) return getBrawnsTime;
  getBrawnsTime = Prefs::GetString(BrawnsTimePPName, "");
  if (getBrawnsTime.empty()) getBrawnsTime = now.Format();
  return getBrawnsTime;
}
void BrawnManager::SetGetBrawnsTime(const std::string& value) {
  getBrawnsTime = value;
  Prefs::SetString(BrawnsTimePPName, value);
  Prefs::Save();
}

int BrawnManager::Levels() {
  if (levels == 1) levels = Prefs::GetInt(levelSaveName, 0);
  return levels;
}
void BrawnManager::SetLevels(int value) {
  levels = value;
  Prefs::SetInt(levelSaveName, value);
  Prefs::Save();
}
void BrawnManager::NextLevel() {
  SetLevels(SaturatedSum(Levels(), 1));
}
void BrawnManager::ToMaxLevel() {
  SetLevels(MaxLevel);
}

void BrawnManager::GetPack() {
  packGetState = 1;
  Prefs::SetInt(SavePackGetState, 1);
  Prefs::Save();
}
bool BrawnManager::IsGetPack() {
  packGetState = Prefs::GetInt(SavePackGetState, 0);
  return packGetState == 1;
}

float BrawnManager::Sensitivity() {
  float v = Prefs::GetFloat(SensitivityPPName, 0.1f);
  if (!(v > 0.0f)) v = 0.1f;  // also a stored NaN
  sensitivity = v;
  return v;
}
void BrawnManager::SetSensitivity(float value) {
  // The negated test also catches NaN, for which any comparison with > is false.
  if (!(value > 0.0f)) value = 0.1f;
  sensitivity = value;
  Prefs::SetFloat(SensitivityPPName, value);
  Prefs::Save();
}

}  // namespace km::game
