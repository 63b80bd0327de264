/*
 * Runs the home screen from set-up to the frame-by-frame energy refill. Init runs the first-run
 * step, requests the channel record that decides which buttons show, and binds the clicks.
 * ShowPanel requests a background picture and fades in either that or black. Each frame GetBrawn
 * takes one refill step and has ChangeBrawn redraw the energy when the step reports a refill.
 * Coins and energy are read from BrawnManager at each redraw and not stored here. Answers from the
 * SDK arrive in callbacks that hold a Ref to the panel and test it before use.
 */
#include "game/panels/main_panel.h"

#include <fmt/format.h>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "game/audio/bk_music.h"
#include "game/bridge/ad_show.h"
#include "game/bridge/client_ide.h"
#include "game/bridge/client_ide_system.h"
#include "game/panels/level_panel.h"
#include "game/panels/ride_actions.h"
#include "game/panels/sdk_picture.h"
#include "game/progress/brawn_manager.h"
#include "game/progress/energy_refill.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(MainPanel);

bool ShowMenuPanel(const char* key) { return UIManager::Instance().ShowPanel(key) != nullptr; }

void MainPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("coins", coins);
  v.Field("brawns", brawns);
  v.Field("brawnsTime", brawnsTime);
  v.Field("playOneBtn", playOneBtn);
  v.Field("playTwoBtn", playTwoBtn);
  v.Field("privacyBtn", privacyBtn);
  v.Field("moveBtn", moveBtn);
  v.Field("settingBtn", settingBtn);
  v.Field("coinsBtn", coinsBtn);
  v.Field("brawnBtn", brawnBtn);
  v.Field("signBtn", signBtn);
  v.Field("shopBtn", shopBtn);
  v.Field("garageBtn", garageBtn);
  v.Field("skinsBtn", skinsBtn);
  v.Field("roleBtn", roleBtn);
  v.Field("turnBtn", turnBtn);
  v.Field("girdBtn", girdBtn);
  v.Field("packBtn", packBtn);
  v.Field("sideBarBtn", sideBarBtn);
  v.Field("bgImg", bgImg);
  v.Field("sceneEntrance", sceneEntrance);
}

bool MainPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  // Require stands left of && so that it still runs for the remaining fields after one has failed.
  // With ok on the left, the first missing field would stop the checks behind it.
  ok = Require(bool(coins), "coins") && ok;
  ok = Require(bool(brawns), "brawns") && ok;
  ok = Require(bool(brawnsTime), "brawnsTime") && ok;
  ok = Require(bool(playOneBtn), "playOneBtn") && ok;
  ok = Require(bool(playTwoBtn), "playTwoBtn") && ok;
  ok = Require(bool(privacyBtn), "privacyBtn") && ok;
  ok = Require(bool(moveBtn), "moveBtn") && ok;
  ok = Require(bool(settingBtn), "settingBtn") && ok;
  ok = Require(bool(coinsBtn), "coinsBtn") && ok;
  ok = Require(bool(brawnBtn), "brawnBtn") && ok;
  ok = Require(bool(signBtn), "signBtn") && ok;
  ok = Require(bool(shopBtn), "shopBtn") && ok;
  ok = Require(bool(garageBtn), "garageBtn") && ok;
  ok = Require(bool(skinsBtn), "skinsBtn") && ok;
  ok = Require(bool(roleBtn), "roleBtn") && ok;
  ok = Require(bool(turnBtn), "turnBtn") && ok;
  ok = Require(bool(girdBtn), "girdBtn") && ok;
  ok = Require(bool(packBtn), "packBtn") && ok;
  ok = Require(bool(bgImg), "bgImg") && ok;
  // Each empty slot is named by its index, such as sceneEntrance[2]. A list with no entries
  // passes.
  for (size_t i = 0; i < sceneEntrance.size(); ++i)
    if (!sceneEntrance[i])
      ok = Require(false, ("sceneEntrance[" + std::to_string(i) + "]").c_str()) && ok;
  return ok;
}

