#include "game/flow/load_scene.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "game/flow/ride_target.h"
#include "game/panels/load_panel.h"
#include "game/progress/brawn_manager.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(LoadScene);
KM_REGISTER_COMPONENT(LoadHomeScene);

namespace {
void ShowLoadPanel(std::function<void()> target) {
  UIManager& ui = UIManager::Instance();
  ui.ShowPanel<LoadPanel>();
  if (LoadPanel* load = ui.GetPanel<LoadPanel>()) load->GoMain(std::move(target));
}

// The previous loading panel closes for 0.5 s after its bar, and is destroyed at the end
// of that closing: showing it again meanwhile would return the closing one, whose bar
// would die with it and leave the player on the loading screen. So a loading scene
// entered that quickly waits for the old panel to go (at most a second).
Routine WaitForOldPanelThenShow(std::function<void()> target) {
  const double until = Time::unscaledTime() + 1.0;
  co_await Until([until] {
    return !UIManager::Instance().IsRegistered(LoadPanel::kPanelName) ||
           Time::unscaledTime() >= until;
  });
  ShowLoadPanel(std::move(target));
}
}  // namespace

void HideMenuAndRidePanels() {
  UIManager& ui = UIManager::Instance();
  for (const char* panel :
       {"WinPanel", "LostPanel", "PausePanel", "LevelPanel", "MainPanel", "GamePanel"})
    ui.HidePanel(panel);
}

void RunLoadingSequence(Component& owner, std::function<void()> target) {
  Time::SetTimeScale(1);
  HideMenuAndRidePanels();
  UIManager& ui = UIManager::Instance();
  if (ui.IsRegistered(LoadPanel::kPanelName))
    owner.StartRoutine(WaitForOldPanelThenShow(std::move(target)));
  else
    ShowLoadPanel(std::move(target));
}

void LoadScene::OnStart() { RunLoadingSequence(*this, [] { GoToRide(); }); }

void LoadScene::GoToRide() {
  BrawnManager& store = BrawnManager::Instance();
  Log::Info("关卡:" + std::to_string(store.tempLevelId));
  Engine& engine = Engine::Current();
  std::optional<std::string> scene = RideSceneFor(store.tempModeId, store.tempLevelId);
  if (scene && engine.LoadScene(*scene)) return;
  // The ride was paid for when the loading scene was entered: it is given back, and the
  // player goes home rather than waiting on the loading screen.
  Log::Error(fmt::format("骑行选择无效 (模式 {}, 关卡 {}): 没有对应的场景, 返回主菜单, 体力退还",
                         store.tempModeId, store.tempLevelId));
  store.AddBrawns(1);
  engine.LoadScene("MenuScene");
}

void LoadHomeScene::OnStart() {
  RunLoadingSequence(*this, [] { Engine::Current().LoadScene("MenuScene"); });
}

}  // namespace km::game
