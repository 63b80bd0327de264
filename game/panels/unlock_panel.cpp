#include "game/panels/unlock_panel.h"

#include "game/bridge/ad_show.h"
#include "game/panels/level_panel.h"
#include "game/panels/video_offer.h"
#include "game/progress/brawn_manager.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(UnlockPanel);

void UnlockPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("closeBtn", closeBtn);
  v.Field("unLockBtn", unLockBtn);
}

bool UnlockPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  ok = Require(bool(closeBtn), "closeBtn") && ok;
  return Require(bool(unLockBtn), "unLockBtn") && ok;
}

void UnlockPanel::Init() {
  BindOfferButtons(kPanelName, closeBtn.Get(), unLockBtn.Get(), [this] { UnLockLevel(); });
}

void UnlockPanel::ShowPanel() {
  BasePanel::ShowPanel();
  AdShow::AdCom();
}

void UnlockPanel::HidePanel(std::function<void()> cellBack) {
  BasePanel::HidePanel(std::move(cellBack));
  AdShow::AdHome();
}

void UnlockPanel::UnLockLevel() {
  WatchForReward({kPanelName, "unLock", "恭喜成功解锁下一关卡!",
                  "Congratulations on successfully unlocking the next level!", "解锁关卡失败!",
                  "Unlock level failed!", [] {
                    BrawnManager::Instance().NextLevel();
                    if (auto* levels = UIManager::Instance().GetPanel<LevelPanel>())
                      levels->SetUnLockingStatus();
                  }});
}

}  // namespace km::game
