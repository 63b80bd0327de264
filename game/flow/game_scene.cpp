#include "game/flow/game_scene.h"

#include "engine/assets/registry.h"
#include "game/audio/bk_music.h"
#include "game/bridge/client_ide_system.h"
#include "game/flow/ride_outcome_screens.h"
#include "game/panels/game_panel.h"
#include "game/replay/best_rides.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(GameScene);

void GameScene::OnCreate() {
  // A ride entered straight (a level named on the command line, a test) has the run's one
  // audio manager as one entered from the menu does: the engine sound and the impact need it.
  if (!BKMusic::Instance()) engine().CreateEntity("BKMusic")->AddComponent<BKMusic>();
  RideOutcomeScreens::Install(engine());
  UIManager::Instance().ShowPanel<GamePanel>();
  // A level's ride is recorded from its first step (the free ride is not).
  const std::string& level = engine().ActiveScene().Name();
  replay::BestRides::Of(engine()).RideEntered(level, level.rfind("Level", 0) == 0);
}

void GameScene::OnStart() {
  Invoke([this] { ShowAd(); }, 1);
}

void GameScene::ShowAd() { ClientIdeSystem::Control("onReqOperate", 2); }

}  // namespace km::game
