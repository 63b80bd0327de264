#pragma once
// Keeps two touch areas laid side by side (move and shoot) at half the screen width each,
// checked every frame. (Phones also re-apply it when the monitor's own rectangle changes
// size; on the desktop the per-frame check is the whole story.)
#include "engine/assets/registry.h"
#include "engine/ui/ui_rect.h"

namespace km::game {

class ScreenResolutionMonitor : public Component {
 public:
  KM_COMPONENT(ScreenResolutionMonitor)
  Ref<UiRect> moveRectTransform;
  Ref<UiRect> shootRectTransform;
  int lastWidth = 0;

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  void UpdateHalfWidth();
};

}  // namespace km::game
