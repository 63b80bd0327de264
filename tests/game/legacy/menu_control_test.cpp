// The older level menu in its shipped scene: the screens its animator shows, the level grid
// from its own completion keys, the market in its own currency, the settings, and the rides
// it starts. What a player sees (screens, labels, colours) and what the store keeps.
#include <map>
#include <set>
#include <variant>
#include <string>

#include "engine/anim/animator.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/analytics/analytics_client.h"
#include "game/legacy/legacy_ride.h"
#include "game/legacy/menu_control.h"
#include "game/locale/current_language.h"
#include "tests/game/ride/ride_fixture.h"

namespace km::game::testing {
namespace {

constexpr const char* kScreens = "LegacyCanvas/Screens";

class LegacyMenu : public ::testing::Test, public RideWorld {
 protected:
  // Loads the menu with the store as `keys` leave it.
  void Enter(const std::map<std::string, int>& keys = {}) {
    for (auto& [k, v] : keys) Prefs::SetInt(k, v);
    engine.LoadScene("LegacyMenu");
    engine.ApplyPendingSceneLoad();
    Frames(3);
    menu = engine.FindObjectOfType<MenuControl>();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->anim(), nullptr);
  }
  Entity* At(const std::string& path) {
    Entity* e = UiFind(std::string(kScreens) + "/" + path);
    EXPECT_NE(e, nullptr) << path;
    return e;
  }
  Entity* UiFind(const std::string& path) {
    for (auto& root : engine.ActiveScene().Roots())
      if (path.rfind(root->Name() + "/", 0) == 0)
        if (Entity* e = root->Find(path.substr(root->Name().size() + 1))) return e;
    return nullptr;
  }
  // A click as a finger gives it: down and up over the button's centre.
  void Tap(const std::string& path) {
    Entity* e = At(path);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->ActiveInHierarchy()) << path << " is not on screen";
    auto& ui = engine.Service<UiEventSystem>();
    Vec2 c = e->GetComponent<UiRect>()->ScreenCenter();
    ui.PointerDown(7, c);
    Frame();
    ui.PointerUp(7, c);
    Frames(2);
  }
  std::string Screen() { return menu->anim()->CurrentState(); }
  bool Shown(const std::string& path) {
    Entity* e = At(path);
    return e && e->ActiveInHierarchy();
  }
  std::string LevelText(int k) { return At("Level/Card/Grid/L" + std::to_string(k))->GetComponentInChildren<Text>()->GetText(); }
  bool LevelOpen(int k) {
    Entity* e = At("Level/Card/Grid/L" + std::to_string(k));
    bool open = e->GetComponent<Button>()->IsInteractable();
    EXPECT_EQ(e->GetComponent<Image>()->color, open ? menu->yesil : menu->kirmizi) << "level " << k;
    EXPECT_EQ(LevelText(k), open ? std::to_string(k) : "LOCK") << "level " << k;
    return open;
  }
  int Highlighted() {
    int found = 0;
    for (int k = 1; k <= 24; ++k)
      if (At("Level/Card/Grid/L" + std::to_string(k) + "/Donme")->ActiveSelf()) {
        EXPECT_EQ(found, 0) << "two highlights: " << found << " and " << k;
        found = k;
      }
    return found;
  }
  void ToMenu() {
    Tap("TapToPlay");
    ASSERT_EQ(Screen(), "Menu");
  }
  void ToMarketPage(int page) {
    ToMenu();
    Tap("Menu/Buttons/Market");
    ASSERT_EQ(Screen(), "LevelBekle");
    for (int p = 1; p < page; ++p) Tap("Market/Card/Next");
    ASSERT_EQ(menu->bikekac, page);
  }
  // Every key of the store except the menu's own: what the main game keeps.
  std::map<std::string, std::string> OtherKeys() {
    static const std::set<std::string> own = {"secilen", "ilkgiris", "tilt", "free", "para",
                                              "market2", "market3", "market4"};
    std::map<std::string, std::string> out;
    for (auto& [k, v] : Prefs::All()) {
      bool levelKey = !k.empty() && k.find_first_not_of("0123456789") == std::string::npos;
      if (!own.count(k) && !levelKey) out[k] = PrefValueText(v);
    }
    return out;
  }
  static std::string PrefValueText(const PrefValue& v) {
    return std::visit([](const auto& x) {
      if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>) return x;
      else return std::to_string(x);
    }, v);
  }

  bool HasTiltSteering() {
    for (auto& e : engine.KeptScene().Roots())
      if (!e->IsDestroyed() && e->GetComponent<TiltSteering>()) return true;
    return false;
  }

  MenuControl* menu = nullptr;
};

