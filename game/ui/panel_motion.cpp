/*
 * Starts the tweens that open a panel, close it and pop in a button. Opening and Closing put the
 * caller's tag on what they start and skip a part passed as null; Closing and PopIn take a
 * callback that runs when their tweens end.
 */
#include "game/ui/panel_motion.h"

#include "engine/core/entity.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_tweens.h"

namespace km::game::motion {

void Opening(Component&, const std::string& tag, AlphaGroup* inner, AlphaGroup* outer,
             UiRect* form) {
  if (inner) FadeAlpha(inner, 1, kOpenFade).SetUnscaled().SetTag(tag);
  if (outer) FadeAlpha(outer, 1, kOpenFade).SetUnscaled().SetTag(tag);
  if (form) {
    Entity* e = &form->entity();
    // The three steps run in turn and take 0.1 + 0.12 + 0.1 = 0.32 s, close to the 0.3 s fades
    // beside them.
    Tweens::Sequence()
        .Append(Tweens::Scale(e, 1.5f, kPopGrow))
        .Append(Tweens::Scale(e, 0.8f, kPopShrink))
        .Append(Tweens::Scale(e, 1.0f, kPopSettle))
        .SetUnscaled()
        .SetTag(tag)
        .SetTarget(Ref<Entity>(e));
  }
}

void Closing(Component& panel, const std::string& tag, AlphaGroup* inner, AlphaGroup* outer,
             UiRect* form, std::function<void()> done) {
  if (form) {
    Entity* e = &form->entity();
    Tweens::LocalMoveY(e, kCloseDrop, kCloseSlide).SetEase(Ease::OutQuint).SetUnscaled().SetTag(tag);
    Tweens::Scale(e, 0.0f, kCloseShrink).SetUnscaled().SetTag(tag);
  }
  auto fades = Tweens::Sequence();
  if (inner) fades.Append(FadeAlpha(inner, 0, kCloseFade));
  if (outer) {
    if (inner) fades.Join(FadeAlpha(outer, 0, kCloseFade));
    else fades.Append(FadeAlpha(outer, 0, kCloseFade));
  }
  // With no group to fade, an empty wait of the same 0.5 s still holds `done` back until the slide
  // has had its time.
  if (!inner && !outer) fades.AppendInterval(kCloseFade);
  fades.SetUnscaled()
      .SetTag(tag)
      .SetTarget(Ref<Component>(&panel))
      .OnComplete(std::move(done));
}

void PopIn(Entity& button, float seconds, std::function<void()> done) {
  Tweens::Scale(&button, 1.0f, seconds).SetEase(Ease::OutBounce).OnComplete(std::move(done));
}

}  // namespace km::game::motion
