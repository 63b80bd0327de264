/*
 * Runs the shop around `selectGunId`: GetGun sets it, shows that gun's picture and texts, restarts
 * the rating bars and reads ownership from Prefs. Opening, browsing and buying all end in GetGun,
 * so the price text and the buy button are set in one place. BuyGun takes the coins through
 * BrawnManager and records the gun in Prefs before it redraws. Each bar is filled by its own
 * routine, and `fills_` keeps the ids so that the next selection can stop them.
 */
#include "game/panels/gun_shop_panel.h"

#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "game/bridge/ad_show.h"
#include "game/locale/current_language.h"
#include "game/panels/main_panel.h"
#include "game/panels/ride_actions.h"
#include "game/progress/brawn_manager.h"
#include "game/ui/msg_panel.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(GunShopPanel);

void GunShopPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("gunsItems", gunsItems);
  v.Field("buyBtn", buyBtn);
  v.Field("GunName", GunName);
  v.Field("GunPrice", GunPrice);
  v.Field("damageBar", damageBar);
  v.Field("accuracyBar", accuracyBar);
  v.Field("fireRateBar", fireRateBar);
  v.Field("portablityBar", portablityBar);
  v.Field("bulletsBar", bulletsBar);
  v.Field("coins", coins);
  v.Field("coinsBtn", coinsBtn);
  v.Field("closeBtn", closeBtn);
  v.Field("prevBtn", prevBtn);
  v.Field("nextBtn", nextBtn);
  // The layout can override this key prefix. Changing it makes guns bought under the old prefix
  // read as not owned.
  v.Field("saveGunName", saveGunName);
  v.Field("selectGunId", selectGunId);
}

bool GunShopPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  ok = Require(bool(buyBtn), "buyBtn") && ok;
  ok = Require(bool(GunName), "GunName") && ok;
  ok = Require(bool(GunPrice), "GunPrice") && ok;
  ok = Require(bool(damageBar), "damageBar") && ok;
  ok = Require(bool(accuracyBar), "accuracyBar") && ok;
  ok = Require(bool(fireRateBar), "fireRateBar") && ok;
  ok = Require(bool(portablityBar), "portablityBar") && ok;
  ok = Require(bool(bulletsBar), "bulletsBar") && ok;
  ok = Require(bool(coins), "coins") && ok;
  ok = Require(bool(coinsBtn), "coinsBtn") && ok;
  ok = Require(bool(closeBtn), "closeBtn") && ok;
  // Init and ShowPanel both select id 0, so a gun with that id must exist. An empty list fails
  // too, since `hasFirst` stays false.
  bool hasFirst = false;
  for (size_t i = 0; i < gunsItems.size(); ++i) {
    if (!gunsItems[i]) ok = Require(false, ("gunsItems[" + std::to_string(i) + "]").c_str()) && ok;
    else hasFirst = hasFirst || gunsItems[i]->id == 0;
  }
  return Require(hasFirst, "gunsItems with the gun of id 0") && ok;
}

void GunShopPanel::Init() {
  GetGun(0);
  ChangeCoins();
  BindWithSound(coinsBtn.Get(), [] { UIManager::Instance().ShowPanel("GetCoinsPanel"); });
  BindWithSound(closeBtn.Get(), [] { UIManager::Instance().HidePanel<GunShopPanel>(); });
  // `selectGunId` is read at the press, not at binding, so the purchase is for the gun then on
  // show.
  BindWithSound(buyBtn.Get(), [this] { BuyGun(selectGunId); });
  // Browsing: the guns in the layout's order, round and round.
  auto step = [this](int by) {
    int n = int(gunsItems.size()), at = 0;
    for (int i = 0; i < n; ++i)
      if (gunsItems[size_t(i)] && gunsItems[size_t(i)]->id == selectGunId) at = i;
    // In C++ the result of % keeps the sign of the dividend, so n is added before the second %:
    // with n = 4, at = 0 and by = -1, -1 becomes 3, the last gun. Null entries are skipped, and k
    // runs up to n so that a lone gun finds itself again.
    for (int k = 1; k <= n; ++k)
      if (GunsItem* g = gunsItems[size_t(((at + by * k) % n + n) % n)].Get()) return GetGun(g->id);
  };
  // The handlers hold copies of `step`, which itself is gone once Init returns.
  if (prevBtn) BindWithSound(prevBtn.Get(), [step] { step(-1); });
  if (nextBtn) BindWithSound(nextBtn.Get(), [step] { step(1); });
}