// A fresh store: the first entry writes its keys, the tap-to-play screen shows, only level
// 1 is open and its highlight turns.
TEST_F(LegacyMenu, FreshStoreOpensOnlyLevelOne) {
  Enter();
  EXPECT_EQ(Screen(), "TapToPlay");
  EXPECT_TRUE(Shown("TapToPlay"));
  EXPECT_FALSE(Shown("Menu"));
  EXPECT_FALSE(Shown("Market"));
  EXPECT_EQ(Prefs::GetInt("secilen"), 1);
  EXPECT_EQ(Prefs::GetInt("ilkgiris"), 1);
  EXPECT_EQ(Prefs::GetInt("tilt"), 1);
  EXPECT_EQ(Prefs::GetInt("free"), 0);

  ToMenu();
  Tap("Menu/Buttons/Levels");
  EXPECT_EQ(Screen(), "Level");
  EXPECT_TRUE(Shown("Level/Card/Grid"));
  EXPECT_TRUE(LevelOpen(1));
  for (int k = 2; k <= 24; ++k) EXPECT_FALSE(LevelOpen(k)) << k;
  EXPECT_EQ(Highlighted(), 1);
  // The ring turns (on the physics steps).
  Entity* ring = At("Level/Card/Grid/L1/Donme");
  float before = ring->transform().LocalEulerAngles().z;
  Frames(10);
  EXPECT_NE(ring->transform().LocalEulerAngles().z, before);

  // A locked level takes no press: no loading, the grid stays.
  Tap("Level/Card/Grid/L2");
  Frames(5);
  EXPECT_EQ(Screen(), "Level");
}

// Completion keys open the level after them; the highlight sits on the level after the
// highest one done; a second entry keeps the player's steering choice.
TEST_F(LegacyMenu, CompletionKeysOpenLevelsAndMoveTheHighlight) {
  struct Case {
    std::map<std::string, int> keys;
    std::set<int> open;
    int highlight;
  } cases[] = {
      {{{"5", 1}}, {1, 6}, 6},
      {{{"1", 1}, {"2", 1}, {"9", 1}}, {1, 2, 3, 10}, 10},
      {{{"23", 1}}, {1, 24}, 24},  // the last level
      {{{"24", 1}}, {1}, 1},        // no level 25: the key opens nothing
      {{{"3", 2}}, {1}, 1},         // only 1 counts as done
  };
  for (const auto& c : cases) {
    Prefs::DeleteAll();
    Prefs::SetInt("ilkgiris", 1);
    Prefs::SetInt("tilt", 0);
    Enter(c.keys);
    EXPECT_EQ(Prefs::GetInt("tilt"), 0) << "a later entry keeps the choice";
    ToMenu();
    Tap("Menu/Buttons/Levels");
    for (int k = 1; k <= 24; ++k) EXPECT_EQ(LevelOpen(k), c.open.count(k) == 1) << "level " << k;
    EXPECT_EQ(Highlighted(), c.highlight);
    EXPECT_EQ(menu->donmekac, c.highlight);
  }
}

TEST_F(LegacyMenu, BackGoesFromTheGridToTheMenuAndFromTheMenuToTapToPlay) {
  Enter();
  ToMenu();
  Tap("Menu/Buttons/Levels");
  Tap("Level/Card/Back");
  EXPECT_EQ(Screen(), "Menu");
  EXPECT_FALSE(Shown("Level"));
  Tap("Menu/Buttons/Settings");
  EXPECT_EQ(Screen(), "Settings");
  Tap("Settings/Card/Back");
  EXPECT_EQ(Screen(), "Menu");
  Tap("Menu/Back");
  EXPECT_EQ(Screen(), "TapToPlay");
  EXPECT_TRUE(Shown("TapToPlay"));
  EXPECT_FALSE(Shown("Menu"));
}

