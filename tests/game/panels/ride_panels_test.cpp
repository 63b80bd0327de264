// The ride's display, the pause dialog and the win and lost panels on a running level.
#include "engine/host/activity.h"
#include "game/bridge/desktop_sdk.h"
#include "engine/input/input.h"
#include "game/bridge/client_ide_message.h"
#include "game/panels/lost_panel.h"
#include "game/panels/pause_panel.h"
#include "game/panels/win_panel.h"
#include "game/ride/ride_commands.h"
#include "game/ride/ride_keyboard.h"
#include "tests/game/menu_driver.h"
#include "tests/game/ride/ride_fixture.h"

namespace km::game::testing {
namespace {

// Each test starts in a loaded Level1 and drives the ride and its panels through one engine shared
// by the two bases. The progress store is a singleton, so what a test writes there is seen by
// whichever panel it opens next and by later cases of the same loop. Loops therefore set energy,
// unlocked levels and ridden level again before showing a panel, and close that panel before the
// next case.
class RidePanels : public RideTest, public MenuDriver {
 protected:
  // RideTest has to stay the first base: bases are built in the order listed, so its engine exists
  // by the time MenuDriver is given it.
  RidePanels() : MenuDriver(engine, 30) {}
  // A failed load ends SetUp early, and googletest then skips the test body, so tests can use the
  // display and the bike without checking the level again.
  void SetUp() override {
    ASSERT_NE(Load("Level1"), nullptr);
    store().SetBrawns(5);
    store().SetLevels(3);
    // A mode of 0 hides Next on the lost panel, as ALostFreeRideHasNoNextButton shows, so the
    // tests that press that button rely on this 1.
    store().tempModeId = 1;
    store().tempLevelId = 3;
  }
  static BrawnManager& store() { return BrawnManager::Instance(); }
  std::string SceneName() { return engine.ActiveScene().Name(); }
};

// Each button event overwrites the command outright and nothing remembers which other buttons are
// down. Accelerate gives 1, brake replaces it with -1, and letting go of either gives 0. A
// button's press and release carry the same number, so holds of different buttons can overlap.
TEST_F(RidePanels, EachCommandHoldsTheLastButtonEvent) {
  Hold(display->accelBtn.Get(), true, 21);
  Frame();
  EXPECT_EQ(display->motorInput, 1);
  Hold(display->barkeBtn.Get(), true, 22);
  Frame();
  EXPECT_EQ(display->motorInput, -1);
  Hold(display->barkeBtn.Get(), false, 22);
  Frame();
  EXPECT_EQ(display->motorInput, 0) << "throttle is still held, yet the release zeroed it";
  Hold(display->leftBtn.Get(), true, 23);
  Hold(display->rightBtn.Get(), true, 24);
  Frame();
  EXPECT_EQ(display->steerInput, 1);
  // Left's -1 was already replaced by right's 1, yet letting left go still zeroes the steering
  // while right stays held.
  Hold(display->leftBtn.Get(), false, 23);
  Frame();
  EXPECT_EQ(display->steerInput, 0);
}

TEST_F(RidePanels, TheKeysWriteTheRideCommandsAndReachTheBikeInTheSameFrame) {
  auto& input = engine.Service<InputService>();
  input.Attach(engine);
  // As in the program, where the input service is attached at start-up: the keyboard reads
  // the keys after the service has taken them in.
  auto* keyboard = display->GetComponent<RideKeyboard>();
  ASSERT_NE(keyboard, nullptr);
  // The level made the keyboard before the input service was attached above. Switching it off and
  // on again puts it behind the service in the frame's order; otherwise a key would reach the
  // commands later than its own frame.
  keyboard->SetEnabled(false);
  keyboard->SetEnabled(true);
  RideCommands& commands = Commands();
  // The pointers lead into the live commands and the live bike, so the level must not be loaded
  // again while this table is in use.
  struct Case { Key key; float* value; float* bikeValue; float pressed; } cases[] = {
      {Key::Up, &commands.motorInput, &bike->motorInput, 1},
      {Key::W, &commands.motorInput, &bike->motorInput, 1},
      {Key::Down, &commands.motorInput, &bike->motorInput, -1},
      {Key::S, &commands.motorInput, &bike->motorInput, -1},
      {Key::Left, &commands.steerInput, &bike->steerInput, -1},
      {Key::A, &commands.steerInput, &bike->steerInput, -1},
      {Key::Right, &commands.steerInput, &bike->steerInput, 1},
      {Key::D, &commands.steerInput, &bike->steerInput, 1}};
  // Frames long enough to hold a physics step, so the bike's step of that frame sees the key.
  auto stepFrame = [&] { engine.Frame(0.025); };
  // Each key is released and seen at 0 before the next one is pressed, so the second key of a pair
  // cannot pass on a value left by the first.
  for (auto c : cases) {
    input.QueueKey(c.key, true);
    stepFrame();
    EXPECT_EQ(*c.value, c.pressed) << KeyName(c.key);
    EXPECT_EQ(*c.bikeValue, c.pressed) << KeyName(c.key) << ": the bike's steps of the same frame";
    input.QueueKey(c.key, false);
    stepFrame();
    EXPECT_EQ(*c.value, 0) << KeyName(c.key);
    EXPECT_EQ(*c.bikeValue, 0) << KeyName(c.key);
  }
  EXPECT_FALSE(log.Contains("cannot be made")) << "reading the commands makes no panel";
  // Both keys of a pair hold the same button: it is let go when the last of them is.
  input.QueueKey(Key::Left, true);
  Frames(2);
  input.QueueKey(Key::A, true);
  Frames(2);
  // Unlike the two separate buttons of the test above, Left and A count as two holds on one
  // button: with A still down, releasing Left keeps -1, and only A's release brings 0.
  input.QueueKey(Key::Left, false);
  Frames(2);
  EXPECT_EQ(commands.steerInput, -1) << "A still holds the left command";
  input.QueueKey(Key::A, false);
  Frames(2);
  EXPECT_EQ(commands.steerInput, 0);

  // Leaves the key up and the release taken in, so the same key can be tapped again at once.
  // Frames go on being run while the time scale is 0, which is why a tap can also resume.
  auto tapKey = [&](Key k) {
    input.QueueKey(k, true);
    Frames(2);
    input.QueueKey(k, false);
    Frames(1);
  };
  // Escape or P opens the dialog, and the same keys resume, as a desktop player expects.
  struct PauseCase { Key open, resume; } pauses[] = {
      {Key::P, Key::P}, {Key::Escape, Key::Escape}, {Key::P, Key::Escape}};
  for (auto c : pauses) {
    SCOPED_TRACE(std::string(KeyName(c.open)) + " then " + KeyName(c.resume));
    tapKey(c.open);
    auto* pause = UIManager::Instance().Find("PausePanel");
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->entity().ActiveSelf());
    EXPECT_EQ(Time::timeScale(), 0);
    Frames(30);  // the dialog has opened
    tapKey(c.resume);
    // Time runs again right after the key, while the dialog itself is gone only after the further
    // frames of its closing.
    EXPECT_EQ(Time::timeScale(), 1);
    Frames(40);
    EXPECT_EQ(UIManager::Instance().Find("PausePanel"), nullptr) << "closed and gone";
  }
  // A disabled pause button (the ride has ended) does not open the dialog.
  display->pauseBtn->ButtonShowHideAndEnabled(true, false);
  input.QueueKey(Key::P, true);
  Frames(3);
  input.QueueKey(Key::P, false);
  Frames(1);
  EXPECT_EQ(UIManager::Instance().Find("PausePanel"), nullptr);
  EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(RidePanels, PauseStopsTimeWhileItsOpeningStillPlaysAndResumeRestoresIt) {
  TapAtFullSize(display->pauseBtn->entity());
  // The cast gives null both when no panel is open under that name and when it is of another type,
  // so the one check below covers both.
  auto* pause = dynamic_cast<PausePanel*>(UIManager::Instance().Find("PausePanel"));
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(Time::timeScale(), 0);
  // Taken after the pause and compared exactly further down, so even one physics step during the
  // half second would show.
  Vec3 bikeAt = bike->transform().Position();
  Frames(30);  // 0.5 s of real time
  EXPECT_EQ(bike->transform().Position(), bikeAt) << "the ride stands still";
  EXPECT_NEAR(pause->formTransForm->transform().LocalScale().x, 1, 1e-3f);
  EXPECT_NEAR(pause->panelCanvasGroup->alpha, 1, 1e-3f);
  // The buttons are checked apart from the form because they have a scale of their own: one whose
  // opening ran on game time would stay small while the time scale is 0.
  for (Button* b : {pause->resumeBtn.Get(), pause->restartBtn.Get(), pause->homeBtn.Get()})
    EXPECT_NEAR(b->entity().transform().LocalScale().x, 1, 1e-3f)
        << b->entity().Name() << " must be whole while the game is stopped";
  ClickAtFullSize(pause->resumeBtn.Get());
  EXPECT_EQ(Time::timeScale(), 1);
  Frames(40);
  EXPECT_EQ(UIManager::Instance().Find("PausePanel"), nullptr) << "destroyed after its closing";
}

TEST_F(RidePanels, RestartAndHomeFromPauseRestoreTimeBeforeTheLoad) {
  // Restart with 5 energy pays one and leaves for LoadScene; with 0 it stays in Level1 and pays
  // nothing; home is free. Time must run again in all three, including the one where no scene is
  // loaded.
  struct Case { bool restart; int energy; const char* scene; int energyAfter; } cases[] = {
      {true, 5, "LoadScene", 4}, {true, 0, "Level1", 0}, {false, 5, "LoadHomeScene", 5}};
  for (auto c : cases) {
    SCOPED_TRACE(c.scene);
    // Only a case that left the level needs a reload: the first ends in LoadScene, while the
    // second stays in Level1 and the third goes on from there.
    if (SceneName() != "Level1") {
      ASSERT_NE(Load("Level1"), nullptr);
    }
    store().SetBrawns(c.energy);
    auto* pause = Shown<PausePanel>();
    ASSERT_EQ(Time::timeScale(), 0);
    ClickAtFullSize(c.restart ? pause->restartBtn.Get() : pause->homeBtn.Get());
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(SceneName(), c.scene);
    EXPECT_EQ(store().Brawns(), c.energyAfter);
    UIManager::Instance().HidePanel<PausePanel>();
    Frames(40);
  }
}

TEST_F(RidePanels, WinningTheFurthestLevelUnlocksTheNextOne) {
  // Showing the panel is what unlocks, before any button is pressed. Riding 3 with 3 unlocked
  // gives 4, riding 2 with 3 unlocked changes nothing, and riding 10 with 10 unlocked gives 11, so
  // the count is not capped here.
  struct Case { int ridden, levels, after; } cases[] = {{3, 3, 4}, {2, 3, 3}, {10, 10, 11}};
  for (auto c : cases) {
    store().SetLevels(c.levels);
    store().tempLevelId = c.ridden;
    Shown<WinPanel>();
    EXPECT_EQ(store().Levels(), c.after) << c.ridden;
    // The panel has to be closed and gone before the next case, so that the next showing opens it
    // afresh and judges the new numbers.
    UIManager::Instance().HidePanel<WinPanel>();
    Frames(40);
  }
}

TEST_F(RidePanels, WinNextSpendsEnergyAndWrapsAfterTheLastLevel) {
  store().tempLevelId = BrawnManager::MaxLevel;
  store().SetLevels(10);
  auto* win = Shown<WinPanel>();
  // Energy is taken away after the panel has opened, which shows that Next reads the balance at
  // the click and not at the opening.
  store().SetBrawns(0);
  ClickAtFullSize(win->nextBtn.Get());
  EXPECT_EQ(store().tempLevelId, BrawnManager::MaxLevel) << "no energy: nothing changes";
  EXPECT_EQ(SceneName(), "Level1");
  ASSERT_NE(UIManager::Instance().Find("BrawnPanel"), nullptr) << "the energy offer opens";
  // The offer is closed so that the second click goes to Next on the same win panel, which the
  // refused click left usable.
  UIManager::Instance().HidePanel("BrawnPanel");
  Frames(40);
  store().SetBrawns(2);
  ClickAtFullSize(win->nextBtn.Get());
  // One past the last level wraps to 1, and the balance of 2 drops to 1 for the ride.
  EXPECT_EQ(store().tempLevelId, 1);
  EXPECT_EQ(store().Brawns(), 1);
  EXPECT_EQ(SceneName(), "LoadScene");
}

TEST_F(RidePanels, ALostFreeRideHasNoNextButton) {
  // Set before the panel is shown, since the lost panel settles which buttons it has while
  // opening.
  store().tempModeId = 0;
  auto* lost = Shown<LostPanel>();
  EXPECT_FALSE(lost->nextBtn->entity().ActiveSelf());
  EXPECT_TRUE(lost->restartBtn->entity().ActiveSelf());
}

TEST_F(RidePanels, LostNextIntoAnUnlockedLevelCostsOneEnergyAndHidesTheVideoMark) {
  // After the last level Next goes round to the first, which is never locked: no video.
  struct Case { int ridden, levels, next; } cases[] = {{2, 5, 3}, {BrawnManager::MaxLevel, 10, 1}};
  for (auto c : cases) {
    SCOPED_TRACE(c.ridden);
    if (SceneName() != "Level1") {
      ASSERT_NE(Load("Level1"), nullptr);
    }
    // The case before spent one unit, so the balance is put back to 5 for the 4 expected below to
    // hold in each case.
    store().SetBrawns(5);
    store().SetLevels(c.levels);
    store().tempLevelId = c.ridden;
    auto* lost = Shown<LostPanel>();
    EXPECT_FALSE(lost->adIcon->entity().ActiveSelf());
    ClickAtFullSize(lost->nextBtn.Get());
    EXPECT_EQ(store().tempLevelId, c.next);
    EXPECT_EQ(store().Brawns(), 4);
    // Next on the lost panel only moves the chosen level. The unlocked count stays as it was,
    // unlike on the win panel.
    EXPECT_EQ(store().Levels(), c.levels);
    EXPECT_EQ(SceneName(), "LoadScene");
    UIManager::Instance().HidePanel<LostPanel>();
    Frames(40);
  }
}

// Every button that starts a ride pays one energy unit on the way into the loading scene;
// with no energy the energy offer opens instead, and a loading scene that cannot be loaded
// costs nothing.
TEST_F(RidePanels, EveryRideButtonCostsOneEnergyUnitOnlyWhenTheRideStarts) {
  // The table names the button by kind because the button itself exists only once its panel has
  // been shown, which happens anew in each case.
  enum class Op { PauseRestart, WinNext, WinRestart, LostNext, LostRestart };
  struct Action { Op op; const char* name; } actions[] = {
      {Op::PauseRestart, "pause restart"}, {Op::WinNext, "win next"},
      {Op::WinRestart, "win restart"}, {Op::LostNext, "lost next"},
      {Op::LostRestart, "lost restart"}};
  struct Case { const char* name; int energy; bool loadingScene; } conditions[] = {
      {"energy left", 2, true}, {"no energy", 0, true}, {"no loading scene", 2, false}};
  const std::vector<std::string> build = engine.BuildList();
  std::vector<std::string> noLoading;
  for (auto& n : build)
    if (n != "LoadScene") noLoading.push_back(n);
  for (auto a : actions) {
    for (auto c : conditions) {
      SCOPED_TRACE(std::string(a.name) + ", " + c.name);
      // The condition before may have left the list without LoadScene, so the full list is put
      // back before the level is loaded and the panel opened.
      engine.SetBuildList(build);
      if (SceneName() != "Level1") {
        ASSERT_NE(Load("Level1"), nullptr);
      }
      store().SetBrawns(c.energy);
      // With 5 unlocked and level 2 ridden, the next level 3 is open, so the lost panel's Next
      // takes the energy path and not the video.
      store().SetLevels(5);
      store().tempLevelId = 2;
      const char* panel = a.op == Op::PauseRestart ? "PausePanel"
                          : a.op == Op::WinNext || a.op == Op::WinRestart ? "WinPanel"
                                                                          : "LostPanel";
      Button* button = nullptr;
      if (a.op == Op::PauseRestart) button = Shown<PausePanel>()->restartBtn.Get();
      if (a.op == Op::WinNext) button = Shown<WinPanel>()->nextBtn.Get();
      if (a.op == Op::WinRestart) button = Shown<WinPanel>()->restartBtn.Get();
      if (a.op == Op::LostNext) button = Shown<LostPanel>()->nextBtn.Get();
      if (a.op == Op::LostRestart) button = Shown<LostPanel>()->restartBtn.Get();
      // The list is cut only after the panel is open, so the click alone meets the absent scene.
      engine.SetBuildList(c.loadingScene ? build : noLoading);
      const int offersBefore = log.Count("panel BrawnPanel");
      ClickAtFullSize(button);
      // With 2 energy and the scene the ride starts and 1 is left; with 0 energy, or 2 and no
      // scene, the balance stays as it was.
      const bool starts = c.energy > 0 && c.loadingScene;
      const bool offered = log.Count("panel BrawnPanel") > offersBefore ||
                           UIManager::Instance().Find("BrawnPanel") != nullptr;
      EXPECT_EQ(store().Brawns(), starts ? c.energy - 1 : c.energy);
      EXPECT_EQ(Prefs::GetInt("TestBrawns"), store().Brawns()) << "stored";
      EXPECT_EQ(SceneName(), starts ? "LoadScene" : "Level1");
      EXPECT_EQ(offered, c.energy == 0);
      EXPECT_EQ(Time::timeScale(), 1);
      // Win's next moves on only with the ride; lost's next has moved on before deciding.
      int level = a.op == Op::LostNext || (a.op == Op::WinNext && starts) ? 3 : 2;
      // Without energy, for example, the lost panel's Next has already chosen 3 while the win
      // panel's Next still has 2.
      EXPECT_EQ(store().tempLevelId, level);
      UIManager::Instance().HidePanel("BrawnPanel");
      UIManager::Instance().HidePanel(panel);
      Frames(40);
    }
  }
  engine.SetBuildList(build);
}

TEST_F(RidePanels, LostNextIntoALockedLevelGoesThroughTheVideo) {
  engine.CreateEntity("ClientIdeMessage")->AddComponent<ClientIdeMessage>();
  auto sdk = game::DesktopSdk::Install(engine);
  // The skipped video comes first because it leaves the game in Level1. The watched one ends in
  // LoadScene, and this loop never loads the level again.
  for (bool watched : {false, true}) {
    SCOPED_TRACE(watched ? "watched" : "skipped");
    sdk->SetVideoPolicy(watched ? game::VideoPolicy::Succeed : game::VideoPolicy::Fail);
    // Level 3 follows the ridden level 2 but only 2 are unlocked, so Next needs the video and
    // shows its mark.
    store().SetLevels(2);
    store().tempLevelId = 2;
    auto* lost = Shown<LostPanel>();
    EXPECT_TRUE(lost->adIcon->entity().ActiveSelf());
    host::HostBridge::Of(engine).ClearSent();
    ClickAtFullSize(lost->nextBtn.Get());
    EXPECT_EQ(store().tempLevelId, 3) << "the next level stays chosen whatever the video says";
    bool asked = false;
    for (auto& s : host::HostBridge::Of(engine).Sent())
      asked = asked || (s.method == "TestADShowVideo" && s.text == "Next");
    EXPECT_TRUE(asked);
    // The request is checked before this wait and the outcome after it, since the SDK answers the
    // video only some time later.
    Seconds(3);
    EXPECT_EQ(store().Brawns(), 5) << "no energy is spent on the video path";
    EXPECT_EQ(store().Levels(), watched ? 3 : 2);
    EXPECT_EQ(SceneName(), watched ? "LoadScene" : "Level1");
    bool alerted = false;
    for (auto& s : host::HostBridge::Of(engine).Sent())
      alerted = alerted || (s.method == "ADShowAlert" && s.text == "Failed to next level!");
    EXPECT_EQ(alerted, !watched);
    UIManager::Instance().HidePanel<LostPanel>();
    Frames(40);
  }
}

// What each panel tells the publisher's SDK: its placement and operate request when it
// opens and closes, and the placements of its buttons.
TEST_F(RidePanels, EachPanelStepSendsItsPlacementsAndOperateRequest) {
  using Sent = std::vector<std::string>;
  // Each entry is the method, a space and the text, so the trailing space in the second one stands
  // for an empty text.
  const Sent pause = {"ADShowNative 101", "TestADInterstitial "};
  const Sent inGame = {"ADShowNative 108"}, home = {"ADShowNative 106"};
  const Sent win = {"TestADShowNative 103", "onReqOperate 3"};
  const Sent lost = {"TestADShowNative 104", "onReqOperate 4"};
  const Sent offer = {"ADShowNative 101"};  // the energy offer opens with the common placement
  struct Case {
    const char* name;
    const char* panel;
    int energy, levels;
    const char* button;  // empty: the panel is closed through the manager instead
    Sent opening, step;
  } cases[] = {
      {"pause resume", "PausePanel", 5, 5, "ResumeBtn", pause, inGame},
      {"pause restart", "PausePanel", 5, 5, "RestartBtn", pause, inGame},
      {"pause restart, no energy", "PausePanel", 0, 5, "RestartBtn", pause, offer},
      {"pause home", "PausePanel", 5, 5, "HomeBtn", pause, home},
      {"win closed", "WinPanel", 5, 5, "", win, inGame},
      {"win next", "WinPanel", 5, 5, "NextBtn", win, inGame},
      {"win next, no energy", "WinPanel", 0, 5, "NextBtn", win, offer},
      {"win restart", "WinPanel", 5, 5, "RestartBtn", win, inGame},
      {"win home", "WinPanel", 5, 5, "HomeBtn", win, home},
      {"lost closed", "LostPanel", 5, 5, "", lost, inGame},
      {"lost next, unlocked", "LostPanel", 5, 5, "NextBtn", lost, {"ADShowNative 108", "ADShowNative 108"}},
      {"lost next, no energy", "LostPanel", 0, 5, "NextBtn", lost, {"ADShowNative 101", "ADShowNative 108"}},
      {"lost next, locked", "LostPanel", 5, 2, "NextBtn", lost, {"TestADShowVideo Next", "ADShowNative 108"}},
      {"lost restart", "LostPanel", 5, 5, "RestartBtn", lost, inGame},
      {"lost home", "LostPanel", 5, 5, "HomeBtn", lost, home},
  };
  Entity* receiver = engine.CreateEntity("ClientIdeMessage");
  receiver->AddComponent<ClientIdeMessage>();
  engine.KeepAcrossScenes(receiver);  // the video request needs it, through the scene loads
  auto& bridge = host::HostBridge::Of(engine);
  // Reading also clears the record, so each call returns only what was sent since the one before.
  // Messages of onChannelInfo are left out, as they would upset the exact comparison.
  auto SentSince = [&] {
    Sent out;
    for (auto& s : bridge.Sent())
      if (s.method != "onChannelInfo") out.push_back(s.method + " " + s.text);
    bridge.ClearSent();
    return out;
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (SceneName() != "Level1") {
      ASSERT_NE(Load("Level1"), nullptr);
    }
    store().SetBrawns(c.energy);
    store().SetLevels(c.levels);
    store().tempLevelId = 2;
    bridge.ClearSent();
    UIManager::Instance().ShowPanel(c.panel);
    // The lists are compared whole, so an extra, repeated or reordered message fails as well as an
    // absent one.
    EXPECT_EQ(SentSince(), c.opening);
    Frames(60);
    SentSince();  // what the ride itself sends meanwhile
    if (*c.button) {
      Entity* b = UIManager::Instance().Find(c.panel)->formTransForm->entity().Find(c.button);
      ASSERT_NE(b, nullptr);
      ClickAtFullSize(b->GetComponent<Button>());
    } else {
      UIManager::Instance().HidePanel(c.panel);
    }
    // A closing panel sends its own placement, so the list tells whether it closed: the win panel
    // without energy sends just the offer's 101 and stays, while the lost panel sends 101 and then
    // 108 for itself.
    EXPECT_EQ(SentSince(), c.step);
    UIManager::Instance().HidePanel("BrawnPanel");
    UIManager::Instance().HidePanel(c.panel);
    Frames(40);
  }
}

}  // namespace
}  // namespace km::game::testing