void GunShopPanel::ShowPanel() {
  BasePanel::ShowPanel();
  GetGun(0);
  ChangeCoins();
  AdShow::AdCom();
}

void GunShopPanel::HidePanel(std::function<void()> cellBack) {
  BasePanel::HidePanel(std::move(cellBack));
  AdShow::AdHome();
}

GunsItem* GunShopPanel::Gun(int id) const {
  for (auto& g : gunsItems)
    if (g && g->id == id) return g.Get();
  Log::Error("gun shop: no gun with id " + std::to_string(id));
  return nullptr;
}

void GunShopPanel::GetGun(int id) {
  GunsItem* gun = Gun(id);
  // An unknown id leaves the selection and the screen as they were.
  if (!gun) return;
  selectGunId = id;
  for (auto& g : gunsItems)
    if (g) g->entity().SetActive(g->id == id);
  if (GunName) GunName->SetText(ChooseText(gun->nameCh, gun->name));
  // The old fills must stop before the bars are reset, or they would go on writing their own
  // values to the same images.
  for (auto& [img, routine] : fills_) StopRoutine(routine);
  fills_.clear();
  SetFiller(damageBar.Get(), gun->Damage);
  SetFiller(accuracyBar.Get(), gun->Accuracy);
  SetFiller(fireRateBar.Get(), gun->FireRate);
  SetFiller(portablityBar.Get(), gun->Portablity);
  SetFiller(bulletsBar.Get(), gun->Bullets);
  // The saved key decides ownership and replaces whatever `state` the layout gave the gun.
  gun->state = Prefs::GetInt(KeyOf(id), 0);
  if (id == 0 && gun->state != 1) {
    // The first gun is the player's own.
    gun->state = 1;
    Prefs::SetInt(KeyOf(0), 1);
    Prefs::Save();
  }
  if (gun->state == 1) {
    if (GunPrice) GunPrice->SetText(ChooseText("已拥有", "Owned"));
    if (buyBtn) buyBtn->entity().SetActive(false);
  } else {
    if (GunPrice) GunPrice->SetText(std::to_string(gun->price) + ChooseText(" 金币", " Coins"));
    if (buyBtn) buyBtn->entity().SetActive(true);
  }
}

void GunShopPanel::BuyGun(int id) {
  GunsItem* gun = Gun(id);
  if (!gun) return;
  UIManager& ui = UIManager::Instance();
  BrawnManager& progress = BrawnManager::Instance();
  if (Prefs::GetInt(KeyOf(id), 0) == 1) {
    // Already the player's (a second tap before the button went): nothing is spent again.
    GetGun(id);
    return;
  }
  if (progress.Coins() < gun->price) {
    ui.ShowPanel("GetCoinsPanel");
    return;
  }
  progress.DelCoins(gun->price);
  Prefs::SetInt(KeyOf(id), 1);
  Prefs::Save();
  // GetGun reads the key written just above; called earlier, it would still show the price and the
  // buy button.
  GetGun(id);
  ChangeCoins();
  if (auto* main = ui.GetPanel<MainPanel>()) main->ChangeCoins();
  if (auto* msg = ui.ShowPanel<MsgPanel>()) msg->SetMessage(ChooseText("购买商品成功!", "Buy item successful!"));
}

void GunShopPanel::ChangeCoins() {
  if (coins) coins->SetText(std::to_string(BrawnManager::Instance().Coins()));
}

void GunShopPanel::SetFiller(Image* img, float amount) {
  if (!img) return;
  // An infinite amount would keep the loop in Fill running without end, as no sum of steps reaches
  // it.
  if (!std::isfinite(amount)) {
    Log::Error("gun shop: a rating that is not a number; its bar stays empty");
    amount = 0;
  }
  img->fillAmount = 0;
  fills_.push_back({img, StartRoutine(Fill(img, amount))});
}

Routine GunShopPanel::Fill(Image* img, float amount) {
  // The image may be destroyed while the routine waits, so it is held by Ref and tested after each
  // wait.
  Ref<Image> bar(img);
  float fill = 0;
  // The last step may overshoot by less than 0.01: an amount of 0.255 ends near 0.26. Zero or less
  // leaves the bar empty; above 1 the bar stays full while the loop counts on.
  while (fill < amount) {
    co_await RealSeconds(0.01);
    if (!bar) co_return;
    fill += 0.01f;
    bar->fillAmount = std::min(fill, 1.0f);
  }
}

}  // namespace km::game
