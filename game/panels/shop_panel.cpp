/*
 * Runs the coin shop for two card lists, suits and wearables, which work alike but keep their
 * states under separate item kinds. A card's button finds this panel through the panel manager and
 * calls one of the four buy and use methods with its id. Those hand their kind, list and refresh
 * lambda to the shared BuyItem or UseItem. Cards are drawn from the stored states, so a change is
 * stored first and redrawn after.
 */
#include "game/panels/shop_panel.h"

#include "engine/ui/image.h"
#include "game/bridge/ad_show.h"
#include "game/panels/ride_actions.h"
#include "game/panels/skin_shop_panel.h"
#include "game/panels/wear_equip.h"
#include "game/progress/brawn_manager.h"
#include "game/progress/item_states.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(WearItem);
KM_REGISTER_COMPONENT(ShopPanel);

// Ids start at 0 in each list, so wearable 2 and suit 2 share a number; calling BuyWear rather
// than Buy is what picks the wearable. A shop that does not override BuyWear ignores the tap.
void WearItem::OnBuy() {
  if (ItemShop* s = Shop()) s->BuyWear(id);
}
void WearItem::OnUse() {
  if (ItemShop* s = Shop()) s->UseWear(id);
}

void ShopPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("coins", coins);
  v.Field("CloseBtn", CloseBtn);
  v.Field("RoleBtn", RoleBtn);
  v.Field("WearBtn", WearBtn);
  v.Field("GetCoinsBtn", GetCoinsBtn);
  v.Field("RoleForm", RoleForm);
  v.Field("WearForm", WearForm);
  v.Field("skinItems", skinItems);
  v.Field("wearItems", wearItems);
}

bool ShopPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  // Require stands left of && so that it still runs when ok is already false, and one pass checks
  // all the fields.
  ok = Require(bool(coins), "coins") && ok;
  ok = Require(bool(CloseBtn), "CloseBtn") && ok;
  ok = Require(bool(RoleBtn), "RoleBtn") && ok;
  ok = Require(bool(WearBtn), "WearBtn") && ok;
  ok = Require(bool(GetCoinsBtn), "GetCoinsBtn") && ok;
  ok = Require(bool(RoleForm), "RoleForm") && ok;
  ok = Require(bool(WearForm), "WearForm") && ok;
  // BuyItem and UseItem take a card's id as its index, so the card at index 3 must have id 3. An
  // empty slot or a different id fails the check under the expected number.
  for (auto* list : {&skinItems, &wearItems})
    for (size_t i = 0; i < list->size(); ++i)
      if (!(*list)[i] || (*list)[i]->id != int(i))
        ok = Require(false, ("card " + std::to_string(i) + " with id " + std::to_string(i)).c_str()) && ok;
  return ok;
}

void ShopPanel::Init() {
  ChangeCoins();
  BindWithSound(CloseBtn.Get(), [] { UIManager::Instance().HidePanel<ShopPanel>(); });
  BindWithSound(GetCoinsBtn.Get(), [] { UIManager::Instance().ShowPanel("GetCoinsPanel"); });
  BindWithSound(RoleBtn.Get(), [this] { ChangeRoleForm(); });
  BindWithSound(WearBtn.Get(), [this] { ChangeWearForm(); });
  ItemStates(ItemKind::RoleSkins()).Mend();
  ItemStates(ItemKind::Wears()).Mend();
  // The page left active in the layout opens first; the call also hides the other page and colours
  // both tabs.
  if (RoleForm && RoleForm->ActiveSelf()) ChangeRoleForm();
  else ChangeWearForm();
  RefItem();
  RefWearItem();
}

void ShopPanel::ShowPanel() {
  BasePanel::ShowPanel();
  ChangeCoins();
  RefItem();
  RefWearItem();
  AdShow::AdCom();
}

void ShopPanel::HidePanel(std::function<void()> cellBack) {
  BasePanel::HidePanel(std::move(cellBack));
  AdShow::AdHome();
}

namespace {
// The tab of the page shown is bright, the other one dimmed.
void MarkTab(const Ref<Button>& tab, bool shown) {
  if (Image* img = tab ? tab->GetComponent<Image>() : nullptr)
    img->color = shown ? Color::White() : Color(0.62f, 0.67f, 0.74f);
}
}  // namespace

void ShopPanel::ChangeRoleForm() {
  if (Entity* e = RoleForm.Get()) e->SetActive(true);
  if (Entity* e = WearForm.Get()) e->SetActive(false);
  MarkTab(RoleBtn, true);
  MarkTab(WearBtn, false);
}

void ShopPanel::ChangeWearForm() {
  if (Entity* e = RoleForm.Get()) e->SetActive(false);
  if (Entity* e = WearForm.Get()) e->SetActive(true);
  MarkTab(RoleBtn, false);
  MarkTab(WearBtn, true);
}

void ShopPanel::ChangeCoins() {
  if (coins) coins->SetText(std::to_string(BrawnManager::Instance().Coins()));
}

void ShopPanel::RefItem() { RefreshCards(ItemKind::RoleSkins(), skinItems); }
void ShopPanel::RefWearItem() { RefreshCards(ItemKind::Wears(), wearItems); }

void ShopPanel::Buy(int id) {
  BuyItem(ItemKind::RoleSkins(), skinItems, id, [this] {
    ChangeCoins();
    RefItem();
  });
}

void ShopPanel::Use(int id) {
  // RefreshRiderLooks reads the choice from the prefs, so it runs here, after UseItem has put the
  // item in use.
  UseItem(ItemKind::RoleSkins(), skinItems, id, [this] {
    RefItem();
    RefreshRiderLooks();
  });
}

void ShopPanel::BuyWear(int id) {
  BuyItem(ItemKind::Wears(), wearItems, id, [this] {
    ChangeCoins();
    RefWearItem();
  });
}

void ShopPanel::UseWear(int id) {
  UseItem(ItemKind::Wears(), wearItems, id, [this] {
    RefWearItem();
    RefreshRiderLooks();
  });
}

}  // namespace km::game
