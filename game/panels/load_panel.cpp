/*
 * Resets the bar, asks for its picture and, once the bar is full, runs the caller's action before
 * hiding the panel.
 */
#include "game/panels/load_panel.h"

#include "engine/core/log.h"
#include "game/bridge/ad_show.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(LoadPanel);

void LoadPanel::ShowPanel() {
  entity().SetActive(true);
  ResetBar();
}

void LoadPanel::GoMain(std::function<void()> action) {
  AdShow::AdLoad();
  Log::Info("未获得加载页面图片");
  AskPicture(2, "未获得加载页面图片", nullptr);
  bgImg->color = Color::White();
  StartRoutine(SliderUpdate([action = std::move(action)] {
    // An empty action is allowed; the panel then simply closes.
    if (action) action();
    UIManager::Instance().HidePanel<LoadPanel>();
    AdShow::AdLoadEnd();
  }));
}

}  // namespace km::game
