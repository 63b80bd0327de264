// The main menu, the level select and the three video offers on a headless engine with the
// shipped layouts, the desktop SDK stand-in answering the bridge and a wall clock of the
// test's own.
#include <string>

#include "engine/core/clock.h"
#include "engine/host/activity.h"
#include "game/bridge/desktop_sdk.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "game/bridge/bridge_views.h"
#include "game/bridge/client_ide_message.h"
#include "game/panels/brawn_panel.h"
#include "game/panels/get_coins_panel.h"
#include "game/panels/level_panel.h"
#include "game/panels/main_panel.h"
#include "game/panels/unlock_panel.h"
#include "game/progress/energy_refill.h"
#include "game/ui/safe_area.h"
#include "tests/game/menu_world.h"

namespace km::game::testing {
namespace {

// Adds the active scene's name. A started ride shows in these tests as the scene turning into
// LoadScene, a refused one as the name staying the same.
class MenuPanels : public MenuWorld {
 protected:
  std::string SceneName() { return engine.ActiveScene().Name(); }
};

TEST_F(MenuPanels, AFreshInstallationOpensOnAFullSupplyWithNoCountdown) {
  auto* main = Shown<MainPanel>();
  ASSERT_NE(main, nullptr);
  // The defaults passed here differ from the expected values, so a key that was never written
  // fails the check instead of passing by its default.
  EXPECT_EQ(Prefs::GetInt("FirstTestValue", 0), 1);
  EXPECT_EQ(Prefs::GetInt("TestBrawns", -1), 10);
  EXPECT_EQ(Prefs::GetInt("TestLevels", -1), 1);
  EXPECT_EQ(Shows(main->coins), "0");
  EXPECT_EQ(Shows(main->brawns), "10/10");
  EXPECT_FALSE(main->brawnsTime->entity().ActiveSelf());
  EXPECT_EQ(Shows(main->brawnsTime), "");
  EXPECT_TRUE(Sent("CustomizeImg", "3"));
}

// The refill runs every frame while the menu shows, from the stored stamp: what came due
// while the game was closed is granted on the first frame, and never more than the cap.
TEST_F(MenuPanels, TheMenuRefillsEnergyUpToTheCapAfterAnyAbsence) {
  // One unit falls due per 300 s of absence, and the cap is 10. At 601 s two whole units are due,
  // so 5 becomes 7; at 3600 s twelve would be, but 5 stops at 10. A supply already above the cap,
  // like 12, is neither topped up nor cut back.
  struct Case {
    const char* what;
    int energy;
    double away;  // seconds since the stamp when the menu opens
    const char* shown;
    bool countdown;
  } cases[] = {
      {"5 of 10, an hour away: filled to the cap", 5, 3600, "10/10", false},
      {"5 of 10, 25 minutes away: 5 units", 5, 1500, "10/10", false},
      {"5 of 10, 10 minutes away: 2 units", 5, 601, "7/10", true},
      {"0 of 10, a week away", 0, 7 * 86400, "10/10", false},
      {"12 after a reward: nothing, no countdown", 12, 3600, "12/10", false},
      {"9 of 10, not yet due", 9, 200, "9/10", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Marks the first start as done; without it the menu would open as on a fresh installation and
    // put the supply at 10, whatever the case stored.
    Prefs::SetInt("FirstTestValue", 1);
    store().SetBrawns(c.energy);
    store().SetGetBrawnsTime(kNoon.Format());
    // Set from kNoon rather than advanced, so the time used up by earlier cases does not add to
    // this one.
    Clock::Set(kNoon.AddSeconds(c.away));
    auto* main = Shown<MainPanel>();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Shows(main->brawns), c.shown);
    EXPECT_EQ(main->brawnsTime->entity().ActiveSelf(), c.countdown);
    const std::string stamp = Prefs::GetString("TestBrawnsTime", "");
    // Applies to every row but the 200 s one. The row with 12 units is included: nothing is
    // granted there, yet the stamp has to move on.
    if (c.away > 300) EXPECT_NE(stamp, kNoon.Format()) << "the clock restarts at the refill";
    UIManager::Instance().HidePanel<MainPanel>();
    Tick(40);
    EXPECT_EQ(UIManager::Instance().Find("MainPanel"), nullptr);
  }
}

TEST_F(MenuPanels, TheCountdownRunsDownAndAUnitArrivesOnceItsTimeHasPassed) {
  Prefs::SetInt("FirstTestValue", 1);
  store().SetBrawns(9);
  store().SetGetBrawnsTime(kNoon.Format());
  Clock::Set(kNoon.AddSeconds(298.5));
  auto* main = Shown<MainPanel>();  // one second of frames: 299.5 s
  ASSERT_NE(main, nullptr);
  // The half second still to go is rounded up to a whole one; cut down, it would read 00:00 with
  // the unit not yet there.
  EXPECT_EQ(Shows(main->brawnsTime), "00:01") << "never 00:00";
  EXPECT_EQ(Shows(main->brawns), "9/10");
  Tick(31);  // just past 300 s
  EXPECT_EQ(Shows(main->brawns), "10/10");
  EXPECT_FALSE(main->brawnsTime->entity().ActiveSelf());
  EXPECT_EQ(store().Brawns(), 10);
}

// The refill runs only while the menu is active (the loading scene hides it before a ride);
// the time spent hidden is caught up from the stored stamp on its next active frame.
TEST_F(MenuPanels, AHiddenMenuRefillsNothingAndCatchesUpWhenShownAgain) {
  Prefs::SetInt("FirstTestValue", 1);
  store().SetBrawns(5);
  store().SetGetBrawnsTime(kNoon.Format());
  auto* main = Shown<MainPanel>();
  ASSERT_NE(main, nullptr);
  main->HidePanel(nullptr);  // kept, not destroyed
  EXPECT_FALSE(main->entity().ActiveSelf());
  // With the frames run before and after, about 702 s pass since the stamp. Two whole units of 300
  // s are due, which takes 5 to 7.
  Clock::Advance(700);
  Tick(60);
  EXPECT_EQ(store().Brawns(), 5);
  EXPECT_EQ(Prefs::GetString("TestBrawnsTime", ""), kNoon.Format());
  EXPECT_EQ(UIManager::Instance().ShowPanel<MainPanel>(), main);
  Tick();
  EXPECT_EQ(store().Brawns(), 7);
  EXPECT_EQ(Shows(main->brawns), "7/10");
}

// The loading scene closes the menu before a ride; the channel record and the picture it
// asked for may arrive after it is gone, and then change nothing.
TEST_F(MenuPanels, AnswersArrivingAfterTheMenuIsGoneChangeNothing) {
  settings.answerDelay = 1.0;  // later than the 0.5 s closing
  sdk = game::DesktopSdk::Install(engine, settings);
  // ShowPanel is called directly because Shown runs a second of frames, in which the delayed
  // answers could reach a menu that is still open.
  ASSERT_NE(UIManager::Instance().ShowPanel<MainPanel>(), nullptr);
  Tick();
  UIManager::Instance().HidePanel<MainPanel>();
  // One frame before and 45 here make about 0.77 s, past the closing but short of the 1.0 s delay.
  // The 60 frames further down reach about 1.77 s, beyond the delay.
  Tick(45);
  EXPECT_EQ(UIManager::Instance().Find("MainPanel"), nullptr);
  const int before = log.Count("未获得主菜单页面图片");
  Tick(60);  // the answers arrive
  EXPECT_EQ(log.Count("未获得主菜单页面图片"), before) << "the picture callback ran on a gone panel";
  EXPECT_EQ(UIManager::Instance().Find("MainPanel"), nullptr);
}

TEST_F(MenuPanels, FreeRideCostsOneUnitAndWithNoEnergyOpensTheEnergyOffer) {
  Prefs::SetInt("FirstTestValue", 1);
  store().SetGetBrawnsTime(kNoon.Format());
  store().SetBrawns(0);
  auto* main = Shown<MainPanel>();
  ASSERT_NE(main, nullptr);
  const std::string scene = SceneName();
  Click(main->playOneBtn.Get());
  Tick(30);
  EXPECT_TRUE(Open("BrawnPanel"));
  EXPECT_EQ(store().Brawns(), 0);
  EXPECT_EQ(SceneName(), scene);
  UIManager::Instance().HidePanel<BrawnPanel>();
  Tick(40);

  store().SetBrawns(1);
  // Planted so that the 0 checked below proves the button itself chose the free ride; left at 0,
  // the check would prove nothing.
  store().tempModeId = 1;
  Click(main->playOneBtn.Get());
  EXPECT_EQ(Prefs::GetInt("TestBrawns", -1), 0);
  EXPECT_EQ(store().tempModeId, 0);
  EXPECT_EQ(SceneName(), "LoadScene");
}

TEST_F(MenuPanels, LevelModeOpensTheLevelSelectOverTheMenu) {
  auto* main = Shown<MainPanel>();
  ASSERT_NE(main, nullptr);
  Click(main->playTwoBtn.Get());
  Tick(30);
  EXPECT_EQ(store().tempModeId, 1);
  EXPECT_TRUE(Open("LevelPanel"));
  EXPECT_TRUE(main->entity().ActiveInHierarchy()) << "the menu stays under what it opens";
}

// Buttons of panels that the game does not have yet say so in the log and open nothing.
TEST_F(MenuPanels, TheRewardButtonsOpenTheirPanelsAndOnesStillToComeLogTheirMissingLayout) {
  auto* main = Shown<MainPanel>();
  ASSERT_NE(main, nullptr);
  // The built flag picks the outcome: true expects the panel open and no line about a missing
  // layout, false expects it closed and exactly one such line.
  struct Case {
    Button* button;
    const char* panel;
    bool built;
  } cases[] = {{main->signBtn.Get(), "SignPanel", true},
               {main->turnBtn.Get(), "TurnPanel", true},
               {main->packBtn.Get(), "PackPanel", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.panel);
    Click(c.button);
    Tick(60);
    EXPECT_EQ(Open(c.panel), c.built);
    EXPECT_EQ(log.Count(std::string("layout UI/") + c.panel + " is missing"), c.built ? 0 : 1);
    if (c.built) {
      UIManager::Instance().HidePanel(c.panel);
      Tick(60);
    }
  }
  Click(main->privacyBtn.Get());
  Click(main->moveBtn.Get());
  EXPECT_TRUE(Sent("YinSiZhengCe", ""));
  EXPECT_TRUE(Sent("ADShowMoreExciting", ""));
}

TEST_F(MenuPanels, TheChannelRecordSwitchesTheEntrancesAndTheMoreGamesButton) {
  // The two raw strings join into one record. Its entrance value holds flags parted by
  // underscores, matched to the entrances by position: false hides the first, true shows the
  // second. The record has to be in place before the menu opens.
  settings.channelJson =
      R"({"channel":"test","platform":"Pc","moreGames":false,"ysclBtn":true,"safeSize":0,)"
      R"("entrance":"false_true_false"})";
  sdk = game::DesktopSdk::Install(engine, settings);
  auto* main = Shown<MainPanel>();
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(main->moveBtn->entity().ActiveSelf());
  EXPECT_TRUE(main->privacyBtn->entity().ActiveSelf());
  ASSERT_EQ(main->sceneEntrance.size(), 2u);
  EXPECT_FALSE(main->sceneEntrance[0]->ActiveSelf()) << "the first flag is off";
  EXPECT_TRUE(main->sceneEntrance[1]->ActiveSelf());
}

TEST_F(MenuPanels, TheBackgroundFadesInToThePublishersPictureOrToBlack) {
  for (bool picture : {false, true}) {
    SCOPED_TRACE(picture ? "a picture" : "no picture");
    settings.pictureFile =
        picture ? std::string(KM_GENERATED_ASSET_DIR) + "/Pictures/coin.png" : "";
    sdk = game::DesktopSdk::Install(engine, settings);
    auto* main = Shown<MainPanel>();
    ASSERT_NE(main, nullptr);
    Tick(60);
    const Color c = main->bgImg->color;
    EXPECT_NEAR(c.a, 1.0f, 1e-3);
    EXPECT_EQ(c.r, picture ? 1.0f : 0.0f);
    EXPECT_EQ(main->bgImg->sprite.path == MainPanel::kBackgroundImage, picture);
    // The log is not cleared between the passes. The first, without a picture, writes the line
    // once and the second must add none, so the count is 1 both times and the order of the passes
    // matters.
    EXPECT_EQ(log.Count("未获得主菜单页面图片"), 1);
    UIManager::Instance().HidePanel<MainPanel>();
    Tick(40);
  }
}

// Starts in level mode with level 1 alone unlocked and 5 units to pay for entering it. The base
// set-up runs first, then these values are written over it.
class LevelSelect : public MenuPanels {
 protected:
  void SetUp() override {
    MenuPanels::SetUp();
    Prefs::SetInt("FirstTestValue", 1);
    store().SetGetBrawnsTime(kNoon.Format());
    store().SetBrawns(5);
    store().SetLevels(1);
    store().tempModeId = 1;
  }
  // Levels count from 1 and buttons from 0, so level 3 is entry 2; level must be at least 1, or
  // the unsigned subtraction wraps round. Both signs have to agree: the button takes presses and
  // the second child of its entity is off.
  static bool Playable(LevelPanel& p, int level) {
    Entity* e = p.levelButtons[size_t(level) - 1].Get();
    return e->GetComponent<Button>()->interactable && !e->Child(1)->ActiveSelf();
  }
};

TEST_F(LevelSelect, OnlyUnlockedLevelsCanBeEntered) {
  auto* levels = Shown<LevelPanel>();
  ASSERT_NE(levels, nullptr);
  ASSERT_EQ(levels->levelButtons.size(), size_t(BrawnManager::MaxLevel));
  EXPECT_TRUE(Playable(*levels, 1));
  for (int n = 2; n <= BrawnManager::MaxLevel; ++n) EXPECT_FALSE(Playable(*levels, n)) << n;
  const std::string scene = SceneName();
  // A press on a locked level's button, which is not interactable.
  ClickEvenIfNotOffered(levels->levelButtons[1]->GetComponent<Button>());
  EXPECT_EQ(SceneName(), scene) << "a locked level is refused";
  EXPECT_EQ(store().Brawns(), 5);
  EXPECT_EQ(store().tempLevelId, 1);
  Click(levels->levelButtons[0]->GetComponent<Button>());
  EXPECT_EQ(SceneName(), "LoadScene");
  EXPECT_EQ(store().Brawns(), 4);
  EXPECT_EQ(store().tempLevelId, 1);
}

TEST_F(LevelSelect, WithNoEnergyALevelOpensTheEnergyOfferAndKeepsTheChoice) {
  store().SetBrawns(0);
  store().SetLevels(3);
  // A choice other than the level pressed below, so that a refused press overwriting it with 3
  // would show.
  store().tempLevelId = 2;
  auto* levels = Shown<LevelPanel>();
  ASSERT_NE(levels, nullptr);
  // Level 3 must be open, or the refusal could come from its lock instead of the empty supply.
  ASSERT_TRUE(Playable(*levels, 3));
  Click(levels->levelButtons[2]->GetComponent<Button>());
  Tick(30);
  EXPECT_TRUE(Open("BrawnPanel"));
  EXPECT_EQ(store().tempLevelId, 2);
  EXPECT_EQ(store().Brawns(), 0);
}

TEST_F(LevelSelect, TheArrowsGoRoundThePagesInARing) {
  auto* levels = Shown<LevelPanel>();
  ASSERT_NE(levels, nullptr);
  const int pages = int(levels->pages.size());
  ASSERT_GE(pages, 2);
  // Gives the index of the page on show, and -1 when none or more than one is active, so a page
  // left on after a turn fails too.
  auto shown = [&] {
    int at = -1, count = 0;
    for (int i = 0; i < pages; ++i)
      if (levels->pages[size_t(i)]->ActiveSelf()) at = i, ++count;
    return count == 1 ? at : -1;
  };
  EXPECT_EQ(shown(), 0);
  Click(levels->prevBtn.Get());
  EXPECT_EQ(shown(), pages - 1) << "back from the first page is the last";
  EXPECT_EQ(levels->pageIndex, pages - 1);
  Click(levels->nextBtn.Get());
  EXPECT_EQ(shown(), 0) << "on from the last page is the first";
  Click(levels->nextBtn.Get());
  EXPECT_EQ(shown(), 1);
  EXPECT_EQ(levels->pageIndex, 1);
}

// The unlock-all video: watched, every level opens at once on the open panel; skipped, only
// the failure alert.
TEST_F(LevelSelect, TheUnlockAllVideoOpensEveryLevelOnlyWhenWatched) {
  // The skipped pass must come first: the unlocking is stored, so after a watched video the number
  // of open levels could no longer be 1.
  for (bool watched : {false, true}) {
    SCOPED_TRACE(watched ? "watched" : "skipped");
    sdk->SetVideoPolicy(watched ? game::VideoPolicy::Succeed : game::VideoPolicy::Fail);
    auto* levels = Shown<LevelPanel>();
    ASSERT_NE(levels, nullptr);
    Click(levels->unlockAllBtn.Get());
    EXPECT_TRUE(Sent("TestADShowVideo", "Levels"));
    Tick(30);
    EXPECT_EQ(store().Levels(), watched ? BrawnManager::MaxLevel : 1);
    for (int n = 2; n <= BrawnManager::MaxLevel; ++n) EXPECT_EQ(Playable(*levels, n), watched) << n;
    EXPECT_EQ(Sent("ADShowAlert", watched ? "Congratulations on successfully unlocking all levels!"
                                          : "Unlock level failed!"),
              true);
    EXPECT_TRUE(Open("LevelPanel"));
  }
}

// The three offers: a watched video grants, refreshes the labels, closes the offer and
// confirms; a skipped one only reports, the store unchanged and the offer still open.
TEST_F(MenuPanels, EachVideoOfferGrantsOnlyAWatchedVideo) {
  Prefs::SetInt("FirstTestValue", 1);
  // Six passes of 160 frames are about 16 s, far below the 300 s of a unit, so no refill mixes
  // with the grants.
  store().SetGetBrawnsTime(kNoon.Format());
  struct Case {
    const char* panel;
    const char* tag;
    const char* success;
    const char* failure;
  } cases[] = {
      {"GetCoinsPanel", "Coins", "Congratulations on successfully get 5000 coins!",
       "Failed to collect coins!"},
      {"BrawnPanel", "Brawns", "Congratulations on successfully get 10 brawns!",
       "Failed to collect brawns!"},
      {"UnlockPanel", "unLock", "Congratulations on successfully unlocking the next level!",
       "Unlock level failed!"},
  };
  auto* main = Shown<MainPanel>();
  ASSERT_NE(main, nullptr);
  for (const auto& c : cases)
    for (bool watched : {false, true}) {
      SCOPED_TRACE(std::string(c.panel) + (watched ? " watched" : " skipped"));
      store().SetCoins(120);
      store().SetBrawns(4);
      store().SetLevels(3);
      main->ChangeCoins();
      main->ChangeBrawn();
      // Drops the messages of earlier passes; the request of the skipped pass carries the same tag
      // and would otherwise satisfy the check of the watched one.
      host::HostBridge::Of(engine).ClearSent();
      sdk->SetVideoPolicy(watched ? game::VideoPolicy::Succeed : game::VideoPolicy::Fail);
      BasePanel* offer = UIManager::Instance().ShowPanel(c.panel);
      ASSERT_NE(offer, nullptr);
      Tick(60);
      Button* video = offer->entity().Find("Form/Card/VideoBtn")->GetComponent<Button>();
      Click(video);
      EXPECT_TRUE(Sent("TestADShowVideo", c.tag));
      Tick(60);
      EXPECT_TRUE(Sent("ADShowAlert", watched ? c.success : c.failure));
      EXPECT_EQ(Open(c.panel), !watched);
      // At most one of these is true, while the checks below cover all three amounts, so an offer
      // that also granted something else would fail.
      const bool coins = watched && std::string(c.tag) == "Coins";
      const bool energy = watched && std::string(c.tag) == "Brawns";
      const bool level = watched && std::string(c.tag) == "unLock";
      EXPECT_EQ(store().Coins(), coins ? 5120 : 120);
      EXPECT_EQ(Shows(main->coins), coins ? "5120" : "120");
      // A reward is not held to the cap: 4 + 10 gives 14, shown as 14/10, and the countdown is
      // switched off above the cap.
      EXPECT_EQ(store().Brawns(), energy ? 14 : 4);
      EXPECT_EQ(Shows(main->brawns), energy ? "14/10" : "4/10");
      EXPECT_EQ(main->brawnsTime->entity().ActiveSelf(), !energy);
      EXPECT_EQ(store().Levels(), level ? 4 : 3);
      UIManager::Instance().HidePanel(c.panel);
      UIManager::Instance().HidePanel<LevelPanel>();
      Tick(40);
    }
}

TEST_F(MenuPanels, TheNextLevelVideoOpensTheFourthButtonOfAnOpenLevelSelect) {
  Prefs::SetInt("FirstTestValue", 1);
  // Levels 1 to 3 are open, so the video opens level 4, which is entry 3 of the buttons; entry 4,
  // level 5, has to stay shut.
  store().SetLevels(3);
  auto* levels = Shown<LevelPanel>();
  ASSERT_NE(levels, nullptr);
  auto* unlock = Shown<UnlockPanel>();
  ASSERT_NE(unlock, nullptr);
  Click(unlock->unLockBtn.Get());
  Tick(60);
  EXPECT_TRUE(levels->levelButtons[3]->GetComponent<Button>()->interactable);
  EXPECT_FALSE(levels->levelButtons[4]->GetComponent<Button>()->interactable);
}

}  // namespace
}  // namespace km::game::testing
