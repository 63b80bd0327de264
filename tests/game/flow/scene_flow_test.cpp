// The scenes between the consent and the rides: the start bar, the menu's delayed
// announcement, the loading scenes and where they lead, the turning bike stand.
#include "engine/ui/slider.h"
#include "game/flow/destroy.h"
#include "game/flow/menu_scene.h"
#include "game/flow/ride_target.h"
#include "game/panels/bike_showcase.h"
#include "game/panels/load_panel.h"
#include "game/panels/start_panel.h"
#include "game/progress/brawn_manager.h"
#include "game/ride/camera_rigs.h"
#include "tests/game/flow/flow_fixture.h"

namespace km::game::testing {
namespace {

// Steps the shipped scenes at 60 frames a second and checks when panels, host requests and scene
// changes come. Each test brings a scene up with Load, which also runs its first frame, then
// advances frames and reads the panel registry, the sent requests, the store or the log. The ride
// choice lives in BrawnManager, so it is set before the loading scene that reads it. Arrival times
// are counted in whole frames, hence the tolerance of about two frames.
class SceneFlow : public FlowTest {};

TEST_F(SceneFlow, TheStartBarEntersTheMenuThreeAndAHalfSecondsAfterItStarts) {
  Load("StartScene");
  auto* start = UIManager::Instance().GetPanel<StartPanel>();
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->loadSpeed, 1);
  EXPECT_FALSE(start->slider->entity().ActiveSelf()) << "hidden for the first half second";
  // 27 frames are 0.45 s and the next 6 make 0.55 s, so the two checks sit on either side of the
  // half second.
  Frames(27);
  EXPECT_FALSE(start->slider->entity().ActiveSelf());
  Frames(6);
  EXPECT_TRUE(start->slider->entity().ActiveSelf());
  Seconds(2.5);  // 3.05 s: the bar is past 0.6 on its way to 1
  EXPECT_GT(start->slider->Value(), 0.6f);
  EXPECT_LT(start->slider->Value(), 1.0f);
  EXPECT_EQ(Scene(), "StartScene");
  // SecondsUntilScene counts from its own call, so the 33 + 150 frames already run (3.05 s) are
  // added; about 27 more frames give 3.5 s.
  double t = 3.05 + SecondsUntilScene("MenuScene", 2);
  EXPECT_NEAR(t, 3.5, 2.01 / 60);
  EXPECT_EQ(SentCount("CustomizeImg", "1"), 1) << "the start picture is asked for";
}

TEST_F(SceneFlow, SentToTheStartFromARideTheRidesPanelsDoNotFollowToTheMenu) {
  Load("GameScene");
  ASSERT_TRUE(UIManager::Instance().IsRegistered("GamePanel"));
  Deliver("OpenPrivacyPolicy", "");  // the policy scene passes on to the start scene
  // Deliver has run one frame; this one gives the second scene change its turn.
  Frame();
  ASSERT_EQ(Scene(), "StartScene");
  // On a timeout the helper returns at least the limit, so a result below 5 proves the menu was
  // reached.
  ASSERT_LT(SecondsUntilScene("MenuScene", 5), 5);
  Seconds(0.6);
  EXPECT_FALSE(UIManager::Instance().IsRegistered("GamePanel"));
}

TEST_F(SceneFlow, AFasterBarReachesTheMenuSooner) {
  Load("ConsentScene");  // waits for the player: a quiet stage for the panel
  auto* start = UIManager::Instance().ShowPanel<StartPanel>();
  ASSERT_NE(start, nullptr);
  // A smaller value is the faster bar: going from 1 to 0.5 brings the expected arrival from 3.5 s
  // down to 2.5 s.
  start->loadSpeed = 0.5f;  // before its first start, which runs the bar
  EXPECT_NEAR(SecondsUntilScene("MenuScene", 4), 2.5, 2.01 / 60);
}

TEST_F(SceneFlow, TheMenuAnnouncesItselfHalfASecondAfterItsStartUnlessLeftBefore) {
  Load("MenuScene");
  ASSERT_NE(MenuScene::Find(), nullptr);
  EXPECT_EQ(Time::timeScale(), 1);
  Frames(28);  // 0.48 s after the start
  EXPECT_EQ(SentCount("onReqOperate", "1"), 0);
  // With Load's own frame this makes 31 frames, about 0.517 s, just past the half second.
  Frames(2);
  EXPECT_EQ(SentCount("onReqOperate", "1"), 1);
  Seconds(2);
  EXPECT_EQ(SentCount("onReqOperate", "1"), 1) << "once per visit";

  // The first visit's request would otherwise still be counted below, where 0 is expected.
  host::HostBridge::Of(engine).ClearSent();
  Load("MenuScene");
  Frames(25);
  engine.LoadScene("LoadHomeScene");
  Seconds(2);
  EXPECT_EQ(SentCount("onReqOperate", "1"), 0);
}

TEST_F(SceneFlow, TheLoadingScenesClearThePanelsRestoreTimeAndLeadOnAfterTheBar) {
  // In mode 0 the level does not matter (7 still gives GameScene), in mode 1 it names the scene,
  // and the way home ignores the choice altogether.
  struct Case {
    const char* scene;
    int mode, level;
    const char* target;
  } cases[] = {{"LoadScene", 0, 7, "GameScene"},
               {"LoadScene", 1, 10, "Level10"},
               {"LoadScene", 1, 3, "Level3"},
               {"LoadHomeScene", 1, 3, "MenuScene"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " -> " + c.target);
    BrawnManager& store = BrawnManager::Instance();
    store.tempModeId = c.mode;
    store.tempLevelId = c.level;
    // An open panel and stopped time are what a paused ride leaves behind; the loading scene has
    // to undo both.
    UIManager::Instance().ShowPanel("PausePanel");
    Time::SetTimeScale(0);
    Load(c.scene);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(UIManager::Instance().IsRegistered("LoadPanel"));
    Seconds(0.6);
    EXPECT_FALSE(UIManager::Instance().IsRegistered("PausePanel")) << "closed and destroyed";
    // 0.6 s of the 3.5 s has already run above, which leaves 2.9 s to measure.
    EXPECT_NEAR(SecondsUntilScene(c.target, 5), 3.5 - 0.6, 2.01 / 60);
    EXPECT_EQ(Scene(), c.target);
    if (std::string(c.scene) == "LoadScene") {
      EXPECT_TRUE(log.Contains("关卡:" + std::to_string(c.level)));
    }
    // The loading panel outlives the scene change and needs this time to close.
    Seconds(0.6);
    EXPECT_FALSE(UIManager::Instance().IsRegistered("LoadPanel")) << "destroyed after its bar";
  }
}

TEST_F(SceneFlow, ARideStartedWhileTheLastLoadingPanelClosesStillLoads) {
  Load("LoadHomeScene");
  ASSERT_LT(SecondsUntilScene("MenuScene", 5), 5);
  // The player taps a ride at once: the old loading panel is still closing.
  ASSERT_TRUE(UIManager::Instance().IsRegistered("LoadPanel"));
  BrawnManager::Instance().tempModeId = 0;
  Load("LoadScene");
  // Allows the full 3.5 s bar, half a second for the old panel to go and two frames; a load that
  // never happens runs to the limit of 6 and fails.
  EXPECT_LT(SecondsUntilScene("GameScene", 6), 3.5 + 0.5 + 2.0 / 60);
}

TEST_F(SceneFlow, ARideChoiceNamingNoSceneGoesHomeAndGivesTheEnergyBack) {
  EXPECT_EQ(RideSceneFor(0, 99), "GameScene");
  // Level 11 is one past Level10, which loads in the test above, and mode 2 is one past mode 1.
  for (auto [mode, level] : {std::pair{1, 0}, {1, 11}, {1, -4}, {2, 3}, {-1, 1}}) {
    SCOPED_TRACE(std::to_string(mode) + "/" + std::to_string(level));
    EXPECT_EQ(RideSceneFor(mode, level), std::nullopt);
    BrawnManager& store = BrawnManager::Instance();
    // Set afresh for each choice, so that one unit given back always reads as 5 + 1 = 6.
    store.SetBrawns(5);
    store.tempModeId = mode;
    store.tempLevelId = level;
    Load("LoadScene");
    EXPECT_EQ(SecondsUntilScene("MenuScene", 5) < 5, true) << "not stuck on the loading scene";
    EXPECT_EQ(store.Brawns(), 6);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "骑行选择无效"));
  }
}

