/*
 * Offers a reward for a video, by default the next level. OfferSkin turns the same panel into a
 * skin offer by storing a callback and rewriting two texts, and HidePanel turns it back. Whether
 * skinWatch_ is set is the one sign of which offer is showing.
 */
#include "game/panels/unlock_panel.h"

#include "game/bridge/ad_show.h"
#include "game/panels/level_panel.h"
#include "game/panels/video_offer.h"
#include "game/progress/brawn_manager.h"
#include "game/ui/language_manager.h"
#include "game/ui/language_text_component.h"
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
  // The choice is made at the click, not at binding, because Init runs once while OfferSkin can
  // change the offer later.
  BindOfferButtons(kPanelName, closeBtn.Get(), unLockBtn.Get(), [this] {
    if (skinWatch_) skinWatch_();
    else UnLockLevel();
  });
}

void UnlockPanel::ShowPanel() {
  BasePanel::ShowPanel();
  AdShow::AdCom();
}

void UnlockPanel::HidePanel(std::function<void()> cellBack) {
  // The callback and the level wording are reset together; a callback left behind would make the
  // next level offer ask for a skin.
  if (skinWatch_) {
    skinWatch_ = nullptr;
    SetText("Form/Card/Title/Label", "解锁关卡", "Unlock Level");
    SetText("Form/Card/Reward/Amount", "解锁下一关", "Unlock the next level");
  }
  BasePanel::HidePanel(std::move(cellBack));
  AdShow::AdHome();
}

void UnlockPanel::UnLockLevel() {
  WatchForReward({kPanelName, "unLock", "恭喜成功解锁下一关卡!",
                  "Congratulations on successfully unlocking the next level!", "解锁关卡失败!",
                  "Unlock level failed!", [] {
                    BrawnManager::Instance().NextLevel();
                    // The level is stored before the level panel redraws its locks; with no such
                    // panel the level still counts.
                    if (auto* levels = UIManager::Instance().GetPanel<LevelPanel>())
                      levels->SetUnLockingStatus();
                  }});
}

void UnlockPanel::OfferSkin(std::function<void()> watch) {
  skinWatch_ = std::move(watch);
  SetText("Form/Card/Title/Label", "解锁皮肤", "Unlock Skin");
  SetText("Form/Card/Reward/Amount", "解锁新皮肤", "Unlock a new skin");
}

void UnlockPanel::SetText(const char* path, const char* zh, const char* en) {
  Entity* e = entity().Find(path);
  auto* t = e ? e->GetComponent<LanguageTextComponent>() : nullptr;
  if (!t) return;
  // Both wordings are replaced before the component is told to show the current language. A
  // missing entity or component leaves the label as it was.
  t->ChineseText = zh;
  t->EnglishText = en;
  t->ChangLanguage(LanguageManager::mLanguage);
}

}  // namespace km::game