// The market's pages against the balance: what each buy leaves, and that nothing of the
// main game's store moves (its coins least of all).
TEST_F(LegacyMenu, MarketBuysInItsOwnCurrencyOnly) {
  SetCurrentLanguage(Language::Chinese);
  struct Case {
    int para, page;
    int paraAfter;
    bool bought;
  } cases[] = {
      {4600, 4, 100, true},   // "$ 5000" on the label, 4500 taken
      {4500, 4, 0, true},
      {4499, 4, 4499, false},
      {499, 2, 499, false},
      {500, 2, 0, true},
      {1499, 3, 1499, false},
      {1500, 3, 0, true},
      {9999, 1, 9999, false},  // page 1 is free and never buys
  };
  for (const auto& c : cases) {
    Prefs::DeleteAll();
    BrawnManager::Instance().SetCoins(777);
    Enter({{"para", c.para}});
    const auto before = OtherKeys();
    ToMarketPage(c.page);
    const std::string page = "Market/Card/Page" + std::to_string(c.page);
    EXPECT_TRUE(Shown(page));
    for (int p = 1; p <= 4; ++p)
      if (p != c.page) EXPECT_FALSE(Shown("Market/Card/Page" + std::to_string(p)));
    EXPECT_EQ(At("Market/Card/Balance/Value")->GetComponent<Text>()->GetText(),
              "$ " + std::to_string(c.para));
    if (c.page == 1) {
      EXPECT_TRUE(Shown("Market/Card/Sec"));
      EXPECT_FALSE(Shown("Market/Card/Al"));
      menu->MarketBuy();
    } else {
      const char* price[] = {"", "", "$ 500", "$ 1500", "$ 5000"};
      EXPECT_EQ(menu->PageLabel(c.page)->GetText(), price[c.page]);
      EXPECT_TRUE(Shown("Market/Card/Al"));
      Tap("Market/Card/Al");
    }
    Frames(2);
    EXPECT_EQ(Prefs::GetInt("para"), c.paraAfter) << c.para << " on page " << c.page;
    EXPECT_EQ(At("Market/Card/Balance/Value")->GetComponent<Text>()->GetText(),
              "$ " + std::to_string(c.paraAfter));
    if (c.page >= 2) {
      EXPECT_EQ(Prefs::GetInt("market" + std::to_string(c.page)), c.bought ? 1 : 0);
      EXPECT_EQ(Prefs::GetInt("secilen"), c.bought ? c.page : 1);
      EXPECT_EQ(Shown("Market/Card/Sec"), c.bought);
      EXPECT_EQ(Shown("Market/Card/Al"), !c.bought);
      const char* price[] = {"", "", "$ 500", "$ 1500", "$ 5000"};
      EXPECT_EQ(menu->PageLabel(c.page)->GetText(), c.bought ? "已选择" : price[c.page]);
    }
    EXPECT_EQ(BrawnManager::Instance().Coins(), 777) << "the main game's coins";
    EXPECT_EQ(OtherKeys(), before) << "a purchase wrote a key of the main game";
  }
}

// Selecting an owned bike moves the "已选择" label; the pages stay within 1 to 4.
TEST_F(LegacyMenu, SelectingMovesTheSelectedLabelAndPagesStayInRange) {
  SetCurrentLanguage(Language::Chinese);
  Enter({{"market3", 1}, {"secilen", 3}});
  ToMarketPage(1);
  EXPECT_EQ(menu->bike1->GetText(), "");
  EXPECT_EQ(menu->bike3->GetText(), "已选择");
  Tap("Market/Card/Prev");
  EXPECT_EQ(menu->bikekac, 1);
  Tap("Market/Card/Sec");
  EXPECT_EQ(Prefs::GetInt("secilen"), 1);
  EXPECT_EQ(menu->bike1->GetText(), "已选择");
  EXPECT_EQ(menu->bike3->GetText(), "");
  for (int i = 0; i < 6; ++i) Tap("Market/Card/Next");
  EXPECT_EQ(menu->bikekac, 4);
  EXPECT_EQ(menu->bike4->GetText(), "$ 5000");
  // The market closes back to the menu.
  Tap("Market/Card/Close");
  EXPECT_EQ(Screen(), "Menu");
  EXPECT_FALSE(Shown("Market"));
}

TEST_F(LegacyMenu, SettingsChooseTheSteeringAndReturnToTheMenu) {
  Enter();
  ToMenu();
  Tap("Menu/Buttons/Settings");
  EXPECT_TRUE(Shown("Settings/Card/Tilt/TiltMark"));
  EXPECT_FALSE(Shown("Settings/Card/Buttons/ButtonMark"));
  Tap("Settings/Card/Buttons");
  EXPECT_EQ(Prefs::GetInt("tilt"), 0);
  EXPECT_EQ(Screen(), "Menu");
  Tap("Menu/Buttons/Settings");
  EXPECT_TRUE(Shown("Settings/Card/Buttons/ButtonMark"));
  Tap("Settings/Card/Tilt");
  EXPECT_EQ(Prefs::GetInt("tilt"), 1);
  const auto& hits = AnalyticsClient::Of(engine).Hits();
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].category + "/" + hits[0].action + "/" + hits[0].label, "menu/playarcade/buton");
}

