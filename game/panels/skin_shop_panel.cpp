/*
 * Holds the bike shop and the buy, use and redraw steps that the character shop also calls. The
 * steps are told which goods they handle by an ItemKind and a card list, and what to redraw by a
 * refresh callback. A tap thus runs from the card to the panel's Buy or Use, through the shared
 * step into the stored states, and back to the cards.
 */
#include "game/panels/skin_shop_panel.h"

#include "engine/core/log.h"
#include "game/audio/bk_music.h"
#include "game/bridge/ad_show.h"
#include "game/panels/garage_panel.h"
#include "game/panels/main_panel.h"
#include "game/panels/ride_actions.h"
#include "game/progress/brawn_manager.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(SkinShopPanel);

namespace {
void PlayButton() {
  if (BKMusic* m = BKMusic::Instance()) m->PlaySound("Sounds/Button");
}
// Takes the id as an index into the list, which holds because CheckLayout wants id i at index i.
// An id out of range or an empty slot is logged and gives null, and the callers then stop.
SkinItem* Card(const std::vector<Ref<SkinItem>>& items, int id) {
  if (id < 0 || id >= int(items.size()) || !items[size_t(id)]) {
    Log::Error("shop: no card with id " + std::to_string(id));
    return nullptr;
  }
  return items[size_t(id)].Get();
}
}  // namespace

void RefreshCards(const ItemKind& kind, const std::vector<Ref<SkinItem>>& items) {
  ItemStates states(kind);
  for (auto& ref : items)
    if (SkinItem* c = ref.Get()) c->UpdateState(states.State(c->id));
}

void BuyItem(const ItemKind& kind, const std::vector<Ref<SkinItem>>& items, int id,
             const std::function<void()>& refresh) {
  PlayButton();
  SkinItem* c = Card(items, id);
  if (!c) return;
  UIManager& ui = UIManager::Instance();
  // Having exactly the price is enough: with a price of 300, 300 coins go on to the purchase and
  // 299 open the coin offer.
  if (BrawnManager::Instance().Coins() < c->price) {
    ui.ShowPanel("GetCoinsPanel");
    return;
  }
  // A purchase the states turn down ends here, with no label or card redrawn.
  if (!ItemStates(kind).Buy(c->id, c->price)) return;
  // The refresh callback covers the shop's own label, so the main panel's coins are updated here,
  // if that panel exists.
  if (auto* main = ui.GetPanel<MainPanel>()) main->ChangeCoins();
  refresh();
}

void UseItem(const ItemKind& kind, const std::vector<Ref<SkinItem>>& items, int id,
             const std::function<void()>& refresh) {
  PlayButton();
  SkinItem* c = Card(items, id);
  if (!c) return;
  ItemStates(kind).Use(c->id);
  refresh();
}

void SkinShopPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("coins", coins);
  v.Field("closeBtn", closeBtn);
  v.Field("getCoinsBtn", getCoinsBtn);
  v.Field("skinItems", skinItems);
}

bool SkinShopPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  ok = Require(bool(coins), "coins") && ok;
  ok = Require(bool(closeBtn), "closeBtn") && ok;
  ok = Require(bool(getCoinsBtn), "getCoinsBtn") && ok;
  for (size_t i = 0; i < skinItems.size(); ++i)
    if (!skinItems[i] || skinItems[i]->id != int(i))
      ok = Require(false, ("skinItems[" + std::to_string(i) + "] with id " + std::to_string(i)).c_str()) && ok;
  // Unlike in the character shop's check, an empty card list fails here.
  return Require(!skinItems.empty(), "skinItems") && ok;
}

void SkinShopPanel::Init() {
  ChangeCoins();
  BindWithSound(closeBtn.Get(), [] { UIManager::Instance().HidePanel<SkinShopPanel>(); });
  BindWithSound(getCoinsBtn.Get(), [] { UIManager::Instance().ShowPanel("GetCoinsPanel"); });
  ItemStates(ItemKind::Bikes()).Mend();
  RefItem();
}

void SkinShopPanel::ShowPanel() {
  BasePanel::ShowPanel();
  ChangeCoins();
  RefItem();
  AdShow::AdCom();
}

void SkinShopPanel::HidePanel(std::function<void()> cellBack) {
  // cellBack is moved into the base call and must not be used after it.
  BasePanel::HidePanel(std::move(cellBack));
  // The backdrop shows the bike chosen here.
  if (BikeShowcase* stand = BikeShowcase::Find()) stand->Show(BikeShowcase::BikeInUse());
  AdShow::AdHome();
}

void SkinShopPanel::ChangeCoins() {
  if (coins) coins->SetText(std::to_string(BrawnManager::Instance().Coins()));
}

void SkinShopPanel::RefItem() { RefreshCards(ItemKind::Bikes(), skinItems); }

void SkinShopPanel::Buy(int id) {
  BuyItem(ItemKind::Bikes(), skinItems, id, [this] {
    ChangeCoins();
    RefItem();
  });
}

void SkinShopPanel::Use(int id) {
  // Only the cards are redrawn at this point; the bike on the menu's stand follows when HidePanel
  // runs.
  UseItem(ItemKind::Bikes(), skinItems, id, [this] { RefItem(); });
}

}  // namespace km::game