void MainPanel::Init() {
  BrawnManager& store = BrawnManager::Instance();
  // Comes before ChangeCoins and ChangeBrawn at the end of Init, so the first labels are drawn
  // from the store as this step leaves it.
  InitFirstRun(store, Clock::Now());

  // The callback holds a Ref instead of `this`: an answer that comes after the panel is gone finds
  // null or a destroyed component and does nothing.
  Ref<MainPanel> self(this);
  ClientIdeSystem::Control(ClientIde::ChannelInfo, ChannelCallback([self](const ChannelObj& r) {
                             if (MainPanel* p = self.Get(); p && !p->IsDestroyed()) p->ApplyButtons(r);
                           }));
  AskEntrances();

  // Every button plays the button sound after its action, except a free ride refused for
  // want of energy (PlayFreeRide plays it itself).
  if (Button* b = playOneBtn.Get()) b->onClick.AddListener([this] { PlayFreeRide(); });
  BindWithSound(playTwoBtn.Get(), [] {
    // Mode 1 stands for level mode, against the 0 that PlayFreeRide sets. It is stored first, so
    // it is already in place when the level select opens.
    BrawnManager::Instance().tempModeId = 1;
    UIManager::Instance().ShowPanel<LevelPanel>();
  });
  BindWithSound(privacyBtn.Get(), [] { AdShow::AdYscl(); });
  BindWithSound(moveBtn.Get(), [] { AdShow::AdMore(); });
  BindWithSound(settingBtn.Get(), [] { ShowMenuPanel("SettingPanel"); });
  BindWithSound(coinsBtn.Get(), [] { ShowMenuPanel("GetCoinsPanel"); });
  BindWithSound(brawnBtn.Get(), [] { ShowMenuPanel("BrawnPanel"); });
  BindWithSound(signBtn.Get(), [] { ShowMenuPanel("SignPanel"); });
  BindWithSound(shopBtn.Get(), [] { ShowMenuPanel("SkinShopPanel"); });
  // The garage covers the whole screen: the menu steps aside until its back button.
  BindWithSound(garageBtn.Get(), [] {
    // The menu hides only once the garage is really shown. If it hid regardless, a garage that
    // failed to open would leave the player without either panel.
    if (ShowMenuPanel("GaragePanel")) UIManager::Instance().HidePanel<MainPanel>();
  });
  BindWithSound(skinsBtn.Get(), [] { ShowMenuPanel("UnlockSkinShopPanel"); });
  BindWithSound(roleBtn.Get(), [] { ShowMenuPanel("ShopPanel"); });
  BindWithSound(turnBtn.Get(), [] { ShowMenuPanel("TurnPanel"); });
  BindWithSound(girdBtn.Get(), [] { ShowMenuPanel("GirdPanel"); });
  BindWithSound(packBtn.Get(), [] { ShowMenuPanel("PackPanel"); });
  // BindWithSound ignores a null button, so a layout without this optional one needs no test here.
  BindWithSound(sideBarBtn.Get(), [] { ShowMenuPanel("SidebarPanel"); });

  ChangeCoins();
  ChangeBrawn();
}

// Energy is tested before the mode is touched, so a click with 0 units opens the offer and leaves
// tempModeId as it was. EnterRide gets the same offer as its callback and can still refuse, in
// which case the button sound is left out.
void MainPanel::PlayFreeRide() {
  BrawnManager& store = BrawnManager::Instance();
  if (store.Brawns() < 1) {
    ShowEnergyOffer();
    return;
  }
  store.tempModeId = 0;
  if (!EnterRide(store, ShowEnergyOffer)) return;
  if (BKMusic* m = BKMusic::Instance()) m->PlaySound("Sounds/Button");
}

void MainPanel::AskEntrances() {
  Ref<MainPanel> self(this);
  ClientIdeSystem::Control(ClientIde::ChannelInfo, ChannelCallback([self](const ChannelObj& r) {
                             if (MainPanel* p = self.Get(); p && !p->IsDestroyed())
                               p->ApplyEntrances(r);
                           }));
}

void MainPanel::ApplyButtons(const ChannelObj& record) {
  if (Button* b = moveBtn.Get()) b->entity().SetActive(record.moreGames());
  if (Button* b = privacyBtn.Get()) b->entity().SetActive(record.ysclBtn());
}

