#pragma once
// Where a panel's piece lies on the game's canvas, for the layout checks of the panels.
#include "engine/ui/ui_rect.h"
#include "game/ui/ui_manager.h"

namespace km::game::testing {

// The entity's laid-out rectangle in canvas units, origin at the canvas's lower-left corner:
// its centre as placed, its size before its own scale (buttons pulse about their centres
// once they have popped in).
inline UiBox CanvasBox(const Entity& e) {
  const UiRect& canvas = *UIManager::Instance().canvasTrans()->GetComponent<UiRect>();
  const UiRect& r = *e.GetComponent<UiRect>();
  Vec2 c0 = canvas.toScreen.Apply({0, 0});
  float scale = (canvas.toScreen.Apply(canvas.localSize) - c0).x / canvas.localSize.x;
  Vec2 centre = (r.ScreenCenter() - c0) * (1 / scale);
  return {centre.x - r.localSize.x / 2, centre.y - r.localSize.y / 2, r.localSize.x,
          r.localSize.y};
}

}  // namespace km::game::testing
