/*
 * Shows one bike of the menu scene at a time and keeps the price, buy, use and in-use widgets in
 * step with that bike's state. Buying and using go through an ItemStates, and the result is copied
 * back onto the BikeItems, because the widgets are drawn from those copies. `pageIndex` selects
 * the bike; ShowPage turns it into visibility and then, through ChangeState, into widgets. Opening
 * and closing both pass through InitBike, which returns to the first bike and refreshes the
 * copies.
 */
#include "game/panels/garage_panel.h"

#include "engine/core/log.h"
#include "game/audio/bk_music.h"
#include "game/bridge/ad_show.h"
#include "game/flow/menu_scene.h"
#include "game/panels/main_panel.h"
#include "game/panels/ride_actions.h"
#include "game/progress/brawn_manager.h"
#include "game/progress/item_states.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(GaragePanel);

void GaragePanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("coins", coins);
  v.Field("getCoinsBtn", getCoinsBtn);
  v.Field("price", price);
  v.Field("priceObj", priceObj);
  v.Field("backBtn", backBtn);
  v.Field("prevBtn", prevBtn);
  v.Field("nextBtn", nextBtn);
  v.Field("buyBtn", buyBtn);
  v.Field("useBtn", useBtn);
  v.Field("usedBtn", usedBtn);
}

bool GaragePanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  // Require stands left of && so that it runs even after an earlier failure, and one pass reports
  // all the missing fields.
  ok = Require(bool(coins), "coins") && ok;
  ok = Require(bool(getCoinsBtn), "getCoinsBtn") && ok;
  ok = Require(bool(price), "price") && ok;
  ok = Require(bool(priceObj), "priceObj") && ok;
  ok = Require(bool(backBtn), "backBtn") && ok;
  ok = Require(bool(prevBtn), "prevBtn") && ok;
  ok = Require(bool(nextBtn), "nextBtn") && ok;
  ok = Require(bool(buyBtn), "buyBtn") && ok;
  ok = Require(bool(useBtn), "useBtn") && ok;
  return Require(bool(usedBtn), "usedBtn") && ok;
}

MenuScene* GaragePanel::menuScene() {
  // Looks the scene up again while the reference is empty, so a panel initialised before the scene
  // can be found still gets it later.
  if (!menuScene_) menuScene_ = Ref<MenuScene>(MenuScene::Find());
  return menuScene_.Get();
}

BikeItem* GaragePanel::Shown() {
  MenuScene* menu = menuScene();
  if (!menu || menu->bikeItems.empty()) return nullptr;
  // An index outside the list goes back to 0 and is not clamped: with 4 bikes, both 4 and -1 show
  // bike 0.
  if (pageIndex < 0 || pageIndex >= int(menu->bikeItems.size())) pageIndex = 0;
  return menu->bikeItems[size_t(pageIndex)].Get();
}

namespace {
void PlayCarStart() {
  if (BKMusic* m = BKMusic::Instance()) m->PlaySound("Sounds/CarStart");
}
}  // namespace

void GaragePanel::Init() {
  menuScene_ = Ref<MenuScene>(MenuScene::Find());
  ChangeCoins();
  BindWithSound(backBtn.Get(), [] {
    UIManager& ui = UIManager::Instance();
    ui.HidePanel<GaragePanel>();
    ui.ShowPanel("MainPanel");
  });
  BindWithSound(getCoinsBtn.Get(), [] { UIManager::Instance().ShowPanel("GetCoinsPanel"); });
  BindWithSound(buyBtn.Get(), [this] { BuyBike(); });
  BindWithSound(useBtn.Get(), [this] { UseBike(); });
  prevBtn->onClick.AddListener([this] { PagePrev(); PlayCarStart(); });
  nextBtn->onClick.AddListener([this] { PageNext(); PlayCarStart(); });

  // The first-start grant and the repair of damaged states, then the copies on the bikes.
  ItemStates states(ItemKind::Bikes());
  // Mend comes before the loop so that the copies are taken from the repaired states.
  states.Mend();
  if (MenuScene* menu = menuScene())
    for (auto& ref : menu->bikeItems)
      if (BikeItem* b = ref.Get()) b->state = CarState(states.State(b->id));
  InitBike();
}

void GaragePanel::ShowPanel() {
  BasePanel::ShowPanel();
  InitBike();
  AdShow::AdCom();
}

