/*
 * Runs a shop whose skins are paid for with a video instead of coins. A locked card's tap goes to
 * UnLock, which notes the id and opens UnlockPanel as a skin offer; that panel's video button
 * comes back to UnLockSkin, which asks for the video. After a watched one the skin is stored as
 * owned and the cards are redrawn. An unlocked card's tap goes straight to Use.
 */
#include "game/panels/unlock_skin_shop_panel.h"

#include "engine/core/log.h"
#include "game/audio/bk_music.h"
#include "game/bridge/ad_show.h"
#include "game/panels/ride_actions.h"
#include "game/panels/unlock_panel.h"
#include "game/panels/video_offer.h"
#include "game/panels/wear_equip.h"
#include "game/progress/item_states.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(UnlockSkinItem);
KM_REGISTER_COMPONENT(UnlockSkinShopPanel);

void UnlockSkinItem::VisitFields(FieldVisitor& v) {
  v.Field("id", id);
  v.Field("state", state);
  v.Field("unlockBtn", unlockBtn);
  v.Field("unlockedBtn", unlockedBtn);
  v.Field("usedMark", usedMark);
}

void UnlockSkinItem::OnStart() {
  // Listeners are added once; a second pair would handle each tap twice.
  if (bound_) return;
  bound_ = true;
  // The handlers keep a copy of the id and look the shop up at the tap, so they hold no pointer to
  // the card or the panel. The id must therefore be final before OnStart.
  int myId = id;
  BindWithSound(unlockBtn.Get(), [myId] {
    if (auto* shop = UIManager::Instance().GetPanel<UnlockSkinShopPanel>()) shop->UnLock(myId);
  });
  BindWithSound(unlockedBtn.Get(), [myId] {
    if (auto* shop = UIManager::Instance().GetPanel<UnlockSkinShopPanel>()) shop->Use(myId);
  });
}

void UnlockSkinItem::UpdateState(int s) {
  if (s < 0 || s > 2) return;
  state = s;
  if (unlockBtn) unlockBtn->entity().SetActive(s == 0);
  if (unlockedBtn) unlockedBtn->entity().SetActive(s == 1);
  if (Entity* m = usedMark.Get()) m->SetActive(s == 2);
}

void UnlockSkinShopPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("CloseBtn", CloseBtn);
  v.Field("skinItems", skinItems);
}

bool UnlockSkinShopPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  ok = Require(bool(CloseBtn), "CloseBtn") && ok;
  // UnLockSkin and Use index the list by id, so card i must have id i; an empty list fails as
  // well.
  for (size_t i = 0; i < skinItems.size(); ++i)
    if (!skinItems[i] || skinItems[i]->id != int(i))
      ok = Require(false, ("skinItems[" + std::to_string(i) + "] with id " + std::to_string(i)).c_str()) && ok;
  return Require(!skinItems.empty(), "skinItems") && ok;
}

void UnlockSkinShopPanel::Init() {
  BindWithSound(CloseBtn.Get(), [] { UIManager::Instance().HidePanel<UnlockSkinShopPanel>(); });
  ItemStates(ItemKind::UnlockSkins()).Mend();
  RefItem();
}

void UnlockSkinShopPanel::ShowPanel() {
  BasePanel::ShowPanel();
  RefItem();
  AdShow::AdCom();
}

void UnlockSkinShopPanel::HidePanel(std::function<void()> cellBack) {
  BasePanel::HidePanel(std::move(cellBack));
  AdShow::AdHome();
}

void UnlockSkinShopPanel::UnLock(int id) {
  // The id waits here until the offer's video button is pressed, as the callback passed to
  // OfferSkin takes no argument.
  tempId = id;
  if (auto* offer = UIManager::Instance().ShowPanel<UnlockPanel>()) offer->OfferSkin([this] { UnLockSkin(); });
}

void UnlockSkinShopPanel::UnLockSkin() {
  if (tempId < 0 || tempId >= int(skinItems.size()) || !skinItems[size_t(tempId)]) {
    Log::Error("UnlockSkinShopPanel: no skin " + std::to_string(tempId) + " to unlock");
    return;
  }
  // The id is copied into the grant, so opening the offer for another card while the video runs
  // cannot redirect the reward: a video asked for skin 2 still unlocks 2 if tempId becomes 4.
  int skin = skinItems[size_t(tempId)]->id;
  WatchForReward({UnlockPanel::kPanelName, "unlockSkin", "恭喜成功获得新皮肤!",
                  "Congratulations on successfully obtaining a new skin!", "领取皮肤失败!",
                  "Failed to claim skin!", [skin] {
                    ItemStates(ItemKind::UnlockSkins()).Own(skin);
                    // The shop is looked up again when the video ends, so the skin is stored even
                    // if the panel is gone by then.
                    if (auto* shop = UIManager::Instance().GetPanel<UnlockSkinShopPanel>()) shop->RefItem();
                  }});
}

void UnlockSkinShopPanel::Use(int id) {
  if (id < 0 || id >= int(skinItems.size()) || !skinItems[size_t(id)]) return;
  ItemStates(ItemKind::UnlockSkins()).Use(skinItems[size_t(id)]->id);
  RefItem();
  // The rider's colours are read from the prefs, so they are repainted after the choice is put in
  // use.
  RefreshRiderLooks();
}

void UnlockSkinShopPanel::RefItem() {
  ItemStates states(ItemKind::UnlockSkins());
  for (auto& ref : skinItems)
    if (UnlockSkinItem* c = ref.Get()) c->UpdateState(states.State(c->id));
}

}  // namespace km::game
