/*
 * Runs a one-time gift claim behind a rewarded video, plus a second dialog that just opens and
 * closes. A press starts the video; its answer arrives in a callback that looks the panel up
 * again, grants coins and energy, and opens the reward tip. The claimed state kept by BrawnManager
 * ties this together: it decides whether the claim button shows and whether a late answer still
 * grants something.
 */
#include "game/rewards/pack_panel.h"

#include "engine/core/log.h"
#include "game/bridge/ad_show.h"
#include "game/bridge/client_ide_system.h"
#include "game/panels/main_panel.h"
#include "game/panels/ride_actions.h"
#include "game/progress/brawn_manager.h"
#include "game/ui/tips_panel.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(PackPanel);
KM_REGISTER_COMPONENT(ProbabilityPanel);

void PackPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("closeBtn", closeBtn);
  v.Field("getPackBtn", getPackBtn);
  v.Field("itemSprite", itemSprite);
}

bool PackPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  // Require stands to the left of `&&` so that it runs even after an earlier check failed; with
  // `ok` first, later references would be skipped.
  ok = Require(bool(closeBtn), "closeBtn") && ok;
  return Require(bool(getPackBtn), "getPackBtn") && ok;
}

void PackPanel::ShowClaimButton() {
  getPackBtn->entity().SetActive(!BrawnManager::Instance().IsGetPack());
}

void PackPanel::Init() {
  BindWithSound(closeBtn.Get(), [] { UIManager::Instance().HidePanel(kPanelName); });
  BindWithSound(getPackBtn.Get(), [this] { GetPackReward(); });
  ShowClaimButton();
}

void PackPanel::ShowPanel() {
  BasePanel::ShowPanel();
  // Init drew the button once, but the pack may have been claimed since, so the state is read
  // again on each show.
  ShowClaimButton();
  AdShow::AdCom();
}

void PackPanel::HidePanel(std::function<void()> cellBack) {
  BasePanel::HidePanel(std::move(cellBack));
  AdShow::AdHome();
}

void PackPanel::GetPackReward() {
  Log::Info("获得礼包");
  // The callback captures no `this`, because the panel can be gone by the time the video ends; it
  // is looked up by type instead.
  ClientIdeSystem::Control("ADShowVideo", "GetPackItem", true, BoolCallback([](bool ok) {
                             if (!ok) {
                               AdShow::AdAlert("获得礼包奖励失败!", "Failed to obtain Package!");
                               return;
                             }
                             auto* self = UIManager::Instance().GetPanel<PackPanel>();
                             if (!self) {
                               // Closed while the video played: the pack is still earned.
                               GrantPack(AssetPath{"Pictures/gift"});
                               return;
                             }
                             self->GetAllReward();
                             // Has to follow the grant, since it reads the claimed state that
                             // GrantPack leaves behind.
                             self->ShowClaimButton();
                           }));
}

void PackPanel::GrantPack(const AssetPath& picture) {
  BrawnManager& store = BrawnManager::Instance();
  if (store.IsGetPack()) {
    // A second answer for the same pack (two presses before the first video ended).
    Log::Warning("the gift pack was claimed already; nothing granted again");
    return;
  }
  store.AddCoins(kPackCoins);
  store.AddBrawns(kPackBrawns);
  store.GetPack();
  // The grant is complete at this point, so if no tip can be shown only the message is lost. The
  // menu's figures are redrawn from the tip's callback, and only if the menu exists then.
  if (auto* tip = UIManager::Instance().ShowPanel<TipsPanel>())
    tip->UpdateContext("新手礼包", picture, [] {
      if (auto* main = UIManager::Instance().GetPanel<MainPanel>()) {
        main->ChangeBrawn();
        main->ChangeCoins();
      }
    });
}

void ProbabilityPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("closeBtn", closeBtn);
}

bool ProbabilityPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  return Require(bool(closeBtn), "closeBtn") && ok;
}

void ProbabilityPanel::Init() {
  BindWithSound(closeBtn.Get(), [] { UIManager::Instance().HidePanel(kPanelName); });
}

void ProbabilityPanel::ShowPanel() {
  BasePanel::ShowPanel();
  AdShow::AdCom();
}

void ProbabilityPanel::HidePanel(std::function<void()> cellBack) {
  BasePanel::HidePanel(std::move(cellBack));
  AdShow::AdHome();
}

}  // namespace km::game
