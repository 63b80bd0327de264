#pragma once
// The tweens of the panel opening, closing and button pop-in (times, targets and easings
// of the shared panel behaviour live here, in one place).
#include <functional>
#include <string>

#include "engine/ui/alpha_group.h"
#include "engine/ui/ui_rect.h"

namespace km::game::motion {

inline constexpr float kOpenFade = 0.3f;
inline constexpr float kPopGrow = 0.1f, kPopShrink = 0.12f, kPopSettle = 0.1f;
inline constexpr float kCloseSlide = 0.5f, kCloseShrink = 0.3f, kCloseFade = 0.5f;
inline constexpr float kCloseDrop = -1100;

// Both alphas to 1 in 0.3 s; the form's scale 1.5, 0.8, 1 in 0.1, 0.12, 0.1 s. Real time.
void Opening(Component& panel, const std::string& tag, AlphaGroup* inner, AlphaGroup* outer,
             UiRect* form);
// The form down to -1100 (out-quint, 0.5 s) and its scale to 0 (0.3 s); both alphas to 0
// together in 0.5 s, then `done`. Real time.
void Closing(Component& panel, const std::string& tag, AlphaGroup* inner, AlphaGroup* outer,
             UiRect* form, std::function<void()> done);
// The button's scale to 1 over `seconds` with out-bounce, on game time; then `done`.
void PopIn(Entity& button, float seconds, std::function<void()> done);

}  // namespace km::game::motion
