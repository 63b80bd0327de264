/*
 * Runs an event panel where taps must fill a bar faster than it drains. ShowPanel picks one of
 * four variants and stops game time, so the entrance, the drain and the close button run on real
 * time. onBtn adds a tap to btnNum while ReduceProgress takes a little off the same number. A full
 * bar asks for a video and closes the panel at once, so the prize is granted by a static method
 * that needs no panel when the answer comes.
 */
#include "game/rewards/fd_panel.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/audio/bk_music.h"
#include "game/bridge/ad_show.h"
#include "game/bridge/client_ide_system.h"
#include "game/rewards/lucky_event.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(FDPanel);

PropTexts PropTextsOf(int fdIndex) {
  switch (fdIndex) {
    case 1:
      return {AdShow::AdFanYi("连续点击助力打开礼盒!", "Quickly click to help open the treasure chest!"),
              AdShow::AdFanYi("打开礼盒", "OPEN")};
    case 2:
      return {AdShow::AdFanYi("连续点击给气球充气领取道具!", "Quickly inflate the balloon to get items!"),
              AdShow::AdFanYi("充 气", "OPEN")};
    case 3:
      return {AdShow::AdFanYi("连续点击摇一摇抽取神秘道具!", "Quickly click to get items!"),
              AdShow::AdFanYi("摇一摇", "OPEN")};
    default:
      return {AdShow::AdFanYi("连续点击助力打开福袋!", "Quick click to help open the lucky bag!"),
              AdShow::AdFanYi("打开福袋", "OPEN")};
  }
}

void FDPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("FdTypeObj", FdTypeObj);
  v.Field("closeBtn", closeBtn);
  v.Field("openBtn", openBtn);
  v.Field("fdBtnText", fdBtnText);
  v.Field("fdContext", fdContext);
  v.Field("fdSlider", fdSlider);
  v.Field("btnNum", btnNum);
  v.Field("btnMax", btnMax);
  v.Field("closeBtnTime", closeBtnTime);
}

bool FDPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  bool variants = FdTypeObj.size() == 4;
  // PropAppear animates the first child, so a variant without one is refused here.
  for (auto& v : FdTypeObj) variants = variants && v && v->ChildCount() > 0;
  // Require stands to the left of `&& ok` so that it still runs after an earlier failure.
  ok = Require(variants, "FdTypeObj (four variants, each with its prop)") && ok;
  ok = Require(bool(closeBtn), "closeBtn") && ok;
  ok = Require(bool(openBtn), "openBtn") && ok;
  ok = Require(bool(fdBtnText), "fdBtnText") && ok;
  ok = Require(bool(fdContext), "fdContext") && ok;
  return Require(bool(fdSlider), "fdSlider") && ok;
}

void FDPanel::ShowPanel() {
  BasePanel::ShowPanel();
  for (auto& v : FdTypeObj)
    if (Entity* e = v.Get()) e->SetActive(false);
  // The upper bound is not drawn: this gives 0 to 3, an index into the four variants that
  // CheckLayout demands.
  fdIndex = Random::Shared().Range(0, 4);
  StartRoutine(PropAppear(FdTypeObj[fdIndex], &rocking_));
  const PropTexts texts = PropTextsOf(fdIndex);
  fdContext->SetText(texts.instruction);
  fdBtnText->SetText(texts.button);
  Time::SetTimeScale(0);
}

void FDPanel::Init() {
  btnMax = Random::Shared().Range(3, 8);
  ShowProgress();
  StartRoutine(CloseButtonAppear(Ref<Entity>(&closeBtn->entity()), closeBtnTime, fadeTime));
  StartRoutine(ReduceProgress());
  closeBtn->onClick.AddListener([] {
    UIManager::Instance().HidePanel(kPanelName);
    if (BKMusic* m = BKMusic::Instance()) m->PlaySound("Sounds/Button");
  });
  openBtn->onClick.AddListener([this] { onBtn(); });
}

// btnNum is a float, so this is no whole-number division: 2 taps of 5 give 0.4. A btnMax of zero
// shows an empty bar.
void FDPanel::ShowProgress() { fdSlider->SetValue(btnMax > 0 ? btnNum / btnMax : 0); }

Routine FDPanel::ReduceProgress() {
  // One tenth of a tap every tenth of a second: the bar loses a tap a second.
  while (true) {
    co_await RealSeconds(0.1);
    if (btnNum >= btnMax - 1e-3f) co_return;
    btnNum -= 0.1f;
    // Stopping at zero keeps idle time from building up a debt that later taps would have to pay
    // off first.
    if (btnNum < 0) btnNum = 0;
    ShowProgress();
  }
}

void FDPanel::onBtn() {
  if (asked_) return;
  btnNum += 1;
  AdShow::AdVibShort();
  if (BKMusic* m = BKMusic::Instance()) m->PlaySound("Sounds/FDBtn");
  ShowProgress();
  // A hair of tolerance: tenths taken off a float do not add up to whole taps exactly.
  if (btnNum < btnMax - 1e-3f) return;
  fdSlider->SetValue(1);
  btnNum = 0;
  // Set before the video is asked for, so a tap that still arrives cannot ask for a second one.
  asked_ = true;
  Log::Info(kEventVideoLog);
  // The callback captures nothing of the panel, because onDele below closes it without waiting for
  // the answer.
  ClientIdeSystem::Control("ADShowVideo", "Random props", BoolCallback([](bool ok) {
                             if (!ok) return;
                             Log::Info("获得道具");
                             GetReward();
                           }));
  onDele();
}

void FDPanel::onDele() { UIManager::Instance().HidePanel(kPanelName); }

void FDPanel::GetReward() {
  GrantEventPrize();
  UIManager::Instance().HidePanel(kPanelName);
}

void FDPanel::HidePanel(std::function<void()> cellBack) {
  BasePanel::HidePanel(std::move(cellBack));
  if (Entity* event = Engine::Current().FindWithTag(kPropsEventTag)) Destroy(event);
  // Undoes the 0 set in ShowPanel; without it the game would stay frozen after the panel has gone.
  Time::SetTimeScale(1);
}

}  // namespace km::game
