/*
 * Draws one shop card and passes its taps on to the shop named in `shop`. The shop is looked up at
 * each tap and called with the card's id; it then answers through UpdateState, which swaps the
 * controls.
 */
#include "game/panels/skin_item.h"

#include "engine/core/log.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(SkinItem);

void SkinItem::VisitFields(FieldVisitor& v) {
  v.Field("id", id);
  v.Field("price", price);
  v.Field("state", state);
  v.Field("shop", shop);
  v.Field("priceObj", priceObj);
  v.Field("priceText", priceText);
  v.Field("buyBtn", buyBtn);
  v.Field("UseBtn", UseBtn);
  v.Field("UsedBtn", UsedBtn);
}

void SkinItem::OnStart() {
  if (priceText) priceText->SetText("X" + std::to_string(price));
  // A second start may rewrite the price but must not add the listeners again, or one tap would
  // buy twice.
  if (bound_) return;
  bound_ = true;
  if (buyBtn) buyBtn->onClick.AddListener([this] { OnBuy(); });
  if (UseBtn) UseBtn->onClick.AddListener([this] { OnUse(); });
}

ItemShop* SkinItem::Shop() const {
  // The cast gives null both for a missing panel and for one that is not an ItemShop.
  auto* shopPanel = dynamic_cast<ItemShop*>(UIManager::Instance().GetPanel(shop));
  if (!shopPanel) Log::Error(std::string(TypeName()) + " " + std::to_string(id) + ": no shop " + shop);
  return shopPanel;
}

void SkinItem::OnBuy() {
  if (ItemShop* s = Shop()) s->Buy(id);
}

void SkinItem::OnUse() {
  if (ItemShop* s = Shop()) s->Use(id);
}

void SkinItem::UpdateState(int s) {
  if (s < 0 || s > 2) return;
  state = s;
  if (Entity* e = priceObj.Get()) e->SetActive(s == 0);
  if (buyBtn) buyBtn->entity().SetActive(s == 0);
  if (UseBtn) UseBtn->entity().SetActive(s == 1);
  if (UsedBtn) UsedBtn->entity().SetActive(s == 2);
}

}  // namespace km::game