// A level from the grid: the loading screen for 4 s, then the level's ride scene with the
// ride choice set for its panels; the main game's energy is not spent.
TEST_F(LegacyMenu, ALevelStartsItsRideAfterTheLoadingScreen) {
  Prefs::SetInt("FirstTestValue", 1);
  Enter({{"2", 1}});
  const int energy = BrawnManager::Instance().Brawns();
  ToMenu();
  Tap("Menu/Buttons/Levels");
  Tap("Level/Card/Grid/L3");
  EXPECT_EQ(Screen(), "Loading");
  EXPECT_TRUE(Shown("Loading"));
  EXPECT_EQ(menu->leveladiney, "Level3");
  Seconds(3.5);
  EXPECT_EQ(engine.ActiveScene().Name(), "LegacyMenu");
  Seconds(0.7);
  EXPECT_EQ(engine.ActiveScene().Name(), "Level3");
  EXPECT_NE(engine.FindObjectOfType<KestrelMotorcycleController>(), nullptr);
  EXPECT_EQ(BrawnManager::Instance().tempModeId, 1);
  EXPECT_EQ(BrawnManager::Instance().tempLevelId, 3);
  EXPECT_EQ(BrawnManager::Instance().Brawns(), energy);
  const auto& hits = AnalyticsClient::Of(engine).Hits();
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.back().action, "levelac");
  // Tilt was chosen (the first entry's default): the ride has the tilt steering.
  EXPECT_TRUE(HasTiltSteering());
}

// The free ride: "free" = 1, the scene "Free", which passes on to the free-ride course.
TEST_F(LegacyMenu, FreeRideGoesThroughTheFreeSceneToTheFreeCourse) {
  Enter({{"ilkgiris", 1}, {"tilt", 0}});
  ToMenu();
  Tap("Menu/Buttons/FreeRide");
  EXPECT_EQ(Prefs::GetInt("free"), 1);
  EXPECT_EQ(Screen(), "Loading");
  Seconds(4.2);
  EXPECT_EQ(engine.ActiveScene().Name(), "GameScene");
  EXPECT_EQ(BrawnManager::Instance().tempModeId, 0);
  EXPECT_NE(engine.FindObjectOfType<KestrelMotorcycleController>(), nullptr);
  EXPECT_FALSE(HasTiltSteering());
  EXPECT_EQ(AnalyticsClient::Of(engine).Hits().front().action, "freemod");
}

// Tilt steering in a ride: the device tipped past the threshold steers, back to level stops,
// and a change of the buttons between tilts is kept.
TEST_F(LegacyMenu, TiltSteersTheRideFromTheAccelerometer) {
  struct Case {
    float g, previous, steer;
  } table[] = {{0.3f, 0, 1}, {-0.3f, 0, -1}, {0.2f, 0, 0}, {0.2f, 1, 1}, {0.1f, 1, 0}, {-0.2f, 1, 0}};
  for (auto& c : table) EXPECT_EQ(TiltSteering::SteerFor(c.g, c.previous), c.steer) << c.g << " " << c.previous;

  Load("Level1");
  LegacyRide::Prepare(engine, "Level1", true);
  auto& input = engine.Service<InputService>();
  input.SetAccelerometerPresent(true);
  input.SetAcceleration({0, -0.4f, -0.9f});
  Frame();
  EXPECT_EQ(Commands().steerInput, 1);
  Commands().steerInput = 0;  // a button released: kept while the tilt holds
  Frames(3);
  EXPECT_EQ(Commands().steerInput, 0);
  input.SetAcceleration({0, 0.5f, -0.8f});
  Frame();
  EXPECT_EQ(Commands().steerInput, -1);
  // Back in a menu the steering goes.
  engine.LoadScene("LegacyMenu");
  engine.ApplyPendingSceneLoad();
  Frames(2);
  EXPECT_FALSE(HasTiltSteering());
}

}  // namespace
}  // namespace km::game::testing