// Flags and entrances are paired by index up to the shorter list: 3 flags for 5 entrances switch
// the first three and leave the last two as they are. Empty slots are skipped without shifting the
// pairing.
void MainPanel::ApplyEntrances(const ChannelObj& record) {
  const auto& flags = record.entranceArr();
  for (size_t i = 0; i < flags.size() && i < sceneEntrance.size(); ++i)
    if (Entity* e = sceneEntrance[i].Get()) e->SetActive(flags[i]);
}

void MainPanel::ChangeCoins() {
  if (Text* t = coins.Get()) t->SetText(std::to_string(BrawnManager::Instance().Coins()));
}

void MainPanel::ChangeBrawn() {
  BrawnManager& store = BrawnManager::Instance();
  if (Text* t = brawns.Get()) t->SetText(fmt::format("{}/{}", store.Brawns(), store.BrawnsMax));
  if (Text* t = brawnsTime.Get()) {
    // The countdown shows only below the maximum: at 3/5 it is visible, at 5/5 it is hidden. Its
    // text is cleared as well, so an old time does not reappear when energy is next spent.
    if (store.Brawns() < store.BrawnsMax) {
      t->entity().SetActive(true);
    } else {
      t->entity().SetActive(false);
      t->SetText("");
    }
  }
  // Each energy redraw also requests the entrance flags again, so these follow the channel record
  // after Init too.
  AskEntrances();
}

void MainPanel::GetBrawn() {
  RefillStep step = EnergyRefillStep(BrawnManager::Instance(), Clock::Now());
  timeSpan = step.elapsed;
  // The label is written only when the countdown text differs from what it shows, which spares a
  // SetText on the frames in between.
  if (step.countdownSet)
    if (Text* t = brawnsTime.Get(); t && t->GetText() != step.countdown)
      t->SetText(step.countdown);
  // Must follow the countdown text: when the refill reaches the maximum, ChangeBrawn hides and
  // clears the label that was just written.
  if (step.refilled) ChangeBrawn();
}

void MainPanel::ShowPanel() {
  entity().SetActive(true);
  // Made transparent before the request goes out. If this came after it, an answer given at once
  // would have its colour and fade overwritten.
  if (Image* bg = bgImg.Get()) bg->color = Color{0, 0, 0, 0};
  Ref<MainPanel> self(this);
  ClientIdeSystem::Control(ClientIde::Img, 3, PictureCallback([self](Sprite picture) {
                             MainPanel* p = self.Get();
                             if (!p || p->IsDestroyed()) return;
                             // A picture without width counts as no picture, and the colour then
                             // stays the black set above.
                             if (picture && picture->width > 0) {
                               if (Image* bg = p->bgImg.Get()) {
                                 // White lets the picture keep its own colours; alpha stays 0 so
                                 // that the fade starts from nothing.
                                 bg->color = Color{1, 1, 1, 0};
                                 ShowSdkPicture(*bg, picture, kBackgroundImage);
                               }
                             } else {
                               Log::Info("未获得主菜单页面图片");  // the band fades to black
                             }
                             // Runs for both outcomes, since the background is invisible until its
                             // alpha rises.
                             p->FadeInBackground();
                           }));
  AdShow::AdHome();
}

void MainPanel::FadeInBackground() {
  Ref<Image> bg = bgImg;
  if (!bg) return;
  // The tween's functions hold their own Ref to the image. Should it go away during the fade, the
  // getter answers the end value 1 and the setter does nothing.
  Tweens::To<float>([bg] { return bg ? bg->color.a : 1.0f; },
                    [bg](const float& a) {
                      if (Image* i = bg.Get()) i->color.a = a;
                    },
                    1.0f, 1.0f)
      .SetEase(Ease::OutCirc)
      .SetTarget(Ref<Component>(bg));
}

void MainPanel::HidePanel(std::function<void()> cellBack) {
  entity().SetActive(false);
  BasePanel::HidePanel(std::move(cellBack));
}

}  // namespace km::game
