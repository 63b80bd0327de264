#pragma once
// The player's progress for the whole run: coins, energy ("brawns") with its refill stamp,
// the highest unlocked level, the gift-pack claim, the control sensitivity, and the level
// and mode of the next ride (not stored). Every change is written to Prefs and saved at
// once. Reads go through small caches with the "not read yet" values below. The store is
// one of the engine's services: made on first use, gone with the engine, so every run (and
// every engine of a test) starts from what Prefs holds.
#include <string>

#include "engine/core/clock.h"
#include "engine/core/engine.h"

namespace km::game {

class BrawnManager : public Service {
 public:
  BrawnManager() = default;
  // The store of the current engine's run, made on first use.
  static BrawnManager& Instance() { return Of(Engine::Current()); }
  static BrawnManager& Of(Engine& engine) { return engine.Service<BrawnManager>(); }

  int Coins();
  void SetCoins(int value);
  void AddCoins(int coinsNum);
  void DelCoins(int coinsNum);

  int Brawns();
  void SetBrawns(int value);
  // Rewards: no cap.
  void AddBrawns(int brawnNum);
  // The time-based refill: adds nothing at all when the sum would pass BrawnsMax.
  void AddBrawnByTime(int brawnNum);

  // The refill stamp, local time as "yyyy/MM/dd HH:mm:ss". With nothing stored it reads as
  // the current time (cached, not written).
  const std::string& GetBrawnsTime();
  // The same, with `now` standing for the current time: the refill step passes its own clock.
  const std::string& GetBrawnsTime(const DateTime& now);
  void SetGetBrawnsTime(const std::string& value);

  int Levels();
  void SetLevels(int value);
  void NextLevel();
  void ToMaxLevel();

  void GetPack();
  bool IsGetPack();

  float Sensitivity();
  void SetSensitivity(float value);  // a value <= 0 is stored as 0.1
  void ChangeSensitivity(float sensNum) { SetSensitivity(sensNum); }

  // Fields, in the store's own order.
  int coins = 0;  // 0: not read yet
  std::string CoinsPPName = "TestCoins";
  int brawns = -1;  // -1: not read yet
  std::string BrawnsPPName = "TestBrawns";
  int BrawnsMax = 10;
  int BrawnsTime = 300;
  std::string getBrawnsTime;  // empty: not read yet
  std::string BrawnsTimePPName = "TestBrawnsTime";
  int tempLevelId = 1;
  static constexpr int MaxLevel = 10;
  int tempModeId = 0;  // 0 free ride ("GameScene"), 1 level mode ("Level" + tempLevelId)
  std::string levelSaveName = "TestLevels";
  int levels = 1;  // read again from the store while it is 1
  std::string SavePackGetState = "TestPackGetState";
  int packGetState = 0;
  float sensitivity = 2.0f;
  std::string SensitivityPPName = "TestSensitivity";
  static inline const std::string SaveCurrentBike = "CurrentBikeNum";
  static inline const std::string SaveBikeName = "RunItemBike";
  static inline const std::string firstValueName = "FirstTestValue";
};

}  // namespace km::game