TEST_F(SceneFlow, TheMenuBackdropShowsTheBikeInUseTurningOnRealTime) {
  // Both keys must be stored before Load, because the menu's starts already run inside it.
  Prefs::SetInt(BrawnManager::SaveCurrentBike, 2);
  Prefs::SetInt(BrawnManager::SaveBikeName + "2", 2);  // bought and in use
  Load("MenuScene");
  auto* menu = MenuScene::Find();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->bikeItems.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(menu->bikeItems[i]->id, int(i));
    EXPECT_EQ(menu->bikeItems[i]->entity().ActiveInHierarchy(), i == 2);
  }
  auto* stand = BikeShowcase::Find();
  ASSERT_NE(stand, nullptr);
  Time::SetTimeScale(0);  // an event panel stops game time: the stand keeps turning
  float before = stand->turntable->transform().LocalEulerAngles().y;
  Seconds(1);
  float after = stand->turntable->transform().LocalEulerAngles().y;
  // The plain difference holds as long as the angle does not wrap past 360 within this second.
  EXPECT_NEAR(after - before, showcasecam::kDegreesPerSecond, 1.0f) << "the stand's showcasecam";

  stand->Show(7);  // no such bike: the first one, never an empty stand
  EXPECT_EQ(stand->Shown(), 0);
  EXPECT_TRUE(menu->bikeItems[0]->entity().ActiveInHierarchy());
}

TEST_F(SceneFlow, DestroyRemovesItsObjectBetweenSevenAndTwentyFourSeconds) {
  Load("ConsentScene");
  // A Ref tests false once its entity is destroyed, so the crates can still be asked about
  // afterwards.
  std::vector<Ref<Entity>> crates;
  for (int i = 0; i < 20; ++i) {
    Entity* e = engine.CreateEntity("Crate" + std::to_string(i));
    // Kept out of the active scene, so that only the component can remove a crate, not a scene
    // change.
    engine.KeepAcrossScenes(e);
    e->AddComponent<game::Destroy>();
    crates.push_back(Ref<Entity>(e));
  }
  Seconds(6.9);
  for (auto& c : crates) EXPECT_TRUE(c) << "none before 7 s";
  // 17.3 s more makes 24.2 s in all, a little beyond the upper bound.
  Seconds(24.2 - 6.9);
  for (auto& c : crates) EXPECT_FALSE(c) << "all by 24 s";
}

}  // namespace
}  // namespace km::game::testing
