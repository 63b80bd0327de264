#include "game/flow/start_scene.h"

#include "engine/core/engine.h"
#include "game/audio/bk_music.h"
#include "game/panels/start_panel.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(StartScene);

void StartScene::OnStart() {
  Time::SetTimeScale(1);
  if (BKMusic* music = BKMusic::Instance()) music->PlayMusic("Sounds/BGM");
  UIManager::Instance().ShowPanel<StartPanel>();
}

}  // namespace km::game
