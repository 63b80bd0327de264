/*
 * Runs the loading bar as a routine started in Init, whose end calls GoMain to load the menu
 * scene, hide this panel and then report that loading is over.
 */
#include "game/panels/start_panel.h"

#include "engine/core/engine.h"
#include "game/bridge/ad_show.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(StartPanel);

void StartPanel::ShowPanel() {
  entity().SetActive(true);
  AdShow::AdHome();
}

void StartPanel::Init() {
  AdShow::AdLoad();
  ResetBar();
  AskPicture(1, "未获得开始页面图片", "已获得图片");
  StartRoutine(SliderUpdate([this] { GoMain(); }));
}

void StartPanel::GoMain() {
  engine().LoadScene("MenuScene");
  UIManager::Instance().HidePanel<StartPanel>();
  AdShow::AdLoadEnd();
}

}  // namespace km::game
