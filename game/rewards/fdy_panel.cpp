/*
 * Runs the bag rain event in two stages that share one panel. Init shows the opening card, and
 * either of its two buttons leads to StartRain, which swaps the card for the rain form. Each
 * tapped bag then reaches OnBtnClick, and the one that brings btnNum to btnMax asks for a video,
 * stops the rain and closes the panel. The answer is handled by static code, since the panel is
 * closed by then.
 */
#include "game/rewards/fdy_panel.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/audio/bk_music.h"
#include "game/bridge/ad_show.h"
#include "game/bridge/client_ide_system.h"
#include "game/rewards/lucky_event.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(FDYPanel);

void FDYPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("rainAnime", rainAnime);
  v.Field("fdItem", fdItem);
  v.Field("closeBtn", closeBtn);
  v.Field("openBtn", openBtn);
  v.Field("formBtn", formBtn);
  v.Field("OpenForm", OpenForm);
  v.Field("FDYForm", FDYForm);
  v.Field("btnNum", btnNum);
  v.Field("btnMax", btnMax);
  v.Field("closeBtnTime", closeBtnTime);
}

bool FDYPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  ok = Require(bool(rainAnime), "rainAnime") && ok;
  // PropAppear scales and rocks the first child of fdItem, so an empty one is refused.
  ok = Require(fdItem && fdItem->ChildCount() > 0, "fdItem (with its bag)") && ok;
  ok = Require(bool(closeBtn), "closeBtn") && ok;
  ok = Require(bool(openBtn), "openBtn") && ok;
  ok = Require(bool(formBtn), "formBtn") && ok;
  ok = Require(bool(OpenForm), "OpenForm") && ok;
  return Require(bool(FDYForm), "FDYForm") && ok;
}

void FDYPanel::ShowPanel() {
  BasePanel::ShowPanel();
  StartRoutine(PropAppear(fdItem, &rocking_));
  Time::SetTimeScale(0);
}

void FDYPanel::Init() {
  // The upper bound is not drawn, so 3 to 7 bags are needed.
  btnMax = Random::Shared().Range(3, 8);
  StartRoutine(CloseButtonAppear(Ref<Entity>(&closeBtn->entity()), closeBtnTime, fadeTime));
  OpenForm->SetActive(true);
  FDYForm->SetActive(false);
  closeBtn->onClick.AddListener([] {
    UIManager::Instance().HidePanel(kPanelName);
    if (BKMusic* m = BKMusic::Instance()) m->PlaySound("Sounds/Button");
  });
  openBtn->onClick.AddListener([this] { StartRain(); });
  formBtn->onClick.AddListener([this] { StartRain(); });
}

void FDYPanel::StartRain() {
  OpenForm->SetActive(false);
  FDYForm->SetActive(true);
  if (BKMusic* m = BKMusic::Instance()) m->PlaySound("Sounds/Button");
}

void FDYPanel::OnBtnClick() {
  if (asked_) return;
  ++btnNum;
  Log::Info(fmt::format("福袋雨:{}", btnNum));
  AdShow::AdVibShort();
  if (BKMusic* m = BKMusic::Instance()) m->PlaySound("Sounds/FDBtn");
  // Whole taps that never drain, so the comparison needs no tolerance. With btnMax 4 the first
  // three bags stop here and the fourth goes on to the video.
  if (btnNum < btnMax) return;
  btnNum = 0;
  // Blocks bags tapped after this point; btnNum is back at 0 and could otherwise fill up again and
  // ask twice.
  asked_ = true;
  Log::Info(kEventVideoLog);
  ClientIdeSystem::Control("ADShowVideo", "Lucky bag rain", BoolCallback([](bool ok) {
                             if (!ok) return;
                             Log::Info("获得道具");
                             GetReward();
                           }));
  onDele();
}

void FDYPanel::onDele() {
  if (RainAnime* rain = rainAnime.Get()) rain->StopRain();
  UIManager::Instance().HidePanel(kPanelName);
}

void FDYPanel::GetReward() { GrantEventPrize(); }

void FDYPanel::HidePanel(std::function<void()> cellBack) {
  BasePanel::HidePanel(std::move(cellBack));
  // The close button asks for the hiding directly and does not pass through onDele, so the rain
  // has to be stopped here too.
  if (RainAnime* rain = rainAnime.Get()) rain->StopRain();
  if (Entity* event = Engine::Current().FindWithTag(kRainEventTag)) Destroy(event);
  Time::SetTimeScale(1);
}

}  // namespace km::game
