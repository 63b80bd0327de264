#include "game/flow/event_scenes.h"

#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(FDScene);
KM_REGISTER_COMPONENT(FDYScene);

// By name: the event panels belong to the rewards module.
void FDScene::OnStart() { UIManager::Instance().ShowPanel("FDPanel"); }
void FDYScene::OnStart() { UIManager::Instance().ShowPanel("FDYPanel"); }

}  // namespace km::game
