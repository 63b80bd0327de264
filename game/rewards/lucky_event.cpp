/*
 * Draws and grants the prize of an event, and animates the event's prop and close button. The two
 * routines wait and tween on real time, because the panels that start them set the time scale to
 * 0. After each wait they check their Ref again, since the object may be destroyed meanwhile.
 */
#include "game/rewards/lucky_event.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/panels/main_panel.h"
#include "game/progress/brawn_manager.h"
#include "game/ui/tips_panel.h"
#include "game/ui/ui_manager.h"

namespace km::game {

EventPrize EventPrizeOf(int r) {
  if (r < 0 || r > 5) return {1, 0};
  // Odd numbers give energy, even ones coins: 5 gives (5 + 1) / 2 = 3 energy, 4 gives 100 * (4 / 2
  // + 1) = 300 coins.
  return r % 2 ? EventPrize{2, (r + 1) / 2} : EventPrize{1, 100 * (r / 2 + 1)};
}

int DrawEventPrize(Random& random) { return random.Range(0, 6); }

int GrantEventPrize() {
  const int r = DrawEventPrize(Random::Shared());
  const EventPrize prize = EventPrizeOf(r);
  BrawnManager& store = BrawnManager::Instance();
  if (prize.kind == 2) {
    store.AddBrawns(prize.amount);
    Log::Info(fmt::format("奖励{}体力", prize.amount));
  } else {
    store.AddCoins(prize.amount);
    Log::Info(fmt::format("奖励{}金币", prize.amount));
  }
  // Time runs again before the tip opens, whether or not the event panel is still there to restore
  // it.
  Time::SetTimeScale(1);
  if (auto* tip = UIManager::Instance().ShowPanel<TipsPanel>())
    tip->UpdateContext(prize.kind, prize.amount, [] {
      if (auto* main = UIManager::Instance().GetPanel<MainPanel>()) {
        main->ChangeBrawn();
        main->ChangeCoins();
      }
    });
  return r;
}

Routine PropAppear(Ref<Entity> variant, TweenHandle* rocking) {
  Entity* v = variant.Get();
  if (!v) co_return;
  v->SetActive(true);
  // Only the first child is scaled and rocked; the variant around it keeps its own transform.
  Entity* prop = v->Child(0);
  if (!prop) co_return;
  Ref<Entity> propRef(prop);
  prop->transform().SetLocalScale({0, 0, 0});
  co_await RealSeconds(0.1);
  if (!propRef) co_return;
  // The rocking starts when the growth completes, so `rocking` is not filled until about 0.4 s
  // after the start and must still point to a live handle then.
  Tweens::Scale(propRef.Get(), 1.0f, 0.3f)
      .SetEase(Ease::InOutBack)
      .SetUnscaled()
      .OnComplete([propRef, rocking] {
        Entity* p = propRef.Get();
        if (!p) return;
        *rocking = Tweens::LocalRotate(p, Quat::Euler({0, 0, 20}), 0.3f)
                       .SetEase(Ease::Linear)
                       .SetLoops(kEndless, LoopType::Yoyo)
                       .SetUnscaled();
      });
}

Routine CloseButtonAppear(Ref<Entity> button, double delay, float seconds) {
  Entity* b = button.Get();
  if (!b) co_return;
  b->SetActive(true);
  b->transform().SetLocalScale({0, 0, 0});
  co_await RealSeconds(delay);
  if (Entity* e = button.Get())
    Tweens::Scale(e, 1.0f, seconds).SetEase(Ease::OutBounce).SetUnscaled();
}

}  // namespace km::game
