/*
 * Blinks the Text on its own object: OnStart takes its colour and alpha, then OnUpdate writes the
 * alpha and steps it, turning round just past 1 and just below 0.
 */
#include "game/ui/text_fade.h"

#include "engine/core/entity.h"
#include "engine/core/log.h"

namespace km::game {

void TextFade::OnStart() {
  don = false;
  fadetext = entity().GetComponent<Text>();
  if (Text* t = fadetext.Get()) {
    alpha = t->color.a;
    renk = t->color;
  } else {
    Log::Error(entity().Path() + ": TextFade has no Text on its object; nothing blinks");
  }
}

void TextFade::OnUpdate() {
  Text* t = fadetext.Get();
  if (!t) return;
  t->color = Color(renk.r, renk.g, renk.b, alpha);
  if (alpha > 1) don = true;
  if (alpha < 0) {
    don = false;
    alpha += 0.03f;
  } else {
    alpha += don ? -0.03f : 0.03f;
  }
}

KM_REGISTER_COMPONENT(TextFade);

}  // namespace km::game
