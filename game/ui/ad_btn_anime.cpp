/*
 * Swings the entity's rotation without end, killing any earlier tween first so that two never turn
 * it at once.
 */
#include "game/ui/ad_btn_anime.h"

#include "engine/core/entity.h"

namespace km::game {

void AdBtnAnime::AdAnime() {
  rocking_.Kill();
  rocking_ = Tweens::LocalRotate(&entity(), Quat::Euler(0, 0, 20), fadeTime)
                 .SetEase(Ease::Linear)
                 .SetLoops(kEndless, LoopType::Yoyo)
                 .SetUnscaled();
}

KM_REGISTER_COMPONENT(AdBtnAnime);

}  // namespace km::game