void GaragePanel::HidePanel(std::function<void()> cellBack) {
  // Has to come before the stand shows the ridden bike: InitBike leaves bike 0 active and would
  // override that choice if it ran last.
  InitBike();
  // The backdrop of the main menu shows the bike that is ridden, not the first one.
  if (BikeShowcase* stand = BikeShowcase::Find()) stand->Show(BikeShowcase::BikeInUse());
  BasePanel::HidePanel(std::move(cellBack));
  AdShow::AdHome();
}

void GaragePanel::InitBike() {
  pageIndex = 0;
  MenuScene* menu = menuScene();
  if (!menu || menu->bikeItems.empty()) {
    Log::Error("GaragePanel: the menu scene has no bikes");
    return;
  }
  // The copies on the bikes follow the store: the bike shop may have changed it meanwhile.
  ItemStates states(ItemKind::Bikes());
  for (auto& ref : menu->bikeItems)
    if (BikeItem* b = ref.Get()) b->state = CarState(states.State(b->id));
  ShowPage();
}

// `pageIndex` must already be in range: the loop compares it before Shown() could correct it, so
// an index past the end would hide all the bikes.
void GaragePanel::ShowPage() {
  MenuScene* menu = menuScene();
  if (!menu) return;
  for (size_t i = 0; i < menu->bikeItems.size(); ++i)
    if (BikeItem* b = menu->bikeItems[i].Get()) b->entity().SetActive(int(i) == pageIndex);
  if (BikeItem* b = Shown()) ChangeState(b->state);
}

void GaragePanel::ChangeCoins() {
  if (coins) coins->SetText(std::to_string(BrawnManager::Instance().Coins()));
}

void GaragePanel::ChangeState(CarState state) {
  BikeItem* b = Shown();
  if (!b) return;
  if (price) price->SetText("X" + std::to_string(b->price));
  // Rows are the states 0 to 2; columns are the price object, buy button, use button and in-use
  // mark. State 1 reads {false, false, true, false}, so only the use button stays.
  bool shows[3][4] = {{true, true, false, false}, {false, false, true, false}, {false, false, false, true}};
  int s = int(state);
  // The casts to CarState do not check the range. A state without a row leaves the buttons as they
  // were, though the price text has already changed.
  if (s < 0 || s > 2) return;
  if (Entity* e = priceObj.Get()) e->SetActive(shows[s][0]);
  if (buyBtn) buyBtn->entity().SetActive(shows[s][1]);
  if (useBtn) useBtn->entity().SetActive(shows[s][2]);
  if (usedBtn) usedBtn->entity().SetActive(shows[s][3]);
}

void GaragePanel::BuyBike() {
  BikeItem* b = Shown();
  if (!b) return;
  BrawnManager& store = BrawnManager::Instance();
  // A balance equal to the price is enough: 500 coins buy a bike of 500, while 499 open the coin
  // offer.
  if (store.Coins() < b->price) {
    UIManager::Instance().ShowPanel("GetCoinsPanel");
    return;
  }
  ItemStates states(ItemKind::Bikes());
  // The price goes to the store along with the id, and no coins are taken here. A refusal leaves
  // the bike's copy and the coin texts untouched.
  if (!states.Buy(b->id, b->price)) return;
  b->state = CarState(states.State(b->id));
  ChangeCoins();
  if (auto* main = UIManager::Instance().GetPanel<MainPanel>()) main->ChangeCoins();
  ChangeState(b->state);
}

void GaragePanel::UseBike() {
  BikeItem* b = Shown();
  if (!b) return;
  ItemStates states(ItemKind::Bikes());
  if (!states.Use(b->id)) return;
  // Using one bike can change the state of the one used before, so the copies of all the bikes are
  // read again.
  if (MenuScene* menu = menuScene())
    for (auto& ref : menu->bikeItems)
      if (BikeItem* other = ref.Get()) other->state = CarState(states.State(other->id));
  ChangeState(b->state);
}

void GaragePanel::PageNext() {
  MenuScene* menu = menuScene();
  if (!menu || menu->bikeItems.empty()) return;
  // Wraps past the last bike: with 3 bikes the index runs 0, 1, 2, 0.
  pageIndex = pageIndex + 1 >= int(menu->bikeItems.size()) ? 0 : pageIndex + 1;
  ShowPage();
  AdShow::AdCom();
}

void GaragePanel::PagePrev() {
  MenuScene* menu = menuScene();
  if (!menu || menu->bikeItems.empty()) return;
  // One before 0 is the last bike: with 3 bikes, -1 becomes 2.
  pageIndex = pageIndex - 1 < 0 ? int(menu->bikeItems.size()) - 1 : pageIndex - 1;
  ShowPage();
  AdShow::AdCom();
}

}  // namespace km::game
