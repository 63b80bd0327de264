#include "game/flow/start_scene.h"

#include "engine/core/engine.h"
#include "game/audio/bk_music.h"
#include "game/flow/load_scene.h"
#include "game/panels/start_panel.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(StartScene);

void StartScene::OnStart() {
  Time::SetTimeScale(1);
  if (BKMusic* music = BKMusic::Instance()) music->PlayMusic("Sounds/BGM");
  // The SDK can send the player here from anywhere (through the policy scene, even from a
  // ride); the start bar leads straight to the menu, which would leave a ride's panels on
  // screen. At the first start none is there.
  HideMenuAndRidePanels();
  UIManager::Instance().ShowPanel<StartPanel>();
}

}  // namespace km::game
