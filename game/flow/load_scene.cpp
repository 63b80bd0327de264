#include "game/flow/load_scene.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/flow/ride_target.h"
#include "game/panels/load_panel.h"
#include "game/progress/brawn_manager.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(LoadScene);
KM_REGISTER_COMPONENT(LoadHomeScene);

void RunLoadingSequence(std::function<void()> target) {
  Time::SetTimeScale(1);
  UIManager& ui = UIManager::Instance();
  for (const char* panel :
       {"WinPanel", "LostPanel", "PausePanel", "LevelPanel", "MainPanel", "GamePanel"})
    ui.HidePanel(panel);
  ui.ShowPanel<LoadPanel>();
  if (LoadPanel* load = ui.GetPanel<LoadPanel>()) load->GoMain(std::move(target));
}

void LoadScene::OnStart() { RunLoadingSequence([] { GoToRide(); }); }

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
  RunLoadingSequence([] { Engine::Current().LoadScene("MenuScene"); });
}

}  // namespace km::game
