#pragma once
// Tweens of UI values: an alpha group's alpha and a slider's value. Both are bound to their
// component (they end silently when it goes) and use the tween module's settings:
//   FadeAlpha(group, 0, 0.5f).SetUnscaled().OnComplete(...);
#include "engine/tween/tween.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/slider.h"

namespace km {

inline Tween FadeAlpha(AlphaGroup* group, float to, float seconds) {
  return Tweens::To(group, &AlphaGroup::Alpha, &AlphaGroup::SetAlpha, to, seconds);
}

// Fires the slider's onValueChanged on every step, as a drag would.
inline Tween SlideValue(Slider* slider, float to, float seconds) {
  return Tweens::To(slider, &Slider::Value, &Slider::SetValue, to, seconds);
}

}  // namespace km
