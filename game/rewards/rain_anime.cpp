/*
 * Spawns tappable bags at a fixed interval and tweens each towards its end point while a second
 * routine counts the seconds. Both routines start in OnStart and end through `time` or `stopped_`;
 * `index` walks the spawn points, and `DownLine` carries the end point from InitBtn to MakeBag. A
 * bag goes when it is tapped, when it lands or when ClearBtn sweeps them all, which is why each
 * one made is listed in `buttons`.
 */
#include "game/rewards/rain_anime.h"

#include <algorithm>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_rect.h"
#include "game/rewards/fdy_panel.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(RainAnime);

void RainAnime::VisitFields(FieldVisitor& v) {
  v.Field("downPostions", downPostions);
  v.Field("italicPostions", italicPostions);
  v.Field("timeText", timeText);
  v.Field("minDownSpeed", minDownSpeed);
  v.Field("maxDownSpeed", maxDownSpeed);
  v.Field("createSpeed", createSpeed);
  v.Field("time", time);
  v.Field("DidLine", DidLine);
  v.Field("DownType", DownType);
}

void RainAnime::OnStart() {
  // The two fall routines differ only in the flag they pass on. With the default values, 20
  // seconds at one bag per 0.4 seconds make about 50 bags.
  StartRoutine(DownType ? BtnRain() : BtnDownRain());
  StartRoutine(TimeDown());
}

Routine RainAnime::BtnRain() {
  while (time > 0 && !stopped_) {
    MakeBag(true);
    ++index;
    co_await RealSeconds(createSpeed);
  }
}

Routine RainAnime::BtnDownRain() {
  while (time > 0 && !stopped_) {
    MakeBag(false);
    ++index;
    co_await RealSeconds(createSpeed);
  }
}

Routine RainAnime::TimeDown() {
  while (time > 0) {
    co_await RealSeconds(1);
    // Tested after the wait because StopRain can be called during it; returning here skips the
    // HidePanel below for a panel that is already closing.
    if (stopped_) co_return;
    --time;
    if (Text* t = timeText.Get()) t->SetText(std::to_string(time));
  }
  Log::Info("红包雨结束");
  ClearBtn();
  UIManager::Instance().HidePanel(FDYPanel::kPanelName);
}

Entity* RainAnime::InitBtn() {
  Entity* bag = Resources::Instantiate("UI/Btn/FDBtn", UIManager::Instance().canvasTrans());
  if (!bag) {
    Log::Error("lucky-bag rain: cannot make a bag from UI/Btn/FDBtn");
    return nullptr;
  }
  UiRect* rect = bag->GetComponent<UiRect>();
  const float factor = Random::Shared().Range(0.8f, 1.2f);
  // One factor for both sides keeps the bag's proportions.
  if (rect) rect->sizeDelta = rect->sizeDelta * factor;
  const std::vector<Vec3>& spawns = DownType ? italicPostions : downPostions;
  // Starts over after the last point: with three points the routines give 0, 1, 2, 0 and so on. An
  // empty list also resets to 0, and the bag then starts at the origin.
  if (index >= int(spawns.size()) || index < 0) index = 0;
  const Vec3 at = spawns.empty() ? Vec3{0, 0, 0} : spawns[index];
  if (rect) rect->anchoredPosition = {at.x, at.y};
  // Clicks and tweens may fire after the component or the bag is gone, so the callbacks hold Refs
  // and test them instead of keeping raw pointers.
  Ref<RainAnime> self(this);
  Ref<Entity> bagRef(bag);
  if (Button* b = bag->GetComponent<Button>())
    b->onClick.AddListener([self, bagRef] {
      if (auto* panel = dynamic_cast<FDYPanel*>(UIManager::Instance().Find(FDYPanel::kPanelName)))
        panel->OnBtnClick();
      if (RainAnime* rain = self.Get(); rain && !rain->IsDestroyed()) rain->DieBtn(bagRef.Get());
      else if (Entity* e = bagRef.Get()) Destroy(e);
    });
  // A bag at (300, 900) with `DidLine` 1400 gets (-1100, -500). The diagonal fall uses both
  // numbers; the straight one keeps x at 300 and takes only the -500.
  DownLine = {at.x - DidLine, at.y - DidLine, 0};
  buttons.push_back(bagRef);
  return bag;
}

Entity* RainAnime::MakeBag(bool diagonal) {
  Entity* bag = InitBtn();
  if (!bag) return nullptr;
  UiRect* rect = bag->GetComponent<UiRect>();
  if (!rect) return bag;
  // This is the tween's duration, so despite the field names a larger value makes a slower fall.
  const float d = Random::Shared().Range(minDownSpeed, maxDownSpeed);
  const Vec2 from = rect->anchoredPosition;
  const Vec2 to = diagonal ? Vec2{DownLine.x, DownLine.y} : Vec2{from.x, DownLine.y};
  Ref<UiRect> rectRef(rect);
  Ref<Entity> bagRef(bag);
  Ref<RainAnime> self(this);
  Tweens::To<Vec2>([rectRef] { return rectRef ? rectRef->anchoredPosition : Vec2{}; },
                   [rectRef](const Vec2& p) {
                     if (UiRect* r = rectRef.Get()) r->anchoredPosition = p;
                   },
                   to, d)
      .SetEase(Ease::Linear)
      .SetUnscaled()
      .SetTarget(bagRef)
      .OnComplete([self, bagRef] {
        if (RainAnime* rain = self.Get(); rain && !rain->IsDestroyed()) rain->DieBtn(bagRef.Get());
        else if (Entity* e = bagRef.Get()) Destroy(e);
      });
  return bag;
}

void RainAnime::DieBtn(Entity* bag) {
  if (!bag) return;
  // Entries whose entity no longer exists are dropped in the same pass, which keeps the list from
  // growing with dead Refs.
  std::erase_if(buttons, [bag](const Ref<Entity>& b) { return !b || b.Get() == bag; });
  if (!bag->IsDestroyed()) Destroy(bag);
}

void RainAnime::ClearBtn() {
  for (auto& b : buttons)
    if (Entity* e = b.Get(); e && !e->IsDestroyed()) Destroy(e);
  buttons.clear();
}

void RainAnime::StopRain() {
  // A flag, not StopAllRoutines: the countdown itself closes the panel from its routine.
  stopped_ = true;
  ClearBtn();
}

size_t RainAnime::BagCount() const {
  return std::count_if(buttons.begin(), buttons.end(),
                       [](const Ref<Entity>& b) { return b && !b->IsDestroyed(); });
}

}  // namespace km::game
