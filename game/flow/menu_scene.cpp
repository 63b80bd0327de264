#include "game/flow/menu_scene.h"

#include "engine/core/engine.h"
#include "game/bridge/client_ide_system.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(MenuScene);

void MenuScene::VisitFields(FieldVisitor& v) { v.Field("bikeItems", bikeItems); }

void MenuScene::OnStart() {
  Time::SetTimeScale(1);
  // By name: the main menu is a panel of its own module.
  UIManager::Instance().ShowPanel("MainPanel");
  Invoke([this] { ShowAd(); }, 0.5);
}

void MenuScene::ShowAd() { ClientIdeSystem::Control("onReqOperate", 1); }

MenuScene* MenuScene::Find() { return Engine::Current().FindObjectOfType<MenuScene>(); }

}  // namespace km::game
