/*
 * Pulses a button's scale and reacts to the pointer by pausing and resuming tweens through the
 * shared tag rather than through its own handle.
 */
#include "game/ui/button_anime.h"

#include "engine/core/entity.h"

namespace km::game {

void ButtonAnime::VisitFields(FieldVisitor& v) {
  v.Field("Rate", Rate);
  v.Field("btnTime", btnTime);
}

void ButtonAnime::OnStart() {
  // Read before AdAnime, which overwrites the scale with 1.
  BaseScale = transform().LocalScale();
  AdAnime();
}

void ButtonAnime::OnDestroy() { sequence.Kill(); }

void ButtonAnime::AdAnime() {
  sequence.Kill();
  transform().SetLocalScale({1, 1, 1});
  // With a base scale of 1 and the default Rate, the pulse runs between 1 and 1.15, a quarter of a
  // second each way.
  sequence = Tweens::Scale(&entity(), BaseScale * Rate, btnTime)
                 .SetEase(Ease::Linear)
                 .SetLoops(kEndless, LoopType::Yoyo)
                 .SetUnscaled()
                 .SetTag(kTag);
}

void ButtonAnime::OnPointerEnter(const PointerEventData&) { Tweens::Pause(kTag); }
void ButtonAnime::OnPointerExit(const PointerEventData&) { Tweens::Play(kTag); }

void ButtonAnime::OnPointerDown(const PointerEventData&) {
  Tweens::Pause(kTag);
  // This tween has no tag, so pausing or resuming the pulses does not touch it.
  Tweens::Scale(&entity(), BaseScale, btnTime).SetEase(Ease::OutBounce).SetUnscaled();
}

void ButtonAnime::OnPointerUp(const PointerEventData&) { Tweens::Play(kTag); }

KM_REGISTER_COMPONENT(ButtonAnime);

}  // namespace km::game
