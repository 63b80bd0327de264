#include "game/flow/game_scene.h"

#include "engine/assets/registry.h"
#include "game/bridge/client_ide_system.h"
#include "game/flow/ride_outcome_screens.h"
#include "game/panels/game_panel.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(GameScene);

void GameScene::OnCreate() {
  RideOutcomeScreens::Install(engine());
  UIManager::Instance().ShowPanel<GamePanel>();
}

void GameScene::OnStart() {
  Invoke([this] { ShowAd(); }, 1);
}

void GameScene::ShowAd() { ClientIdeSystem::Control("onReqOperate", 2); }

}  // namespace km::game
