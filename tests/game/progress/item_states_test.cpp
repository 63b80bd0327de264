// The stored states of the shops' items: the first-start grant, buying and using, and the
// repair of damaged values. Through the store only; the panels on top are tested with them.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "game/progress/brawn_manager.h"
#include "game/progress/item_states.h"

namespace km::game {
namespace {

class ItemStatesTest : public ::testing::Test {
 protected:
  void SetUp() override { Prefs::UseMemory(); }
  Engine engine;
  LogCapture log;
};

// A fresh store: item 0 is given and in use for bikes and skins, nothing for wearables.
TEST_F(ItemStatesTest, AFreshStoreGivesItemZeroInUseExceptForWearables) {
  ItemStates bikes(ItemKind::Bikes());
  EXPECT_TRUE(bikes.Mend());
  EXPECT_EQ(Prefs::GetInt("RunItemBike0", -9), 2);
  EXPECT_EQ(Prefs::GetInt("CurrentBikeNum", -9), 0);
  for (int id = 1; id < 4; ++id) EXPECT_EQ(bikes.State(id), 0) << id;
  EXPECT_FALSE(bikes.Mend()) << "a second start changes nothing";

  ItemStates wears(ItemKind::Wears());
  wears.Mend();
  EXPECT_FALSE(Prefs::HasKey("CurrentWearNum"));
  for (int id = 0; id < 4; ++id) EXPECT_EQ(wears.State(id), 0) << id;
  EXPECT_FALSE(log.Contains(LogLevel::Warning, "RunItem")) << "nothing to repair on a fresh store";
}

TEST_F(ItemStatesTest, BuyingSpendsThePriceOnlyWhenTheCoinsSufficeAndUsingMovesTheMark) {
  BrawnManager& store = BrawnManager::Instance();
  ItemStates bikes(ItemKind::Bikes());
  bikes.Mend();
  store.SetCoins(1599);
  EXPECT_FALSE(bikes.Buy(2, 1600));
  EXPECT_EQ(store.Coins(), 1599);
  EXPECT_EQ(bikes.State(2), 0);
  store.SetCoins(1600);
  EXPECT_TRUE(bikes.Buy(2, 1600));
  EXPECT_EQ(store.Coins(), 0);
  EXPECT_EQ(bikes.State(2), 1);
  EXPECT_FALSE(bikes.Use(3)) << "bike 3 is not owned";
  EXPECT_EQ(Prefs::GetInt("CurrentBikeNum"), 0);
  EXPECT_TRUE(bikes.Use(2));
  EXPECT_EQ(bikes.State(0), 1);
  EXPECT_EQ(bikes.State(2), 2);
  EXPECT_EQ(Prefs::GetInt("CurrentBikeNum"), 2);
  store.SetCoins(5000);
  EXPECT_FALSE(bikes.Buy(2, 1600)) << "owned already: nothing spent twice";
  EXPECT_EQ(store.Coins(), 5000);
}

// Damaged stored values: the player keeps what was bought, exactly one item ends in use
// (at most one for wearables) and a warning names what was repaired.
TEST_F(ItemStatesTest, DamagedStatesAreRepairedKeepingWhatWasBought) {
  struct Case {
    const char* what;
    bool wears;
    std::vector<std::optional<int>> stored;  // states of items 0..3, nullopt = missing
    std::optional<int> current;
    std::vector<int> expected;  // states after the repair
    int expectedCurrent;        // -1: no key
    const char* logged;
  } cases[] = {
      {"a state of 7 is kept as owned", false, {2, 1, 7, std::nullopt}, 0, {2, 1, 1, 0}, 0,
       "RunItemBike2 held 7"},
      {"a state of -1 is not owned", false, {2, -1, 1, 0}, 0, {2, 0, 1, 0}, 0, "RunItemBike1 held -1"},
      {"the bike in use is not owned: the one marked in use", false, {1, 2, 0, 0}, 3, {1, 2, 0, 0}, 1,
       "CurrentBikeNum held 3"},
      {"the bike in use is out of range, none marked: the free bike", false, {1, 0, 1, 0}, 9, {2, 0, 1, 0}, 0,
       "CurrentBikeNum held 9"},
      {"two bikes in use: the stored one stays", false, {1, 2, 2, 1}, 2, {1, 1, 2, 1}, 2,
       "RunItemBike1 was a second item in use"},
      {"two in use and no id: the first of them", false, {1, 2, 2, 0}, std::nullopt, {1, 2, 1, 0}, 1,
       "CurrentBikeNum was missing; the item in use is now 1"},
      {"a wearable in use that is not owned: none worn", true, {1, 0, 0, 0}, 2, {1, 0, 0, 0}, -1,
       "CurrentWearNum held 2"},
      {"two wearables in use", true, {2, 0, 2, 0}, 2, {1, 0, 2, 0}, 2, "RunItemWear0 was a second item in use"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Prefs::DeleteAll();
    log.Clear();
    const ItemKind& kind = c.wears ? ItemKind::Wears() : ItemKind::Bikes();
    ItemStates states(kind);
    for (int id = 0; id < 4; ++id)
      if (c.stored[size_t(id)]) Prefs::SetInt(states.Key(id), *c.stored[size_t(id)]);
    if (c.current) Prefs::SetInt(kind.currentKey, *c.current);
    EXPECT_TRUE(states.Mend());
    int inUse = 0;
    for (int id = 0; id < 4; ++id) {
      EXPECT_EQ(states.State(id), c.expected[size_t(id)]) << "item " << id;
      inUse += states.State(id) == 2;
    }
    EXPECT_EQ(inUse, c.expectedCurrent >= 0 ? 1 : 0);
    EXPECT_EQ(Prefs::GetInt(kind.currentKey, -1), c.expectedCurrent);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, c.logged));
    EXPECT_FALSE(states.Mend()) << "repaired once for good";
  }
}

}  // namespace
}  // namespace km::game
